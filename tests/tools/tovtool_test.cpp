// tovtool and the test-data generator, run as processes on real files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "coder.h"
#include "spectrum.h"
#include "test_support.h"
#include "tovtool_process.h"
#include "dpcm_code.h"
#include "dpcm_fit.h"
#include "subsample.h"
#include "tov_file.h"

namespace {

TEST(Tovtool, ImportExportImportKeepsGreyPixels) {
    TempDir dir;
    const std::string original = std::string(DATA_DIR) + "/camm200.TOV";
    // Both formats keep grey pixels exactly, so equality can be asked for. The second round writes
    // b.TOV over the first one's, so import must replace an existing file.
    for (const char* picture : {"a.png", "a.pgm"}) {
        ASSERT_EQ(tovtool({"export", original, dir.file(picture)}).status, 0);
        auto imported = tovtool({"import", dir.file(picture), dir.file("b.TOV")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        auto before = load_tov_image(original);
        auto after = load_tov_image(dir.file("b.TOV"));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->pixels, before->pixels) << picture;
        // The header is held against a newly made one for 200 x 200, not against the original's:
        // the round trip promises the pixels, not the other header bytes.
        EXPECT_EQ(after->header, tov_header_for({200, 200})) << "a header of zeros but for the counts";
    }
}

TEST(Tovtool, ImportTakesBt601LumaOfColour) {
    TempDir dir;
    // A 4 x 1 binary PPM: red, green, blue, and a grey that must stay as it is.
    const std::string ppm = std::string("P6\n4 1\n255\n") + std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x80\x80\x80", 12);
    // The pixel bytes contain zeros, which is why the text above is built with an explicit length
    // of 12. Taken as a plain C string it would end after the first 0xFF.
    write_text(dir.file("c.ppm"), ppm);
    ASSERT_EQ(tovtool({"import", dir.file("c.ppm"), dir.file("c.TOV")}).status, 0);
    auto image = load_tov_image(dir.file("c.TOV"));
    ASSERT_TRUE(image);
    // The weights are 0.299, 0.587 and 0.114, and the result is rounded to nearest: 0.587 x 255 =
    // 149.685 gives 150, where cutting off would give 149. The weights add up to 1, so the grey
    // stays 128.
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{76, 150, 29, 128}));  // 76.245, 149.685, 29.07
}

TEST(Tovtool, InfoReportsCompleteAndShortFiles) {
    TempDir dir;
    // The header takes 512 bytes and 3 x 2 pixels take 6, so the whole file has 518. The short one
    // holds 2 pixels, 514 bytes, and lacks 4.
    write_bytes(dir.file("whole.TOV"), tov_bytes(3, 2, {1, 2, 3, 4, 5, 6}));
    write_bytes(dir.file("short.TOV"), tov_bytes(3, 2, {1, 2}));
    auto result = tovtool({"info", dir.file("whole.TOV"), dir.file("short.TOV")});
    // A short file is something info reports, not an error, so the status stays 0 even with one in
    // the list.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("whole.TOV: 3 columns x 2 rows, 518 bytes, all pixels present"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("short.TOV: 3 columns x 2 rows, 514 bytes, short by 4 bytes"), std::string::npos)
        << result.out;
}

TEST(Tovtool, FailuresNameTheFileAndEndNonZero) {
    TempDir dir;
    // One byte less than a header, the longest file that is still too short to have one.
    write_bytes(dir.file("tiny.TOV"), std::vector<std::uint8_t>(511));
    // The status tells the two kinds of failure apart: 1 when a file cannot be read or written, 2
    // when the command line itself is wrong.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
        int status;
    };
    const Case cases[] = {
        {{"info", dir.file("missing.TOV")}, "missing.TOV: not a TOV file: No such file or directory", 1},
        {{"info", dir.file("tiny.TOV")}, "shorter than the 512-byte TOV header", 1},
        {{"export", dir.file("missing.TOV"), dir.file("x.png")}, "missing.TOV: cannot open it", 1},
        {{"import", dir.file("missing.png"), dir.file("x.TOV")}, "missing.png: cannot read the picture", 1},
        {{"import", dir.file("tiny.TOV"), dir.file("x.TOV")}, "tiny.TOV: cannot read the picture", 1},
        {{"export", std::string(DATA_DIR) + "/camm200.TOV", dir.file("no/such/dir/x.pgm")}, "cannot create it", 1},
        {{"import", "only-one"}, "expected IMAGE and OUT.TOV", 2},
        {{"info", "--bogus", "x"}, "unknown option --bogus", 2},
        {{"frobnicate"}, "unknown subcommand 'frobnicate'", 2},
    };
    for (const Case& c : cases) {
        auto result = tovtool(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[0] << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Both failing imports above name x.TOV as their output, and neither may leave it behind.
    EXPECT_FALSE(file_exists(dir.file("x.TOV")));
}

TEST(Tovtool, PcmCodesAsTheDemoDoes) {
    TempDir dir;
    const std::string input = std::string(DATA_DIR) + "/camm200.TOV";
    auto plain = tovtool({"pcm", "--bits", "3", input, dir.file("q.TOV")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.rfind("PSNR: ", 0), 0u);
    EXPECT_NE(plain.out.find(" dB\n"), std::string::npos);
    auto coded = load_tov_image(dir.file("q.TOV"));
    auto original = load_tov_image(input);
    ASSERT_TRUE(coded && original);
    EXPECT_EQ(coded->header, original->header);
    // Three bits keep the top three of each pixel, and the 16 puts the result in the middle of its
    // step of 32. A pixel of 200 becomes 192 + 16 = 208.
    for (std::size_t i = 0; i < coded->pixels.size(); ++i)
        ASSERT_EQ(coded->pixels[i], (original->pixels[i] & 0xE0) | 16) << i;

    // Without --bits or any other option the pixels pass unchanged, so the error is zero, the PSNR
    // infinite and the SSIM exactly 1. The next check asks for the same file byte for byte, header
    // included.
    EXPECT_EQ(tovtool({"pcm", input, dir.file("same.TOV")}).out, "PSNR: inf\nSSIM: 1.0000\n");
    EXPECT_EQ(read_bytes(dir.file("same.TOV")), read_bytes(input));

    // A fixed seed gives the same channel errors every time.
    for (const char* name : {"e1.TOV", "e2.TOV"})
        ASSERT_EQ(tovtool({"pcm", "--bits", "4", "--errors", "0.005", "--seed", "70001", input, dir.file(name)}).status, 0);
    EXPECT_EQ(read_bytes(dir.file("e1.TOV")), read_bytes(dir.file("e2.TOV")));
    EXPECT_NE(read_bytes(dir.file("e1.TOV")), read_bytes(dir.file("q.TOV")));
}

TEST(Tovtool, PcmRefusesArgumentsOutOfRange) {
    TempDir dir;
    const std::string input = std::string(DATA_DIR) + "/camm200.TOV";
    // Each row is wrong in one option only, so the message can come from nothing else. 0.00001
    // lies between 0 and 1 but has a message of its own, since 0 is allowed and the smallest rate
    // above it is 0.0001.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bits", "8"}, "--bits must be a whole number from 0 to 7"},
        {{"--errors", "-0.1"}, "--errors must be a number from 0 to 1"},
        {{"--errors", "1.5"}, "--errors must be a number from 0 to 1"},
        {{"--errors", "0.00001"}, "--errors must be 0 or from 0.0001 to 1"},
        {{"--dither", "17"}, "--dither must be a number from 0 to 16"},
        {{"--dither", "x"}, "--dither must be a number"},
    };
    for (const auto& [options, message] : cases) {
        std::vector<std::string> arguments = {"pcm"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(input);
        arguments.push_back(dir.file("out.TOV"));
        auto result = tovtool(arguments);
        // A value out of range is a fault of the command line, hence 2 and not 1, although the
        // input file is there and readable.
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        EXPECT_FALSE(file_exists(dir.file("out.TOV"))) << "nothing is written";
    }
}

TEST(Tovtool, DpcmWritesBothResultsAndTheRate) {
    TempDir dir;
    const std::string input = std::string(DATA_DIR) + "/lena200.TOV";
    // No --table is given: lena200 is one of the names that have a table row, so the file name
    // alone selects it.
    auto result = tovtool({"dpcm", "--bits", "3", "--odd", "--model", "2", input, dir.file("d.TOV"), dir.file("e.TOV")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("PSNR: "), std::string::npos);
    EXPECT_NE(result.out.find("Rate: "), std::string::npos);
    auto original = load_tov_image(input);
    auto decoded = load_tov_image(dir.file("d.TOV"));
    auto difference = load_tov_image(dir.file("e.TOV"));
    ASSERT_TRUE(original && decoded && difference);
    RandomSource fresh;
    // The library is called with what the command line asked for, 3 bits, odd and model 2, and the
    // tool's two files must match its two pictures pixel for pixel. A change to the tool's
    // defaults for what is not given here, such as the channel errors, would show up as a
    // difference.
    auto expected =
        dpcm_code(original->view(), {3, 1, 2, dpcm_coefficients(2, 2), dpcm_error_variance(2, 2), 0.0}, fresh);
    ASSERT_TRUE(expected);
    EXPECT_EQ(decoded->pixels, expected->decoded);
    EXPECT_EQ(difference->pixels, expected->difference);
    EXPECT_EQ(difference->header, original->header);
}

TEST(Tovtool, DpcmNeedsATableRowForOtherImages) {
    TempDir dir;
    // The bytes are those of camm200 and only the name differs, so the refusal that follows shows
    // that the row is chosen by file name and not by content.
    write_bytes(dir.file("holiday.TOV"), read_bytes(std::string(DATA_DIR) + "/camm200.TOV"));
    auto refused = tovtool({"dpcm", "--bits", "4", "--model", "3", dir.file("holiday.TOV"), dir.file("a"), dir.file("b")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("camm200, zone200, lena200, clown200, baboon, or be fit"), std::string::npos) << refused.err;
    EXPECT_FALSE(file_exists(dir.file("a")));
    // The same picture goes through once --table names a row, whatever the file is called.
    auto chosen = tovtool({"dpcm", "--bits", "4", "--model", "3", "--table", "camm200", dir.file("holiday.TOV"),
                           dir.file("a"), dir.file("b")});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    auto odd_one = tovtool({"dpcm", "--bits", "1", "--odd", "--model", "0", dir.file("holiday.TOV"), dir.file("a"), dir.file("b")});
    EXPECT_EQ(odd_one.status, 2);
}

TEST(Tovtool, DpcmFitsThePredictorToTheImageAndPrintsTheRow) {
    TempDir dir;
    // Any picture may be fitted, whatever its name; this one is Cat's.
    write_bytes(dir.file("holiday.TOV"), read_bytes(std::string(DATA_DIR) + "/baboon.TOV"));
    auto original = load_tov_image(dir.file("holiday.TOV"));
    ASSERT_TRUE(original);
    // The same fit the tool has to make, done here by the library for model 3. Its row serves
    // twice below, for the printed line and for the decoded picture.
    const auto row = dpcm_fit_row(original->view(), 3);
    ASSERT_TRUE(row);
    auto result = tovtool({"dpcm", "--bits", "3", "--model", "3", "--table", "fit", dir.file("holiday.TOV"),
                           dir.file("d.TOV"), dir.file("e.TOV")});
    ASSERT_EQ(result.status, 0) << result.err;
    char expected_line[160];
    // The figures are compared as printed text, so the formats must stay the same as the tool's:
    // %g gives the coefficients up to six significant digits, %.6f gives the variance six
    // decimals.
    std::snprintf(expected_line, sizeof expected_line,
                  "Prediction (fitted to the image, model 3): c_L %g, c_U %g, c_UL %g, c_UR %g, v %.6f\n",
                  row->coefficients.left, row->coefficients.up, row->coefficients.up_left, row->coefficients.up_right,
                  row->variance);
    EXPECT_NE(result.out.find(expected_line), std::string::npos) << result.out;
    RandomSource fresh;
    // The row goes in at full precision, not as printed. If the tool coded with the rounded
    // figures of its own report, the pixels could differ here.
    auto expected = dpcm_code(original->view(), {3, 0, 3, row->coefficients, row->variance, 0.0}, fresh);
    ASSERT_TRUE(expected);
    auto decoded = load_tov_image(dir.file("d.TOV"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, expected->decoded);

    // The table's row is printed too, and differs from the fit.
    auto table = tovtool({"dpcm", "--bits", "3", "--model", "3", "--table", "baboon", dir.file("holiday.TOV"),
                          dir.file("d.TOV"), dir.file("e.TOV")});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("Prediction (table row baboon, model 3): c_L 0.686, c_U 0.261, c_UL -0.1, c_UR 0.107, "
                             "v 370.568726\n"),
              std::string::npos)
        << table.out;

    // At 2 x 2 the picture is too small to fit a predictor to, even for model 0. The command line
    // is sound and the picture is what fails, so the status is 1, and the first output must not
    // appear.
    write_bytes(dir.file("tiny.TOV"), tov_bytes(2, 2, {1, 2, 3, 4}));
    auto tiny = tovtool({"dpcm", "--bits", "3", "--model", "0", "--table", "fit", dir.file("tiny.TOV"),
                         dir.file("t1.TOV"), dir.file("t2.TOV")});
    EXPECT_EQ(tiny.status, 1);
    EXPECT_NE(tiny.err.find("tiny.TOV: a picture of 2 x 2 pixels has no pixel"), std::string::npos) << tiny.err;
    EXPECT_FALSE(file_exists(dir.file("t1.TOV")));
}

TEST(Tovtool, SubsampleAndTaps) {
    TempDir dir;
    const std::string input = std::string(DATA_DIR) + "/zone200.TOV";
    auto result = tovtool({"subsample", "--factor", "8", "--taps", "21", "--window", "hamming", input, dir.file("s.TOV")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("PSNR: ", 0), 0u);
    auto expected = load_tov_image(input);
    // The expected picture starts as the input and only its pixels are replaced by the library's
    // result for factor 8, 21 taps and the Hamming window. The size is written out as 200 x 200,
    // so another input here would need its own figures.
    expected->pixels = *subsample_image({expected->pixels, 200, 200}, 8, 21, PrefilterWindow::hamming);
    EXPECT_EQ(load_tov_image(dir.file("s.TOV"))->pixels, expected->pixels);

    auto taps = tovtool({"taps", "--taps", "5", "--factor", "2"});
    ASSERT_EQ(taps.status, 0) << taps.err;
    // The taps are listed from the centre outwards, so a filter of 5 has three lines, and taps 1
    // and 2 count once for each side. 0.43990085 + 2 x 0.28004958 + 2 x 0 comes to 1 within
    // rounding, which is the unit gain checked next.
    EXPECT_NE(taps.out.find("0 0.43990085\n1 0.28004958\n2 0.00000000\n"), std::string::npos) << taps.out;
    EXPECT_NE(taps.out.find("0.000000 1.000000\n"), std::string::npos) << "unit gain at zero frequency";
    // Cuts the report after the line that holds "# frequency" and counts the line ends in the
    // rest. The table must therefore come last, as any line after it would be counted as a point.
    const std::string table = taps.out.substr(taps.out.find('\n', taps.out.find("# frequency")) + 1);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 64) << "64 points";

    for (const auto& [arguments, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"subsample", "--factor", "3", input, dir.file("x")}, "--factor must be 1, 2, 4, 8, 16 or 32"},
             {{"subsample", "--factor", "2", "--taps", "7", input, dir.file("x")}, "--taps must be 0, 5, 9, 13, 17 or 21"},
             {{"subsample", "--factor", "2", "--window", "kaiser", input, dir.file("x")}, "--window must be rect, tri or hamming"},
             {{"taps", "--taps", "5"}, "--factor is needed"}}) {
        // These requests name files that exist or need none, so the option is the only cause of
        // the refusal and the status is 2.
        auto refused = tovtool(arguments);
        EXPECT_EQ(refused.status, 2) << message;
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
    }
    // One check after the loop is enough for the three subsample refusals, since they all name the
    // same output.
    EXPECT_FALSE(file_exists(dir.file("x")));
}

// --error-image: 5 (OUT - IN) + 128 clamped, under the input's header; a
// place it cannot go is a failure that names it.
TEST(Tovtool, PcmAndSubsampleWriteTheErrorImageOnRequest) {
    TempDir dir;
    const std::string input = std::string(DATA_DIR) + "/camm200.TOV";
    const std::vector<std::string> commands[] = {
        {"pcm", "--bits", "2", "--errors", "0.005", "--seed", "9"},
        {"subsample", "--factor", "4", "--taps", "9"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> arguments = command;
        // The options come first and the two pictures last, so the same tail fits both commands.
        arguments.insert(arguments.end(), {"--error-image", dir.file("e.TOV"), input, dir.file("o.TOV")});
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        auto in = load_tov_image(input);
        auto out = load_tov_image(dir.file("o.TOV"));
        auto error = load_tov_image(dir.file("e.TOV"));
        ASSERT_TRUE(in && out && error);
        EXPECT_EQ(error->header, in->header);
        ASSERT_EQ(error->pixels.size(), in->pixels.size());
        int black = 0, white = 0;
        for (std::size_t i = 0; i < in->pixels.size(); ++i) {
            // The sum is done in int and clamped last. A difference of 25 gives 253 and still
            // fits, 26 gives 258 and becomes 255; on the other side -25 gives 3, and -26 gives -2,
            // which becomes 0.
            const int e = 5 * (int(out->pixels[i]) - int(in->pixels[i])) + 128;
            ASSERT_EQ(error->pixels[i], std::clamp(e, 0, 255)) << i;
            // The unclamped value is counted, so a picture whose errors never leave the range
            // fails the test instead of passing without having tried the clamp.
            black += e < 0;
            white += e > 255;
        }
        EXPECT_GT(black, 0) << "errors that clamp at black";
        EXPECT_GT(white, 0) << "and at white";

        // Started afresh from the command, because arguments still holds the error image and files
        // of the run that succeeded.
        arguments = command;
        arguments.insert(arguments.end(), {"--error-image", dir.file("no/such/dir/e.TOV"), input, dir.file("p.TOV")});
        auto refused = tovtool(arguments);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("no/such/dir/e.TOV"), std::string::npos) << refused.err;
    }
}

TEST(Tovtool, SpectrumCentredAndUncentred) {
    TempDir dir;
    // A constant 256 x 256 image: its spectrum is the zero frequency alone,
    // 256 x 3 clamped to 255, in the middle or at the corner.
    write_bytes(dir.file("flat.TOV"), tov_bytes(256, 256, std::vector<std::uint8_t>(256 * 256, 3), 77));
    // The two places are indexes into the pixels row by row: 128 x 256 + 128 is row 128, column
    // 128, where the centred spectrum has its zero frequency, and 0 is the top left corner.
    for (auto [flag, at] : {std::pair{"", 128 * 256 + 128}, std::pair{"--uncentred", 0}}) {
        std::vector<std::string> arguments = {"spectrum", dir.file("flat.TOV"), dir.file("f.TOV")};
        // Position 1 is just after the subcommand, ahead of the files. The centred case adds no
        // option, as centring is the default.
        if (*flag) arguments.insert(arguments.begin() + 1, flag);
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        auto spectrum = load_tov_image(dir.file("f.TOV"));
        ASSERT_TRUE(spectrum);
        // The spectrum is written under the input's own header, not a new one.
        EXPECT_EQ(spectrum->header, load_tov_image(dir.file("flat.TOV"))->header);
        std::vector<std::uint8_t> expected(256 * 256, 0);
        // All other pixels must be exactly 0, so even a slight leak into a neighbouring frequency
        // would fail.
        expected[std::size_t(at)] = 255;
        EXPECT_EQ(spectrum->pixels, expected) << flag;
    }
    // --log: the constant's one term is white on the log scale too; a noise
    // image's log spectrum is the viewer's.
    write_bytes(dir.file("noise.TOV"), tov_bytes(40, 33, noise_bytes(40 * 33, 5), 77));
    for (auto [flag, at] : {std::pair{"", 128 * 256 + 128}, std::pair{"--uncentred", 0}}) {
        std::vector<std::string> arguments = {"spectrum", "--log", dir.file("flat.TOV"), dir.file("f.TOV")};
        if (*flag) arguments.insert(arguments.begin() + 1, flag);
        ASSERT_EQ(tovtool(arguments).status, 0);
        std::vector<std::uint8_t> expected(256 * 256, 0);
        expected[std::size_t(at)] = 255;
        EXPECT_EQ(load_tov_image(dir.file("f.TOV"))->pixels, expected) << flag;

        // At 40 x 33 the sides differ and neither is a power of two, so swapped columns and rows
        // or a transform limited to such sizes would show, which the flat square cannot do.
        arguments = {"spectrum", "--log", dir.file("noise.TOV"), dir.file("n.TOV")};
        if (*flag) arguments.insert(arguments.begin() + 1, flag);
        ASSERT_EQ(tovtool(arguments).status, 0);
        auto pixels = load_tov_image(dir.file("noise.TOV"))->pixels;
        // The second argument asks for a centred spectrum, so it is true exactly when the
        // --uncentred option was not passed to the tool.
        auto spectrum = compute_log_spectrum({pixels, 40, 33}, !*flag);
        ASSERT_TRUE(spectrum);
        // The view handed to the library refers to pixels, so the vector may be overwritten only
        // now that the result is complete.
        pixels = *spectrum;
        EXPECT_EQ(load_tov_image(dir.file("n.TOV"))->pixels, pixels) << flag;
    }
    auto refused = tovtool({"spectrum", dir.file("missing.TOV"), dir.file("g.TOV")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("missing.TOV"), std::string::npos) << refused.err;
    EXPECT_FALSE(file_exists(dir.file("g.TOV")));
}

TEST(Tovtool, EverySubcommandHasHelp) {
    auto overview = tovtool({"--help"});
    ASSERT_EQ(overview.status, 0);
    for (const char* name :
         {"info", "import", "export", "pcm", "dpcm", "dct", "jpeg", "subband", "vq", "subsample", "taps", "spectrum"}) {
        // The spaces around the name make it match an entry of the list. Without the leading two,
        // "pcm" would be found inside "dpcm", and "taps" inside "--taps".
        EXPECT_NE(overview.out.find(std::string("  ") + name + " "), std::string::npos) << name;
        auto help = tovtool({name, "--help"});
        EXPECT_EQ(help.status, 0) << name;
        // Searching backwards from position 0 can match only at the start, so the usage line must
        // come first in the help.
        EXPECT_EQ(help.out.rfind(std::string("usage: tovtool ") + name, 0), 0u) << help.out;
    }
}

// Every technique the registry lists is a coding subcommand whose usage names
// each parameter tovtool takes, and a --technique of tovtool rd.
TEST(Tovtool, EveryTechniqueIsASubcommandAndASweep) {
    // The loop follows the registry, so a newly added technique is tested here without any change,
    // and fails until tovtool knows it as a subcommand and as a sweep.
    for (const CoderDescriptor* coder : coder_registry()) {
        const std::string name(coder->name);
        auto help = tovtool({name, "--help"});
        EXPECT_EQ(help.status, 0) << name;
        for (const CoderParameter& row : coder->parameters)
            if (row.form != ToolForm::none) {
                // The option is the parameter's key with two dashes before it. Rows whose form is
                // none are passed over, since the tool offers no option for them.
                EXPECT_NE(help.out.find("--" + std::string(row.key)), std::string::npos) << name << " " << row.key;
            }
        // The file does not exist on purpose. Status 1 means the technique's name was accepted and
        // the tool got as far as the file; a name it did not know would be a command-line error,
        // status 2.
        auto sweep = tovtool({"rd", "--technique", name, "missing.TOV"});
        EXPECT_EQ(sweep.status, 1) << name << ": the file fails, not the command line: " << sweep.err;
    }
}

TEST(TestData, GeneratorIsReproducibleAndMatchesTheCommittedFiles) {
    // The committed pictures are enough for the other tests, so without the stills this one is
    // skipped and not failed. Only camera.png is looked for, as a sign that the directory is
    // there.
    if (!file_exists(std::string(STILLS_DIR) + "/camera.png")) GTEST_SKIP() << "source stills not present";
    // Two separate directories, so the second run cannot find anything the first one left.
    TempDir first, second;
    ASSERT_EQ(run_process({MAKE_TEST_DATA_PATH, STILLS_DIR, first.path()}).status, 0);
    ASSERT_EQ(run_process({MAKE_TEST_DATA_PATH, STILLS_DIR, second.path()}).status, 0);
    for (const char* name : {"camm200", "zone200", "lena200", "clown200", "baboon"}) {
        const std::string file = std::string(name) + ".TOV";
        const auto made = read_bytes(first.file(file));
        // Needed before the comparison, since two empty results would count as equal.
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_EQ(made, read_bytes(second.file(file))) << name;
        EXPECT_EQ(made, read_bytes(std::string(DATA_DIR) + "/" + file)) << name << " differs from data/";
    }
}

}  // namespace

// A file-size limit below one picture: every coder's output is refused with
// the system's reason and none is left half-written for a later run to read.
TEST(Tovtool, AFailedWriteLeavesNoHalfWrittenPicture) {
    const std::string input = std::string(DATA_DIR) + "/camm200.TOV";
    const std::vector<std::vector<std::string>> commands = {
        {"pcm", "--bits", "3"},
        {"dpcm", "--bits", "3", "--model", "2"},
        {"dct", "--block", "8", "--keep", "10", "--step", "4"},
        {"subband", "--filter", "97", "--levels", "3", "--step", "8"},
        {"vq", "--block", "4", "--bits", "4"},
    };
    for (const auto& command : commands) {
        // A new directory for each coder, so a file left by one cannot be blamed on the next.
        TempDir dir;
        std::vector<std::string> arguments = {TOVTOOL_PATH};
        arguments.insert(arguments.end(), command.begin(), command.end());
        arguments.insert(arguments.end(), {input, dir.file("a.TOV"), dir.file("b.TOV")});
        // The other coders take two outputs, pcm only one, so b.TOV is dropped again.
        if (command[0] == "pcm") arguments.pop_back();
        // A whole picture here is 512 + 200 x 200 = 40512 bytes, so the write breaks off partway
        // with some of the file already on disk.
        const auto result = run_process(arguments, {}, ProcessLimits{3000, 60000});
        EXPECT_NE(result.status, 0) << command[0];
        // This is the system's text for EFBIG. Going over the limit also raises SIGXFSZ, which
        // ends a process by default, so the message can appear only if that signal is ignored or
        // handled.
        EXPECT_NE(result.err.find("File too large"), std::string::npos) << command[0] << ": " << result.err;
        EXPECT_FALSE(file_exists(dir.file("a.TOV"))) << command[0];
        EXPECT_FALSE(file_exists(dir.file("b.TOV"))) << command[0];
    }
}

// An output that is an input, by its own name, another path, a hard link or
// a symbolic link, is refused before anything is written: the input stays.
TEST(Tovtool, AnOutputThatIsAnInputIsRefused) {
    TempDir dir;
    const std::string input = dir.file("c.TOV"), jpeg = dir.file("c.jpg");
    // The test works on a copy, so a failure here can damage only the temporary directory and not
    // the shared test data.
    write_bytes(input, read_bytes(std::string(DATA_DIR) + "/camm200.TOV"));
    ASSERT_EQ(tovtool({"jpeg", "--quality", "50", input, jpeg}).status, 0);
    // A hard link is a second name for the same file, with nothing in its path that leads back to
    // c.TOV. Comparing path text, even with symbolic links resolved, would miss it.
    ASSERT_EQ(::link(input.c_str(), dir.file("hard.TOV").c_str()), 0);
    // The same link under a .csv name, for the rd case, whose output is a table and not a picture.
    ASSERT_EQ(::link(input.c_str(), dir.file("hard.csv").c_str()), 0);
    ASSERT_EQ(::symlink(input.c_str(), dir.file("soft.TOV").c_str()), 0);
    // The directory must exist, or the path through d/.. below would not resolve to c.TOV.
    std::filesystem::create_directory(dir.file("d"));
    const std::string other_path = dir.file("d/../c.TOV");
    // In the third and fifth commands the first output is a new file and only the second is the
    // input, so the check has to cover every output before the first is opened.
    const std::vector<std::vector<std::string>> commands = {
        {"jpeg", "--quality", "50", input, input},
        {"jpeg", "--decode", jpeg, jpeg},
        {"jpeg", "--quality", "50", input, dir.file("new.jpg"), dir.file("soft.TOV")},
        {"pcm", "--bits", "3", input, dir.file("hard.TOV")},
        {"dct", "--block", "8", "--keep", "10", "--step", "4", input, dir.file("new.TOV"), other_path},
        {"vq", "--block", "4", "--bits", "4", input, dir.file("soft.TOV")},
        {"import", jpeg, jpeg},
        {"export", input, dir.file("soft.TOV")},
        {"rd", "--technique", "pcm", "-o", dir.file("hard.csv"), input},
    };
    const auto before = read_bytes(input), jpeg_before = read_bytes(jpeg);
    for (const auto& command : commands) {
        const auto result = tovtool(command);
        // The command line is well formed and the clash lies in the files, so the status is 1, as
        // for a file that cannot be written.
        EXPECT_EQ(result.status, 1) << command[0] << ": " << result.err;
        EXPECT_NE(result.err.find("it is the input"), std::string::npos) << command[0] << ": " << result.err;
        // All the links lead to this one file, so reading it by its own name shows damage done
        // through any of them.
        EXPECT_EQ(read_bytes(input), before) << command[0];
        EXPECT_EQ(read_bytes(jpeg), jpeg_before) << command[0];
        // These are the harmless first outputs of the jpeg and dct cases. Finding one would mean
        // that the tool began writing before it had checked the second output.
        EXPECT_FALSE(file_exists(dir.file("new.TOV")) || file_exists(dir.file("new.jpg"))) << command[0];
    }
}
