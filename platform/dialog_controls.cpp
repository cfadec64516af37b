/*
 * Turns a template's control table into Qt child widgets of a dialog, and turns what users do to
 * those widgets into calls on the dialog's ControlInput. make_controls feeds the specs in table
 * order to one ControlBuilder, which remembers the radio group, the caption awaiting a control and
 * the frames to push back. Qt signals are connected to lambdas that carry only a control's id and
 * a reference to the ControlInput, so that object must outlive the widgets, while the builder
 * itself is gone once make_controls returns. Positions and sizes go from dialog units to pixels
 * through DialogUnits.
 */
#include "dialog_controls.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <optional>
#include <stdexcept>

#include "face_pixmaps.h"

namespace {

// SliderMove gives thumb_track; thumb_position and end_scroll have no slider action and are sent
// from sliderReleased instead. Other actions, such as SliderNoAction, give nullopt and are not
// reported.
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
        // The keypad flag is masked out, so arrows on the numeric keypad count as plain keys. With
        // Shift, Ctrl or Alt held the key keeps QScrollBar's own handling.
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
        // Marks the key as used, so that it does not travel on to the parent dialog.
        event->accept();
    }
};

// Makes a template's controls in their order, one maker per kind. What one
// control needs of those before it (the radio group it joins, the caption
// whose mnemonic reaches it) is kept here between them.
class ControlBuilder {
public:
    // Keeps references to the dialog, layout and input, but a copy of the units.
    ControlBuilder(QDialog& dialog, const DialogTemplate& layout, const DialogUnits& units, const ControlInput& input)
        : dialog_(dialog), layout_(layout), units_(units), input_(input) {}

    void add(const ControlSpec& spec) {
        // Must come before the next line: make_radio_button reads previous_was_radio_ as it stood
        // after the control before this one.
        QWidget* made = make(spec);
        previous_was_radio_ = spec.kind == ControlKind::radio_button;
        // Each value is rounded to the nearest pixel on its own: at 1.75 pixels per unit, a height
        // of 10 gives int(17.5 + 0.5) = 18.
        made->setGeometry(units_.horizontal(spec.x), units_.vertical(spec.y), units_.horizontal(spec.width),
                          units_.vertical(spec.height));
        if (spec.style & style_disabled) made->setEnabled(false);
        if (!spec.menu.empty() && spec.id >= 0) wire_menu(spec, made);
        // A caption waits until a control that accepts focus comes along, passing over plain texts
        // and frames. The test against itself is needed because make() may just have set this very
        // label waiting. If a second caption with a mnemonic arrives first, it takes the place of
        // the earlier one, which then gets no buddy.
        if (waiting_for_buddy_ && made != waiting_for_buddy_ && made->focusPolicy() != Qt::NoFocus) {
            waiting_for_buddy_->setBuddy(made);
            waiting_for_buddy_ = nullptr;
        }
        // Controls with a negative id stay on the dialog as its children but are not returned. The
        // group number is stored for other kinds too, where it means nothing.
        if (spec.id >= 0) made_.push_back({spec, made, group_});
    }

    // Moves the list out, so it is to be called once, after the last add().
    std::vector<MadeControl> finish() {
        for (QWidget* frame : frames_) frame->lower();  // frames stand behind what they group
        return std::move(made_);
    }

private:
    QWidget* make(const ControlSpec& spec) {
        switch (spec.kind) {
            case ControlKind::text_left:
            case ControlKind::text_centred:
            case ControlKind::text_right: return make_text(spec);
            case ControlKind::edit: return make_edit(spec);
            case ControlKind::check_box: return wire_clicks(spec, new QCheckBox(text_of(spec), &dialog_));
            case ControlKind::radio_button: return make_radio_button(spec);
            case ControlKind::push_button: return make_push_button(spec);
            case ControlKind::bitmap_button: return make_bitmap_button(spec);
            case ControlKind::scroll_bar: return make_scroll_bar(spec);
            case ControlKind::shaded_frame: return make_shaded_frame();
            case ControlKind::shade_line: return make_shade_line(spec);
            case ControlKind::picture: return make_picture(spec);
        }
        // Reached only by a kind value outside the enumerators, since each of them returns above.
        throw std::logic_error("dialog " + layout_.name + ": a control of no known kind");
    }

    static QString text_of(const ControlSpec& spec) { return QString::fromStdString(spec.text); }

    QLabel* make_text(const ControlSpec& spec) {
        auto* label = new QLabel(text_of(spec), &dialog_);
        // Texts come from file names and captions too: shown as they are,
        // never read as rich text.
        label->setTextFormat(Qt::PlainText);
        const Qt::Alignment horizontal = spec.kind == ControlKind::text_left     ? Qt::AlignLeft
                                         : spec.kind == ControlKind::text_centred ? Qt::AlignHCenter
                                                                                  : Qt::AlignRight;
        label->setAlignment(horizontal | Qt::AlignTop);
        // A line of text is 8 units high, so wrapping starts once the control has room for two
        // lines.
        label->setWordWrap(spec.height >= 16);
        if (spec.style & style_border) label->setFrameStyle(QFrame::Box | QFrame::Plain);
        // QLabel treats '&' as a mnemonic marker only once it has a buddy, which add() sets when a
        // later control takes focus.
        if (label->text().contains('&')) waiting_for_buddy_ = label;
        return label;
    }

    QLineEdit* make_edit(const ControlSpec& spec) {
        auto* edit = new QLineEdit(text_of(spec), &dialog_);
        // A limit of 0 leaves QLineEdit's own maximum in place. An initial text longer than the
        // limit is cut to it here.
        if (spec.limit > 0) edit->setMaxLength(spec.limit);
        return edit;
    }

    QRadioButton* make_radio_button(const ControlSpec& spec) {
        auto* radio = new QRadioButton(text_of(spec), &dialog_);
        radio->setAutoExclusive(false);  // the dialog selects within the group
        // A group is an unbroken run of radio buttons, and style_group splits a run. Radio, radio,
        // text, radio gives groups 1, 1 and 2; the text breaks the run even if its id is negative.
        if (!previous_was_radio_ || (spec.style & style_group)) ++group_;
        return wire_clicks(spec, radio);
    }

    QPushButton* make_push_button(const ControlSpec& spec) {
        auto* button = new QPushButton(text_of(spec), &dialog_);
        // Buttons in a QDialog are auto-default, so a focused one would take over Enter. Turning
        // that off leaves Enter to the button with style_default.
        button->setAutoDefault(false);
        button->setDefault(spec.style & style_default);
        return wire_clicks(spec, button);
    }

    QPushButton* make_bitmap_button(const ControlSpec& spec) {
        auto* button = new QPushButton(QString(), &dialog_);
        button->setAutoDefault(false);
        button->setDefault(spec.style & style_default);
        // Leaves 6 pixels in each direction for the button's edge: 40 by 20 units at 1.5 and 1.75
        // make 60 by 35 pixels, hence a face of 54 by 29.
        const QSize face_size = QSize(units_.horizontal(spec.width), units_.vertical(spec.height)) - QSize(6, 6);
        button->setIcon(face_pixmap(spec.face, face_size));
        button->setIconSize(face_size);
        button->setToolTip(text_of(spec));
        return wire_clicks(spec, button);
    }

    QScrollBar* make_scroll_bar(const ControlSpec& spec) {
        auto* bar = new DialogScrollBar(Qt::Horizontal, &dialog_);
        // The bar cannot move until it is given a real range.
        bar->setRange(0, 0);
        bar->setPageStep(1);
        // A parameter bar is a control of its own: Tab and its caption's
        // mnemonic reach it, the arrows, Page Up/Down, Home and End move it.
        bar->setFocusPolicy(Qt::StrongFocus);
        if (spec.id < 0) return bar;
        // A local reference, so that the lambdas capture the dialog's ControlInput and not `this`,
        // which would dangle once the builder is gone. The other wiring functions do the same.
        const ControlInput& input = input_;
        const int id = spec.id;
        // Qt emits actionTriggered after adjusting sliderPosition but before value follows, so
        // value() would still give the old position here.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [&input, id, bar](int action) {
            if (auto code = scroll_code_for(action)) input.scrolled(id, *code, bar->sliderPosition());
        });
        // The first call may end the dialog, so end_scroll goes out only when it returns true, and
        // the bar is not touched after it.
        QObject::connect(bar, &QAbstractSlider::sliderReleased, [&input, id, bar] {
            if (input.scrolled(id, ScrollCode::thumb_position, bar->sliderPosition()))
                input.scrolled(id, ScrollCode::end_scroll, 0);
        });
        return bar;
    }

    QFrame* make_shaded_frame() {
        auto* frame = new QFrame(&dialog_);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frames_.push_back(frame);
        return frame;
    }

    QFrame* make_shade_line(const ControlSpec& spec) {
        auto* line = new QFrame(&dialog_);
        // A shape as wide as it is high counts as horizontal.
        line->setFrameStyle((spec.width >= spec.height ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
        return line;
    }

    QLabel* make_picture(const ControlSpec& spec) {
        auto* picture = new QLabel(&dialog_);
        // With no size given, a standard face comes out at its default size and a registered one
        // at its own pixels.
        picture->setPixmap(face_pixmap(spec.face, {}));
        picture->setAlignment(Qt::AlignCenter);
        return picture;
    }

    void wire_menu(const ControlSpec& spec, QWidget* made) {
        // Makes Qt emit the signal below instead of handling the request in the widget. The
        // position is dropped; only the id is passed on.
        made->setContextMenuPolicy(Qt::CustomContextMenu);
        const ControlInput& input = input_;
        const int id = spec.id;
        QObject::connect(made, &QWidget::customContextMenuRequested, [&input, id](const QPoint&) { input.menu_requested(id); });
    }

    // Returns the button in its own type, so a maker can wire and return it in one step. Qt emits
    // clicked for a user's click or click(), not for setChecked(), so setting a state by code
    // sends no command through here.
    template <class Button>
    Button* wire_clicks(const ControlSpec& spec, Button* button) {
        if (spec.id < 0) return button;
        const ControlInput& input = input_;
        const int id = spec.id;
        QObject::connect(button, &QAbstractButton::clicked, [&input, id] { input.clicked(id); });
        return button;
    }

    QDialog& dialog_;
    const DialogTemplate& layout_;
    DialogUnits units_;
    const ControlInput& input_;  // the dialog's, which outlives its widgets
    int group_ = 0;  // radio buttons: the group the next one joins
    bool previous_was_radio_ = false;
    QLabel* waiting_for_buddy_ = nullptr;  // a caption with a mnemonic, for the next control that takes focus
    std::vector<QWidget*> frames_;
    std::vector<MadeControl> made_;
};

}  // namespace

DialogUnits dialog_units(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    return {average / 4.0, metrics.height() / 8.0};
}

// The widgets belong to `dialog` through Qt's parent link; the pointers returned do not own them.
std::vector<MadeControl> make_controls(QDialog& dialog, const DialogTemplate& layout, const DialogUnits& units,
                                       const ControlInput& input) {
    ControlBuilder builder(dialog, layout, units, input);
    // Table order is also creation order, which gives Qt its initial Tab order and stacking.
    for (const ControlSpec& spec : layout.controls) builder.add(spec);
    return builder.finish();
}
