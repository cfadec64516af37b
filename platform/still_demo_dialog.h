// The main dialog of every still demo: the frame (demo_frame.h) around the
// controls of the technique's parameter table, laid out as the demo's folder
// lists them (still_demo_controls.h). The table's rows behave alike in every
// demo: a bar steps over its choices and shows the chosen one's label, a radio
// group keeps its choice, a check box greys the rows it switches while it is
// clear, and Run codes the chosen picture with a value per row, shows the
// read-out and opens a viewer per result picture under the caption the
// technique's words make. What is a technique's own (a bar whose range
// follows another row, a text that tells more than a label) is a hook a
// demo's dialog overrides.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "background_task.h"
#include "coder.h"
#include "demo_frame.h"
#include "dir_config.h"
#include "kept_file.h"
#include "rd_curves.h"
#include "result.h"
#include "result_viewer.h"
#include "still_demo_controls.h"

// "Show &Error Image", under the groups of a technique whose error image is
// optional (CoderDescriptor::error_image_optional).
inline constexpr int still_error_image_box = 335;

// What a run asks the coder for.
struct StillRunRequest {
    std::string input;       // the file it reads
    std::string image_name;  // the chosen test image's base name; empty for a picture of one's own
    ParameterValues values;
    bool error_image = false;
};

// A result picture of a run: its file, and the words its caption adds to the
// coded picture's (or, where `own_caption`, to the picture's label alone).
struct StillRunPicture {
    std::string path;
    std::string caption;
    bool own_caption = false;
};

struct StillRun {
    std::vector<StillRunPicture> pictures;  // in the order of their viewers
    RdPoint point;
    std::string readout;
    std::string kept_file;  // a file the coding made for the user (JPEG's); empty: none
};

// A run that takes seconds goes on in the background while the dialog is
// served; the read-out tells what it does.
struct BackgroundRun {
    std::string_view starting;  // until the first step is told
    std::string_view stopping;  // once Close abandoned it
    std::string (*step)(int step, const ParameterValues& values) = nullptr;
};

struct StillDemo {
    const CoderDescriptor& coder;
    int help_context = 0;
    std::vector<StillControl> controls;  // the demo's own, between the image row and the read-out
    std::optional<BackgroundRun> background;
};

class StillDemoDialog {
public:
    StillDemoDialog(DirConfig config, StillDemo demo);
    virtual ~StillDemoDialog();
    StillDemoDialog(const StillDemoDialog&) = delete;
    StillDemoDialog& operator=(const StillDemoDialog&) = delete;

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // What the next run codes with: a value per row of the table, the rows a
    // clear check box switches off at their off_value.
    ParameterValues values() const;
    double value(std::string_view key) const;
    // The file the last run kept (its tooltip on the read-out), empty when there is none.
    const std::string& kept_file() const { return kept_.path(); }
    // True while a run goes on in the background.
    bool running() const { return task_.running(); }

protected:
    // --- A technique's own behaviour; the defaults are every row's ---------------
    // A bar's last position as the other rows stand (its last choice).
    virtual int last_position(std::string_view key) const;
    // A bar's value text (its choice's label).
    virtual std::string value_text(std::string_view key) const;
    // After the dialog opened and after every choice of a row or an image:
    // what follows them beyond the table's rules.
    virtual void follow(Dialog&) {}
    // The coding. A background run calls it on a worker thread, where it may
    // read only the request and the configuration; `progress` hears its steps.
    virtual Result<StillRun> code(const StillRunRequest& request, const TaskProgress& progress) = 0;

    // For the hooks.
    const DirConfig& config() const { return config_; }
    int position(std::string_view key) const;
    // Chooses `position` of a row and shows it, as the user's choice would.
    void choose(Dialog& dialog, std::string_view key, int position);
    const ParameterControls& controls() const { return controls_; }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    bool command(Dialog& dialog, int id);
    void show_row(Dialog& dialog, std::size_t row);
    // Every switched row enabled while its check box is checked.
    void show_switches(Dialog& dialog);
    // The bars within their last positions, their value texts, and the hook.
    void changed(Dialog& dialog);
    void run_coding(Dialog& dialog);
    Result<StillRun> code_in_background(Dialog& dialog, const StillRunRequest& request);
    void show_run(Dialog& dialog, const StillRun& run, const std::string& caption);
    void enable_choices(Dialog& dialog, bool enabled);
    void abandon(Dialog& dialog);
    void close(Dialog& dialog);

    DirConfig config_;
    StillDemo demo_;
    ParameterControls controls_;
    DemoFrame frame_;
    ResultViewers viewers_;
    KeptFile kept_;
    std::vector<int> positions_;  // a row's choice (a check box: 1 checked), kept while it is switched off
    BackgroundTask<Result<StillRun>> task_;
    bool close_after_run_ = false;
};
