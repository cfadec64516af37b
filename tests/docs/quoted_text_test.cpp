// The machinery of the quoted figures: filling a sentence's holes, reading a
// page's text, and the command lines the table writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quoted_text.h"
#include "tovtool_runs.h"

namespace {

// A sentence that must fill. The figures are strings because the rounding works on their printed
// digits, trailing zeros included.
struct Filling {
    const char* sentence;
    std::vector<std::string> figures;
    const char* filled;
};

TEST(FillTemplate, FillsEachHoleWithItsFigure) {
    // Each hole rounds the digits as given, not an already rounded form: "28.2388" becomes 28.2 in
    // one hole and 28.24 in another. A carry may lengthen the number ("9.96" gives 10.0), missing
    // decimals are padded ("0.5" gives 0.50), and a negative figure that rounds to zero loses its
    // sign ("-0.04" gives 0.0).
    const Filling cases[] = {
        {"3 bits give {0} dB", {"28.64"}, "3 bits give 28.64 dB"},
        {"{1} dB at {0} bits per pixel", {"1.91", "37.02"}, "37.02 dB at 1.91 bits per pixel"},
        {"{0:.1f} to {1:.1f} dB (Zone {0:.2f}, Coffee {1:.2f})", {"28.2388", "29.3286"}, "28.2 to 29.3 dB (Zone 28.24, Coffee 29.33)"},
        {"{0:.1f}", {"28.64"}, "28.6"},
        {"{0:.1f}", {"28.66"}, "28.7"},
        {"{0:.1f}", {"42.7487"}, "42.7"},
        {"{0:.1f}", {"9.96"}, "10.0"},
        {"{0:.0f}", {"99.5001"}, "100"},
        {"{0:.0f}", {"450.503540"}, "451"},
        {"{0:.2f}", {"0.5"}, "0.50"},
        {"{0:.0f}", {"7"}, "7"},
        {"{0:.1f}", {"-0.397"}, "-0.4"},
        {"{0:.1f}", {"-0.04"}, "0.0"},
        {"{0:.2f}", {"inf"}, "inf"},
        {"{ and {x} stay as written, {0}", {"1"}, "{ and {x} stay as written, 1"},
    };
    for (const Filling& c : cases) {
        const Result<std::string> filled = fill_template(c.sentence, c.figures);
        // A failed result holds no string, so the test must stop here before the next line reads
        // one.
        ASSERT_TRUE(filled) << c.sentence << ": " << filled.error();
        EXPECT_EQ(*filled, c.filled) << c.sentence;
    }
}

// A sentence that must fail; `says` is a fragment of the error, so the rest of its wording may
// change freely.
struct Refusal {
    const char* sentence;
    std::vector<std::string> figures;
    const char* says;
};

TEST(FillTemplate, RefusesWhatItCannotFill) {
    // "2.500" is as much halfway as "2.5", since trailing zeros do not move it off the tie. The
    // last two cases leave a hole open, once with text after it and once at the very end of the
    // sentence.
    const Refusal cases[] = {
        {"{0:.1f} dB", {"42.75"}, "halfway"},  // 42.7 or 42.8: the printed figure was rounded already
        {"{0:.0f}", {"2.500"}, "halfway"},
        {"{0} and {1}", {"1"}, "has no figure"},
        {"{0} dB", {"1", "2"}, "fills no hole"},
        {"{0:.1e}", {"1"}, "unknown format"},
        {"{0:.1f}", {"n/a"}, "not a decimal"},
        {"{0:.1f}", {"1."}, "not a decimal"},
        {"at {0 dB", {"1"}, "does not close"},
        {"ends at {0", {"1"}, "does not close"},
    };
    for (const Refusal& c : cases) {
        const Result<std::string> filled = fill_template(c.sentence, c.figures);
        ASSERT_FALSE(filled) << c.sentence << " gave " << *filled;
        EXPECT_NE(filled.error().find(c.says), std::string::npos) << c.sentence << ": " << filled.error();
    }
}

TEST(FillTemplate, TheLiteralPartsLieBetweenTheHoles) {
    // The empty piece before {0} is left out here; below, so are all three around two adjacent
    // holes.
    EXPECT_EQ(literal_parts("{0} dB at {1:.2f} bits per pixel"), (std::vector<std::string>{" dB at ", " bits per pixel"}));
    EXPECT_EQ(literal_parts("{0}{1}"), std::vector<std::string>{});
}

TEST(PageText, ReadsAPageAsItsReaderDoes) {
    // Entities are decoded once only: "&amp;lt;" yields the text "&lt;" and not "<". Tags count as
    // blanks, so neighbouring table cells stay apart, and the blanks that outer tags leave at
    // either end are trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"<p>Camman at <i>3</i>\n   bits:</p>", "Camman at 3 bits:"},
        {"<tr><td>0.598</td><td>&minus;0.397</td></tr>", "0.598 -0.397"},
        {"<i>MSE&nbsp; FD 244.216 &nbsp; DFD</i>", "MSE FD 244.216 DFD"},
        {"1243 &rarr; 827, 4 &times; 4, &Delta;&sup2;/12, &#8594;&#x2192;", "1243 \u2192 827, 4 \u00D7 4, \u0394\u00B2/12, \u2192\u2192"},
        {"&amp;lt; &unknown; & alone", "&lt; &unknown; & alone"},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(html_text(html), text) << html;
}

TEST(PageText, PlainTextKeepsTagsAndFoldsOnlyBlanks) {
    EXPECT_EQ(plain_text("  `<image>; JPEG: [QQ]`\n\n\tfor \u2212128 "), "`<image>; JPEG: [QQ]` for -128");
}

TEST(TovtoolLines, ACommandSplitsIntoItsRuns) {
    EXPECT_EQ(command_lines("dct --step 1 data/a.TOV d.TOV ; dct --step 16 data/a.TOV d.TOV"),
              (std::vector<std::string>{"dct --step 1 data/a.TOV d.TOV", "dct --step 16 data/a.TOV d.TOV"}));
    EXPECT_EQ(command_lines("stats data/a.TOV"), std::vector<std::string>{"stats data/a.TOV"});
}

TEST(TovtoolLines, DataAndWrittenFilesAreFoundWhereTheyLie) {
    // The items of the --train list are resolved one by one and joined with commas again, while
    // 0.001 must stay a figure although it has a dot like a file name.
    EXPECT_EQ(tovtool_arguments("vq --bits 8 --errors 0.001 --train data/b.TOV,data/c.TOV data/a.TOV d.TOV c.jpg",
                                "/src/data", "/tmp/s"),
              (std::vector<std::string>{"vq", "--bits", "8", "--errors", "0.001", "--train", "/src/data/b.TOV,/src/data/c.TOV",
                                        "/src/data/a.TOV", "/tmp/s/d.TOV", "/tmp/s/c.jpg"}));
    EXPECT_EQ(tovtool_arguments("motion --vectors data/vectors/TB_8_8.TOV --dither 1.0", "/d", "/s"),
              (std::vector<std::string>{"motion", "--vectors", "/d/vectors/TB_8_8.TOV", "--dither", "1.0"}));
}

}  // namespace
