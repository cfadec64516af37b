#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "block_dct.h"
#include "jpeg_bit_writer.h"
#include "jpeg_codec.h"
#include "jpeg_huffman.h"
#include "jpeg_markers.h"
#include "jpeg_quantise.h"
#include "jpeg_symbols.h"
#include "jpeg_tables.h"
#include "parallel.h"

namespace {

constexpr int block_side = 8;
constexpr std::size_t block_area = 64;
// Blocks per chunk of the job: few enough that their coefficients stay in the
// second-level cache, many enough that the transform's set-up is paid rarely
// and that a picture of 256 x 256 is one chunk.
constexpr std::size_t chunk_blocks = 1024;

// A thread's room for one chunk's blocks (and the one before them), kept
// from chunk to chunk: fresh memory of this size costs more in page faults
// than a chunk's work.
struct ChunkRoom {
    std::vector<std::uint8_t> pixels;
    std::vector<double> coefficients;
    std::vector<std::int16_t> quantised;
    std::vector<std::uint64_t> nonzero;
    void hold(std::size_t blocks) {
        if (nonzero.size() >= blocks) return;
        pixels.resize(blocks * block_area);
        coefficients.resize(blocks * block_area);
        quantised.resize(blocks * block_area);
        nonzero.resize(blocks);
    }
};

// The image's blocks in raster order, transformed and quantised a chunk at a
// time: each block's 64 values of q in zigzag order.
class QuantisedBlocks {
public:
    QuantisedBlocks(std::span<const std::uint8_t> image, int columns, int rows, const std::array<std::uint8_t, 64>& table)
        : image_(image), columns_(columns), rows_(rows), block_columns_((columns + block_side - 1) / block_side),
          blocks_(std::size_t(block_columns_) * std::size_t((rows + block_side - 1) / block_side)) {
        for (std::size_t i = 0; i < block_area; ++i) divisor_[i] = double(table[i]);
    }

    std::size_t chunks() const { return (blocks_ + chunk_blocks - 1) / chunk_blocks; }

    // Hands the blocks of one chunk, in raster order, to
    // visit(zigzag, nonzero, count, previous_dc): `count` blocks' 64 values
    // each in zigzag order, their non-zero masks, and the DC value of the
    // block before the chunk (0 before the first), which is transformed
    // again here so that a chunk needs nothing of another.
    template <class Visit>
    void each(std::size_t chunk, Visit&& visit) const {
        thread_local ChunkRoom room;
        const std::size_t first = chunk * chunk_blocks, count = std::min(chunk_blocks, blocks_ - first);
        const std::size_t before = first > 0 ? 1 : 0;
        room.hold(chunk_blocks + 1);
        transform(first - before, count + before, room);
        const int previous_dc = before ? room.quantised[0] : 0;
        visit(static_cast<const std::int16_t*>(room.quantised.data() + before * block_area),
              static_cast<const std::uint64_t*>(room.nonzero.data() + before), count, previous_dc);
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

    void transform(std::size_t first, std::size_t count, ChunkRoom& room) const {
        for (std::size_t b = 0; b < count; ++b) gather(first + b, room.pixels.data() + b * block_area);
        const std::size_t values = count * block_area;
        dct_forward_blocks(block_side, std::span(room.pixels).first(values), std::span(room.coefficients).first(values));
        jpeg_quantise_blocks(std::span(room.coefficients).first(values), divisor_, std::span(room.quantised).first(values),
                             std::span(room.nonzero).first(count));
    }

    std::span<const std::uint8_t> image_;
    int columns_, rows_, block_columns_;
    std::size_t blocks_;
    double divisor_[block_area];
};

// The symbols of a chunk's blocks to one sink, the DC prediction carried on.
template <class Sink>
void code_chunk(Sink& sink, const std::int16_t* zigzag, const std::uint64_t* nonzero, std::size_t count, int previous_dc) {
    for (std::size_t b = 0; b < count; ++b) {
        const std::int16_t* block = zigzag + b * block_area;
        jpeg_block_symbols(block, nonzero[b], previous_dc, sink);
        previous_dc = block[0];
    }
}

struct SymbolCounts {
    std::array<std::uint64_t, 256> dc_counts{}, ac_counts{};
    void dc(JpegSymbol s) { ++dc_counts[s.symbol]; }
    void ac(JpegSymbol s) { ++ac_counts[s.symbol]; }
};

// One chunk's coded bits, into a piece of their own. The writer is a local
// whose address no one takes: its state then stays in registers, which the
// piece's words could otherwise alias.
__attribute__((noinline)) void write_chunk(const std::array<JpegHuffmanCode, 256>& dc_codes,
                                           const std::array<JpegHuffmanCode, 256>& ac_codes, const std::int16_t* zigzag,
                                           const std::uint64_t* nonzero, std::size_t count, int previous_dc,
                                           JpegBitPiece& piece) {
    struct Local {
        const JpegHuffmanCode* dc_codes;
        const JpegHuffmanCode* ac_codes;
        JpegPieceWriter bits;
        // Code and extra bits in one put: at most 16 + 11 bits.
        void put(const JpegHuffmanCode& code, JpegSymbol s) {
            bits.put((std::uint32_t(code.code) << s.extra_length) | s.extra_bits, code.length + s.extra_length);
        }
        void dc(JpegSymbol s) { put(dc_codes[s.symbol], s); }
        void ac(JpegSymbol s) { put(ac_codes[s.symbol], s); }
    } local{dc_codes.data(), ac_codes.data(), JpegPieceWriter(piece)};
    code_chunk(local, zigzag, nonzero, count, previous_dc);
    local.bits.finish();
}

}  // namespace

Result<void> check_jpeg_options(const JpegOptions& options) {
    if (options.quality < 1 || options.quality > 100) return Failure{"the quality must be 1..100"};
    return {};
}

Result<std::vector<std::uint8_t>> jpeg_encode(GreyView picture, const JpegOptions& options) {
    const std::span<const std::uint8_t> image = picture.pixels;
    const int columns = picture.columns, rows = picture.rows;
    TRY(check_jpeg_options(options));
    if (columns < 1 || columns > 32767 || rows < 1 || rows > 32767)
        return Failure{"the image must have 1..32767 columns and rows"};
    if (image.size() != std::size_t(columns) * std::size_t(rows)) return Failure{"the image is not columns x rows"};
    try {
        const std::array<std::uint8_t, 64> table = jpeg_scaled_table(options.quality);
        const QuantisedBlocks blocks(image, columns, rows, table);
        const std::size_t chunks = blocks.chunks();
        JpegHuffmanSpec dc = jpeg_standard_dc_spec(), ac = jpeg_standard_ac_spec();
        if (options.optimised_tables) {
            // A first pass counts the symbols; the second transforms again
            // rather than keep every block's values (2 bytes per pixel).
            // Each chunk counts its own; their sums are integers, exact.
            std::vector<SymbolCounts> counts(chunks);
            parallel_for(chunks, [&](std::size_t chunk) {
                blocks.each(chunk, [&](const std::int16_t* zigzag, const std::uint64_t* nonzero, std::size_t count,
                                       int previous_dc) { code_chunk(counts[chunk], zigzag, nonzero, count, previous_dc); });
            });
            SymbolCounts all;
            for (const SymbolCounts& chunk : counts)
                for (std::size_t s = 0; s < 256; ++s) {
                    all.dc_counts[s] += chunk.dc_counts[s];
                    all.ac_counts[s] += chunk.ac_counts[s];
                }
            dc = jpeg_optimal_spec(all.dc_counts);
            ac = jpeg_optimal_spec(all.ac_counts);
        }
        // Each chunk's bits apart, then joined in order by one writer, which
        // stuffs them where they fall in the file's bytes.
        const std::array<JpegHuffmanCode, 256> dc_codes = jpeg_symbol_codes(dc), ac_codes = jpeg_symbol_codes(ac);
        std::vector<JpegBitPiece> pieces(chunks);
        parallel_for(chunks, [&](std::size_t chunk) {
            blocks.each(chunk, [&](const std::int16_t* zigzag, const std::uint64_t* nonzero, std::size_t count,
                                   int previous_dc) {
                write_chunk(dc_codes, ac_codes, zigzag, nonzero, count, previous_dc, pieces[chunk]);
            });
        });
        std::vector<std::uint8_t> file;
        std::uint64_t bits = 0;
        for (const JpegBitPiece& piece : pieces) bits += piece.bits;
        // Room for the data and some stuffing; the writer makes more if it needs it.
        file.reserve(1024 + std::size_t(bits / 8 + bits / 512));
        jpeg_write_header(file, columns, rows, table, dc, ac);
        JpegBitWriter writer(file);
        for (const JpegBitPiece& piece : pieces) writer.put_piece(piece);
        writer.finish();
        jpeg_write_end(file);
        return file;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the JPEG encoder"};
    }
}
