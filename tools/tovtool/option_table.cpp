/*
 * Joins an option's allowed words into its refusal, as in "--quality must be psnr or ssim, not
 * 'x'".
 */
#include "option_table.h"

std::string choice_refusal(std::string_view name, std::span<const std::string_view> words, std::string_view text) {
    std::string listed;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) listed += k + 1 == words.size() ? " or " : ", ";
        listed += words[k];
    }
    return "--" + std::string(name) + " must be " + listed + ", not '" + std::string(text) + "'";
}
