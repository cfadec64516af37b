// "Save As..." in a viewer window, in this process: the save dialog answered
// through its seam, the files read back, and the names refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "file_chooser.h"
#include "gui_support.h"
#include "image_window.h"
#include "picture_io.h"
#include "test_support.h"

namespace {

// Every grey once, from 255 down to 0. The odd values matter: display values, which lack the
// lowest bit, would not compare equal after a save.
std::vector<std::uint8_t> all_greys() {
    std::vector<std::uint8_t> pixels(256);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(255 - i);
    return pixels;
}

// A 16 x 16 image of every grey, with header bytes of its own, and the save
// dialog answered by `answer` for as long as the fixture lives.
struct SaveFixture {
    // Must stay the first member, since the initialiser of `path` already uses it.
    TempDir dir;
    std::string path = dir.file("i.TOV");
    std::vector<std::uint8_t> bytes;
    std::optional<TovFile> file;
    ImageSize size;
    std::vector<std::uint8_t> row_buffer = std::vector<std::uint8_t>(16);
    // What the save dialog returns; nullopt, the initial state, means cancelled.
    std::optional<std::string> answer;
    std::string suggested;

    SaveFixture() {
        bytes = tov_bytes(16, 16, all_greys());
        // Bytes 0 to 40 become 100 to 140, so a saved .tov file with a freshly made header would
        // differ from the original.
        for (int k = 0; k < 41; ++k) bytes[std::size_t(k)] = std::uint8_t(100 + k);
        write_bytes(path, bytes);
        file = tov_open(path).release_value();
        size = *tov_image_size(*file);
        // The lambda holds `this`, so the fixture must not be copied or moved. It reads `answer`
        // when the dialog is asked for, which lets a test set or change the answer after the
        // window exists.
        set_save_chooser([this](Window*, const std::string& offered) {
            suggested = offered;
            return answer;
        });
    }
    // Removes the chooser before the object it points to is gone. The chooser is shared, so two
    // fixtures must not live at once: the later would replace the earlier one's, and either's end
    // would clear it.
    ~SaveFixture() { set_save_chooser({}); }

    std::unique_ptr<ImageWindow> window(ViewerVariant variant, bool handed_over = false) {
        ImageWindowSetup setup;
        setup.variant = variant;
        setup.caption = "Camman";
        setup.file_name = path;
        setup.handed_over = handed_over;
        auto made = ImageWindow::create(*file, size, row_buffer, setup);
        made->show();
        return made;
    }
};

TEST(SaveAs, WritesEveryGreyInTheFormatOfTheExtension) {
    // Variant C keeps display values and variant A, after Compute FFT, a
    // spectrum: the saved file is the image's grey values all the same.
    for (const char* name : {"out.png", "OUT.PGM", "out.tov", "out.Tov"}) {
        for (ViewerVariant variant : {ViewerVariant::a, ViewerVariant::c}) {
            SaveFixture fixture;
            auto window = fixture.window(variant);
            if (variant == ViewerVariant::a) {
                StartRecorder starts;
                window->window().send_command(viewer_commands(variant).compute_fft);
                // Without a finished spectrum the save below would prove nothing about variant A,
                // whose window must no longer be holding plain grey values.
                ASSERT_TRUE(window->spectrum_done());
                ASSERT_EQ(starts.lines.size(), 1u);
                std::remove(viewer_file_of(starts.lines[0]).c_str());  // the spectrum file no viewer will show
            }
            const std::string saved = fixture.dir.file(name);
            fixture.answer = saved;
            ModalRecorder modals;
            window->window().send_command(viewer_save_as);
            EXPECT_TRUE(modals.shown.empty()) << name << ": " << (modals.shown.empty() ? "" : modals.shown[0].message);
            // The offered name is the shown file's, without its directory and with .png for its
            // extension, whichever format is then chosen.
            EXPECT_EQ(fixture.suggested, "i.png");
            // The case is kept, so "tov" and "Tov" are both compared below, and "PGM" in capitals.
            const std::string extension = saved.substr(saved.size() - 3);
            if (extension == "tov" || extension == "Tov") {
                EXPECT_EQ(read_bytes(saved), fixture.bytes) << name << ": the header and the pixels unchanged";
            } else {
                auto back = read_grey_picture(saved);
                ASSERT_TRUE(back) << back.error();
                EXPECT_EQ(back->size.columns, 16);
                EXPECT_EQ(back->size.rows, 16);
                EXPECT_EQ(back->pixels, all_greys()) << name;
                const auto head = read_bytes(saved);
                if (extension == "PGM") {
                    // A PGM file starts with the letter P, a PNG file with the byte 0x89 followed
                    // by "PNG", hence the different index.
                    EXPECT_EQ(head[0], 'P') << "a PGM file";
                } else {
                    EXPECT_EQ(head[1], 'P') << "a PNG file";
                }
            }
        }
    }
}

TEST(SaveAs, RefusesOtherExtensionsAndTheHandedOverFile) {
    struct Case {
        const char* what;
        std::string answer;  // relative to the fixture's directory
        bool handed_over;
        const char* said;
    };
    const Case cases[] = {
        {"a JPEG name", "out.jpg", false, "the name must end in .png, .pgm or .tov"},
        {"no extension", "out", false, "the name must end in .png, .pgm or .tov"},
        {"the handed-over file itself", "i.TOV", true, "the viewer deletes this file when it closes"},
        {"the handed-over file by another path", "./sub/../i.TOV", true, "the viewer deletes this file when it closes"},
    };
    for (const Case& c : cases) {
        SaveFixture fixture;
        // The path "./sub/../i.TOV" resolves only if "sub" exists; the refusal must then recognise
        // the same file under another spelling.
        std::filesystem::create_directory(fixture.dir.file("sub"));
        auto window = fixture.window(ViewerVariant::a, c.handed_over);
        fixture.answer = fixture.dir.file(c.answer);
        ModalRecorder modals;
        window->window().send_command(viewer_save_as);
        ASSERT_EQ(modals.shown.size(), 1u) << c.what;
        EXPECT_EQ(modals.shown[0].name, "ErrorBox");
        EXPECT_EQ(modals.shown[0].title, "Save As");
        EXPECT_NE(modals.shown[0].message.find(c.said), std::string::npos) << c.what << ": " << modals.shown[0].message;
        EXPECT_EQ(read_bytes(fixture.path), fixture.bytes) << c.what;
        // In the handed-over cases the answer names the shown file, which does exist, so a check
        // for absence fits the refused extensions alone.
        if (!c.handed_over) {
            EXPECT_FALSE(file_exists(*fixture.answer)) << c.what;
        }
    }
    // Not handed over, the shown file may be saved over like any other.
    SaveFixture fixture;
    auto window = fixture.window(ViewerVariant::c);
    // Source and target are one file here, so the save must not lose the header or the pixels by
    // overwriting what it still has to read.
    fixture.answer = fixture.path;
    ModalRecorder modals;
    window->window().send_command(viewer_save_as);
    EXPECT_TRUE(modals.shown.empty());
    EXPECT_EQ(read_bytes(fixture.path), fixture.bytes);
}

TEST(SaveAs, CancelledWritesNothingAndAFailureIsTold) {
    SaveFixture fixture;
    auto window = fixture.window(ViewerVariant::b);
    ModalRecorder modals;
    window->window().send_command(viewer_save_as);  // no answer: cancelled
    EXPECT_TRUE(modals.shown.empty());
    // The directory "missing" is not created, so opening the target fails although its extension
    // is accepted; the box must name the path.
    fixture.answer = fixture.dir.file("missing/out.pgm");
    window->window().send_command(viewer_save_as);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].name, "ErrorBox");
    EXPECT_NE(modals.shown[0].message.find("missing/out.pgm: cannot create it"), std::string::npos)
        << modals.shown[0].message;
}

}  // namespace
