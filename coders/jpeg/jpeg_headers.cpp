/*
 * Walks a JPEG's marker segments in file order and gathers what a decoder needs before it can
 * start on the coded data. read_jpeg_headers finds each marker, refuses those it cannot use,
 * bounds the segment by its length field and hands the content to the matching read_ function as a
 * Segment. Quantisation and Huffman tables collect in a local Tables until the SOS segment, whose
 * reader picks the ones the scan names and copies them into the result with the frame's size. The
 * frame header must come before the scan, while tables may stand anywhere ahead of it. The first
 * failure ends the walk.
 */
#include "jpeg_headers.h"

#include <string>

#include "jpeg_byte_reader.h"

namespace {

constexpr std::uint8_t SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB, DNL = 0xDC, DRI = 0xDD, DHP = 0xDE,
                       EXP = 0xDF, DHT = 0xC4, DAC = 0xCC, COM = 0xFE, TEM = 0x01;

constexpr int max_count = 32767;  // our pictures hold 1..32767 columns and rows

std::string hex2(unsigned v) {
    const char* digits = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 15], digits[v & 15]};
}

// DHT, 0xC8 and DAC lie inside the range C0..CF but open no frame. 0xC8 therefore ends as an
// unknown marker in read_jpeg_headers.
bool is_frame_marker(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != DHT && m != 0xC8 && m != DAC; }

// What a frame marker other than SOF0 and SOF1 announces.
std::string frame_kind(std::uint8_t m) {
    const int n = m - 0xC0;
    // The low four bits of the marker hold the kind. For 0xCE, n is 14: 8 or more means
    // arithmetic, the 4 bit with a non-zero process means hierarchical, and process 2 means
    // progressive, which gives "a hierarchical (differential) progressive, arithmetic-coded JPEG
    // (SOF14)".
    const bool arithmetic = n >= 8, hierarchical = (n & 3) != 0 && (n & 4) != 0;
    const int process = n & 3;  // 0, 1: sequential; 2: progressive; 3: lossless
    std::string kind = hierarchical ? "hierarchical (differential) " : "";
    kind += process == 2 ? "progressive" : process == 3 ? "lossless" : "sequential";
    if (arithmetic) kind += ", arithmetic-coded";
    return "a " + kind + " JPEG (" + jpeg_marker_name(m) + ")";
}

// `what` completes the sentence "the file is ...", so callers pass it with its own article.
Failure unsupported(const std::string& what) {
    return Failure{"the file is " + what + "; this decoder reads only baseline and extended sequential "
                   "Huffman-coded JPEGs of 8 bits and one component"};
}

// Tables defined so far, indexed by the id in the file. An empty slot means that no segment has
// defined it, which read_sos reports if the scan needs it; a later definition with the same id
// replaces the earlier one.
struct Tables {
    std::array<std::optional<std::array<std::uint16_t, 64>>, 4> quantisers;
    std::array<std::optional<JpegHuffmanSpec>, 4> dc, ac;
};

// `component` is the id the scan must repeat, and `quantiser` is an index into Tables::quantisers,
// not yet known to be defined.
struct Frame {
    int columns = 0, rows = 0, component = 0, quantiser = 0;
};

// One segment's content: the reader stands after its length field and must
// not go past `end`.
class Segment {
public:
    // Cutting the span at `end` makes reads fail there, although the file goes on. The caller must
    // have checked that begin <= end <= file.size().
    Segment(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end, std::uint8_t marker)
        : reader_(file.first(end), begin), marker_(marker) {}
    std::string name() const { return jpeg_marker_name(marker_); }
    std::size_t left() const { return reader_.left(); }
    bool byte(std::uint8_t& v) { return reader_.byte(v); }
    bool word(std::uint16_t& v) { return reader_.word(v); }
    Failure too_short() const { return Failure{"the " + name() + " segment is too short for what it holds"}; }
    // `expected` is the value the length field should have, so it includes the field's own two
    // bytes: 4 for a DRI with 2 bytes of content.
    Failure wrong_length(std::size_t expected) const {
        return Failure{"the " + name() + " segment's length does not fit its content (" + std::to_string(expected) +
                       " bytes expected)"};
    }

private:
    JpegByteReader reader_;
    std::uint8_t marker_;
};

// One DQT may hold several tables back to back, so the loop runs until the content is used up.
// Each table is one byte of precision and id, then 64 entries of one or two bytes.
Result<void> read_dqt(Segment& s, Tables& tables) {
    while (s.left() > 0) {
        std::uint8_t pq_tq;
        // The result needs no check, since the loop condition has just found a byte left.
        s.byte(pq_tq);
        const int precision = pq_tq >> 4, id = pq_tq & 15;
        if (precision > 1) return Failure{"a DQT table has precision code " + std::to_string(precision) + "; only 0 (8 bits) and 1 (16 bits) exist"};
        if (id > 3) return Failure{"a DQT table has id " + std::to_string(id) + "; ids are 0..3"};
        std::array<std::uint16_t, 64> table{};
        for (auto& entry : table) {
            if (precision == 0) {
                std::uint8_t v;
                if (!s.byte(v)) return s.too_short();
                entry = v;
            } else if (!s.word(entry)) {
                return s.too_short();
            }
        }
        // Stored only once all 64 entries are read, still in the file's zigzag order.
        tables.quantisers[std::size_t(id)] = table;
    }
    return {};
}

// Like DQT, a DHT may hold several tables: a byte of class and id, 16 counts, then as many values
// as the counts add up to.
Result<void> read_dht(Segment& s, Tables& tables) {
    while (s.left() > 0) {
        std::uint8_t tc_th;
        s.byte(tc_th);
        const int table_class = tc_th >> 4, id = tc_th & 15;
        if (table_class > 1) return Failure{"a DHT table has class " + std::to_string(table_class) + "; only 0 (DC) and 1 (AC) exist"};
        if (id > 3) return Failure{"a DHT table has id " + std::to_string(id) + "; ids are 0..3"};
        JpegHuffmanSpec spec;
        for (auto& c : spec.bits)
            if (!s.byte(c)) return s.too_short();
        // Must come before the values are read: it limits their number to 256 and guarantees the
        // code space that build_huffman_decoder relies on when it indexes its arrays.
        TRY(check_huffman_counts(spec.bits));
        std::size_t total = 0;
        for (std::uint8_t c : spec.bits) total += c;
        spec.values.resize(total);
        for (auto& v : spec.values)
            if (!s.byte(v)) return s.too_short();
        (table_class == 0 ? tables.dc : tables.ac)[std::size_t(id)] = std::move(spec);
    }
    return {};
}

Result<void> read_dri(Segment& s, int& interval) {
    std::uint16_t v;
    // The content must be exactly two bytes. An interval of 0 turns restart markers off, and a
    // later DRI before the scan overrides an earlier one.
    if (s.left() != 2 || !s.word(v)) return s.wrong_length(4);
    interval = v;
    return {};
}

Result<Frame> read_sof(Segment& s) {
    std::uint8_t precision, components;
    std::uint16_t rows, columns;
    // The fixed part comes first, so that a picture of another precision or component count is
    // refused by name before its longer component list could look like a wrong length.
    if (!s.byte(precision) || !s.word(rows) || !s.word(columns) || !s.byte(components)) return s.too_short();
    if (precision != 8)
        return unsupported("a JPEG of " + std::to_string(precision) + "-bit samples (" + s.name() + ")");
    if (components != 1)
        return unsupported("a JPEG of " + std::to_string(components) + " components" +
                           (components == 3 ? " (a colour picture)" : ""));
    // Zero rows is legal in the format, with the count following the first scan in a DNL segment,
    // hence "unsupported" here but a plain failure for zero columns.
    if (rows == 0)
        return unsupported("a JPEG whose frame gives 0 rows (the count left to a DNL marker)");
    if (columns == 0) return Failure{"the frame header gives 0 columns"};
    if (rows > max_count || columns > max_count)
        return Failure{"the frame header gives " + std::to_string(columns) + " x " + std::to_string(rows) +
                       " pixels; a picture holds 1 to 32767 columns and rows"};
    std::uint8_t id, sampling, table;
    if (!s.byte(id) || !s.byte(sampling) || !s.byte(table)) return s.too_short();
    // One component makes the length 11: 2 for the field itself, 6 for the fixed part and 3 for
    // the component.
    if (s.left() != 0) return s.wrong_length(11);
    // The factors are range-checked but not kept: with a single component they change neither its
    // size nor the order of its blocks.
    const int h = sampling >> 4, v = sampling & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4)
        return Failure{"the frame header gives sampling factors " + std::to_string(h) + " x " + std::to_string(v) + "; they are 1..4"};
    if (table > 3) return Failure{"the frame header names quantisation table " + std::to_string(table) + "; ids are 0..3"};
    return Frame{columns, rows, id, table};
}

// Checks the scan against the frame, then fills `h` with everything but the restart interval and
// the data offset, which the caller sets. `h` is written only after all checks have passed.
Result<void> read_sos(Segment& s, const Frame& frame, const Tables& tables, JpegHeaders& h) {
    std::uint8_t count, id, td_ta, ss, se, ah_al;
    if (!s.byte(count)) return s.too_short();
    if (count != 1) return Failure{"the scan holds " + std::to_string(count) + " components; the frame has one"};
    if (!s.byte(id) || !s.byte(td_ta) || !s.byte(ss) || !s.byte(se) || !s.byte(ah_al)) return s.too_short();
    if (s.left() != 0) return s.wrong_length(8);
    if (id != frame.component)
        return Failure{"the scan names component " + std::to_string(id) + "; the frame's is " + std::to_string(frame.component)};
    // These fields select a band of coefficients and a bit precision in progressive files. A
    // sequential scan must cover all 64 coefficients, 0 to 63, at full precision.
    if (ss != 0 || se != 63 || ah_al != 0)
        return Failure{"the scan gives Ss " + std::to_string(ss) + ", Se " + std::to_string(se) + ", Ah " +
                       std::to_string(ah_al >> 4) + ", Al " + std::to_string(ah_al & 15) +
                       "; a sequential scan has 0, 63, 0, 0"};
    const int td = td_ta >> 4, ta = td_ta & 15;
    if (td > 3 || ta > 3) return Failure{"the scan names Huffman tables " + std::to_string(td) + " and " + std::to_string(ta) + "; ids are 0..3"};
    // Tables are looked up only here, because a DQT or DHT may also stand between the frame header
    // and the scan.
    if (!tables.quantisers[std::size_t(frame.quantiser)])
        return Failure{"the scan needs quantisation table " + std::to_string(frame.quantiser) + ", which no DQT defines"};
    if (!tables.dc[std::size_t(td)]) return Failure{"the scan needs DC Huffman table " + std::to_string(td) + ", which no DHT defines"};
    if (!tables.ac[std::size_t(ta)]) return Failure{"the scan needs AC Huffman table " + std::to_string(ta) + ", which no DHT defines"};
    h.quantiser = *tables.quantisers[std::size_t(frame.quantiser)];
    h.dc = *tables.dc[std::size_t(td)];
    h.ac = *tables.ac[std::size_t(ta)];
    h.columns = frame.columns;
    h.rows = frame.rows;
    return {};
}

}  // namespace

std::string jpeg_marker_name(std::uint8_t m) {
    if (m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC3 || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) ||
        (m >= 0xCD && m <= 0xCF))
        return "SOF" + std::to_string(m - 0xC0);
    if (m >= 0xD0 && m <= 0xD7) return "RST" + std::to_string(m - 0xD0);
    if (m >= 0xE0 && m <= 0xEF) return "APP" + std::to_string(m - 0xE0);
    switch (m) {
        case DHT: return "DHT";
        case DAC: return "DAC";
        case SOI: return "SOI";
        case EOI: return "EOI";
        case SOS: return "SOS";
        case DQT: return "DQT";
        case DNL: return "DNL";
        case DRI: return "DRI";
        case DHP: return "DHP";
        case EXP: return "EXP";
        case COM: return "COM";
        // Also takes markers that have a constant but no case, such as TEM, which becomes
        // "0xFF01".
        default: return "0xFF" + hex2(m);
    }
}

Result<JpegHeaders> read_jpeg_headers(std::span<const std::uint8_t> file) {
    if (file.size() < 2 || file[0] != 0xFF || file[1] != SOI)
        return Failure{"not a JPEG file: it does not begin with the SOI marker (FF D8)"};
    JpegByteReader reader(file, 2);
    Tables tables;
    std::optional<Frame> frame;
    JpegHeaders headers;
    for (;;) {
        // A marker, after any number of fill bytes 0xFF.
        const std::size_t at = reader.offset();
        std::uint8_t byte;
        if (!reader.byte(byte))
            return Failure{std::string("the file ends before its ") + (frame ? "scan (SOS)" : "frame header (SOF)")};
        if (byte != 0xFF)
            return Failure{"byte 0x" + hex2(byte) + " at offset " + std::to_string(at) + " where a marker belongs"};
        // Starting at 0xFF makes the loop read at least one byte; it then passes over fill bytes
        // until the marker code itself.
        std::uint8_t marker = 0xFF;
        while (marker == 0xFF)
            if (!reader.byte(marker))
                return Failure{std::string("the file ends before its ") + (frame ? "scan (SOS)" : "frame header (SOF)")};
        const std::string name = jpeg_marker_name(marker);
        if (marker == DAC) return unsupported("an arithmetic-coded JPEG (DAC)");
        if (marker == DHP || marker == EXP) return unsupported("a hierarchical JPEG (" + name + ")");
        if (marker == EOI) return Failure{std::string("the file ends (EOI) before its ") + (frame ? "scan (SOS)" : "frame header (SOF)")};
        if (marker == SOI) return Failure{"a second SOI marker at offset " + std::to_string(at)};
        // RSTn, TEM and 0x00 carry no length field, so they must be refused before the next two
        // bytes are taken for one. DNL has a length but belongs after a scan.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == DNL || marker == TEM || marker == 0x00)
            return Failure{"marker " + name + " at offset " + std::to_string(at) + " before the scan"};
        if (is_frame_marker(marker) && marker != 0xC0 && marker != 0xC1) return unsupported(frame_kind(marker));
        const bool known = marker == DQT || marker == DHT || marker == DRI || marker == SOS || marker == COM ||
                           marker == 0xC0 || marker == 0xC1 || (marker >= 0xE0 && marker <= 0xEF);
        if (!known) return Failure{"an unknown marker " + name + " at offset " + std::to_string(at)};

        std::uint16_t length;
        if (!reader.word(length)) return Failure{"the file ends inside the " + name + " segment's length"};
        if (length < 2) return Failure{"the " + name + " segment gives the length " + std::to_string(length) + "; at least 2"};
        // The length counts its own two bytes, so a DQT with one 8-bit table gives 67 and has 65
        // bytes of content. The check for at least 2 above keeps the subtraction from wrapping.
        const std::size_t begin = reader.offset(), end = begin + (length - 2u);
        if (end > file.size())
            return Failure{"the " + name + " segment's length (" + std::to_string(length) +
                           " bytes) points past the end of the file"};
        // The segment has its own reader, so this function's reader stays at `begin` and the skip
        // at the end of the loop lands on `end`, however much was read.
        Segment segment(file, begin, end, marker);
        if (marker == DQT) {
            TRY(read_dqt(segment, tables));
        } else if (marker == DHT) {
            TRY(read_dht(segment, tables));
        } else if (marker == DRI) {
            TRY(read_dri(segment, headers.restart_interval));
        } else if (marker == 0xC0 || marker == 0xC1) {
            if (frame) return Failure{"a second frame header (" + name + ") at offset " + std::to_string(at)};
            frame = TRY(read_sof(segment));
        } else if (marker == SOS) {
            if (!frame) return Failure{"a scan (SOS) before the frame header (SOF)"};
            TRY(read_sos(segment, *frame, tables, headers));
            // May equal the file's size when nothing follows the SOS segment.
            headers.coded_data = end;
            return headers;
        }
        // APPn and COM are skipped whole.
        reader.skip(end - begin);
    }
}
