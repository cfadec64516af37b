#include "rd_plot_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "background_task.h"
#include "file_chooser.h"
#include "help.h"
#include "help_topics.h"
#include "message_box.h"
#include "placement.h"
#include "svg_plot.h"

namespace {

ObserverList<void(RdPlotWindow&)>& ready_observers() {
    static ObserverList<void(RdPlotWindow&)> observers;
    return observers;
}

// Told apart in colour and, for a print in grey, by the marker's shape.
const QColor curve_colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
constexpr int colour_count = int(std::size(curve_colours));
constexpr double marker_radius = 3.5;
constexpr double current_radius = 7.0;
constexpr double pick_distance = 8.0;  // pixels from a marker that still point at it

QColor colour_of(int curve) { return curve_colours[curve % colour_count]; }

void draw_marker(QPainter& painter, QPointF at, int shape, double r) {
    switch (shape % 4) {
        case 0: painter.drawEllipse(at, r, r); break;
        case 1: painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r)); break;
        case 2: painter.drawPolygon(QPolygonF({at + QPointF(0, -r * 1.2), at + QPointF(r * 1.1, r * 0.8),
                                               at + QPointF(-r * 1.1, r * 0.8)})); break;
        default: painter.drawPolygon(QPolygonF({at + QPointF(0, -r * 1.3), at + QPointF(r * 1.3, 0),
                                                at + QPointF(0, r * 1.3), at + QPointF(-r * 1.3, 0)}));
    }
}

// The current run: a ring with a cross, larger than any curve's marker.
void draw_current(QPainter& painter, QPointF at) {
    painter.setPen(QPen(Qt::black, 2.0));
    painter.setBrush(QColor(255, 215, 0));
    painter.drawEllipse(at, current_radius, current_radius);
    painter.drawLine(at + QPointF(-current_radius - 3, 0), at + QPointF(current_radius + 3, 0));
    painter.drawLine(at + QPointF(0, -current_radius - 3), at + QPointF(0, current_radius + 3));
}

std::string lower_extension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string figure(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string psnr_text(double psnr) {
    if (std::isinf(psnr) && psnr > 0) return "PSNR lossless (\xe2\x88\x9e dB)";
    return figure("PSNR %.2f dB", psnr);
}

class PlotWidget;

}  // namespace

std::string rd_point_text(const RdCurveSet& curves, const std::string& label, const RdPoint& point, bool figures_known) {
    std::string text = label + ":";
    if (figures_known) text += " " + (curves.parameter_name.empty() ? std::string("parameter") : curves.parameter_name) +
                               " " + std::to_string(point.parameter);
    text += "   " + figure("%.3f bpp", point.bits_per_pixel);
    if (figures_known) text += "   " + figure("MSE %.2f", point.mse);
    return text + "   " + psnr_text(point.psnr);
}

Plot rd_plot_of(const RdCurveSet& curves, const std::optional<RdCurrentRun>& current) {
    Plot plot;
    plot.title = curves.title;
    plot.x = {curves.x_label.empty() ? "bits per pixel" : curves.x_label, curves.x_log2 ? AxisScale::log2 : AxisScale::linear};
    plot.y = {"PSNR (dB)", AxisScale::linear};
    for (const RdCurve& curve : curves.curves) {
        PlotCurve& line = plot.curves.emplace_back();
        line.label = curve.label;
        for (const RdPoint& point : curve.points) line.points.push_back({point.bits_per_pixel, point.psnr});
    }
    if (current)
        plot.curves.push_back({"current: " + current->label, {{current->point.bits_per_pixel, current->point.psnr}}});
    return plot;
}

struct RdPlotWindow::Impl {
    RdPlotWindow* self = nullptr;
    RdPlotRequest request;
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<QMenu> menu;

    std::shared_ptr<std::atomic<int>> total = std::make_shared<std::atomic<int>>(0);
    int done_seen = 0, total_seen = 0;
    bool computing = false;
    std::optional<RdCurveSet> curves;
    std::optional<Failure> failure;
    std::optional<RdCurrentRun> current;
    std::string hover, readout;
    bool destroyed = false;
    bool help_opened = false;
    std::vector<std::function<void()>> destroyed_observers;
    // Last: it goes first, so that nothing it delivers finds the rest gone.
    BackgroundTask<Result<RdCurveSet>> task;

    QFont font() const { return widget->font(); }
    QSizeF size() const { return QSizeF(widget->size()); }
    std::vector<RdPoint> extra() const { return current ? std::vector<RdPoint>{current->point} : std::vector<RdPoint>{}; }
    PlotMargins margins(const QFontMetricsF& metrics) const;
    RdPlotLayout layout_at(QSizeF size) const;
    void paint(QPainter& painter, QSizeF size) const;
    void paint_plot(QPainter& painter, const RdPlotLayout& layout) const;
    void paint_legend(QPainter& painter, const RdPlotLayout& layout) const;
    void paint_progress(QPainter& painter, QSizeF size) const;
    // The text of the point nearest to (x, y), if one is near enough.
    std::optional<std::string> point_near(QPointF at) const;
    void start();
    void command(int id);
};

namespace {

class PlotWidget : public QWidget {
public:
    explicit PlotWidget(RdPlotWindow::Impl& impl) : impl_(impl) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(320, 240);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        impl_.paint(painter, QSizeF(size()));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const auto text = impl_.point_near(event->position());
        impl_.hover = text.value_or("");
        if (text)
            QToolTip::showText(event->globalPosition().toPoint(), QString::fromStdString(*text), this);
        else
            QToolTip::hideText();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            impl_.readout = impl_.point_near(event->position()).value_or("");
            update();
        }
        if (event->button() == Qt::RightButton) impl_.menu->popup(event->globalPosition().toPoint());
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) return impl_.command(rd_plot_copy_command);
        if (event->matches(QKeySequence::Save)) return impl_.command(rd_plot_save_command);
        if (event->key() == Qt::Key_F1) return impl_.command(rd_plot_help_command);
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();  // the window hides itself and stays for its owner to delete
        impl_.self->destroy();
    }

private:
    RdPlotWindow::Impl& impl_;
};

}  // namespace

PlotMargins RdPlotWindow::Impl::margins(const QFontMetricsF& metrics) const {
    const double line = metrics.height();
    double widest = metrics.horizontalAdvance(QStringLiteral(u"\u221e dB"));
    if (curves) {
        const RdPlotLayout bare(*curves, extra(), 1000, 1000, {});
        for (double tick : bare.y().ticks)
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(tick_text(bare.y(), tick))));
    }
    return {widest + line + 16, line * 1.6 + 8, 24, line * 3.2 + 14};
}

RdPlotLayout RdPlotWindow::Impl::layout_at(QSizeF size) const {
    static const RdCurveSet none;
    return RdPlotLayout(curves ? *curves : none, extra(), size.width(), size.height(), margins(QFontMetricsF(font())));
}

void RdPlotWindow::Impl::paint(QPainter& painter, QSizeF size) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    if (!curves) return paint_progress(painter, size);
    const RdPlotLayout layout = layout_at(size);
    paint_plot(painter, layout);
    paint_legend(painter, layout);
    // The bottom line: the figures of the point clicked last.
    const QFontMetricsF metrics(font());
    const QString line = readout.empty() ? QStringLiteral("Point at a mark for its figures; click to keep them here.")
                                         : QString::fromStdString(readout);
    painter.setPen(readout.empty() ? Qt::gray : Qt::black);
    painter.drawText(QRectF(8, size.height() - metrics.height() - 6, size.width() - 16, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(line, Qt::ElideRight, size.width() - 16));
}

void RdPlotWindow::Impl::paint_progress(QPainter& painter, QSizeF size) const {
    const QFontMetricsF metrics(font());
    QString text;
    if (failure) {
        text = QStringLiteral("The curves could not be computed: ") + QString::fromStdString(failure->text());
    } else if (total_seen > 0) {
        text = QStringLiteral("Computing the curves: %1 of %2 points").arg(done_seen).arg(total_seen);
    } else {
        text = QStringLiteral("Computing the curves...");
    }
    const QRectF text_box(16, size.height() / 2 - metrics.height() * 2, size.width() - 32, metrics.height() * 2);
    painter.setPen(Qt::black);
    painter.drawText(text_box, Qt::AlignCenter | Qt::TextWordWrap, text);
    if (failure || total_seen <= 0) return;
    const QRectF bar(size.width() * 0.2, size.height() / 2 + 4, size.width() * 0.6, metrics.height());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
    painter.fillRect(QRectF(bar.x(), bar.y(), bar.width() * std::min(1.0, double(done_seen) / total_seen), bar.height()),
                     curve_colours[0]);
}

void RdPlotWindow::Impl::paint_plot(QPainter& painter, const RdPlotLayout& layout) const {
    const QFontMetricsF metrics(font());
    const PlotBox& a = layout.area();
    const QRectF area(a.x, a.y, a.width, a.height);
    const double line = metrics.height();

    // Grid and ticks.
    painter.setPen(QPen(QColor(225, 225, 225), 1));
    for (double tick : layout.x().ticks) painter.drawLine(QPointF(layout.x_of(tick), a.y), QPointF(layout.x_of(tick), a.bottom()));
    for (double tick : layout.y().ticks) painter.drawLine(QPointF(a.x, layout.y_of(tick)), QPointF(a.right(), layout.y_of(tick)));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    for (double tick : layout.x().ticks) {
        const double x = layout.x_of(tick);
        painter.drawLine(QPointF(x, a.bottom()), QPointF(x, a.bottom() + 4));
        painter.drawText(QRectF(x - 40, a.bottom() + 5, 80, line), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(tick_text(layout.x(), tick)));
    }
    for (double tick : layout.y().ticks) {
        const double y = layout.y_of(tick);
        painter.drawLine(QPointF(a.x - 4, y), QPointF(a.x, y));
        painter.drawText(QRectF(0, y - line / 2, a.x - 7, line), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(tick_text(layout.y(), tick)));
    }
    if (layout.has_lossless_row()) {
        const double y = layout.lossless_y();
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        painter.drawLine(QPointF(a.x, y + 0.5), QPointF(a.right(), y + 0.5));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - line / 2, a.x - 7, line), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral(u"\u221e dB"));
        painter.setPen(Qt::darkGray);
        painter.drawText(QRectF(a.x + 6, y + 2, 120, line), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("lossless"));
    }

    // Titles.
    painter.setPen(Qt::black);
    const std::string& title = curves->title.empty() ? request.caption : curves->title;
    painter.drawText(QRectF(a.x, 4, a.width, line * 1.4), Qt::AlignCenter,
                     metrics.elidedText(QString::fromStdString(title), Qt::ElideRight, a.width));
    const QString x_label = QString::fromStdString(curves->x_label.empty() ? "bits per pixel" : curves->x_label) +
                            (layout.x().log2 ? QStringLiteral(u"  (log\u2082 scale)") : QString());
    painter.drawText(QRectF(a.x, a.bottom() + line + 6, a.width, line), Qt::AlignCenter, x_label);
    painter.save();
    painter.translate(line * 0.6, a.y + a.height / 2);
    painter.rotate(-90);
    painter.drawText(QRectF(-a.height / 2, -line / 2, a.height, line), Qt::AlignCenter, QStringLiteral("PSNR (dB)"));
    painter.restore();

    // The curves, clipped to the axes' rectangle.
    painter.save();
    painter.setClipRect(area.adjusted(-current_radius - 4, -current_radius - 4, current_radius + 4, current_radius + 4));
    for (int c = 0; c < int(curves->curves.size()); ++c) {
        const RdCurve& curve = curves->curves[std::size_t(c)];
        QPolygonF polyline;
        std::vector<QPointF> marks;
        for (const RdPoint& point : curve.points)
            if (const auto place = layout.place(point.bits_per_pixel, point.psnr)) {
                polyline << QPointF(place->first, place->second);
                marks.emplace_back(place->first, place->second);
            }
        painter.setPen(QPen(colour_of(c), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polyline);
        painter.setBrush(colour_of(c));
        painter.setPen(QPen(colour_of(c).darker(130), 1));
        for (QPointF at : marks) draw_marker(painter, at, c, marker_radius);
    }
    if (current)
        if (const auto place = layout.place(current->point.bits_per_pixel, current->point.psnr)) {
            const QPointF at(place->first, place->second);
            draw_current(painter, at);
        }
    painter.restore();
}

void RdPlotWindow::Impl::paint_legend(QPainter& painter, const RdPlotLayout& layout) const {
    const QFontMetricsF metrics(font());
    const double line = metrics.height() + 2;
    const std::vector<std::string> entries = self->legend();
    if (entries.empty()) return;
    double widest = 0;
    for (const std::string& entry : entries) widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(entry)));
    const double sample = 28;
    const PlotBox& a = layout.area();
    const double width = std::min(widest + sample + 18, a.width - 12);
    const QRectF box(a.right() - width - 6, a.bottom() - line * double(entries.size()) - 10, width, line * double(entries.size()) + 4);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    for (int i = 0; i < int(entries.size()); ++i) {
        const double y = box.y() + 2 + line * i + line / 2;
        const QPointF middle(box.x() + 6 + sample / 2, y);
        if (i < int(curves->curves.size())) {
            painter.setPen(QPen(colour_of(i), 1.6));
            painter.drawLine(QPointF(box.x() + 6, y), QPointF(box.x() + 6 + sample, y));
            painter.setBrush(colour_of(i));
            painter.setPen(QPen(colour_of(i).darker(130), 1));
            draw_marker(painter, middle, i, marker_radius);
        } else {
            painter.save();
            painter.translate(middle);
            painter.scale(0.7, 0.7);
            draw_current(painter, QPointF(0, 0));
            painter.restore();
        }
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.x() + sample + 12, y - line / 2, width - sample - 14, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(QString::fromStdString(entries[std::size_t(i)]), Qt::ElideRight, width - sample - 14));
    }
}

std::optional<std::string> RdPlotWindow::Impl::point_near(QPointF at) const {
    if (!curves) return std::nullopt;
    const RdPlotLayout layout = layout_at(size());
    double best = pick_distance * pick_distance;
    std::optional<std::string> text;
    const auto consider = [&](double x, double y, const auto& make) {
        const double d = (x - at.x()) * (x - at.x()) + (y - at.y()) * (y - at.y());
        if (d <= best) {
            best = d;
            text = make();
        }
    };
    // The current run first: where it covers a curve's point, the curve's wins a tie.
    if (current)
        if (const auto place = layout.place(current->point.bits_per_pixel, current->point.psnr))
            consider(place->first, place->second, [&] {
                return rd_point_text(*curves, "current: " + current->label, current->point, current->figures_known);
            });
    for (const RdCurve& curve : curves->curves)
        for (const RdPoint& point : curve.points)
            if (const auto place = layout.place(point.bits_per_pixel, point.psnr))
                consider(place->first, place->second, [&] { return rd_point_text(*curves, curve.label, point); });
    return text;
}

void RdPlotWindow::Impl::start() {
    computing = true;
    RdComputation compute = request.compute;
    std::shared_ptr<std::atomic<int>> shared_total = total;
    task.start(
        [compute = std::move(compute), shared_total](const TaskProgress& progress) -> Result<RdCurveSet> {
            if (!compute) return Failure("nothing to compute");
            return compute([&progress, &shared_total](int done, int all) {
                shared_total->store(all);
                return progress(done);
            });
        },
        [this](int done) {
            done_seen = done;
            total_seen = total->load();
            widget->update();
        },
        [this](Result<RdCurveSet> answer) {
            computing = false;
            if (destroyed) return;
            if (answer)
                curves = answer.release_value();
            else
                failure = std::move(answer).failure();
            widget->update();
            ready_observers().notify(*self);
        });
}

void RdPlotWindow::Impl::command(int id) {
    if (destroyed) return;
    if (id == rd_plot_copy_command) self->copy_to_clipboard();
    if (id == rd_plot_save_command) self->save_as();
    if (id == rd_plot_help_command) help_opened = show_help_topic(self, help_rd_plot) || help_opened;
}

RdPlotWindow::RdPlotWindow(RdPlotRequest request) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->request = std::move(request);
    impl_->widget = std::make_unique<PlotWidget>(*impl_);
    QWidget& widget = *impl_->widget;
    widget.setWindowTitle(QString::fromStdString(impl_->request.caption));
    widget.resize(std::max(impl_->request.width, widget.minimumWidth()), std::max(impl_->request.height, widget.minimumHeight()));
    if (impl_->request.position) widget.move(impl_->request.position->first, impl_->request.position->second);
    impl_->menu = std::make_unique<QMenu>();
    const auto add = [this](const char* text, int id) {
        QObject::connect(impl_->menu->addAction(QString::fromUtf8(text)), &QAction::triggered, [this, id] { impl_->command(id); });
    };
    add("Copy2Clipboard\tCtrl+C", rd_plot_copy_command);
    add("Save As...\tCtrl+S", rd_plot_save_command);
    impl_->menu->addSeparator();
    add("Help\tF1", rd_plot_help_command);
    impl_->start();
}

RdPlotWindow::~RdPlotWindow() {
    destroy();
    impl_->task.cancel();
}

void RdPlotWindow::show() {
    if (impl_->destroyed) return;
    impl_->widget->show();
    keep_inside_screen(impl_->widget.get());
}

std::string RdPlotWindow::caption() const { return impl_->request.caption; }

void RdPlotWindow::set_current(const RdPoint& point, std::string label) {
    impl_->current = RdCurrentRun{point, true, std::move(label)};
    impl_->widget->update();
}

void RdPlotWindow::set_current(double bits_per_pixel, double psnr, std::string label) {
    RdPoint point;
    point.bits_per_pixel = bits_per_pixel;
    point.psnr = psnr;
    impl_->current = RdCurrentRun{point, false, std::move(label)};
    impl_->widget->update();
}

const std::optional<RdCurrentRun>& RdPlotWindow::current() const { return impl_->current; }
bool RdPlotWindow::computing() const { return impl_->computing; }
std::pair<int, int> RdPlotWindow::progress() const { return {impl_->done_seen, impl_->total_seen}; }
const RdCurveSet* RdPlotWindow::curves() const { return impl_->curves ? &*impl_->curves : nullptr; }
const Failure* RdPlotWindow::failure() const { return impl_->failure ? &*impl_->failure : nullptr; }
void RdPlotWindow::wait_for_curves() { impl_->task.wait(); }

RdPlotLayout RdPlotWindow::layout() const { return impl_->layout_at(impl_->size()); }

std::vector<std::string> RdPlotWindow::legend() const {
    std::vector<std::string> entries;
    if (impl_->curves)
        for (const RdCurve& curve : impl_->curves->curves) entries.push_back(curve.label);
    if (impl_->current) entries.push_back("current: " + impl_->current->label);
    return entries;
}

std::optional<std::pair<double, double>> RdPlotWindow::point_place(int curve, int index) const {
    if (!impl_->curves || curve < 0 || curve >= int(impl_->curves->curves.size())) return std::nullopt;
    const auto& points = impl_->curves->curves[std::size_t(curve)].points;
    if (index < 0 || index >= int(points.size())) return std::nullopt;
    const RdPoint& point = points[std::size_t(index)];
    return layout().place(point.bits_per_pixel, point.psnr);
}

std::optional<std::pair<double, double>> RdPlotWindow::current_place() const {
    if (!impl_->current) return std::nullopt;
    return layout().place(impl_->current->point.bits_per_pixel, impl_->current->point.psnr);
}

std::string RdPlotWindow::hover_text() const { return impl_->hover; }
std::string RdPlotWindow::readout() const { return impl_->readout; }

QImage RdPlotWindow::image() const {
    QImage picture(impl_->widget->size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    impl_->paint(painter, QSizeF(picture.size()));
    return picture;
}

void RdPlotWindow::copy_to_clipboard() { QApplication::clipboard()->setImage(image()); }

Result<void> RdPlotWindow::save(const std::string& path) const {
    const std::string extension = lower_extension(path);
    if (extension != "png" && extension != "svg")
        return Failure("Cannot save " + path + ": a plot is saved as PNG (.png) or SVG (.svg).");
    if (!impl_->curves) return Failure("Cannot save " + path + ": the curves are not computed yet.");
    if (extension == "png") {
        if (!image().save(QString::fromStdString(path), "PNG")) return Failure("Cannot write " + path + ".");
        return {};
    }
    const std::string text = plot_svg(rd_plot_of(*impl_->curves, impl_->current));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return Failure("Cannot write " + path + ".");
    return {};
}

std::optional<std::string> RdPlotWindow::save_as() {
    std::string suggested;
    for (char c : caption())
        if (std::isalnum(static_cast<unsigned char>(c))) suggested += char(std::tolower(static_cast<unsigned char>(c)));
    if (suggested.empty()) suggested = "plot";
    const auto path = choose_save_file(this, suggested + ".png", plot_save_filter);
    if (!path) return std::nullopt;
    if (auto saved = save(*path); !saved) {
        show_error_box(this, "Save As", saved.error());
        return std::nullopt;
    }
    return path;
}

bool RdPlotWindow::send_command(int id) {
    if (id != rd_plot_copy_command && id != rd_plot_save_command && id != rd_plot_help_command) return false;
    impl_->command(id);
    return true;
}

void RdPlotWindow::destroy() {
    if (impl_->destroyed) return;
    impl_->destroyed = true;
    impl_->task.cancel();
    impl_->menu->hide();
    QToolTip::hideText();
    if (impl_->help_opened) quit_help(this);
    for (auto& observer : impl_->destroyed_observers) observer();
    impl_->widget->hide();
}

bool RdPlotWindow::destroyed() const { return impl_->destroyed; }

void RdPlotWindow::on_destroyed(std::function<void()> observer) { impl_->destroyed_observers.push_back(std::move(observer)); }

QWidget* RdPlotWindow::widget() const { return impl_->widget.get(); }

std::unique_ptr<RdPlotWindow> open_rd_plot(RdPlotRequest request) {
    auto window = std::make_unique<RdPlotWindow>(std::move(request));
    window->show();
    return window;
}

Subscription subscribe_plot_ready(std::function<void(RdPlotWindow&)> observer) {
    return ready_observers().subscribe(std::move(observer));
}
