#include "error_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Worked by hand: e = 5 (result - input) + 128, then clamped to 0..255.
struct ErrorCase {
    std::uint8_t input, result, error;
};

constexpr ErrorCase error_cases[] = {
    {100, 100, 128},  // no error: mid-grey
    {100, 101, 133},  {100, 99, 123},  // one grey either way: five greys
    {100, 125, 253},  {100, 75, 3},    // +25 and -25: the last errors inside the range
    {100, 126, 255},  {100, 74, 0},    // +26 (258) and -26 (-2): clamped
    {0, 255, 255},    {255, 0, 0},     // the largest errors of all
    {255, 255, 128},  {0, 0, 128},     // the ends of the grey scale without error
    {0, 25, 253},     {255, 230, 3},
};

TEST(ErrorImage, EachPixelIsFiveTimesTheErrorAboutMidGreyClamped) {
    std::vector<std::uint8_t> input, result, expected;
    for (const ErrorCase& c : error_cases) {
        EXPECT_EQ(error_grey(c.input, c.result), c.error) << int(c.input) << " -> " << int(c.result);
        input.push_back(c.input);
        result.push_back(c.result);
        expected.push_back(c.error);
    }
    std::vector<std::uint8_t> error(input.size(), 7);
    write_error_image(input, result, error);
    EXPECT_EQ(error, expected);
}

}  // namespace
