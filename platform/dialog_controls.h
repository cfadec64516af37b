// The widgets behind a dialog template's table of controls: one maker for each
// kind of control, each making the Qt widget its kind stands for and passing
// what the user does to it (a click, a scroll) to the dialog that owns it.
// The dialog (dialog.h) keeps the controls and talks to its procedure.
#pragma once

#include <functional>
#include <vector>

#include "dialog_template.h"

class QDialog;
class QFont;
class QWidget;

// Pixels per dialog unit, from the dialog font.
struct DialogUnits {
    double x = 1.5, y = 1.75;
    int horizontal(int units) const { return int(units * x + 0.5); }
    int vertical(int units) const { return int(units * y + 0.5); }
};

DialogUnits dialog_units(const QFont& font);

// What the user does to a control with an id. `scrolled` returns whether the
// dialog is still open, so that a released thumb's last message is not sent
// to a dialog its first one has ended.
struct ControlInput {
    std::function<void(int id)> clicked;  // a button, check box or radio button
    std::function<bool(int id, ScrollCode code, int thumb)> scrolled;
    std::function<void(int id)> menu_requested;  // the right button on a control with a menu
};

struct MadeControl {
    ControlSpec spec;
    QWidget* widget = nullptr;
    int group = 0;  // radio buttons: the group they select within
};

// Makes the controls of `layout` on `dialog` in the table's order, frames
// behind what they group, each caption's mnemonic leading to the control after
// it; returns those a procedure addresses (an id of 0 or more).
std::vector<MadeControl> make_controls(QDialog& dialog, const DialogTemplate& layout, const DialogUnits& units,
                                       const ControlInput& input);
