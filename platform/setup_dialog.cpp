#include "setup_dialog.h"

#include "message_box.h"

namespace {

// The field's label without its mnemonic, to name it in a box.
std::string field_name(const std::string& label) {
    std::string name;
    for (char c : label)
        if (c != '&') name += c;
    return name;
}

std::optional<std::string> refusal(const std::string& value) {
    for (char c : value)
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            return "The directory contains white space, which the configuration file cannot hold.";
    if (value.size() > config_field_limit)
        return "The directory is longer than 98 characters, which the configuration file cannot hold.";
    return std::nullopt;
}

void confirm(Dialog& setup, const SetupSpec& spec) {
    std::array<std::string, 3> values;
    for (int k = 0; k < 3; ++k) {
        values[std::size_t(k)] = setup.text(setup_field_ids[k]);
        if (auto why = refusal(values[std::size_t(k)])) {
            show_error_box(&setup, field_name(spec.labels[std::size_t(k)]), *why);
            return;
        }
    }
    if (!write_dir_config(spec.config_path, spec.title, spec.keys, values)) {
        show_error_box(&setup, spec.config_path, "The configuration file could not be written.");
        return;
    }
    setup.end(1);
}

}  // namespace

DialogTemplate setup_template(const SetupSpec& spec) {
    DialogTemplate layout;
    layout.name = "SetupBox";
    layout.caption = "Set Up Directories";
    layout.system_menu = true;
    layout.x = 20;
    layout.y = 20;
    layout.width = 252;
    layout.height = 142;
    layout.controls = {{-1, ControlKind::shaded_frame, "", 8, 8, 236, 84}};
    for (int k = 0; k < 3; ++k) {
        const int y = 11 + 28 * k;
        if (k > 0) layout.controls.push_back({-1, ControlKind::shade_line, "", 8, y - 3, 236, 2});
        layout.controls.push_back({-1, ControlKind::text_left, spec.labels[std::size_t(k)], 12, y, 228, 9});
        layout.controls.push_back({setup_field_ids[k], ControlKind::edit, "", 12, y + 9, 228, 12});
    }
    layout.controls.push_back({-1, ControlKind::shade_line, "", 0, 100, 252, 2});
    layout.controls.push_back({id_ok, ControlKind::bitmap_button, "OK", 36, 108, 37, 25, style_default, "std:ok"});
    layout.controls.push_back({id_cancel, ControlKind::bitmap_button, "Cancel", 109, 108, 37, 25, style_none, "std:cancel"});
    layout.controls.push_back(
        {setup_help_button, ControlKind::bitmap_button, "Help", 180, 108, 37, 25, style_none, "std:help"});
    return layout;
}

int run_setup_dialog(Window* owner, const SetupSpec& spec, const DirConfig& config) {
    const auto fields = config_fields(config, spec.keys);
    return run_modal_dialog(
        setup_template(spec),
        [&](Dialog& setup, const DialogEvent& event) {
            switch (event.kind) {
                case EventKind::open:
                    for (int k = 0; k < 3; ++k) setup.set_text(setup_field_ids[k], *fields[std::size_t(k)]);
                    return true;
                case EventKind::command:
                    if (event.id == id_ok) confirm(setup, spec);
                    else if (event.id == id_cancel) setup.end(0);
                    else if (event.id == setup_help_button && spec.help) spec.help(setup);
                    else return false;
                    return true;
                default: return false;
            }
        },
        owner);
}

bool run_setup_loop(Window* owner, const SetupSpec& spec, DirConfig& config) {
    bool confirmed = false;
    bool correct = false;
    do {
        confirmed = run_setup_dialog(owner, spec, config) == 1;
        correct = read_dir_config(spec.config_path, spec.keys, config).ok();
        if (!correct) show_error_box(owner, std::nullopt, "Initialization file is not correct!");
    } while (!correct && confirmed);
    return correct;
}
