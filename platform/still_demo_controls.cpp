#include "still_demo_controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void missing(std::string_view what, std::string_view key) {
    std::fprintf(stderr, "still demo: %.*s '%.*s'\n", int(what.size()), what.data(), int(key.size()), key.data());
    std::abort();
}

}  // namespace

ParameterControls::ParameterControls(std::span<const CoderParameter> table, std::span<const StillControl> controls)
    : table_(table), controls_(controls.begin(), controls.end()), rows_(table.size()) {
    for (const StillControl& c : controls_) {
        if (c.part != ParameterPart::control && c.part != ParameterPart::value) continue;
        RowControls& row = rows_[row_named(c.key)];
        if (c.part == ParameterPart::value) row.value = c.control.id;
        else if (c.control.kind == ControlKind::radio_button) row.buttons.push_back(c.control.id);
        else row.control = c.control.id;
    }
    for (std::size_t k = 0; k < table_.size(); ++k) {
        const bool radio = table_[k].kind == ParameterKind::radio;
        if (radio ? rows_[k].buttons.size() != table_[k].choices.size() : rows_[k].control < 0)
            missing("no control for the row", table_[k].key);
    }
}

std::size_t ParameterControls::row_named(std::string_view key) const {
    for (std::size_t k = 0; k < table_.size(); ++k)
        if (table_[k].key == key) return k;
    missing("no row", key);
}

std::optional<std::size_t> ParameterControls::row_of(int id) const {
    for (std::size_t k = 0; k < rows_.size(); ++k)
        if (rows_[k].control == id || std::ranges::find(rows_[k].buttons, id) != rows_[k].buttons.end()) return k;
    return std::nullopt;
}

std::vector<int> ParameterControls::members(std::size_t row) const {
    const RowControls& r = rows_[row];
    std::vector<int> ids;
    if (r.control >= 0) ids.push_back(r.control);
    if (r.value >= 0) ids.push_back(r.value);
    ids.insert(ids.end(), r.buttons.begin(), r.buttons.end());
    return ids;
}

std::vector<int> ParameterControls::choosers() const {
    std::vector<int> ids;
    for (const RowControls& r : rows_) {
        if (r.control >= 0) ids.push_back(r.control);
        ids.insert(ids.end(), r.buttons.begin(), r.buttons.end());
    }
    return ids;
}

std::vector<ControlSpec> ParameterControls::template_controls() const {
    std::vector<ControlSpec> specs;
    for (const StillControl& c : controls_) {
        ControlSpec spec = c.control;
        if (spec.text.empty() && (c.part == ParameterPart::title || c.part == ParameterPart::control)) {
            const std::size_t k = row_named(c.key);
            const std::vector<int>& buttons = rows_[k].buttons;
            if (spec.kind == ControlKind::radio_button) {
                const auto at = std::ranges::find(buttons, spec.id) - buttons.begin();
                spec.text = table_[k].choices[std::size_t(at)].label;
            } else if (spec.kind != ControlKind::scroll_bar) {
                spec.text = table_[k].label;
            }
        }
        specs.push_back(std::move(spec));
    }
    return specs;
}
