// The viewer's window, in this process on the offscreen platform.
#include "image_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <optional>

#include "gui_support.h"
#include "placement.h"
#include "handed_over.h"
#include "help.h"
#include "histogram_window.h"
#include "test_support.h"

QT_BEGIN_NAMESPACE
// Qt's platform interface, whose headers are not installed: the title that the
// xcb and Wayland platforms hand the window system for a window's own title.
class QPlatformWindow {
public:
    // Declared here without a body, so the linker must find Qt's own definition; the name, the
    // parameters and the enclosing namespace have to match it exactly. The class has none of the
    // real one's other members, so no object may be made from this declaration.
    static QString formatWindowTitle(const QString& title, const QString& separator);
};
QT_END_NAMESPACE

namespace {

struct OpenImage {
    // Declared first and so destroyed last, after the open file that lies in it.
    TempDir dir;
    std::optional<TovFile> file;
    ImageSize size;
    std::vector<std::uint8_t> row_buffer;

    // Writes the pixels to a real file and opens it again, so a window gets its image by the same
    // road as in the program. `file` is optional because it can be filled only once the file has
    // been written. The row buffer holds one byte for each column.
    OpenImage(int columns, int rows, const std::vector<std::uint8_t>& pixels) {
        write_bytes(dir.file("i.TOV"), tov_bytes(columns, rows, pixels));
        file = tov_open(dir.file("i.TOV")).release_value();
        size = *tov_image_size(*file);
        row_buffer.resize(std::size_t(columns));
    }
    // The position 380, 10 is the base for the outer positions that later tests expect. Tests
    // declare the OpenImage before the window, so the window is destroyed while the file and the
    // row buffer still exist.
    std::unique_ptr<ImageWindow> window(ViewerVariant variant, std::string caption = "Camman;  QUANT: [3]") {
        ImageWindowSetup setup;
        setup.variant = variant;
        setup.caption = std::move(caption);
        setup.position = std::make_pair(380, 10);
        auto made = ImageWindow::create(*file, size, row_buffer, setup);
        made->show();
        return made;
    }
};

// The value is the index modulo 256. At 16 x 16 each grey occurs once, with grey g in column g %
// 16 and row g / 16, which the lookups below rely on; at 256 x 256 each row runs from 0 to 255.
std::vector<std::uint8_t> all_greys(int columns, int rows) {
    std::vector<std::uint8_t> pixels(std::size_t(columns) * rows);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i);
    return pixels;
}

TEST(ImageWindow, TheClientAreaIsTheImage) {
    OpenImage image(256, 256, all_greys(256, 256));
    auto window = image.window(ViewerVariant::a);
    EXPECT_EQ(window->window().client_size(), std::make_pair(256, 256));
    EXPECT_EQ(window->window().caption(), "Camman;  QUANT: [3]");
    EXPECT_EQ(window->window().outer_position(), std::make_pair(380, 10));
}

TEST(ImageWindow, TheWindowSystemShowsTheCaptionAndNothingElse) {
    OpenImage image(16, 16, all_greys(16, 16));
    // Qt can add the application's display name after the separator, or put a name in place of an
    // empty title. The empty caption is tried too, since a widget title that looks right may still
    // reach the window system changed.
    for (const std::string caption : {"", "Camman;  QUANT: [3]"}) {
        auto window = image.window(ViewerVariant::a, caption);
        const QWindow* handle = window->window().widget()->windowHandle();
        // windowHandle() is null for a widget without a native window, and the next check reads
        // through it.
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(QPlatformWindow::formatWindowTitle(handle->title(), QStringLiteral(" \u2014 ")).toStdString(),
                  caption);
    }
}

TEST(ImageWindow, MenusOfTheVariants) {
    using Items = std::vector<std::pair<int, std::string>>;
    // Entries with id 0 are separators and are left out, so the lists compare commands alone; the
    // count at the end covers the separators.
    auto items = [](ViewerVariant variant) {
        Items found;
        for (const MenuItem& item : viewer_menu(variant))
            if (item.id != 0) found.emplace_back(item.id, item.text);
        return found;
    };
    // The ids themselves are pinned here: automation directives name them by number.
    const Items zoom = {{270, "Zoom In\t+"}, {271, "Zoom Out\t-"}, {272, "Actual Size\t1"}, {273, "Fit to Screen\t0"}};
    Items with_fft = {{257, "Compute FFT"}, {258, "Info"},        {259, "Copy2Clipboard"},
                      {260, "Destroy"},     {261, "Destroy All"}, {262, "Help Page of Tov_View"},
                      {263, "About Tov_View"}, {264, "Statistics"}, {265, "Histogram"},
                      {280, "Save As..."},  {281, "Log Spectrum"}};
    // Without Compute FFT the eight following ids move down by one: 257 is Info here but Compute
    // FFT in the other variants. A command must therefore be looked up through viewer_commands for
    // its variant. Save As, the zoom group and Link Zoom keep the same ids in all three.
    Items without = {{257, "Info"}, {258, "Copy2Clipboard"}, {259, "Destroy"}, {260, "Destroy All"},
                     {261, "Help Page of Tov_View"}, {262, "About Tov_View"}, {263, "Statistics"},
                     {264, "Histogram"}, {280, "Save As..."}};
    with_fft.insert(with_fft.end(), zoom.begin(), zoom.end());
    without.insert(without.end(), zoom.begin(), zoom.end());
    with_fft.emplace_back(274, "Link Zoom");
    without.emplace_back(274, "Link Zoom");
    EXPECT_EQ(items(ViewerVariant::a), with_fft);
    EXPECT_EQ(items(ViewerVariant::b), with_fft);
    EXPECT_EQ(items(ViewerVariant::c), without);
    const auto menu = viewer_menu(ViewerVariant::c);
    // Nine items, four zoom items and Link Zoom are 14 commands, which leaves 9 separators: 8
    // between the nine items and 1 before the zoom group.
    EXPECT_EQ(menu.size(), 23u) << "separators between the nine items, then the zoom group after one";
}

TEST(ImageWindow, InfoShowsTheHeaderCountsTitledWithTheCaption) {
    for (ViewerVariant variant : {ViewerVariant::a, ViewerVariant::c}) {
        // Columns and rows differ, so a message with the two swapped would fail.
        OpenImage image(512, 256, std::vector<std::uint8_t>(512 * 256, 9));
        auto window = image.window(variant);
        ModalRecorder modals;
        window->window().send_command(viewer_commands(variant).info);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].name, "InfoBox");
        EXPECT_EQ(modals.shown[0].title, "Camman;  QUANT: [3]");
        EXPECT_EQ(modals.shown[0].message, "ImgNcol: 512   ImgNrow: 256");
    }
}

TEST(ImageWindow, ShowsOneHundredAndTwentyEightGreys) {
    for (ViewerVariant variant : {ViewerVariant::a, ViewerVariant::c}) {
        OpenImage image(16, 16, all_greys(16, 16));
        auto window = image.window(variant);
        for (int g = 0; g < 256; ++g) {
            // The lowest bit is dropped for display: grey 7 shows as 6, and 255 as 254. Both
            // variants must show the same, although they store their pixels differently.
            const int shown = window->window().shown_value(g % 16, g / 16);
            EXPECT_EQ(shown, g % 2 == 0 ? g : g - 1) << "grey " << g;
        }
    }
}

TEST(ImageWindow, VariantsWithASpectrumKeepTheGreyValues) {
    // Three columns take a stride of 4, so the last pixel, in row 1 and column 2, stands at 1 * 4
    // + 2 = 6. Variant A holds the file's 1 and 255 there and at index 0, while variant C has
    // already reduced them to 0 and 254.
    OpenImage image(3, 2, {1, 2, 3, 4, 5, 255});
    auto a = image.window(ViewerVariant::a);
    EXPECT_EQ(a->stride(), 4) << "rows padded to an even number of bytes";
    EXPECT_EQ(a->pixels()[0], 1);
    EXPECT_EQ(a->pixels()[6], 255);
    auto c = image.window(ViewerVariant::c);
    EXPECT_EQ(c->pixels()[0], 0);
    EXPECT_EQ(c->pixels()[6], 254);
}

TEST(ImageWindow, CopyPutsAnIndexedGreyImageOnTheClipboard) {
    OpenImage image(16, 16, all_greys(16, 16));
    auto window = image.window(ViewerVariant::a);
    window->window().send_command(viewer_commands(ViewerVariant::a).copy);
    const QImage copied = QGuiApplication::clipboard()->image();
    if (copied.isNull()) GTEST_SKIP() << "this platform keeps no clipboard";
    EXPECT_EQ(copied.size(), QSize(16, 16));
    // The clipboard gets the display greys rather than the file's, although variant A keeps the
    // latter: 127 is copied as 126.
    for (int g : {0, 1, 2, 127, 254, 255}) EXPECT_EQ(qGray(copied.pixel(g % 16, g / 16)), g & 0xFE) << g;
    EXPECT_EQ(window->window().shown_value(5, 0), 4) << "the window keeps its own picture";
}

TEST(ImageWindow, DestroyReleasesHelpOnlyWhenItWasOpened) {
    for (bool with_help : {true, false}) {
        // The request list outlives a window, so entries from the round with help would spoil the
        // empty list expected in the round without it.
        clear_help_requests();
        OpenImage image(8, 8, all_greys(8, 8));
        auto window = image.window(ViewerVariant::c);
        if (with_help) {
            window->window().send_command(viewer_commands(ViewerVariant::c).help);
            window->window().send_command(viewer_commands(ViewerVariant::c).help);
        }
        window->window().send_command(viewer_commands(ViewerVariant::c).destroy);
        EXPECT_TRUE(window->window().destroyed());
        // Two help commands give two topic requests but a single "quit", sent as the window is
        // destroyed; a window that never asked for help must send none.
        const std::vector<std::string> expected =
            with_help ? std::vector<std::string>{"topic 544", "topic 544", "quit"} : std::vector<std::string>{};
        EXPECT_EQ(help_requests(), expected);
    }
}

TEST(ImageWindow, AboutShowsTheAboutBox) {
    OpenImage image(8, 8, all_greys(8, 8));
    auto window = image.window(ViewerVariant::a);
    ModalRecorder modals;
    window->window().send_command(viewer_commands(ViewerVariant::a).about);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].name, "AboutBox");
}

TEST(ImageWindow, DestroyAllAsksTheOthersThenCloses) {
    OpenImage image(8, 8, all_greys(8, 8));
    ImageWindowSetup setup;
    setup.variant = ViewerVariant::c;
    int asked = 0;
    // Stands in for the program's way of reaching the other viewers. It counts its calls, and the
    // command must make exactly one before or while closing its own window.
    setup.destroy_others = [&] { return ++asked; };
    auto window = ImageWindow::create(*image.file, image.size, image.row_buffer, setup);
    window->window().send_command(viewer_commands(ViewerVariant::c).destroy_all);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->window().destroyed());
}

TEST(ImageWindow, TheLeftButtonOpensTheMenuAndTheRightDoesNothing) {
    OpenImage image(64, 64, all_greys(64, 64));
    auto window = image.window(ViewerVariant::a);
    window->window().press_right(5, 5);
    EXPECT_FALSE(window->window().popup_menu_open());
    window->window().press_left(5, 5);
    EXPECT_TRUE(window->window().popup_menu_open());
    // Destroy, delivered once the menu has closed.
    window->window().choose_menu_item(viewer_commands(ViewerVariant::a).destroy);
    EXPECT_FALSE(window->window().popup_menu_open());
    // The chosen command arrives through the event queue, and nothing else runs that queue here,
    // so each check has to process events first.
    EXPECT_TRUE(wait_until([&] {
        QCoreApplication::processEvents();
        return window->window().destroyed();
    }, 2000));
}

TEST(ImageWindow, StatisticsAreThoseOfTheImagesGreyValues) {
    // Every grey once: mean 127.5, standard deviation sqrt((256^2 - 1) / 12),
    // entropy 8 bits. Variant C keeps display values and A a spectrum after
    // Compute FFT; the figures are the file's all the same.
    for (ViewerVariant variant : {ViewerVariant::a, ViewerVariant::c}) {
        const ViewerCommands commands = viewer_commands(variant);
        OpenImage image(16, 16, all_greys(16, 16));
        auto window = image.window(variant);
        // Takes the start of the spectrum's viewer as a recorded line, and has to stand before
        // Compute FFT is sent.
        StartRecorder starts;
        if (variant == ViewerVariant::a) window->window().send_command(commands.compute_fft);
        ModalRecorder modals;
        window->window().send_command(commands.statistics);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].name, "InfoBox");
        EXPECT_EQ(modals.shown[0].title, "Camman;  QUANT: [3]");
        // (65536 - 1) / 12 = 5461.25, whose square root is 73.90. Display values would give a
        // maximum of 254 and, with 128 greys, an entropy of 7 bits.
        EXPECT_EQ(modals.shown[0].message, "Mean: 127.50   Std. dev.: 73.90\nMin: 0   Max: 255\nEntropy: 8.00 bits/pixel");
    }
}

TEST(ImageWindow, HistogramOpensAWindowOfBars) {
    // All 4096 pixels start as 200; one is then set to 3 and the next 2048 to 100, which leaves
    // 2047 at 200.
    std::vector<std::uint8_t> pixels(64 * 64, 200);
    pixels[0] = 3;                                     // one pixel: still a visible bar
    std::fill(pixels.begin() + 1, pixels.begin() + 2049, std::uint8_t(100));  // half the largest bin
    OpenImage image(64, 64, pixels);
    auto window = image.window(ViewerVariant::b);
    window->window().send_command(viewer_commands(ViewerVariant::b).histogram);
    ASSERT_EQ(window->histograms().size(), 1u);
    PictureWindow& bars = *window->histograms()[0];
    EXPECT_EQ(bars.caption(), "Histogram of Camman;  QUANT: [3]");
    EXPECT_EQ(bars.client_size(), std::make_pair(histogram_width, histogram_height));
    // 30 pixels right of and below the viewer, as far as the screen lets it.
    const Box area = available_area(bars.widget()), frame = frame_box(bars.widget());
    // 380 + 30 = 410 and 10 + 30 = 40. The column is limited so that the frame's right edge stays
    // on the screen, hence the minimum; the row is expected unchanged.
    EXPECT_EQ(bars.outer_position(), std::make_pair(std::min(410, area.right() - frame.width), 40));
    // Moving the frame inside the area changes nothing, so it already lies wholly within it.
    EXPECT_EQ(inside(frame, area), frame);
    // Counts the black pixels in the bin's first column below the top row, then adds 1 for that
    // row. An empty bin therefore measures 1 and a bar one pixel high measures 2, as expected for
    // greys 4 and 3. 2047 of 2048 still rounds to the full height.
    auto bar_height = [&](int v) {
        int height = 0;
        for (int y = histogram_plot_top + 1; y < histogram_plot_top + histogram_bar_height; ++y)
            height += bars.shown_value(histogram_plot_left + v * histogram_bin_width, y) == 0;
        return height + 1;  // the top row holds the largest count's dashed line
    };
    // 200 occurs 2047 times, 100 2048 times, 3 once.
    EXPECT_EQ(bar_height(100), histogram_bar_height);
    EXPECT_EQ(bar_height(200), histogram_bar_height);
    EXPECT_EQ(bar_height(3), 2);
    EXPECT_EQ(bar_height(4), 1);
    EXPECT_EQ(bars.shown_value(histogram_plot_left + 2 * histogram_bin_width + 1, histogram_strip_top + 8), 2)
        << "the grey strip under bin 2";
}

// The axes' labels, the largest count and the mean, with their values, and
// each label's text drawn where it stands.
TEST(Histogram, AxesLargestCountAndMean) {
    Histogram counts{};
    counts[3] = 1;
    counts[100] = 2048;
    counts[200] = 2047;  // mean (3 + 204800 + 409400) / 4096 = 149.95
    const HistogramLayout layout = histogram_layout(counts);
    EXPECT_EQ(layout.largest, 2048u);
    EXPECT_EQ(layout.largest_grey, 100);
    EXPECT_NEAR(layout.mean, 614203.0 / 4096.0, 1e-12);
    // Twice the mean is 299.9, which rounds to 300 pixels from the plot's left edge.
    EXPECT_EQ(layout.mean_x, histogram_plot_left + 300);
    std::vector<std::string> texts;
    for (const HistogramLabel& label : layout.labels) texts.push_back(label.text);
    // Steps of 500; 2000 would stand too close under 2048 for its label.
    const std::vector<std::string> expected = {"0",    "64",   "128",  "192",
                                               "255",  "0",    "500",  "1000",
                                               "1500", "2048", "largest count 2048 (grey 100)", "mean 149.95"};
    EXPECT_EQ(texts, expected);
    // The count scale's ticks stand at the heights of their counts.
    const std::vector<int> ticks = {172, 135, 99, 62, 22};
    // Rows count downwards, so 0 stands at 172 and 2048 at 22, 150 rows higher. A count of 500 is
    // 500 / 2048 * 150 = 36.6 rows up, at 135, and 1000 is 73.2 rows up, at 99. 2000 would be
    // 146.5 rows up, within 4 rows of the top tick.
    EXPECT_EQ(layout.count_ticks_y, ticks);

    const std::vector<std::uint8_t> plain = histogram_picture(counts), labelled = labelled_histogram_picture(counts);
    for (const HistogramLabel& label : layout.labels) {
        // Some ink in the label's line on its side of x, where the plain picture has none.
        const int from = label.anchor == HistogramLabel::Anchor::left ? label.x : label.anchor == HistogramLabel::Anchor::right ? label.x - 30 : label.x - 6;
        // The span searched follows the anchor: 12 pixels rightwards from x for left, 30 pixels
        // leftwards for right, and 6 to each side otherwise.
        const int to = label.anchor == HistogramLabel::Anchor::right ? label.x : from + 12;
        int inked = 0;
        for (int y = label.y; y < label.y + histogram_label_height; ++y)
            for (int x = std::max(0, from); x < std::min(histogram_width, to); ++x) {
                const std::size_t at = std::size_t(y) * histogram_width + std::size_t(x);
                // A pixel counts as ink if it is dark in the labelled picture while the plain one
                // has, at the same place, the value found at the start of that row. Bars and lines
                // are thus not mistaken for text.
                inked += labelled[at] < 160 && plain[at] == plain[std::size_t(label.y) * histogram_width];
            }
        EXPECT_GT(inked, 3) << label.text;
    }
    // The mean's line is dashed through the plot, light over a bar and dark beside.
    auto at = [](int x, int y) { return std::size_t(y) * histogram_width + std::size_t(x); };
    // Row 40 falls on a dash and row 42 in the gap after it, where the light value shows.
    EXPECT_EQ(plain[at(layout.mean_x, histogram_plot_top + 40)], 0);
    EXPECT_EQ(plain[at(layout.mean_x, histogram_plot_top + 42)], 224);
    const int in_bar = histogram_plot_left + 100 * histogram_bin_width;
    EXPECT_EQ(plain[at(in_bar, histogram_plot_top)], 254) << "the largest count's level over its bar";
}

TEST(HandedOver, OnlyResultsAndSpectrumFilesAreDeleted) {
    struct Case {
        const char* path;
        bool deleted;
    };
    // A Pavex name counts in any directory, but needs exactly two capitals, a dot and three
    // capitals: lower case or a fourth letter rules it out, even in /tmp. A name starting with
    // "tov" counts only directly in the temporary directory. A wrong "true" would cost the user a
    // picture, so the near misses matter most.
    const Case cases[] = {
        {"/x/tmp/Pavex_AA.AAA", true},     {"Pavex_ZZ.ZZZ", true},      {"/tmp/tovAbc123", true},
        {"/srv/data/camm200.TOV", false},  {"/x/Pavex_aa.aaa", false},  {"/home/u/tovlike.TOV", false},
        {"/tmp/sub/tovAbc", false},        {"/tmp/Pavex_AA.AAAA", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_handed_over(c.path, "/tmp"), c.deleted) << c.path;
}

}  // namespace
