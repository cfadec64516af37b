// A still demo's own controls as its folder lists them: each a control as the
// dialog's template has it, and the row of the technique's parameter table
// (coder.h) it shows, if any. The table says what a row is (a check box, a bar
// over its choices, a radio group), where it starts and which check box
// switches it; the demo's list says where its controls stand and what they
// are called, so that one dialog (still_demo_dialog.h) serves every technique.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "coder.h"
#include "dialog_template.h"

// What a control is of its row.
enum class ParameterPart {
    none,     // nothing of a row: a frame, a picture, a text of the demo's own
    title,    // the text that names the row (a bar's or a group's)
    control,  // the row's check box or bar, or one of its radio buttons
    value,    // the text beside a bar that tells its value
};

// A control without a text of its own takes its row's: the label for a check
// box or a title, its choice's label for a radio button. A row's radio buttons
// come in the order of its choices and have consecutive ids.
struct StillControl {
    ControlSpec control;
    std::string_view key = {};
    ParameterPart part = ParameterPart::none;
};

// The controls of each row of a table, found in a demo's list.
struct RowControls {
    int control = -1;          // a check box or a bar
    int value = -1;            // a bar's value text; -1: none
    std::vector<int> buttons;  // a radio group's, one per choice
};

class ParameterControls {
public:
    // Every row of `table` must have its control (or every button) in
    // `controls`; a row without is a programming error of the demo's list.
    ParameterControls(std::span<const CoderParameter> table, std::span<const StillControl> controls);

    std::span<const CoderParameter> table() const { return table_; }
    const RowControls& of(std::size_t row) const { return rows_[row]; }
    std::size_t row_named(std::string_view key) const;
    // The row whose check box, bar or radio button `id` is.
    std::optional<std::size_t> row_of(int id) const;
    // The row's controls that a check box switching it enables and greys:
    // its check box or bar, its value text, its radio buttons.
    std::vector<int> members(std::size_t row) const;
    // The controls a user chooses with: every row's check box, bar or buttons.
    std::vector<int> choosers() const;

    // The template's controls, in the list's order, their texts filled in.
    std::vector<ControlSpec> template_controls() const;

private:
    std::span<const CoderParameter> table_;
    std::vector<StillControl> controls_;
    std::vector<RowControls> rows_;
};
