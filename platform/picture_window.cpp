#include "picture_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>

#include "placement.h"
#include "trace.h"

namespace {

ObserverList<void(PictureWindow&)>& shown_observers() {
    static ObserverList<void(PictureWindow&)> observers;
    return observers;
}

ObserverList<void(PictureWindow&)>& first_paint_observers() {
    static ObserverList<void(PictureWindow&)> observers;
    return observers;
}

class PictureWidget;

}  // namespace

struct PictureWindow::Impl {
    PictureWindow* self = nullptr;
    WindowSpec spec;
    WindowProcedure procedure;
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<QMenu> menu;
    std::map<int, QAction*> actions;
    std::map<int, std::unique_ptr<QTimer>> timers;
    QImage picture;
    bool destroyed = false;
    bool painted = false;

    bool deliver(const WindowEvent& event) { return procedure(*self, event); }
};

namespace {

class PictureWidget : public QWidget {
public:
    explicit PictureWidget(PictureWindow::Impl& impl) : impl_(impl) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect area = event->rect() & impl_.picture.rect();
        if (!area.isEmpty()) painter.drawImage(area.topLeft(), impl_.picture, area);
        if (!impl_.painted) {
            impl_.painted = true;
            first_paint_observers().notify(*impl_.self);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        if (event->button() == Qt::LeftButton) impl_.deliver({WindowEventKind::left_button, 0, at.x(), at.y()});
        if (event->button() == Qt::RightButton) impl_.deliver({WindowEventKind::right_button, 0, at.x(), at.y()});
    }
    void closeEvent(QCloseEvent* event) override {
        // The window system ends the window: the same steps as Destroy.
        event->accept();
        impl_.self->destroy();
    }

private:
    PictureWindow::Impl& impl_;
};

}  // namespace

PictureWindow::PictureWindow(WindowSpec spec, WindowProcedure procedure) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->spec = std::move(spec);
    impl_->procedure = std::move(procedure);
    auto widget = std::make_unique<PictureWidget>(*impl_);
    widget->setObjectName(QString::fromStdString(impl_->spec.class_name));
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (impl_->spec.minimise_box) flags |= Qt::WindowMinimizeButtonHint;
    if (impl_->spec.close_box) flags |= Qt::WindowCloseButtonHint;
    widget->setWindowFlags(flags);
    widget->setWindowTitle(QString::fromStdString(impl_->spec.caption));
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));  // the light grey class background
    widget->setPalette(palette);
    widget->setFixedSize(impl_->spec.width, impl_->spec.height);
    if (impl_->spec.position) widget->move(impl_->spec.position->first, impl_->spec.position->second);
    impl_->widget = std::move(widget);

    impl_->menu = std::make_unique<QMenu>();
    for (const MenuItem& item : impl_->spec.menu) {
        if (item.id == 0) {
            impl_->menu->addSeparator();
            continue;
        }
        QAction* action = impl_->menu->addAction(QString::fromStdString(item.text));
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, [this, id] {
            // The menu has closed by now; the command arrives after it, as a posted message would.
            QTimer::singleShot(0, impl_->widget.get(), [this, id] {
                if (!impl_->destroyed) send_command(id);
            });
        });
        impl_->actions[id] = action;
    }
}

PictureWindow::~PictureWindow() {
    impl_->timers.clear();
    impl_->menu.reset();
    impl_->destroyed = true;
}

void PictureWindow::show() {
    QWidget& widget = *impl_->widget;
    widget.show();
    if (impl_->spec.outer_size) {
        // The frame is known once the window system has the window.
        const QRect frame = widget.frameGeometry(), client = widget.geometry();
        const int across = frame.width() - client.width(), down = frame.height() - client.height();
        if (across > 0 || down > 0)
            widget.setFixedSize(std::max(1, impl_->spec.width - across), std::max(1, impl_->spec.height - down));
    }
    keep_inside_screen(&widget);
    trace("window " + impl_->spec.class_name + " shown: " + impl_->spec.caption + " " +
          std::to_string(impl_->spec.width) + "x" + std::to_string(impl_->spec.height));
    shown_observers().notify(*this);
}

const WindowSpec& PictureWindow::spec() const { return impl_->spec; }

void PictureWindow::set_caption(std::string_view caption) {
    impl_->widget->setWindowTitle(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
}

std::string PictureWindow::caption() const { return impl_->widget->windowTitle().toStdString(); }

void PictureWindow::set_picture(std::span<const std::uint8_t> pixels, int width, int height, int stride) {
    // Held in the window system's own pixel format, so that painting is a
    // plain block copy with no conversion.
    if (impl_->picture.width() != width || impl_->picture.height() != height)
        impl_->picture = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = pixels.data() + std::size_t(y) * std::size_t(stride);
        auto* target = reinterpret_cast<QRgb*>(impl_->picture.scanLine(y));
        for (int x = 0; x < width; ++x) target[x] = 0xFF000000u | (QRgb(source[x]) * 0x010101u);
    }
    impl_->widget->update();
}

void PictureWindow::repaint_now() { impl_->widget->repaint(); }

int PictureWindow::shown_value(int x, int y) const { return qRed(impl_->picture.pixel(x, y)); }

void PictureWindow::open_popup_menu(int x, int y) {
    impl_->menu->popup(impl_->widget->mapToGlobal(QPoint(x, y)));
}

bool PictureWindow::popup_menu_open() const { return impl_->menu->isVisible(); }
QWidget* PictureWindow::popup_menu_widget() const { return impl_->menu.get(); }

void PictureWindow::choose_menu_item(int id) {
    if (auto found = impl_->actions.find(id); found != impl_->actions.end()) {
        impl_->menu->hide();
        found->second->trigger();
    }
}

void PictureWindow::copy_to_clipboard() {
    QList<QRgb> greys;
    for (int g = 0; g < 256; ++g) greys.push_back(qRgb(g, g, g));
    QImage indexed(impl_->picture.width(), impl_->picture.height(), QImage::Format_Indexed8);
    indexed.setColorTable(greys);
    for (int y = 0; y < indexed.height(); ++y) {
        const auto* shown = reinterpret_cast<const QRgb*>(impl_->picture.constScanLine(y));
        std::uint8_t* target = indexed.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x) target[x] = std::uint8_t(qRed(shown[x]));
    }
    QApplication::clipboard()->setImage(indexed);
}

bool PictureWindow::send_command(int id) { return impl_->deliver({WindowEventKind::command, id}); }
void PictureWindow::press_left(int x, int y) { impl_->deliver({WindowEventKind::left_button, 0, x, y}); }
void PictureWindow::press_right(int x, int y) { impl_->deliver({WindowEventKind::right_button, 0, x, y}); }

void PictureWindow::destroy() {
    if (impl_->destroyed) return;
    impl_->destroyed = true;
    for (auto& [id, timer] : impl_->timers) timer->stop();
    impl_->menu->hide();
    impl_->deliver({WindowEventKind::destroy});
    impl_->widget->hide();
}

bool PictureWindow::destroyed() const { return impl_->destroyed; }

std::pair<int, int> PictureWindow::outer_position() const {
    const QRect frame = impl_->widget->frameGeometry();
    return {frame.x(), frame.y()};
}

std::pair<int, int> PictureWindow::client_size() const {
    return {impl_->widget->width(), impl_->widget->height()};
}

bool PictureWindow::active() const { return impl_->widget->isActiveWindow(); }

void PictureWindow::start_timer(int id, int milliseconds) {
    auto& timer = impl_->timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { impl_->deliver({WindowEventKind::timer, id}); });
    }
    timer->start(milliseconds);
}

void PictureWindow::stop_timer(int id) {
    if (auto found = impl_->timers.find(id); found != impl_->timers.end()) found->second->stop();
}

QWidget* PictureWindow::widget() const { return impl_->widget.get(); }

// Posted like a quit message: the loop ends once the events before it are done,
// also when the loop has not started yet.
void post_quit() { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); }

Subscription subscribe_window_shown(std::function<void(PictureWindow&)> observer) {
    return shown_observers().subscribe(std::move(observer));
}

Subscription subscribe_first_paint(std::function<void(PictureWindow&)> observer) {
    return first_paint_observers().subscribe(std::move(observer));
}
