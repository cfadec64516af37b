// The decoder's last steps: the blocks' quantised values from the entropy
// decoder, which reads the coded data in order, a round of blocks at a time;
// the round's chunks of blocks restored (F' = q t'), inverted by the DCT
// coder's transform and cut to the picture side by side, while one more chunk
// of the same job decodes the next round into a second set of values.
#include "jpeg_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "block_dct.h"
#include "fresh_buffers.h"
#include "jpeg_headers.h"
#include "jpeg_scan_decoder.h"
#include "memory_seam.h"
#include "parallel.h"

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

// Blocks per chunk of the inverse: a picture of 256 x 256 is one chunk.
constexpr std::size_t chunk_blocks = 1024;
// Chunks decoded for each job: each of the two rounds' values takes 2 MB.
constexpr std::size_t round_chunks = 16;
constexpr std::size_t round_blocks = chunk_blocks * round_chunks;

// The quantised values of a round of blocks, as the entropy decoder leaves them.
struct DecodedRound {
    std::vector<std::int16_t> values;  // 64 per block, natural order; all 0 but for the AC blocks' values
    std::vector<std::int32_t> dc;
    std::vector<std::uint8_t> has_ac;
    void hold(std::size_t blocks) {
        if (dc.size() >= blocks) return;
        values.resize(blocks * 64, 0);
        dc.resize(blocks);
        has_ac.resize(blocks);
    }
};

// A thread's two rounds, kept from one picture to the next (fresh memory of
// their size costs more in page faults than a small picture's decoding). A
// decoding that ends early leaves values behind; the next clears them.
struct DecodedRounds {
    DecodedRound rounds[2];
    bool clean = true;
    DecodedRound& operator[](std::size_t k) { return rounds[k % 2]; }
    void hold(std::size_t blocks) {
        if (!clean)
            for (DecodedRound& round : rounds) std::fill(round.values.begin(), round.values.end(), std::int16_t(0));
        clean = false;
        for (DecodedRound& round : rounds) round.hold(blocks);
    }
};

// A thread's room for one chunk's restored coefficients and pixels, kept from
// chunk to chunk.
struct ChunkRoom {
    std::vector<double> coefficients;
    std::vector<std::uint8_t> restored;
    void hold(std::size_t blocks) {
        if (restored.size() >= blocks * 64) return;
        coefficients.resize(blocks * 64);
        restored.resize(blocks * 64);
    }
};
// The bytes of two rounds of `blocks` and of one chunk's room.
std::size_t working_bytes(std::size_t blocks) {
    return 2 * blocks * (64 * sizeof(std::int16_t) + sizeof(std::int32_t) + 1) +
           std::min(blocks, chunk_blocks) * 64 * (sizeof(double) + 1);
}

// What restoring a chunk reads.
struct Restorer {
    int columns, rows;
    std::size_t block_columns;
    const double* quantiser;  // t' in natural order
    double c00;

    // Blocks [first, first + count) of the picture, whose values start at
    // `round`'s block `at`; their AC values are left 0 again.
    void restore(DecodedRound& round, std::size_t at, std::size_t first, std::size_t count, std::uint8_t* pixels) const {
        thread_local ChunkRoom room;
        room.hold(count);
        // The blocks with AC values one after the other for the transform;
        // the flat ones are filled alone.
        std::size_t full = 0;
        for (std::size_t b = 0; b < count; ++b) {
            if (!round.has_ac[at + b]) continue;
            std::int16_t* values = round.values.data() + (at + b) * 64;
            double* block = room.coefficients.data() + full++ * 64;
            block[0] = double(round.dc[at + b]) * quantiser[0];
            for (std::size_t i = 1; i < 64; ++i) block[i] = double(values[i]) * quantiser[i];
            std::fill_n(values, 64, std::int16_t(0));
        }
        dct_inverse_blocks(8, std::span<const double>(room.coefficients).first(full * 64),
                           std::span<std::uint8_t>(room.restored).first(full * 64));
        full = 0;
        for (std::size_t b = 0; b < count; ++b) {
            const std::size_t block = first + b, bx = block % block_columns, by = block / block_columns;
            const std::size_t width = std::min<std::size_t>(8, std::size_t(columns) - bx * 8);
            const std::size_t height = std::min<std::size_t>(8, std::size_t(rows) - by * 8);
            std::uint8_t* out = pixels + by * 8 * std::size_t(columns) + bx * 8;
            if (!round.has_ac[at + b]) {
                const std::uint8_t flat = flat_block_pixel(c00, double(round.dc[at + b]) * quantiser[0]);
                for (std::size_t y = 0; y < height; ++y, out += columns) std::memset(out, flat, width);
                continue;
            }
            const std::uint8_t* in = room.restored.data() + full++ * 64;
            if (width == 8)  // the common case, in whole 8-byte rows
                for (std::size_t y = 0; y < height; ++y, out += columns) std::memcpy(out, in + y * 8, 8);
            else
                for (std::size_t y = 0; y < height; ++y, out += columns) std::memcpy(out, in + y * 8, width);
        }
    }
};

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
    const std::size_t round_size = std::min(blocks, round_blocks);
    if (!memory_available(pixels + working_bytes(round_size)))
        return Failure{"not enough memory for a picture of " + size_text(columns, rows)};
    try {
        JpegPicture picture;
        picture.columns = columns;
        picture.rows = rows;
        resize_fresh_buffers({&picture.pixels}, pixels);
        std::array<double, 64> quantiser{};
        const std::vector<int> zigzag = dct_zigzag(8);
        for (std::size_t k = 0; k < 64; ++k) quantiser[std::size_t(zigzag[k])] = double(headers.quantiser[k]);
        const Restorer restorer{columns, rows, block_columns, quantiser.data(), dct_basis(8)[0]};
        // The caller's own, which the chunks reach through this reference.
        thread_local DecodedRounds callers_rounds;
        DecodedRounds& rounds = callers_rounds;
        rounds.hold(round_size);
        JpegScanDecoder scan(file, headers, blocks);
        auto decode = [&](DecodedRound& round, std::size_t count) {
            for (std::size_t b = 0; b < count; ++b) {
                bool has_ac = false;
                if (!scan.next_block(round.values.data() + b * 64, round.dc[b], has_ac)) return false;
                round.has_ac[b] = has_ac;
            }
            return true;
        };
        if (!decode(rounds[0], round_size)) return Failure{scan.error()};
        for (std::size_t first = 0, r = 0; first < blocks; first += round_blocks, ++r) {
            const std::size_t count = std::min(round_blocks, blocks - first);
            const std::size_t next = std::min(round_blocks, blocks - first - count);
            const std::size_t decoding = next > 0 ? 1 : 0;  // chunk 0 decodes the next round
            bool decoded = true;
            parallel_for(decoding + (count + chunk_blocks - 1) / chunk_blocks, [&](std::size_t chunk) {
                if (chunk < decoding) {
                    decoded = decode(rounds[r + 1], next);
                    return;
                }
                const std::size_t at = (chunk - decoding) * chunk_blocks;
                restorer.restore(rounds[r], at, first + at, std::min(chunk_blocks, count - at), picture.pixels.data());
            });
            if (!decoded) return Failure{scan.error()};
        }
        rounds.clean = true;  // every round restored, its values zeroed again
        if (!scan.finish()) return Failure{scan.error()};
        return picture;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for a picture of " + size_text(columns, rows)};
    }
}
