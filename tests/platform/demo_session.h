// A still demo's dialog, open on the test images, its viewer starts recorded.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "dct_dialog.h"
#include "dpcm_dialog.h"
#include "jpeg_dialog.h"
#include "lomvisal_dialog.h"
#include "gui_support.h"
#include "pcm_dialog.h"
#include "subband_dialog.h"
#include "subsample_dialog.h"
#include "test_support.h"

enum class Demo { pcm, dpcm, subsample, dct, jpeg, subband, lomvisal };

// One demo's dialog on the test images, its runs recorded.
struct DemoSession {
    TempDir temp;
    DirConfig config;
    std::variant<std::monostate, PcmDialog, DpcmDialog, SubsampleDialog, DctDialog, JpegDialog, SubbandDialog,
                 LomvisalDialog>
        demo;
    std::unique_ptr<Dialog> dialog;
    StartRecorder starts;

    // The test images from `data_dir` (the shipped ones by default).
    explicit DemoSession(Demo which, std::string data_dir = std::string(DATA_DIR) + "/")
        : config{"/opt/demo/", std::move(data_dir), temp.path() + "/", "", ""} {
        DialogTemplate layout;
        DialogProcedure procedure;
        auto take = [&](auto& d) {
            layout = d.layout();
            procedure = d.procedure();
        };
        switch (which) {
            case Demo::pcm: take(demo.emplace<PcmDialog>(config)); break;
            case Demo::dpcm: take(demo.emplace<DpcmDialog>(config)); break;
            case Demo::subsample: take(demo.emplace<SubsampleDialog>(config)); break;
            case Demo::dct: take(demo.emplace<DctDialog>(config)); break;
            case Demo::jpeg: take(demo.emplace<JpegDialog>(config)); break;
            case Demo::subband: take(demo.emplace<SubbandDialog>(config)); break;
            case Demo::lomvisal: take(demo.emplace<LomvisalDialog>(config)); break;
        }
        dialog = open_dialog(layout, procedure);
    }
    QWidget* widget() const { return dialog->widget(); }
};
