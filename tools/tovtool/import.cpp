// tovtool import IMAGE OUT.TOV: a PNG, JPEG or PGM picture as a grey TOV file.
#include <span>

#include "picture_io.h"
#include "subcommands.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

const CommandLine<FilesOnly> import_line{"import", &FilesOnly::files, {
    count_files<FilesOnly>(2, 2, "expected IMAGE and OUT.TOV"),
}};

int run_import(const FilesOnly& line) {
    const std::span<const std::string> files(line.files);
    // Has to come before the picture is read and long before saving, because an output that names
    // the input would replace the user's original.
    if (auto apart = outputs_apart_from_inputs(files.first(1), files.subspan(1)); !apart)
        return report_failure("import", apart.error());
    auto picture = read_grey_picture(line.files[0]);
    if (!picture) return report_failure("import", picture.error());
    TovImage image;
    image.size = picture->size;
    // The header is derived from the size set just above, so the counts in the file agree with the
    // picture whose pixels follow. Setting the size later would build a header for the wrong
    // dimensions.
    image.header = tov_header_for(image.size);
    // Moved, not copied; picture is not read again after this.
    image.pixels = std::move(picture->pixels);
    auto saved = save_tov_image(line.files[1], image);
    if (!saved) return report_failure("import", saved.error());
    return 0;
}

}  // namespace

const Subcommand import_subcommand{
    "import",
    "import IMAGE OUT.TOV",
    "convert a PNG, JPEG or PGM picture to a grey TOV file",
    "Colour pictures become grey by ITU-R BT.601 luma (0.299 R + 0.587 G + 0.114 B),\n"
    "rounded to the nearest grey. The header is zero apart from the column and row\n"
    "counts. Pictures wider or taller than 32767 pixels are refused.",
    import_line.options(),
    read_then_run<import_line, run_import>,
};
