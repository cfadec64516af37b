// Vector quantisation's own cases of its dialog (what every still demo does
// is tried in tests/still_demo): the rate the codebook bar tells, the other
// images trained on, and the training in the background while the test
// watches the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>

#include "still_demo_cases.h"

namespace {

using namespace lomvisal_ids;

// Watches the dialog while a run goes on in the background: `look` is called
// about every millisecond until the run has unwound.
class RunWatcher {
public:
    explicit RunWatcher(std::function<void()> look) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(look));
        timer_.start(1);
    }

private:
    QTimer timer_;
};

// The size in a read-out "Training 64 of 1024 …", or 0 for any other text.
int size_being_trained(const std::string& text, const std::string& total) {
    const std::string head = "Training ", tail = " of " + total + " \u2026";
    if (text.size() <= head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail)) return 0;
    const std::string digits = text.substr(head.size(), text.size() - head.size() - tail.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(digits);
}

// The bar's label gives the size and the rate b / k^2, following both the
// bar and the block size, in the order the user makes them; the widest
// labels fit their place. Trained on the image, the codebook is sent with
// the indices: the label says so, with its size.
TEST(LomvisalDialog, TheRateLabelFollowsTheBlockSizeAndTheCodebookSize) {
    const auto shown = [](const char* label, int block, int bits) {
        return Shown{{{codebook_text, label}}, {{codebook_bar, bits - 1, 9}}, {{block_2, block == 2}},
                     {{"block", block}, {"bits", bits}}};
    };
    const std::vector<Step> steps = {
        {"to the start", [](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::top); },
         shown("2 codewords: 1/16 = 0.0625 bits/pixel\n+ codebook, 2 \u00d7 16 bytes", 4, 1)},
        {"2 x 2", [](Dialog& d) { d.click(block_2); },
         shown("2 codewords: 1/4 = 0.25 bits/pixel\n+ codebook, 2 \u00d7 4 bytes", 2, 1)},
        {"line right", [](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::line_right); },
         shown("4 codewords: 2/4 = 0.5 bits/pixel\n+ codebook, 4 \u00d7 4 bytes", 2, 2)},
        {"to the end", [](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::bottom); },
         shown("1024 codewords: 10/4 = 2.5 bits/pixel\n+ codebook, 1024 \u00d7 4 bytes", 2, 10)},
        {"page right at the end", [](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::page_right); },
         shown("1024 codewords: 10/4 = 2.5 bits/pixel\n+ codebook, 1024 \u00d7 4 bytes", 2, 10)},
        {"4 x 4", [](Dialog& d) { d.click(block_4); },
         shown("1024 codewords: 10/16 = 0.625 bits/pixel\n+ codebook, 1024 \u00d7 16 bytes", 4, 10)},
        {"page left", [](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::page_left); },
         shown("256 codewords: 8/16 = 0.5 bits/pixel\n+ codebook, 256 \u00d7 16 bytes", 4, 8)},
        {"thumb at 2", [](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::thumb_track, 2); },
         shown("8 codewords: 3/16 = 0.1875 bits/pixel\n+ codebook, 8 \u00d7 16 bytes", 4, 3)},
        // A codebook trained on the other images is shared in advance.
        {"trained on the others", [](Dialog& d) { d.click(train_others); },
         shown("8 codewords: 3/16 = 0.1875 bits/pixel", 4, 3)},
        {"trained on the image", [](Dialog& d) { d.click(train_self); },
         shown("8 codewords: 3/16 = 0.1875 bits/pixel\n+ codebook, 8 \u00d7 16 bytes", 4, 3)},
    };
    DemoSession s(Demo::lomvisal);
    for (const Step& step : steps) {
        expect_steps(s, {step});
        EXPECT_TRUE(centred_text_columns(*s.dialog, step.shown.texts[0].second).has_value()) << step.what << ": cut";
    }
    EXPECT_EQ(s.demo->value("train"), 0);
    EXPECT_TRUE(s.starts.lines.empty());
}

// "The other images" are the frame's test images but the chosen one, in the
// frame's order; a picture of one's own is none of them and trains on all five.
TEST(LomvisalDialog, TheOtherImagesAreTheFramesOthersInOrder) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"camm200", {"zone200", "lena200", "clown200", "baboon"}},
        {"lena200", {"camm200", "zone200", "clown200", "baboon"}},
        {"baboon", {"camm200", "zone200", "lena200", "clown200"}},
        {"", {"camm200", "zone200", "lena200", "clown200", "baboon"}},
    };
    for (const auto& [chosen, others] : cases) {
        std::vector<std::string> paths;
        for (const std::string& name : others) paths.push_back("/d/" + name + ".TOV");
        EXPECT_EQ(other_training_paths("/d/", chosen), paths) << chosen;
    }
}

// The long training (2 x 2, 1024 codewords, the four other images) runs in
// the background: the read-out names each size being trained, in order, Run
// and the parameters are greyed, the cursor waits, and the viewers open at
// the end.
TEST(LomvisalDialog, ALongTrainingShowsTheSizeBeingTrainedAndGreysTheChoices) {
    DemoSession s(Demo::lomvisal);
    s.dialog->click(block_2);
    s.dialog->send_scroll(codebook_bar, ScrollCode::bottom);
    s.dialog->click(train_others);
    std::vector<std::string> shown;
    bool greyed = true, waiting = true, looked = false;
    RunWatcher watcher([&] {
        if (!s.demo->running()) return;
        looked = true;
        const std::string text = s.dialog->text(quality_readout);
        if (shown.empty() || shown.back() != text) shown.push_back(text);
        for (int id : {id_run, block_2, block_4, codebook_bar, train_self, train_others, int(zone_button), other_image_button})
            greyed = greyed && !s.dialog->enabled(id);
        waiting = waiting && QApplication::overrideCursor() &&
                  QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        s.dialog->send_command(id_run);  // a second Run while one runs: nothing
    });
    s.dialog->click(id_run);
    ASSERT_TRUE(looked) << "the run was over before the dialog could be seen";
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(s.dialog->enabled(id_close) && s.dialog->enabled(id_help));
    int last = 0;
    std::size_t sizes = 0;
    for (const std::string& text : shown) {
        const int size = size_being_trained(text, "1024");
        if (size == 0) {
            EXPECT_EQ(text, "Training \u2026") << "only before the first size";
            continue;
        }
        EXPECT_GT(size, last) << text;
        EXPECT_EQ(size & (size - 1), 0) << text;
        last = size;
        ++sizes;
    }
    EXPECT_GT(sizes, 0u) << "no size was shown";
    ASSERT_EQ(s.starts.lines.size(), 3u) << "one run";
    EXPECT_EQ(viewer_caption_of(s.starts.lines[0]), "Camman;~~VQ:~[2x2];~~CB:~[1024];~~TRAIN:~[OTHER]");
    EXPECT_TRUE(s.dialog->enabled(id_run) && s.dialog->enabled(codebook_bar)) << "usable again";
    EXPECT_NE(s.dialog->text(quality_readout).find("PSNR"), std::string::npos);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "restored";
}

// Close while the training runs, from its button or the window's close box:
// the training is abandoned, the dialog ends, and nothing is left behind.
TEST(LomvisalDialog, CloseDuringATrainingAbandonsItAndLeavesNothing) {
    for (bool close_box : {false, true}) {
        SCOPED_TRACE(close_box ? "close box" : "Close");
        DemoSession s(Demo::lomvisal);
        s.dialog->click(block_2);
        s.dialog->send_scroll(codebook_bar, ScrollCode::bottom);
        s.dialog->click(train_others);
        std::string seen;
        RunWatcher watcher([&] {
            if (!seen.empty() || !s.demo->running()) return;
            const std::string text = s.dialog->text(quality_readout);
            if (text.rfind("Training ", 0) != 0 || text == "Training \u2026") return;  // a size first
            seen = text;
            if (close_box) s.dialog->send_close();
            else s.dialog->click(id_close);
        });
        const auto started = std::chrono::steady_clock::now();
        s.dialog->click(id_run);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_NE(seen, "") << "the training was over before it could be closed";
        EXPECT_TRUE(s.dialog->ended());
        EXPECT_TRUE(s.starts.lines.empty()) << "no viewer";
        EXPECT_TRUE(std::filesystem::is_empty(s.temp.path())) << "nothing left in TEMPDIR";
        EXPECT_FALSE(s.demo->running());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        RecordProperty(close_box ? "abandoned_close_box_ms" : "abandoned_close_ms",
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
}

// The other images must be there: a missing one is told like a missing
// input, titled with its path, and nothing is left.
TEST(LomvisalDialog, AMissingTrainingImageIsToldWithItsPath) {
    TempDir images;  // the first test image only
    std::filesystem::copy_file(std::string(DATA_DIR) + "/camm200.TOV", images.file("camm200.TOV"));
    DemoSession s(Demo::lomvisal, images.path() + "/");
    ModalRecorder modals;
    s.dialog->click(train_others);
    s.dialog->click(id_run);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, images.file("zone200.TOV"));
    EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
    EXPECT_TRUE(s.starts.lines.empty());
    EXPECT_TRUE(std::filesystem::is_empty(s.temp.path()));
    EXPECT_EQ(s.dialog->text(quality_readout), "");
    s.dialog->click(train_self);  // the image alone is there
    s.dialog->click(id_run);
    EXPECT_EQ(s.starts.lines.size(), 3u);
}

}  // namespace
