// A still demo's dialog, open on the test images, its viewer starts recorded;
// a picture of the user's own for Other…, and the comparison of curves.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dct_dialog.h"
#include "dpcm_dialog.h"
#include "file_chooser.h"
#include "jpeg_dialog.h"
#include "lomvisal_dialog.h"
#include "gui_support.h"
#include "pcm_dialog.h"
#include "subband_dialog.h"
#include "subsample_dialog.h"
#include "test_support.h"

enum class Demo { pcm, dpcm, subsample, dct, jpeg, subband, lomvisal };

inline constexpr Demo every_still_demo[] = {Demo::pcm,  Demo::dpcm,    Demo::subsample, Demo::dct,
                                            Demo::jpeg, Demo::subband, Demo::lomvisal};

// The demo's dialog, as its program makes it.
inline std::unique_ptr<StillDemoDialog> make_still_demo(Demo which, const DirConfig& config) {
    using Make = std::unique_ptr<StillDemoDialog> (*)(const DirConfig&);
    static constexpr Make makers[] = {
        [](const DirConfig& c) -> std::unique_ptr<StillDemoDialog> { return std::make_unique<PcmDialog>(c); },
        [](const DirConfig& c) -> std::unique_ptr<StillDemoDialog> { return std::make_unique<DpcmDialog>(c); },
        [](const DirConfig& c) -> std::unique_ptr<StillDemoDialog> { return std::make_unique<SubsampleDialog>(c); },
        [](const DirConfig& c) -> std::unique_ptr<StillDemoDialog> { return std::make_unique<DctDialog>(c); },
        [](const DirConfig& c) -> std::unique_ptr<StillDemoDialog> { return std::make_unique<JpegDialog>(c); },
        [](const DirConfig& c) -> std::unique_ptr<StillDemoDialog> { return std::make_unique<SubbandDialog>(c); },
        [](const DirConfig& c) -> std::unique_ptr<StillDemoDialog> { return std::make_unique<LomvisalDialog>(c); },
    };
    return makers[int(which)](config);
}

// One demo's dialog on the test images, its runs recorded.
struct DemoSession {
    TempDir temp;
    DirConfig config;
    std::unique_ptr<StillDemoDialog> demo;
    std::unique_ptr<Dialog> dialog;
    StartRecorder starts;

    // The test images from `data_dir` (the shipped ones by default).
    explicit DemoSession(Demo which, std::string data_dir = std::string(DATA_DIR) + "/")
        : config{"/opt/demo/", std::move(data_dir), temp.path() + "/", "", ""},
          demo(make_still_demo(which, config)),
          dialog(open_dialog(demo->layout(), demo->procedure())) {}
    QWidget* widget() const { return dialog->widget(); }
};

// A 40 x 30 picture of the user's own as a PNG, and the grey values it holds.
struct OwnPng {
    TempDir dir;
    std::string path = dir.file("my photo.png");
    std::vector<std::uint8_t> grey;
    OwnPng() {
        QImage image(40, 30, QImage::Format_Grayscale8);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                image.scanLine(y)[x] = std::uint8_t(x * 6 + y);
                grey.push_back(std::uint8_t(x * 6 + y));
            }
        image.save(QString::fromStdString(path));
    }
};

// While it lives, Other… is answered with `path` (none: the chooser cancelled).
struct ChooserAnswer {
    std::optional<std::string> path;
    ChooserAnswer() { set_file_chooser([this](Window*) { return path; }); }
    ~ChooserAnswer() {
        set_file_chooser([](Window*) { return std::optional<std::string>(); });
    }
};

// The figures a plot shows against the ones computed here.
inline void expect_same_point(const RdPoint& a, const RdPoint& b) {
    EXPECT_EQ(a.parameter, b.parameter);
    EXPECT_EQ(a.bits_per_pixel, b.bits_per_pixel);
    EXPECT_EQ(a.mse, b.mse);
    EXPECT_EQ(a.psnr, b.psnr);
}

inline void expect_same_curves(const RdCurveSet& shown, const RdCurveSet& expected) {
    EXPECT_EQ(shown.title, expected.title);
    EXPECT_EQ(shown.combined, expected.combined);
    ASSERT_EQ(shown.curves.size(), expected.curves.size());
    for (std::size_t c = 0; c < expected.curves.size(); ++c) {
        EXPECT_EQ(shown.curves[c].label, expected.curves[c].label);
        EXPECT_EQ(shown.curves[c].technique, expected.curves[c].technique) << expected.curves[c].label;
        ASSERT_EQ(shown.curves[c].points.size(), expected.curves[c].points.size());
        for (std::size_t i = 0; i < expected.curves[c].points.size(); ++i)
            expect_same_point(shown.curves[c].points[i], expected.curves[c].points[i]);
    }
}
