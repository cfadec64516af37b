/*
 * Sends mouse and key events to a widget's native window through QTest, and finds the windows and
 * buttons to aim them at. ModalScript queues the steps to run inside a modal loop and guards that
 * loop with a timer.
 */
#include "real_input.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The native window exists only once Qt has created it, normally when the widget is first shown,
// so show the window before sending input.
QWindow* window_handle(QWidget* widget) { return widget->window()->windowHandle(); }

QPoint in_window(QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }

}  // namespace

bool activate(QWidget* widget) {
    QWidget* top = widget->window();
    top->raise();
    top->activateWindow();
    return QTest::qWaitForWindowActive(top, 2000);
}

void real_click(QWidget* widget, Qt::MouseButton button) {
    QTest::mouseClick(window_handle(widget), button, Qt::NoModifier, in_window(widget, widget->rect().center()));
}

void real_key(QWidget* window_of, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window_handle(window_of), key, modifiers);
}

QWidget* top_level_titled(const char* title) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QString::fromUtf8(title)) return top;
    return nullptr;
}

QWidget* button_labelled(QWidget* dialog, const char* label) {
    const QString wanted = QString::fromUtf8(label);
    // remove() works on the copy text() returns, so "&Save" matches "Save" and the button keeps
    // its mnemonic.
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->toolTip() == wanted || button->text().remove('&') == wanted) return button;
    return nullptr;
}

ModalScript::ModalScript(std::function<void()> steps, int seconds) : watchdog_(new QTimer) {
    // A timer of 0 ms fires only when an event loop runs, so the steps start inside the modal loop
    // the test opens next.
    QTimer::singleShot(0, std::move(steps));
    watchdog_->setSingleShot(true);
    QObject::connect(watchdog_, &QTimer::timeout, [] {
        ADD_FAILURE() << "the modal loop was still waiting for a user";
        QCoreApplication::exit(1);  // leaves every loop that is running
    });
    watchdog_->start(seconds * 1000);
}

// Deleting the timer stops it, so it cannot fail a later test.
ModalScript::~ModalScript() { delete watchdog_; }
