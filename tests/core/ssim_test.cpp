// The SSIM against scikit-image's structural_similarity, the judge, on the
// test images coded by every coder of the suite and on odd sizes; its edges
// (none below 11 pixels, 1 for equal pictures), a case worked by hand, its
// failures and its read-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "block_dct.h"
#include "coder_paths.h"
#include "dpcm_code.h"
#include "jpeg_code.h"
#include "memory_seam.h"
#include "pcm_code.h"
#include "ssim.h"
#include "subband.h"
#include "subsample.h"
#include "test_support.h"
#include "tov_file.h"
#include "vq.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Pair {
    std::string name;
    int columns, rows;
    Bytes input, decoded;
};

std::optional<double> ours(const Pair& p) {
    auto value = ssim({p.input, p.columns, p.rows}, p.decoded);
    EXPECT_TRUE(value) << p.name << ": " << (value ? "" : value.error());
    return value ? *value : std::nullopt;
}

// --- scikit-image as the judge ----------------------------------------------

bool have_skimage() { return std::string(SKIMAGE_PYTHON) != ""; }

// One line "columns rows input decoded" a pair, the pictures as raw bytes;
// one value a line back, to the last bit.
constexpr const char* skimage_script = R"(
import sys
import numpy as np
from skimage.metrics import structural_similarity
for line in open(sys.argv[1]):
    columns, rows, x, y = line.split()
    shape = (int(rows), int(columns))
    a = np.fromfile(x, dtype=np.uint8).reshape(shape)
    b = np.fromfile(y, dtype=np.uint8).reshape(shape)
    value = structural_similarity(a, b, data_range=255, gaussian_weights=True, sigma=1.5,
                                  use_sample_covariance=False)
    print(repr(float(value)))
)";

// Every pair judged in one Python process.
std::vector<double> skimage_values(const std::vector<Pair>& pairs) {
    TempDir dir;
    std::ostringstream list;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string x = dir.file(std::to_string(i) + "x.raw"), y = dir.file(std::to_string(i) + "y.raw");
        write_bytes(x, pairs[i].input);
        write_bytes(y, pairs[i].decoded);
        list << pairs[i].columns << ' ' << pairs[i].rows << ' ' << x << ' ' << y << '\n';
    }
    write_text(dir.file("pairs.txt"), list.str());
    const ProcessResult run = run_process({SKIMAGE_PYTHON, "-c", skimage_script, dir.file("pairs.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<double> values;
    for (double v; lines >> v;) values.push_back(v);
    return values;
}

// The input and what one coder of the suite made of it.
using Coder = std::function<Bytes(const Bytes& image, int columns, int rows, int index)>;

template <class Coded>
Bytes decoded_of(Result<Coded> coded) {
    EXPECT_TRUE(coded) << (coded ? "" : coded.error());
    return coded ? std::move(coded->decoded) : Bytes{};
}

const std::pair<const char*, Coder> coders[] = {
    {"PCM b=3 with dither",
     [](const Bytes& image, int columns, int rows, int) {
         RandomSource random;
         return *pcm_code({image, columns, rows}, {3, 1.0, 0.0}, random);
     }},
    {"DPCM model 3 b=2",
     [](const Bytes& image, int columns, int rows, int index) {
         RandomSource random;
         const DpcmParameters p{2, 0, 3, dpcm_coefficients(index, 3), dpcm_error_variance(index, 3), 0.0};
         auto coded = dpcm_code({image, columns, rows}, p, random);
         EXPECT_TRUE(coded);
         return coded ? coded->decoded : Bytes{};
     }},
    {"subsampling c=4, 21 taps Hamming",
     [](const Bytes& image, int columns, int rows, int) {
         Bytes coded = image;
         coded = *subsample_image({coded, columns, rows}, 4, 21, PrefilterWindow::hamming);
         return coded;
     }},
    {"DCT N=8 K=6 step 16",
     [](const Bytes& image, int columns, int rows, int) {
         return decoded_of(dct_code({image, columns, rows}, {8, 6, 16}));
     }},
    {"JPEG Q 20",
     [](const Bytes& image, int columns, int rows, int) {
         return decoded_of(jpeg_code({image, columns, rows}, {20, false}));
     }},
    {"subband 9/7 L=3 step 32 D=1",
     [](const Bytes& image, int columns, int rows, int) {
         return decoded_of(subband_code({image, columns, rows}, {SubbandFilter::irreversible_97, 3, 32, 1}));
     }},
    {"VQ 4 x 4 b=5",
     [](const Bytes& image, int columns, int rows, int) {
         return decoded_of(vq_code({image, columns, rows}, {}, {4, 5}));
     }},
};

std::vector<Pair> coded_test_images() {
    std::vector<Pair> pairs;
    for (int index = 0; index < dpcm_image_count; ++index) {
        const std::string name(dpcm_image_names[std::size_t(index)]);
        auto image = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        EXPECT_TRUE(image) << name;
        if (!image) continue;
        const int columns = image->size.columns, rows = image->size.rows;
        for (const auto& [coder, code] : coders)
            pairs.push_back({name + " by " + coder, columns, rows, image->pixels, code(image->pixels, columns, rows, index)});
    }
    return pairs;
}

// Shading with noise, and two copies of it distorted in other ways: noise
// added, and the shading's contrast halved about mid-grey.
std::vector<Pair> odd_size_pairs() {
    std::vector<Pair> pairs;
    for (auto [columns, rows] : {std::pair{11, 11}, std::pair{11, 200}, std::pair{257, 130}}) {
        const std::size_t count = std::size_t(columns) * std::size_t(rows);
        const Bytes noise = noise_bytes(count, std::uint32_t(columns * rows));
        Bytes picture(count), noisy(count), flatter(count);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(columns) + std::size_t(x);
                const double shade = 128.0 + 100.0 * std::sin(x * 0.21) * std::cos(y * 0.17);
                picture[i] = std::uint8_t(std::clamp(int(shade) + noise[i] % 31 - 15, 0, 255));
                noisy[i] = std::uint8_t(std::clamp(int(picture[i]) + int(noise[(i * 7) % count] % 61) - 30, 0, 255));
                flatter[i] = std::uint8_t((picture[i] + 128) / 2);
            }
        const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
        pairs.push_back({size + " with noise", columns, rows, picture, noisy});
        pairs.push_back({size + " with half the contrast", columns, rows, picture, flatter});
    }
    return pairs;
}

TEST(SsimOracle, AgreesWithScikitImageOnEveryCodersResultAndOnOddSizes) {
    if (!have_skimage())
        GTEST_SKIP() << "no Python interpreter with scikit-image (Debian: python3-skimage, for /usr/bin/python3): "
                        "the SSIM is not judged against it";
    std::vector<Pair> pairs = coded_test_images();
    const std::vector<Pair> odd = odd_size_pairs();
    pairs.insert(pairs.end(), odd.begin(), odd.end());
    const std::vector<double> judged = skimage_values(pairs);
    ASSERT_EQ(judged.size(), pairs.size());
    on_both_paths([&] {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::optional<double> value = ours(pairs[i]);
            ASSERT_TRUE(value) << pairs[i].name;
            EXPECT_NEAR(*value, judged[i], 1e-6) << pairs[i].name;
            // Every coding loses something: the judge is not just asked about equal pictures.
            EXPECT_LT(judged[i], 0.999) << pairs[i].name;
        }
    });
}

// --- Edges and a case by hand ---------------------------------------------------

TEST(Ssim, NoneForPicturesNarrowerOrLowerThanTheWindow) {
    const std::pair<int, int> sizes[] = {{10, 11}, {11, 10}, {1, 1}, {10, 32767}, {32767, 10}, {10, 10}};
    for (auto [columns, rows] : sizes) {
        const Bytes a = noise_bytes(std::size_t(columns) * std::size_t(rows), 3);
        const Bytes b = noise_bytes(a.size(), 4);
        auto value = ssim({a, columns, rows}, b);
        ASSERT_TRUE(value) << columns << " x " << rows;
        EXPECT_FALSE(value->has_value()) << columns << " x " << rows;
    }
    const Bytes a = noise_bytes(121, 3), b = noise_bytes(121, 4);
    auto smallest = ssim({a, 11, 11}, b);
    ASSERT_TRUE(smallest);
    EXPECT_TRUE(smallest->has_value()) << "11 x 11 has one pixel of the map";
}

// Each pixel's value is 1 to the bit when both pictures are the same (every
// factor's numerator and denominator are then the same operations on the
// same values), so their mean is exactly 1, also where the pixels saturate.
TEST(Ssim, ExactlyOneForEqualPictures) {
    auto camm = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    ASSERT_TRUE(camm);
    Bytes extremes = noise_bytes(600 * 70, 9);
    for (std::uint8_t& v : extremes) v = v < 128 ? 0 : 255;
    const Pair pictures[] = {
        {"camm200", 200, 200, camm->pixels, camm->pixels},
        {"noise 11 x 11", 11, 11, noise_bytes(121, 5), noise_bytes(121, 5)},
        {"black and white 600 x 70", 600, 70, extremes, extremes},
        {"black 300 x 40", 300, 40, Bytes(12000, 0), Bytes(12000, 0)},
    };
    on_both_paths([&] {
        for (const Pair& p : pictures) EXPECT_EQ(ours(p), 1.0) << p.name;
    });
}

// Two constant pictures: every local variance and covariance is 0, so the
// second factor is C2 / C2 and the SSIM (2 a b + C1) / (a² + b² + C1) with
// C1 = 2.55². Left only: the weights' sum, 1 to within a rounding, times a².
TEST(Ssim, ConstantPicturesByHand) {
    const double c1 = 2.55 * 2.55;
    const std::pair<int, int> greys[] = {{100, 101}, {0, 1}, {0, 255}, {255, 254}, {17, 200}, {42, 42}};
    on_both_paths([&] {
        for (auto [a, b] : greys) {
            const Pair p{"constants", 37, 23, Bytes(37 * 23, std::uint8_t(a)), Bytes(37 * 23, std::uint8_t(b))};
            const double expected = (2.0 * a * b + c1) / (double(a) * a + double(b) * b + c1);
            const std::optional<double> value = ours(p);
            ASSERT_TRUE(value);
            EXPECT_NEAR(*value, expected, 1e-12) << a << " against " << b;
        }
    });
}

TEST(Ssim, RefusesSpansOfAnotherSizeAndFailsWhenMemoryRunsOut) {
    const Bytes a = noise_bytes(400, 1), b = noise_bytes(400, 2);
    EXPECT_FALSE(ssim({a, 20, 20}, std::span(b).first(399)));
    EXPECT_FALSE(ssim({std::span(a).first(399), 20, 20}, b));
    EXPECT_FALSE(ssim({a, 20, 21}, b));
    EXPECT_FALSE(ssim({{}, 0, 0}, {}));
    EXPECT_FALSE(ssim({Bytes(32768 * 11), 32768, 11}, Bytes(32768 * 11)));

    set_memory_limit(1000);
    auto starved = ssim({a, 20, 20}, b);
    set_memory_limit(std::nullopt);
    ASSERT_FALSE(starved);
    EXPECT_EQ(starved.error(), "not enough memory for the SSIM");
    EXPECT_TRUE(ssim({a, 20, 20}, b));
}

TEST(Ssim, ReadOut) {
    const std::pair<std::optional<double>, const char*> cases[] = {
        {std::nullopt, "SSIM —"}, {0.91234, "SSIM 0.9123"}, {0.91236, "SSIM 0.9124"},
        {1.0, "SSIM 1.0000"},     {0.99996, "SSIM 1.0000"}, {-0.01234, "SSIM -0.0123"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_ssim(value), text);
}

}  // namespace
