// tovtool dct, run as a process on real files against the coder it calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "block_dct.h"
#include "image_metrics.h"
#include "test_support.h"
#include "tovtool_process.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The input's file with its pixels replaced: its header, then `pixels` (of its size).
Bytes under_header(const Bytes& input_file, const Bytes& pixels) {
    Bytes file = input_file;
    // Equal sizes mean that the tail overwritten below is exactly the pixel area, so what is left
    // of the input is its header and nothing else.
    EXPECT_EQ(file.size(), tov_header_size + pixels.size());
    std::copy(pixels.begin(), pixels.end(), file.end() - std::ptrdiff_t(pixels.size()));
    return file;
}

std::size_t files_in(const std::string& directory) {
    // The empty braces become a default-constructed directory_iterator, which is the end iterator.
    // Only direct entries are counted, a subdirectory as one, and a directory that cannot be
    // opened throws.
    return std::size_t(std::distance(std::filesystem::directory_iterator(directory), {}));
}

TEST(DctTool, RefusesParametersTheCoderDoesNotTake) {
    TempDir dir;
    const std::string input = std::string(DATA_DIR) + "/camm200.TOV";
    // Each message is searched for as a part of stderr, so some rows give only its telling piece.
    // The upper limit of --keep is the block side squared, and each side is tried one past it: 17
    // for 4, 65 for the default 8, 257 for 16.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--block", "5"}, "--block must be 4, 8 or 16, not '5'"},
        {{"--block", "32"}, "--block must be 4, 8 or 16, not '32'"},
        {{"--keep", "0"}, "--keep must be a whole number from 1 to 64, not '0' (N^2 for --block 8)"},
        {{"--keep", "65"}, "--keep must be a whole number from 1 to 64, not '65'"},
        {{"--block", "4", "--keep", "17"}, "--keep must be a whole number from 1 to 16, not '17' (N^2 for --block 4)"},
        {{"--block", "16", "--keep", "257"}, "from 1 to 256, not '257'"},
        {{"--keep", "many"}, "--keep must be a whole number"},
        {{"--step", "3"}, "--step must be 1, 2, 4, 8, 16, 32, 64 or 128, not '3'"},
        {{"--step", "0"}, "--step must be 1, 2, 4, 8, 16, 32, 64 or 128, not '0'"},
        {{"--step", "256"}, "--step must be 1, 2, 4, 8, 16, 32, 64 or 128, not '256'"},
    };
    for (const auto& [options, message] : cases) {
        std::vector<std::string> arguments = {"dct"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(input);
        arguments.push_back(dir.file("out.TOV"));
        auto result = tovtool(arguments);
        // Status 2 stands for refused arguments; an input that cannot be opened gives 1, as the
        // last test here checks.
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        // The input lies outside this directory, so the count is zero, not one. The directory is
        // shared by the cases, so a file left by one would fail the later ones too.
        EXPECT_EQ(files_in(dir.path()), 0u) << "nothing is written";
    }
    // One file is too few and five are too many; the tests below pass two, three or four.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{input}, {input, dir.file("a"), dir.file("b"), dir.file("c"), dir.file("d")}}) {
        std::vector<std::string> arguments = {"dct"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("expected IN.TOV and DECODED.TOV"), std::string::npos) << result.err;
        EXPECT_EQ(files_in(dir.path()), 0u);
    }
}

// Partial blocks on both edges, and a header that is not all zeros.
TEST(DctTool, WritesTheCodersThreePicturesUnderTheInputsHeader) {
    TempDir dir;
    // With blocks of 8, 13 columns make one whole block and 5 columns over, and the 5 rows do not
    // fill even one block. The fixed seed keeps the 65 pixels the same on each run.
    const Bytes pixels = noise_bytes(13 * 5, 19);
    write_bytes(dir.file("in.TOV"), tov_bytes(13, 5, pixels, 7));
    const Bytes input_file = read_bytes(dir.file("in.TOV"));
    auto result = tovtool({"dct", "--block", "8", "--keep", "10", "--step", "4", dir.file("in.TOV"),
                           dir.file("decoded.TOV"), dir.file("coeffs.TOV"), dir.file("error.TOV")});
    ASSERT_EQ(result.status, 0) << result.err;

    // The three numbers are block, keep and step in that order, and must match the options given
    // to the process above.
    auto expected = dct_code({pixels, 13, 5}, {8, 10, 4});
    ASSERT_TRUE(expected);
    EXPECT_EQ(read_bytes(dir.file("decoded.TOV")), under_header(input_file, expected->decoded));
    EXPECT_EQ(read_bytes(dir.file("coeffs.TOV")), under_header(input_file, expected->coefficients));
    EXPECT_EQ(read_bytes(dir.file("error.TOV")), under_header(input_file, expected->error));

    // The figures printed are those of the files.
    auto decoded = load_tov_image(dir.file("decoded.TOV"));
    ASSERT_TRUE(decoded);
    // Measured on the picture read back from disk rather than on expected->decoded, so the printed
    // figures are tied to the file itself.
    const double mse = mean_squared_error(pixels, decoded->pixels);
    // Keeping 10 of 64 coefficients must lose something; with a zero error the figures compared
    // below would show little.
    EXPECT_GT(mse, 0.0);
    // 13 x 5 has no SSIM; an entropy rate stands for some bytes of a file.
    EXPECT_EQ(result.out, "MSE: " + formatted("%.4f", mse) + "\nPSNR: " +
                              formatted("%.2f", psnr_db(pixels, decoded->pixels)) + " dB\n" +
                              ssim_line(pixels, decoded->pixels, 13, 5) + "Rate: " +
                              formatted("%.3f", expected->bits_per_pixel) +
                              " bits/pixel (entropy of the kept coefficients' quantiser indices)\n"
                              "Rate counts: entropy (what an ideal entropy coder would reach: about " +
                              formatted("%.0f", expected->bits_per_pixel * 65 / 8) + " bytes)\n");
}

// 8 x 8, all kept, step 16 without options; --keep follows --block to N^2.
TEST(DctTool, DefaultsAndOnlyThePicturesAskedFor) {
    TempDir dir;
    const std::string input = std::string(DATA_DIR) + "/camm200.TOV";
    auto original = load_tov_image(input);
    ASSERT_TRUE(original);
    struct Case {
        std::vector<std::string> options;
        DctParameters parameters;
    };
    // The parameters spell out what the missing options must become: --block 4 alone gives keep 4
    // x 4 = 16 and leaves the step at 16, while --block 16 gives keep 256.
    const Case cases[] = {{{}, {8, 64, 16}}, {{"--block", "4"}, {4, 16, 16}}, {{"--block", "16", "--step", "1"}, {16, 256, 1}}};
    for (const Case& c : cases) {
        // The directory is made afresh for each case, so the count of one further down speaks of
        // this run alone.
        std::filesystem::remove_all(dir.file("out"));
        std::filesystem::create_directory(dir.file("out"));
        std::vector<std::string> arguments = {"dct"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(input);
        arguments.push_back(dir.file("out/d.TOV"));
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        auto expected = dct_code({original->pixels, 200, 200}, c.parameters);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read_bytes(dir.file("out/d.TOV")), under_header(read_bytes(input), expected->decoded))
            << c.parameters.block;
        EXPECT_EQ(files_in(dir.file("out")), 1u) << "the decoded picture alone";
        // Only the rate is looked for here; the full text of the report is compared in the test
        // above.
        EXPECT_NE(result.out.find("Rate: " + formatted("%.3f", expected->bits_per_pixel)), std::string::npos)
            << result.out;
    }
}

TEST(DctTool, MissingInputFailsWithItsName) {
    TempDir dir;
    auto result = tovtool({"dct", dir.file("missing.TOV"), dir.file("d.TOV"), dir.file("c.TOV")});
    // The arguments are well formed, so this is the failure status 1, not the 2 of a refused
    // command line.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.TOV"), std::string::npos) << result.err;
    // Two outputs were named, and neither may have been created before the input was found
    // missing.
    EXPECT_EQ(files_in(dir.path()), 0u);
}

}  // namespace
