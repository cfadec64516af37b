// tovtool export IN.TOV OUT.png|OUT.pgm: a TOV file as an ordinary grey picture.
#include <span>

#include "picture_io.h"
#include "subcommands.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

const CommandLine<FilesOnly> export_line{"export", &FilesOnly::files, {
    count_files<FilesOnly>(2, 2, "expected IN.TOV and OUT.png or OUT.pgm"),
}};

int run_export(const FilesOnly& line) {
    const std::span<const std::string> files(line.files);
    // Refuses an output that is also the input before anything is opened, since writing it would
    // destroy the picture being exported.
    if (auto apart = outputs_apart_from_inputs(files.first(1), files.subspan(1)); !apart)
        return report_failure("export", apart.error());
    auto image = load_tov_image(line.files[0]);
    if (!image) return report_failure("export", image.error());
    // The pixels are moved into the picture to be written, so image must not be used for them
    // afterwards. The size is passed along because the pixels alone do not tell where a row ends.
    auto written = write_grey_picture(line.files[1], {image->size, std::move(image->pixels)});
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
    export_line.options(),
    read_then_run<export_line, run_export>,
};
