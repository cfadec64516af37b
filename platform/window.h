// Anything on the screen that can own a box or a dialog.
#pragma once

class QWidget;

class Window {
public:
    virtual ~Window() = default;
    virtual QWidget* widget() const = 0;
};
