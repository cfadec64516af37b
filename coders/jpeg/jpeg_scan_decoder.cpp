/*
 * Decodes the coded data one block per call, holding the bit position, DC prediction and restart
 * counts between calls, so blocks must be taken in order and finish() called after the last. The
 * constructor precomputes window tables that resolve a short code and its extra bits in one
 * lookup; whatever they leave empty goes through decode(), which also leads to the error messages.
 * Failures store their text in error_ and return false.
 */
#include "jpeg_scan_decoder.h"

#include "block_dct.h"

namespace {

// A value of `size` bits that the encoder sent as its category's extra bits
// (T.81 F.2.2.1, EXTEND): the upper half positive, the lower half negative.
inline std::int32_t extend(std::uint32_t bits, int size) {
    const std::int32_t v = std::int32_t(bits);
    // Size 3: bits 101 are 5, at least 4, so 5; bits 010 are 2, so 2 - 8 + 1 = -5. The size must
    // be at least 1, for the shift by size - 1; callers handle size 0 first.
    return v < (std::int32_t(1) << (size - 1)) ? v - (std::int32_t(1) << size) + 1 : v;
}

// For each window of W bits: the code it begins with (from the lookahead
// table, whose windows are no wider) and, when the code's extra bits follow
// it within the window, those bits.
template <class Entry, class Make>
void fill_windows(const HuffmanDecoder& table, std::array<Entry, 1 << JpegScanDecoder::window_bits>& windows, Make make) {
    constexpr int W = JpegScanDecoder::window_bits, L = HuffmanDecoder::lookahead_bits;
    static_assert(L <= W);
    for (std::uint32_t window = 0; window < windows.size(); ++window) {
        const std::uint16_t entry = table.fast[window >> (W - L)];
        windows[window] = Entry{};
        // No short code begins this window: the entry keeps bits = 0, which sends next_block to
        // decode().
        if (entry == 0) continue;
        const int length = entry >> 8, symbol = entry & 0xFF;
        windows[window] = make(symbol, length, [&](int size) {
            // The `size` bits after the code, when the window holds them.
            return length + size <= W ? int((window >> (W - length - size)) & ((1u << size) - 1)) : -1;
        });
    }
}

}  // namespace

JpegScanDecoder::JpegScanDecoder(std::span<const std::uint8_t> file, const JpegHeaders& headers, std::size_t blocks)
    : file_(file),
      reader_(file, headers.coded_data),
      dc_(build_huffman_decoder(headers.dc)),
      ac_(build_huffman_decoder(headers.ac)),
      blocks_(blocks),
      restart_interval_(headers.restart_interval),
      until_restart_(headers.restart_interval) {
    fill_windows(dc_, dc_window_, [](int category, int length, auto extra) {
        if (category == 0) return DcEntry{0, std::uint8_t(length)};
        // Categories above 11 get an empty entry on purpose, so that the slow path meets them and
        // reports the error.
        const int bits = category <= 11 ? extra(category) : -1;
        if (bits < 0) return DcEntry{};
        return DcEntry{std::int16_t(extend(std::uint32_t(bits), category)), std::uint8_t(length + category)};
    });
    fill_windows(ac_, ac_window_, [](int symbol, int length, auto extra) {
        const int run = symbol >> 4, size = symbol & 15;
        if (symbol == 0x00) return AcEntry{0, 0, std::uint8_t(length)};
        if (symbol == 0xF0) return AcEntry{0, 16, std::uint8_t(length)};
        // Size 0 with a run of 1 to 14, and sizes above 10, are left empty for the slow path to
        // refuse.
        const int bits = size >= 1 && size <= 10 ? extra(size) : -1;
        if (bits < 0) return AcEntry{};
        return AcEntry{std::int16_t(extend(std::uint32_t(bits), size)), std::uint8_t(run), std::uint8_t(length + size)};
    });
    const std::vector<int> zigzag = dct_zigzag(8);
    for (std::size_t k = 0; k < 64; ++k) natural_[k] = zigzag[k];
}

bool JpegScanDecoder::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// block_ counts finished blocks, so the block being decoded is block_ + 1. When the reader has run
// past the data, `what` is ignored and the message tells where the data stop.
bool JpegScanDecoder::fail_in_block(const std::string& what) {
    // Zero bits past the data's end can decode as anything: the end is the fault.
    const std::string block = "block " + std::to_string(block_ + 1) + " of " + std::to_string(blocks_);
    if (!reader_.overrun()) return fail(what + " in " + block);
    const std::size_t at = reader_.offset();
    std::size_t code = at;
    while (code < file_.size() && file_[code] == 0xFF) ++code;
    const std::string stop = code < file_.size() ? "at " + jpeg_marker_name(file_[code]) + ", offset " + std::to_string(at)
                                                 : "at the end of the file";
    return fail("the coded data end before the last block: they stop in " + block + " (" + stop + ")");
}

// Returns the next symbol and consumes its code, or returns -1 and consumes nothing. It does not
// refill, so the caller must have enough bits buffered.
inline int JpegScanDecoder::decode(const HuffmanDecoder& table) {
    const std::uint16_t entry = table.fast[reader_.peek(HuffmanDecoder::lookahead_bits)];
    if (entry != 0) {
        reader_.skip(entry >> 8);
        return entry & 0xFF;
    }
    // Longer codes are tried one length at a time: the first length whose prefix is no greater
    // than that length's largest code is the match, and value_offset turns the code into an index
    // into values.
    for (int length = HuffmanDecoder::lookahead_bits + 1; length <= 16; ++length) {
        const std::int32_t code = std::int32_t(reader_.peek(length));
        if (code <= table.max_code[std::size_t(length)]) {
            reader_.skip(length);
            return table.values[std::size_t(code + table.value_offset[std::size_t(length)])];
        }
    }
    return -1;
}

bool JpegScanDecoder::restart() {
    // Marker numbers cycle through 0..7: the ninth restart expects RST0 again.
    const int expected = restarts_ % 8;
    auto where = [&] {
        return " RST" + std::to_string(expected) + " belongs after block " + std::to_string(block_) + " of " +
               std::to_string(blocks_);
    };
    if (!reader_.align_to_marker()) return fail("the coded data go on where" + where());
    std::size_t at = reader_.offset();
    while (at < file_.size() && file_[at] == 0xFF) ++at;
    if (at >= file_.size()) return fail("the file ends where" + where());
    const std::uint8_t marker = file_[at];
    if (marker != 0xD0 + expected) return fail("marker " + jpeg_marker_name(marker) + " where" + where());
    // Reading resumes just after the marker's code byte, and the next DC difference counts from 0.
    reader_.restart_at(at + 1);
    prediction_ = 0;
    ++restarts_;
    return true;
}

bool JpegScanDecoder::next_block(std::int16_t* values, std::int32_t& dc, bool& has_ac) {
    if (restart_interval_ != 0) {
        // The marker is read before the block that follows it, not after the one that ends the
        // interval. With an interval of 4 the fifth call reads it; a scan of just 4 blocks needs
        // none, and finish() finds EOI there.
        if (until_restart_ == 0) {
            if (!restart()) return false;
            until_restart_ = restart_interval_;
        }
        --until_restart_;
    }
    // A code takes at most 16 bits and its extra bits at most 11, 27 together, so checking for 32
    // once per symbol is enough.
    if (reader_.buffered() < 32) reader_.fill();
    std::int32_t difference = 0;
    if (const DcEntry e = dc_window_[reader_.peek(window_bits)]; e.bits != 0) {
        reader_.skip(e.bits);
        difference = e.difference;
    } else {
        const int category = decode(dc_);
        if (category < 0) return fail_in_block("a code not in the DC Huffman table");
        if (category > 11) return fail_in_block("a DC difference of category " + std::to_string(category) + " (at most 11)");
        if (category != 0) {
            difference = extend(reader_.peek(category), category);
            reader_.skip(category);
        }
    }
    // Wraps rather than overflows on a hostile file's endless differences.
    prediction_ = std::int32_t(std::uint32_t(prediction_) + std::uint32_t(difference));
    dc = prediction_;
    has_ac = false;
    // k is the zigzag position the next symbol starts from; reaching 64 ends the block without an
    // EOB.
    for (int k = 1; k < 64;) {
        if (reader_.buffered() < 32) reader_.fill();
        const AcEntry e = ac_window_[reader_.peek(window_bits)];
        if (e.bits != 0) {
            reader_.skip(e.bits);
            k += e.run;
            // Extra bits of size 1 or more never decode to 0, so a value of 0 can only mean EOB or
            // ZRL.
            if (e.value != 0) {
                // A run of 15 from k = 63 would give 78, so k is checked before it indexes
                // natural_.
                if (k > 63) return fail_in_block("a run of zeros past the block's end");
                values[natural_[std::size_t(k)]] = e.value;
                has_ac = true;
                ++k;
                continue;
            }
            if (e.run == 0) break;  // EOB
            // ZRL may end exactly at 64: from k = 48 it fills the block, from 49 it is an error.
            if (k > 64) return fail_in_block("a run of zeros past the block's end");
            continue;
        }
        const int symbol = decode(ac_);
        if (symbol < 0) return fail_in_block("a code not in the AC Huffman table");
        const int run = symbol >> 4, size = symbol & 15;
        if (size == 0) {
            if (run == 0) break;  // EOB
            if (run != 15) return fail_in_block("the AC symbol 0x" + std::string(1, "0123456789ABCDEF"[run]) + "0, which T.81 does not define");
            k += 16;  // ZRL
            if (k > 64) return fail_in_block("a run of zeros past the block's end");
            continue;
        }
        if (size > 10) return fail_in_block("an AC value of size " + std::to_string(size) + " (at most 10)");
        // Symbol 0x52 at k = 1 skips five zeros, puts a 2-bit value at position 6 and goes on from
        // 7.
        k += run;
        if (k > 63) return fail_in_block("a run of zeros past the block's end");
        const std::int32_t value = extend(reader_.peek(size), size);
        reader_.skip(size);
        values[natural_[std::size_t(k)]] = std::int16_t(value);  // |value| < 2^10
        has_ac = true;
        ++k;
    }
    // Checked once per block rather than per symbol, since a block can decode without complaint
    // from bits past the end.
    if (reader_.overrun()) return fail_in_block("");
    // Only a complete block counts, which keeps the block numbers in messages right.
    ++block_;
    return true;
}

bool JpegScanDecoder::finish() {
    if (!reader_.align_to_marker()) return fail("the coded data go on past the last block");
    std::size_t at = reader_.offset();
    while (at < file_.size() && file_[at] == 0xFF) ++at;
    if (at >= file_.size()) return fail("the file ends after the coded data without its EOI marker");
    if (file_[at] != 0xD9) return fail("marker " + jpeg_marker_name(file_[at]) + " after the coded data where EOI belongs");
    return true;
}
