#include "still_demo_dialog.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "wait_cursor.h"

namespace {

ControlSpec error_image_box_control() {
    return {still_error_image_box, ControlKind::check_box, "Show &Error Image", 20, 213, 120, 10};
}

}  // namespace

StillDemoDialog::StillDemoDialog(DirConfig config, StillDemo demo)
    : config_(std::move(config)),
      demo_(std::move(demo)),
      controls_(demo_.coder.parameters, demo_.controls),
      frame_(demo_.help_context, config_.temp_dir, &demo_.coder, config_.data_dir),
      viewers_(config_.exec_dir) {
    for (const CoderParameter& row : demo_.coder.parameters) positions_.push_back(row.start);
}

StillDemoDialog::~StillDemoDialog() = default;

DialogTemplate StillDemoDialog::layout() const {
    std::vector<ControlSpec> own = controls_.template_controls();
    if (demo_.coder.error_image_optional) own.push_back(error_image_box_control());
    return still_demo_template(std::string(demo_.coder.demo_title), std::move(own));
}

DialogProcedure StillDemoDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void StillDemoDialog::run() { run_modal_dialog(layout(), procedure()); }

ParameterValues StillDemoDialog::values() const {
    const std::span<const CoderParameter> table = demo_.coder.parameters;
    ParameterValues values;
    for (std::size_t k = 0; k < table.size(); ++k) values.push_back(choice_value(table[k], positions_[k]));
    for (std::size_t k = 0; k < table.size(); ++k)
        if (!parameter_on(table, values, table[k])) values[k] = table[k].off_value;
    return values;
}

double StillDemoDialog::value(std::string_view key) const { return values()[controls_.row_named(key)]; }

int StillDemoDialog::position(std::string_view key) const { return positions_[controls_.row_named(key)]; }

int StillDemoDialog::last_position(std::string_view key) const {
    return choice_count(demo_.coder.parameters[controls_.row_named(key)]) - 1;
}

std::string StillDemoDialog::value_text(std::string_view key) const {
    const std::size_t k = controls_.row_named(key);
    return choice_label(demo_.coder.parameters[k], positions_[k]);
}

void StillDemoDialog::choose(Dialog& dialog, std::string_view key, int position) {
    const std::size_t k = controls_.row_named(key);
    positions_[k] = position;
    show_row(dialog, k);
    show_switches(dialog);
}

void StillDemoDialog::show_row(Dialog& dialog, std::size_t k) {
    const CoderParameter& row = demo_.coder.parameters[k];
    const RowControls& ids = controls_.of(k);
    switch (row.kind) {
        case ParameterKind::check: dialog.set_checked(ids.control, positions_[k] != 0); break;
        case ParameterKind::radio:
            dialog.check_radio(ids.buttons.front(), ids.buttons.back(), ids.buttons[std::size_t(positions_[k])]);
            break;
        case ParameterKind::bar: {
            const int last = last_position(row.key);
            positions_[k] = std::min(positions_[k], last);
            dialog.set_scroll_range(ids.control, 0, last);
            dialog.set_scroll_position(ids.control, positions_[k]);
            if (ids.value >= 0) dialog.set_text(ids.value, value_text(row.key));
            break;
        }
    }
}

void StillDemoDialog::show_switches(Dialog& dialog) {
    const std::span<const CoderParameter> table = demo_.coder.parameters;
    const ParameterValues now = values();
    for (std::size_t k = 0; k < table.size(); ++k)
        if (!table[k].switched_by.empty())
            for (int id : controls_.members(k)) dialog.enable(id, parameter_on(table, now, table[k]));
}

void StillDemoDialog::changed(Dialog& dialog) {
    // A bar's range and text may follow the other rows (DCT's kept
    // coefficients the block size): every bar is shown again.
    for (std::size_t k = 0; k < positions_.size(); ++k)
        if (demo_.coder.parameters[k].kind == ParameterKind::bar) show_row(dialog, k);
    follow(dialog);
}

bool StillDemoDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            for (std::size_t k = 0; k < positions_.size(); ++k) show_row(dialog, k);
            show_switches(dialog);
            follow(dialog);
            return true;
        case EventKind::command: return command(dialog, event.id);
        case EventKind::scroll: {
            const std::optional<std::size_t> k = controls_.row_of(event.id);
            if (running() || !k || demo_.coder.parameters[*k].kind != ParameterKind::bar) return false;
            frame_.step(dialog, event, last_position(demo_.coder.parameters[*k].key), positions_[*k]);
            changed(dialog);
            return true;
        }
        case EventKind::close:
            if (running()) {
                abandon(dialog);
                return true;
            }
            kept_.remove();
            return frame_.close(dialog);  // as Close
        default: return false;
    }
}

bool StillDemoDialog::command(Dialog& dialog, int id) {
    if (running()) {  // only Close and Help while a run is on
        if (id == id_close) abandon(dialog);
        else if (id == id_help) frame_.command(dialog, id);
        return true;
    }
    if (const std::optional<std::size_t> k = controls_.row_of(id)) {
        const CoderParameter& row = demo_.coder.parameters[*k];
        if (row.kind == ParameterKind::check) positions_[*k] = dialog.checked(id) ? 1 : 0;
        if (row.kind == ParameterKind::radio) {
            const std::vector<int>& buttons = controls_.of(*k).buttons;
            positions_[*k] = int(std::ranges::find(buttons, id) - buttons.begin());
        }
        show_switches(dialog);
        changed(dialog);
        return true;
    }
    if (id == id_run) {
        run_coding(dialog);
        return true;
    }
    if (id == still_error_image_box) return true;  // read when Run is pressed
    if (id == id_close) {
        close(dialog);
        return true;
    }
    frame_.command(dialog, id);
    if (id >= first_image_button && id <= other_image_button) follow(dialog);
    return true;
}

void StillDemoDialog::close(Dialog& dialog) {
    kept_.remove();
    frame_.command(dialog, id_close);
}

void StillDemoDialog::enable_choices(Dialog& dialog, bool enabled) {
    for (const ImageChoice& image : still_images) dialog.enable(image.button, enabled);
    for (int id : {other_image_button, id_run}) dialog.enable(id, enabled);
    if (dialog.has_control(still_error_image_box)) dialog.enable(still_error_image_box, enabled);
    for (int id : controls_.choosers()) dialog.enable(id, enabled);
    if (!enabled) return;
    show_switches(dialog);
    follow(dialog);
}

void StillDemoDialog::abandon(Dialog& dialog) {
    task_.cancel();
    close_after_run_ = true;
    dialog.set_text(quality_readout, std::string(demo_.background->stopping));
}

Result<StillDemoResults> StillDemoDialog::run_in_background(Dialog& dialog, StillDemoRun run) {
    const BackgroundRun& background = *demo_.background;
    enable_choices(dialog, false);
    dialog.set_text(quality_readout, std::string(background.starting));
    std::optional<Result<StillDemoResults>> outcome;
    const ParameterValues values = run.values;
    task_.start(
        [config = config_, run = std::move(run)](const TaskProgress& progress) mutable {
            run.context.still_wanted = progress;
            return run_still_demo(config, std::move(run));
        },
        [&dialog, step = background.step, values](int done) { dialog.set_text(quality_readout, step(done, values)); },
        [&outcome](Result<StillDemoResults> answer) { outcome = std::move(answer); });
    task_.wait();
    enable_choices(dialog, true);
    return std::move(*outcome);
}

void StillDemoDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    kept_.remove();  // the last run's file goes, whatever this run gives
    dialog.set_tooltip(quality_readout, "");
    // The test image's base name (DPCM's table row, VQ's other images); a
    // picture of one's own has none.
    const std::string image_name = frame_.own_picture_chosen() ? std::string() : frame_.chosen_base_name(dialog);
    StillDemoRun run{demo_.coder, frame_.chosen_input_path(dialog, config_.data_dir), values(), {}, {}};
    run.context.image_name = image_name;
    run.context.error_image = dialog.has_control(still_error_image_box) && dialog.checked(still_error_image_box);
    prepare(run);
    Result<StillDemoResults> outcome =
        demo_.background ? run_in_background(dialog, std::move(run)) : run_still_demo(config_, std::move(run));
    if (close_after_run_) {
        // Abandoned: a run that ended before it heard so leaves nothing either.
        if (outcome) {
            for (const ShownPicture& picture : outcome->pictures) std::remove(picture.path.c_str());
            if (!outcome->kept_file.empty()) std::remove(outcome->kept_file.c_str());
        }
        close_after_run_ = false;
        close(dialog);
        return;
    }
    if (!DemoFrame::show_outcome(dialog, outcome, outcome ? outcome->readout : std::string())) return;
    show_run(dialog, *outcome);
}

void StillDemoDialog::show_run(Dialog& dialog, const StillDemoResults& results) {
    frame_.mark_run(results.point);
    if (!results.kept_file.empty()) {
        kept_.keep(results.kept_file);
        dialog.set_tooltip(quality_readout, results.kept_file);
    }
    show_still_demo_results(viewers_, &dialog, frame_.chosen_label(dialog), results);
}
