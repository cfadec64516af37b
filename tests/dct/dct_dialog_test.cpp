// DCT's own case of its dialog (what every still demo does is tried in
// tests/still_demo): the coefficients kept follow the block size.
#include <gtest/gtest.h>

#include "still_demo_cases.h"

namespace {

using namespace dct_ids;

// Each step's labels, bars and values, in the order the user makes them.
TEST(DctDialog, TheKeptLabelFollowsTheBlockSizeAndTheBar) {
    const auto shown = [](const char* keep, const char* step, int block, int keep_count, int step_size) {
        return Shown{{{keep_text, keep}, {step_text, step}},
                     {{keep_bar, keep_count - 1, block * block - 1}},
                     {{block_4, block == 4}, {block_8, block == 8}, {block_16, block == 16}},
                     {{"block", block}, {"keep", keep_count}, {"step", step_size}}};
    };
    DemoSession s(Demo::dct);
    expect_steps(s, {
        {"grow to 16 x 16: K stays", [](Dialog& d) { d.click(block_16); }, shown("64 of 256", "16", 16, 64, 16)},
        {"bar to the end", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::bottom); }, shown("256 of 256", "16", 16, 256, 16)},
        {"shrink to 4 x 4: K limited", [](Dialog& d) { d.click(block_4); }, shown("16 of 16", "16", 4, 16, 16)},
        {"bar to the start", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::top); }, shown("1 of 16", "16", 4, 1, 16)},
        {"one step right", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::line_right); }, shown("2 of 16", "16", 4, 2, 16)},
        {"back to 8 x 8: K kept", [](Dialog& d) { d.click(block_8); }, shown("2 of 64", "16", 8, 2, 16)},
        {"thumb at 10", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::thumb_track, 10); }, shown("11 of 64", "16", 8, 11, 16)},
        {"step to the end", [](Dialog& d) { d.send_scroll(step_bar, ScrollCode::bottom); }, shown("11 of 64", "128", 8, 11, 128)},
        {"step to the start", [](Dialog& d) { d.send_scroll(step_bar, ScrollCode::top); }, shown("11 of 64", "1", 8, 11, 1)},
    });
}

}  // namespace
