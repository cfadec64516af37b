// libjpeg-turbo as the judge of the files our encoder writes: djpeg reads
// each without a warning and decodes it to within 1 grey level of the exact
// inverse of our quantised values; our files are nearly the size of cjpeg's
// at the same quality; and where our quantised values differ from cjpeg's,
// the exact value lay on a half.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "block_dct.h"
#include "jpeg_codec.h"
#include "jpeg_tables.h"
#include "test_support.h"
#include "tov_file.h"

#ifdef HAVE_LIBJPEG_JUDGE
#include <csetjmp>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

#ifndef HAVE_LIBJPEG_JUDGE
#define SKIP_WITHOUT_JUDGE() \
    GTEST_SKIP() << "libjpeg-turbo (cjpeg, djpeg, jpeglib.h and libjpeg) was not found when this was built"
#else
#define SKIP_WITHOUT_JUDGE() (void)0

struct Picture {
    std::string name;
    Bytes pixels;
    int columns = 0, rows = 0;
};

std::vector<Picture> test_images() {
    std::vector<Picture> pictures;
    for (const char* name : {"baboon", "camm200", "clown200", "lena200", "zone200"}) {
        auto loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        EXPECT_TRUE(loaded) << name;
        if (loaded) pictures.push_back({name, loaded->pixels, loaded->size.columns, loaded->size.rows});
    }
    return pictures;
}

// The largest magnitudes: a black block, a white one (a DC difference of
// 2040 at Q 100, category 11) and one whose rows follow the sign of the
// basis row u = 4 (F at (0, 4) of 1020, the largest AC value: category 10).
Picture extremes() {
    Picture p{"extremes", Bytes(24 * 8), 24, 8};
    const std::uint8_t pattern[8] = {255, 0, 0, 255, 255, 0, 0, 255};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) p.pixels[std::size_t(y * 24 + x)] = x < 8 ? 0 : x < 16 ? 255 : pattern[x - 16];
    return p;
}

// Pictures of odd sizes with detail in every block.
Picture odd_picture(int columns, int rows) {
    Picture p{std::to_string(columns) + " x " + std::to_string(rows), Bytes(std::size_t(columns) * std::size_t(rows)),
              columns, rows};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            p.pixels[std::size_t(y * columns + x)] = std::uint8_t((x * 37 + y * 71 + x * y * 5) % 256);
    return p;
}

Bytes pgm_of(const Bytes& pixels, int columns, int rows) {
    const std::string header = "P5\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n255\n";
    Bytes out(header.begin(), header.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The pixels of a binary PGM as djpeg writes it (P5, maximum 255).
Bytes pixels_of_pgm(const Bytes& pgm, int columns, int rows) {
    const std::size_t size = std::size_t(columns) * std::size_t(rows);
    if (pgm.size() < size) return {};
    return Bytes(pgm.end() - long(size), pgm.end());
}

// One file's quantised values as libjpeg reads them (natural order, block by
// block in raster order) and its quantisation table.
struct Coefficients {
    int block_columns = 0, block_rows = 0;
    std::vector<int> q;
    std::array<int, 64> table{};
    int warnings = 0;
};

struct JudgeError {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

[[noreturn]] void judge_error_exit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JudgeError*>(info->err)->escape, 1);
}

bool read_coefficients(const Bytes& file, Coefficients& out) {
    jpeg_decompress_struct info{};
    JudgeError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = judge_error_exit;
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    const jpeg_component_info& component = info.comp_info[0];
    out.block_columns = int(component.width_in_blocks);
    out.block_rows = int(component.height_in_blocks);
    out.q.assign(std::size_t(out.block_columns) * std::size_t(out.block_rows) * 64, 0);
    for (int by = 0; by < out.block_rows; ++by) {
        JBLOCKARRAY row = info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info), arrays[0], JDIMENSION(by), 1, FALSE);
        for (int bx = 0; bx < out.block_columns; ++bx)
            for (int i = 0; i < 64; ++i)
                out.q[(std::size_t(by) * std::size_t(out.block_columns) + std::size_t(bx)) * 64 + std::size_t(i)] = row[0][bx][i];
    }
    for (int i = 0; i < 64; ++i) out.table[std::size_t(i)] = component.quant_table->quantval[i];
    out.warnings = int(error.manager.num_warnings);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Block (bx, by) of the picture, edge-replicated, as both encoders cut it.
Bytes block_of(const Picture& p, int bx, int by) {
    Bytes block(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            block[std::size_t(y * 8 + x)] = p.pixels[std::size_t(std::min(by * 8 + y, p.rows - 1)) * std::size_t(p.columns) +
                                                     std::size_t(std::min(bx * 8 + x, p.columns - 1))];
    return block;
}

// The exact inverse of a file's quantised values: F' = q t' by the 8 x 8
// transform, each pixel clamp8(round(r + 128)), cut to the picture.
Bytes exact_inverse(const Coefficients& c, int columns, int rows) {
    Bytes out(std::size_t(columns) * std::size_t(rows));
    std::vector<double> restored(64);
    Bytes block(64);
    for (int by = 0; by < c.block_rows; ++by)
        for (int bx = 0; bx < c.block_columns; ++bx) {
            const int* q = c.q.data() + (std::size_t(by) * std::size_t(c.block_columns) + std::size_t(bx)) * 64;
            for (std::size_t i = 0; i < 64; ++i) restored[i] = double(q[i]) * double(c.table[i]);
            dct_inverse_block(8, restored, block);
            for (int y = 0; y < 8 && by * 8 + y < rows; ++y)
                for (int x = 0; x < 8 && bx * 8 + x < columns; ++x)
                    out[std::size_t(by * 8 + y) * std::size_t(columns) + std::size_t(bx * 8 + x)] = block[std::size_t(y * 8 + x)];
        }
    return out;
}

std::string options_text(const JpegOptions& o) {
    return "Q " + std::to_string(o.quality) + (o.optimised_tables ? " optimised" : " standard");
}
#endif

TEST(JpegEncoderOracle, DjpegReadsEveryFileAndDecodesItWithinOne) {
    SKIP_WITHOUT_JUDGE();
#ifdef HAVE_LIBJPEG_JUDGE
    std::vector<Picture> pictures = test_images();
    for (auto [c, r] : {std::pair{1, 1}, {9, 17}, {13, 7}, {32767, 3}, {5, 32767}}) pictures.push_back(odd_picture(c, r));
    pictures.push_back(extremes());
    const TempDir dir;
    const std::string jpg = dir.file("ours.jpg"), pgm = dir.file("djpeg.pgm");
    for (const Picture& p : pictures)
        for (int quality : {1, 10, 50, 75, 90, 100})
            for (bool optimised : {false, true}) {
                const JpegOptions options{quality, optimised};
                SCOPED_TRACE(p.name + " " + options_text(options));
                const auto file = jpeg_encode(GreyView{p.pixels, p.columns, p.rows}, options);
                ASSERT_TRUE(file) << file.error();
                write_bytes(jpg, *file);
                const ProcessResult run = run_process({DJPEG_PATH, "-dct", "float", "-outfile", pgm, jpg});
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.err, "");
                Coefficients ours;
                ASSERT_TRUE(read_coefficients(*file, ours));
                EXPECT_EQ(ours.warnings, 0);
                if (p.name == "extremes" && quality == 100) {
                    EXPECT_EQ(ours.q[0], -1024);
                    EXPECT_EQ(ours.q[64], 1016);
                    EXPECT_EQ(ours.q[2 * 64 + 4], 1020);
                }
                const Bytes decoded = pixels_of_pgm(read_bytes(pgm), p.columns, p.rows);
                const Bytes exact = exact_inverse(ours, p.columns, p.rows);
                ASSERT_EQ(decoded.size(), exact.size());
                int worst = 0;
                for (std::size_t i = 0; i < exact.size(); ++i) worst = std::max(worst, std::abs(int(decoded[i]) - int(exact[i])));
                EXPECT_LE(worst, 1);
            }
#endif
}

// Our file sizes beside cjpeg's (same table scaling, its float DCT, -optimize
// beside our optimised tables): within 0.5 % each. The quantised values of
// both files, read back by libjpeg, may differ only where the exact value
// F / t' lies on a half, within epsilon:
// - cjpeg's float DCT is libjpeg's single-precision AAN factorisation; its
//   error on |F| <= 1024 is of the order of 2^-10 (a handful of roundings to
//   24 bits at magnitudes below 2^13), which F / t' divides by t' >= 1;
// - its quantiser works in single precision too (the plain one adds 16384.5,
//   where one unit in the last place is 2^-9, before truncating), and rounds
//   halves its own way (upward, or to even), where ours go away from zero.
// So a value off by one lies within about 2^-9 of a half; epsilon = 2^-7
// leaves a margin of four, yet a fault of rounding, of the table or of the
// transform would put differing values anywhere in [0, 1/2]. (On the test
// images every difference lies at a half to within 1e-12: the halves of
// F / t' that the exact transform lands a hair to either side of.)
TEST(JpegEncoderOracle, SizesBesideCjpegAndDifferencesOnlyAtHalves) {
    SKIP_WITHOUT_JUDGE();
#ifdef HAVE_LIBJPEG_JUDGE
    constexpr double epsilon = 1.0 / 128;
    const TempDir dir;
    const std::string input = dir.file("input.pgm"), theirs_path = dir.file("cjpeg.jpg");
    // Standard tables [0] and optimised ones [1].
    double worst_size[2] = {0.0, 0.0}, sum_size[2] = {0.0, 0.0}, worst_half = 0.0;
    int files[2] = {0, 0};
    long differing = 0, coefficients = 0;
    int identical[2] = {0, 0};
    for (const Picture& p : test_images()) {
        write_bytes(input, pgm_of(p.pixels, p.columns, p.rows));
        for (int quality : {5, 10, 25, 50, 75, 90, 95, 100})
            for (bool optimised : {false, true}) {
                const JpegOptions options{quality, optimised};
                SCOPED_TRACE(p.name + " " + options_text(options));
                std::vector<std::string> argv{CJPEG_PATH, "-grayscale", "-baseline", "-dct", "float", "-quality",
                                              std::to_string(quality)};
                if (optimised) argv.push_back("-optimize");
                argv.insert(argv.end(), {"-outfile", theirs_path, input});
                const ProcessResult run = run_process(argv);
                ASSERT_EQ(run.status, 0) << run.err;
                const Bytes theirs = read_bytes(theirs_path);
                const auto ours = jpeg_encode(GreyView{p.pixels, p.columns, p.rows}, options);
                ASSERT_TRUE(ours) << ours.error();
                const double size_gap = std::abs(double(ours->size()) - double(theirs.size())) / double(theirs.size());
                EXPECT_LE(size_gap, 0.005) << ours->size() << " bytes against " << theirs.size();
                worst_size[optimised] = std::max(worst_size[optimised], size_gap);
                sum_size[optimised] += size_gap;
                ++files[optimised];

                Coefficients a, b;
                ASSERT_TRUE(read_coefficients(*ours, a));
                ASSERT_TRUE(read_coefficients(theirs, b));
                ASSERT_EQ(a.table, b.table);
                ASSERT_EQ(a.q.size(), b.q.size());
                std::vector<double> f(64);
                const long differing_before = differing;
                for (int by = 0; by < a.block_rows; ++by)
                    for (int bx = 0; bx < a.block_columns; ++bx) {
                        const std::size_t at = (std::size_t(by) * std::size_t(a.block_columns) + std::size_t(bx)) * 64;
                        bool transformed = false;
                        for (std::size_t i = 0; i < 64; ++i) {
                            ++coefficients;
                            if (a.q[at + i] == b.q[at + i]) continue;
                            if (!transformed) dct_forward_block(8, block_of(p, bx, by), f);
                            transformed = true;
                            ++differing;
                            const double exact = f[i] / double(a.table[i]);
                            const double magnitude = std::abs(exact);
                            const double off_half = std::abs(magnitude - std::floor(magnitude) - 0.5);
                            worst_half = std::max(worst_half, off_half);
                            EXPECT_EQ(std::abs(a.q[at + i] - b.q[at + i]), 1) << "block " << bx << ", " << by << " at " << i;
                            EXPECT_LE(off_half, epsilon) << "block " << bx << ", " << by << " at " << i << ": F / t' = " << exact
                                                         << ", ours " << a.q[at + i] << ", cjpeg's " << b.q[at + i];
                        }
                    }
                // With the same quantised values cjpeg's file is ours byte
                // for byte: the same markers, tables (Annex K.2 included) and data.
                if (differing == differing_before) {
                    EXPECT_EQ(*ours, theirs) << "the quantised values agree, the files do not";
                    ++identical[optimised];
                }
            }
    }
    for (int optimised : {0, 1})
        std::cout << "Sizes beside cjpeg" << (optimised ? " -optimize" : "") << " over " << files[optimised]
                  << " files: worst " << 100 * worst_size[optimised] << " %, mean "
                  << 100 * sum_size[optimised] / std::max(1, files[optimised]) << " %\n";
    std::cout << identical[0] << " files with standard tables and " << identical[1]
              << " with optimised ones had the same quantised values as cjpeg's, and the same bytes; ";
    std::cout << differing << " of " << coefficients
              << " quantised values differ, the farthest " << worst_half << " from a half\n";
#endif
}

}  // namespace
