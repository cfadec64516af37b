/*
 * Shows a grey picture in a Qt widget and passes clicks, commands, timer ticks and the window's
 * end to a procedure. The inner widget turns Qt events into calls on the window, which change the
 * zoom, pan or picture in the shared Impl, mark the cached view stale and ask for an update. The
 * next paint rebuilds that view from the picture's bytes and copies the exposed part to the
 * screen. Layout sizes are logical pixels while the pan and the cached view count device pixels,
 * so the device ratio is applied wherever the two meet.
 */
#include "picture_window.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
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
#include <cmath>
#include <cstring>
#include <map>

#include "placement.h"
#include "trace.h"

namespace {

// A local static is built on first use, so subscribing works even during static initialisation.
// The list is shared by all picture windows.
ObserverList<void(PictureWindow&)>& shown_observers() {
    static ObserverList<void(PictureWindow&)> observers;
    return observers;
}

ObserverList<void(PictureWindow&)>& first_paint_observers() {
    static ObserverList<void(PictureWindow&)> observers;
    return observers;
}

}  // namespace

// Qt shows the text after the tab in the menu's shortcut column without binding a key. The keys
// are handled in keyPressEvent, so the two must be kept in step.
std::vector<MenuItem> zoom_menu_items() {
    return {{0, ""},
            {zoom_in_command, "Zoom In\t+"},
            {zoom_out_command, "Zoom Out\t-"},
            {actual_size_command, "Actual Size\t1"},
            {fit_to_screen_command, "Fit to Screen\t0"}};
}

// The state shared by the window and its widget. The widget keeps a reference to it, so it must
// stay at one address, which the window's unique_ptr ensures. Members die in reverse order: timers
// and menu before the widget, and the scroll bars with the widget as its children.
struct PictureWindow::Impl {
    PictureWindow* self = nullptr;
    WindowSpec spec;
    WindowProcedure procedure;
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<QMenu> menu;
    std::map<int, QAction*> actions;
    std::map<int, std::unique_ptr<QTimer>> timers;
    std::string caption;  // without the zoom's suffix

    // The picture, held once: its own copy or the caller's bytes.
    std::vector<std::uint8_t> own;
    // Points into own or into the caller's memory, and row y starts at y * stride. The bytes are
    // as given, and the table is applied when they are shown.
    std::span<const std::uint8_t> pixels;
    Extent picture;
    int stride = 0;
    DisplayTable table{};

    Zoom zoom;
    Extent pan;  // device pixels
    ZoomLayout layout;
    QScrollBar* horizontal = nullptr;  // children of the widget
    QScrollBar* vertical = nullptr;
    // Kept between paints, so exposing a part of the window or moving the cursor costs no new
    // conversion.
    QImage view;  // what the view shows, device pixels; rebuilt when stale
    bool view_stale = true;
    std::optional<QPoint> drag_from;  // the middle button's press
    // The pan at the moment of the press, from which a drag is measured.
    Extent drag_pan;
    std::optional<QPointF> cursor;  // over the client area

    std::function<void()> view_changed;
    bool zooming = false;  // inside set_zoom: its own pan is no change of its own

    bool destroyed = false;
    bool painted = false;

    bool deliver(const WindowEvent& event) { return procedure(*self, event); }
    double ratio() const { return widget->devicePixelRatioF(); }
    // A window that does not zoom paints its picture in logical pixels and
    // leaves the scaling to the window system, as it always did.
    double paint_ratio() const { return spec.zoomable ? ratio() : 1.0; }
    // Rounds up so that a fractional ratio leaves no uncovered strip: 101 logical pixels at 1.5
    // are 151.5, hence 152 device pixels.
    Extent view_device() const {
        return {int(std::ceil(layout.view.width * paint_ratio())), int(std::ceil(layout.view.height * paint_ratio()))};
    }
    Extent room() const;
    void lay_out();
    void rebuild_view();
    void write_values(QImage& image, const DeviceScale& scale) const;
    void paint_readout(QPainter& painter) const;
    void update_caption();
    bool zoom_command(int id);
};

namespace {

int scroll_bar_thickness(const QWidget& widget) { return widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// The widget holds no state of its own. It translates Qt's events, and what it learns goes into
// the Impl or through the window's public methods.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(PictureWindow::Impl& impl) : impl_(impl) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // Rebuilding waits for the paint, so several changes before it cost one rebuild.
        if (impl_.view_stale) impl_.rebuild_view();
        // The target is in logical pixels and the source in the image's device pixels: at ratio 2
        // an exposed area starting at 10 is read from 20.
        const QRect shown = QRect(QPoint(0, 0), impl_.view.deviceIndependentSize().toSize());
        const QRect area = event->rect() & shown;
        if (!area.isEmpty()) painter.drawImage(area, impl_.view, QRectF(area.topLeft() * impl_.view.devicePixelRatio(),
                                                                           area.size() * impl_.view.devicePixelRatio()));
        // The widget is marked opaque, so Qt does not erase it first. What the image does not
        // cover has to be filled here.
        const QRegion rest = QRegion(event->rect()) - QRegion(shown);
        for (const QRect& r : rest) painter.fillRect(r, palette().color(QPalette::Window));
        if (impl_.spec.zoomable) impl_.paint_readout(painter);
        if (!impl_.painted) {
            // Set before the observers run, so a repaint caused by one of them does not announce a
            // first paint again.
            impl_.painted = true;
            first_paint_observers().notify(*impl_.self);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // Left and right presses go to the procedure in any window, while the middle button is
        // kept for panning a zoomable one.
        if (event->button() == Qt::LeftButton) impl_.deliver({WindowEventKind::left_button, 0, at.x(), at.y()});
        if (event->button() == Qt::RightButton) impl_.deliver({WindowEventKind::right_button, 0, at.x(), at.y()});
        if (event->button() == Qt::MiddleButton && impl_.spec.zoomable) {
            impl_.drag_from = at;
            impl_.drag_pan = impl_.pan;
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) impl_.drag_from.reset();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!impl_.spec.zoomable) return;
        impl_.cursor = event->position();
        if (impl_.drag_from && (event->buttons() & Qt::MiddleButton)) {
            // Measured from the press rather than from the last move, so rounding does not add up.
            // At ratio 1.5 a move of 10 to the right lowers the pan by 15, and the picture follows
            // the hand.
            const QPoint moved = event->position().toPoint() - *impl_.drag_from;
            const double r = impl_.ratio();
            impl_.self->set_pan({impl_.drag_pan.width - int(std::lround(moved.x() * r)),
                                 impl_.drag_pan.height - int(std::lround(moved.y() * r))});
        }
        // Repaints for the read-out even when nothing is dragged. The view is not marked stale, so
        // the cached image is used again.
        update();
    }
    void leaveEvent(QEvent*) override {
        impl_.cursor.reset();
        update();
    }
    void wheelEvent(QWheelEvent* event) override {
        if (!impl_.spec.zoomable) return;
        // Qt reports 120 for one notch of a common wheel. A delta of 240 makes two notches, and
        // less than 120 in either direction makes none.
        const int notches = event->angleDelta().y() / 120;
        if (notches == 0) return;
        if (event->modifiers() & Qt::ControlModifier) {
            const PictureWindow& window = *impl_.self;
            Zoom zoom = window.zoom();
            // The steps are worked out on a local value and applied once, so a fast turn causes a
            // single new layout.
            for (int n = 0; n < std::abs(notches); ++n)
                zoom = notches > 0 ? zoom_in(zoom) : zoom_out(zoom, impl_.picture, impl_.room(), impl_.ratio());
            impl_.self->set_zoom(zoom, std::make_pair(event->position().x(), event->position().y()));
        } else {
            const Extent pan = impl_.pan;
            // Three single steps of the scroll bars a notch, in device pixels: with cells of 4
            // that is 3 * 4 * 8 = 96. Turning the wheel up lowers the pan, towards the top or,
            // with Shift, the left.
            const int by = notches * 3 * device_scale(impl_.zoom, impl_.ratio()).cell * 8;
            if (event->modifiers() & Qt::ShiftModifier) impl_.self->set_pan({pan.width - by, pan.height});
            else impl_.self->set_pan({pan.width, pan.height - by});
        }
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (impl_.spec.zoomable) {
            int id = 0;
            switch (event->key()) {
                case Qt::Key_Plus: case Qt::Key_Equal: id = zoom_in_command; break;
                case Qt::Key_Minus: id = zoom_out_command; break;
                case Qt::Key_1: id = actual_size_command; break;
                case Qt::Key_0: id = fit_to_screen_command; break;
                default: break;
            }
            // Keys that are no zoom command fall through to QWidget, which lets them travel on to
            // a parent.
            if (id != 0 && impl_.zoom_command(id)) return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // The window system ends the window: the same steps as Destroy.
        event->accept();
        impl_.self->destroy();
    }

private:
    PictureWindow::Impl& impl_;
};

// Stands in when the caller gives no table, so painting and copying need no special case.
DisplayTable identity_table() {
    DisplayTable table{};
    for (int v = 0; v < 256; ++v) table[std::size_t(v)] = std::uint8_t(v);
    return table;
}

}  // namespace

Extent PictureWindow::Impl::room() const {
    // The available area less the window system's frame around the client area.
    const Box area = available_area(widget.get());
    // A window not yet visible has no dependable frame size, so none is subtracted. show() lays
    // out again once it has one.
    int across = 0, down = 0;
    if (widget->isVisible()) {
        const QRect frame = widget->frameGeometry(), client = widget->geometry();
        across = frame.width() - client.width(), down = frame.height() - client.height();
    }
    return {std::max(1, area.width - across), std::max(1, area.height - down)};
}

// Fits the window, the pan and the scroll bars to the current picture and zoom. Called after any
// of these inputs changes: a new picture size, a new zoom, or the frame becoming known.
void PictureWindow::Impl::lay_out() {
    if (!spec.zoomable || picture.width == 0) {
        // Without zooming, or before there is a picture, the view is simply the specified client
        // area and the bars are left alone.
        layout = {{spec.width, spec.height}, {spec.width, spec.height}, false, false};
        view_stale = true;
        widget->update();
        return;
    }
    const int bar = scroll_bar_thickness(*widget);
    layout = zoom_layout(picture, zoom, room(), ratio(), bar);
    widget->setFixedSize(layout.client.width, layout.client.height);
    // The layout must be set before this line, because view_device() reads it. A pan that suited
    // the old size may now lie past the picture's edge.
    pan = clamp_pan(pan, picture, zoom, view_device(), ratio());
    const Extent most = largest_pan(picture, zoom, view_device(), ratio());
    const double r = ratio();
    // The bars count device pixels; a page is the view.
    const QSignalBlocker hold_h(horizontal), hold_v(vertical);
    horizontal->setVisible(layout.horizontal_bar);
    vertical->setVisible(layout.vertical_bar);
    horizontal->setGeometry(0, layout.view.height, layout.view.width, bar);
    vertical->setGeometry(layout.view.width, 0, bar, layout.view.height);
    // The range ends at the largest pan, so a bar's value is the pan itself and needs no
    // conversion.
    horizontal->setRange(0, most.width);
    vertical->setRange(0, most.height);
    horizontal->setPageStep(int(layout.view.width * r));
    vertical->setPageStep(int(layout.view.height * r));
    horizontal->setSingleStep(device_scale(zoom, r).cell * 8);
    vertical->setSingleStep(device_scale(zoom, r).cell * 8);
    horizontal->setValue(pan.width);
    vertical->setValue(pan.height);
    view_stale = true;
    widget->update();
    if (widget->isVisible()) keep_inside_screen(widget.get());
}

// Converts the visible part of the picture into the cached image, one device row at a time. Raw
// bytes are gathered into samples, reduced if need be, and the table then gives the greys. A cell
// is the side of a sample on the screen, and a step is the number of picture pixels it spans.
void PictureWindow::Impl::rebuild_view() {
    view_stale = false;
    const double r = paint_ratio();
    const Extent size = view_device();
    // The image is allocated anew when the size changes, and otherwise its memory is used again. A
    // side of 0 is raised to 1, since QImage makes a null image of an empty size.
    if (view.width() != size.width || view.height() != size.height)
        view = QImage(std::max(1, size.width), std::max(1, size.height), QImage::Format_RGB32);
    view.setDevicePixelRatio(r);
    const QRgb background = widget->palette().color(QPalette::Window).rgb();
    if (picture.width == 0) {
        view.fill(background);
        return;
    }
    const DeviceScale scale = spec.zoomable ? device_scale(zoom, r) : DeviceScale{};
    const Extent at = spec.zoomable ? pan : Extent{};
    // Rounded up so that a partial last block still gets a sample: 10 pixels at step 4 make 3
    // samples, the last standing for 2 pixels.
    const int columns = (picture.width + scale.step - 1) / scale.step;  // samples across and down
    const int rows = (picture.height + scale.step - 1) / scale.step;
    // The first visible sample and how much of it is cut off on the left: a pan of 37 with cells
    // of 16 gives sample 2, cut by 5.
    const int first = at.width / scale.cell, offset = at.width % scale.cell;
    // The samples the view touches, partial ones included. With an offset of 5, a width of 100 and
    // cells of 16 that is 120 / 16 = 7, limited to those left in the row.
    const int count = std::clamp((offset + size.width + scale.cell - 1) / scale.cell, 0, std::max(0, columns - first));
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(count));
    int sample_row = -1;
    for (int y = 0; y < view.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(view.scanLine(y));
        const int row = (at.height + y) / scale.cell;
        if (row >= rows) {
            std::fill(line, line + view.width(), background);
            continue;
        }
        // An enlarged sample covers several device rows. Their first one is computed and the
        // others copy the line above, so cells of 16 save 15 conversions out of 16.
        if (row == sample_row) {
            std::memcpy(line, view.constScanLine(y - 1), std::size_t(view.bytesPerLine()));
            continue;
        }
        sample_row = row;
        if (count == 0) {
            std::fill(line, line + view.width(), background);
            continue;
        }
        // Unreduced rows are copied straight from the picture, since a sample is then one pixel
        // and first is a column number.
        if (scale.step == 1)
            std::memcpy(samples.data(), pixels.data() + std::size_t(row) * std::size_t(stride) + std::size_t(first),
                        samples.size());
        else
            reduce_row(pixels, stride, picture, scale.step, row, first, samples);
        for (int x = 0; x < view.width(); ++x) {
            const int k = (offset + x) / scale.cell;
            // The multiplication repeats the grey in red, green and blue: 200 is 0xC8 and becomes
            // 0xFFC8C8C8. Columns past the last sample get the background.
            line[x] = k < count ? 0xFF000000u | (QRgb(table[samples[std::size_t(k)]]) * 0x010101u) : background;
        }
    }
    // Written into the cached image after the greys, so the numbers are drawn once a rebuild and
    // not at every paint.
    if (spec.zoomable && zoom.enlarge >= values_from_enlargement) write_values(view, scale);
}

// Sample and pixel numbers are taken as the same here, so it serves enlarged views. The number
// written is the stored byte, while the text colour follows the grey that the table shows for it.
void PictureWindow::Impl::write_values(QImage& image, const DeviceScale& scale) const {
    // Each pixel's value centred in its square, black on light greys and white on dark ones.
    QPainter painter(&image);
    const double r = image.devicePixelRatio();
    const double cell = scale.cell / r;  // logical
    QFont font = widget->font();
    // The text takes 45 percent of the cell, but at least 7 pixels: a logical cell of 32 gives 14.
    font.setPixelSize(std::max(7, int(cell * 0.45)));
    painter.setFont(font);
    const int first_x = pan.width / scale.cell, first_y = pan.height / scale.cell;
    // The last column that is visible even in part, inclusive, kept within the picture.
    const int last_x = std::min(picture.width - 1, (pan.width + image.width() - 1) / scale.cell);
    const int last_y = std::min(picture.height - 1, (pan.height + image.height() - 1) / scale.cell);
    for (int py = first_y; py <= last_y; ++py) {
        const std::uint8_t* row = pixels.data() + std::size_t(py) * std::size_t(stride);
        for (int px = first_x; px <= last_x; ++px) {
            // Partly hidden squares begin outside the image: with a pan of 37 and cells of 16,
            // pixel 2 starts at 32 - 37 = -5 device pixels. The painter clips it and the number
            // stays centred in the whole square.
            const QRectF square((px * scale.cell - pan.width) / r, (py * scale.cell - pan.height) / r, cell, cell);
            painter.setPen(table[row[px]] >= 128 ? Qt::black : Qt::white);
            painter.drawText(square, Qt::AlignCenter, QString::number(row[px]));
        }
    }
}

// Drawn on the widget over the cached view, so a moving cursor does not force a rebuild and the
// old text vanishes with the next paint.
void PictureWindow::Impl::paint_readout(QPainter& painter) const {
    const std::string text = self->readout();
    if (text.empty()) return;
    const QString line = QString::fromStdString(text);
    const QFontMetrics metrics(widget->font());
    const QRect box(0, layout.view.height - metrics.height() - 4, metrics.horizontalAdvance(line) + 8,
                    metrics.height() + 4);
    painter.fillRect(box, QColor(255, 255, 224));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, line);
}

void PictureWindow::Impl::update_caption() {
    // Built from the bare caption, so suffixes do not pile up as the zoom changes.
    const std::string shown = spec.zoomable ? caption + zoom_caption_suffix(zoom) : caption;
    widget->setWindowTitle(QString::fromStdString(shown));
}

// Returns whether the command was used up here. A false answer, for other ids or a window that
// does not zoom, lets send_command pass it to the procedure and a key go to QWidget.
bool PictureWindow::Impl::zoom_command(int id) {
    if (!spec.zoomable) return false;
    const double r = ratio();
    if (id == zoom_in_command) self->set_zoom(zoom_in(zoom));
    else if (id == zoom_out_command) self->set_zoom(zoom_out(zoom, picture, room(), r));
    else if (id == actual_size_command) self->set_zoom({1, 1});
    else if (id == fit_to_screen_command) self->set_zoom(fitting_zoom(picture, room(), r));
    else return false;
    return true;
}

// The Impl is filled before the widget is made, because the widget's handlers read it. The
// connections below capture this, which is sound because the window can be neither copied nor
// moved.
PictureWindow::PictureWindow(WindowSpec spec, WindowProcedure procedure) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->spec = std::move(spec);
    impl_->procedure = std::move(procedure);
    impl_->caption = impl_->spec.caption;
    impl_->table = identity_table();
    auto widget = std::make_unique<PictureWidget>(*impl_);
    widget->setObjectName(QString::fromStdString(impl_->spec.class_name));
    // CustomizeWindowHint turns off the default title bar buttons, so minimise and close appear
    // when the specification asks for them.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (impl_->spec.minimise_box) flags |= Qt::WindowMinimizeButtonHint;
    if (impl_->spec.close_box) flags |= Qt::WindowCloseButtonHint;
    widget->setWindowFlags(flags);
    widget->setWindowTitle(QString::fromStdString(impl_->spec.caption));
    // Keeps Qt from erasing before a paint, which avoids flicker. In return paintEvent has to
    // cover the whole exposed area.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));  // the light grey class background
    widget->setPalette(palette);
    widget->setFixedSize(impl_->spec.width, impl_->spec.height);
    if (impl_->spec.position) widget->move(impl_->spec.position->first, impl_->spec.position->second);
    if (impl_->spec.zoomable) {
        // Without tracking, Qt reports moves only while a button is held, and the read-out could
        // not follow a hovering cursor.
        widget->setMouseTracking(true);
        widget->setFocusPolicy(Qt::StrongFocus);
        impl_->horizontal = new QScrollBar(Qt::Horizontal, widget.get());
        impl_->vertical = new QScrollBar(Qt::Vertical, widget.get());
        for (QScrollBar* bar : {impl_->horizontal, impl_->vertical}) {
            bar->setFocusPolicy(Qt::NoFocus);  // the keys stay with the window
            bar->hide();
        }
        // A bar changes its own axis and keeps the other. set_pan writes the values back with
        // signals blocked, so this does not call itself in a loop.
        QObject::connect(impl_->horizontal, &QScrollBar::valueChanged,
                         [this](int value) { set_pan({value, impl_->pan.height}); });
        QObject::connect(impl_->vertical, &QScrollBar::valueChanged,
                         [this](int value) { set_pan({impl_->pan.width, value}); });
    }
    // A usable layout from the start, since the view size may be asked for before any picture is
    // set.
    impl_->layout = {{impl_->spec.width, impl_->spec.height}, {impl_->spec.width, impl_->spec.height}, false, false};
    impl_->widget = std::move(widget);

    impl_->menu = std::make_unique<QMenu>();
    for (const MenuItem& item : impl_->spec.menu) {
        if (item.id == 0) {
            impl_->menu->addSeparator();
            continue;
        }
        QAction* action = impl_->menu->addAction(QString::fromStdString(item.text));
        action->setCheckable(item.checkable);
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
    // Timers and menu go while the rest is intact, so no tick or menu choice can reach a window
    // that is half gone.
    impl_->timers.clear();
    impl_->menu.reset();
    impl_->destroyed = true;
}

// The order matters: the window is shown first so that its frame can be measured, then sized and
// laid out, then moved onto the screen. Observers come last and see the final geometry.
void PictureWindow::show() {
    QWidget& widget = *impl_->widget;
    widget.show();
    if (impl_->spec.outer_size) {
        // The frame is known once the window system has the window.
        const QRect frame = widget.frameGeometry(), client = widget.geometry();
        const int across = frame.width() - client.width(), down = frame.height() - client.height();
        // Qt sizes the client area, so the frame is taken off: an outer width of 400 with a frame
        // adding 10 leaves 390. With no frame reported, the size stays as it is.
        if (across > 0 || down > 0)
            widget.setFixedSize(std::max(1, impl_->spec.width - across), std::max(1, impl_->spec.height - down));
    }
    if (impl_->spec.zoomable && impl_->picture.width > 0) {
        // Known now that the frame is: a picture larger than the screen opens reduced to fit.
        const Zoom fit = fitting_reduction(impl_->picture, impl_->room(), impl_->ratio());
        // Applies while the zoom still has its starting value, so a zoom chosen before the window
        // was shown is kept.
        if (fit.reduce > 1 && impl_->zoom == Zoom{}) impl_->zoom = fit;
        impl_->lay_out();
        impl_->update_caption();
    }
    keep_inside_screen(&widget);
    trace("window " + impl_->spec.class_name + " shown: " + caption() + " " + std::to_string(widget.width()) + "x" +
          std::to_string(widget.height()));
    shown_observers().notify(*this);
}

const WindowSpec& PictureWindow::spec() const { return impl_->spec; }

void PictureWindow::set_caption(std::string_view caption) {
    impl_->caption = std::string(caption);
    impl_->update_caption();
}

std::string PictureWindow::caption() const { return impl_->widget->windowTitle().toStdString(); }

void PictureWindow::set_picture(std::span<const std::uint8_t> pixels, int width, int height, int stride,
                                const DisplayTable* table) {
    // Rows are packed without gaps, so the copy's stride is its width. The copy is complete before
    // own is replaced, so the source may lie in the picture held until now.
    std::vector<std::uint8_t> copy(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(copy.data() + std::size_t(y) * std::size_t(width), pixels.data() + std::size_t(y) * std::size_t(stride),
                    std::size_t(width));
    impl_->own = std::move(copy);
    show_borrowed_picture(impl_->own, width, height, width, table);
}

void PictureWindow::show_borrowed_picture(std::span<const std::uint8_t> pixels, int width, int height, int stride,
                                          const DisplayTable* table) {
    // Swapping with an empty vector frees the memory of an earlier copy, which clear() need not
    // do. The comparison spares the copy that set_picture has just stored.
    if (pixels.data() != impl_->own.data()) std::vector<std::uint8_t>().swap(impl_->own);
    // A picture of the same size keeps the layout, zoom and pan, so a sequence of equal frames
    // costs no more than repainting.
    const bool resized = Extent{width, height} != impl_->picture;
    impl_->pixels = pixels;
    impl_->picture = {width, height};
    impl_->stride = stride;
    impl_->table = table ? *table : identity_table();
    if (resized) impl_->lay_out();
    impl_->view_stale = true;
    impl_->widget->update();
}

// Unlike update(), repaint() runs the paint event before returning, without waiting for the event
// loop.
void PictureWindow::repaint_now() { impl_->widget->repaint(); }

// The position is not checked: x and y must lie inside the picture, and a picture must have been
// set.
int PictureWindow::shown_value(int x, int y) const {
    return impl_->table[impl_->pixels[std::size_t(y) * std::size_t(impl_->stride) + std::size_t(x)]];
}

Zoom PictureWindow::zoom() const { return impl_->zoom; }

// Finds the picture pixel under the anchor at the old zoom, lays the window out at the new one,
// then pans so that this pixel is under the anchor again. The layout has to come before the pan,
// which is clamped to the new view size.
void PictureWindow::set_zoom(Zoom zoom, std::optional<std::pair<double, double>> about) {
    Impl& d = *impl_;
    if (!d.spec.zoomable || d.picture.width == 0) return;
    const double r = d.ratio();
    // Reads the layout when it is called, so the second call, after lay_out, gives the centre of
    // the resized view.
    const auto centre = [&d] { return std::make_pair(d.layout.view.width / 2.0, d.layout.view.height / 2.0); };
    const auto [x, y] = about.value_or(centre());
    // The pixel under the anchor, clamped to the picture so that an anchor beside it still holds.
    const DeviceScale before = device_scale(d.zoom, r);
    const int dx = int(std::floor(x * r)) + d.pan.width, dy = int(std::floor(y * r)) + d.pan.height;
    // Dividing by the cell gives the sample and multiplying by the step its first pixel. At device
    // position 60, cells of 4 with step 1 give pixel 15, and cells of 1 with step 4 give pixel
    // 240.
    const PicturePoint point{std::clamp(dx / before.cell * before.step, 0, d.picture.width - 1),
                             std::clamp(dy / before.cell * before.step, 0, d.picture.height - 1)};
    d.zoom = zoom;
    d.lay_out();
    // The cursor's pixel stays under the cursor; without one, the centre's
    // pixel goes to the centre of the window at its new size.
    const auto [tx, ty] = about.value_or(centre());
    d.zooming = true;
    set_pan(pan_keeping(point, tx, ty, zoom, r));
    d.zooming = false;
    d.update_caption();
    // Called here once, even if the pan stayed the same. The flag kept set_pan from reporting a
    // change while the caption was still the old one.
    if (d.view_changed) d.view_changed();
    trace("window " + d.spec.class_name + " zoom " + std::to_string(zoom.enlarge) + ":" + std::to_string(zoom.reduce) +
          " " + std::to_string(d.layout.client.width) + "x" + std::to_string(d.layout.client.height));
}

Extent PictureWindow::pan() const { return impl_->pan; }

// The common path for dragging, the wheel, the scroll bars and zooming. Any value may be passed,
// as it is clamped to what the picture and view allow.
void PictureWindow::set_pan(Extent pan) {
    Impl& d = *impl_;
    const Extent kept = clamp_pan(pan, d.picture, d.zoom, d.view_device(), d.ratio());
    // Pushing against an edge ends here, without a repaint or a call to the observer.
    if (kept == d.pan) return;
    d.pan = kept;
    // The bars exist in zoomable windows only. Their signals are blocked because the new pan is
    // already stored.
    if (d.horizontal) {
        const QSignalBlocker hold_h(d.horizontal), hold_v(d.vertical);
        d.horizontal->setValue(kept.width);
        d.vertical->setValue(kept.height);
    }
    d.view_stale = true;
    d.widget->update();
    if (d.view_changed && !d.zooming) d.view_changed();
}

double PictureWindow::device_pixel_ratio() const { return impl_->ratio(); }

Extent PictureWindow::view_size() const { return impl_->layout.view; }

std::optional<PicturePoint> PictureWindow::picture_pixel_at(double x, double y) const {
    const Impl& d = *impl_;
    // Positions to the right of the view or below it belong to the scroll bars or the empty area
    // and have no pixel.
    if (x >= d.layout.view.width || y >= d.layout.view.height) return std::nullopt;
    const Zoom zoom = d.spec.zoomable ? d.zoom : Zoom{};
    // The leading colons pick the free function, which the member of the same name would otherwise
    // hide.
    return ::picture_pixel_at(x, y, zoom, d.spec.zoomable ? d.pan : Extent{}, d.picture, d.ratio());
}

// There is room for one observer: a second call replaces the first, and an empty function ends the
// calls.
void PictureWindow::on_view_changed(std::function<void()> observer) { impl_->view_changed = std::move(observer); }

void PictureWindow::set_checked(int id, bool checked) {
    if (auto found = impl_->actions.find(id); found != impl_->actions.end()) found->second->setChecked(checked);
}

std::string PictureWindow::readout() const {
    if (!impl_->cursor) return "";
    const auto point = picture_pixel_at(impl_->cursor->x(), impl_->cursor->y());
    if (!point) return "";
    // The stored byte, not the grey shown through the table, so it can differ from shown_value at
    // the same place.
    const int value = impl_->pixels[std::size_t(point->y) * std::size_t(impl_->stride) + std::size_t(point->x)];
    return "x " + std::to_string(point->x) + "  y " + std::to_string(point->y) + "  grey " + std::to_string(value);
}

void PictureWindow::open_popup_menu(int x, int y) {
    // popup() returns at once, unlike exec(), so the choice arrives later through the action's
    // signal.
    impl_->menu->popup(impl_->widget->mapToGlobal(QPoint(x, y)));
}

bool PictureWindow::popup_menu_open() const { return impl_->menu->isVisible(); }
QWidget* PictureWindow::popup_menu_widget() const { return impl_->menu.get(); }

// Triggering the action takes the same route as a click: a checkable item toggles, and the command
// arrives from the event loop rather than within this call. Unknown ids do nothing.
void PictureWindow::choose_menu_item(int id) {
    if (auto found = impl_->actions.find(id); found != impl_->actions.end()) {
        impl_->menu->hide();
        found->second->trigger();
    }
}

void PictureWindow::copy_to_clipboard() {
    QList<QRgb> greys;
    for (int g = 0; g < 256; ++g) greys.push_back(qRgb(g, g, g));
    QImage indexed(impl_->picture.width, impl_->picture.height, QImage::Format_Indexed8);
    indexed.setColorTable(greys);
    // Goes row by row because QImage pads its lines to a multiple of four bytes, while the source
    // has its own stride.
    for (int y = 0; y < indexed.height(); ++y) {
        const std::uint8_t* source = impl_->pixels.data() + std::size_t(y) * std::size_t(impl_->stride);
        std::uint8_t* target = indexed.scanLine(y);
        // The table is applied to the index, and the palette maps index g to grey g, so the copy
        // looks as it does on the screen.
        for (int x = 0; x < indexed.width(); ++x) target[x] = impl_->table[source[x]];
    }
    QApplication::clipboard()->setImage(indexed);
}

// Zoom commands are served first, and the procedure does not see them in a zoomable window. For
// other ids the result is the procedure's answer.
bool PictureWindow::send_command(int id) {
    if (impl_->zoom_command(id)) return true;
    return impl_->deliver({WindowEventKind::command, id});
}
void PictureWindow::press_left(int x, int y) { impl_->deliver({WindowEventKind::left_button, 0, x, y}); }
void PictureWindow::press_right(int x, int y) { impl_->deliver({WindowEventKind::right_button, 0, x, y}); }

void PictureWindow::destroy() {
    if (impl_->destroyed) return;
    // Set before the event is delivered, so a procedure that calls destroy() in reply returns at
    // once and gets no second event.
    impl_->destroyed = true;
    // Stopped but not deleted, because this call may come from the timeout of one of these timers.
    for (auto& [id, timer] : impl_->timers) timer->stop();
    impl_->menu->hide();
    // Delivered before the widget hides, so the procedure can still read the position and size of
    // a visible window.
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
    // Creates an empty entry for a new id. A known id keeps its timer and connection, and start()
    // begins the interval afresh with the new length.
    auto& timer = impl_->timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { impl_->deliver({WindowEventKind::timer, id}); });
    }
    timer->start(milliseconds);
}

void PictureWindow::stop_timer(int id) {
    // The timer stays in the map, ready to be started again under its id.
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
