#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "block_dct.h"
#include "jpeg_bit_writer.h"
#include "jpeg_codec.h"
#include "jpeg_huffman.h"
#include "jpeg_markers.h"
#include "jpeg_symbols.h"
#include "jpeg_tables.h"

namespace {

constexpr int block_side = 8;
constexpr std::size_t block_area = 64;
// Blocks transformed at once: few enough that their coefficients stay in the
// second-level cache, many enough that the transform's set-up is paid rarely.
constexpr std::size_t batch_blocks = 1024;

// round(v), halves away from zero, exactly: v - trunc(v) is exact for any
// |v| < 2^31, so the comparison with one half decides as C's round would.
inline int round_half_away(double v) {
    const int whole = int(v);
    const double fraction = v - double(whole);
    return whole + int(fraction >= 0.5) - int(fraction <= -0.5);
}

// The image's blocks in raster order, transformed and quantised a batch at a
// time: each block's 64 values of q in zigzag order.
class QuantisedBlocks {
public:
    QuantisedBlocks(std::span<const std::uint8_t> image, int columns, int rows, const std::array<std::uint8_t, 64>& table)
        : image_(image), columns_(columns), rows_(rows), block_columns_((columns + block_side - 1) / block_side),
          blocks_(std::size_t(block_columns_) * std::size_t((rows + block_side - 1) / block_side)),
          zigzag_(dct_zigzag(block_side)), pixels_(batch_blocks * block_area), coefficients_(batch_blocks * block_area),
          quantised_(batch_blocks * block_area) {
        for (std::size_t i = 0; i < block_area; ++i) divisor_[i] = double(table[i]);
    }

    std::size_t blocks() const { return blocks_; }

    // Hands every block's zigzag values, in raster order, to visit(const std::int16_t*).
    template <class Visit>
    void each(Visit&& visit) {
        for (std::size_t first = 0; first < blocks_; first += batch_blocks) {
            const std::size_t count = std::min(batch_blocks, blocks_ - first);
            transform(first, count);
            for (std::size_t b = 0; b < count; ++b) visit(quantised_.data() + b * block_area);
        }
    }

private:
    void gather(std::size_t block, std::uint8_t* out) const {
        const int bx = int(block % std::size_t(block_columns_)), by = int(block / std::size_t(block_columns_));
        const int x0 = bx * block_side, y0 = by * block_side;
        const bool inside = x0 + block_side <= columns_;
        for (int y = 0; y < block_side; ++y) {
            const std::uint8_t* row = image_.data() + std::size_t(std::min(y0 + y, rows_ - 1)) * std::size_t(columns_);
            if (inside) {
                std::memcpy(out + y * block_side, row + x0, block_side);
                continue;
            }
            for (int x = 0; x < block_side; ++x) out[y * block_side + x] = row[std::min(x0 + x, columns_ - 1)];
        }
    }

    void transform(std::size_t first, std::size_t count) {
        for (std::size_t b = 0; b < count; ++b) gather(first + b, pixels_.data() + b * block_area);
        const std::size_t values = count * block_area;
        dct_forward_blocks(block_side, std::span(pixels_).first(values), std::span(coefficients_).first(values));
        for (std::size_t b = 0; b < count; ++b) {
            const double* f = coefficients_.data() + b * block_area;
            std::int16_t natural[block_area];
            for (std::size_t i = 0; i < block_area; ++i) natural[i] = std::int16_t(round_half_away(f[i] / divisor_[i]));
            std::int16_t* out = quantised_.data() + b * block_area;
            for (std::size_t k = 0; k < block_area; ++k) out[k] = natural[zigzag_[k]];
        }
    }

    std::span<const std::uint8_t> image_;
    int columns_, rows_, block_columns_;
    std::size_t blocks_;
    std::vector<int> zigzag_;
    double divisor_[block_area];
    std::vector<std::uint8_t> pixels_;
    std::vector<double> coefficients_;
    std::vector<std::int16_t> quantised_;
};

// Walks the blocks' symbols with one sink, keeping the DC prediction.
template <class Sink>
void code_blocks(QuantisedBlocks& blocks, Sink& sink) {
    int previous_dc = 0;
    blocks.each([&](const std::int16_t* zigzag) {
        jpeg_block_symbols(zigzag, previous_dc, sink);
        previous_dc = zigzag[0];
    });
}

struct SymbolCounts {
    std::array<std::uint64_t, 256> dc_counts{}, ac_counts{};
    void dc(JpegSymbol s) { ++dc_counts[s.symbol]; }
    void ac(JpegSymbol s) { ++ac_counts[s.symbol]; }
};

struct SymbolWriter {
    std::array<JpegHuffmanCode, 256> dc_codes, ac_codes;
    JpegBitWriter& bits;
    // Code and extra bits in one put: at most 16 + 11 bits.
    void put(const JpegHuffmanCode& code, JpegSymbol s) {
        bits.put((std::uint32_t(code.code) << s.extra_length) | s.extra_bits, code.length + s.extra_length);
    }
    void dc(JpegSymbol s) { put(dc_codes[s.symbol], s); }
    void ac(JpegSymbol s) { put(ac_codes[s.symbol], s); }
};

}  // namespace

Result<void> check_jpeg_options(const JpegOptions& options) {
    if (options.quality < 1 || options.quality > 100) return Failure{"the quality must be 1..100"};
    return {};
}

Result<std::vector<std::uint8_t>> jpeg_encode(std::span<const std::uint8_t> image, int columns, int rows,
                                              const JpegOptions& options) {
    TRY(check_jpeg_options(options));
    if (columns < 1 || columns > 32767 || rows < 1 || rows > 32767)
        return Failure{"the image must have 1..32767 columns and rows"};
    if (image.size() != std::size_t(columns) * std::size_t(rows)) return Failure{"the image is not columns x rows"};
    try {
        const std::array<std::uint8_t, 64> table = jpeg_scaled_table(options.quality);
        QuantisedBlocks blocks(image, columns, rows, table);
        JpegHuffmanSpec dc = jpeg_standard_dc_spec(), ac = jpeg_standard_ac_spec();
        if (options.optimised_tables) {
            // A first pass counts the symbols; the second transforms again
            // rather than keep every block's values (2 bytes per pixel).
            SymbolCounts counts;
            code_blocks(blocks, counts);
            dc = jpeg_optimal_spec(counts.dc_counts);
            ac = jpeg_optimal_spec(counts.ac_counts);
        }
        std::vector<std::uint8_t> file;
        jpeg_write_header(file, columns, rows, table, dc, ac);
        JpegBitWriter bits(file);
        SymbolWriter writer{jpeg_symbol_codes(dc), jpeg_symbol_codes(ac), bits};
        code_blocks(blocks, writer);
        bits.finish();
        jpeg_write_end(file);
        return file;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the JPEG encoder"};
    }
}
