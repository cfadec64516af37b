// The zoom arithmetic: the ladder, fitting, window sizes and the pixel under
// the cursor, at device pixel ratios 1 and 2.
#include "zoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tries the zoom functions on tables of worked cases, with no window involved. A Zoom is
// enlarge:reduce, so {4, 1} shows each pixel as 4 and {1, 4} shows one for every block of 4 x 4.
// Window sizes and cursor positions are in logical pixels while pans are in device pixels, so the
// ratio has to be applied in the right place. The functions are also tested against each other: a
// pan that keeps a pixel must lead back to it, and so must an origin sent as a line.
const Extent screen{1280, 1024};
const Extent big{4000, 3000};

TEST(Zoom, TheLadderInAndOut) {
    std::vector<Zoom> in;
    // At the top zoom_in returns what it was given, and that repeat ends the loop.
    for (Zoom z{1, 4}; in.empty() || !(in.back() == z); z = zoom_in(z)) in.push_back(z);
    const std::vector<Zoom> expected = {{1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1},  {3, 1},  {4, 1},
                                        {6, 1}, {8, 1}, {12, 1}, {16, 1}, {24, 1}, {32, 1}};
    EXPECT_EQ(in, expected);
    // Out again from 32:1 to the fitting reduction of a 4000 x 3000 picture, and no further.
    Zoom z{32, 1};
    std::vector<Zoom> out{z};
    // The step moves z first and only then asks for the next zoom, so the loop ends when zoom_out
    // leaves its argument unchanged.
    for (Zoom next = zoom_out(z, big, screen, 1.0); !(next == z); z = next, next = zoom_out(z, big, screen, 1.0))
        out.push_back(next);
    EXPECT_EQ(out.back(), (Zoom{1, 4}));
    EXPECT_EQ(out.size(), expected.size());
    // A picture that fits stops at 1:1.
    EXPECT_EQ(zoom_out({1, 1}, {200, 200}, screen, 1.0), (Zoom{1, 1}));
    EXPECT_EQ(zoom_out({2, 1}, {200, 200}, screen, 1.0), (Zoom{1, 1}));
}

TEST(Zoom, FittingAndWindowSizes) {
    struct Case {
        Extent picture, room;
        double ratio;
        // The reduction never enlarges, while the fit may: 200 x 200 in 1280 x 1024 fits at 4:1 as
        // 800 x 800, since the next step, 6:1, would need 1200 lines.
        Zoom reduction, fit;
        Extent client_at_reduction;
    };
    const Case cases[] = {
        // 4000 x 3000 in 1280 x 1024: 1:3 is 1334 wide, 1:4 is 1000 x 750.
        {big, screen, 1.0, {1, 4}, {1, 4}, {1000, 750}},
        // At ratio 2 the logical size is the same: each sample is 2 x 2 device pixels.
        {big, screen, 2.0, {1, 4}, {1, 4}, {1000, 750}},
        {{200, 200}, screen, 1.0, {1, 1}, {4, 1}, {200, 200}},
        {{200, 200}, screen, 2.0, {1, 1}, {4, 1}, {200, 200}},
        {{1280, 1024}, screen, 1.0, {1, 1}, {1, 1}, {1280, 1024}},
        {{1281, 10}, screen, 1.0, {1, 2}, {1, 2}, {641, 5}},
        {{16384, 16384}, {1000, 900}, 1.0, {1, 19}, {1, 19}, {863, 863}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.picture.width << "x" << c.picture.height << " ratio " << c.ratio);
        EXPECT_EQ(fitting_reduction(c.picture, c.room, c.ratio), c.reduction);
        EXPECT_EQ(fitting_zoom(c.picture, c.room, c.ratio), c.fit);
        EXPECT_EQ(client_size(c.picture, c.reduction, c.room, c.ratio), c.client_at_reduction);
    }
    // Enlarged beyond the room, the window stops at the room and the picture pans.
    EXPECT_EQ(client_size({200, 200}, {8, 1}, screen, 1.0), (Extent{1280, 1024}));
    // At 8:1 the picture is 1600 on a side, leaving 1600 - 1280 = 320 and 1600 - 1024 = 576 to pan
    // over.
    EXPECT_EQ(largest_pan({200, 200}, {8, 1}, {1280, 1024}, 1.0), (Extent{320, 576}));
    // Here the view is given in device pixels, and all the figures double with the ratio.
    EXPECT_EQ(largest_pan({200, 200}, {8, 1}, {2560, 2048}, 2.0), (Extent{640, 1152}));
    // Scroll bars 16 thick: one bar can call for the other.
    EXPECT_EQ(zoom_layout({2000, 500}, {1, 1}, screen, 1.0, 16), (ZoomLayout{{1280, 516}, {1280, 500}, true, false}));
    // The width calls for a horizontal bar; 1015 + 16 = 1031 is then more than 1024, so the
    // vertical bar comes too and 1264 x 1008 is left for the picture.
    EXPECT_EQ(zoom_layout({2000, 1015}, {1, 1}, screen, 1.0, 16), (ZoomLayout{{1280, 1024}, {1264, 1008}, true, true}));
    EXPECT_EQ(zoom_layout({500, 1500}, {1, 1}, screen, 2.0, 16), (ZoomLayout{{516, 1024}, {500, 1024}, false, true}));
    EXPECT_EQ(zoom_layout({200, 200}, {2, 1}, screen, 1.0, 16), (ZoomLayout{{400, 400}, {400, 400}, false, false}));
    EXPECT_EQ(clamp_pan({-5, 9999}, {200, 200}, {8, 1}, {1280, 1024}, 1.0), (Extent{0, 576}));
}

TEST(Zoom, WholeDevicePixelsPerPicturePixel) {
    struct Case {
        Zoom zoom;
        double ratio;
        DeviceScale scale;
    };
    // The ratio is rounded to a whole number before it multiplies: 1.25 counts as 1 and leaves 2:1
    // at 2, while 1.5 counts as 2 and makes it 4.
    const Case cases[] = {
        {{1, 1}, 1.0, {1, 1}}, {{3, 1}, 1.0, {3, 1}}, {{1, 1}, 2.0, {2, 1}},   {{3, 1}, 2.0, {6, 1}},
        {{1, 4}, 2.0, {2, 4}}, {{2, 1}, 1.25, {2, 1}}, {{2, 1}, 1.5, {4, 1}}, {{32, 1}, 3.0, {96, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(device_scale(c.zoom, c.ratio), c.scale) << c.zoom.enlarge << " " << c.ratio;
}

TEST(Zoom, ThePixelUnderTheCursor) {
    struct Case {
        double x, y;
        Zoom zoom;
        Extent pan;
        double ratio;
        std::optional<PicturePoint> expected;
    };
    const Extent picture{200, 100};
    // The cursor is scaled to device pixels, the pan is added and the sum is divided by the
    // pixel's size: x = 3 at 4:1, pan 16 and ratio 2 gives (6 + 16) / 8, so pixel 2. In a
    // reduction the block number is multiplied back, so block 49 at 1:4 is pixel 196 and block 50
    // is outside.
    const Case cases[] = {
        {0, 0, {1, 1}, {0, 0}, 1.0, PicturePoint{0, 0}},
        {199, 99, {1, 1}, {0, 0}, 1.0, PicturePoint{199, 99}},
        {200, 50, {1, 1}, {0, 0}, 1.0, std::nullopt},
        {7, 7, {4, 1}, {0, 0}, 1.0, PicturePoint{1, 1}},
        {8, 3, {4, 1}, {0, 0}, 1.0, PicturePoint{2, 0}},
        {0, 0, {4, 1}, {40, 4}, 1.0, PicturePoint{10, 1}},
        {10.5, 2, {16, 1}, {160, 0}, 1.0, PicturePoint{10, 0}},
        {15.9, 15.9, {16, 1}, {0, 0}, 1.0, PicturePoint{0, 0}},
        // Ratio 2: logical 5 is device 10; at 1:1 each pixel is 2 device pixels.
        {5, 5, {1, 1}, {0, 0}, 2.0, PicturePoint{5, 5}},
        {5.5, 0, {1, 1}, {0, 0}, 2.0, PicturePoint{5, 0}},
        {3, 0, {4, 1}, {16, 0}, 2.0, PicturePoint{2, 0}},
        // A reduction: the block's top-left pixel.
        {3, 1, {1, 4}, {0, 0}, 1.0, PicturePoint{12, 4}},
        {7, 1, {1, 4}, {0, 0}, 2.0, PicturePoint{28, 4}},
        {49, 24, {1, 4}, {0, 0}, 1.0, PicturePoint{196, 96}},
        {50, 0, {1, 4}, {0, 0}, 1.0, std::nullopt},
        {-1, 0, {1, 1}, {0, 0}, 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " zoom " << c.zoom.enlarge << ":" << c.zoom.reduce
                                          << " pan " << c.pan.width << "," << c.pan.height << " ratio " << c.ratio);
        EXPECT_EQ(picture_pixel_at(c.x, c.y, c.zoom, c.pan, picture, c.ratio), c.expected);
    }
}

TEST(Zoom, ZoomingAboutTheCursorKeepsItsPixel) {
    const Extent picture{200, 200};
    for (double ratio : {1.0, 2.0})
        for (Zoom zoom : {Zoom{2, 1}, Zoom{6, 1}, Zoom{32, 1}}) {
            const PicturePoint point{137, 61};
            // The pan comes back unclamped: at 2:1 and ratio 1 pixel 137 starts at 274, left of
            // the cursor at 300.25, so the pan has to be negative.
            const Extent pan = pan_keeping(point, 300.25, 120, zoom, ratio);
            EXPECT_EQ(picture_pixel_at(300.25, 120, zoom, pan, picture, ratio), point) << zoom.enlarge << " " << ratio;
        }
}

TEST(Zoom, ReductionsShowTheMeanOfEachBlock) {
    // 5 x 3 picture, 1:2: blocks cut by the edges hold fewer pixels.
    const std::vector<unsigned char> pixels = {
        0, 10, 20, 30, 255, 0,  // stride 6
        2, 12, 22, 33, 255, 0,  //
        100, 101, 200, 201, 7, 0,
    };
    std::vector<unsigned char> row(3);
    // After the picture's size come the reduction, the block row and the first block column; the
    // length of the output says how many blocks to make. The sixth byte of each line is padding,
    // and taking it in would pull the 255 down.
    reduce_row(pixels, 6, {5, 3}, 2, 0, 0, row);
    EXPECT_EQ(row, (std::vector<unsigned char>{6, 26, 255}));  // 24/4, 105/4 truncated, 510/2
    reduce_row(pixels, 6, {5, 3}, 2, 1, 0, row);
    // The last row of blocks has one line only: 201 / 2 and 401 / 2 are truncated to 100 and 200,
    // and the corner block is the single pixel 7.
    EXPECT_EQ(row, (std::vector<unsigned char>{100, 200, 7}));
    std::vector<unsigned char> one(1);
    reduce_row(pixels, 6, {5, 3}, 2, 1, 2, one);
    EXPECT_EQ(one[0], 7);
}

TEST(Zoom, LinkedViewsTravelAsOneLine) {
    const LinkedView view{{4000, 3000}, {4, 1}, 1234.5, 17.25};
    EXPECT_EQ(linked_view_line(view), "view 4000 3000 4 1 1234.500 17.250\n");
    EXPECT_EQ(parse_linked_view_line(linked_view_line(view)), view);
    // Refused in turn are a step not on the ladder, enlarging and reducing at once, an empty
    // picture, an origin before the picture, text after the line, another message, too large a
    // picture, an origin that is no number and one past the width of 40.
    for (const char* bad : {"view 4000 3000 5 1 0 0\n", "view 4000 3000 2 2 0 0\n", "view 0 3000 1 1 0 0\n",
                            "view 4000 3000 1 1 -1 0\n", "view 4000 3000 1 1 0 0\n trailing", "destroy\n",
                            "view 40000 3000 1 1 0 0\n", "view 4000 3000 1 1 nan 0\n", "view 40 30 1 1 41 0\n"})
        EXPECT_FALSE(parse_linked_view_line(bad)) << bad;
    // The same origin at ratios 1 and 2, and through a reduction.
    for (double ratio : {1.0, 2.0})
        for (Zoom zoom : {Zoom{1, 1}, Zoom{6, 1}, Zoom{1, 4}}) {
            // At 1:4 and ratio 2 the origin 100 is a pan of 100 / 4 * 2 = 50, a whole number, so
            // the way back is exact.
            const int pan = pan_for_origin(100, zoom, ratio);
            EXPECT_DOUBLE_EQ(view_origin(pan, zoom, ratio), 100.0) << zoom.enlarge << ":" << zoom.reduce << " " << ratio;
        }
    EXPECT_EQ(pan_for_origin(100, {6, 1}, 2.0), 1200);
}

TEST(Zoom, CaptionSuffixes) {
    EXPECT_EQ(zoom_caption_suffix({1, 1}), "");
    EXPECT_EQ(zoom_caption_suffix({1, 4}), "  [1:4]");
    EXPECT_EQ(zoom_caption_suffix({16, 1}), "  [16:1]");
}

}  // namespace
