// The whole coder: vectors, coding, the pictures, the rates and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "image_metrics.h"
#include "tov_file.h"
#include "vq.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

GreyView image_of(const Bytes& pixels, int columns, int rows) { return GreyView{pixels, columns, rows}; }

TEST(VqVectors, PartialBlocksAreFilledByEdgeReplication) {
    // 13 x 5, p = 10 y + x: 4 x 2 blocks of 4 x 4; the last column of
    // blocks repeats column 12, the second row of blocks row 4.
    Bytes pixels;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) pixels.push_back(std::uint8_t(10 * y + x));
    const GreyView image = image_of(pixels, 13, 5);
    const Bytes vectors = vq_vectors(std::span<const GreyView>(&image, 1), 4);
    ASSERT_EQ(vectors.size(), 8u * 16u);
    auto block = [&](int number) { return Bytes(vectors.begin() + 16 * number, vectors.begin() + 16 * (number + 1)); };
    EXPECT_EQ(block(0), (Bytes{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}));
    EXPECT_EQ(block(3), (Bytes{12, 12, 12, 12, 22, 22, 22, 22, 32, 32, 32, 32, 42, 42, 42, 42}));
    EXPECT_EQ(block(5), (Bytes{44, 45, 46, 47, 44, 45, 46, 47, 44, 45, 46, 47, 44, 45, 46, 47}));
    EXPECT_EQ(block(7), Bytes(16, 52));

    // Two images: the second's blocks follow the first's.
    const Bytes other = {9, 8, 7, 6};
    const GreyView both[] = {image, image_of(other, 2, 2)};
    const Bytes joined = vq_vectors(both, 2);
    ASSERT_EQ(joined.size(), (7u * 3u + 1u) * 4u);
    EXPECT_EQ(Bytes(joined.end() - 4, joined.end()), other);
    EXPECT_EQ(Bytes(joined.begin() + 6 * 4, joined.begin() + 7 * 4), (Bytes{12, 12, 22, 22}));
}

TEST(VqCode, PartialBlocksDecodeToTheImageWhenEveryBlockHasItsCodeword) {
    // The eight blocks of 13 x 5 are all different; with 1024 codewords
    // training ends with each on its own (D = 0), and the decoded image,
    // cut back to 13 x 5, is the input.
    Bytes pixels;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) pixels.push_back(std::uint8_t(37 * y + 5 * x));
    const Result<VqResults> coded = vq_code(image_of(pixels, 13, 5), {}, {4, 10});
    ASSERT_TRUE(coded) << coded.error();
    EXPECT_EQ(coded->training.sizes.back().distortion, 0.0);
    EXPECT_EQ(coded->decoded, pixels);
    EXPECT_EQ(coded->error, Bytes(pixels.size(), 128));
    EXPECT_DOUBLE_EQ(coded->bits_per_pixel, 8.0 * 10.0 / 65.0);
    EXPECT_DOUBLE_EQ(coded->index_entropy, 3.0);  // eight indices, each once
    EXPECT_DOUBLE_EQ(coded->entropy_bits_per_pixel, 8.0 * 3.0 / 65.0);
}

TEST(VqCode, ConstantImageHasNoDistortionAtAnySize) {
    // Size 1 is the image's grey with D = 0 at once. Every later cell has
    // no spread (or no vectors): fallback splits of +-1/4 per component.
    // Size 2: 76.75 and 77.25 tie, the first pass gives D = 4 x 1 and moves
    // codeword 0 back to 77, the second D = 0. Size 4 splits to 76.75,
    // 77.25, 77, 77.5 and size 8 to 76.5, 77, 77, 77.5, 76.75, 77.25, 77.25,
    // 77.75: an exact codeword at once, the first of them.
    const Bytes pixels(8 * 8, 77);
    const Result<VqResults> coded = vq_code(image_of(pixels, 8, 8), {}, {4, 3});
    ASSERT_TRUE(coded) << coded.error();
    const std::vector<VqSizeFigures>& sizes = coded->training.sizes;
    ASSERT_EQ(sizes.size(), 4u);
    const int passes[] = {1, 2, 1, 1};
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        EXPECT_EQ(sizes[s].size, 1 << s);
        EXPECT_EQ(sizes[s].passes, passes[s]) << "size " << sizes[s].size;
        EXPECT_EQ(sizes[s].reseeded, 0);
        EXPECT_EQ(sizes[s].distortion, 0.0);
    }
    const VqCodebook& codebook = coded->training.codebook;
    const double expected[] = {76.5, 77, 77, 77.5, 76.75, 77.25, 77.25, 77.75};
    for (int j = 0; j < 8; ++j)
        for (const double c : codebook.codeword(j)) EXPECT_EQ(c, expected[j]) << "codeword " << j;
    EXPECT_EQ(coded->decoded, pixels);
    EXPECT_EQ(coded->index_entropy, 0.0);
    EXPECT_FALSE(std::signbit(coded->index_entropy));
    EXPECT_DOUBLE_EQ(coded->bits_per_pixel, 4.0 * 3.0 / 64.0);
}

TEST(VqCode, SinglePixelImage) {
    for (const int k : {2, 4}) {
        const Bytes pixel = {201};
        const Result<VqResults> coded = vq_code(image_of(pixel, 1, 1), {}, {k, 1});
        ASSERT_TRUE(coded) << coded.error();
        EXPECT_EQ(coded->decoded, pixel);
        EXPECT_EQ(coded->error, Bytes{128});
        EXPECT_EQ(coded->bits_per_pixel, 1.0);  // one block of one bit for one pixel
        EXPECT_EQ(coded->entropy_bits_per_pixel, 0.0);
        EXPECT_EQ(coded->codebook_columns, 35);
        EXPECT_EQ(coded->codebook_rows, 18);
        ASSERT_EQ(coded->training.sizes.size(), 2u);
        EXPECT_EQ(coded->training.sizes[0].passes, 1);
    }
}

TEST(VqCode, TrainsOnTheGivenVectorsAndCodesTheImageWithThem) {
    // Training on flat 2 x 2 vectors of 0 and 20 gives exactly 0 and 20 (the
    // split of 10 by sqrt(100) along (1, 1, 1, 1) / 2). The image's flat
    // blocks 0, 9, 11, 20 and 10 take 0, 0, 1, 1 and, tied, 0.
    Bytes training;
    for (const int t : {0, 20}) training.insert(training.end(), 4, std::uint8_t(t));
    Bytes pixels;
    for (int y = 0; y < 2; ++y)
        for (const int t : {0, 9, 11, 20, 10}) pixels.insert(pixels.end(), 2, std::uint8_t(t));
    const Result<VqResults> coded = vq_code(image_of(pixels, 10, 2), training, {2, 1});
    ASSERT_TRUE(coded) << coded.error();
    EXPECT_EQ(coded->training.codebook.codewords, (std::vector<double>{0, 0, 0, 0, 20, 20, 20, 20}));
    Bytes expected;
    for (int y = 0; y < 2; ++y)
        for (const int t : {0, 0, 20, 20, 0}) expected.insert(expected.end(), 2, std::uint8_t(t));
    EXPECT_EQ(coded->decoded, expected);
    // Five indices 0, 0, 1, 1, 0: H = -(3/5 log2 3/5 + 2/5 log2 2/5).
    const double entropy = -(0.6 * std::log2(0.6) + 0.4 * std::log2(0.4));
    EXPECT_NEAR(coded->index_entropy, entropy, 1e-15);
    EXPECT_NEAR(coded->entropy_bits_per_pixel, 5.0 * entropy / 20.0, 1e-15);
    EXPECT_EQ(coded->bits_per_pixel, 5.0 / 20.0);
    // A codebook trained on other vectors is shared in advance: only the
    // indices are sent.
    EXPECT_FALSE(coded->codebook_sent);
    EXPECT_EQ(coded->sent_bits_per_pixel(), coded->bits_per_pixel);
    // The error image: 5 (decoded - input) + 128, clamped.
    EXPECT_EQ(coded->error[2], 128 - 45);
    EXPECT_EQ(coded->error[4], 128 + 45);
    EXPECT_EQ(coded->error[8], 128 - 50);
}

TEST(VqCode, ACodebookTrainedOnTheImageIsSentWithIt) {
    // 10 x 2 pixels, 2 x 2 blocks, b = 1: five 1-bit indices, 5 / 20 bits a
    // pixel, and a codebook of 2 codewords of 4 one-byte components, 64 bits,
    // 64 / 20 = 3.2 bits a pixel more.
    Bytes pixels;
    for (int y = 0; y < 2; ++y)
        for (const int t : {0, 9, 11, 20, 10}) pixels.insert(pixels.end(), 2, std::uint8_t(t));
    const Result<VqResults> coded = vq_code(image_of(pixels, 10, 2), {}, {2, 1});
    ASSERT_TRUE(coded) << coded.error();
    EXPECT_TRUE(coded->codebook_sent);
    EXPECT_EQ(coded->bits_per_pixel, 0.25);
    EXPECT_EQ(coded->codebook_bits_per_pixel, 3.2);
    EXPECT_EQ(coded->sent_bits_per_pixel(), 0.25 + 3.2);
}

TEST(VqCode, DecodedBlocksAreTheCodewordsRounded) {
    // Flat 2 x 2 training vectors 0, 0, 1 and 3, 4, 4 give the codewords
    // 1/3 and 11/3 at size 2; they decode to 0 and 4. Halves round away
    // from zero: 2 and 3 make 2.5, which decodes to 3.
    struct Case {
        std::vector<int> training;
        std::uint8_t block, decoded;
    };
    for (const Case& c : {Case{{0, 0, 1, 3, 4, 4}, 1, 0}, Case{{0, 0, 1, 3, 4, 4}, 3, 4}, Case{{2, 3, 250, 250}, 2, 3}}) {
        Bytes training;
        for (const int t : c.training) training.insert(training.end(), 4, std::uint8_t(t));
        const Bytes pixels(4, c.block);
        const Result<VqResults> coded = vq_code(image_of(pixels, 2, 2), training, {2, 1});
        ASSERT_TRUE(coded) << coded.error();
        EXPECT_EQ(coded->decoded, Bytes(4, c.decoded)) << "block " << int(c.block);
    }
}

TEST(VqCode, CodebookPictureTilesTheCodewordsInIndexOrder) {
    struct Case {
        int block, bits, columns, rows;
    };
    // G = min(M, 16) tiles a row: (17 G + 1) x (17 ceil(M / G) + 1).
    const Case cases[] = {{2, 1, 35, 18}, {4, 3, 137, 18}, {4, 4, 273, 18}, {2, 5, 273, 35}, {4, 10, 273, 1089}};
    const Bytes pixels = [] {
        Bytes p;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x) p.push_back(std::uint8_t((x * 7 + y * 13 + x * y) % 256));
        return p;
    }();
    for (const Case& c : cases) {
        const Result<VqResults> coded = vq_code(image_of(pixels, 40, 24), {}, {c.block, c.bits});
        ASSERT_TRUE(coded) << coded.error();
        ASSERT_EQ(coded->codebook_columns, c.columns);
        ASSERT_EQ(coded->codebook_rows, c.rows);
        ASSERT_EQ(coded->codebook.size(), std::size_t(c.columns) * std::size_t(c.rows));
        const VqCodebook& codebook = coded->training.codebook;
        const int G = std::min(codebook.size(), 16), square = 16 / c.block;
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.columns; ++x) {
                const std::uint8_t got = coded->codebook[std::size_t(y) * std::size_t(c.columns) + std::size_t(x)];
                if (x % 17 == 0 || y % 17 == 0) {
                    ASSERT_EQ(got, 0) << "frame at " << x << ", " << y;
                    continue;
                }
                const int j = (y / 17) * G + x / 17, row = (y % 17 - 1) / square, column = (x % 17 - 1) / square;
                const double c_i = codebook.codeword(j)[std::size_t(row * c.block + column)];
                ASSERT_EQ(got, std::uint8_t(std::clamp(std::round(c_i), 0.0, 255.0)))
                    << "codeword " << j << " component " << row * c.block + column;
            }
    }
}

TEST(VqCode, RefusesWhatItDoesNotTake) {
    const Bytes pixels(16, 50);
    struct Case {
        GreyView image;
        Bytes training;
        VqParameters parameters;
        std::string says;
    };
    const Case cases[] = {
        {image_of(pixels, 4, 4), {}, {3, 8}, "block"},
        {image_of(pixels, 4, 4), {}, {8, 8}, "block"},
        {image_of(pixels, 4, 4), {}, {4, 0}, "bits"},
        {image_of(pixels, 4, 4), {}, {4, 11}, "bits"},
        {image_of(pixels, 4, 3), {}, {4, 8}, "columns x rows"},
        {image_of(pixels, 0, 16), {}, {4, 8}, "columns x rows"},
        {image_of(pixels, 4, 4), Bytes(15, 1), {4, 8}, "training set"},
    };
    for (const Case& c : cases) {
        const Result<VqResults> coded = vq_code(c.image, c.training, c.parameters);
        ASSERT_FALSE(coded) << c.says;
        EXPECT_NE(coded.error().find(c.says), std::string::npos) << coded.error();
    }
    EXPECT_TRUE(check_vq_parameters({2, 1}));
    EXPECT_TRUE(check_vq_parameters({4, 10}));

    struct Training {
        Bytes vectors;
        int dimension, size;
        std::string says;
    };
    const Training trainings[] = {
        {{}, 4, 2, "no vectors"},
        {Bytes(6, 1), 4, 2, "whole number"},
        {Bytes(8, 1), 0, 2, "components"},
        {Bytes(8, 1), 4, 3, "power of two"},
        {Bytes(8, 1), 4, 0, "power of two"},
        {Bytes(8, 1), 4, 2048, "power of two"},
    };
    for (const Training& t : trainings) {
        const Result<VqTraining> trained = vq_train(t.vectors, t.dimension, t.size);
        ASSERT_FALSE(trained) << t.says;
        EXPECT_NE(trained.error().find(t.says), std::string::npos) << trained.error();
    }
}

TEST(VqTrain, ToldEverySizeBeforeItAndAbandonedWhenItSaysSo) {
    const Bytes vectors = [] {
        Bytes v;
        for (int i = 0; i < 400; ++i) v.push_back(std::uint8_t(i * 37 % 251));
        return v;
    }();
    std::vector<int> told;
    const Result<VqTraining> trained = vq_train(vectors, 4, 16, [&](int size) {
        told.push_back(size);
        return true;
    });
    ASSERT_TRUE(trained) << trained.error();
    EXPECT_EQ(told, (std::vector<int>{1, 2, 4, 8, 16}));
    ASSERT_EQ(trained->sizes.size(), 5u);
    for (std::size_t s = 0; s < 5; ++s) EXPECT_EQ(trained->sizes[s].size, told[s]);

    told.clear();
    const auto stop_at_four = [&](int size) {
        told.push_back(size);
        return size < 4;
    };
    const Result<VqTraining> abandoned = vq_train(vectors, 4, 16, stop_at_four);
    ASSERT_FALSE(abandoned);
    EXPECT_NE(abandoned.error().find("abandoned"), std::string::npos) << abandoned.error();
    EXPECT_EQ(told, (std::vector<int>{1, 2, 4}));

    const Bytes pixels(10 * 10, 9);
    const Result<VqResults> coded = vq_code(image_of(pixels, 10, 10), {}, {2, 4}, stop_at_four);
    ASSERT_FALSE(coded);
    EXPECT_NE(coded.error().find("abandoned"), std::string::npos) << coded.error();
}

// A codebook trained on the image itself fits it better than one trained on
// the other four test images, which has to serve them all.
TEST(VqCode, TrainingOnTheOtherImagesCostsQuality) {
    const char* const names[] = {"camm200", "zone200", "lena200", "clown200", "baboon"};
    std::vector<TovImage> images;
    for (const char* name : names) {
        Result<TovImage> loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        ASSERT_TRUE(loaded) << loaded.error();
        images.push_back(loaded.release_value());
    }
    for (const int k : {2, 4})
        for (std::size_t i = 0; i < images.size(); ++i) {
            std::vector<GreyView> others;
            for (std::size_t j = 0; j < images.size(); ++j)
                if (j != i) others.push_back({images[j].pixels, images[j].size.columns, images[j].size.rows});
            const GreyView image = images[i].view();
            const Result<VqResults> self = vq_code(image, {}, {k, 4});
            const Result<VqResults> other = vq_code(image, vq_vectors(others, k), {k, 4});
            ASSERT_TRUE(self && other);
            EXPECT_LT(mean_squared_error(image.pixels, self->decoded), mean_squared_error(image.pixels, other->decoded))
                << names[i] << ", " << k << " x " << k;
        }
}

}  // namespace
