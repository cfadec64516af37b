/*
 * Finds the orientation in a photo's Exif data and rearranges grey pixels to match. The value from
 * exif_orientation goes to oriented_size for the new shape and to apply_orientation for the
 * copying; anything unreadable gives 1, which leaves the picture as stored.
 */
#include "exif_orientation.h"

#include <cstring>

namespace {

struct TiffReader {
    std::span<const std::uint8_t> tiff;
    bool big_endian;

    // Subtracts instead of adding, so a huge offset from the file cannot wrap round: with 20
    // bytes, 12 at offset 16 fails because only 4 remain. u16 and u32 check nothing themselves.
    bool has(std::size_t at, std::size_t count) const { return at <= tiff.size() && count <= tiff.size() - at; }
    std::uint32_t u16(std::size_t at) const {
        return big_endian ? (std::uint32_t(tiff[at]) << 8) | tiff[at + 1] : (std::uint32_t(tiff[at + 1]) << 8) | tiff[at];
    }
    std::uint32_t u32(std::size_t at) const {
        return big_endian ? (u16(at) << 16) | u16(at + 2) : (u16(at + 2) << 16) | u16(at);
    }
};

}  // namespace

int exif_orientation(std::span<const std::uint8_t> app1) {
    constexpr std::uint8_t exif_id[] = {'E', 'x', 'i', 'f', 0, 0};
    // The 8 bytes beyond the identifier cover the reads at offsets 0, 2 and 4 below.
    if (app1.size() < sizeof exif_id + 8 || std::memcmp(app1.data(), exif_id, sizeof exif_id) != 0) return 1;
    TiffReader reader{app1.subspan(sizeof exif_id), false};
    if (reader.tiff[0] == 'M' && reader.tiff[1] == 'M') reader.big_endian = true;
    else if (reader.tiff[0] != 'I' || reader.tiff[1] != 'I') return 1;
    if (reader.u16(2) != 42) return 1;
    const std::size_t ifd = reader.u32(4);
    if (!reader.has(ifd, 2)) return 1;
    const std::size_t entries = reader.u16(ifd);
    for (std::size_t e = 0; e < entries; ++e) {
        // Entries of 12 bytes follow the 2-byte count, so entry 3 starts at ifd + 38.
        const std::size_t at = ifd + 2 + 12 * e;
        if (!reader.has(at, 12)) return 1;
        constexpr std::uint32_t orientation_tag = 0x0112, short_type = 3;
        if (reader.u16(at) != orientation_tag) continue;
        if (reader.u16(at + 2) != short_type || reader.u32(at + 4) != 1) return 1;
        // A single short sits in the first two bytes of the value field, in either byte order.
        const int value = int(reader.u16(at + 8));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

ImageSize oriented_size(ImageSize stored, int orientation) {
    return orientation >= 5 ? ImageSize{stored.rows, stored.columns} : stored;
}

// Walks the output and looks up each pixel's source, so `stored` and `out` must not overlap. For
// orientation 6, a 3 x 2 picture becomes 2 x 3, and output (0, 0) takes sx = 0, sy = 1: stored[3],
// the bottom left pixel.
void apply_orientation(std::span<const std::uint8_t> stored, ImageSize size, int orientation,
                       std::span<std::uint8_t> out) {
    const std::size_t w = std::size_t(size.columns), h = std::size_t(size.rows);
    const std::size_t out_columns = std::size_t(oriented_size(size, orientation).columns);
    const std::size_t out_rows = orientation >= 5 ? w : h;
    for (std::size_t y = 0; y < out_rows; ++y) {
        for (std::size_t x = 0; x < out_columns; ++x) {
            std::size_t sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y; sy = x; break;
                case 6: sx = y; sy = h - 1 - x; break;
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;
                case 8: sx = w - 1 - y; sy = x; break;
                default: break;
            }
            out[y * out_columns + x] = stored[sy * w + sx];
        }
    }
}
