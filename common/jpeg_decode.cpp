// The decoder's last steps: the blocks of each block row from the entropy
// decoder, inverted by the DCT coder's transform and cut to the picture.
#include "jpeg_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "block_dct.h"
#include "jpeg_headers.h"
#include "jpeg_scan_decoder.h"
#include "memory_seam.h"

namespace {

std::string size_text(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

// A block whose only coded coefficient is its DC F'00: every sum of the
// inverse is 0.0 plus c(0, x) F'00 (or c(0, y) times that) plus products
// with zeros, which change nothing, so each pixel is the same
// clamp8(round(c00 (c00 F'00) + 128)), to the bit.
std::uint8_t flat_block_pixel(double c00, double dc) {
    const double r = std::round(c00 * (c00 * dc) + 128.0);
    return std::uint8_t(std::clamp(r, 0.0, 255.0));
}

}  // namespace

Result<JpegPicture> jpeg_decode(std::span<const std::uint8_t> file) {
    const JpegHeaders headers = TRY(read_jpeg_headers(file));
    const int columns = headers.columns, rows = headers.rows;
    const std::size_t block_columns = std::size_t(columns + 7) / 8, block_rows = std::size_t(rows + 7) / 8;
    const std::size_t blocks = block_columns * block_rows;
    // Every block takes at least two bits (a DC code and an EOB code), so a
    // file too short for its blocks is refused before anything is allocated.
    const std::size_t coded_bytes = file.size() - headers.coded_data;
    if (blocks > 4 * coded_bytes)
        return Failure{"the frame gives " + size_text(columns, rows) + " pixels, " + std::to_string(blocks) +
                       " blocks, which take at least " + std::to_string((blocks + 3) / 4) +
                       " bytes of coded data; the file holds only " + std::to_string(coded_bytes) + " after its scan header"};
    const std::size_t pixels = std::size_t(columns) * std::size_t(rows);
    const std::size_t row_values = block_columns * 64;
    if (!memory_available(pixels + row_values * (sizeof(double) + 1)))
        return Failure{"not enough memory for a picture of " + size_text(columns, rows)};
    try {
        JpegPicture picture;
        picture.columns = columns;
        picture.rows = rows;
        picture.pixels.resize(pixels);
        // One block row at a time: the blocks with AC coefficients lie one
        // after the other for the transform; the flat ones are filled alone.
        std::vector<double> coefficients(row_values, 0.0);
        std::vector<std::uint8_t> restored(row_values);
        std::vector<int> slot(block_columns);
        std::vector<std::uint8_t> flat(block_columns);
        const double c00 = dct_basis(8)[0];
        JpegScanDecoder scan(file, headers, blocks);
        for (std::size_t by = 0; by < block_rows; ++by) {
            std::size_t full = 0;
            for (std::size_t bx = 0; bx < block_columns; ++bx) {
                double* block = coefficients.data() + full * 64;
                bool has_ac = false;
                if (!scan.next_block(block, has_ac)) return Failure{scan.error()};
                if (has_ac) {
                    slot[bx] = int(full++);
                } else {
                    slot[bx] = -1;
                    flat[bx] = flat_block_pixel(c00, block[0]);
                    block[0] = 0.0;
                }
            }
            dct_inverse_blocks(8, std::span<const double>(coefficients).first(full * 64),
                               std::span<std::uint8_t>(restored).first(full * 64));
            std::fill_n(coefficients.begin(), full * 64, 0.0);
            const std::size_t height = std::min<std::size_t>(8, std::size_t(rows) - by * 8);
            for (std::size_t bx = 0; bx < block_columns; ++bx) {
                const std::size_t width = std::min<std::size_t>(8, std::size_t(columns) - bx * 8);
                std::uint8_t* out = picture.pixels.data() + by * 8 * std::size_t(columns) + bx * 8;
                const std::uint8_t* in = slot[bx] < 0 ? nullptr : restored.data() + std::size_t(slot[bx]) * 64;
                if (width == 8)  // the common case, in whole 8-byte rows
                    for (std::size_t y = 0; y < height; ++y, out += columns) {
                        if (in)
                            std::memcpy(out, in + y * 8, 8);
                        else
                            std::memset(out, flat[bx], 8);
                    }
                else
                    for (std::size_t y = 0; y < height; ++y, out += columns) {
                        if (in)
                            std::memcpy(out, in + y * 8, width);
                        else
                            std::memset(out, flat[bx], width);
                    }
            }
        }
        if (!scan.finish()) return Failure{scan.error()};
        return picture;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for a picture of " + size_text(columns, rows)};
    }
}
