// Driving windows with input as the window system delivers it: mouse and key
// events go through Qt's window-system interface, so a window that a modal
// dialog blocks ignores them exactly as it would ignore the user's.
#pragma once

#include <functional>

#include <Qt>

class QWidget;
class QScrollBar;
class QTimer;

// Makes the widget's window the active one (shortcuts and mnemonics need it).
bool activate(QWidget* widget);
void real_click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
void real_key(QWidget* window_of, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The first visible top-level widget with this title, or null.
QWidget* top_level_titled(const char* title);
// The dialog's push button whose tool tip (bitmap buttons) or text is `label`.
QWidget* button_labelled(QWidget* dialog, const char* label);

// Calls `steps` once the next modal loop serves events. Should the loop still
// be running after `seconds`, every running loop is left, so that a test that
// went wrong fails instead of waiting for a user.
class ModalScript {
public:
    explicit ModalScript(std::function<void()> steps, int seconds = 20);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

private:
    QTimer* watchdog_;
};
