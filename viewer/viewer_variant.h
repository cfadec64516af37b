// The viewer's three variants, fixed when each executable is built: A shows a
// centred spectrum, B an uncentred one, C has no spectrum. The code is one;
// the variant is a value the executable's main passes in.
#pragma once

enum class ViewerVariant { a, b, c };

// The menu command ids of a variant; `compute_fft` is 0 where there is none.
struct ViewerCommands {
    int compute_fft, info, copy, destroy, destroy_all, help, about;
    int statistics, histogram;  // after the others, in every variant
};

constexpr ViewerCommands viewer_commands(ViewerVariant variant) {
    if (variant == ViewerVariant::c) return {0, 257, 258, 259, 260, 261, 262, 263, 264};
    return {257, 258, 259, 260, 261, 262, 263, 264, 265};
}

constexpr bool has_spectrum(ViewerVariant variant) { return variant != ViewerVariant::c; }

// Commands after the menu's first items, the same in every variant.
inline constexpr int viewer_save_as = 280;
inline constexpr int viewer_log_spectrum = 281;  // the variants with a spectrum only
