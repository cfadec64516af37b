// rd_plot_preview [IMAGE.TOV]: the rate-distortion plot window on PCM's
// curves of one image (default camm200), plain and with dither, at 1..8
// bits, the 4-bit run marked as the current one. A way to look at the window
// (and, with VORK_AUTOMATION="screenshot=RdPlot:FILE;close=RdPlot", to take
// its picture) until the demos open it themselves.
#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "application.h"
#include "image_metrics.h"
#include "pcm_code.h"
#include "pcm_coder.h"
#include "picture_window.h"
#include "rd_plot_window.h"
#include "tov_file.h"

namespace {

Result<RdPoint> pcm_point(const TovImage& image, int bits, double dither) {
    RandomSource random;
    // 8 bits is the image itself: PCM's "no quantisation".
    const std::vector<std::uint8_t> coded =
        TRY(pcm_code(image.view(), PcmParameters{bits == 8 ? 0 : bits, bits == 8 ? 0.0 : dither, 0.0}, random));
    const ImageComparison comparison = compare_images(image.pixels, coded);
    return RdPoint{bits, double(bits), comparison.mse, comparison.psnr};
}

Result<RdCurveSet> pcm_curves(const std::string& path, const RdProgress& progress) {
    TovImage image = TRY(load_tov_image(path));
    RdCurveSet set;
    set.technique = &pcm_coder;
    set.title = "PCM: PSNR against bits per pixel";
    set.x_label = "bits per pixel";
    set.parameter_name = "bits";
    const double dithers[] = {0.0, 1.0};
    const int total = 16;
    int done = 0;
    for (double dither : dithers) {
        RdCurve& curve = set.curves.emplace_back();
        curve.label = dither == 0.0 ? "PCM" : "PCM with dither";
        for (int bits = 1; bits <= 8; ++bits) {
            curve.points.push_back(TRY(pcm_point(image, bits, dither)));
            if (!progress(++done, total)) return set;
        }
    }
    return set;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gui_available()) {
        report_toolkit_missing();
        return 1;
    }
    const std::string path = argc > 1 ? argv[1] : std::string(VORK_DATA_DIR) + "/camm200.TOV";
    Application application(argc, argv);
    RdPlotWindow plot({"Rate-distortion preview", [path](const RdProgress& progress) { return pcm_curves(path, progress); }});
    plot.on_destroyed(post_quit);
    plot.show();
    if (auto image = load_tov_image(path))
        if (auto point = pcm_point(*image, 4, 0.0)) plot.set_current(*point, "4 bits");
    return QCoreApplication::exec();
}
