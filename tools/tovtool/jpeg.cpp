// tovtool jpeg: the JPEG demo's coder from a shell. Encodes a TOV image to a
// JFIF file, decodes that file's bytes again with our decoder and prints the
// file's size, the rate and the quality of the decoded image; with --decode,
// a JPEG file (ours or another encoder's) as a TOV image.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "coder_options.h"
#include "jpeg_decode.h"
#include "subcommands.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

const CoderDescriptor& jpeg = tool_coder("jpeg");

struct JpegLine {
    std::vector<std::string> files;  // IN.TOV OUT.jpg [DECODED.TOV [ERROR.TOV]], or IN.jpg OUT.TOV
    ParameterValues values = absent_values(jpeg.parameters);
    bool decode = false;
};

// The files follow from --decode, and the coding options belong to encoding.
Result<void> check_files(JpegLine& line, const Arguments& words) {
    const std::size_t count = line.files.size();
    if (line.decode) {
        for (const char* option : {"quality", "optimise"})
            if (words.has(option)) return Failure{"--" + std::string(option) + " belongs to encoding, not to --decode"};
        if (count != 2) return Failure{"expected IN.jpg and OUT.TOV after --decode"};
    } else if (count < 2 || count > 4) {
        return Failure{"expected IN.TOV and OUT.jpg, then DECODED.TOV and ERROR.TOV if wanted"};
    }
    return {};
}

const CommandLine<JpegLine> jpeg_line{"jpeg", &JpegLine::files, {
    flag_option("decode", &JpegLine::decode),
    parameter_option(jpeg, "quality", &JpegLine::values),
    parameter_option(jpeg, "optimise", &JpegLine::values),
    check_line<JpegLine>(check_files),
}};

// Everything is coded before the first file is created, and each file is
// written whole or removed again: a failure leaves nothing half-written.
int run_encode(const JpegLine& line) {
    auto image = load_tov_image(line.files[0]);
    if (!image) return report_failure("jpeg", image.error());
    auto coded = jpeg.code(image->view(), line.values, {});
    if (!coded) return report_failure("jpeg", coded.error());
    if (auto written = write_whole_file(line.files[1], coded->file); !written)
        return report_failure("jpeg", written.error());
    for (std::size_t k = 2; k < line.files.size(); ++k) {
        const auto written = write_tov_image(line.files[k], image->header, image->size, coded->pictures[k - 2].pixels,
                                             tov_plain_words);
        if (!written) return report_failure("jpeg", written.error());
    }
    std::fputs(coded->printed.c_str(), stdout);
    return 0;
}

// A sane bound on what is read: a picture of the largest size at 8 bits a
// pixel, far beyond what any quality setting of a coder makes of it.
constexpr std::uint64_t jpeg_file_cap = std::uint64_t(1) << 30;

// The picture is decoded whole before OUT.TOV is created: a file the decoder
// refuses leaves no output, and OUT.TOV is written whole or removed.
int run_decode(const JpegLine& line) {
    const std::string& jpeg_path = line.files[0];
    auto file = read_whole_file(jpeg_path, jpeg_file_cap);
    if (!file) return report_failure("jpeg", file.error());
    auto picture = jpeg_decode(*file);
    if (!picture) return report_failure("jpeg", jpeg_path + ": " + picture.error());
    const ImageSize size{picture->columns, picture->rows};
    if (auto written = write_tov_image(line.files[1], tov_header_for(size), size, picture->pixels, tov_plain_words); !written)
        return report_failure("jpeg", written.error());
    return 0;
}

int run_jpeg(const JpegLine& line) {
    const std::span<const std::string> files(line.files);
    if (auto apart = outputs_apart_from_inputs(files.first(1), files.subspan(1)); !apart)
        return report_failure("jpeg", apart.error());
    return line.decode ? run_decode(line) : run_encode(line);
}

}  // namespace

const Subcommand jpeg_subcommand{
    "jpeg",
    "jpeg [--quality Q] [--optimise] IN.TOV OUT.jpg [DECODED.TOV [ERROR.TOV]]\n"
    "       tovtool jpeg --decode IN.jpg OUT.TOV",
    "code an image as a baseline JPEG file as the JPEG demo does; or decode one",
    "--quality Q  1..100 (default 75): scales the luminance quantisation table of\n"
    "             T.81 Annex K.1 by 5000 / Q below 50 and by 200 - 2 Q from 50 on,\n"
    "             as libjpeg's 'cjpeg -baseline' does\n"
    "--optimise   Huffman tables built from the image's own symbol counts (T.81\n"
    "             Annex K.2) in place of the standard ones of Annexes K.3 and K.5\n"
    "--decode     read IN.jpg with our decoder and write its picture as OUT.TOV\n"
    "Encoding writes a baseline, 8-bit, one-component JFIF file that any JPEG reader\n"
    "opens; the 8 x 8 blocks crossing the right or bottom edge are filled by\n"
    "repeating the edge pixels. The file's own bytes are decoded again by our\n"
    "decoder: DECODED.TOV is that picture and ERROR.TOV the error image\n"
    "(5 (decoded - input) + 128, clamped to 0..255), both under the input's header.\n"
    "Prints 'Size: n bytes' (the file's), 'Headers: h bytes' (its markers and\n"
    "tables: all but the entropy-coded data), 'Rate: r bits/pixel' (the file's size\n"
    "in bits / (C R)), 'Rate counts: file', 'MSE: m' (four decimals), 'PSNR: X dB'\n"
    "(or 'PSNR: inf') and 'SSIM: s' ('SSIM: \u2014' for a picture narrower or lower\n"
    "than 11 pixels) of the decoded image against the input.\n"
    "--decode reads baseline and extended sequential, Huffman-coded, 8-bit,\n"
    "one-component files (also other encoders', with restart markers or 16-bit\n"
    "tables); it refuses progressive, arithmetic-coded, lossless, 12-bit, colour\n"
    "and damaged files with a message that says what it met. OUT.TOV gets a header\n"
    "that is zero apart from the column and row counts. IN.jpg must be a regular\n"
    "file of at most 1 GiB: a FIFO, a device or a larger file is refused unread.",
    jpeg_line.options(),
    read_then_run<jpeg_line, run_jpeg>,
};
