// tovtool spectrum: the amplitude spectrum file that the viewer's
// "Compute FFT" writes, or with --log its "Log Spectrum", from a shell.
#include "spectrum.h"

#include <string>
#include <vector>

#include "subcommands.h"
#include "tool_pipeline.h"
#include "tov_file.h"

namespace {

struct SpectrumLine {
    std::vector<std::string> files;  // IN.TOV, OUT.TOV
    bool uncentred = false;
    bool log = false;
};

const CommandLine<SpectrumLine> spectrum_line{"spectrum", &SpectrumLine::files, {
    count_files<SpectrumLine>(2, 2, "expected IN.TOV and OUT.TOV"),
    flag_option("uncentred", &SpectrumLine::uncentred),
    flag_option("log", &SpectrumLine::log),
}};

int run_spectrum(const SpectrumLine& line) {
    const bool centred = !line.uncentred;
    // The conditional needs both functions to have the same type, because it yields one function
    // pointer. A changed parameter in either must be matched in the other.
    const auto transform = line.log ? compute_log_spectrum : compute_spectrum;
    // The table accepts exactly two names, so files[0] exists and subspan(1) holds just OUT.TOV.
    // The coder below must therefore make a single image.
    auto coded = code_tool_image(line.files[0], std::span(line.files).subspan(1),
                                 [&](TovImage& image) -> Result<CodedImages> {
                                     // Centring and the log scale are independent: --log picks the
                                     // function and --uncentred sets its argument, so the two
                                     // flags can be combined.
                                     auto spectrum = transform(image.view(), centred);
                                     // Whatever makes the transform come back empty is reported
                                     // with this one text.
                                     if (!spectrum) return Failure{"Not enough memory for FFT!"};
                                     // The spectrum is given up to the coded images here and must
                                     // not be read afterwards.
                                     return coded_images(spectrum.release_value());
                                 });
    if (!coded) return report_failure("spectrum", coded.error());
    return 0;
}

}  // namespace

const Subcommand spectrum_subcommand{
    "spectrum",
    "spectrum [--uncentred] [--log] IN.TOV OUT.TOV",
    "write the amplitude spectrum of an image, as the viewer's Compute FFT does",
    "The largest centred square whose side is a power of two is transformed; its\n"
    "magnitudes divided by the side, clamped at 255, replace it, and the rest of\n"
    "the image turns black. Frequency (0, 0) sits in the middle of the square\n"
    "(Tov_View), or with --uncentred at its top-left corner (Tov_View_B). With\n"
    "--log the same magnitudes m, unclamped, are shown as\n"
    "round(255 log(1 + m) / log(1 + M)), M the largest, as the viewer's Log\n"
    "Spectrum shows them. The result carries the input's header.",
    spectrum_line.options(),
    read_then_run<spectrum_line, run_spectrum>,
};
