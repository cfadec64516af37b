// The rate-distortion plot window: a quality (PSNR in dB, or SSIM) against
// bits per pixel for every curve of an RdCurveSet, one coloured line with
// markers per curve, a legend, the curves' note under the rate axis, and the
// current run as a larger marked point that follows the runs. Hovering over a
// point shows its figures as a tool tip, a click writes them in the bottom
// line; a point of MSE 0 sits on a "lossless" row at the top edge of the PSNR
// scale, and a point without an SSIM is left off the SSIM scale. The popup
// menu (right button) copies the plot to the clipboard, saves it as PNG or
// SVG, chooses the quality (keys P and S), offers a comparison of every
// technique where the window's opener gives one, and opens the help topic.
//
// The window computes its curves itself, on a worker thread: it opens at
// once, shows how many points are done while the computation runs, and stays
// usable. Closing the window, or destroying it, cancels the computation; the
// destructor waits for it to end.
//
//     auto plot = open_rd_plot({"PCM of camm200", [image](const RdProgress& progress) {
//         return compute_pcm_curves(image, progress);  // Result<RdCurveSet> or RdCurveSet
//     }});
//     ...after each run of the demo:
//     plot->set_current(RdPoint{bits, bpp, mse, psnr}, "8 bits");
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "observers.h"
#include "rd_curves.h"
#include "rd_plot_layout.h"
#include "result.h"
#include "window.h"

class QImage;

// The computation hears through rd_curves.h's RdProgress; it answers false
// once the window has gone, when the computation should return soon.
using RdComputation = std::function<Result<RdCurveSet>(const RdProgress& progress)>;

struct RdPlotRequest {
    std::string caption;      // the window's title
    RdComputation compute;    // runs on a worker thread: it must not touch the GUI, nor throw
    std::optional<std::pair<int, int>> position;  // outer top-left; none: beside nothing, the system's choice
    int width = 640, height = 480;                // client area
    // With it, the menu offers "Compare the techniques on this picture",
    // which calls it (on the GUI thread); the opener knows the picture.
    std::function<void()> compare = {};
};

// The popup menu's commands, also for automation.
inline constexpr int rd_plot_copy_command = 280;
inline constexpr int rd_plot_save_command = 281;
inline constexpr int rd_plot_help_command = 282;
inline constexpr int rd_plot_psnr_command = 283;
inline constexpr int rd_plot_ssim_command = 284;
inline constexpr int rd_plot_compare_command = 285;  // only with a request's compare

// An item of the popup menu as it shows: its command, its text (without the
// key it names) and its check mark.
struct RdPlotMenuItem {
    int id = 0;
    std::string text;
    bool checkable = false;
    bool checked = false;
};

class RdPlotWindow : public Window {
public:
    // Starts the computation; the window shows once show() is called.
    explicit RdPlotWindow(RdPlotRequest request);
    ~RdPlotWindow() override;
    RdPlotWindow(const RdPlotWindow&) = delete;
    RdPlotWindow& operator=(const RdPlotWindow&) = delete;

    void show();
    // Brings the shown window to the front, restored when minimised.
    void raise();
    std::string caption() const;

    // The current run: a point of the demo's own, which need not lie on a curve.
    void set_current(const RdPoint& point, std::string label);
    void set_current(double bits_per_pixel, double psnr, std::string label);
    const std::optional<RdCurrentRun>& current() const;

    // The computation: running, how far it is, and its answer.
    bool computing() const;
    std::pair<int, int> progress() const;  // points done, of total (0 of 0 before the first report)
    const RdCurveSet* curves() const;      // once computed
    const Failure* failure() const;        // when the computation failed
    // Blocks, serving the program's windows, until the computation has ended.
    void wait_for_curves();

    // The quality up the axis: PSNR at first.
    RdQuality quality() const;
    void set_quality(RdQuality quality);

    // How the plot is laid out at the window's present size.
    RdPlotLayout layout() const;
    std::vector<std::string> legend() const;  // the curves' labels, then the current run's
    // Where point `index` of curve `curve` is drawn, in client pixels; the
    // current run's place. None when not drawn (at SSIM: a point without one).
    std::optional<std::pair<double, double>> point_place(int curve, int index) const;
    std::optional<std::pair<double, double>> current_place() const;
    // What hovering showed last, and what the last click chose ("" for none):
    // "PCM: bits 3   3.000 bpp   MSE 12.34   PSNR 37.22 dB   SSIM 0.9123".
    std::string hover_text() const;
    std::string readout() const;

    // The plot as drawn at the window's size.
    QImage image() const;
    void copy_to_clipboard();
    // Writes the plot to `path`: PNG or SVG by the extension.
    Result<void> save(const std::string& path) const;
    // Save As: asks for the name, saves; failures in an error box. The path saved.
    std::optional<std::string> save_as();
    bool send_command(int id);
    std::vector<RdPlotMenuItem> menu_items() const;
    // A user's choice of a menu item, as from the open menu; false for an id it lacks.
    bool choose_menu_item(int id);

    // Closes the window as its close box does: the computation is cancelled.
    void destroy();
    bool destroyed() const;
    // Called once when the window goes, however it goes.
    void on_destroyed(std::function<void()> observer);

    QWidget* widget() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Opens a plot window on the screen and starts its computation.
std::unique_ptr<RdPlotWindow> open_rd_plot(RdPlotRequest request);

// Hear of every plot window once its curves are in and drawn, or its
// computation failed (automation's screenshots).
[[nodiscard]] Subscription subscribe_plot_ready(std::function<void(RdPlotWindow&)> observer);
