// Placing windows: the arithmetic on boxes, and the places demos claim.
#include "placement.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen_geometry.h"
#include "test_support.h"

namespace {

const Box wide_screen{0, 0, 1920, 1040};

// Compares each pair of boxes once, by looking back at the earlier ones, and each box with the
// extra one.
bool disjoint(const std::vector<Box>& boxes, const Box& also) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].overlaps(also)) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (boxes[i].overlaps(boxes[j])) return false;
    }
    return true;
}

// Relies on inside() giving back unchanged a box that already lies in the area.
bool all_inside(const std::vector<Box>& boxes, const Box& area) {
    for (const Box& box : boxes)
        if (!(inside(box, area) == box)) return false;
    return true;
}

TEST(ScreenGeometry, InsideMovesABoxOntoTheAreaAndKeepsTheCaptionOfALargerOne) {
    const Box area{0, 30, 800, 570};
    EXPECT_EQ(inside({100, 100, 200, 200}, area), (Box{100, 100, 200, 200})) << "inside already";
    // The right edge would be 700 + 200 = 900 against the area's 800, the bottom 700 against 600,
    // so the box moves back by 100 both ways.
    EXPECT_EQ(inside({700, 500, 200, 200}, area), (Box{600, 400, 200, 200}));
    // The area starts at y 30, so a box at y 0 has to come down as well as right.
    EXPECT_EQ(inside({-50, 0, 200, 200}, area), (Box{0, 30, 200, 200}));
    EXPECT_EQ(inside({300, 300, 900, 700}, area), (Box{0, 30, 900, 700})) << "larger: top-left on the screen";
}

TEST(ScreenGeometry, AGridGoesBesideItsAnchorWhereverTheScreenHasRoom) {
    // Two columns of 264 need at least 528 pixels across, before the gap between them is counted.
    const std::vector<Box> four(4, Box{0, 0, 264, 286});
    struct Case {
        const char* name;
        Box anchor, area;
        bool anchor_moves, grid_right;
    };
    // An anchor ending at 310 leaves 1610 on its right. One from 1500 to 1800 leaves 120 there but
    // 1500 on its left. In the third case 400 to 700 of 1000 leaves 300 and 400, both under 528,
    // yet 300 + 528 fits once the anchor moves left.
    const Case cases[] = {
        {"room on the right", {10, 15, 300, 540}, wide_screen, false, true},
        {"room only on the left", {1500, 15, 300, 540}, wide_screen, false, false},
        {"room once the anchor moves", {400, 15, 300, 540}, {0, 0, 1000, 800}, true, true},
    };
    for (const Case& c : cases) {
        const GroupPlaces places = place_beside(c.anchor, four, 2, c.area);
        // Asserted, because the checks below index the boxes.
        ASSERT_EQ(places.boxes.size(), 4u) << c.name;
        EXPECT_TRUE(disjoint(places.boxes, places.anchor)) << c.name;
        EXPECT_TRUE(all_inside(places.boxes, c.area)) << c.name;
        EXPECT_EQ(inside(places.anchor, c.area), places.anchor) << c.name;
        EXPECT_EQ(!(places.anchor == c.anchor), c.anchor_moves) << c.name;
        EXPECT_EQ(places.boxes[0].x > places.anchor.x, c.grid_right) << c.name;
        // A square: the second window right of the first, the third under it.
        EXPECT_EQ(places.boxes[1].x, places.boxes[0].right() + window_gap) << c.name;
        EXPECT_EQ(places.boxes[2].x, places.boxes[0].x) << c.name;
        EXPECT_EQ(places.boxes[2].y, places.boxes[0].bottom() + window_gap) << c.name;
        EXPECT_EQ(places.boxes[0].y, places.anchor.y) << c.name << ": level with the anchor";
    }
}

TEST(ScreenGeometry, WithoutRoomForBothTheGridKeepsRightAndTheAnchorLeft) {
    const Box small{0, 0, 800, 600};
    const std::vector<Box> four(4, Box{0, 0, 264, 286});
    // The anchor's 300 and the grid's 528 make 828, more than the 800 there are. The grid is
    // pushed against the right edge, the anchor against the left, and the two overlap.
    const GroupPlaces places = place_beside({10, 15, 300, 540}, four, 2, small);
    EXPECT_TRUE(all_inside(places.boxes, small));
    EXPECT_EQ(places.boxes[1].right(), small.right());
    EXPECT_EQ(places.anchor.x, 0);
    // An empty box stands in for the anchor, since the grid starts at 272 or less while the anchor
    // reaches to 300. What is checked is that the grid's own windows stay apart.
    EXPECT_TRUE(disjoint(places.boxes, Box{0, 0, 0, 0}));
}

TEST(ScreenGeometry, ColumnsAndRowsTakeTheirLargestWindow) {
    // With two columns, windows 0 and 2 share column 0 (widths 100 and 140) and windows 0 and 1
    // share row 0 (heights 50 and 80), hence the 140 and 80 below.
    const std::vector<Box> sizes = {{0, 0, 100, 50}, {0, 0, 60, 80}, {0, 0, 140, 30}};
    const GroupPlaces places = place_beside({0, 0, 10, 10}, sizes, 2, wide_screen);
    EXPECT_EQ(places.boxes[1].x, places.boxes[0].x + 140 + window_gap) << "column 0 as wide as its widest";
    EXPECT_EQ(places.boxes[2].y, places.boxes[0].y + 80 + window_gap) << "row 0 as high as its highest";
}

// A comparison beside a demo's plot, clear of the demo's dialog too.
TEST(ScreenGeometry, AWindowBesideItsAnchorKeepsClearOfAThirdWhereThereIsRoom) {
    const Box size{0, 0, 650, 514};
    struct Case {
        const char* name;
        Box anchor, clear_of, area;
        int x;  // where the window goes
        bool clear;
    };
    // The window stands 4 pixels off its neighbour: 600 + 650 + 4 = 1254, 1260 - 4 - 650 = 606,
    // and left of the third 700 - 4 - 650 = 46. A cascade adds 32 to the anchor's x, 10 + 32 = 42;
    // from 620 the 652 would end at 1302, so it is pulled back to 1280 - 650 = 630.
    const Case cases[] = {
        {"room right of the anchor", {600, 10, 650, 514}, {10, 15, 300, 540}, wide_screen, 1254, true},
        {"left of the anchor, the third far off", {1260, 10, 650, 514}, {10, 15, 300, 540}, wide_screen, 606, true},
        {"left of the anchor would cover the third: left of both", {1010, 10, 650, 514}, {700, 15, 300, 540},
         wide_screen, 46, true},
        {"no room clear of both: cascaded from the anchor", {10, 10, 650, 514}, {670, 15, 300, 540}, {0, 0, 1280, 1024},
         42, false},
        {"cascaded, inside the area", {620, 10, 650, 514}, {10, 15, 300, 540}, {0, 0, 1280, 1024}, 630, false},
    };
    for (const Case& c : cases) {
        const Box box = place_clear_beside(c.anchor, c.clear_of, size, c.area);
        EXPECT_EQ(box.x, c.x) << c.name;
        EXPECT_EQ(box.width, size.width) << c.name;
        if (!c.clear) {
            EXPECT_EQ(box.y, c.anchor.y + 32) << c.name << ": the anchor's caption in sight";
        }
        EXPECT_EQ(inside(box, c.area), box) << c.name;
        // Compared with the flag rather than expected true: in the cascaded cases an overlap is
        // the right outcome.
        EXPECT_EQ(!box.overlaps(c.anchor) && !box.overlaps(c.clear_of), c.clear) << c.name;
    }
}

TEST(ScreenGeometry, DemoPlacesFillTheScreenThenCascade) {
    const Box territory{10, 10, 860, 560};
    // 1920 holds two across, 1040 one down: two places, then the same two shifted.
    EXPECT_EQ(slot_offset(0, territory, wide_screen), (Offset{0, 0}));
    EXPECT_EQ(slot_offset(1, territory, wide_screen), (Offset{860, 0}));
    EXPECT_EQ(slot_offset(2, territory, wide_screen), (Offset{32, 32}));
    // The second place of the shifted round: 860 + 32 = 892 across, 32 down.
    EXPECT_EQ(slot_offset(3, territory, wide_screen), (Offset{892, 32}));
    const Box tall{0, 0, 1080, 1920};
    EXPECT_EQ(slot_offset(1, territory, tall), (Offset{0, 560})) << "one across, three down";
    EXPECT_EQ(slot_offset(1, territory, Box{0, 0, 640, 480}), (Offset{32, 32})) << "a screen smaller than one place";
}

TEST(DemoPlace, EachRunningDemoHoldsAPlaceOfItsOwnUntilItEnds) {
    TempDir dir;
    const std::string places = dir.path() + "/places";
    const Box territory{10, 10, 300, 200};
    // Held by pointer so that the test can end this demo while the second still holds its place.
    auto first = std::make_unique<DemoPlace>(places, territory);
    DemoPlace second(places, territory);
    EXPECT_EQ(first->slot(), 0);
    EXPECT_EQ(second.slot(), 1);
    EXPECT_EQ(second.offset(), slot_offset(1, territory, available_area()));
    first.reset();  // that demo ends: its place is free again
    DemoPlace third(places, territory);
    // The lowest free place is taken, so the newcomer gets 0 although place 1 is still held.
    EXPECT_EQ(third.slot(), 0);
    // The test never creates this directory, so DemoPlace did, with access for its owner alone.
    EXPECT_EQ(std::filesystem::status(places).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(DemoPlace, AnUnusableDirectoryGivesTheFirstPlace) {
    TempDir dir;
    const std::string file = dir.path() + "/not-a-directory";
    // An ordinary file where the directory should be: claiming a place cannot work there, and the
    // demo still gets slot 0 with no shift.
    write_text(file, "x");
    DemoPlace place(file, {10, 10, 300, 200});
    EXPECT_EQ(place.slot(), 0);
    EXPECT_EQ(place.offset(), (Offset{0, 0}));
}

}  // namespace
