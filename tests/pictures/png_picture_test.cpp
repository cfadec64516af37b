// PNG import: every kind of whole file read with the greys Qt's reader gave
// it (Qt is the oracle), and damaged files refused by every way in.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstring>

#include "picture_oracle.h"
#include "test_support.h"

namespace {

// One kind of PNG to encode, in libpng's own colour type constants and bits per sample, not per
// pixel.
struct PngKind {
    const char* name;
    int colour_type;
    int bit_depth;
    bool interlaced = false;
    bool transparent = false;  // a tRNS chunk
};

// libpng calls this for each piece it writes. The io pointer is the vector given to
// png_set_write_fn, which must live until writing ends.
void append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

std::vector<std::uint8_t> encode_png(const PngKind& kind, int columns, int rows) {
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, append, nullptr);
    png_set_IHDR(png, info, png_uint_32(columns), png_uint_32(rows), kind.bit_depth, kind.colour_type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // One entry for every value a pixel can hold, so random pixel bits never point outside the
    // palette: 2 entries for 1 bit, 16 for 4, 256 for 8. The cap keeps 16-bit kinds, which have no
    // palette, at 256.
    std::vector<png_color> palette(std::size_t(1) << std::min(kind.bit_depth, 8));
    // The products wrap at 256, which scatters the colours: entry 10 is (114, 145, 242).
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 101)};
    if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // Palette files take their transparency from this list, where every entry is fully
    // transparent. Grey and RGB files name one transparent colour instead: grey 9, or red 3, green
    // 5, blue 7.
    std::vector<png_byte> alphas(palette.size(), 0);
    png_color_16 transparent_colour{1, 3, 5, 7, 9};
    if (kind.transparent) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), &transparent_colour);
    png_write_info(png, info);
    // Rows are packed, so this depends on the header set above: 256 columns take 32 bytes at 1 bit
    // and 2048 in 16-bit RGBA. The noise fills the packed rows directly.
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    const auto noise = noise_bytes(row_bytes * std::size_t(rows), 11);
    std::vector<png_bytep> row_pointers;
    for (int y = 0; y < rows; ++y) row_pointers.push_back(const_cast<png_bytep>(noise.data() + std::size_t(y) * row_bytes));
    // Given the whole image at once, libpng makes the passes of an interlaced file itself, so the
    // rows are the same for both layouts.
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// damaged_files takes entry 8, the 16-bit grey, by index; a kind inserted before it would change
// what is damaged.
const PngKind whole_kinds[] = {
    {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1},
    {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2},
    {"grey 4-bit with tRNS", PNG_COLOR_TYPE_GRAY, 4, false, true},
    {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8},
    {"grey 8-bit with tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
    {"grey 16-bit with tRNS", PNG_COLOR_TYPE_GRAY, 16, false, true},
    {"grey 2-bit interlaced with tRNS", PNG_COLOR_TYPE_GRAY, 2, true, true},
    {"grey 8-bit interlaced", PNG_COLOR_TYPE_GRAY, 8, true},
    {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16},
    {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"grey and alpha 16-bit interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
    {"RGB", PNG_COLOR_TYPE_RGB, 8},
    {"RGB with tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16},
    {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
    {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16},
    {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1},
    {"palette 4-bit interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
    {"palette 8-bit with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
};

TEST(PngImport, EveryKindGivesTheGreysQtGave) {
    TempDir dir;
    for (const PngKind& kind : whole_kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = dir.file("whole.png");
        // 16-bit noise over 256 x 128 pixels holds every sample value.
        write_bytes(path, encode_png(kind, 256, 128));
        expect_same_greys(path);
    }
    expect_same_greys(std::string(DATA_DIR) + "/extra/text.png");
}

// The chunk's CRC made right again after its type or content changed.
void fix_crc(std::vector<std::uint8_t>& file, std::size_t chunk) {
    // The chunk index points at the length field, high byte first, which must still be right.
    const std::size_t length = (std::size_t(file[chunk]) << 24) | (std::size_t(file[chunk + 1]) << 16) |
                               (std::size_t(file[chunk + 2]) << 8) | file[chunk + 3];
    // The CRC covers the type and the content but not the length. For the header chunk at 8 with
    // 13 bytes of content, it runs over 17 bytes from 12 and is stored at 29.
    const auto crc = crc32(0, file.data() + chunk + 4, unsigned(length + 4));
    for (int i = 0; i < 4; ++i) file[chunk + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
}

// Walks from chunk to chunk, starting behind the 8-byte signature, so the type's letters inside
// pixel data cannot match. Each step is the content plus 12 bytes for length, type and CRC: from
// 8, a content of 13 leads to 33. The result is the index of the length field, or npos.
std::size_t find_chunk(const std::vector<std::uint8_t>& file, const char* type) {
    for (std::size_t at = 8; at + 8 <= file.size();) {
        if (std::memcmp(file.data() + at + 4, type, 4) == 0) return at;
        at += 12 + ((std::size_t(file[at]) << 24) | (std::size_t(file[at + 1]) << 16) | (std::size_t(file[at + 2]) << 8) |
                    file[at + 3]);
    }
    return std::string::npos;
}

std::vector<DamagedFile> damaged_files() {
    const auto good = encode_png(whole_kinds[8], 64, 48);
    const std::size_t idat = find_chunk(good, "IDAT"), iend = find_chunk(good, "IEND");
    std::vector<DamagedFile> files;
    for (double at : {0.0, 0.4, 0.9, 1.0}) {
        // Counted from the first content byte of IDAT: 0.0 leaves just its length and type, and
        // 1.0 cuts exactly at IEND, with the image data whole.
        const std::size_t cut = idat + 8 + std::size_t(double(iend - idat - 8) * at);
        files.push_back({"cut at " + std::to_string(int(at * 100)) + "% of the image data",
                         std::vector<std::uint8_t>(good.begin(), good.begin() + long(cut)), "damaged"});
    }
    // 20 bytes are the signature, the header chunk's length and type, and the width; the height is
    // already missing.
    files.push_back({"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), "damaged"});
    files.push_back({"no IEND", std::vector<std::uint8_t>(good.begin(), good.begin() + long(iend)), "damaged"});
    auto flipped = good;
    flipped[idat + 8 + 30] ^= 0x04;
    files.push_back({"a flipped bit in the image data", flipped, "damaged"});
    // With the CRC made right, the chunk looks whole, and the damage can show only in the zlib
    // stream inside it, which ends in a checksum of its own.
    auto recoded = flipped;
    fix_crc(recoded, idat);
    files.push_back({"a flipped bit under a right CRC", recoded, "damaged"});
    auto text = good;
    const std::vector<std::uint8_t> chunk = {0, 0, 0, 2, 't', 'E', 'X', 't', 'a', 0, 0, 0, 0, 0};
    // The chunk goes in before IEND, and the pixels are untouched: a wrong CRC is refused even in
    // a chunk the greys do not need.
    text.insert(text.begin() + long(iend), chunk.begin(), chunk.end());
    files.push_back({"an ancillary chunk's CRC error", text, "CRC error"});
    auto lying = good;
    // The header's content starts at 16, with the width at 16 to 19 and the height at 20 to 23.
    // The CRC is then made right so that the refusal is for the size and not for the CRC.
    lying[16] = lying[20] = 0x00, lying[17] = lying[21] = 0x00, lying[18] = lying[22] = 0x7F, lying[19] = lying[23] = 0xFF;
    fix_crc(lying, 8);
    files.push_back({"32767 x 32767 on a few KB", lying, "the header claims 32767 x 32767 pixels"});
    return files;
}

TEST(PngImport, DamagedFilesAreRefusedByEveryWayIn) {
    for (const DamagedFile& damaged : damaged_files()) expect_refused_everywhere(damaged, "damaged.png");
}

}  // namespace
