// The main dialog of jpeg, "JPEG - Demo": the image row, the quality factor
// and the choice of Huffman tables, and two viewers per run: the picture
// decoded from the JFIF file and the error image. The file itself stays in
// the temporary directory until the next run or the end of the dialog; the
// read-out's tooltip names it.
#pragma once

#include <string>

#include "demo_frame.h"
#include "dir_config.h"
#include "help_topics.h"
#include "jpeg_codec.h"
#include "result_viewer.h"
#include "still_demo_run.h"

// The dialog's own controls (the frame's are in demo_frame.h).
namespace jpeg_ids {
inline constexpr int quality_bar = 320, quality_text = 321;
inline constexpr int optimise_box = 330;
}  // namespace jpeg_ids

// The caption of a run's decoded picture: "Camman;~~JPEG:~[Q75]", with
// ";~~OPT" when the tables are the image's own.
std::string jpeg_caption(const std::string& label, const JpegOptions& options);

class JpegDialog {
public:
    explicit JpegDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // What the next run passes to the coder.
    JpegOptions options(const Dialog& dialog) const;
    // The last run's .jpg, empty when there is none.
    const std::string& kept_file() const { return kept_.path(); }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void show_quality(Dialog& dialog);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{help_jpeg, config_.temp_dir, RdTechnique::jpeg, config_.data_dir};
    ResultViewers viewers_;
    KeptFile kept_;
    int quality_position_ = 14;  // Q 75
};
