// tovtool export IN.TOV OUT.png|OUT.pgm: a TOV file as an ordinary grey picture.
#include "picture_io.h"
#include "subcommands.h"
#include "tov_file.h"

namespace {

int run_export(const Arguments& arguments) {
    if (arguments.positional.size() != 2) return report_usage_error("export", "expected IN.TOV and OUT.png or OUT.pgm");
    auto image = load_tov_image(arguments.positional[0]);
    if (!image) return report_failure("export", image.error());
    auto written = write_grey_picture(arguments.positional[1], {image->size, std::move(image->pixels)});
    if (!written) return report_failure("export", written.error());
    return 0;
}

}  // namespace

const Subcommand export_subcommand{
    "export",
    "export IN.TOV OUT.png|OUT.pgm",
    "write a TOV file as a grey PNG or binary PGM picture",
    "The output format follows the name: '.pgm' gives a binary PGM (P5), anything\n"
    "else a grey PNG. Pixels missing from a short file are written white.",
    {},
    run_export,
};
