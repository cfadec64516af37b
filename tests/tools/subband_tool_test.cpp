// tovtool subband, run as a process on real files against the coder it calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "image_metrics.h"
#include "subband.h"
#include "test_support.h"
#include "tovtool_process.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string camm200() { return std::string(DATA_DIR) + "/camm200.TOV"; }

// Builds the file the tool should write: the input's header byte for byte, then the given pixels.
// This is how the tests check that the header is carried over and not made anew.
Bytes under_header(const Bytes& input_file, const Bytes& pixels) {
    Bytes file = input_file;
    EXPECT_EQ(file.size(), tov_header_size + pixels.size());
    // Counts back from the end, so that only the pixel part is replaced. The pixels must be as
    // many as the input's, which the line above checks.
    std::copy(pixels.begin(), pixels.end(), file.end() - std::ptrdiff_t(pixels.size()));
    return file;
}

std::size_t files_in(const std::string& directory) {
    // The default-made iterator is the end of any directory. Entries of subdirectories are not
    // counted, only the subdirectory itself.
    return std::size_t(std::distance(std::filesystem::directory_iterator(directory), {}));
}

// The line for the parameters; weighted steps are the default, left out.
std::vector<std::string> options_of(const SubbandParameters& parameters) {
    // Words come in pairs of option and value. The filter's pair must stay first, because a trace
    // message below takes word 1 as the filter's name.
    std::vector<std::string> options{"--filter", parameters.filter == SubbandFilter::integer_53 ? "53" : "97",
                                     "--levels", std::to_string(parameters.levels),
                                     "--step",   std::to_string(parameters.step),
                                     "--zero",   std::to_string(parameters.zeroed)};
    // Leaving the weighted case out means that those runs also test the tool's default.
    if (parameters.steps == SubbandSteps::uniform) options.insert(options.end(), {"--steps", "uniform"});
    return options;
}

// One row of the printed band table.
struct PrintedBand {
    int level = 0;
    std::string orientation;
    int columns = 0, rows = 0;
    double step = 0.0, entropy = 0.0, energy_percent = 0.0;
    bool zeroed = false;
};

// The lines after the table's heading; the figures before it are checked whole.
std::vector<PrintedBand> printed_bands(const std::string& out) {
    // The heading is matched to the blank, so any change to the tool's column layout has to be
    // made here too.
    const std::string heading = "level  band  columns x rows     step  entropy (bits)  energy (%)\n";
    const std::size_t start = out.find(heading);
    EXPECT_NE(start, std::string::npos) << out;
    std::vector<PrintedBand> bands;
    // An empty list makes the caller's count of bands fail as well, and the position is not used
    // when nothing was found.
    if (start == std::string::npos) return bands;
    std::istringstream lines(out.substr(start + heading.size()));
    std::string line;
    // Everything after the heading must be a band row. A closing line of text below the table
    // would fail the parse.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        PrintedBand band;
        std::string times, mark;
        fields >> band.level >> band.orientation >> band.columns >> times >> band.rows >> band.step >> band.entropy >>
            band.energy_percent;
        // This must come before the optional last word is read: on a row without that word, the
        // next read puts the stream into a failed state.
        EXPECT_TRUE(fields && times == "x") << line;
        // Only the exact word "zeroed" counts as the mark. A row that ends after its energy figure
        // leaves the flag false.
        band.zeroed = bool(fields >> mark) && mark == "zeroed";
        bands.push_back(band);
    }
    return bands;
}

const char* name_of(SubbandOrientation orientation) {
    // Indexed by the enumerator's value, so the names must stand in the order of
    // SubbandOrientation.
    constexpr const char* names[] = {"HL", "LH", "HH", "LL"};
    return names[int(orientation)];
}

// The printed table holds the coder's figures, band for band, in its order.
void expect_bands_of(const std::string& out, const SubbandResults& coded, int zeroed) {
    const std::vector<PrintedBand> printed = printed_bands(out);
    // Stops here on a mismatch, since the loop indexes both lists by k. It leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(printed.size(), coded.band_figures.size()) << out;
    double percent = 0.0;
    for (std::size_t k = 0; k < printed.size(); ++k) {
        const SubbandBand& band = coded.band_figures[k];
        SCOPED_TRACE("band " + std::to_string(k));
        EXPECT_EQ(printed[k].level, band.level);
        EXPECT_EQ(printed[k].orientation, name_of(band.orientation));
        EXPECT_EQ(printed[k].columns, band.columns);
        EXPECT_EQ(printed[k].rows, band.rows);
        EXPECT_EQ(printed[k].step, band.step) << "a power of two, printed whole";
        // The table prints rounded figures, so both sides are brought to the same four decimals
        // before they are compared.
        EXPECT_EQ(formatted("%.4f", printed[k].entropy), formatted("%.4f", band.entropy));
        // The coder gives the energy as a fraction of the whole and the tool prints per cent: a
        // share of 0.25 reads 25.0000.
        EXPECT_EQ(formatted("%.4f", printed[k].energy_percent), formatted("%.4f", 100.0 * band.energy_share));
        // Zeroing by n drops the high bands of levels 1 to n. With 1, the HL, LH and HH of level 1
        // are marked; LL is never marked, whatever its level.
        EXPECT_EQ(printed[k].zeroed, band.orientation != SubbandOrientation::LL && band.level <= zeroed);
        percent += printed[k].energy_percent;
    }
    // Each printed share is off by at most 0.00005, so even the 16 bands of five levels add up to
    // within 0.0008 of the true sum.
    EXPECT_NEAR(percent, 100.0, 0.01) << "the shares of all the energy";
}

TEST(SubbandTool, RefusesWhatTheCoderDoesNotTake) {
    TempDir dir;
    // Held as pairs of option and value; the loop below walks it two words at a time.
    const std::vector<std::string> good = {"--filter", "97", "--levels", "3", "--step", "8"};
    // Each case: the good line with one option replaced or removed, and the refusal.
    struct Case {
        std::string option;  // replaced, or removed when value is empty
        std::string value;
        std::string message;
    };
    // The limit of --zero follows --levels, here 3, so 4 is refused with a note on the rule. The
    // value -1 is read as a value, not as another option, and is refused for its range.
    const Case cases[] = {
        {"filter", "35", "--filter must be 53 or 97, not '35'"},
        {"filter", "", "--filter is needed: 53 or 97"},
        {"levels", "0", "--levels must be a whole number from 1 to 5, not '0'"},
        {"levels", "6", "--levels must be a whole number from 1 to 5, not '6'"},
        {"levels", "three", "--levels must be a whole number from 1 to 5, not 'three'"},
        {"levels", "", "--levels is needed: 1..5"},
        {"step", "3", "--step must be 1, 2, 4, 8, 16, 32 or 64, not '3'"},
        {"step", "128", "--step must be 1, 2, 4, 8, 16, 32 or 64, not '128'"},
        {"step", "0", "--step must be 1, 2, 4, 8, 16, 32 or 64, not '0'"},
        {"step", "", "--step is needed: 1, 2, 4, 8, 16, 32 or 64"},
        {"zero", "4", "--zero must be a whole number from 0 to 3, not '4' (0..L for --levels 3)"},
        {"zero", "-1", "--zero must be a whole number from 0 to 3, not '-1'"},
        {"steps", "equal", "--steps must be uniform or weighted, not 'equal'"},
        {"steps", "", "--steps must be uniform or weighted, not ''"},
        {"quality", "50", "unknown option --quality"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"subband"};
        bool replaced = false;
        for (std::size_t i = 0; i < good.size(); i += 2) {
            if (good[i] == "--" + c.option) {
                replaced = true;
                // Skips the option together with its value. It is already noted as found, so it is
                // not added again below.
                if (c.value.empty()) continue;
                arguments.insert(arguments.end(), {good[i], c.value});
            } else {
                arguments.insert(arguments.end(), {good[i], good[i + 1]});
            }
        }
        // Options outside the good line are added at its end, even with an empty value. So
        // {"steps", ""} tests an empty value, while {"levels", ""} tests a missing option.
        if (!replaced) arguments.insert(arguments.end(), {"--" + c.option, c.value});
        arguments.insert(arguments.end(), {camm200(), dir.file("d.TOV")});
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Try 'tovtool subband --help'"), std::string::npos) << result.err;
        // The directory is never cleaned between cases, so one file written by a refused run would
        // show up in all the later counts.
        EXPECT_EQ(files_in(dir.path()), 0u) << "nothing is written";
    }
    // --zero follows --levels: 5 levels allow 5.
    auto five = tovtool({"subband", "--filter", "53", "--levels", "5", "--step", "64", "--zero", "5", camm200(),
                         dir.file("d.TOV")});
    EXPECT_EQ(five.status, 0) << five.err;
    // The accepted run wrote its picture. It has to go, or the counts of zero below would fail.
    std::filesystem::remove(dir.file("d.TOV"));
    // One file is one too few and five are one too many; two to four are accepted.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{camm200()}, {camm200(), dir.file("a"), dir.file("b"), dir.file("c"), dir.file("d")}}) {
        std::vector<std::string> arguments = {"subband"};
        arguments.insert(arguments.end(), good.begin(), good.end());
        arguments.insert(arguments.end(), files.begin(), files.end());
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("expected IN.TOV and DECODED.TOV, then BANDS.TOV and ERROR.TOV if wanted"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(files_in(dir.path()), 0u);
    }
}

// Odd sizes (the last band of a row one wider than its partner), a header that
// is not all zeros, both filter banks and a zeroed level: the three files are
// the coder's pictures and every printed figure is the coder's.
TEST(SubbandTool, WritesTheCodersPicturesAndPrintsItsFigures) {
    TempDir dir;
    const Bytes pixels = noise_bytes(13 * 7, 23);
    // The last argument fills the header with something other than zeros, so a tool that wrote a
    // blank or freshly made header would fail the comparisons below.
    write_bytes(dir.file("in.TOV"), tov_bytes(13, 7, pixels, 9));
    const Bytes input_file = read_bytes(dir.file("in.TOV"));
    const SubbandParameters cases[] = {
        {SubbandFilter::integer_53, 5, 4, 1},
        {SubbandFilter::irreversible_97, 2, 8, 0},
        {SubbandFilter::irreversible_97, 3, 1, 3},
        {SubbandFilter::irreversible_97, 5, 2, 0, SubbandSteps::uniform},
        {SubbandFilter::integer_53, 3, 16, 0, SubbandSteps::uniform},
    };
    for (const SubbandParameters& parameters : cases) {
        // Word 1 is the filter, so a failure is traced as, for example, "53 L 5".
        SCOPED_TRACE(options_of(parameters)[1] + " L " + std::to_string(parameters.levels));
        std::vector<std::string> arguments = {"subband"};
        for (const std::string& word : options_of(parameters)) arguments.push_back(word);
        arguments.insert(arguments.end(),
                         {dir.file("in.TOV"), dir.file("d.TOV"), dir.file("b.TOV"), dir.file("e.TOV")});
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;

        // The expected pictures and figures come from calling the coder on the same pixels. The
        // test thus pins what the tool reads, writes and prints, not the quality of the coding.
        auto expected = subband_code({pixels, 13, 7}, parameters);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read_bytes(dir.file("d.TOV")), under_header(input_file, expected->decoded));
        EXPECT_EQ(read_bytes(dir.file("b.TOV")), under_header(input_file, expected->bands));
        EXPECT_EQ(read_bytes(dir.file("e.TOV")), under_header(input_file, expected->error));

        const double mse = mean_squared_error(pixels, expected->decoded);
        // The text expected below has a PSNR in dB. An exact picture prints "PSNR: inf" without a
        // unit, so each case must lose something.
        EXPECT_GT(mse, 0.0);
        // The figures are checked as one block from the first character on, so their order,
        // decimals and line breaks count. Text may follow the rate.
        EXPECT_EQ(result.out.rfind("MSE: " + formatted("%.4f", mse) + "\nPSNR: " +
                                       formatted("%.2f", psnr_db(pixels, expected->decoded)) + " dB\n" +
                                       ssim_line(pixels, expected->decoded, 13, 7) + "Rate: " +
                                       formatted("%.4f", expected->bits_per_pixel) + " bits/pixel",
                                   0),
                  0u)
            << result.out;
        // Three high bands for each level and the one LL that remains: 5 levels give 16 bands.
        EXPECT_EQ(expected->band_figures.size(), std::size_t(3 * parameters.levels + 1));
        expect_bands_of(result.out, *expected, parameters.zeroed);
    }
}

// A real image with the decoded picture alone: 5/3 at one step of 1 in every
// band gives it back exactly, at its finest HH's step of 2 not quite.
TEST(SubbandTool, CammanLosslessAndOnlyThePictureAskedFor) {
    TempDir dir;
    auto original = load_tov_image(camm200());
    ASSERT_TRUE(original);
    const SubbandParameters cases[] = {{SubbandFilter::integer_53, 3, 1, 0, SubbandSteps::uniform},
                                       {SubbandFilter::integer_53, 3, 1, 0},
                                       {SubbandFilter::irreversible_97, 4, 32, 2}};
    for (const SubbandParameters& parameters : cases) {
        // Each case starts with an empty directory of its own, so the count of files below speaks
        // for this run only. Removing a directory that is not there yet is no error.
        std::filesystem::remove_all(dir.file("out"));
        std::filesystem::create_directory(dir.file("out"));
        std::vector<std::string> arguments = {"subband"};
        for (const std::string& word : options_of(parameters)) arguments.push_back(word);
        // The band and error pictures are left out of the command line, so neither may be written
        // under any name.
        arguments.insert(arguments.end(), {camm200(), dir.file("out/d.TOV")});
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        auto expected = subband_code({original->pixels, 200, 200}, parameters);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read_bytes(dir.file("out/d.TOV")), under_header(read_bytes(camm200()), expected->decoded));
        EXPECT_EQ(files_in(dir.file("out")), 1u) << "the decoded picture alone";
        expect_bands_of(result.out, *expected, parameters.zeroed);
        if (parameters.step == 1 && parameters.steps == SubbandSteps::uniform) {
            // The 5/3 filter maps integers to integers and can be undone exactly, and a step of 1
            // rounds nothing away. Both are needed for an exact picture.
            EXPECT_EQ(expected->decoded, original->pixels);
            EXPECT_EQ(result.out.rfind("MSE: 0.0000\nPSNR: inf\n", 0), 0u) << result.out;
        } else if (parameters.step == 1) {
            // With weighted steps the exponent for HH at level 1 is 2 - 1 = 1, so its step is 1 *
            // 2 = 2. That is too coarse to keep every integer coefficient, and the picture
            // changes.
            EXPECT_NE(expected->decoded, original->pixels);
        }
    }
}

// One column and one row: the recursion goes on with empty high bands, which
// the table lists as 0 wide or 0 high.
TEST(SubbandTool, ImagesOnePixelWideOrHighListTheirEmptyBands) {
    TempDir dir;
    // One size for each direction, so both kinds of empty band occur: those without columns and
    // those without rows.
    const std::pair<int, int> sizes[] = {{1, 9}, {11, 1}};
    for (const auto& [columns, rows] : sizes) {
        const Bytes pixels = noise_bytes(std::size_t(columns * rows), 5);
        write_bytes(dir.file("in.TOV"), tov_bytes(columns, rows, pixels));
        const SubbandParameters parameters{SubbandFilter::irreversible_97, 5, 2, 1};
        std::vector<std::string> arguments = {"subband"};
        for (const std::string& word : options_of(parameters)) arguments.push_back(word);
        arguments.insert(arguments.end(), {dir.file("in.TOV"), dir.file("d.TOV")});
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        auto expected = subband_code({pixels, columns, rows}, parameters);
        ASSERT_TRUE(expected);
        // Only the pixels are compared here; the carrying over of the header is tested above.
        EXPECT_EQ(load_tov_image(dir.file("d.TOV"))->pixels, expected->decoded) << columns << " x " << rows;
        expect_bands_of(result.out, *expected, parameters.zeroed);
        const auto empty = std::count_if(expected->band_figures.begin(), expected->band_figures.end(),
                                         [](const SubbandBand& band) { return band.columns * band.rows == 0; });
        // A single column leaves nothing for the bands that are high across, HL and HH. That is 2
        // bands at each of 5 levels, hence 10. It is a lower bound because the long side also
        // shrinks to one pixel, which empties the third band too.
        EXPECT_GE(empty, 10) << "every level's HH and one more of its bands at least";
    }
}

TEST(SubbandTool, MissingInputFailsWithItsName) {
    TempDir dir;
    auto result = tovtool({"subband", "--filter", "53", "--levels", "2", "--step", "2", dir.file("missing.TOV"),
                           dir.file("d.TOV"), dir.file("b.TOV")});
    // The command line itself is in order, so this is status 1 and not the 2 of a usage error.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.TOV"), std::string::npos) << result.err;
    // Three files were named, and the two outputs must not appear: the input has to be read before
    // any output is opened.
    EXPECT_EQ(files_in(dir.path()), 0u);
}

TEST(SubbandTool, HelpNamesEveryOptionAndItsRange) {
    auto help = tovtool({"subband", "--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tovtool subband --filter 53|97 --levels L --step S [--zero Z] "
                             "[--steps uniform|weighted]",
                             0),
              0u)
        << help.out;
    // Each piece is looked for on its own, so the order of the help may change but these wordings
    // may not. The exponents listed are those behind the band steps checked above.
    for (const char* text : {"--filter F", "--levels L  the levels of the dyadic decomposition: 1..5",
                             "--step S    the quantiser step: 1, 2, 4, 8, 16, 32 or 64", "--zero Z", "0..L",
                             "--steps R   how each band's step follows from S: weighted (the default) or",
                             "e = -L for LL, -(l - 1) for HL and LH, 2 - l for HH", "orthonormal scale"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

}  // namespace
