// A dialog built from its template (dialog_template.h). The procedure reaches
// the controls only through these calls; tests drive dialogs through the same
// calls, so what a test sees is what a user sees.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "dialog_template.h"
#include "observers.h"
#include "window.h"

class Dialog : public Window {
public:
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const DialogTemplate& layout() const;
    bool has_control(int id) const;

    // Controls. Texts are read with a limit of characters, as into a buffer.
    void set_text(int id, std::string_view text);
    std::string text(int id, std::size_t limit = std::numeric_limits<std::size_t>::max()) const;
    void set_checked(int id, bool checked);
    bool checked(int id) const;
    // Checks `id` and clears every other radio button or check box in first..last.
    void check_radio(int first, int last, int id);
    void enable(int id, bool enabled);
    bool enabled(int id) const;
    // The text shown when the pointer rests on a control; empty: none.
    void set_tooltip(int id, std::string_view text);
    std::string tooltip(int id) const;
    void set_scroll_range(int id, int low, int high);
    std::pair<int, int> scroll_range(int id) const;
    void set_scroll_position(int id, int position);
    int scroll_position(int id) const;

    // Events sent by code, delivered at once like a synchronous send; each
    // returns whether the procedure handled it.
    bool send_command(int id);
    bool send_scroll(int id, ScrollCode code, int thumb = 0);
    bool send_close();
    bool send_timer(int id);

    // A user's click: an automatic check box toggles and an automatic radio
    // button selects itself first, then the command goes to the procedure.
    // Disabled controls ignore it.
    void click(int id);
    // The Enter key: presses the default button.
    void press_enter();
    // The Escape key: command 2.
    void press_escape();

    // Popup menus (ControlSpec::menu), which the right button opens on their
    // control. Opens control `id`'s menu: at the pointer when it is over the
    // control, else below it; nothing when it has none or is disabled.
    void open_menu(int id);
    bool menu_open() const;
    // A user's choice of a menu entry, from the menu or not: the menu closes
    // and the entry's command goes to the procedure. False, and nothing sent,
    // when no enabled control's menu holds the entry.
    bool choose_menu_entry(int entry);
    bool has_menu_entry(int entry) const;

    // The dialog itself.
    void end(int result);
    bool ended() const;
    int result() const;
    void minimise();
    bool minimised() const;
    // The icon of the dialog's window (and of the minimised program).
    void set_icon(const std::string& face);
    void start_timer(int id, int milliseconds);
    void stop_timer(int id);

    QWidget* widget() const override;

    struct Impl;

private:
    explicit Dialog(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;

    friend std::unique_ptr<Dialog> open_dialog(const DialogTemplate&, DialogProcedure, Window*);
    friend int run_modal_dialog(const DialogTemplate&, DialogProcedure, Window*);
};

// Runs the dialog modally, owned by `owner` (none for a main dialog), and
// returns the result it ended with. A dialog that ends while it opens is never
// shown.
int run_modal_dialog(const DialogTemplate& layout, DialogProcedure procedure, Window* owner = nullptr);

// Where a main dialog of this layout stands on the screen and how large its
// client area is, in pixels.
struct Box;
Box dialog_screen_box(const DialogTemplate& layout);

// Pixels per dialog unit in the dialogs' font, across and down: what a
// template needs to fit a text it measures (the boxes size themselves so).
struct DialogUnitSize {
    double x = 0, y = 0;
};
DialogUnitSize dialog_unit_size();

// Builds the dialog, sends its open event and shows it without waiting.
std::unique_ptr<Dialog> open_dialog(const DialogTemplate& layout, DialogProcedure procedure,
                                    Window* owner = nullptr);

// Answering modal dialogs in the user's place (tests, unattended runs): every
// modal dialog, once open, is offered to the answerers, the latest first, until
// one returns true; that one has dealt with it (ended it, normally), and
// run_modal_dialog returns without waiting for a user. A dialog none answers
// is the user's. An answerer answers while its subscription lasts.
using ModalAnswerer = std::function<bool(Dialog&)>;
[[nodiscard]] Subscription answer_modal_dialogs(ModalAnswerer answerer);

// Hears of every dialog once it is on the screen, modal or not.
[[nodiscard]] Subscription subscribe_dialog_shown(std::function<void(Dialog&)> observer);
