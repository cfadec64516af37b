/*
 * Runs the DPCM coder and its coefficient fit at several thread counts and requires the same
 * outcome at each. The coding tests go through `code`, which makes its own picture and random
 * source, so that a run depends only on its arguments and the thread count, and returns what came
 * out as one comparable value. They repeat their cases with the plain path forced. The fit is
 * called directly and compared as a short list of numbers. All three tests draw on the same list
 * of sizes.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "dpcm_code.h"
#include "dpcm_fit.h"
#include "threads_support.h"

namespace {

// Besides the odd sizes, pictures cut into tiles on several threads (two
// strips, three and four tiles across), whose last strip has rows left over
// from the vector lanes' bands (5 rows) or too few for one band (2 rows).
constexpr std::array<PictureSize, 2> tiled_sizes{{{413, 133}, {560, 130}}};

std::vector<PictureSize> every_size() {
    std::vector<PictureSize> sizes(odd_sizes.begin(), odd_sizes.end());
    sizes.insert(sizes.end(), tiled_sizes.begin(), tiled_sizes.end());
    return sizes;
}

// A failed run leaves `done` false and the vectors empty, so it differs from a successful one
// instead of stopping the test.
struct Coded {
    bool done = false;
    std::vector<std::uint8_t> image, difference, indices;
    std::uint32_t random_state = 0;
    bool operator==(const Coded&) const = default;
};

Coded code(PictureSize size, const DpcmParameters& parameters, bool with_indices) {
    Coded coded;
    const std::vector<std::uint8_t> picture = textured_picture(size);
    // A new source for every call starts each run from the same state; one shared between runs
    // would carry its draws over and make them differ.
    RandomSource random;
    auto results = dpcm_code({picture, size.columns, size.rows}, parameters, random, [] { return std::uint16_t(321); },
                             with_indices ? DpcmIndices::wanted : DpcmIndices::none);
    coded.done = results.ok();
    if (results) {
        coded.image = std::move(results->decoded);
        coded.difference = std::move(results->difference);
        coded.indices = std::move(results->indices);
    }
    // Taken after coding, this also shows up a run that drew a different amount of random numbers
    // yet made the same pictures.
    coded.random_state = random.state();
    return coded;
}

// The second field is 0 for one bit and otherwise alternates with image and model: image 2, model
// 3 at 4 bits gives 5 % 2 = 1.
DpcmParameters table_parameters(int image, int model, int bits, double error_probability) {
    return {bits, bits >= 2 ? (image + model) % 2 : 0, model, dpcm_coefficients(image, model),
            dpcm_error_variance(image, model), error_probability};
}

TEST(DpcmThreads, EveryTableModelGivesTheSamePicturesAtEveryThreadCount) {
    for (bool plain : {false, true}) {
        const ForcedPlainPath path(plain);
        for (PictureSize size : every_size())
            for (int image = 0; image < dpcm_image_count; ++image)
                for (int model = 0; model < dpcm_model_count; ++model) {
                    // The bits stay within 1 to 6: image 2 with model 3 gets 1 + 5 % 6 = 6.
                    const DpcmParameters parameters = table_parameters(image, model, 1 + (image + model) % 6, 0.0);
                    expect_same_at_every_thread_count([&] { return code(size, parameters, false); },
                                                      size_name(size) + " image " + std::to_string(image) + " model " +
                                                          std::to_string(model) + (plain ? " plain" : ""));
                }
    }
}

TEST(DpcmThreads, ChannelErrorsAndIndicesAreTheSameAtEveryThreadCount) {
    for (bool plain : {false, true}) {
        const ForcedPlainPath path(plain);
        for (PictureSize size : every_size())
            for (auto [model, bits, p, with_indices] :
                 {std::tuple{3, 4, 0.005, false}, std::tuple{1, 6, 0.0005, true}, std::tuple{3, 3, 0.0, true}}) {
                // The image is fixed at 2, so the three cases differ in model, bits, error
                // probability and whether indices are asked for.
                const DpcmParameters parameters = table_parameters(2, model, bits, p);
                expect_same_at_every_thread_count([&] { return code(size, parameters, with_indices); },
                                                  size_name(size) + " model " + std::to_string(model) + " p " +
                                                      std::to_string(p) + (plain ? " plain" : ""));
            }
    }
}

// The fit's sums in pieces of rows and its squared errors made ahead of
// their sum: pictures of one piece, of several (the widest with a short last
// block) and the odd sizes, for every model.
TEST(DpcmThreads, FittedRowIsTheSameAtEveryThreadCount) {
    std::vector<PictureSize> sizes = every_size();
    sizes.push_back({130, 2100});
    sizes.push_back({1500, 47});
    for (PictureSize size : sizes) {
        const std::vector<std::uint8_t> picture = textured_picture(size, 11);
        for (int model = 0; model < dpcm_model_count; ++model) {
            auto fit = [&] {
                const auto row = dpcm_fit_row({picture, size.columns, size.rows}, model);
                // A failed fit becomes an empty list, which cannot equal the five numbers of a
                // successful one.
                if (!row) return std::vector<double>{};
                const DpcmCoefficients& c = row->coefficients;
                return std::vector<double>{c.left, c.up, c.up_left, c.up_right, row->variance};
            };
            expect_same_at_every_thread_count(fit, size_name(size) + " model " + std::to_string(model));
        }
    }
}

}  // namespace
