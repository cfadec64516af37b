// The vector quantisation dialog driven headless through the layer; its
// trainings run in the background while the test watches the dialog.
#include "lomvisal_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "coded_figures.h"
#include "gui_support.h"
#include "help.h"
#include "image_metrics.h"
#include "memory_seam.h"
#include "process.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace lomvisal_ids;

struct LomvisalSession {
    TempDir temp;
    DirConfig config;
    LomvisalDialog demo;
    std::unique_ptr<Dialog> dialog;
    StartRecorder starts;

    explicit LomvisalSession(std::string data_dir = std::string(DATA_DIR) + "/")
        : config{"/opt/demo/", std::move(data_dir), temp.path() + "/", "", ""},
          demo(config),
          dialog(open_dialog(demo.layout(), demo.procedure())) {}

    TovImage result(std::size_t k) const { return *load_tov_image(viewer_file_of(starts.lines.at(k))); }
};

TovImage test_image(const std::string& base_name) {
    return *load_tov_image(std::string(DATA_DIR) + "/" + base_name + ".TOV");
}

// What the coder makes of `base_name` with a codebook trained on `training`
// (none: the image itself), to hold the dialog's results against.
VqResults coded(const TovImage& input, const std::vector<std::string>& training, const VqParameters& parameters) {
    std::vector<TovImage> pictures;
    for (const std::string& name : training) pictures.push_back(test_image(name));
    std::vector<GreyView> images;
    for (const TovImage& picture : pictures)
        images.push_back(picture.view());
    const auto vectors = vq_vectors(images, parameters.block);
    auto result = vq_code(input.view(), vectors, parameters);
    EXPECT_TRUE(result) << result.error();
    return std::move(result.value());
}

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

TEST(LomvisalDialog, StartsAtFourByFourWith256CodewordsTrainedOnTheImage) {
    LomvisalSession s;
    EXPECT_EQ(s.dialog->layout().caption, "Vector Quantization - Demo");
    EXPECT_TRUE(s.dialog->checked(block_4));
    EXPECT_FALSE(s.dialog->checked(block_2));
    EXPECT_TRUE(s.dialog->checked(train_self));
    EXPECT_FALSE(s.dialog->checked(train_others));
    EXPECT_EQ(s.dialog->scroll_range(codebook_bar), std::make_pair(0, 9));
    EXPECT_EQ(s.dialog->scroll_position(codebook_bar), 7);
    EXPECT_EQ(s.dialog->text(codebook_text), "256 codewords: 8/16 = 0.5 bits/pixel\n+ codebook, 256 \u00d7 16 bytes");
    EXPECT_EQ(s.demo.parameters().block, 4);
    EXPECT_EQ(s.demo.parameters().bits, 8);
    EXPECT_EQ(s.demo.training_set(), VqTrainingSet::self);
}

// The bar's label gives the size and the rate b / k^2, following both the
// bar and the block size, in the order the user makes them; the widest
// labels fit their place.
TEST(LomvisalDialog, TheRateLabelFollowsTheBlockSizeAndTheCodebookSize) {
    struct Step {
        std::function<void(Dialog&)> act;
        const char* label;
        int block, bits;
    };
    // Trained on the image, the codebook is sent with the indices: the label
    // says so, with its size.
    const Step steps[] = {
        {[](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::top); },
         "2 codewords: 1/16 = 0.0625 bits/pixel\n+ codebook, 2 \u00d7 16 bytes", 4, 1},
        {[](Dialog& d) { d.click(block_2); }, "2 codewords: 1/4 = 0.25 bits/pixel\n+ codebook, 2 \u00d7 4 bytes", 2, 1},
        {[](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::line_right); },
         "4 codewords: 2/4 = 0.5 bits/pixel\n+ codebook, 4 \u00d7 4 bytes", 2, 2},
        {[](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::bottom); },
         "1024 codewords: 10/4 = 2.5 bits/pixel\n+ codebook, 1024 \u00d7 4 bytes", 2, 10},
        {[](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::page_right); },
         "1024 codewords: 10/4 = 2.5 bits/pixel\n+ codebook, 1024 \u00d7 4 bytes", 2, 10},
        {[](Dialog& d) { d.click(block_4); }, "1024 codewords: 10/16 = 0.625 bits/pixel\n+ codebook, 1024 \u00d7 16 bytes",
         4, 10},
        {[](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::page_left); },
         "256 codewords: 8/16 = 0.5 bits/pixel\n+ codebook, 256 \u00d7 16 bytes", 4, 8},
        {[](Dialog& d) { d.send_scroll(codebook_bar, ScrollCode::thumb_track, 2); },
         "8 codewords: 3/16 = 0.1875 bits/pixel\n+ codebook, 8 \u00d7 16 bytes", 4, 3},
        // A codebook trained on the other images is shared in advance.
        {[](Dialog& d) { d.click(train_others); }, "8 codewords: 3/16 = 0.1875 bits/pixel", 4, 3},
        {[](Dialog& d) { d.click(train_self); }, "8 codewords: 3/16 = 0.1875 bits/pixel\n+ codebook, 8 \u00d7 16 bytes",
         4, 3},
    };
    LomvisalSession s;
    for (const Step& step : steps) {
        step.act(*s.dialog);
        SCOPED_TRACE(step.label);
        EXPECT_EQ(s.dialog->text(codebook_text), step.label);
        EXPECT_TRUE(centred_text_columns(*s.dialog, step.label).has_value()) << "the label is cut";
        EXPECT_EQ(s.dialog->scroll_position(codebook_bar), step.bits - 1);
        EXPECT_EQ(s.dialog->checked(block_2), step.block == 2);
        EXPECT_EQ(s.demo.parameters().block, step.block);
        EXPECT_EQ(s.demo.parameters().bits, step.bits);
    }
    EXPECT_EQ(s.demo.training_set(), VqTrainingSet::self);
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

TEST(LomvisalDialog, OneRunOpensItsThreeViewersWithTheCodersPictures) {
    struct Case {
        const char* name;
        std::function<void(Dialog&)> set;
        const char* base_name;
        std::vector<std::string> training;
        const char* caption;
        VqParameters parameters;
    };
    const Case cases[] = {
        {"at start", [](Dialog&) {}, "camm200", {}, "Camman;~~VQ:~[4x4];~~CB:~[256];~~TRAIN:~[SELF]", {4, 8}},
        {"Zone 2 x 2, 16 codewords, trained on the others",
         [](Dialog& d) {
             d.click(zone_button);
             d.click(block_2);
             d.send_scroll(codebook_bar, ScrollCode::thumb_track, 3);
             d.click(train_others);
         },
         "zone200", {"camm200", "lena200", "clown200", "baboon"}, "Zone;~~VQ:~[2x2];~~CB:~[16];~~TRAIN:~[OTHER]",
         {2, 4}},
        {"Cat 4 x 4, 2 codewords", [](Dialog& d) {
             d.click(cat_button);
             d.send_scroll(codebook_bar, ScrollCode::top);
         }, "baboon", {}, "Cat;~~VQ:~[4x4];~~CB:~[2];~~TRAIN:~[SELF]", {4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LomvisalSession s;
        c.set(*s.dialog);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 3u);
        const std::string temp = s.temp.path() + "/";
        const std::string base = c.caption;
        EXPECT_EQ(s.starts.lines[0], "/opt/demo/Tov_View -caption " + base + " -xy 380 10 " + temp + "Pavex_AA.AAA");
        EXPECT_EQ(s.starts.lines[1],
                  "/opt/demo/Tov_View -caption " + base + ";~~CODEBOOK -xy 590 10 " + temp + "Pavex_AA.AAB");
        EXPECT_EQ(s.starts.lines[2],
                  "/opt/demo/Tov_View -caption " + base + ";~~ERROR -xy 380 240 " + temp + "Pavex_AA.AAC");
        const TovImage input = test_image(c.base_name);
        const VqResults expected = coded(input, c.training, c.parameters);
        const TovImage decoded = s.result(0), codebook = s.result(1), error = s.result(2);
        EXPECT_EQ(decoded.pixels, expected.decoded);
        EXPECT_EQ(error.pixels, expected.error);
        EXPECT_EQ(decoded.header, input.header);
        // The codebook picture: its own size, in the input's header with its counts.
        const int m = 1 << c.parameters.bits, g = std::min(m, 16);
        EXPECT_EQ(codebook.size.columns, 17 * g + 1);
        EXPECT_EQ(codebook.size.rows, 17 * ((m + g - 1) / g) + 1);
        EXPECT_EQ(codebook.pixels, expected.codebook);
        EXPECT_EQ(codebook.header, tov_header_with_size(input.header, codebook.size));
        const std::string readout = s.dialog->text(quality_readout);
        const auto quality = measure_quality(input.view(), expected.decoded);
        ASSERT_TRUE(quality);
        const std::optional<double> sent_codebook =
            c.training.empty() ? std::optional(expected.codebook_bits_per_pixel) : std::nullopt;
        EXPECT_EQ(readout, readout_text(*quality, vq_rate_figures(expected.bits_per_pixel, sent_codebook,
                                                                  expected.index_entropy)));
        EXPECT_EQ(plain_text(readout).find("+ codebook") != std::string::npos, c.training.empty())
            << readout;
        EXPECT_NE(readout.find("entropy"), std::string::npos) << readout;
        EXPECT_TRUE(label_shows_whole(*s.dialog, readout)) << readout;
    }
}

// The long training (2 x 2, 1024 codewords, the four other images) runs in
// the background: the read-out names each size being trained, in order, Run
// and the parameters are greyed, the cursor waits, and the viewers open at
// the end.
TEST(LomvisalDialog, ALongTrainingShowsTheSizeBeingTrainedAndGreysTheChoices) {
    LomvisalSession s;
    s.dialog->click(block_2);
    s.dialog->send_scroll(codebook_bar, ScrollCode::bottom);
    s.dialog->click(train_others);
    std::vector<std::string> shown;
    bool greyed = true, waiting = true, looked = false;
    RunWatcher watcher([&] {
        if (!s.demo.running()) return;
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
        LomvisalSession s;
        s.dialog->click(block_2);
        s.dialog->send_scroll(codebook_bar, ScrollCode::bottom);
        s.dialog->click(train_others);
        std::string seen;
        RunWatcher watcher([&] {
            if (!seen.empty() || !s.demo.running()) return;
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
        EXPECT_FALSE(s.demo.running());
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
    LomvisalSession s(images.path() + "/");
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

// Room for the input but not for the coder: the memory box, no viewer, no
// result left, and the next run with room succeeds.
TEST(LomvisalDialog, NoRoomForTheCoderShowsTheMemoryBoxAndRunsAgainLater) {
    LomvisalSession s;
    ModalRecorder modals;
    set_memory_limit(100000);  // the 200 x 200 input fits, the coder's working memory does not
    s.dialog->click(id_run);
    set_memory_limit(std::nullopt);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.");
    EXPECT_TRUE(s.starts.lines.empty());
    EXPECT_TRUE(std::filesystem::is_empty(s.temp.path())) << "no result left behind";
    s.dialog->click(id_run);
    EXPECT_EQ(s.starts.lines.size(), 3u);
}

TEST(LomvisalDialog, HelpShowsTheVectorQuantisationTopicAndCloseReleasesIt) {
    clear_help_requests();
    {
        LomvisalSession s;
        s.dialog->click(id_help);
        s.dialog->click(id_close);
    }
    EXPECT_EQ(help_requests(), (std::vector<std::string>{"topic 535", "quit"}));
    shut_down_help();
    clear_help_requests();
}

// The run shows the wait cursor until its last viewer has started.
TEST(LomvisalDialog, TheRunShowsTheWaitCursor) {
    LomvisalSession s;
    std::vector<bool> waiting;
    set_process_starter([&](std::string_view) {
        waiting.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        return true;
    });
    s.dialog->click(id_run);
    set_process_starter({});
    EXPECT_EQ(waiting, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "restored";
}

}  // namespace
