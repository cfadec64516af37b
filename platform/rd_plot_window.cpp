/*
 * Runs one rate-distortion plot window, from computing its curves to drawing, picking and saving
 * them. The constructor builds the widget and the menu, then starts a background task whose
 * callbacks store progress and the answer in Impl and ask for a repaint. Painting, hit testing and
 * the clipboard picture all read that same state through scene() and layout(), so they agree on
 * where a point lies. Keys, menu items and send_command() meet in Impl::command(). Closing hides
 * the widget and cancels the task, while the object stays readable until its owner deletes it.
 */
#include "rd_plot_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <new>
#include <span>

#include "atomic_file.h"
#include "background_task.h"
#include "file_chooser.h"
#include "help.h"
#include "help_topics.h"
#include "image_result.h"
#include "message_box.h"
#include "placement.h"
#include "rd_plot_figures.h"
#include "rd_plot_paint.h"
#include "svg_plot.h"

namespace {

// One list serves all plot windows. Being a local static, it is built on the first call, so a
// subscriber may come before any window exists.
ObserverList<void(RdPlotWindow&)>& ready_observers() {
    static ObserverList<void(RdPlotWindow&)> observers;
    return observers;
}

constexpr double pick_distance = 8.0;  // pixels from a marker that still point at it

// The text after the last dot, in lower case and without the dot: "out/Plot.PNG" gives "png". A
// dot that belongs to a directory does not count, so "a.b/plot" gives "", as does a name without a
// dot.
std::string lower_extension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    // The cast matters: tolower is undefined for negative values, which a plain char holds for
    // non-ASCII bytes where char is signed.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// What the menu shows of an item: its text up to the key it names.
std::string shown_text(const QAction& action) { return action.text().section(QLatin1Char('\t'), 0, 0).toStdString(); }

}  // namespace

// The window's state, reached by PlotWidget through a reference and by the menu's and task's
// callbacks through a pointer. It must therefore stay at one address for the window's whole life,
// which the heap allocation in the constructor gives it.
struct RdPlotWindow::Impl {
    RdPlotWindow* self = nullptr;
    RdPlotRequest request;
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<QMenu> menu;
    QAction* psnr_item = nullptr;  // the menu owns them
    QAction* ssim_item = nullptr;
    RdQuality quality = RdQuality::psnr;

    // The worker writes the total here and the progress callback reads it, since the task's own
    // report carries just the count done. It is shared, so the worker's lambda holds its own
    // reference.
    std::shared_ptr<std::atomic<int>> total = std::make_shared<std::atomic<int>>(0);
    int done_seen = 0, total_seen = 0;
    bool computing = false;
    // The task's answer fills either curves or failure, once. Both stay empty while the
    // computation runs, and for good if the window is destroyed first.
    std::optional<RdCurveSet> curves;
    std::optional<Failure> failure;
    std::optional<RdCurrentRun> current;
    std::string hover, readout;
    // Set by destroy() and never cleared. From then on commands, show() and a late answer have no
    // effect, though the widget still exists.
    bool destroyed = false;
    bool help_opened = false;
    std::vector<std::function<void()>> destroyed_observers;
    // Last: it goes first, so that nothing it delivers finds the rest gone.
    BackgroundTask<Result<RdCurveSet>> task;

    // The scene points into this object's optionals, so it is made afresh for each use and must
    // not be kept across a change of state.
    RdPlotScene scene() const {
        return {curves ? &*curves : nullptr, current ? &*current : nullptr, failure ? &*failure : nullptr,
                request.caption, readout, quality, done_seen, total_seen};
    }
    RdPlotLayout layout() const { return rd_plot_layout(scene(), widget->font(), widget->width(), widget->height()); }
    void paint(QPainter& painter, QSize size) const {
        paint_rd_plot(painter, widget->font(), size.width(), size.height(), scene());
    }
    // The text of the point nearest to (x, y), if one is near enough.
    std::optional<std::string> point_near(QPointF at) const;
    void start();
    void command(int id);
    void set_quality(RdQuality chosen);
    void make_menu();
    bool offers(int id) const;
};

namespace {

class PlotWidget : public QWidget {
public:
    explicit PlotWidget(RdPlotWindow::Impl& impl) : impl_(impl) {
        // Without tracking, Qt sends move events just while a button is held, and hovering would
        // show no tool tips.
        setMouseTracking(true);
        // Qt then does not clear the background before a paint event, so the painting has to cover
        // the whole client area.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(320, 240);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        impl_.paint(painter, size());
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
            // A click away from the markers yields no text and so empties the bottom line.
            impl_.readout = impl_.point_near(event->position()).value_or("");
            update();
        }
        if (event->button() == Qt::RightButton) impl_.menu->popup(event->globalPosition().toPoint());
    }
    void keyPressEvent(QKeyEvent* event) override {
        // The keys named in the menu's texts after the tab are display text and set no shortcut;
        // the handling here is what makes them work. A key added to the menu needs its line here
        // too.
        if (event->matches(QKeySequence::Copy)) return impl_.command(rd_plot_copy_command);
        if (event->matches(QKeySequence::Save)) return impl_.command(rd_plot_save_command);
        if (event->key() == Qt::Key_F1) return impl_.command(rd_plot_help_command);
        if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_P)
            return impl_.command(rd_plot_psnr_command);
        if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_S)
            return impl_.command(rd_plot_ssim_command);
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

// Scans the points in turn and keeps the nearest so far, using the layout of the widget's present
// size so that the places match what is drawn. Points the layout gives no place are passed over.
// The text is built when a point takes the lead, not for each one looked at.
std::optional<std::string> RdPlotWindow::Impl::point_near(QPointF at) const {
    if (!curves) return std::nullopt;
    const RdPlotLayout layout = this->layout();
    // Distances are compared squared, which saves the root: the limit is 64. A marker 5 across and
    // 6 down from the pointer gives 61 and counts; 6 and 6 gives 72 and does not.
    double best = pick_distance * pick_distance;
    std::optional<std::string> text;
    const auto consider = [&](double x, double y, const auto& make) {
        const double d = (x - at.x()) * (x - at.x()) + (y - at.y()) * (y - at.y());
        // The equality lets a marker exactly 8 pixels away count, and gives a tie to the point
        // considered later.
        if (d <= best) {
            best = d;
            text = make();
        }
    };
    // The current run first: where it covers a curve's point, the curve's wins a tie.
    if (current)
        if (const auto place = layout.place(current->point))
            consider(place->first, place->second, [&] {
                return rd_point_text(*curves, "current: " + current->label, current->point, current->figures_known);
            });
    for (const RdCurve& curve : curves->curves)
        for (const RdPoint& point : curve.points)
            if (const auto place = layout.place(point))
                consider(place->first, place->second, [&] { return rd_point_text(*curves, rd_legend_label(*curves, curve), point); });
    return text;
}

// Hands the computation to the task with three functions: the work itself, what to do on a
// progress report, and what to do with the answer. The first runs on the worker thread and touches
// nothing of this object; the other two update the widget and belong to the GUI thread.
void RdPlotWindow::Impl::start() {
    computing = true;
    // The worker gets its own copy, so it never reads the request while the GUI thread may be
    // using it.
    RdComputation compute = request.compute;
    std::shared_ptr<std::atomic<int>> shared_total = total;
    task.start(
        [compute = std::move(compute), shared_total](const TaskProgress& progress) -> Result<RdCurveSet> {
            // Calling an empty std::function would throw, so a request without a computation
            // becomes an ordinary failure.
            if (!compute) return Failure("nothing to compute");
            // The coders say which of their buffers could not be had; what
            // runs short around them (the points, the curves) is said here,
            // since nothing may leave a task's thread.
            try {
                return compute([&progress, &shared_total](int done, int all) {
                    // The total is stored before the count is reported, so whoever handles that
                    // report finds a total at least as new. The value returned by progress goes
                    // back to the computation, which learns from it whether to go on.
                    shared_total->store(all);
                    return progress(done);
                });
            } catch (const std::bad_alloc&) {
                return Failure("not enough memory for the curves");
            }
        },
        [this](int done) {
            done_seen = done;
            total_seen = total->load();
            widget->update();
        },
        [this](Result<RdCurveSet> answer) {
            // Cleared even for a destroyed window, so computing() does not stay true; the answer
            // itself is then dropped and no observer hears of it.
            computing = false;
            if (destroyed) return;
            if (answer)
                curves = answer.release_value();
            else
                failure = std::move(answer).failure();
            widget->update();
            // Comes after the answer is stored, so an observer can read curves() or failure(), or
            // call image(), which paints from the state at once without waiting for the widget's
            // repaint.
            ready_observers().notify(*self);
        });
}

void RdPlotWindow::Impl::command(int id) {
    if (destroyed) return;
    if (id == rd_plot_copy_command) self->copy_to_clipboard();
    if (id == rd_plot_save_command) self->save_as();
    // The call stands first in the expression so that it runs each time, even when help was opened
    // before. Once true, the flag stays true, and destroy() uses it to decide whether to quit the
    // help.
    if (id == rd_plot_help_command) help_opened = show_help_topic(self, help_rd_plot) || help_opened;
    if (id == rd_plot_psnr_command) set_quality(RdQuality::psnr);
    if (id == rd_plot_ssim_command) set_quality(RdQuality::ssim);
    if (id == rd_plot_compare_command && request.compare) request.compare();
}

// Changes what is drawn up the axis without computing anything again. setChecked() does not emit
// triggered, so setting the marks does not lead back into command().
void RdPlotWindow::Impl::set_quality(RdQuality chosen) {
    quality = chosen;
    // Set again even when unchanged: choosing the checked item clears its mark first.
    psnr_item->setChecked(quality == RdQuality::psnr);
    ssim_item->setChecked(quality == RdQuality::ssim);
    widget->update();
}

void RdPlotWindow::Impl::make_menu() {
    menu = std::make_unique<QMenu>();
    const auto add = [this](const char* text, int id) {
        QAction* item = menu->addAction(QString::fromUtf8(text));
        // The id travels with the item; offers(), menu_items() and choose_menu_item() recognise
        // items by it.
        item->setData(id);
        QObject::connect(item, &QAction::triggered, [this, id] { command(id); });
        return item;
    };
    add("Copy2Clipboard\tCtrl+C", rd_plot_copy_command);
    add("Save As...\tCtrl+S", rd_plot_save_command);
    menu->addSeparator();
    psnr_item = add("Quality: PSNR\tP", rd_plot_psnr_command);
    ssim_item = add("Quality: SSIM\tS", rd_plot_ssim_command);
    psnr_item->setCheckable(true);
    ssim_item->setCheckable(true);
    psnr_item->setChecked(true);
    if (request.compare) {
        menu->addSeparator();
        add("Compare the techniques on this picture", rd_plot_compare_command);
    }
    menu->addSeparator();
    add("Help\tF1", rd_plot_help_command);
}

// Asks the menu itself, so a command that was left out, such as the comparison without a compare
// function, is refused without a second list to maintain.
bool RdPlotWindow::Impl::offers(int id) const {
    for (const QAction* item : menu->actions())
        if (!item->isSeparator() && item->data().toInt() == id) return true;
    return false;
}

// The order counts: the widget and the menu read the request, and the computation starts last
// because its callbacks use the widget.
RdPlotWindow::RdPlotWindow(RdPlotRequest request) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->request = std::move(request);
    impl_->widget = std::make_unique<PlotWidget>(*impl_);
    QWidget& widget = *impl_->widget;
    widget.setWindowTitle(QString::fromStdString(impl_->request.caption));
    // A request for 100 by 100 opens at 320 by 240, the minimum the widget sets for itself.
    widget.resize(std::max(impl_->request.width, widget.minimumWidth()), std::max(impl_->request.height, widget.minimumHeight()));
    if (impl_->request.position) widget.move(impl_->request.position->first, impl_->request.position->second);
    impl_->make_menu();
    impl_->start();
}

// destroy() does nothing if the window was closed earlier; otherwise it tells the observers here,
// while the state is still whole.
RdPlotWindow::~RdPlotWindow() {
    destroy();
    impl_->task.cancel();
}

void RdPlotWindow::show() {
    if (impl_->destroyed) return;
    impl_->widget->show();
    keep_inside_screen(impl_->widget.get());
}

void RdPlotWindow::raise() {
    if (impl_->destroyed) return;
    QWidget& widget = *impl_->widget;
    if (widget.isMinimized()) widget.showNormal();
    widget.show();
    widget.raise();
    widget.activateWindow();
}

std::string RdPlotWindow::caption() const { return impl_->request.caption; }

void RdPlotWindow::set_current(const RdPoint& point, std::string label) {
    impl_->current = RdCurrentRun{point, true, std::move(label)};
    impl_->widget->update();
}

// For a run of which just the rate and PSNR are given. The other figures keep RdPoint's defaults,
// and the false flag lets the point's text be made with that in mind.
void RdPlotWindow::set_current(double bits_per_pixel, double psnr, std::string label) {
    RdPoint point;
    point.bits_per_pixel = bits_per_pixel;
    point.psnr = psnr;
    impl_->current = RdCurrentRun{point, false, std::move(label)};
    impl_->widget->update();
}

const std::optional<RdCurrentRun>& RdPlotWindow::current() const { return impl_->current; }
RdQuality RdPlotWindow::quality() const { return impl_->quality; }
void RdPlotWindow::set_quality(RdQuality quality) { impl_->set_quality(quality); }
bool RdPlotWindow::computing() const { return impl_->computing; }
std::pair<int, int> RdPlotWindow::progress() const { return {impl_->done_seen, impl_->total_seen}; }
// The pointer stays good for the life of the window object, since the curves are stored once and
// destroy() leaves them in place.
const RdCurveSet* RdPlotWindow::curves() const { return impl_->curves ? &*impl_->curves : nullptr; }
const Failure* RdPlotWindow::failure() const { return impl_->failure ? &*impl_->failure : nullptr; }
void RdPlotWindow::wait_for_curves() { impl_->task.wait(); }

RdPlotLayout RdPlotWindow::layout() const { return impl_->layout(); }

std::vector<std::string> RdPlotWindow::legend() const { return rd_plot_legend(impl_->scene()); }

// Both indices are checked while still signed, so a negative one is refused before the cast to
// size_t would turn it into a huge number. A valid point may still have no place in the layout.
std::optional<std::pair<double, double>> RdPlotWindow::point_place(int curve, int index) const {
    if (!impl_->curves || curve < 0 || curve >= int(impl_->curves->curves.size())) return std::nullopt;
    const auto& points = impl_->curves->curves[std::size_t(curve)].points;
    if (index < 0 || index >= int(points.size())) return std::nullopt;
    return layout().place(points[std::size_t(index)]);
}

std::optional<std::pair<double, double>> RdPlotWindow::current_place() const {
    if (!impl_->current) return std::nullopt;
    return layout().place(impl_->current->point);
}

std::string RdPlotWindow::hover_text() const { return impl_->hover; }
std::string RdPlotWindow::readout() const { return impl_->readout; }

// Paints anew at the widget's logical size, so it works for a hidden window too. A new QImage
// holds undefined pixels, so here as well the painting must cover everything.
QImage RdPlotWindow::image() const {
    QImage picture(impl_->widget->size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    impl_->paint(painter, picture.size());
    return picture;
}

void RdPlotWindow::copy_to_clipboard() { QApplication::clipboard()->setImage(image()); }

// The extension is checked first, so a wrong one is reported even while the curves are being
// computed. PNG stores the plot at the window's size; SVG is built from the curves, the current
// run and the quality, without that size.
Result<void> RdPlotWindow::save(const std::string& path) const {
    const std::string extension = lower_extension(path);
    if (extension != "png" && extension != "svg")
        return Failure("Cannot save " + path + ": a plot is saved as PNG (.png) or SVG (.svg).");
    if (!impl_->curves) return Failure("Cannot save " + path + ": the curves are not computed yet.");
    if (extension == "png") {
        if (!write_image_result(path, image(), "PNG")) return Failure("Cannot write " + path + ".");
        return {};
    }
    const std::string text = plot_svg(rd_plot_of(*impl_->curves, impl_->current, impl_->quality));
    if (!write_result_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return Failure("Cannot write " + path + ".");
    return {};
}

// The suggested name keeps the caption's letters and digits in lower case: "PCM of camm200"
// becomes "pcmofcamm200.png". No path comes back both when the user cancels and when saving fails;
// the second case has shown its error box by then.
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

// True means that the menu has the command, not that the command succeeded.
bool RdPlotWindow::send_command(int id) {
    if (!impl_->offers(id)) return false;
    impl_->command(id);
    return true;
}

std::vector<RdPlotMenuItem> RdPlotWindow::menu_items() const {
    std::vector<RdPlotMenuItem> items;
    for (const QAction* item : impl_->menu->actions())
        if (!item->isSeparator()) items.push_back({item->data().toInt(), shown_text(*item), item->isCheckable(), item->isChecked()});
    return items;
}

bool RdPlotWindow::choose_menu_item(int id) {
    for (QAction* item : impl_->menu->actions())
        if (!item->isSeparator() && item->data().toInt() == id) {
            // trigger() acts as a click does: it flips a checkable item's mark, then emits
            // triggered, which runs command(). Choosing PSNR while it is checked thus unchecks it
            // briefly, until set_quality() puts the mark back.
            item->trigger();
            return true;
        }
    return false;
}

// The flag is set before anything else, so an observer that calls destroy() again returns at once
// and a late answer is ignored. Observers must not delete the window, since the widget is still
// hidden after they have run.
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

// To be called, an observer must be added before destroy() runs, which goes through the list once.
void RdPlotWindow::on_destroyed(std::function<void()> observer) { impl_->destroyed_observers.push_back(std::move(observer)); }

QWidget* RdPlotWindow::widget() const { return impl_->widget.get(); }

std::unique_ptr<RdPlotWindow> open_rd_plot(RdPlotRequest request) {
    auto window = std::make_unique<RdPlotWindow>(std::move(request));
    window->show();
    return window;
}

// The list is shared, so the observer also hears of windows opened after it subscribed.
Subscription subscribe_plot_ready(std::function<void(RdPlotWindow&)> observer) {
    return ready_observers().subscribe(std::move(observer));
}
