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
#include "result.h"
#include "result_viewer.h"
#include "still_demo_controls.h"
#include "still_demo_run.h"

// "Show &Error Image", under the groups of a technique whose error image is
// optional (CoderDescriptor::error_image_optional).
inline constexpr int still_error_image_box = 335;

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
    // Before a run: what its coding takes beyond the picture, the values and
    // the test image's name (a random source kept across runs, the pictures
    // to train on).
    virtual void prepare(StillDemoRun&) {}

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
    Result<StillDemoResults> run_in_background(Dialog& dialog, StillDemoRun run);
    void show_run(Dialog& dialog, const StillDemoResults& results);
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
    BackgroundTask<Result<StillDemoResults>> task_;
    bool close_after_run_ = false;
};
