#include "jpeg_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "block_dct.h"
#include "coder_paths.h"
#include "image_metrics.h"
#include "tov_file.h"

namespace {

// At quality 100 every entry of the scaled table is 1, so the file holds
// q = round(F) for all 64 coefficients: what the DCT coder gives at 8 x 8,
// all kept, step 1. Through file and decoder the picture must come out as
// that coder's, to the bit, on both paths.
TEST(JpegCode, QualityHundredThroughFileAndDecoderIsTheDctAtStepOne) {
    for (const char* name : {"baboon", "camm200", "clown200", "lena200", "zone200"}) {
        auto loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        ASSERT_TRUE(loaded) << name;
        const int columns = loaded->size.columns, rows = loaded->size.rows;
        for (bool optimised : {false, true}) {
            on_both_paths([&] {
                auto jpeg = jpeg_code({loaded->pixels, columns, rows}, JpegOptions{100, optimised});
                ASSERT_TRUE(jpeg) << name << ": " << jpeg.error();
                auto dct = dct_code({loaded->pixels, columns, rows}, DctParameters{8, 64, 1});
                ASSERT_TRUE(dct);
                EXPECT_EQ(jpeg->decoded, dct->decoded) << name << (optimised ? " optimised" : " standard");
                int worst = 0;
                for (std::size_t i = 0; i < jpeg->decoded.size(); ++i)
                    worst = std::max(worst, std::abs(int(jpeg->decoded[i]) - int(loaded->pixels[i])));
                EXPECT_LE(worst, 1) << name;
            });
        }
    }
}

TEST(JpegCode, TheRateIsTheFilesBitsAndTheErrorImageIsOfTheDecodedPicture) {
    auto loaded = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    ASSERT_TRUE(loaded);
    const int columns = loaded->size.columns, rows = loaded->size.rows;
    auto standard = jpeg_code({loaded->pixels, columns, rows}, JpegOptions{75, false});
    auto optimised = jpeg_code({loaded->pixels, columns, rows}, JpegOptions{75, true});
    ASSERT_TRUE(standard && optimised);
    EXPECT_DOUBLE_EQ(standard->bits_per_pixel, 8.0 * double(standard->file.size()) / double(columns * rows));
    // The same quantised values with tables fitted to them: fewer bytes, the same picture.
    EXPECT_LT(optimised->file.size(), standard->file.size());
    EXPECT_EQ(optimised->decoded, standard->decoded);
    ASSERT_EQ(standard->error.size(), loaded->pixels.size());
    for (std::size_t i = 0; i < standard->error.size(); ++i)
        ASSERT_EQ(int(standard->error[i]),
                  std::clamp(5 * (int(standard->decoded[i]) - int(loaded->pixels[i])) + 128, 0, 255));
    const ImageComparison figures = compare_images(loaded->pixels, standard->decoded);
    EXPECT_GT(figures.mse, 0.0);
}

// The size of the entropy-coded segment, found by walking the marker
// segments: each 0xFF xx with a length after it, up to the SOS segment,
// whose coded data run to the EOI at the end (a coded 0xFF is stuffed with a
// 0x00 and is part of the segment).
std::size_t entropy_coded_bytes(const std::vector<std::uint8_t>& file) {
    std::size_t at = 2;  // after SOI
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const std::uint8_t marker = file[at + 1];
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        at += 2 + length;
        if (marker == 0xDA) break;
    }
    EXPECT_GE(file.size(), at + 2);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    return file.size() - 2 - at;
}

// Headers are most of a small file at a low quality: on 200 x 200 at Q10
// the tables are some 20 % of it.
TEST(JpegCode, HeaderBytesAreAllButTheEntropyCodedSegment) {
    auto loaded = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    ASSERT_TRUE(loaded);
    for (const JpegOptions options : {JpegOptions{10, false}, JpegOptions{10, true}, JpegOptions{95, true}}) {
        auto coded = jpeg_code({loaded->pixels, 200, 200}, options);
        ASSERT_TRUE(coded) << coded.error();
        EXPECT_EQ(coded->header_bytes, coded->file.size() - entropy_coded_bytes(coded->file)) << options.quality;
    }
    auto small = jpeg_code({loaded->pixels, 200, 200}, {10, false});
    ASSERT_TRUE(small);
    EXPECT_GT(double(small->header_bytes), 0.1 * double(small->file.size()));
}

TEST(JpegCode, OptionsItDoesNotTakeAreRefused) {
    const std::vector<std::uint8_t> pixel(1, 9);
    for (int quality : {0, 101, -5}) EXPECT_FALSE(jpeg_code({pixel, 1, 1}, JpegOptions{quality, false})) << quality;
    auto one = jpeg_code({pixel, 1, 1}, JpegOptions{50, false});
    ASSERT_TRUE(one) << one.error();
    EXPECT_EQ(one->decoded.size(), 1u);
}

}  // namespace
