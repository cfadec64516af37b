/*
 * Builds the damaged JPEG files in memory, each paired with the text its decoding failure is
 * expected to contain. Parts holds the good file as separate pieces in file order. Most cases go
 * through changed(), which alters a fresh Parts and joins it again, while the cut cases shorten
 * the joined bytes and work out their message from the sizes of the pieces. Pieces made by
 * jpeg_segment() are whole segments, so index 1 is the marker, 2 and 3 the length, and the content
 * starts at index 4. The list is built on the first request and then shared.
 */
#include "bad_jpeg_files.h"

#include <algorithm>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;


// The parts of the good file, which the bad ones change one at a time.
struct Parts {
    // The pieces add up to 183 bytes with SOI: APP0 begins at 2, COM at 20, DQT at 33, SOF at 102,
    // the DHTs at 115 and 138, DRI at 161, SOS at 167, the coded data at 177 and EOI at 181.
    Bytes app0 = jpeg_segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    Bytes com = jpeg_segment(0xFE, {'b', 'a', 'd', ' ', 'f', 'i', 'l', 'e', 's'});
    Bytes dqt = jpeg_segment(0xDB, [] {
        Bytes c(65, 8);  // 8-bit table 0, every t' = 8
        c[0] = 0x00;
        return c;
    }());
    // In the finished segment the precision is at index 4, the rows at 5 and 6, the columns at 7
    // and 8, the component count at 9, then the component's id, sampling factors and quantisation
    // table at 10, 11 and 12. The cases below patch these positions.
    Bytes sof = jpeg_segment(0xC0, {8, 0, 8, 0, 16, 1, 1, 0x11, 0});  // 8 bits, 8 rows, 16 columns, component 1
    // DC: 00 -> category 0, 01 -> category 1. AC: 00 -> EOB, 01 -> run 0 size 1.
    Bytes dht_dc = jpeg_segment(0xC4, {0x00, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // After the class and id byte come 16 counts, one for each code length from 1 to 16 bits, then
    // the values. Index 5 therefore counts the 1-bit codes, index 6 the 2-bit codes, and back() is
    // the value of code 01.
    Bytes dht_ac = jpeg_segment(0xC4, {0x10, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01});
    // A restart interval of one block, which is why RST0 stands between the two blocks.
    Bytes dri = jpeg_segment(0xDD, {0, 1});
    // Index 4 is the component count, 5 the component id, 6 the table numbers (DC in the high four
    // bits, AC in the low), and 7 to 9 hold Ss, Se and Ah/Al.
    Bytes sos = jpeg_segment(0xDA, {1, 1, 0x00, 0, 63, 0});
    // Block 1: DC 01 1 (+1), AC 01 1 (+1), EOB 00: 0110 1100.
    Bytes block1{0x6C};
    Bytes rst0{0xFF, 0xD0};
    // Block 2: DC 00 (no change after the restart: 0), EOB 00, fill bits: 0000 1111.
    Bytes block2{0x0F};
    Bytes eoi{0xFF, 0xD9};

    Bytes file() const {
        Bytes f{0xFF, 0xD8};
        // The order of this list is the order in the file. A part that a case has emptied simply
        // leaves no bytes, which is how segments are dropped.
        for (const Bytes* part : {&app0, &com, &dqt, &sof, &dht_dc, &dht_ac, &dri, &sos, &block1, &rst0, &block2, &eoi})
            f.insert(f.end(), part->begin(), part->end());
        return f;
    }
};

// The good file with a change to one part.
template <class Change>
Bytes changed(Change change) {
    // A change to single bytes leaves the segment's length field as it was. A case that needs
    // different content with a matching length builds the segment anew with jpeg_segment().
    Parts parts;
    change(parts);
    return parts.file();
}

// The offsets at which a marker of the good file begins, after SOI.
std::vector<std::size_t> marker_offsets(const Bytes& file) {
    std::vector<std::size_t> offsets;
    // Any FF not followed by 00 counts as a marker, which holds here because no content or coded
    // byte of the good file is FF. The scan does not step over segments by their lengths, so a new
    // part containing FF would add false offsets.
    for (std::size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] != 0x00) offsets.push_back(i);
    return offsets;
}

std::vector<BadJpeg> make_bad_files() {
    std::vector<BadJpeg> files;
    auto add = [&](std::string name, Bytes bytes, std::string message) {
        files.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    const Bytes good = good_jpeg_file();

    // Cut before and after each marker. What the cut leaves out decides the message.
    const std::vector<std::size_t> markers = marker_offsets(good);
    // Gives the expected message for the first `length` bytes of the good file. The offsets come
    // from the sizes of the parts, so they follow when a part grows or shrinks.
    auto cut_message = [&](std::size_t length) -> std::string {
        if (length < 2) return "does not begin with the SOI marker";
        const Parts p;
        const std::size_t after_com = 2 + p.app0.size() + p.com.size(), after_sof = after_com + p.dqt.size() + p.sof.size();
        const std::size_t after_sos = after_sof + p.dht_dc.size() + p.dht_ac.size() + p.dri.size() + p.sos.size();
        const std::size_t rst = after_sos + p.block1.size(), eoi = rst + 2 + p.block2.size();
        // The exact positions around the coded data come first. RST0 is in `markers` too, so the
        // loop below would otherwise claim the cut at 180 bytes as one inside a segment, though
        // RST0 has no length field.
        if (length == eoi) return "without its EOI marker";
        if (length == rst) return "the file ends where RST0 belongs";
        if (length == rst + 2) return "the coded data end before the last block";
        // A cut just after a marker that begins a segment ends in its length field.
        for (std::size_t m : markers)
            if (length == m + 2) return "the file ends inside the";
        return length < after_sof ? "the file ends before its frame header (SOF)" : "the file ends before its scan (SOS)";
    };
    for (std::size_t m : markers) {
        // For COM at offset 20 this makes files of 20 bytes, ending before the marker, and of 22
        // bytes, ending just after it. The cut after EOI would be the whole good file, 183 bytes,
        // and is skipped.
        for (std::size_t length : {m, m + 2}) {
            if (length >= good.size()) continue;
            add("cut to " + std::to_string(length) + " bytes", Bytes(good.begin(), good.begin() + std::ptrdiff_t(length)),
                cut_message(length));
        }
    }
    {
        const Parts p;
        const std::size_t after_sos = 2 + p.app0.size() + p.com.size() + p.dqt.size() + p.sof.size() + p.dht_dc.size() +
                                      p.dht_ac.size() + p.dri.size() + p.sos.size();
        // At 177 bytes the cut falls neither at a marker nor just after one, so the loop above
        // does not make it. The two blocks need at least 2 bits each, a DC and an AC code of one
        // bit, and those 4 bits round up to 1 byte.
        add("cut after the scan header", Bytes(good.begin(), good.begin() + std::ptrdiff_t(after_sos)),
            "which take at least 1 bytes of coded data");
    }
    add("empty", {}, "does not begin with the SOI marker");

    // Huffman tables.
    add("Huffman counts that overflow", changed([](Parts& p) { p.dht_dc[5] = 3; }), "overflow the code space");
    // One 1-bit code and two 2-bit codes give 0, 10 and 11. They fit by number, but a JPEG table
    // may not use the code made of 1s only.
    add("Huffman counts with an all-1 code", changed([](Parts& p) { p.dht_dc[5] = 1; p.dht_dc[6] = 2; }),
        "overflow the code space");
    add("Huffman table of 272 values", changed([](Parts& p) {
            p.dht_ac = jpeg_segment(0xC4, [] {
                Bytes c(1 + 16 + 272, 0);
                c[0] = 0x10;
                // Sixteen counts of 17 make 272 values, more than the 256 a byte can tell apart.
                // The values are all present, so the segment is not also too short.
                std::fill_n(c.begin() + 1, 16, 17);
                return c;
            }());
        }),
        "holds 272 values");
    add("Huffman table class 2", changed([](Parts& p) { p.dht_ac[4] = 0x20; }), "class 2");
    add("DHT shorter than its counts", changed([](Parts& p) { p.dht_ac = jpeg_segment(0xC4, {0x10, 0, 2, 0, 0}); }), "too short");

    // Length fields.
    add("COM length past the end", changed([](Parts& p) { p.com[2] = 0xFF; p.com[3] = 0xFF; }), "points past the end");
    // Only the high byte changes: the length 67 (0x0043) becomes 0x7F43, or 32579.
    add("DQT length past the end", changed([](Parts& p) { p.dqt[2] = 0x7F; }), "points past the end");
    // The length counts its own two bytes, so 2 is the smallest valid value.
    add("segment length 1", changed([](Parts& p) { p.com[2] = 0; p.com[3] = 1; }), "gives the length 1");

    // What the decoder does not read.
    add("progressive (SOF2)", changed([](Parts& p) { p.sof[1] = 0xC2; }), "progressive");
    add("arithmetic (SOF9)", changed([](Parts& p) { p.sof[1] = 0xC9; }), "arithmetic");
    // The DRI segment serves as the carrier: only its marker changes, so its length still fits its
    // two bytes of content. The DHP case uses COM in the same way.
    add("arithmetic conditioning (DAC)", changed([](Parts& p) { p.dri[1] = 0xCC; }), "arithmetic");
    add("lossless (SOF3)", changed([](Parts& p) { p.sof[1] = 0xC3; }), "lossless");
    add("hierarchical (SOF5)", changed([](Parts& p) { p.sof[1] = 0xC5; }), "hierarchical");
    add("hierarchical (DHP)", changed([](Parts& p) { p.com[1] = 0xDE; }), "hierarchical");
    add("colour (3 components)",
        changed([](Parts& p) { p.sof = jpeg_segment(0xC0, {8, 0, 8, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}); }),
        "3 components");
    add("12-bit", changed([](Parts& p) { p.sof[4] = 12; }), "12-bit");
    add("zero rows", changed([](Parts& p) { p.sof[5] = 0; p.sof[6] = 0; }), "0 rows");
    add("zero columns", changed([](Parts& p) { p.sof[7] = 0; p.sof[8] = 0; }), "0 columns");
    add("40000 columns", changed([](Parts& p) { p.sof[7] = 40000 >> 8; p.sof[8] = 40000 & 0xFF; }), "40000 x 8 pixels");
    add("40000 rows", changed([](Parts& p) { p.sof[5] = 40000 >> 8; p.sof[6] = 40000 & 0xFF; }), "16 x 40000 pixels");
    // The sides round up to 4096 blocks each, 16777216 blocks in all. At 2 bits for each block
    // that is 4194304 bytes.
    add("32767 x 32767 on a few bytes", changed([](Parts& p) { p.sof[5] = p.sof[7] = 0x7F; p.sof[6] = p.sof[8] = 0xFF; }),
        "which take at least 4194304 bytes of coded data");
    add("sampling factor 5", changed([](Parts& p) { p.sof[11] = 0x51; }), "sampling factors 5 x 1");

    // Frame, scan and table fields.
    {
        Bytes b = good;
        // SOI is not a member of Parts, so this case patches the joined file.
        b[1] = 0xD9;
        add("EOI where SOI belongs", b, "does not begin with the SOI marker");
    }
    // The contents trade places while file() keeps its order, so the scan header comes where the
    // frame header was.
    add("SOS before SOF", changed([](Parts& p) { std::swap(p.sof, p.sos); }), "before the frame header");
    add("no frame header", changed([](Parts& p) { p.sof = {}; }), "before the frame header");
    add("scan Se 5", changed([](Parts& p) { p.sos[8] = 5; }), "a sequential scan has 0, 63, 0, 0");
    add("scan Ah Al 1", changed([](Parts& p) { p.sos[9] = 0x01; }), "a sequential scan has 0, 63, 0, 0");
    add("scan of 2 components", changed([](Parts& p) { p.sos = jpeg_segment(0xDA, {2, 1, 0x00, 2, 0x00, 0, 63, 0}); }),
        "the scan holds 2 components");
    add("scan of another component", changed([](Parts& p) { p.sos[5] = 2; }), "the scan names component 2");
    add("DC table not defined", changed([](Parts& p) { p.sos[6] = 0x10; }), "DC Huffman table 1, which no DHT defines");
    add("AC table not defined", changed([](Parts& p) { p.sos[6] = 0x03; }), "AC Huffman table 3, which no DHT defines");
    add("quantisation table not defined", changed([](Parts& p) { p.sof[12] = 2; }), "quantisation table 2, which no DQT defines");
    add("DQT of precision code 2", changed([](Parts& p) { p.dqt[4] = 0x20; }), "precision code 2");
    add("DQT table id 4", changed([](Parts& p) { p.dqt[4] = 0x04; }), "id 4");
    add("unknown marker", changed([](Parts& p) { p.com[1] = 0xF3; }), "unknown marker 0xFFF3");
    add("stray byte before a marker", changed([](Parts& p) { p.com.insert(p.com.begin(), 0x42); }), "byte 0x42");

    // The coded data.
    add("DC code not in the table", changed([](Parts& p) { p.block1[0] = 0xED; }), "a code not in the DC Huffman table");
    add("AC code not in the table", changed([](Parts& p) { p.block1[0] = 0x7D; }), "a code not in the AC Huffman table");
    add("DC category 12", changed([](Parts& p) { p.dht_dc.back() = 12; }), "category 12");
    // AC 01 -> ZRL: DC 01 1, then four ZRLs 01 01 01 01 run from position 1 past 63.
    add("AC run past the block", changed([](Parts& p) { p.dht_ac.back() = 0xF0; p.block1 = {0x6A, 0xBF}; }),
        "a run of zeros past the block's end");
    add("AC size 11", changed([](Parts& p) { p.dht_ac.back() = 0x0B; }), "size 11");
    add("AC symbol 0x50", changed([](Parts& p) { p.dht_ac.back() = 0x50; }), "0x50, which T.81 does not define");
    add("no coded data for block 2", changed([](Parts& p) { p.block2 = {}; }), "the coded data end before the last block");
    add("restart marker RST5 for RST0", changed([](Parts& p) { p.rst0[1] = 0xD5; }), "marker RST5 where RST0 belongs");
    add("no restart marker", changed([](Parts& p) { p.rst0 = {}; }), "the coded data go on where RST0 belongs");
    // Without DRI no restart is due. Block 1 uses exactly its 8 bits, so the marker stands where
    // block 2's first code should be.
    add("a restart marker with no interval", changed([](Parts& p) { p.dri = {}; }),
        "in block 2 of 2");
    add("data past the last block", changed([](Parts& p) { p.block2.push_back(0x12); }), "the coded data go on past the last block");
    add("COM where EOI belongs", changed([](Parts& p) { p.eoi[1] = 0xFE; }), "marker COM after the coded data where EOI belongs");
    return files;
}

}  // namespace

std::vector<std::uint8_t> jpeg_segment(std::uint8_t marker, const std::vector<std::uint8_t>& content) {
    // The field has 16 bits, so the content may hold at most 65533 bytes; the high bits of a
    // larger length would be lost. APP0's 14 bytes give 16, stored as 00 10.
    const std::size_t length = content.size() + 2;
    std::vector<std::uint8_t> s(content.size() + 4);
    s[0] = 0xFF;
    s[1] = marker;
    s[2] = std::uint8_t(length >> 8);
    s[3] = std::uint8_t(length & 0xFF);
    std::copy(content.begin(), content.end(), s.begin() + 4);
    return s;
}

Bytes good_jpeg_file() { return Parts{}.file(); }

const std::vector<BadJpeg>& bad_jpeg_files() {
    // Initialised once, even if several threads make the first call, and kept until the program
    // ends, so references to the list stay valid.
    static const std::vector<BadJpeg> files = make_bad_files();
    return files;
}
