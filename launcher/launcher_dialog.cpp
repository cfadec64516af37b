/*
 * Runs a modal dialog that starts separate demo programs and opens comparison plots. layout()
 * describes the window, and handle() receives its events and passes commands to the methods below.
 * Opening reads the configuration first, falling back to the setup loop, because the button
 * states, the command line and the image paths are built from config_. The selected technique, the
 * help state and the open plots are kept as members between events.
 */
#include "launcher_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include "about_box.h"
#include "demo_files.h"
#include "demo_frame.h"
#include "faces.h"
#include "help.h"
#include "help_topics.h"
#include "message_box.h"
#include "process.h"

namespace {

using namespace launcher_ids;

struct Technique {
    int id;
    const char* text;
    const char* program;
};

// The four without a demo here stay greyed unless a program of that name
// appears in the executable directory.
constexpr Technique techniques[] = {
    {subsampling, "Subsampling", "halvmora"},
    {pcm, "PCM", "birk"},
    {dpcm, "DPCM", "tjeld"},
    {vector_quantisation, "Vector Quant", "lomvisal"},
    {subband_coding, "Subband Coding", "subband"},
    {dct_coding, "DCT Coding", "ravnes"},
    {jpeg, "JPEG", "jpeg"},
    {motion_compensation, "Motion Comp", "sterkavi"},
};

// stat() follows symbolic links, and the regular-file test rules out directories, which can also
// carry execute permission.
bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<MenuEntry> comparison_menu() {
    std::vector<MenuEntry> menu;
    // The menu id is first_comparison plus the image's index in still_images; handle() subtracts
    // it again to recover the index.
    for (int index = 0; index <= last_comparison - first_comparison; ++index)
        menu.push_back({first_comparison + index, std::string("Compare the techniques on ") + still_images[index].label});
    return menu;
}

void show_launcher_about(Window* owner) { show_about_box(owner, "About VorkStart", "VorkStart Application"); }

}  // namespace

std::string technique_program(int id) {
    for (const Technique& technique : techniques)
        if (technique.id == id) return technique.program;
    // An unknown id gives an empty name, which refresh_technique_buttons() takes as a reason to
    // skip it.
    return {};
}

LauncherDialog::LauncherDialog(std::string config_path) : config_path_(std::move(config_path)) {}

DialogTemplate LauncherDialog::layout() const {
    register_image_faces(still_images);
    register_title_face("launcher:title", 277, 195, {"Image Coding", "Demo"},
                        {"image:camm200", "image:zone200", "image:lena200", "image:clown200", "image:baboon"});
    DialogTemplate layout;
    layout.name = "MainBox";
    layout.caption = "Image Coding - Demo";
    layout.minimise_box = true;
    layout.x = 90;
    layout.y = 6;
    layout.width = 180;
    layout.height = 278;
    layout.controls = {
        {title_button, ControlKind::bitmap_button, "", 10, 12, 160, 120, style_none, "launcher:title", 0,
         comparison_menu()},
        {-1, ControlKind::shaded_frame, "", 10, 147, 160, 79},
    };
    for (const Technique& technique : techniques) {
        // The position follows from the id, not from the order of the table. An offset of 5 from
        // first_technique gives column 1 and row 2, so x is 100 and y is 154 + 38 = 192.
        const int column = (technique.id - first_technique) % 2;
        const int row = (technique.id - first_technique) / 2;
        layout.controls.push_back({technique.id, ControlKind::radio_button, technique.text, column ? 100 : 25,
                                   154 + 19 * row, 69, 10});
    }
    layout.controls.push_back({-1, ControlKind::shade_line, "", 0, 238, 180, 2});
    layout.controls.push_back({id_ok, ControlKind::bitmap_button, "Run", 8, 246, 37, 25, style_default, "std:run"});
    layout.controls.push_back({id_close, ControlKind::bitmap_button, "Close", 50, 246, 37, 25, style_none, "std:close"});
    layout.controls.push_back({id_setup, ControlKind::bitmap_button, "Set Up", 92, 246, 37, 25, style_none, "std:setup"});
    layout.controls.push_back({id_help, ControlKind::bitmap_button, "Help", 134, 246, 37, 25, style_none, "std:help"});
    return layout;
}

DialogProcedure LauncherDialog::procedure() {
    // The procedure captures this, so the LauncherDialog must outlive the dialog that uses it.
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

int LauncherDialog::run() { return run_modal_dialog(layout(), procedure()); }

bool LauncherDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            dialog.set_icon("image:zone200");
            dialog.set_tooltip(title_button, "Compare the techniques on a test image");
            // An unreadable configuration leads straight to setup. If the user gives up there,
            // setup_loop() has ended the dialog and the remaining steps are skipped.
            if (!read_dir_config(config_path_, ConfigKeys::launcher, config_)) {
                setup_loop(dialog);
                if (dialog.ended()) return true;
            }
            dialog.check_radio(first_technique, last_technique, first_technique);
            // Checking the button sets the mark; the command goes on to the branch below, which
            // records the technique in selected_technique_.
            dialog.send_command(first_technique);
            refresh_technique_buttons(dialog);
            return true;
        case EventKind::command:
            if (event.id >= first_technique && event.id <= last_technique) selected_technique_ = event.id;
            else if (event.id == title_button) dialog.open_menu(title_button);
            else if (event.id >= first_comparison && event.id <= last_comparison)
                compare_techniques(dialog, event.id - first_comparison);
            else if (event.id == id_ok) start_demo(dialog);
            else if (event.id == id_close) {
                // Help is told to quit only if this dialog has shown it, and the plots are let go
                // before the dialog ends.
                if (help_shown_) quit_help(&dialog);
                comparisons_.clear();
                dialog.end(1);
            } else if (event.id == id_setup) setup_loop(dialog);
            else if (event.id == id_help) show_help_or_about(dialog);
            return true;
        case EventKind::close:
            // Closing the window takes the same path as the Close button, so the clean-up is
            // shared.
            return handle(dialog, {EventKind::command, id_close});
        default: return false;
    }
}

void LauncherDialog::refresh_technique_buttons(Dialog& dialog) {
    for (int id = first_technique; id <= last_technique; ++id) {
        const std::string program = technique_program(id);
        if (program.empty() || !dialog.has_control(id)) continue;
        // The directory and the program name are joined without a separator, so exec_dir has to
        // end with its own slash.
        dialog.enable(id, is_executable_file(config_.exec_dir + program));
    }
}

void LauncherDialog::start_demo(Dialog& dialog) {
    // The demo receives this launcher's configuration path as its argument and so reads the same
    // file.
    const std::string line = config_.exec_dir + technique_program(selected_technique_) + " " + config_path_;
    if (start_command_line(line))
        dialog.minimise();
    else
        show_error_box(&dialog, "Sorry, but...", "This part of the demo is not yet implemented!");
}

SetupSpec LauncherDialog::setup_spec(Dialog& dialog) {
    SetupSpec spec;
    spec.labels = {"&Executable Directory", "&Directory of TOV files", "&Temporary Directory"};
    spec.keys = ConfigKeys::launcher;
    spec.title = launcher_title;
    spec.config_path = config_path_;
    // The callback holds the main dialog by reference, so the spec must not outlive it. Help is
    // shown for the main dialog, while the About box belongs to the setup window in front.
    spec.help = [this, &dialog](Dialog& setup) {
        // If help has been shown before or its file is found, the topic is tried; the About box
        // appears when help has still not been shown.
        if (help_shown_ || help_file_found())
            if (show_help_topic(&dialog, help_setup)) help_shown_ = true;
        if (!help_shown_) show_launcher_about(&setup);
    };
    return spec;
}

void LauncherDialog::setup_loop(Dialog& dialog) {
    if (!run_setup_loop(&dialog, setup_spec(dialog), config_)) {
        // Giving up setup ends the launcher with 0, where the Close button ends it with 1.
        dialog.end(0);
        return;
    }
    // Setup may have changed the executable directory, so the programs are looked up again.
    refresh_technique_buttons(dialog);
}

void LauncherDialog::show_help_or_about(Dialog& dialog) {
    if (help_shown_ || help_file_found())
        if (show_help_index(&dialog)) help_shown_ = true;
    if (!help_shown_) show_launcher_about(&dialog);
}

// A plot the user has closed can still have its entry in the map, so a destroyed window counts as
// none.
RdPlotWindow* LauncherDialog::comparison(int index) const {
    auto found = comparisons_.find(index);
    return found != comparisons_.end() && !found->second->destroyed() ? found->second.get() : nullptr;
}

void LauncherDialog::compare_techniques(Dialog& dialog, int index) {
    // An image has one live plot at a time: asking again raises the existing window instead of
    // reading the file and computing anew.
    if (RdPlotWindow* open = comparison(index)) {
        open->raise();
        return;
    }
    const ImageChoice& choice = still_images[index];
    auto input = read_demo_input(config_.data_dir + choice.base_name + ".TOV");
    // A failed read returns before comparisons_ is touched, so no empty entry is left for this
    // image.
    if (!input) {
        show_failure_boxes(&dialog, input.failure());
        return;
    }
    // The worker owns the pixels; the window may outlive this call by far.
    auto image = std::make_shared<const TovImage>(input.release_value());
    const std::string name = choice.base_name;
    // The assignment also replaces the entry of a plot that was closed earlier.
    comparisons_[index] = open_rd_plot({std::string("Every technique on ") + choice.label + " (" + name + ")",
                                        [image, name](const RdProgress& progress) {
                                            // The view and the name refer to the lambda's own
                                            // captures, which stay valid while the curves are
                                            // computed.
                                            const NamedPicture in{image->view(), name};
                                            return rd_best_curves(in, {}, progress);
                                        }});
}
