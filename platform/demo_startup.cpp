/*
 * Starts a still demo in order: display check, configuration path, toolkit, screen place,
 * configuration, stale results, then the caller's main dialog; a missing display or a bad
 * configuration returns 1 before that dialog runs.
 */
#include "demo_startup.h"

#include "application.h"
#include "demo_frame.h"
#include "placement.h"
#include "message_box.h"
#include "stale_results.h"

std::string config_path_from_arguments(int argc, char** argv) {
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) path += ' ';
        path += argv[i];
    }
    return path.substr(0, config_path_limit);
}

int run_still_demo(int argc, char** argv, const std::function<void(const DirConfig&)>& run_main_dialog) {
    if (!gui_available()) {
        report_toolkit_missing();
        return 1;
    }
    const std::string config_path = config_path_from_arguments(argc, argv);  // before Qt takes its options
    Application application(argc, argv);
    // Kept in a local until the function returns, so that it outlives the main dialog.
    const auto place = claim_demo_place(demo_territory());
    DirConfig config;
    if (!read_dir_config(config_path, ConfigKeys::launcher, config)) {
        show_error_box(nullptr, std::nullopt, "Initialization file is not correct!\nUse `Set Up' to correct it!");
        return 1;
    }
    remove_stale_results(config.temp_dir);
    run_main_dialog(config);
    return 0;
}
