// The viewer's window zoomed, panned and read out, in this process on the
// offscreen platform, driven by menu commands and by real key and mouse events.
#include "image_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

#include "grey.h"
#include "placement.h"
#include "real_input.h"
#include "test_support.h"

namespace {

// Checks zoom, pan, caption, read-out and drawn pixels against a synthetic picture whose greys are
// known by formula. The fixture writes the picture to a temporary file, opens it, creates a viewer
// on it and shows the window, so a test starts with a live window and the same pixels in memory.
// Each test then drives the window and compares its state, or a grab of its surface, with values
// worked out from those pixels. Expected sizes come from the room measured on the current screen,
// so they do not rest on one screen size. The lines a viewer sends to others are collected in the
// fixture, and a test passes them on by hand.
struct ZoomFixture {
    TempDir dir;
    std::optional<TovFile> file;
    ImageSize size;
    std::vector<std::uint8_t> row_buffer;
    std::vector<std::uint8_t> pixels;
    // Members are destroyed in reverse order, so the viewer goes before the file and row buffer it
    // was created from, and the temporary directory goes last.
    std::unique_ptr<ImageWindow> viewer;

    std::vector<std::string> told;  // lines to the other viewers

    ZoomFixture(int columns, int rows, ViewerVariant variant = ViewerVariant::a) {
        pixels.resize(std::size_t(columns) * std::size_t(rows));
        // Neighbours differ by 7 across and 13 down, so a picture drawn one pixel off shows wrong
        // greys. Sums wrap to a byte: (49, 39) gives 343 + 507 = 850, stored as 82.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) pixels[std::size_t(y) * std::size_t(columns) + std::size_t(x)] = std::uint8_t(7 * x + 13 * y);
        write_bytes(dir.file("z.TOV"), tov_bytes(columns, rows, pixels));
        file = tov_open(dir.file("z.TOV")).release_value();
        size = *tov_image_size(*file);
        row_buffer.resize(std::size_t(columns));
        ImageWindowSetup setup;
        setup.variant = variant;
        setup.caption = "Camman";
        setup.position = std::make_pair(0, 0);
        // The callback holds the fixture's address, so the fixture must stay where it was built
        // for as long as the viewer may call it.
        setup.tell_others = [this](const std::string& line) {
            told.push_back(line);
            return 1;
        };
        viewer = ImageWindow::create(*file, size, row_buffer, setup);
        viewer->show();
    }
    PictureWindow& window() { return viewer->window(); }
    // Gives the stored byte, which the read-out prints. Comparisons with the screen must pass it
    // through display_grey first. There is no range check, so x and y must lie inside the picture.
    int grey(int x, int y) const { return pixels[std::size_t(y) * std::size_t(size.columns) + std::size_t(x)]; }
    QImage grab() { return window().widget()->grab().toImage(); }
    // The available area less the frame around the client area.
    Extent room() const {
        const QWidget* widget = viewer->window().widget();
        const Box area = available_area(widget);
        const Box frame = frame_box(widget);
        // The frame's thickness is the outer box less the widget's own size. Taking it as a
        // difference lets the tests ask for the room at any zoom, as the window's present size
        // cancels out.
        return {area.width - (frame.width - widget->width()), area.height - (frame.height - widget->height())};
    }
};

// A grey has equal red, green and blue, so one channel is enough.
int grey_at(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

TEST(ZoomWindow, MenuCommandsZoomTheWindowAndTheCaptionSaysTheFactor) {
    ZoomFixture f(100, 50);
    PictureWindow& w = f.window();
    EXPECT_EQ(w.client_size(), std::make_pair(100, 50));
    for (int n = 0; n < 3; ++n) w.send_command(zoom_in_command);
    EXPECT_EQ(w.zoom(), (Zoom{4, 1}));
    EXPECT_EQ(w.client_size(), std::make_pair(400, 200));
    EXPECT_EQ(w.caption(), "Camman  [4:1]");
    // One step down from 4:1 is 3:1, hence 300 x 150.
    w.send_command(zoom_out_command);
    EXPECT_EQ(w.client_size(), std::make_pair(300, 150));
    w.send_command(actual_size_command);
    EXPECT_EQ(w.client_size(), std::make_pair(100, 50));
    EXPECT_EQ(w.caption(), "Camman") << "unchanged at 1:1";
    w.send_command(zoom_out_command);
    EXPECT_EQ(w.zoom(), (Zoom{1, 1})) << "a picture that fits is not reduced";
    w.send_command(fit_to_screen_command);
    const Zoom fit = fitting_zoom({100, 50}, f.room(), 1.0);
    // The window is at 1:1 just before the fit command, so with a fit of 1:1 the next check would
    // pass even if the command did nothing.
    EXPECT_GT(fit.enlarge, 1);
    EXPECT_EQ(w.zoom(), fit);
    const Box frame = frame_box(w.widget()), area = available_area(w.widget());
    EXPECT_EQ(inside(frame, area), frame) << "the zoomed window stays inside the screen";
}

TEST(ZoomWindow, RealKeysZoom) {
    ZoomFixture f(60, 40);
    PictureWindow& w = f.window();
    ASSERT_TRUE(activate(w.widget()));
    real_key(w.widget(), Qt::Key_Plus);
    real_key(w.widget(), Qt::Key_Plus);
    EXPECT_EQ(w.zoom(), (Zoom{3, 1}));
    real_key(w.widget(), Qt::Key_Minus);
    EXPECT_EQ(w.zoom(), (Zoom{2, 1}));
    real_key(w.widget(), Qt::Key_0);
    EXPECT_EQ(w.zoom(), fitting_zoom({60, 40}, f.room(), 1.0));
    // Returns to a known start, since the fit above depends on the screen and the nine presses
    // below are counted from 1:1.
    real_key(w.widget(), Qt::Key_1);
    EXPECT_EQ(w.zoom(), (Zoom{1, 1}));
    EXPECT_EQ(w.client_size(), std::make_pair(60, 40));
    // With the scroll bars out the keys still zoom.
    for (int n = 0; n < 9; ++n) real_key(w.widget(), Qt::Key_Plus);
    // Nine steps from 1:1 run through 2, 3, 4, 6, 8, 12, 16, 24 and 32. The other tests count
    // their commands on the same ladder, so a changed step would alter their totals too.
    EXPECT_EQ(w.zoom(), (Zoom{32, 1}));
    real_key(w.widget(), Qt::Key_Minus);
    EXPECT_EQ(w.zoom(), (Zoom{24, 1}));
}

TEST(ZoomWindow, EnlargedPixelsAreWholeSquaresOfTheirGrey) {
    ZoomFixture f(40, 30);
    PictureWindow& w = f.window();
    for (int n = 0; n < 3; ++n) w.send_command(zoom_in_command);  // 4:1
    const QImage shown = f.grab();
    // Stops here on a wrong size, because the loops below read up to (159, 119) of the grab.
    ASSERT_EQ(shown.size(), QSize(160, 120));
    // Samples every seventh row and third column, but checks all sixteen screen pixels of each
    // sample. Picture pixel (3, 7), grey 112, must fill x 12 to 15 and y 28 to 31.
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 3)
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    ASSERT_EQ(grey_at(shown, 4 * x + dx, 4 * y + dy), display_grey(std::uint8_t(f.grey(x, y))))
                        << x << "," << y << " +" << dx << "," << dy;
}

TEST(ZoomWindow, BeyondTheScreenThePicturePansAndTheCursorFindsItsPixel) {
    ZoomFixture f(200, 200);
    PictureWindow& w = f.window();
    for (int n = 0; n < 9; ++n) w.send_command(zoom_in_command);
    ASSERT_EQ(w.zoom(), (Zoom{32, 1}));
    const Extent room = f.room();
    EXPECT_EQ(w.client_size(), std::make_pair(room.width, room.height)) << "the window grows up to the area";
    struct Case {
        // The pan counts screen pixels of the enlarged picture, while x and y are a position in
        // the view.
        Extent pan;
        int x, y;
    };
    for (const Case& c : {Case{{0, 0}, 5, 5}, Case{{1000, 500}, 10, 40}, Case{{4321, 77}, 250, 31}}) {
        w.set_pan(c.pan);
        ASSERT_EQ(w.pan(), c.pan);
        // Adding the pan gives the place in the enlarged picture, and dividing by 32 the pixel:
        // (4321 + 250) / 32 = 142 and (77 + 31) / 32 = 3.
        const PicturePoint expected{(c.pan.width + c.x) / 32, (c.pan.height + c.y) / 32};
        EXPECT_EQ(w.picture_pixel_at(c.x, c.y), expected);
        // At this zoom the squares also carry their values as text, so the sampled points have to
        // miss the digits. Within their 32 x 32 squares they lie at (5, 5), (18, 28) and (27, 12).
        EXPECT_EQ(grey_at(f.grab(), c.x, c.y), display_grey(std::uint8_t(f.grey(expected.x, expected.y))));
    }
    w.set_pan({1 << 20, 1 << 20});
    const Extent most = w.pan();
    EXPECT_EQ(most.width, 200 * 32 - w.view_size().width) << "the pan stops at the picture's edge";
    // At the furthest pan the last column of the view is at 6399 in the enlarged picture, and 6399
    // / 32 = 199, the last picture column.
    EXPECT_EQ(w.picture_pixel_at(w.view_size().width - 1, 0)->x, 199);

    // The middle button drags the picture with the cursor.
    w.set_pan({3000, 3000});
    // The mouse events go to the native window, so Qt itself has to route them to the widget that
    // handles them.
    QWindow* handle = w.widget()->windowHandle();
    QTest::mousePress(handle, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mouseMove(handle, QPoint(260, 280));
    QTest::mouseRelease(handle, Qt::MiddleButton, Qt::NoModifier, QPoint(260, 280));
    // The cursor went 40 left and 20 up. The picture moves with it, so the pan grows by the same
    // amounts.
    EXPECT_EQ(w.pan(), (Extent{3040, 3020}));

    // The wheel with Ctrl zooms about the cursor: the pixel under it stays.
    const auto before = w.picture_pixel_at(123, 77);
    // An angle of -120 is one wheel notch towards the user, which must be one step down, from 32:1
    // to 24:1.
    QWheelEvent wheel(QPointF(123, 77), w.widget()->mapToGlobal(QPointF(123, 77)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w.widget(), &wheel);
    EXPECT_EQ(w.zoom(), (Zoom{24, 1}));
    // The cursor was at (3040 + 123) / 32 = 98.84 picture pixels across. Keeping it there at 24:1
    // takes a pan of about 98.84 x 24 - 123 = 2249, where the pixel is still 98.
    EXPECT_EQ(w.picture_pixel_at(123, 77), before);
}

TEST(ZoomWindow, MenuZoomKeepsThePixelAtTheCentreOfTheView) {
    ZoomFixture f(200, 200);
    PictureWindow& w = f.window();
    for (int n = 0; n < 5; ++n) w.send_command(zoom_in_command);  // 8:1, panning
    w.set_pan({600, 500});
    // The view's size is read afresh on each call, and dividing by 2.0 keeps the half pixel of an
    // odd size.
    auto centre = [&w] { return w.picture_pixel_at(w.view_size().width / 2.0, w.view_size().height / 2.0); };
    const auto before = centre();
    // An empty result before and after would compare equal, so the centre must first be known to
    // lie on the picture.
    ASSERT_TRUE(before);
    w.send_command(zoom_in_command);
    EXPECT_EQ(centre(), before);
    // Two steps down from 12:1 pass the starting 8:1, so the rounding of three zooms in a row must
    // still leave the centre in the same pixel.
    w.send_command(zoom_out_command);
    w.send_command(zoom_out_command);  // 6:1
    EXPECT_EQ(centre(), before);
}

TEST(ZoomWindow, HoveringReadsThePositionAndGrey) {
    ZoomFixture f(50, 40);
    PictureWindow& w = f.window();
    QWindow* handle = w.widget()->windowHandle();
    QTest::mouseMove(handle, QPoint(12, 7));
    EXPECT_EQ(w.readout(), "x 12  y 7  grey " + std::to_string(f.grey(12, 7)));
    w.send_command(zoom_in_command);
    w.send_command(zoom_in_command);  // 3:1
    QTest::mouseMove(handle, QPoint(31, 20));
    // 31 / 3 and 20 / 3 round down to pixel (10, 6), whose stored grey is 70 + 78 = 148.
    EXPECT_EQ(w.readout(), "x 10  y 6  grey " + std::to_string(f.grey(10, 6)));
    const QImage shown = f.grab();
    EXPECT_NE(grey_at(shown, 2, w.client_size().second - 3), display_grey(std::uint8_t(f.grey(0, 49 / 3))))
        << "the read-out covers the bottom edge";
    // The last pixel of the 150 x 120 client area must read as the last picture pixel, though the
    // read-out is drawn along that edge.
    QTest::mouseMove(handle, QPoint(149, 119));
    EXPECT_EQ(w.readout(), "x 49  y 39  grey " + std::to_string(f.grey(49, 39)));
}

TEST(ZoomWindow, FromSixteenEachPixelShowsItsValueInAContrastingColour) {
    ZoomFixture f(8, 8);
    PictureWindow& w = f.window();
    // 12:1 still shows plain squares; 16:1 writes dark text on light greys and light on dark.
    for (int n = 0; n < 6; ++n) w.send_command(zoom_in_command);
    ASSERT_EQ(w.zoom(), (Zoom{12, 1}));
    // Counts the screen pixels of one square that differ from its fill, and how many of those are
    // darker. Equal counts mean purely dark writing, and no darker ones mean purely light writing,
    // whatever shades the edges of the digits have.
    auto count_off = [&](const QImage& shown, int cell, int x, int y) {
        const int grey = display_grey(std::uint8_t(f.grey(x, y)));
        int off = 0, dark = 0;
        for (int dy = 0; dy < cell; ++dy)
            for (int dx = 0; dx < cell; ++dx) {
                const int v = grey_at(shown, cell * x + dx, cell * y + dy);
                off += v != grey;
                dark += v < grey;
            }
        return std::make_pair(off, dark);
    };
    EXPECT_EQ(count_off(f.grab(), 12, 3, 2).first, 0);
    w.send_command(zoom_in_command);
    ASSERT_EQ(w.zoom(), (Zoom{16, 1}));
    const QImage shown = f.grab();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const auto [off, dark] = count_off(shown, 16, x, y);
            EXPECT_GT(off, 3) << "no value written in " << x << "," << y;
            if (display_grey(std::uint8_t(f.grey(x, y))) >= 128) EXPECT_EQ(dark, off) << x << "," << y;
            else EXPECT_EQ(dark, 0) << x << "," << y;
        }
}

TEST(ZoomWindow, APictureLargerThanTheScreenOpensAtTheReductionThatFits) {
    ZoomFixture f(4000, 3000, ViewerVariant::c);
    PictureWindow& w = f.window();
    const Zoom fit = fitting_reduction({4000, 3000}, f.room(), 1.0);
    // With a reduction of 1 the checks on opening zoom and block means would show nothing.
    ASSERT_GT(fit.reduce, 1);
    EXPECT_EQ(w.zoom(), fit);
    EXPECT_EQ(w.caption(), "Camman  [1:" + std::to_string(fit.reduce) + "]");
    const Extent client = client_size({4000, 3000}, fit, f.room(), 1.0);
    EXPECT_EQ(w.client_size(), std::make_pair(client.width, client.height));
    const Box frame = frame_box(w.widget()), area = available_area(w.widget());
    EXPECT_EQ(inside(frame, area), frame);
    // Each shown pixel is the mean of its block of display values.
    const QImage shown = f.grab();
    for (auto [sx, sy] : {std::pair{0, 0}, std::pair{17, 9}, std::pair{100, 50}}) {
        int sum = 0;
        for (int y = 0; y < fit.reduce; ++y)
            for (int x = 0; x < fit.reduce; ++x)
                sum += display_grey(std::uint8_t(f.grey(sx * fit.reduce + x, sy * fit.reduce + y)));
        // Greys are mapped for display first and averaged afterwards, and the mean is cut to a
        // whole number. At 1:5, shown pixel (17, 9) would average the 25 pixels from (85, 45) to
        // (89, 49).
        EXPECT_EQ(grey_at(shown, sx, sy), sum / (fit.reduce * fit.reduce)) << sx << "," << sy;
    }
    w.send_command(zoom_out_command);
    EXPECT_EQ(w.zoom(), fit) << "no reduction beyond the one that fits";
    w.send_command(actual_size_command);
    // At 1:1 the picture is larger than the room in both directions, so the client area stops at
    // the room.
    EXPECT_EQ(w.client_size(), std::make_pair(f.room().width, f.room().height));
}

TEST(ZoomWindow, ALinkedViewerTellsItsViewAndOthersOfItsSizeFollow) {
    ZoomFixture f(200, 200);
    PictureWindow& w = f.window();
    w.send_command(zoom_in_command);
    EXPECT_TRUE(f.told.empty()) << "not linked yet";
    w.send_command(link_zoom_command);
    EXPECT_TRUE(f.viewer->zoom_linked());
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_EQ(f.told[0], "view 200 200 2 1 0.000 0.000\n") << "linking tells the view at once";
    for (int n = 0; n < 4; ++n) w.send_command(zoom_in_command);  // 8:1
    w.set_pan({800, 400});
    // The line carries the picture's size, the zoom as two numbers and the pan in picture pixels:
    // 800 / 8 = 100 and 400 / 8 = 50.
    EXPECT_EQ(f.told.back(), "view 200 200 8 1 100.000 50.000\n");

    // Another viewer of this size follows; one of another size does not.
    ZoomFixture other(200, 200), smaller(100, 100);
    other.viewer->follow(f.told.back());
    smaller.viewer->follow(f.told.back());
    EXPECT_EQ(other.window().zoom(), (Zoom{8, 1}));
    EXPECT_EQ(other.window().pan(), (Extent{800, 400}));
    EXPECT_EQ(other.window().picture_pixel_at(0, 0), w.picture_pixel_at(0, 0)) << "the same detail";
    EXPECT_TRUE(other.told.empty()) << "a follower that is not linked tells nobody";
    EXPECT_EQ(smaller.window().zoom(), (Zoom{1, 1}));
    // A linked follower does not tell the view it follows back.
    other.window().send_command(link_zoom_command);
    // Linking has itself just told a line, which must go before the check that following tells
    // none.
    other.told.clear();
    other.viewer->follow("view 200 200 3 1 10.000 10.000\n");
    EXPECT_EQ(other.window().zoom(), (Zoom{3, 1}));
    // Two linked viewers that answered each followed line would keep telling each other.
    EXPECT_TRUE(other.told.empty());
    other.viewer->follow("view 200 200 3 1 garbage\n");
    EXPECT_EQ(other.window().zoom(), (Zoom{3, 1}));

    // The same command that linked the viewer unlinks it.
    w.send_command(link_zoom_command);
    EXPECT_FALSE(f.viewer->zoom_linked());
    // Earlier lines are still in the list, so silence shows as an unchanged count.
    const std::size_t told = f.told.size();
    w.send_command(zoom_out_command);
    EXPECT_EQ(f.told.size(), told) << "unlinked, the view is its own";
}

}  // namespace
