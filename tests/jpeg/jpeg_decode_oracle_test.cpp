// Our decoder against libjpeg-turbo: it reads what `cjpeg -grayscale` writes,
// plain, with optimised tables, restart markers and 16-bit tables, and files
// changed to carry APPn and COM segments, other table ids, several tables per
// segment and SOF1, and lies within 1 grey level everywhere of
// `djpeg -dct float`'s decoding of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bad_jpeg_files.h"
#include "jpeg_decode.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    int columns = 0, rows = 0;
    Bytes pixels;
};

bool have_libjpeg() { return std::string(CJPEG_PROGRAM) != "" && std::string(DJPEG_PROGRAM) != ""; }

#define SKIP_WITHOUT_LIBJPEG()                                                                              \
    if (!have_libjpeg()) GTEST_SKIP() << "libjpeg-turbo's cjpeg and djpeg are not installed "               \
                                         "(Debian: libjpeg-turbo-progs): the decoder is not judged against them"

Picture test_image(const std::string& name) {
    auto image = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
    EXPECT_TRUE(image.ok()) << name;
    if (!image.ok()) return {};
    return {image->size.columns, image->size.rows, image->pixels};
}

// The top-left columns x rows of a picture.
Picture crop(const Picture& p, int columns, int rows) {
    Picture c{columns, rows, Bytes(std::size_t(columns * rows))};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) c.pixels[std::size_t(y * columns + x)] = p.pixels[std::size_t(y * p.columns + x)];
    return c;
}

void write_pgm(const std::string& path, const Picture& p) {
    const std::string head = "P5\n" + std::to_string(p.columns) + " " + std::to_string(p.rows) + "\n255\n";
    Bytes bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), p.pixels.begin(), p.pixels.end());
    write_bytes(path, bytes);
}

// A binary PGM as djpeg writes it: "P5", columns, rows, 255, one whitespace, pixels.
Picture read_pgm(const std::string& path) {
    const Bytes bytes = read_bytes(path);
    Picture p;
    std::size_t at = 2;
    auto number = [&] {
        while (at < bytes.size() && std::isspace(bytes[at])) ++at;
        int v = 0;
        while (at < bytes.size() && std::isdigit(bytes[at])) v = v * 10 + (bytes[at++] - '0');
        return v;
    };
    p.columns = number();
    p.rows = number();
    number();
    ++at;
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '5' && bytes.size() >= at + std::size_t(p.columns * p.rows))
        p.pixels.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + std::size_t(p.columns * p.rows)));
    return p;
}

Bytes cjpeg(const TempDir& dir, const Picture& p, const std::vector<std::string>& options, bool grey = true) {
    write_pgm(dir.file("in.pnm"), p);
    if (!grey) {  // the same picture as RGB, so that cjpeg keeps three components
        const std::string head = "P6\n" + std::to_string(p.columns) + " " + std::to_string(p.rows) + "\n255\n";
        Bytes bytes(head.begin(), head.end());
        for (std::uint8_t v : p.pixels) bytes.insert(bytes.end(), {v, std::uint8_t(255 - v), v});
        write_bytes(dir.file("in.pnm"), bytes);
    }
    std::vector<std::string> argv{CJPEG_PROGRAM};
    if (grey) argv.push_back("-grayscale");
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-outfile", dir.file("out.jpg"), dir.file("in.pnm")});
    const ProcessResult r = run_process(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return read_bytes(dir.file("out.jpg"));
}

Picture djpeg(const TempDir& dir, const Bytes& file) {
    write_bytes(dir.file("judged.jpg"), file);
    const ProcessResult r = run_process({DJPEG_PROGRAM, "-dct", "float", "-pnm", "-outfile", dir.file("judged.pgm"), dir.file("judged.jpg")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "djpeg warns";
    return read_pgm(dir.file("judged.pgm"));
}

// The largest difference between our decoding and djpeg's, or -1 where the
// sizes differ or ours fails.
int worst_difference(const TempDir& dir, const Bytes& file) {
    const auto ours = jpeg_decode(file);
    EXPECT_TRUE(ours.ok()) << ours.error();
    const Picture theirs = djpeg(dir, file);
    if (!ours.ok() || ours->columns != theirs.columns || ours->rows != theirs.rows ||
        theirs.pixels.size() != ours->pixels.size())
        return -1;
    int worst = 0;
    for (std::size_t i = 0; i < theirs.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(ours->pixels[i]) - int(theirs.pixels[i])));
    return worst;
}

// A table of quantisers (natural order) with entries above 255 at quality
// 75's scaling of 1/2, so that cjpeg writes 16-bit DQT entries.
std::string wide_qtables(const TempDir& dir) {
    std::string text;
    for (int i = 0; i < 64; ++i) text += std::to_string(i < 10 ? 2 + i : 520 + 7 * i) + (i % 8 == 7 ? "\n" : " ");
    write_text(dir.file("tables.txt"), text);
    return dir.file("tables.txt");
}

// 8 x 8 blocks of black and white in turn: DC differences of category 11 at quality 100.
Picture checker(int columns, int rows) {
    Picture p{columns, rows, Bytes(std::size_t(columns * rows))};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) p.pixels[std::size_t(y * columns + x)] = ((x / 8 + y / 8) % 2) ? 255 : 0;
    return p;
}

TEST(JpegDecodeOracle, ReadsWhatCjpegWritesWithinOneOfDjpeg) {
    SKIP_WITHOUT_LIBJPEG();
    const TempDir dir;
    const Picture lena = test_image("lena200");
    struct Case {
        std::string name;
        Picture picture;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"baboon", test_image("baboon"), {}},
        {"camm200", test_image("camm200"), {"-quality", "90"}},
        {"clown200", test_image("clown200"), {"-quality", "30"}},
        {"lena200", lena, {}},
        {"zone200", test_image("zone200"), {"-quality", "5"}},
        {"lena200 -optimize", lena, {"-optimize"}},
        {"baboon -optimize -quality 95", test_image("baboon"), {"-optimize", "-quality", "95"}},
        {"camm200 -restart 1", test_image("camm200"), {"-restart", "1"}},
        {"clown200 -restart 3B", test_image("clown200"), {"-restart", "3B"}},
        {"zone200 -restart 1B -optimize", test_image("zone200"), {"-restart", "1B", "-optimize"}},
        {"lena200 16-bit tables", lena, {"-qtables", wide_qtables(dir)}},
        {"1 x 1", crop(lena, 1, 1), {}},
        {"13 x 7", crop(lena, 13, 7), {"-restart", "1B"}},
        {"9 x 17", crop(lena, 9, 17), {"-optimize"}},
        {"checker at quality 100", checker(40, 24), {"-quality", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = cjpeg(dir, c.picture, c.options);
        const int worst = worst_difference(dir, file);
        EXPECT_GE(worst, 0);
        EXPECT_LE(worst, 1);
    }
}

TEST(JpegDecodeOracle, RefusesCjpegFilesOfOtherKinds) {
    SKIP_WITHOUT_LIBJPEG();
    const TempDir dir;
    const Picture picture = crop(test_image("lena200"), 40, 24);
    struct Case {
        std::string name;
        Bytes bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"progressive", cjpeg(dir, picture, {"-progressive"}), "a progressive JPEG (SOF2)"},
        {"arithmetic", cjpeg(dir, picture, {"-arithmetic"}), "arithmetic-coded JPEG (SOF9)"},
        {"colour", cjpeg(dir, picture, {}, false), "a JPEG of 3 components (a colour picture)"},
    };
    for (const Case& c : cases) {
        const auto decoded = jpeg_decode(c.bytes);
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_NE(decoded.error().find(c.message), std::string::npos) << c.name << ": " << decoded.error();
    }
}

// The marker segments of a file up to its coded data: (offset, marker, length).
struct Segment {
    std::size_t at;
    std::uint8_t marker;
    std::size_t length;  // with its 2-byte length field; 0 for SOI
};

std::vector<Segment> segments(const Bytes& f) {
    std::vector<Segment> s{{0, 0xD8, 0}};
    std::size_t at = 2;
    while (at + 4 <= f.size() && f[at] == 0xFF) {
        const std::size_t length = std::size_t(f[at + 2] << 8 | f[at + 3]);
        s.push_back({at, f[at + 1], length});
        if (f[at + 1] == 0xDA) break;
        at += 2 + length;
    }
    return s;
}

// A file with `inserted` placed before the segment of `marker`.
Bytes insert_before(const Bytes& f, std::uint8_t marker, const Bytes& inserted) {
    for (const Segment& s : segments(f))
        if (s.marker == marker) {
            Bytes out(f.begin(), f.begin() + std::ptrdiff_t(s.at));
            out.insert(out.end(), inserted.begin(), inserted.end());
            out.insert(out.end(), f.begin() + std::ptrdiff_t(s.at), f.end());
            return out;
        }
    ADD_FAILURE() << "no marker " << int(marker);
    return f;
}

// Every DHT and DQT table id, and the ids the frame and scan name, moved:
// quantiser 0 -> 2, DC 0 -> 3, AC 0 -> 1.
Bytes other_table_ids(Bytes f) {
    for (const Segment& s : segments(f)) {
        const std::size_t begin = s.at + 4, end = s.at + 2 + s.length;
        if (s.marker == 0xDB)
            for (std::size_t at = begin; at < end; at += 1 + ((f[at] >> 4) ? 128 : 64)) f[at] = std::uint8_t((f[at] & 0xF0) | 2);
        if (s.marker == 0xC4)
            for (std::size_t at = begin; at < end;) {
                std::size_t count = 0;
                for (int i = 1; i <= 16; ++i) count += f[at + std::size_t(i)];
                f[at] = (f[at] >> 4) ? 0x11 : 0x03;
                at += 17 + count;
            }
        if (s.marker == 0xC0) f[begin + 8] = 2;
        if (s.marker == 0xDA) f[begin + 2] = 0x31;
    }
    return f;
}

// The DHT segments joined into one just before SOS, and an unused second
// table added to the DQT segment.
Bytes several_tables_per_segment(const Bytes& f) {
    Bytes out(f.begin(), f.begin() + 2), tables;
    auto append = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    for (const Segment& s : segments(f)) {
        const auto begin = f.begin() + std::ptrdiff_t(s.at), content = begin + 4, end = begin + std::ptrdiff_t(2 + s.length);
        if (s.marker == 0xD8) continue;
        if (s.marker == 0xC4) {
            tables.insert(tables.end(), content, end);
        } else if (s.marker == 0xDB) {
            Bytes more(content, end);
            more.resize(more.size() + 65, 200);  // an 8-bit table 1 that nothing uses
            more[more.size() - 65] = 0x01;
            append(jpeg_segment(0xDB, more));
        } else if (s.marker == 0xDA) {
            append(jpeg_segment(0xC4, tables));
            out.insert(out.end(), begin, f.end());
        } else {
            out.insert(out.end(), begin, end);
        }
    }
    return out;
}

TEST(JpegDecodeOracle, ReadsChangedCjpegFiles) {
    SKIP_WITHOUT_LIBJPEG();
    const TempDir dir;
    const Bytes file = cjpeg(dir, test_image("clown200"), {"-restart", "2B"});
    const auto original = jpeg_decode(file);
    ASSERT_TRUE(original.ok()) << original.error();
    const Bytes app1 = jpeg_segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 1, 2, 3});
    const Bytes app14 = jpeg_segment(0xEE, {'A', 'd', 'o', 'b', 'e'});
    const Bytes com = jpeg_segment(0xFE, {'a', ' ', 'c', 'o', 'm', 'm', 'e', 'n', 't', 0xFF});
    Bytes commented = insert_before(insert_before(file, 0xDA, com), 0xDB, app1);
    commented = insert_before(commented, 0xC0, app14);
    Bytes sof1 = file;
    for (const Segment& s : segments(sof1))
        if (s.marker == 0xC0) sof1[s.at + 1] = 0xC1;
    // A lone component's sampling factors change nothing: its blocks are the MCUs.
    Bytes sampled = file;
    for (const Segment& s : segments(sampled))
        if (s.marker == 0xC0) sampled[s.at + 4 + 7] = 0x22;
    // Fill bytes 0xFF before a marker are allowed anywhere one is.
    const Bytes filled = insert_before(file, 0xDA, {0xFF, 0xFF});
    struct Case {
        std::string name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"APP1, APP14 and COM segments", commented},
        {"table ids other than 0", other_table_ids(file)},
        {"several tables per DQT and DHT", several_tables_per_segment(file)},
        {"SOF1", sof1},
        {"sampling factors 2 x 2", sampled},
        {"fill bytes before SOS", filled},
    };
    const Picture reference = djpeg(dir, file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = jpeg_decode(c.bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->pixels, original->pixels);
        EXPECT_EQ(djpeg(dir, c.bytes).pixels, reference.pixels) << "djpeg reads the changed file as the original";
    }
}

}  // namespace
