#include "dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <map>

#include "face_pixmaps.h"
#include "placement.h"
#include "trace.h"

namespace {

ObserverList<bool(Dialog&)>& modal_answerers() {
    static ObserverList<bool(Dialog&)> answerers;
    return answerers;
}

ObserverList<void(Dialog&)>& shown_observers() {
    static ObserverList<void(Dialog&)> observers;
    return observers;
}

// Pixels per dialog unit, from the dialog font.
struct DialogUnits {
    double x = 1.5, y = 1.75;
    int horizontal(int units) const { return int(units * x + 0.5); }
    int vertical(int units) const { return int(units * y + 0.5); }
};

DialogUnits dialog_units(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    return {average / 4.0, metrics.height() / 8.0};
}

bool is_button(ControlKind kind) {
    return kind == ControlKind::check_box || kind == ControlKind::radio_button || kind == ControlKind::push_button ||
           kind == ControlKind::bitmap_button;
}

std::optional<ScrollCode> scroll_code_for(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return ScrollCode::line_left;
        case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::line_right;
        case QAbstractSlider::SliderPageStepSub: return ScrollCode::page_left;
        case QAbstractSlider::SliderPageStepAdd: return ScrollCode::page_right;
        case QAbstractSlider::SliderToMinimum: return ScrollCode::top;
        case QAbstractSlider::SliderToMaximum: return ScrollCode::bottom;
        case QAbstractSlider::SliderMove: return ScrollCode::thumb_track;
        default: return std::nullopt;
    }
}

// A parameter bar moved from the keyboard. QScrollBar inverts its key
// controls (so that the wheel scrolls a view the natural way), which would
// make Right move a horizontal bar left; the keys here move it the way the
// arrows on its ends do.
class DialogScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() & ~Qt::KeypadModifier) return QScrollBar::keyPressEvent(event);
        switch (event->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
            case Qt::Key_Right:
            case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
            case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
            case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
            case Qt::Key_Home: triggerAction(SliderToMinimum); break;
            case Qt::Key_End: triggerAction(SliderToMaximum); break;
            default: return QScrollBar::keyPressEvent(event);
        }
        event->accept();
    }
};

class DialogWidget;

}  // namespace

struct Control {
    ControlSpec spec;
    QWidget* widget = nullptr;
    int group = 0;            // radio buttons: the group they select within
    std::string hidden_text;  // bitmap buttons: the text the face stands for
    int low = 0, high = 0, position = 0;  // scroll bars, as the procedure set them
};

struct Dialog::Impl {
    Dialog* self = nullptr;
    DialogTemplate layout;
    DialogProcedure procedure;
    std::unique_ptr<QDialog> widget;
    std::map<int, Control> controls;
    std::map<int, std::unique_ptr<QTimer>> timers;
    bool ended = false;
    int result = 0;

    Control& control(int id);
    const Control& control(int id) const;
    bool deliver(const DialogEvent& event) { return procedure(*self, event); }
    bool deliver_close();
    void user_clicked(int id);
    void user_scrolled(int id, ScrollCode code, int thumb);
    void build(Window* owner);
};

namespace {

class DialogWidget : public QDialog {
public:
    DialogWidget(Dialog::Impl& impl, QWidget* parent) : QDialog(parent), impl_(impl) {}

protected:
    void reject() override { impl_.deliver({EventKind::command, id_cancel}); }
    void closeEvent(QCloseEvent* event) override {
        if (impl_.ended) {
            event->accept();
            return;
        }
        event->ignore();
        impl_.deliver_close();
    }

private:
    Dialog::Impl& impl_;
};

}  // namespace

Control& Dialog::Impl::control(int id) {
    auto found = controls.find(id);
    if (found == controls.end()) throw std::out_of_range("dialog " + layout.name + " has no control " + std::to_string(id));
    return found->second;
}

const Control& Dialog::Impl::control(int id) const { return const_cast<Impl*>(this)->control(id); }

bool Dialog::Impl::deliver_close() {
    const bool handled = deliver({EventKind::close});
    if (!handled && !ended) deliver({EventKind::command, id_cancel});
    return handled;
}

void Dialog::Impl::user_clicked(int id) {
    Control& clicked = control(id);
    if (clicked.spec.kind == ControlKind::radio_button) {
        for (auto& [other_id, other] : controls)
            if (other.spec.kind == ControlKind::radio_button && other.group == clicked.group)
                static_cast<QRadioButton*>(other.widget)->setChecked(other_id == id);
    }
    deliver({EventKind::command, id});
}

void Dialog::Impl::user_scrolled(int id, ScrollCode code, int thumb) {
    deliver({EventKind::scroll, id, code, thumb});
    // The bar stands where the procedure put it, not where the mouse left it.
    if (ended) return;
    auto* bar = static_cast<QScrollBar*>(control(id).widget);
    const QSignalBlocker quiet(bar);
    bar->setSliderPosition(control(id).position);
}

void Dialog::Impl::build(Window* owner) {
    widget = std::make_unique<DialogWidget>(*this, owner ? owner->widget() : nullptr);
    QDialog& dialog = *widget;
    dialog.setObjectName(QString::fromStdString(layout.name));
    Qt::WindowFlags flags = Qt::Dialog;
    if (layout.caption.empty()) {
        flags |= Qt::FramelessWindowHint;  // a box without a caption bar still shows its edge
        dialog.setStyleSheet(QStringLiteral("QDialog#%1 { border: 1px solid palette(dark); }")
                                 .arg(QString::fromStdString(layout.name)));
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (layout.system_menu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (layout.minimise_box) flags |= Qt::WindowMinimizeButtonHint;
    }
    dialog.setWindowFlags(flags);
    dialog.setWindowTitle(QString::fromStdString(layout.caption));
    const DialogUnits units = dialog_units(dialog.font());
    dialog.setFixedSize(units.horizontal(layout.width), units.vertical(layout.height));
    QPoint origin(units.horizontal(layout.x), units.vertical(layout.y));
    if (owner && owner->widget()) {
        origin += owner->widget()->geometry().topLeft();
    } else {
        const Offset shift = main_window_offset();
        origin += QPoint(shift.dx, shift.dy);
    }
    dialog.move(origin);

    int group = 0;
    bool previous_was_radio = false;
    QLabel* waiting_for_buddy = nullptr;
    std::vector<QWidget*> frames;
    for (const ControlSpec& spec : layout.controls) {
        const QString text = QString::fromStdString(spec.text);
        QWidget* made = nullptr;
        switch (spec.kind) {
            case ControlKind::text_left:
            case ControlKind::text_centred:
            case ControlKind::text_right: {
                auto* label = new QLabel(text, &dialog);
                // Texts come from file names and captions too: shown as they are,
                // never read as rich text.
                label->setTextFormat(Qt::PlainText);
                const Qt::Alignment horizontal = spec.kind == ControlKind::text_left     ? Qt::AlignLeft
                                                 : spec.kind == ControlKind::text_centred ? Qt::AlignHCenter
                                                                                          : Qt::AlignRight;
                label->setAlignment(horizontal | Qt::AlignTop);
                label->setWordWrap(spec.height >= 16);
                if (spec.style & style_border) label->setFrameStyle(QFrame::Box | QFrame::Plain);
                if (text.contains('&')) waiting_for_buddy = label;
                made = label;
                break;
            }
            case ControlKind::edit: {
                auto* edit = new QLineEdit(text, &dialog);
                if (spec.limit > 0) edit->setMaxLength(spec.limit);
                made = edit;
                break;
            }
            case ControlKind::check_box: made = new QCheckBox(text, &dialog); break;
            case ControlKind::radio_button: {
                auto* radio = new QRadioButton(text, &dialog);
                radio->setAutoExclusive(false);
                if (!previous_was_radio || (spec.style & style_group)) ++group;
                made = radio;
                break;
            }
            case ControlKind::push_button:
            case ControlKind::bitmap_button: {
                auto* button = new QPushButton(spec.kind == ControlKind::push_button ? text : QString(), &dialog);
                button->setAutoDefault(false);
                button->setDefault(spec.style & style_default);
                if (spec.kind == ControlKind::bitmap_button) {
                    const QSize size(units.horizontal(spec.width), units.vertical(spec.height));
                    button->setIcon(face_pixmap(spec.face, size - QSize(6, 6)));
                    button->setIconSize(size - QSize(6, 6));
                    button->setToolTip(text);
                }
                made = button;
                break;
            }
            case ControlKind::scroll_bar: {
                auto* bar = new DialogScrollBar(Qt::Horizontal, &dialog);
                bar->setRange(0, 0);
                bar->setPageStep(1);
                // A parameter bar is a control of its own: Tab and its caption's
                // mnemonic reach it, the arrows, Page Up/Down, Home and End move it.
                bar->setFocusPolicy(Qt::StrongFocus);
                made = bar;
                break;
            }
            case ControlKind::shaded_frame: {
                auto* frame = new QFrame(&dialog);
                frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                frames.push_back(frame);
                made = frame;
                break;
            }
            case ControlKind::shade_line: {
                auto* line = new QFrame(&dialog);
                line->setFrameStyle((spec.width >= spec.height ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
                made = line;
                break;
            }
            case ControlKind::picture: {
                auto* picture = new QLabel(&dialog);
                picture->setPixmap(face_pixmap(spec.face, {}));
                picture->setAlignment(Qt::AlignCenter);
                made = picture;
                break;
            }
        }
        previous_was_radio = spec.kind == ControlKind::radio_button;
        made->setGeometry(units.horizontal(spec.x), units.vertical(spec.y), units.horizontal(spec.width),
                          units.vertical(spec.height));
        if (spec.style & style_disabled) made->setEnabled(false);
        if (waiting_for_buddy && made != waiting_for_buddy && made->focusPolicy() != Qt::NoFocus) {
            waiting_for_buddy->setBuddy(made);
            waiting_for_buddy = nullptr;
        }
        if (spec.id < 0) continue;
        Control& entry = controls[spec.id];
        entry.spec = spec;
        entry.widget = made;
        entry.group = group;
        if (spec.kind == ControlKind::bitmap_button) entry.hidden_text = spec.text;
        const int id = spec.id;
        if (is_button(spec.kind)) {
            QObject::connect(static_cast<QAbstractButton*>(made), &QAbstractButton::clicked,
                             [this, id] { user_clicked(id); });
        } else if (spec.kind == ControlKind::scroll_bar) {
            auto* bar = static_cast<QScrollBar*>(made);
            QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, id, bar](int action) {
                if (auto code = scroll_code_for(action)) user_scrolled(id, *code, bar->sliderPosition());
            });
            QObject::connect(bar, &QAbstractSlider::sliderReleased, [this, id, bar] {
                user_scrolled(id, ScrollCode::thumb_position, bar->sliderPosition());
                if (!ended) user_scrolled(id, ScrollCode::end_scroll, 0);
            });
        }
    }
    for (QWidget* frame : frames) frame->lower();  // frames stand behind what they group
}

Dialog::Dialog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->self = this; }

Dialog::~Dialog() {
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
        case ControlKind::picture: static_cast<QLabel*>(c.widget)->setText(value); break;
        case ControlKind::edit: static_cast<QLineEdit*>(c.widget)->setText(value); break;
        case ControlKind::bitmap_button: c.hidden_text = std::string(text); break;
        case ControlKind::check_box:
        case ControlKind::radio_button:
        case ControlKind::push_button: static_cast<QAbstractButton*>(c.widget)->setText(value); break;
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
        case ControlKind::picture: value = static_cast<QLabel*>(c.widget)->text(); break;
        case ControlKind::edit: value = static_cast<QLineEdit*>(c.widget)->text(); break;
        case ControlKind::bitmap_button: value = QString::fromStdString(c.hidden_text); break;
        case ControlKind::check_box:
        case ControlKind::radio_button:
        case ControlKind::push_button: value = static_cast<QAbstractButton*>(c.widget)->text(); break;
        default: break;
    }
    if (limit < std::size_t(value.size())) value.truncate(qsizetype(limit));
    return value.toStdString();
}

void Dialog::set_checked(int id, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(impl_->control(id).widget);
    if (button) button->setChecked(checked);
}

bool Dialog::checked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(impl_->control(id).widget);
    return button && button->isChecked();
}

void Dialog::check_radio(int first, int last, int id) {
    for (auto& [other_id, other] : impl_->controls)
        if (other_id >= first && other_id <= last) set_checked(other_id, other_id == id);
}

void Dialog::enable(int id, bool enabled) { impl_->control(id).widget->setEnabled(enabled); }
bool Dialog::enabled(int id) const { return impl_->control(id).widget->isEnabled(); }

void Dialog::set_scroll_range(int id, int low, int high) {
    Control& c = impl_->control(id);
    c.low = low;
    c.high = high;
    c.position = std::clamp(c.position, low, std::max(low, high));
    auto* bar = static_cast<QScrollBar*>(c.widget);
    bar->setRange(low, high);
    bar->setSliderPosition(c.position);
}

std::pair<int, int> Dialog::scroll_range(int id) const { return {impl_->control(id).low, impl_->control(id).high}; }

void Dialog::set_scroll_position(int id, int position) {
    Control& c = impl_->control(id);
    c.position = std::clamp(position, c.low, std::max(c.low, c.high));
    auto* bar = static_cast<QScrollBar*>(c.widget);
    const QSignalBlocker quiet(bar);
    bar->setSliderPosition(c.position);
    bar->setValue(c.position);
}

int Dialog::scroll_position(int id) const { return impl_->control(id).position; }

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

void Dialog::press_enter() {
    for (const auto& [id, c] : impl_->controls)
        if (c.spec.style & style_default) {
            click(id);
            return;
        }
}

void Dialog::press_escape() { static_cast<QDialog*>(impl_->widget.get())->reject(); }

void Dialog::end(int result) {
    if (impl_->ended) return;
    impl_->ended = true;
    impl_->result = result;
    for (auto& [id, timer] : impl_->timers) timer->stop();
    impl_->widget->done(result);
}

bool Dialog::ended() const { return impl_->ended; }
int Dialog::result() const { return impl_->result; }
void Dialog::minimise() { impl_->widget->showMinimized(); }
bool Dialog::minimised() const { return impl_->widget->isMinimized(); }
void Dialog::set_icon(const std::string& face) { impl_->widget->setWindowIcon(QIcon(face_pixmap(face, {}))); }

void Dialog::start_timer(int id, int milliseconds) {
    auto& timer = impl_->timers[id];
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
    if (modal_answerers().first_to_answer(*dialog)) {
        if (!dialog->ended()) dialog->end(0);
        return dialog->result();
    }
    // As on the desktop the dialogs were made for, a modal dialog disables its
    // owner and nothing else: the help window, the movie windows and any other
    // top-level window go on taking input, and a dialog without an owner
    // blocks nobody. A box owned by a dialog still blocks that dialog.
    auto* widget = static_cast<QDialog*>(dialog->widget());
    widget->setWindowModality(owner && owner->widget() ? Qt::WindowModal : Qt::NonModal);
    QEventLoop loop;
    QObject::connect(widget, &QDialog::finished, &loop, &QEventLoop::quit);
    widget->show();
    keep_inside_screen(widget);
    shown_observers().notify(*dialog);
    if (!dialog->ended()) loop.exec(QEventLoop::DialogExec);
    return dialog->result();
}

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
