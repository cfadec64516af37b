/*
 * Turns a dialog template into a Qt window and reports what happens to it as events to one
 * procedure. Impl holds the window, the timers and an entry for each control; user input and the
 * send_ calls all end in its deliver. Opening builds the controls, delivers the open event, and
 * shows the window unless the procedure has ended the dialog by then. end() sets the flag that the
 * later steps test, and its finished signal is what releases a modal caller.
 */
#include "dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QCursor>
#include <QRadioButton>
#include <QTextDocument>
#include <QScrollBar>
#include <QTimer>

#include <map>
#include <stdexcept>

#include "dialog_controls.h"
#include "face_pixmaps.h"
#include "placement.h"
#include "trace.h"

namespace {

// Built on first use, so a subscription made while another file's statics are being set up still
// finds the list ready.
ObserverList<bool(Dialog&)>& modal_answerers() {
    static ObserverList<bool(Dialog&)> answerers;
    return answerers;
}

ObserverList<void(Dialog&)>& shown_observers() {
    static ObserverList<void(Dialog&)> observers;
    return observers;
}

class DialogWidget;

}  // namespace

// The widget holds what is displayed; the fields beside it keep values in the form the procedure
// gave them, and the getters for bitmap text, tooltips and scroll bars read these rather than ask
// Qt.
struct Control {
    ControlSpec spec;
    QWidget* widget = nullptr;
    int group = 0;            // radio buttons: the group they select within
    std::string hidden_text;  // bitmap buttons: the text the face stands for
    std::string tooltip;      // as the procedure set it, before any quoting for Qt
    int low = 0, high = 0, position = 0;  // scroll bars, as the procedure set them
};

namespace {

// The control's widget as the class its kind is made of (dialog_controls.cpp).
// A call for a control of another kind is a fault, reported rather than followed.
template <class Widget>
Widget& widget_as(const Control& control) {
    // The cast gives null for a widget of another class and for a null pointer alike, so both end
    // in the exception.
    auto* widget = qobject_cast<Widget*>(control.widget);
    if (!widget)
        throw std::logic_error("control " + std::to_string(control.spec.id) + " is no " +
                               Widget::staticMetaObject.className());
    return *widget;
}

}  // namespace

// The input lambdas capture `this`, so an Impl must stay at one address; it is made on the heap
// and handed on by unique_ptr.
struct Dialog::Impl {
    // Set by the Dialog constructor. deliver dereferences it, so no event may go out before the
    // Dialog exists.
    Dialog* self = nullptr;
    DialogTemplate layout;
    DialogProcedure procedure;
    // What the user does to the controls; the widgets go before it.
    ControlInput input{[this](int id) { user_clicked(id); },
                       [this](int id, ScrollCode code, int thumb) { return user_scrolled(id, code, thumb); },
                       [this](int id) { self->open_menu(id); }};
    std::unique_ptr<QDialog> widget;
    std::unique_ptr<QMenu> menu;  // the control's popup menu that is open, or was last
    std::map<int, Control> controls;
    std::map<int, std::unique_ptr<QTimer>> timers;
    bool ended = false;
    int result = 0;

    Control& control(int id);
    const Control& control(int id) const;
    // The procedure may call end() during any delivery, so code that goes on to use the dialog
    // afterwards has to test `ended` first.
    bool deliver(const DialogEvent& event) { return procedure(*self, event); }
    bool deliver_close();
    void user_clicked(int id);
    bool user_scrolled(int id, ScrollCode code, int thumb);
    void build(Window* owner);
};

namespace {

// Hands Qt's own ways of dismissing a dialog to the procedure, so that the window goes when end()
// is called and not at the key or click itself.
class DialogWidget : public QDialog {
public:
    DialogWidget(Dialog::Impl& impl, QWidget* parent) : QDialog(parent), impl_(impl) {}

protected:
    // Qt calls this for Escape. The base version is not called, so the dialog stays open unless
    // the procedure answers with end().
    void reject() override { impl_.deliver({EventKind::command, id_cancel}); }
    void closeEvent(QCloseEvent* event) override {
        if (impl_.ended) {
            event->accept();
            return;
        }
        // Refused before the procedure hears of it: the window then stays unless the procedure
        // ends the dialog.
        event->ignore();
        impl_.deliver_close();
    }

private:
    Dialog::Impl& impl_;
};

}  // namespace

Control& Dialog::Impl::control(int id) {
    // Looked up with find, as operator[] would quietly add an empty entry with a null widget for
    // an unknown id. Map elements do not move, so the reference stays good while the entry exists.
    auto found = controls.find(id);
    if (found == controls.end()) throw std::out_of_range("dialog " + layout.name + " has no control " + std::to_string(id));
    return found->second;
}

const Control& Dialog::Impl::control(int id) const { return const_cast<Impl*>(this)->control(id); }

// A close the procedure does not handle is offered again as id_cancel, so a procedure that knows
// just Cancel can still be closed from the caption bar. The test of `ended` covers a procedure
// that ends the dialog on close yet reports it not handled: no second event follows. The answer
// returned is the one to the close event.
bool Dialog::Impl::deliver_close() {
    const bool handled = deliver({EventKind::close});
    if (!handled && !ended) deliver({EventKind::command, id_cancel});
    return handled;
}

void Dialog::Impl::user_clicked(int id) {
    Control& clicked = control(id);
    if (clicked.spec.kind == ControlKind::radio_button) {
        // Done before the command goes out, so the procedure already reads the new choice. With
        // buttons 20, 21 and 22 in one group, a click on 21 checks it and unchecks the other two;
        // other groups are left alone.
        for (auto& [other_id, other] : controls)
            if (other.spec.kind == ControlKind::radio_button && other.group == clicked.group)
                widget_as<QRadioButton>(other).setChecked(other_id == id);
    }
    deliver({EventKind::command, id});
}

// Returns false when the procedure ended the dialog during the event, which tells the caller to
// leave the bar alone.
bool Dialog::Impl::user_scrolled(int id, ScrollCode code, int thumb) {
    deliver({EventKind::scroll, id, code, thumb});
    // The bar stands where the procedure put it, not where the mouse left it.
    if (ended) return false;
    auto& bar = widget_as<QScrollBar>(control(id));
    // Without the blocker, moving the bar here could come back as another scroll event. A
    // procedure that stored no new position makes the bar spring back to the old one.
    const QSignalBlocker quiet(bar);
    bar.setSliderPosition(control(id).position);
    return true;
}

namespace {

// How the dialog's window looks: its frame, caption and place.
void shape_window(QDialog& dialog, const DialogTemplate& layout, const DialogUnits& units, Window* owner) {
    // The style sheet below selects by this name, so the border goes to the dialog and not to its
    // children.
    dialog.setObjectName(QString::fromStdString(layout.name));
    Qt::WindowFlags flags = Qt::Dialog;
    if (layout.caption.empty()) {
        flags |= Qt::FramelessWindowHint;  // a box without a caption bar still shows its edge
        dialog.setStyleSheet(QStringLiteral("QDialog#%1 { border: 1px solid palette(dark); }")
                                 .arg(QString::fromStdString(layout.name)));
    } else {
        // CustomizeWindowHint drops Qt's default caption buttons, so the ones shown are those the
        // template asks for.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (layout.system_menu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (layout.minimise_box) flags |= Qt::WindowMinimizeButtonHint;
    }
    dialog.setWindowFlags(flags);
    dialog.setWindowTitle(QString::fromStdString(layout.caption));
    dialog.setFixedSize(units.horizontal(layout.width), units.vertical(layout.height));
    // The template's place counts from the owner's client area, or from the main window offset
    // without an owner. An owner at (200, 150) and a template place of 30 by 40 pixels give (230,
    // 190).
    QPoint origin(units.horizontal(layout.x), units.vertical(layout.y));
    if (owner && owner->widget()) {
        origin += owner->widget()->geometry().topLeft();
    } else {
        const Offset shift = main_window_offset();
        origin += QPoint(shift.dx, shift.dy);
    }
    dialog.move(origin);
}

}  // namespace

void Dialog::Impl::build(Window* owner) {
    widget = std::make_unique<DialogWidget>(*this, owner ? owner->widget() : nullptr);
    // Measured from the new widget's own font, so window and controls scale together with it.
    const DialogUnits units = dialog_units(widget->font());
    shape_window(*widget, layout, units, owner);
    for (MadeControl& made : make_controls(*widget, layout, units, input)) {
        // The id is read here, before the spec is moved from. Of two controls with the same id,
        // the later one takes over the entry.
        Control& entry = controls[made.spec.id];
        entry.spec = std::move(made.spec);
        entry.widget = made.widget;
        entry.group = made.group;
        if (entry.spec.kind == ControlKind::bitmap_button) entry.hidden_text = entry.spec.text;
        // Read back from the widget, so tooltip() can report a text that make_controls set before
        // any call of set_tooltip.
        entry.tooltip = entry.widget->toolTip().toStdString();
    }
}

Dialog::Dialog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->self = this; }

Dialog::~Dialog() {
    // Stopped first, so that no timeout reaches the procedure while the dialog is being taken
    // down.
    impl_->timers.clear();
    impl_->ended = true;  // closing the window now is no request to the procedure
}

const DialogTemplate& Dialog::layout() const { return impl_->layout; }
bool Dialog::has_control(int id) const { return impl_->controls.contains(id); }
QWidget* Dialog::widget() const { return impl_->widget.get(); }

void Dialog::set_text(int id, std::string_view text) {
    Control& c = impl_->control(id);
    const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    switch (c.spec.kind) {
        case ControlKind::text_left:
        case ControlKind::text_centred:
        case ControlKind::text_right:
        case ControlKind::picture: widget_as<QLabel>(c).setText(value); break;
        case ControlKind::edit: widget_as<QLineEdit>(c).setText(value); break;
        case ControlKind::bitmap_button: c.hidden_text = std::string(text); break;
        case ControlKind::check_box:
        case ControlKind::radio_button:
        case ControlKind::push_button: widget_as<QAbstractButton>(c).setText(value); break;
        // The remaining kinds carry no text: setting it is ignored, and text() returns an empty
        // string for them.
        default: break;
    }
}

std::string Dialog::text(int id, std::size_t limit) const {
    const Control& c = impl_->control(id);
    QString value;
    switch (c.spec.kind) {
        case ControlKind::text_left:
        case ControlKind::text_centred:
        case ControlKind::text_right:
        case ControlKind::picture: value = widget_as<QLabel>(c).text(); break;
        case ControlKind::edit: value = widget_as<QLineEdit>(c).text(); break;
        case ControlKind::bitmap_button: value = QString::fromStdString(c.hidden_text); break;
        case ControlKind::check_box:
        case ControlKind::radio_button:
        case ControlKind::push_button: value = widget_as<QAbstractButton>(c).text(); break;
        default: break;
    }
    // The limit counts UTF-16 units and not bytes of the result: a limit of 3 turns "Größe" into
    // "Grö", which is four bytes long. Comparing before the cast keeps a huge limit from turning
    // into a negative length.
    if (limit < std::size_t(value.size())) value.truncate(qsizetype(limit));
    return value.toStdString();
}

void Dialog::set_checked(int id, bool checked) {
    // Cast directly and not through widget_as, so a control that is no button is passed over
    // instead of raising an exception; checked() reports false for it.
    auto* button = qobject_cast<QAbstractButton*>(impl_->control(id).widget);
    if (button) button->setChecked(checked);
}

bool Dialog::checked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(impl_->control(id).widget);
    return button && button->isChecked();
}

// The set is given by the id range, both ends included, and not by the radio group a click uses.
// check_radio(10, 12, 11) checks 11 and unchecks 10 and 12.
void Dialog::check_radio(int first, int last, int id) {
    for (auto& [other_id, other] : impl_->controls)
        if (other_id >= first && other_id <= last) set_checked(other_id, other_id == id);
}

void Dialog::enable(int id, bool enabled) { impl_->control(id).widget->setEnabled(enabled); }
bool Dialog::enabled(int id) const { return impl_->control(id).widget->isEnabled(); }

void Dialog::set_tooltip(int id, std::string_view text) {
    Control& c = impl_->control(id);
    c.tooltip = std::string(text);
    // A text that looks like markup (a path through a folder named <b>, say)
    // is shown as it is, not rendered.
    const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Escaping makes the angle brackets plain characters, and the pre style keeps runs of blanks
    // in the text.
    c.widget->setToolTip(Qt::mightBeRichText(value) ? "<p style='white-space:pre'>" + value.toHtmlEscaped() + "</p>"
                                                    : value);
}
std::string Dialog::tooltip(int id) const { return impl_->control(id).tooltip; }

void Dialog::set_scroll_range(int id, int low, int high) {
    Control& c = impl_->control(id);
    c.low = low;
    c.high = high;
    // std::clamp requires low <= high, so an inverted range is treated as the single value `low`.
    // A position of 40 becomes 25 for the range 0 to 25, and 5 for the range 5 to 2.
    c.position = std::clamp(c.position, low, std::max(low, high));
    auto& bar = widget_as<QScrollBar>(c);
    bar.setRange(low, high);
    bar.setSliderPosition(c.position);
}

std::pair<int, int> Dialog::scroll_range(int id) const { return {impl_->control(id).low, impl_->control(id).high}; }

void Dialog::set_scroll_position(int id, int position) {
    Control& c = impl_->control(id);
    c.position = std::clamp(position, c.low, std::max(c.low, c.high));
    auto& bar = widget_as<QScrollBar>(c);
    // A position set by the program must not be reported as if the user had scrolled.
    const QSignalBlocker quiet(bar);
    bar.setSliderPosition(c.position);
    // Qt keeps the thumb's position and the bar's value apart when tracking is off; setting both
    // makes them agree.
    bar.setValue(c.position);
}

int Dialog::scroll_position(int id) const { return impl_->control(id).position; }

// Goes straight to the procedure: unlike click(), it works for a disabled control or an id without
// one, and it changes no radio button.
bool Dialog::send_command(int id) { return impl_->deliver({EventKind::command, id}); }
bool Dialog::send_scroll(int id, ScrollCode code, int thumb) {
    return impl_->deliver({EventKind::scroll, id, code, thumb});
}
bool Dialog::send_close() { return impl_->deliver_close(); }
bool Dialog::send_timer(int id) { return impl_->deliver({EventKind::timer, id}); }

void Dialog::click(int id) {
    Control& c = impl_->control(id);
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) button->click();  // nothing when disabled
}

// The map runs in id order, so of several default buttons the lowest id is pressed. A disabled one
// still ends the search, and then nothing happens.
void Dialog::press_enter() {
    for (const auto& [id, c] : impl_->controls)
        if (c.spec.style & style_default) {
            click(id);
            return;
        }
}

// The call is virtual and lands in DialogWidget, so it delivers id_cancel just as the key does.
void Dialog::press_escape() { impl_->widget->reject(); }

void Dialog::open_menu(int id) {
    const Control& c = impl_->control(id);
    if (c.spec.menu.empty() || !c.widget->isEnabled()) return;
    // The menu before may be the one whose entry asks for this one.
    if (impl_->menu) impl_->menu.release()->deleteLater();
    impl_->menu = std::make_unique<QMenu>();
    for (const MenuEntry& entry : c.spec.menu) {
        // Copied into the lambda, since the loop's reference is gone by the time the user chooses.
        const int entry_id = entry.id;
        QObject::connect(impl_->menu->addAction(QString::fromStdString(entry.text)), &QAction::triggered,
                         [this, entry_id] { choose_menu_entry(entry_id); });
    }
    // At the pointer when it is over the control (a click), else below the control (a key).
    const QPoint pointer = QCursor::pos();
    const bool over = c.widget->rect().contains(c.widget->mapFromGlobal(pointer));
    // popup returns at once, so the menu has to outlive this call; that is why Impl owns it.
    impl_->menu->popup(over ? pointer : c.widget->mapToGlobal(QPoint(0, c.widget->height())));
}

bool Dialog::menu_open() const { return impl_->menu && impl_->menu->isVisible(); }

// Searches the menus of the enabled controls whether or not one is open, so code can choose an
// entry without showing it. Returns false when the dialog has ended or no enabled control offers
// the entry.
bool Dialog::choose_menu_entry(int entry) {
    if (impl_->ended) return false;
    for (const auto& [id, c] : impl_->controls) {
        if (!c.widget->isEnabled()) continue;
        for (const MenuEntry& candidate : c.spec.menu)
            if (candidate.id == entry) {
                // Hidden before the command goes out, so the menu is not left standing over a
                // dialog the procedure may open.
                if (impl_->menu) impl_->menu->hide();
                impl_->deliver({EventKind::command, entry});
                return true;
            }
    }
    return false;
}

// Counts the entries of disabled controls too, so true does not mean that choose_menu_entry would
// accept the entry now.
bool Dialog::has_menu_entry(int entry) const {
    for (const auto& [id, c] : impl_->controls)
        for (const MenuEntry& candidate : c.spec.menu)
            if (candidate.id == entry) return true;
    return false;
}

void Dialog::end(int result) {
    // The first result stands; later calls change nothing.
    if (impl_->ended) return;
    impl_->ended = true;
    impl_->result = result;
    // Stopped but not destroyed, because end() may be running inside the timeout of one of these
    // timers.
    for (auto& [id, timer] : impl_->timers) timer->stop();
    if (impl_->menu) impl_->menu->hide();
    // Comes after `ended` is set, so a close event raised from here is accepted. It hides the
    // window and emits finished; the widget itself lives on, which lets the procedure call end()
    // from within an event.
    impl_->widget->done(result);
}

bool Dialog::ended() const { return impl_->ended; }
int Dialog::result() const { return impl_->result; }
void Dialog::minimise() { impl_->widget->showMinimized(); }
bool Dialog::minimised() const { return impl_->widget->isMinimized(); }
void Dialog::set_icon(const std::string& face) { impl_->widget->setWindowIcon(QIcon(face_pixmap(face, {}))); }

void Dialog::start_timer(int id, int milliseconds) {
    auto& timer = impl_->timers[id];
    // The signal is connected once per id. Starting the same id again reuses the timer with the
    // new interval, so one timeout gives one event. The timer repeats until stop_timer or end().
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { send_timer(id); });
    }
    timer->start(milliseconds);
}

void Dialog::stop_timer(int id) {
    if (auto found = impl_->timers.find(id); found != impl_->timers.end()) found->second->stop();
}

namespace {

// A dialog "MainBox" with the caption "Zone" is traced as "dialog MainBox shown: Zone"; without a
// caption the colon goes too.
void note_shown(const DialogTemplate& layout) {
    trace("dialog " + layout.name + " shown" + (layout.caption.empty() ? "" : ": " + layout.caption));
}

std::unique_ptr<Dialog::Impl> make_impl(const DialogTemplate& layout, DialogProcedure procedure) {
    auto impl = std::make_unique<Dialog::Impl>();
    impl->layout = layout;
    impl->procedure = std::move(procedure);
    return impl;
}

}  // namespace

std::unique_ptr<Dialog> open_dialog(const DialogTemplate& layout, DialogProcedure procedure, Window* owner) {
    std::unique_ptr<Dialog> dialog(new Dialog(make_impl(layout, std::move(procedure))));
    dialog->impl_->build(owner);
    // Delivered before the window is shown, so the procedure can fill the controls unseen. If it
    // ends the dialog here, the caller gets one that was not shown and can tell by ended().
    dialog->impl_->deliver({EventKind::open});
    if (dialog->ended()) return dialog;
    note_shown(layout);
    dialog->widget()->show();
    keep_inside_screen(dialog->widget());
    shown_observers().notify(*dialog);
    return dialog;
}

int run_modal_dialog(const DialogTemplate& layout, DialogProcedure procedure, Window* owner) {
    std::unique_ptr<Dialog> dialog(new Dialog(make_impl(layout, std::move(procedure))));
    dialog->impl_->build(owner);
    dialog->impl_->deliver({EventKind::open});
    if (dialog->ended()) return dialog->result();
    note_shown(layout);
    // An answerer that takes the dialog stands in for the user: no window appears and no loop
    // runs. If it leaves the dialog open, the result is 0.
    if (modal_answerers().first_to_answer(*dialog)) {
        if (!dialog->ended()) dialog->end(0);
        return dialog->result();
    }
    // As on the desktop the dialogs were made for, a modal dialog disables its
    // owner and nothing else: the help window, the movie windows and any other
    // top-level window go on taking input, and a dialog without an owner
    // blocks nobody. A box owned by a dialog still blocks that dialog.
    QDialog* widget = dialog->impl_->widget.get();
    // Set before show(), because Qt does not apply a change of modality to a window already
    // visible.
    widget->setWindowModality(owner && owner->widget() ? Qt::WindowModal : Qt::NonModal);
    QEventLoop loop;
    QObject::connect(widget, &QDialog::finished, &loop, &QEventLoop::quit);
    widget->show();
    keep_inside_screen(widget);
    shown_observers().notify(*dialog);
    // An observer may have ended the dialog already. Its finished signal would then have come
    // before the loop ran, and exec would wait for a quit that is already past.
    if (!dialog->ended()) loop.exec(QEventLoop::DialogExec);
    return dialog->result();
}

// Works out the place from the template alone, by the same sums shape_window uses for a dialog
// without an owner, so no window has to be built. A later shift by keep_inside_screen is not
// included.
Box dialog_screen_box(const DialogTemplate& layout) {
    const DialogUnits units = dialog_units(QApplication::font("QDialog"));
    const Offset shift = main_window_offset();
    return {units.horizontal(layout.x) + shift.dx, units.vertical(layout.y) + shift.dy, units.horizontal(layout.width),
            units.vertical(layout.height)};
}

DialogUnitSize dialog_unit_size() {
    const DialogUnits units = dialog_units(QApplication::font("QDialog"));
    return {units.x, units.y};
}

Subscription answer_modal_dialogs(ModalAnswerer answerer) { return modal_answerers().subscribe(std::move(answerer)); }
Subscription subscribe_dialog_shown(std::function<void(Dialog&)> observer) {
    return shown_observers().subscribe(std::move(observer));
}
