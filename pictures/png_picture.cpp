#include "png_picture.h"

#include <png.h>

#include <cctype>
#include <cstring>

#include "grey.h"
#include "picture_limits.h"

namespace {

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    std::string message;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->position) png_error(png, "the file ends early");
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
}

[[noreturn]] void stop_decoding(png_structp png, png_const_charp message) {
    static_cast<Source*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// A warning about an ancillary chunk (its name begins in lower case: iCCP,
// tEXt, ...) concerns what libpng then leaves out, never a pixel; any other
// warning means the image data are not what the file says.
void on_warning(png_structp png, png_const_charp message) {
    const bool ancillary = std::strlen(message) > 5 && std::islower(static_cast<unsigned char>(message[0])) &&
                           message[4] == ':';
    if (!ancillary) stop_decoding(png, message);
}

class PngReader {
public:
    explicit PngReader(Source& source)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, stop_decoding, on_warning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {}
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

// Deflate codes at most 258 bytes in two bits of a block's data, about 1032
// to one; a header claiming more rows than that is not what the file holds.
constexpr std::uint64_t deflate_most_ratio = 1032;

// 16-bit samples become 8-bit ones as Qt converted them: x / 257, to the nearest.
std::uint8_t to_8_bits(const png_byte* sample) {
    const unsigned x = (unsigned(sample[0]) << 8) | sample[1];
    return std::uint8_t((x + 128) / 257);
}

// Qt read a grey picture of up to 8 bits with a transparent grey as a
// palette whose transparent entry is black; the system has always seen it so.
void blacken_transparent_grey(png_structp png, png_infop info, int stored_depth, std::span<std::uint8_t> pixels) {
    png_color_16p transparent = nullptr;
    if (stored_depth > 8 || !png_get_tRNS(png, info, nullptr, nullptr, &transparent) || !transparent) return;
    const unsigned levels = (1u << stored_depth) - 1;
    if (transparent->gray > levels) return;
    const auto grey = std::uint8_t(transparent->gray * (255 / levels));
    for (auto& p : pixels)
        if (p == grey) p = 0;
}

struct Layout {
    std::size_t channels = 1, sample_bytes = 1, row_bytes = 0;
};

void to_grey(const png_byte* row, const Layout& layout, std::size_t columns, std::uint8_t* out) {
    for (std::size_t x = 0; x < columns; ++x) {
        const png_byte* p = row + x * layout.channels * layout.sample_bytes;
        std::uint8_t rgb[3];
        for (std::size_t c = 0; c < layout.channels; ++c)
            rgb[c] = layout.sample_bytes == 2 ? to_8_bits(p + 2 * c) : p[c];
        out[x] = layout.channels == 1 ? rgb[0] : luma_601(rgb[0], rgb[1], rgb[2]);
    }
}

// The setjmp frame: libpng's faults land here. `pixels` and `rows` belong to
// the caller.
bool decode(const std::string& path, const PngReader& reader, Source& source, ImageSize& size,
            std::vector<std::uint8_t>& pixels, std::vector<png_byte>& rows, std::string& refusal) {
    png_structp png = reader.png();
    png_infop info = reader.info();
    if (setjmp(png_jmpbuf(png)) != 0) {
        refusal = path + ": the PNG file is damaged: " + source.message;
        return false;
    }
    png_set_read_fn(png, &source, read_from_memory);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    const long long columns = png_get_image_width(png, info), rows_count = png_get_image_height(png, info);
    if (!fits_tov(columns, rows_count)) {
        refusal = too_large(path, columns, rows_count);
        return false;
    }
    const std::uint64_t stored_row = (std::uint64_t(columns) * png_get_channels(png, info) * png_get_bit_depth(png, info) + 7) / 8;
    if ((stored_row + 1) * std::uint64_t(rows_count) > deflate_most_ratio * source.bytes.size()) {
        refusal = lying_header(path, columns, rows_count, source.bytes.size());
        return false;
    }

    const int colour = png_get_color_type(png, info), stored_depth = png_get_bit_depth(png, info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_alpha(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    Layout layout;
    layout.channels = png_get_channels(png, info);
    layout.sample_bytes = png_get_bit_depth(png, info) == 16 ? 2 : 1;
    layout.row_bytes = png_get_rowbytes(png, info);
    size = {int(columns), int(rows_count)};
    const std::size_t w = std::size_t(columns), h = std::size_t(rows_count);
    pixels.resize(w * h);
    const bool grey_bytes = layout.channels == 1 && layout.sample_bytes == 1;
    // An interlaced file's passes revisit every row, so all rows are held.
    const std::size_t held = grey_bytes ? 0 : passes > 1 ? h : 1;
    rows.resize(held * layout.row_bytes);
    auto row_at = [&](std::size_t y) {
        return grey_bytes ? pixels.data() + y * w : rows.data() + (held == 1 ? 0 : y * layout.row_bytes);
    };
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t y = 0; y < h; ++y) {
            png_read_row(png, row_at(y), nullptr);
            if (!grey_bytes && held == 1) to_grey(row_at(y), layout, w, pixels.data() + y * w);
        }
    if (!grey_bytes && held > 1)
        for (std::size_t y = 0; y < h; ++y) to_grey(row_at(y), layout, w, pixels.data() + y * w);
    png_read_end(png, nullptr);
    if (colour == PNG_COLOR_TYPE_GRAY) blacken_transparent_grey(png, info, stored_depth, pixels);
    return true;
}

}  // namespace

bool looks_like_png(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

Result<GreyPicture> read_png_picture(const std::string& path, std::span<const std::uint8_t> bytes) {
    Source source{bytes};
    PngReader reader(source);
    if (!reader.png() || !reader.info()) return Failure{path + ": cannot read the picture: out of memory"};
    GreyPicture picture;
    std::vector<png_byte> rows;
    std::string refusal;
    if (!decode(path, reader, source, picture.size, picture.pixels, rows, refusal)) return Failure{refusal};
    return picture;
}
