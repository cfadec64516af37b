// Buffers that cannot be had: every program takes its own "out of memory"
// path, shows its box and stays usable once memory is back.
#include <gtest/gtest.h>

#include "gui_support.h"
#include "image_window.h"
#include "memory_seam.h"
#include "pcm_dialog.h"
#include "test_support.h"

namespace {

constexpr int compute_fft = viewer_commands(ViewerVariant::a).compute_fft;

class MemoryLimit {
public:
    explicit MemoryLimit(std::size_t bytes) { set_memory_limit(bytes); }
    ~MemoryLimit() { set_memory_limit(std::nullopt); }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
};

TEST(OutOfMemory, ADemoRunShowsGlobalAllocPtrFailedAndRunsAgainLater) {
    TempDir temp;
    PcmDialog demo({"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""});
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    StartRecorder starts;
    ModalRecorder modals;
    {
        MemoryLimit limit(1000);
        dialog->click(id_run);
    }
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.");
    EXPECT_TRUE(starts.lines.empty());
    dialog->click(id_run);
    EXPECT_EQ(starts.lines.size(), 1u) << "the dialog runs again";
}

TEST(OutOfMemory, TheViewerSaysOutOfMemoryAndTheSpectrumNotEnoughMemoryForFft) {
    TempDir dir;
    write_bytes(dir.file("i.TOV"), tov_bytes(64, 64, noise_bytes(64 * 64, 3)));
    auto file = tov_open(dir.file("i.TOV"));
    const ImageSize size = *tov_image_size(*file);
    std::vector<std::uint8_t> row(64);
    ModalRecorder modals;
    {
        MemoryLimit limit(1000);
        EXPECT_EQ(ImageWindow::create(*file, size, row, {}), nullptr);
    }
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].message, "Out of memory!");

    modals.shown.clear();
    StartRecorder starts;
    auto window = ImageWindow::create(*file, size, row, {});
    ASSERT_NE(window, nullptr);
    {
        MemoryLimit limit(10000);  // the window's own 4 KB, not the two 16 KB planes
        window->window().send_command(compute_fft);
    }
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, "Error:") << "the box's default first line";
    EXPECT_EQ(modals.shown[0].message, "Not enough memory for FFT!");
    EXPECT_TRUE(starts.lines.empty()) << "no spectrum viewer over the unchanged image";
    EXPECT_FALSE(window->spectrum_done());
    window->window().send_command(compute_fft);
    EXPECT_EQ(starts.lines.size(), 1u) << "a later Compute FFT transforms";
    EXPECT_TRUE(window->spectrum_done());
}

// Missing pixels read white, so a short file is an image; but the header
// may claim no more than the file holds plus 16 MiB, or twice what it holds.
TEST(ResourceBounds, AHeaderMayClaimNoMoreThanTheFileCanBack) {
    TempDir dir;
    struct Case {
        int columns, rows;
        std::size_t pixels_held;
        int frames;
        bool usable;
    };
    const Case cases[] = {
        {4096, 4096, 100, 1, true},             // 16 Mi pixels: within the allowance
        {4097, 4096, 100, 1, false},            // 4096 more than it
        {32767, 32767, 512, 1, false},
        {2000, 2000, 4000000, 5, true},         // 20 M asked, 4 M held + 16.8 M
        {2000, 2000, 4000000, 9, false},
        {3000, 3000, 9000000, 2, true},         // twice what it holds
        {3000, 3000, 9000000, 3, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("i.TOV");
        write_bytes(path, tov_bytes(c.columns, c.rows, std::vector<std::uint8_t>(c.pixels_held, 9)));
        auto file = tov_open(path);
        ASSERT_TRUE(file);
        const auto size = tov_image_size(*file, c.frames);
        EXPECT_EQ(bool(size), c.usable) << c.columns << " x " << c.rows << " x " << c.frames << " on " << c.pixels_held;
        if (!size) {
            EXPECT_NE(size.error().find("bytes of pixels"), std::string::npos) << size.error();
        }
    }
}

}  // namespace
