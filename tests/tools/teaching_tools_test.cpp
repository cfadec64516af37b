// tovtool compare, stats, rd and import-sequence, run as processes on real
// files, and the image figures they print.
#include <gtest/gtest.h>

#include <QImage>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "block_dct.h"
#include "dpcm_code.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "subband.h"
#include "subsample.h"
#include "test_support.h"
#include "tovtool_process.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The photograph most Rd tests code. They treat it as 200 x 200, so a rate over the whole picture
// divides by 40 000 pixels. Its base name matters as well: it appears in the plots' titles, and
// DPCM picks its table row by it when no --table is given.
std::string camm200() { return std::string(DATA_DIR) + "/camm200.TOV"; }

// Works the PSNR out apart from the library, for a peak of 255, so that printed figures are
// compared with the formula. An MSE of 6400 gives 10 log10(65025 / 6400), about 10.07 dB. An MSE
// of 0 divides by zero and yields infinity, so tests of lossless results check that case with
// std::isinf or the text "inf".
double psnr_of(double mse) { return 10.0 * std::log10(255.0 * 255.0 / mse); }

// A plain substring search, case-sensitive and not tied to the start of a line. An empty part is
// found in every text, so an expected message must never be left empty or its check passes
// whatever was printed.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --- The figures ----------------------------------------------------------------

TEST(ImageMetrics, StatisticsOfHandMadeImages) {
    // The cast wraps at 256, so 512 entries run through 0 to 255 twice. Each value then has
    // probability 1/256, which makes the entropy exactly 8 bits, and the variance is that of a
    // discrete uniform distribution, (256² - 1) / 12 = 5461.25, a deviation of about 73.90.
    Bytes uniform(512);
    for (std::size_t i = 0; i < uniform.size(); ++i) uniform[i] = std::uint8_t(i);
    struct Case {
        const char* name;
        Bytes values;
        double mean, deviation, entropy;
        int minimum, maximum;
    };
    // The expected figures come from closed forms, not from a run of the code. For 10, 20, 10, 10
    // the mean is 50 / 4 = 12.5, the variance (18.75 + 56.25) / 4 = 18.75 and the entropy about
    // 0.811 bits. The variance divides by the number of pixels, not by one less, so a change to
    // the sample formula fails here.
    const Case cases[] = {
        {"every value twice", uniform, 127.5, std::sqrt((256.0 * 256.0 - 1.0) / 12.0), 8.0, 0, 255},
        {"constant", Bytes(50, 42), 42.0, 0.0, 0.0, 42, 42},
        // p = 3/4 and 1/4; deviations 2.5 (three times) and 7.5
        {"two values", {10, 20, 10, 10}, 12.5, std::sqrt((3 * 2.5 * 2.5 + 7.5 * 7.5) / 4.0),
         -(0.75 * std::log2(0.75) + 0.25 * std::log2(0.25)), 10, 20},
    };
    for (const Case& c : cases) {
        const ImageStatistics s = image_statistics(c.values);
        EXPECT_DOUBLE_EQ(s.mean, c.mean) << c.name;
        EXPECT_NEAR(s.standard_deviation, c.deviation, 1e-12) << c.name;
        EXPECT_NEAR(s.entropy, c.entropy, 1e-12) << c.name;
        // The free function must agree with the figure inside the statistics, since the DPCM test
        // further down uses entropy_bits as its reference for the rates rd prints.
        EXPECT_NEAR(entropy_bits(c.values), c.entropy, 1e-12) << c.name;
        EXPECT_EQ(s.minimum, c.minimum) << c.name;
        EXPECT_EQ(s.maximum, c.maximum) << c.name;
    }
}

// Three pairs cover the edges of the comparison: no difference at all, the smallest possible
// difference in one pixel, and large differences of both signs.
TEST(ImageMetrics, ComparisonOfHandMadeImages) {
    const Bytes hundred(100, 77);
    Bytes one_off = hundred;
    // One pixel of 100 is off by one, so the squared errors sum to 1 and the MSE is 1 / 100.
    one_off[37] = 78;
    // Differences -240, +190, 0, -1: the largest is an absolute one.
    const Bytes a = {10, 200, 50, 50}, b = {250, 10, 50, 51};

    const ImageComparison equal = compare_images(hundred, hundred);
    EXPECT_EQ(equal.mse, 0.0);
    EXPECT_TRUE(std::isinf(equal.psnr));
    EXPECT_EQ(equal.differing, 0u);
    EXPECT_EQ(format_psnr(equal.psnr), "PSNR inf dB");

    const ImageComparison one = compare_images(hundred, one_off);
    EXPECT_DOUBLE_EQ(one.mse, 0.01);
    // The value is written out instead of taken from psnr_of, so a slip shared by the helper and
    // the library would still show: 10 log10(65025 / 0.01) = 68.1308.
    EXPECT_NEAR(one.psnr, 68.1308, 1e-4);
    EXPECT_EQ(format_psnr(one.psnr), "PSNR 68.13 dB");
    EXPECT_EQ(one.max_difference, 1);
    EXPECT_EQ(one.differing, 1u);

    const ImageComparison mixed = compare_images(a, b);
    // The sum is 57600 + 36100 + 0 + 1 = 93701, so the MSE is 23425.25. Differences taken in 8-bit
    // arithmetic would wrap, 10 - 250 becoming 16, and both this figure and the maximum of 240
    // would come out wrong.
    EXPECT_DOUBLE_EQ(mixed.mse, (240.0 * 240 + 190 * 190 + 1) / 4);
    EXPECT_DOUBLE_EQ(mixed.psnr, psnr_of(mixed.mse));
    EXPECT_EQ(mixed.max_difference, 240);
    EXPECT_EQ(mixed.differing, 3u);
}

// --- compare and stats -------------------------------------------------------------

// Pictures below 11 pixels have no SSIM; two constant pictures have the one
// of their means, 1 - (a - b)² / (a² + b² + 2.55²), every local variance
// being 0: 1 - 6400 / 16006.5025 for greys 40 and 120.
TEST(Compare, PrintsTheFiguresOfTwoImages) {
    TempDir dir;
    const Bytes hundred(100, 77);
    Bytes one_off = hundred;
    one_off[37] = 78;
    write_bytes(dir.file("a.TOV"), tov_bytes(10, 10, hundred));
    write_bytes(dir.file("b.TOV"), tov_bytes(10, 10, one_off, 9));  // another header does not matter
    write_bytes(dir.file("c.TOV"), tov_bytes(2, 2, {10, 200, 50, 50}));
    write_bytes(dir.file("d.TOV"), tov_bytes(2, 2, {250, 10, 50, 51}));
    // At 12 x 11 the shorter side is exactly the 11 pixels SSIM needs, so this pair also pins the
    // lower limit: one row fewer and the line would show a dash.
    write_bytes(dir.file("dark.TOV"), tov_bytes(12, 11, Bytes(132, 40)));
    write_bytes(dir.file("light.TOV"), tov_bytes(12, 11, Bytes(132, 120)));
    const double mixed_mse = (240.0 * 240 + 190 * 190 + 1) / 4;
    struct Case {
        const char *first, *second;
        std::string expected;
    };
    // The whole standard output is compared, so the order of the lines, their wording and the
    // number of decimals are all fixed by these strings. The grey pair differs by 80 everywhere:
    // MSE 80² = 6400, PSNR about 10.07 dB and SSIM about 0.6002.
    const Case cases[] = {
        {"a.TOV", "a.TOV",
         "Size 10 x 10\nMSE 0.0000\nPSNR inf dB\nSSIM —\nMaximum difference 0\nDiffering pixels 0 of 100\n"},
        {"a.TOV", "b.TOV",
         "Size 10 x 10\nMSE 0.0100\nPSNR 68.13 dB\nSSIM —\nMaximum difference 1\nDiffering pixels 1 of 100\n"},
        {"c.TOV", "d.TOV",
         "Size 2 x 2\nMSE " + formatted("%.4f", mixed_mse) + "\nPSNR " + formatted("%.2f", psnr_of(mixed_mse)) +
             " dB\nSSIM —\nMaximum difference 240\nDiffering pixels 3 of 4\n"},
        {"dark.TOV", "dark.TOV",
         "Size 12 x 11\nMSE 0.0000\nPSNR inf dB\nSSIM 1.0000\nMaximum difference 0\nDiffering pixels 0 of 132\n"},
        {"dark.TOV", "light.TOV",
         "Size 12 x 11\nMSE 6400.0000\nPSNR " + formatted("%.2f", psnr_of(6400)) + " dB\nSSIM " +
             formatted("%.4f", 1 - 6400 / 16006.5025) + "\nMaximum difference 80\nDiffering pixels 132 of 132\n"},
    };
    for (const Case& c : cases) {
        auto result = tovtool({"compare", dir.file(c.first), dir.file(c.second)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.expected) << c.first << " " << c.second;
    }
}

// The SSIM works through a few rows at a time: comparing two large pictures
// takes their own bytes and some megabytes more (more under the sanitizers),
// where a single one of its five filtered quantities as a whole plane of
// doubles would take four times the pictures' bytes.
TEST(Compare, LargePicturesTakeLittleMoreMemoryThanThemselves) {
    TempDir dir;
    constexpr int columns = 8192, rows = 2048;
    // Two pictures of 8192 x 2048 bytes make 32768 KB. With the 96 MB allowed on top the limit is
    // 128 MB, and one plane of doubles for a single picture, 8 x 16 MB, would already fill that by
    // itself.
    constexpr long pictures_kilobytes = 2L * columns * rows / 1024;
    {  // gone before tovtool starts: its peak is counted from the fork on
        const Bytes first = noise_bytes(std::size_t(columns) * rows, 1);
        Bytes second = first;
        // Flipping bit 2 in every third pixel changes it by exactly 4, up or down. The MSE is then
        // about 16 / 3, small beside the spread of the noise, so the SSIM falls below 1 but stays
        // above 0.9.
        for (std::size_t i = 0; i < second.size(); i += 3) second[i] ^= 4;
        write_bytes(dir.file("a.TOV"), tov_bytes(columns, rows, first));
        write_bytes(dir.file("b.TOV"), tov_bytes(columns, rows, second));
    }
    auto result = tovtool({"compare", dir.file("a.TOV"), dir.file("b.TOV")});
    ASSERT_EQ(result.status, 0) << result.err;
    // Shows that an SSIM was really computed for these pictures. If it were skipped, the memory
    // limit below would hold without testing anything.
    EXPECT_TRUE(contains(result.out, "\nSSIM 0.9")) << result.out;
    EXPECT_LT(result.peak_kilobytes, pictures_kilobytes + 96 * 1024) << "for two pictures of " << pictures_kilobytes << " KB";
}

TEST(Compare, RefusesDifferentSizesAndMissingFiles) {
    TempDir dir;
    // Both pictures hold 90 pixels. A check of the pixel count alone would let them through, so
    // columns and rows have to be compared separately.
    write_bytes(dir.file("wide.TOV"), tov_bytes(10, 9, Bytes(90, 1)));
    write_bytes(dir.file("tall.TOV"), tov_bytes(9, 10, Bytes(90, 1)));
    auto sizes = tovtool({"compare", dir.file("wide.TOV"), dir.file("tall.TOV")});
    // The exit statuses these tests rely on: 1 when the command line is fine but the files or
    // their contents are not, 2 when the command line itself is wrong. The lone file name at the
    // end of this test is the second kind.
    EXPECT_EQ(sizes.status, 1);
    EXPECT_TRUE(contains(sizes.err, "the sizes differ"));
    EXPECT_TRUE(contains(sizes.err, "wide.TOV is 10 x 9")) << sizes.err;
    EXPECT_TRUE(contains(sizes.err, "tall.TOV is 9 x 10")) << sizes.err;
    EXPECT_EQ(sizes.out, "");

    // The missing file is tried in both places, so the message must name the file that failed and
    // not simply the first argument.
    for (const auto& arguments : {std::vector<std::string>{dir.file("missing.TOV"), dir.file("wide.TOV")},
                                  std::vector<std::string>{dir.file("wide.TOV"), dir.file("missing.TOV")}}) {
        auto missing = tovtool({"compare", arguments[0], arguments[1]});
        EXPECT_EQ(missing.status, 1);
        EXPECT_TRUE(contains(missing.err, "missing.TOV: cannot open it")) << missing.err;
    }
    EXPECT_EQ(tovtool({"compare", dir.file("wide.TOV")}).status, 2);
}

TEST(Stats, UniformAndConstantImages) {
    TempDir dir;
    Bytes ramp(256);
    // A falling ramp holds each value once, with the maximum in the first pixel and the minimum in
    // the last. Its figures are those of a uniform distribution: mean 127.5, deviation 73.90,
    // entropy 8 bits.
    for (int i = 0; i < 256; ++i) ramp[std::size_t(i)] = std::uint8_t(255 - i);
    write_bytes(dir.file("ramp.TOV"), tov_bytes(16, 16, ramp));
    // Unequal sides show whether columns and rows are printed in the right order, and a single
    // grey level checks that the entropy prints as 0.000, without a minus sign or a NaN.
    write_bytes(dir.file("flat.TOV"), tov_bytes(7, 3, Bytes(21, 42)));
    const std::pair<const char*, std::string> cases[] = {
        {"ramp.TOV", "Size 16 x 16 (256 pixels)\nMean 127.50\nStandard deviation " +
                         formatted("%.2f", std::sqrt((256.0 * 256.0 - 1.0) / 12.0)) +
                         "\nMinimum 0\nMaximum 255\nEntropy 8.000 bits/pixel\n"},
        {"flat.TOV", "Size 7 x 3 (21 pixels)\nMean 42.00\nStandard deviation 0.00\nMinimum 42\nMaximum 42\n"
                     "Entropy 0.000 bits/pixel\n"},
    };
    for (const auto& [name, expected] : cases) {
        auto result = tovtool({"stats", dir.file(name)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected) << name;
    }
    auto missing = tovtool({"stats", dir.file("missing.TOV")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(contains(missing.err, "missing.TOV")) << missing.err;
}

// --- rd ---------------------------------------------------------------------------

struct CsvRow {
    // The curve the row belongs to. rows_of selects by this text, and it is also the start of the
    // curve's label in the plot.
    std::string setting;
    // The number in the table's second column. What it means depends on the technique: bits,
    // subsampling factor, quantiser step or JPEG quality.
    int parameter = 0;
    double bits_per_pixel = 0;
    // What the rate measures: "fixed" for a fixed-length code, "entropy" for an ideal coder's rate
    // or "file" for the size of a real file. The plots write the first of these as "fixed code".
    std::string rate_counts;
    double mse = 0, psnr = 0;
    // Stays empty when the table has no SSIM for the row, which keeps "no figure" apart from an
    // SSIM of 0.
    std::optional<double> ssim;
};

// Splits a technique's own table at plain commas, by position, and returns the rows in file order.
// There is no quoting, so a setting must not contain a comma. The table for all techniques has two
// more columns and does not fit this reader. A number field that does not parse makes std::stoi or
// std::stod throw, which fails the test.
std::vector<CsvRow> parse_csv(const std::string& text, const std::string& header) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot be used in a
    // function that returns rows. After a wrong header the rows are still read.
    EXPECT_EQ(line, header);
    std::vector<CsvRow> rows;
    while (std::getline(in, line)) {
        CsvRow row;
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, row.setting, ',');
        std::getline(fields, field, ',');
        row.parameter = std::stoi(field);
        std::getline(fields, field, ',');
        row.bits_per_pixel = std::stod(field);
        std::getline(fields, row.rate_counts, ',');
        std::getline(fields, field, ',');
        row.mse = std::stod(field);
        std::getline(fields, field, ',');
        row.psnr = field == "inf" ? INFINITY : std::stod(field);
        // Takes the rest of the line as the last field. With nothing after the last comma getline
        // fails, so an empty SSIM leaves the optional unset and never reaches std::stod, which
        // would throw on it.
        if (std::getline(fields, field) && !field.empty()) row.ssim = std::stod(field);
        rows.push_back(row);
    }
    return rows;
}

// An empty list passes, so the tests check the number of rows themselves.
void expect_counts(const std::vector<CsvRow>& rows, const std::string& counts) {
    for (const CsvRow& row : rows) EXPECT_EQ(row.rate_counts, counts) << row.setting << " " << row.parameter;
}

// Matches the whole name and keeps the table's order, so index k in the result is the k-th
// parameter of that curve. An unknown name gives an empty list; the callers then fail on the size
// or on at(), which throws.
std::vector<CsvRow> rows_of(const std::vector<CsvRow>& rows, const std::string& setting) {
    std::vector<CsvRow> chosen;
    for (const CsvRow& row : rows)
        if (row.setting == setting) chosen.push_back(row);
    return chosen;
}

struct SvgCurve {
    std::string label;
    std::vector<std::pair<double, double>> points;  // of the polyline
};

// What the tests need from a plot. The entries of texts and text_x belong together by index:
// parse_svg appends to both for each text element, and expect_curves uses the position found in
// one to look up the other.
struct SvgFigure {
    std::vector<SvgCurve> curves;
    std::vector<std::string> texts;  // every <text>, in order
    std::vector<double> text_x;      // where each of them starts
    double width = 0;
};

// Reads the plot with a real XML parser: a document that is not well-formed fails.
SvgFigure parse_svg(const std::string& path) {
    // Walks the document once from front to back. Titles and polylines are attached to the curve
    // group opened last, so the plot has to write them inside or after their group; a title that
    // comes before the first curve, such as the document's own, is ignored.
    SvgFigure figure;
    QXmlStreamReader xml(QByteArray::fromStdString(read_text(path)));
    bool root_seen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const std::string name = xml.name().toString().toStdString();
        if (!root_seen) {
            EXPECT_EQ(name, "svg");
            // The reader resolves namespaces, so name() is the local name only. Checking the
            // namespace here makes sure the root is an SVG element and not just something called
            // svg.
            EXPECT_EQ(xml.namespaceUri().toString().toStdString(), "http://www.w3.org/2000/svg");
            root_seen = true;
            figure.width = xml.attributes().value("width").toDouble();
        }
        if (name == "g" && xml.attributes().value("class") == QStringLiteral("curve")) figure.curves.emplace_back();
        // readElementText moves the reader on to the closing tag. The element's name was copied
        // into a std::string beforehand, so the comparisons after this line still see the old
        // name.
        if (name == "title" && !figure.curves.empty()) figure.curves.back().label = xml.readElementText().toStdString();
        if (name == "text") {
            // The x attribute has to be read before the text, since reading the text moves the
            // reader past the start tag and its attributes are gone.
            figure.text_x.push_back(xml.attributes().value("x").toDouble());
            figure.texts.push_back(xml.readElementText().toStdString());
        }
        if (name == "polyline" && !figure.curves.empty()) {
            // The points are pairs such as "10,20 30,40". Stream extraction skips the blanks, the
            // char takes the comma, and the loop ends at the first pair that is incomplete.
            std::istringstream points(xml.attributes().value("points").toString().toStdString());
            double x = 0, y = 0;
            char comma = 0;
            while (points >> x >> comma >> y) figure.curves.back().points.push_back({x, y});
        }
    }
    // atEnd() is true after a syntax error as well as at the real end, so the loop alone cannot
    // tell a broken document from a whole one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(root_seen);
    return figure;
}

// Each curve is drawn with its points and named in the legend, and the
// legend's text fits inside the picture (at least 6 units a character, the
// narrowest average of a sans-serif face at size 12).
// The curves' legend entries, each naming what its rates count.
void expect_curves(const SvgFigure& figure, std::vector<std::string> labels, std::size_t points,
                   const std::string& counts) {
    // The loop below indexes curves and labels together, so their numbers must agree before it
    // starts.
    ASSERT_EQ(figure.curves.size(), labels.size());
    // The labels came in by value, so the suffix changes only this copy: "no dither" becomes "no
    // dither [fixed code]", the form used in both the curve's title and the legend.
    for (std::string& label : labels) label += " [" + counts + "]";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(figure.curves[i].label, labels[i]);
        EXPECT_EQ(figure.curves[i].points.size(), points) << labels[i];
        // Counting from the first match on gives the number in the whole picture, so 1 means the
        // label is there exactly once. If it is absent, the range is empty, the count is 0 and the
        // continue below keeps the index from running past text_x.
        const auto text = std::find(figure.texts.begin(), figure.texts.end(), labels[i]);
        EXPECT_EQ(std::count(text, figure.texts.end(), labels[i]), 1) << labels[i] << " in the legend";
        if (text == figure.texts.end()) continue;
        const double start = figure.text_x[std::size_t(text - figure.texts.begin())];
        // The estimate is a lower bound on the text's width. "no dither [fixed code]" has 22
        // characters and so takes at least 132 units from where it starts.
        EXPECT_LE(start + 6 * double(labels[i].size()), figure.width) << labels[i] << " runs off the picture";
    }
}

TEST(Rd, PcmPlotAndTableFollowTheQuantiser) {
    TempDir dir;
    // Naming the plot with -o also produces the table, under the same name with .csv in place of
    // .svg. The other plots in these tests are read in the same way.
    auto result = tovtool({"rd", "--technique", "pcm", camm200(), "-o", dir.file("pcm.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(file_exists(dir.file("pcm.csv")));

    const auto rows = parse_csv(read_text(dir.file("pcm.csv")), "setting,bits,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    // Two settings, without and with dither, at 1 to 7 bits each.
    EXPECT_EQ(rows.size(), 14u);
    const auto plain = rows_of(rows, "no dither");
    ASSERT_EQ(plain.size(), 7u);
    auto original = load_tov_image(camm200());
    ASSERT_TRUE(original);
    for (std::size_t k = 0; k < plain.size(); ++k) {
        const int bits = int(k) + 1;
        EXPECT_EQ(plain[k].parameter, bits);
        EXPECT_EQ(plain[k].bits_per_pixel, bits);
        // The quantiser keeps the top bits and puts the value in the middle of its interval.
        const int mask = (0xFF << (8 - bits)) & 0xFF, half = (1 << (8 - bits)) / 2;
        // The reference error is computed pixel by pixel. At 2 bits the mask is 0xC0 and the half
        // interval 32, so a grey of 200 becomes 192 + 32 = 224 and adds 24² = 576 to the sum.
        double squares = 0;
        for (std::uint8_t x : original->pixels) squares += std::pow(x - ((x & mask) | half), 2);
        const double mse = squares / double(original->pixels.size());
        // The table prints MSE and PSNR with four decimals, so a correct figure can be off by up
        // to 5e-5. The tolerance lies just above that, here and in the other comparisons with a
        // table.
        EXPECT_NEAR(plain[k].mse, mse, 6e-5) << bits;
        EXPECT_NEAR(plain[k].psnr, psnr_of(mse), 6e-5) << bits;
        if (k > 0) {
            EXPECT_GT(plain[k].psnr, plain[k - 1].psnr) << "fewer bits, lower PSNR";
        }
    }
    const auto dithered = rows_of(rows, "dither of 1 quantiser step");
    ASSERT_EQ(dithered.size(), 7u);
    EXPECT_LT(dithered[0].psnr, plain[0].psnr) << "dither costs PSNR at 1 bit";

    const SvgFigure figure = parse_svg(dir.file("pcm.svg"));
    expect_curves(figure, {"no dither", "dither of 1 quantiser step"}, 7, "fixed code");
    expect_counts(rows, "fixed");
    // More bits lie further right; a higher PSNR lies higher up (SVG's y grows downwards).
    const auto& drawn = figure.curves[0].points;
    for (std::size_t k = 1; k < drawn.size(); ++k) {
        EXPECT_GT(drawn[k].first, drawn[k - 1].first);
        EXPECT_LT(drawn[k].second, drawn[k - 1].second);
    }
    EXPECT_TRUE(std::any_of(figure.texts.begin(), figure.texts.end(),
                            [](const std::string& t) { return contains(t, "PCM of camm200"); }));
    EXPECT_TRUE(std::count(figure.texts.begin(), figure.texts.end(), "PSNR (dB)"));
}

TEST(Rd, DpcmRatesAreTheEntropyOfTheIndices) {
    TempDir dir;
    // The same pixels under a name that has no row in the DPCM tables, which separates what
    // depends on the picture from what depends on its file name.
    write_bytes(dir.file("holiday.TOV"), read_bytes(camm200()));
    // A picture the tables have no row for is fitted, as with --table fit.
    auto fitted = tovtool({"rd", "--technique", "dpcm", dir.file("holiday.TOV")});
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    auto fit = tovtool({"rd", "--technique", "dpcm", "--table", "fit", camm200()});
    ASSERT_EQ(fit.status, 0) << fit.err;
    // Neither run names an output file, so both tables come on standard output. They have to agree
    // byte for byte, which also means that the picture's name is not part of the table.
    EXPECT_EQ(fitted.out, fit.out);
    // An unknown table name is a mistake in the command line, hence status 2, and it must be found
    // before any output is created.
    auto refused = tovtool({"rd", "--technique", "dpcm", "--table", "holiday", camm200(), "-o", dir.file("d.svg")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "camm200, zone200, lena200, clown200, baboon, or be fit")) << refused.err;
    EXPECT_FALSE(file_exists(dir.file("d.svg")));

    auto result = tovtool(
        {"rd", "--technique", "dpcm", "--table", "camm200", dir.file("holiday.TOV"), "-o", dir.file("d.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = parse_csv(read_text(dir.file("d.csv")), "setting,bits,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    // Four predictor models at 1 to 6 bits each.
    ASSERT_EQ(rows.size(), 24u);
    for (const CsvRow& row : rows) {
        EXPECT_GT(row.bits_per_pixel, 0.0) << row.setting;
        EXPECT_LE(row.bits_per_pixel, row.parameter) << "the entropy of 2^b indices is at most b";
    }
    // Model 2 at 3 bits, coded here directly.
    auto image = load_tov_image(camm200());
    ASSERT_TRUE(image);
    RandomSource fresh;
    // Repeats one of rd's points through the library, with the indices asked for because the rate
    // in the table is their entropy and not the 3 bits of the quantiser.
    auto coded = dpcm_code(image->view(), {3, 0, 2, dpcm_coefficients(0, 2), dpcm_error_variance(0, 2), 0.0}, fresh,
                           [] { return std::uint16_t(0); }, DpcmIndices::wanted);
    ASSERT_TRUE(coded);
    const Bytes& indices = coded->indices;
    const CsvRow point = rows_of(rows, "model 2 (+ up-left)").at(2);
    EXPECT_EQ(point.parameter, 3);
    // Rates are printed with seven significant digits. For a rate between 1 and 10 that rounds by
    // at most 5e-7, within the tolerance used here.
    EXPECT_NEAR(point.bits_per_pixel, entropy_bits(indices), 1e-6);
    EXPECT_NEAR(point.psnr, psnr_db(image->pixels, coded->decoded), 6e-5);

    expect_curves(parse_svg(dir.file("d.svg")),
                  {"model 0 (left)", "model 1 (+ up)", "model 2 (+ up-left)", "model 3 (+ up-right)"}, 6, "entropy");
    expect_counts(rows, "entropy");
}

TEST(Rd, SubsamplingOnALog2AxisOfBitsPerPixel) {
    TempDir dir;
    auto result = tovtool({"rd", "--technique", "subsample", camm200()});  // the table to standard output
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = parse_csv(result.out, "setting,factor,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    // Two settings, without and with the prefilter, at five factors each.
    ASSERT_EQ(rows.size(), 10u);
    auto original = load_tov_image(camm200());
    ASSERT_TRUE(original);
    for (const char* setting : {"no prefilter", "21-tap Hamming prefilter"}) {
        const auto curve = rows_of(rows, setting);
        ASSERT_EQ(curve.size(), 5u) << setting;
        for (std::size_t k = 0; k < curve.size(); ++k) {
            // The factors are 2, 4, 8, 16 and 32. One 8-bit sample then stands for factor² pixels,
            // so the rates run 2, 1/2, 1/8, 1/32 and 1/128, the same values the axis must show as
            // ticks further down.
            const int factor = 2 << k;
            EXPECT_EQ(curve[k].parameter, factor);
            EXPECT_DOUBLE_EQ(curve[k].bits_per_pixel, 8.0 / (factor * factor));
        }
        // Factor 8 is entry 2 of the curve. strcmp gives 0 for the equal string, so "no prefilter"
        // passes 0 taps and the other setting passes 21.
        const Bytes coded = *subsample_image({original->pixels, 200, 200}, 8,
                                             std::strcmp(setting, "no prefilter") ? 21 : 0, PrefilterWindow::hamming);
        EXPECT_NEAR(curve[2].psnr, psnr_db(original->pixels, coded), 6e-5) << setting;
    }

    // --output is the long form of -o. The counts checked after the plot are still those of the
    // table printed by the first run.
    ASSERT_EQ(tovtool({"rd", "--technique", "subsample", camm200(), "--output", dir.file("s.svg")}).status, 0);
    const SvgFigure figure = parse_svg(dir.file("s.svg"));
    expect_curves(figure, {"no prefilter", "21-tap Hamming prefilter"}, 5, "fixed code");
    expect_counts(rows, "fixed");
    // Halving the rate moves a point by the same distance on a log2 axis.
    const auto& drawn = figure.curves[0].points;
    // From one factor to the next the rate falls to a quarter, two octaves on the axis, so the
    // gaps between neighbouring points must all be equal. On a linear axis the first gap would be
    // four times the second.
    for (std::size_t k = 2; k < drawn.size(); ++k)
        EXPECT_NEAR(drawn[k - 1].first - drawn[k].first, drawn[k - 2].first - drawn[k - 1].first, 0.02);
    for (const char* tick : {"2", "1/2", "1/8", "1/32", "1/128"})
        EXPECT_EQ(std::count(figure.texts.begin(), figure.texts.end(), tick), 1) << tick;

    // A name ending in .csv asks for the table only, so no plot may appear beside it.
    ASSERT_EQ(tovtool({"rd", "--technique", "pcm", camm200(), "-o", dir.file("only.csv")}).status, 0);
    EXPECT_TRUE(file_exists(dir.file("only.csv")));
    EXPECT_FALSE(file_exists(dir.file("only.svg")));
}

TEST(Rd, DctCurvesPerBlockSizeWithEveryCoefficientKept) {
    TempDir dir;
    auto result = tovtool({"rd", "--technique", "dct", camm200(), "-o", dir.file("dct.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = parse_csv(read_text(dir.file("dct.csv")), "setting,step,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    // Three block sizes at the eight steps 1, 2, 4 up to 128.
    ASSERT_EQ(rows.size(), 24u);
    auto original = load_tov_image(camm200());
    ASSERT_TRUE(original);
    const std::vector<std::string> labels = {"4 x 4 blocks", "8 x 8 blocks", "16 x 16 blocks"};
    for (const std::string& label : labels) {
        const auto curve = rows_of(rows, label);
        ASSERT_EQ(curve.size(), 8u) << label;
        for (std::size_t k = 0; k < curve.size(); ++k) {
            EXPECT_EQ(curve[k].parameter, 1 << k) << label;
            if (k > 0) {
                EXPECT_LT(curve[k].bits_per_pixel, curve[k - 1].bits_per_pixel) << "a coarser step, fewer bits";
            }
        }
    }
    // Two points coded here directly: 4 x 4 at step 1 and 16 x 16 at step 64.
    const std::pair<DctParameters, CsvRow> points[] = {{{4, 16, 1}, rows_of(rows, labels[0]).at(0)},
                                                       {{16, 256, 64}, rows_of(rows, labels[2]).at(6)}};
    // The parameters are block side, coefficients kept and step: 16 is all of a 4 x 4 block, 256
    // all of a 16 x 16 block. Steps are powers of two, so step 1 is entry 0 of its curve and step
    // 64 entry 6.
    for (const auto& [parameters, row] : points) {
        auto coded = dct_code({original->pixels, 200, 200}, parameters);
        ASSERT_TRUE(coded);
        EXPECT_EQ(row.parameter, parameters.step);
        // The tolerance is relative because the rate is printed with a fixed number of significant
        // digits, not of decimals. Its rounding error grows with the rate.
        EXPECT_NEAR(row.bits_per_pixel, coded->bits_per_pixel, 1e-6 * coded->bits_per_pixel) << parameters.block;
        const double mse = mean_squared_error(original->pixels, coded->decoded);
        EXPECT_NEAR(row.mse, mse, 6e-5) << parameters.block;
        EXPECT_NEAR(row.psnr, psnr_of(mse), 6e-5) << parameters.block;
    }
    const SvgFigure figure = parse_svg(dir.file("dct.svg"));
    expect_curves(figure, labels, 8, "entropy");
    expect_counts(rows, "entropy");
    EXPECT_TRUE(std::any_of(figure.texts.begin(), figure.texts.end(),
                            [](const std::string& t) { return contains(t, "Block DCT of camm200"); }));
}

// The qualities of the demo's bar with either kind of Huffman table; the rate
// is the file's, and the optimised tables never make it larger.
TEST(Rd, JpegCurvesOverTheQualitiesWithBothKindsOfTables) {
    TempDir dir;
    auto result = tovtool({"rd", "--technique", "jpeg", camm200(), "-o", dir.file("jpeg.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = parse_csv(read_text(dir.file("jpeg.csv")), "setting,quality,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    // Two kinds of tables at the qualities 5, 10 up to 100.
    ASSERT_EQ(rows.size(), 40u);
    auto original = load_tov_image(camm200());
    ASSERT_TRUE(original);
    const std::vector<std::string> labels = {"standard Huffman tables (K.3 and K.5)", "optimised Huffman tables (K.2)"};
    const auto standard = rows_of(rows, labels[0]), optimised = rows_of(rows, labels[1]);
    ASSERT_EQ(standard.size(), 20u);
    ASSERT_EQ(optimised.size(), 20u);
    for (std::size_t k = 0; k < standard.size(); ++k) {
        EXPECT_EQ(standard[k].parameter, 5 * int(k + 1));
        EXPECT_EQ(optimised[k].parameter, 5 * int(k + 1));
        // Exact equality is right here. The Huffman tables only change how the same quantised
        // coefficients are written, so both rows print the same digits and parse to the same
        // double.
        EXPECT_EQ(optimised[k].mse, standard[k].mse) << "the tables change the bits, not the picture";
        EXPECT_LE(optimised[k].bits_per_pixel, standard[k].bits_per_pixel) << standard[k].parameter;
        if (k > 0) {
            EXPECT_GT(standard[k].bits_per_pixel, standard[k - 1].bits_per_pixel) << "a higher quality, more bits";
        }
    }
    // Two points coded here directly.
    const std::pair<JpegOptions, CsvRow> points[] = {{{75, false}, standard.at(14)}, {{10, true}, optimised.at(1)}};
    // The options are the quality and whether the tables are optimised. Quality 75 is entry 14,
    // since 5 x 15 = 75, and quality 10 is entry 1.
    for (const auto& [options, row] : points) {
        auto coded = jpeg_code({original->pixels, 200, 200}, options);
        ASSERT_TRUE(coded) << coded.error();
        EXPECT_EQ(row.parameter, options.quality);
        // The rate counts the complete file with its headers and tables, not just the coded
        // coefficients. A file of 5000 bytes would be 8 x 5000 / 40000 = 1 bit per pixel.
        EXPECT_NEAR(row.bits_per_pixel, 8.0 * double(coded->file.size()) / 40000.0, 1e-6) << options.quality;
        const double mse = mean_squared_error(original->pixels, coded->decoded);
        EXPECT_NEAR(row.mse, mse, 6e-5) << options.quality;
        EXPECT_NEAR(row.psnr, psnr_of(mse), 6e-5) << options.quality;
    }
    const SvgFigure figure = parse_svg(dir.file("jpeg.svg"));
    expect_curves(figure, labels, 20, "file");
    expect_counts(rows, "file");
    EXPECT_TRUE(std::any_of(figure.texts.begin(), figure.texts.end(),
                            [](const std::string& t) { return contains(t, "Baseline JPEG of camm200"); }));
}

// Both filter banks at five levels over the steps, with weighted steps and
// with one for every band; 5/3 with one step at step 1 gives the image back
// (PSNR inf in the table, no point in the plot).
TEST(Rd, SubbandCurvesForBothFilterBanksAndBothRules) {
    TempDir dir;
    auto result = tovtool({"rd", "--technique", "subband", camm200(), "-o", dir.file("subband.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows =
        parse_csv(read_text(dir.file("subband.csv")), "setting,step,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    // Four combinations of filter bank and step rule, each at the seven steps 1, 2, 4 up to 64.
    ASSERT_EQ(rows.size(), 28u);
    expect_counts(rows, "entropy");
    auto original = load_tov_image(camm200());
    ASSERT_TRUE(original);
    const std::vector<std::string> labels = {
        "5/3 (integer) with weighted steps at 5 levels", "9/7 with weighted steps at 5 levels",
        "5/3 (integer) with one step at 5 levels", "9/7 with one step at 5 levels"};
    for (const std::string& label : labels) {
        const auto curve = rows_of(rows, label);
        ASSERT_EQ(curve.size(), 7u) << label;
        for (std::size_t k = 0; k < curve.size(); ++k) {
            EXPECT_EQ(curve[k].parameter, 1 << k) << label;
            if (k > 0) {
                // The comparisons are strict: every doubling of the step must lower the rate and
                // raise the error. This also holds for the curve that starts lossless, whose MSE
                // rises from 0.
                EXPECT_LT(curve[k].bits_per_pixel, curve[k - 1].bits_per_pixel) << "a coarser step, fewer bits";
                EXPECT_GT(curve[k].mse, curve[k - 1].mse) << label << " step " << curve[k].parameter;
            }
        }
    }
    EXPECT_EQ(rows_of(rows, labels[2]).at(0).mse, 0.0);
    EXPECT_TRUE(std::isinf(rows_of(rows, labels[2]).at(0).psnr));
    EXPECT_EQ(rows_of(rows, labels[2]).at(0).ssim, 1.0);
    EXPECT_GT(rows_of(rows, labels[0]).at(0).mse, 0.0) << "weighted, the finest HH band has step 2";
    // Points coded here directly.
    const std::pair<SubbandParameters, CsvRow> points[] = {
        {{SubbandFilter::integer_53, 5, 8, 0, SubbandSteps::weighted}, rows_of(rows, labels[0]).at(3)},
        {{SubbandFilter::irreversible_97, 5, 16, 0, SubbandSteps::weighted}, rows_of(rows, labels[1]).at(4)},
        {{SubbandFilter::irreversible_97, 5, 64, 0, SubbandSteps::uniform}, rows_of(rows, labels[3]).at(6)}};
    // Each row is picked by the exponent of its step: step 8 is entry 3, step 16 entry 4 and step
    // 64 entry 6. Together the points cover both filter banks and both step rules.
    for (const auto& [parameters, row] : points) {
        auto coded = subband_code({original->pixels, 200, 200}, parameters);
        ASSERT_TRUE(coded);
        EXPECT_EQ(row.parameter, parameters.step);
        EXPECT_NEAR(row.bits_per_pixel, coded->bits_per_pixel, 1e-6 * coded->bits_per_pixel) << parameters.step;
        const double mse = mean_squared_error(original->pixels, coded->decoded);
        EXPECT_NEAR(row.mse, mse, 6e-5) << parameters.step;
        EXPECT_NEAR(row.psnr, psnr_of(mse), 6e-5) << parameters.step;
        const auto ssim_figure = ssim({original->pixels, 200, 200}, coded->decoded);
        // There are two layers to look through. The outer result tells whether the calculation
        // worked, the inner one whether there is a figure at all, as small pictures have none.
        // Both must hold before the double dereference below.
        ASSERT_TRUE(ssim_figure && *ssim_figure && row.ssim);
        // SSIM is printed with six decimals, so rounding accounts for at most 5e-7.
        EXPECT_NEAR(*row.ssim, **ssim_figure, 6e-7) << parameters.step;
    }
    const SvgFigure figure = parse_svg(dir.file("subband.svg"));
    // The checks of expect_curves are repeated by hand because that helper wants the same number
    // of points on every curve, while curve 2 has one fewer here.
    ASSERT_EQ(figure.curves.size(), 4u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(figure.curves[i].label, labels[i] + " [entropy]");
        EXPECT_EQ(std::count(figure.texts.begin(), figure.texts.end(), labels[i] + " [entropy]"), 1) << labels[i];
        EXPECT_EQ(figure.curves[i].points.size(), i == 2 ? 6u : 7u) << "the lossless point is not drawn";
    }
    EXPECT_TRUE(std::any_of(figure.texts.begin(), figure.texts.end(),
                            [](const std::string& t) { return contains(t, "Subband coding of camm200"); }));
}

// Every technique's best curve on one plot, named after its technique and
// what its rates count; the table says which technique and parameter each
// row is, and a note says what the kinds of rate mean.
TEST(Rd, AllTechniquesOnOnePlot) {
    TempDir dir;
    auto result = tovtool({"rd", "--technique", "all", camm200(), "-o", dir.file("all.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> labels = {
        "PCM: no dither [fixed code]",
        "DPCM: model 3 (+ up-right) [entropy]",
        "subsampling: 21-tap Hamming prefilter [fixed code]",
        "DCT: 8 x 8 blocks [entropy]",
        "JPEG: optimised Huffman tables (K.2) [file]",
        "subband: 9/7 with weighted steps at 5 levels [entropy]",
        "VQ: 4 x 4 trained on the image (codebook counted) [fixed code]"};
    const SvgFigure figure = parse_svg(dir.file("all.svg"));
    ASSERT_EQ(figure.curves.size(), labels.size());
    // The points per curve, in the order of the labels. They add up to 7 + 6 + 5 + 8 + 20 + 7 + 10
    // = 63, the number of table rows expected below, so adding a parameter to a technique means
    // changing both places.
    const std::size_t points[] = {7, 6, 5, 8, 20, 7, 10};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(figure.curves[i].label, labels[i]);
        EXPECT_EQ(figure.curves[i].points.size(), points[i]) << labels[i];
        EXPECT_EQ(std::count(figure.texts.begin(), figure.texts.end(), labels[i]), 1) << labels[i];
    }
    for (const char* tick : {"1/128", "1", "8"})
        EXPECT_EQ(std::count(figure.texts.begin(), figure.texts.end(), tick), 1) << "a log2 axis: " << tick;
    EXPECT_TRUE(std::any_of(figure.texts.begin(), figure.texts.end(), [](const std::string& t) {
        return contains(t, "Entropy: the rate an ideal entropy coder would reach");
    }));

    const std::string csv = read_text(dir.file("all.csv"));
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "technique,setting,parameter,value,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 63);
    // VQ's rate counts its codebook: 2^10 codewords of 16 bytes on 40 000 pixels.
    char vq_row[96];
    // The indices cost 10 bits for each block of 16 pixels, 0.625 bits per pixel. The codebook
    // adds 131072 bits over 40 000 pixels, or 3.2768, so the row must show 3.9018.
    std::snprintf(vq_row, sizeof vq_row, "\nvq,4 x 4 trained on the image (codebook counted),bits,10,%.7g,fixed,",
                  0.625 + 1024.0 * 16 * 8 / 40000);
    // The leading newline ties each match to the start of a line, and the trailing comma keeps a
    // value from matching only the beginning of a longer one. The JPEG row stops before its rate,
    // which is checked in the JPEG test instead.
    for (const std::string& row : {std::string("\npcm,no dither,bits,7,7,fixed,"),
                                  std::string("\njpeg,optimised Huffman tables (K.2),quality,100,"), std::string(vq_row)})
        EXPECT_NE(csv.find(row), std::string::npos) << row;
    // The same rows as the techniques' own tables give.
    ASSERT_EQ(tovtool({"rd", "--technique", "dct", camm200(), "-o", dir.file("dct.csv")}).status, 0);
    const auto dct = rows_of(
        parse_csv(read_text(dir.file("dct.csv")), "setting,step,bits_per_pixel,rate_counts,mse,psnr_db,ssim"),
        "8 x 8 blocks");
    ASSERT_EQ(dct.size(), 8u);
    ASSERT_TRUE(dct[4].ssim);
    char row[200];
    // Rebuilds the line from the parsed doubles with the formats the table uses. So few digits
    // survive the way through a double unchanged, so the text must match exactly. Entry 4 is step
    // 16.
    std::snprintf(row, sizeof row, "\ndct,8 x 8 blocks,step,16,%.7g,entropy,%.4f,%.4f,%.6f\n", dct[4].bits_per_pixel,
                  dct[4].mse, dct[4].psnr, *dct[4].ssim);
    EXPECT_NE(csv.find(row), std::string::npos) << row;

    // Any picture: DPCM's predictor fitted where no table row names it, as
    // with --table fit; a row may still be named.
    write_bytes(dir.file("holiday.TOV"), read_bytes(camm200()));
    auto holiday = tovtool({"rd", "--technique", "all", dir.file("holiday.TOV")});
    ASSERT_EQ(holiday.status, 0) << holiday.err;
    auto fitted = tovtool({"rd", "--technique", "all", "--table", "fit", camm200()});
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_EQ(holiday.out, fitted.out);
    auto named = tovtool({"rd", "--technique", "all", "--table", "camm200", dir.file("holiday.TOV")});
    ASSERT_EQ(named.status, 0) << named.err;
    // With the row named, the renamed copy must give the very table that camm200 gave without
    // --table. This shows that the picture's own name had selected that row.
    EXPECT_EQ(named.out, csv);
}

// --quality ssim draws SSIM up the axis: a lossless point has SSIM 1 and is
// drawn as any other; the table is the same either way.
TEST(Rd, TheQualityAxisIsPsnrOrSsim) {
    TempDir dir;
    // The subband technique is used because its third curve begins with a lossless point, the one
    // case in which the two axes draw a different number of points.
    ASSERT_EQ(tovtool({"rd", "--technique", "subband", camm200(), "-o", dir.file("p.svg")}).status, 0);
    auto result = tovtool({"rd", "--technique", "subband", "--quality", "ssim", camm200(), "-o", dir.file("s.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_text(dir.file("s.csv")), read_text(dir.file("p.csv")));
    const SvgFigure psnr = parse_svg(dir.file("p.svg")), ssim_plot = parse_svg(dir.file("s.svg"));
    EXPECT_TRUE(std::count(psnr.texts.begin(), psnr.texts.end(), "PSNR (dB)"));
    EXPECT_TRUE(std::count(ssim_plot.texts.begin(), ssim_plot.texts.end(), "SSIM"));
    EXPECT_FALSE(std::count(ssim_plot.texts.begin(), ssim_plot.texts.end(), "PSNR (dB)"));
    ASSERT_EQ(ssim_plot.curves.size(), 4u);
    EXPECT_EQ(psnr.curves[2].points.size(), 6u) << "the lossless point is not on the dB scale";
    EXPECT_EQ(ssim_plot.curves[2].points.size(), 7u) << "its SSIM is 1";
    auto refused = tovtool({"rd", "--technique", "pcm", "--quality", "mse", camm200()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "--quality must be psnr or ssim")) << refused.err;
}

// A table that does not fit (each file may hold 200 bytes here) is removed
// again, and the plot is not written.
TEST(Rd, AFailedWriteLeavesNoHalfWrittenTable) {
    TempDir dir;
    // A header and 14 rows need more than the 200 bytes allowed, so the write breaks off partway
    // through the table and not when the file is opened.
    auto result = run_process({TOVTOOL_PATH, "rd", "--technique", "pcm", camm200(), "-o", dir.file("p.svg")}, {},
                              ProcessLimits{200, 60000});
    // The failed write has to come back as an ordinary error with its message, the system's own
    // text for a file over the size limit, and not as a process ended by a signal.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, dir.file("p.csv") + ": cannot write it: File too large")) << result.err;
    EXPECT_FALSE(file_exists(dir.file("p.csv")));
    EXPECT_FALSE(file_exists(dir.file("p.svg")));
}

TEST(Rd, RefusesWrongCommandLines) {
    TempDir dir;
    // Each of these must be recognised from the arguments alone, hence status 2. The missing
    // picture after the loop is a sound command line that fails when the file is opened, hence
    // status 1.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"rd", camm200()}, "--technique is needed"},
        {{"rd", "--technique", "wavelet", camm200()}, "--technique must be pcm, dpcm, subsample, dct, jpeg, subband, vq or all"},
        {{"rd", "--technique", "pcm", camm200(), "-o", dir.file("x.png")}, "-o must name a .svg file"},
        {{"rd", "--technique", "pcm", camm200(), "-o"}, "-o needs a value"},
        {{"rd", "--technique", "pcm", "--table", "lena200", camm200()}, "--table belongs to --technique dpcm"},
        {{"rd", "--technique", "pcm"}, "expected one IMAGE.TOV"},
    };
    for (const auto& [arguments, message] : cases) {
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_TRUE(contains(result.err, message)) << result.err;
    }
    auto missing = tovtool({"rd", "--technique", "pcm", dir.file("missing.TOV"), "-o", dir.file("m.svg")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(contains(missing.err, "missing.TOV: cannot open it")) << missing.err;
    // The picture is opened before the outputs, so a failure there must not leave an empty table.
    EXPECT_FALSE(file_exists(dir.file("m.csv")));
}

// --- import-sequence -------------------------------------------------------------

// A frame whose pixels differ from frame to frame and from place to place.
Bytes frame_pixels(int columns, int rows, int frame) {
    // The value is (37 frame + 11 i + 3) mod 256: pixel 2 of frame 1 is 37 + 22 + 3 = 62. As 11 is
    // odd, values repeat only every 256 pixels, so a shifted row, a wrong crop or swapped frames
    // change the bytes.
    Bytes pixels(std::size_t(columns) * std::size_t(rows));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(frame * 37 + int(i) * 11 + 3);
    return pixels;
}

void write_png(const std::string& path, int columns, int rows, const Bytes& pixels) {
    // QImage pads its rows to a multiple of four bytes, so a row of 6 pixels takes 8. The pixels
    // therefore have to be copied row by row; one copy of the whole block would shift each row
    // after the first.
    QImage image(columns, rows, QImage::Format_Grayscale8);
    for (int r = 0; r < rows; ++r)
        std::memcpy(image.scanLine(r), pixels.data() + std::size_t(r) * std::size_t(columns), std::size_t(columns));
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

void write_pgm(const std::string& path, int columns, int rows, const Bytes& pixels) {
    // The binary PGM header, for example "P5", "6 4" and "255" on separate lines. Exactly one
    // whitespace byte follows the maximum, and the pixels start right after it.
    const std::string head = "P5\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n255\n";
    Bytes bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    write_bytes(path, bytes);
}

// The part of a frame from (x, y), columns x rows.
Bytes cropped(const Bytes& frame, int frame_columns, int x, int y, int columns, int rows) {
    // For "1,2,4,2" in a frame 6 wide the rows are 2 and 3, that is bytes 13 to 16 and 19 to 22.
    // Nothing is checked: the part must lie inside the frame, and a part too wide would quietly
    // take pixels from the next row.
    Bytes part;
    for (int r = y; r < y + rows; ++r)
        part.insert(part.end(), frame.begin() + r * frame_columns + x, frame.begin() + r * frame_columns + x + columns);
    return part;
}

// A sequence file's bytes: the header of one frame's size, then the frames.
Bytes sequence_bytes(int columns, int rows, const std::vector<Bytes>& frames) {
    // The header is given the size of one frame only and no count, so the number of frames follows
    // from the file's length.
    const TovHeader header = tov_header_for({columns, rows});
    Bytes bytes(header.begin(), header.end());
    for (const Bytes& frame : frames) bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

TEST(ImportSequence, NumberedAndListedStills) {
    TempDir dir;
    std::vector<Bytes> frames;
    // Writes each frame twice: as f007.png to f009.png for the numbered pattern, whose numbers
    // deliberately do not start at 0, and as p0.pgm to p2.pgm for the lists.
    for (int f = 0; f < 3; ++f) {
        frames.push_back(frame_pixels(6, 4, f));
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.png", f + 7);
        write_png(dir.file(name), 6, 4, frames.back());
        write_pgm(dir.file("p" + std::to_string(f) + ".pgm"), 6, 4, frames.back());
    }
    const Bytes whole = sequence_bytes(6, 4, frames);
    const std::string pattern = dir.file("f%03d.png");
    struct Case {
        std::vector<std::string> arguments;
        Bytes expected;
    };
    std::vector<Bytes> cut;
    for (const Bytes& frame : frames) cut.push_back(cropped(frame, 6, 1, 2, 4, 2));
    // Listed files are stacked in the order given, not sorted, which the case with p2 before p0
    // shows. The cropped case expects a header of the cropped size, 4 x 2.
    const Case cases[] = {
        {{"--first", "7", "--count", "3", pattern}, whole},
        {{"--first", "7", pattern}, whole},  // up to the first missing number
        {{"--first", "8", "--count", "2", pattern}, sequence_bytes(6, 4, {frames[1], frames[2]})},
        {{dir.file("p0.pgm"), dir.file("p1.pgm"), dir.file("p2.pgm")}, whole},
        {{dir.file("p2.pgm"), dir.file("p0.pgm")}, sequence_bytes(6, 4, {frames[2], frames[0]})},
        {{"--crop", "1,2,4,2", dir.file("p0.pgm"), dir.file("p1.pgm"), dir.file("p2.pgm")}, sequence_bytes(4, 2, cut)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"import-sequence"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The output always comes last on the command line. All cases write to the same file, so
        // each run must replace the previous sequence completely, even when the new one is
        // shorter.
        arguments.push_back(dir.file("seq.TOV"));
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read_bytes(dir.file("seq.TOV")), c.expected) << c.arguments.back();
    }
    EXPECT_EQ(tovtool({"import-sequence", "--first", "7", pattern, dir.file("seq.TOV")}).out,
              dir.file("seq.TOV") + ": 3 frames of 6 x 4\n");
}

TEST(ImportSequence, RefusesStillsItCannotStack) {
    TempDir dir;
    write_pgm(dir.file("a.pgm"), 6, 4, frame_pixels(6, 4, 0));
    write_pgm(dir.file("b.pgm"), 5, 4, frame_pixels(5, 4, 1));
    write_pgm(dir.file("n1.pgm"), 6, 4, frame_pixels(6, 4, 0));
    const std::string out = dir.file("out.TOV");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
        int status;
    };
    // Status 2 is for what the arguments alone show to be wrong, such as an empty crop or two
    // numbers in a pattern. Status 1 is for what only the pictures show: "2,0,5,4" is well formed,
    // but 2 + 5 = 7 exceeds the 6 columns. Without --first the numbering starts at 0, so the
    // message names n0.pgm although n1.pgm exists.
    const Case cases[] = {
        {{dir.file("a.pgm"), dir.file("b.pgm")}, "b.pgm is 5 x 4, but " + dir.file("a.pgm") + ", the first picture, is 6 x 4", 1},
        {{dir.file("a.pgm"), dir.file("gone.pgm")}, "gone.pgm: cannot read the picture", 1},
        {{"--count", "2", dir.file("n%d.pgm"), }, "n0.pgm: cannot read the picture", 1},
        {{"--first", "1", "--count", "2", dir.file("n%d.pgm")}, "n2.pgm: cannot read the picture", 1},
        {{"--crop", "2,0,5,4", dir.file("a.pgm")}, "reaches outside the frames of 6 x 4", 1},
        {{"--crop", "1,1,0,2", dir.file("a.pgm")}, "--crop must be X,Y,W,H", 2},
        {{"--crop", "1,1,2", dir.file("a.pgm")}, "--crop must be X,Y,W,H", 2},
        {{dir.file("n%s.pgm")}, "must hold one number such as %d", 2},
        {{dir.file("n%d%d.pgm")}, "must hold one number such as %d", 2},
        {{"--frames", "2", dir.file("a.pgm")}, "--frames belongs to a .y4m input", 2},
        {{"--first", "2", dir.file("a.pgm"), dir.file("n1.pgm")}, "--first and --count belong to a numbered pattern", 2},
        {{}, "expected the input(s) and OUT.TOV", 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"import-sequence"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back(out);
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, c.status) << c.message;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
        EXPECT_FALSE(file_exists(out)) << c.message << ": no output is left behind";
    }
    // An input named as the output is refused before anything is written.
    const Bytes before = read_bytes(dir.file("n1.pgm"));
    // The output is the second input here. Opening it for writing first would destroy a picture
    // that is still to be read, so the bytes are compared with the copy taken before.
    auto onto_input = tovtool({"import-sequence", dir.file("a.pgm"), dir.file("n1.pgm"), dir.file("n1.pgm")});
    EXPECT_EQ(onto_input.status, 2);
    EXPECT_TRUE(contains(onto_input.err, "OUT.TOV is one of the inputs")) << onto_input.err;
    EXPECT_EQ(read_bytes(dir.file("n1.pgm")), before);
}

// Pictures past Qt's default reader limit (128 MB at 4 bytes a pixel, about
// 5792 x 5792) up to what a TOV file holds, and a clear refusal beyond it.
TEST(ImportLargePictures, ReadsUpToTheTovLimitAndRefusesOnlyBeyondIt) {
    TempDir dir;
    // 6000 x 6000 pixels at 4 bytes are 144 000 000 bytes, just over the reader's default limit of
    // 134 217 728.
    constexpr int side = 6000;
    const Bytes grey = frame_pixels(side, side, 0);
    write_pgm(dir.file("big.pgm"), side, side, grey);
    auto imported = tovtool({"import", dir.file("big.pgm"), dir.file("big.TOV")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(read_bytes(dir.file("big.TOV")), sequence_bytes(side, side, {grey}));
    // Grey pixels are decoded in place: a 32-bit copy alone would take 137 MiB.
    EXPECT_LT(imported.peak_kilobytes, 100 * 1024) << "a grey picture is read without a 32-bit copy";

    auto stacked = tovtool({"import-sequence", dir.file("big.pgm"), dir.file("big.pgm"), dir.file("seq.TOV")});
    ASSERT_EQ(stacked.status, 0) << stacked.err;
    // The size is enough here: the header of 512 bytes and two frames of 36 000 000 bytes each.
    EXPECT_EQ(std::filesystem::file_size(dir.file("seq.TOV")), 512 + 2 * std::uintmax_t(side) * side);

    // Colour goes through a 32-bit image, now allowed as large as the picture needs.
    QImage colour(side, side, QImage::Format_RGB32);
    colour.fill(qRgb(255, 0, 0));
    // Only the bottom row is blue, so the first and the last pixel have different lumas and the
    // test sees both ends of the picture.
    for (int x = 0; x < side; ++x) colour.setPixel(x, side - 1, qRgb(0, 0, 255));
    ASSERT_TRUE(colour.save(QString::fromStdString(dir.file("colour.png")), "PNG"));
    ASSERT_EQ(tovtool({"import", dir.file("colour.png"), dir.file("colour.TOV")}).status, 0);
    auto luma = load_tov_image(dir.file("colour.TOV"));
    ASSERT_TRUE(luma);
    EXPECT_EQ(luma->pixels.front(), 76);  // 0.299 * 255
    EXPECT_EQ(luma->pixels.back(), 29);   // 0.114 * 255

    // Headers that claim more than a TOV file holds; no pixel data follows.
    write_text(dir.file("wide.pgm"), "P5\n40000 100\n255\n");
    write_text(dir.file("tall.pgm"), "P5 # a comment\n100 32768\n255\n");
    QImage narrow(1, 1, QImage::Format_Grayscale8);
    ASSERT_TRUE(narrow.save(QString::fromStdString(dir.file("wide.png")), "PNG"));
    Bytes png = read_bytes(dir.file("wide.png"));
    // The width is a big-endian number at offset 16, after the signature of 8 bytes and the
    // chunk's length and type of 4 bytes each. 0x9C40 is 40000. The rest of the file still
    // describes a single pixel, so the size has to be judged from the header before any decoding.
    png[16] = 0x00, png[17] = 0x00, png[18] = 0x9C, png[19] = 0x40;  // IHDR width 40000
    write_bytes(dir.file("wide.png"), png);
    const std::pair<std::string, std::string> refused[] = {
        {"wide.pgm", "wide.pgm: the picture is 40000 x 100 pixels; a TOV file holds at most 32767 columns and 32767 rows"},
        {"tall.pgm", "tall.pgm: the picture is 100 x 32768 pixels"},
        {"wide.png", "wide.png: the picture is 40000 x 1 pixels"},
    };
    for (const auto& [name, message] : refused) {
        // Both commands read stills, so both must give the same refusal. The reader's own "Unable
        // to read" must not replace it.
        for (const char* command : {"import", "import-sequence"}) {
            auto result = tovtool({command, dir.file(name), dir.file("out.TOV")});
            EXPECT_EQ(result.status, 1) << command << " " << name;
            EXPECT_TRUE(contains(result.err, message)) << result.err;
            EXPECT_FALSE(contains(result.err, "Unable to read")) << result.err;
            EXPECT_FALSE(file_exists(dir.file("out.TOV")));
        }
    }
}

// A YUV4MPEG2 stream: the header's parameters, then per frame a FRAME line,
// the luma plane and `chroma` bytes that must be skipped.
std::string y4m_text(const std::string& parameters, const std::vector<Bytes>& luma, std::size_t chroma,
                     const std::string& frame_parameters = "") {
    // The parameters are copied in as they are, so a caller can also build faulty headers. The
    // chroma bytes count both planes of one frame; their constant filler would stand out in the
    // result if it were taken for luma or not skipped in full.
    std::string text = "YUV4MPEG2 " + parameters + "\n";
    for (const Bytes& frame : luma) {
        text += "FRAME" + frame_parameters + "\n";
        text.append(frame.begin(), frame.end());
        text.append(chroma, '\xEE');
    }
    return text;
}

TEST(ImportSequence, TakesTheLumaOfEveryYuv4mpegColourSpace) {
    TempDir dir;
    // Odd sides make the rounding matter. Halved chroma planes round up, 5 x 3 giving 3 x 2 per
    // plane and 12 bytes in all. Rounding down would skip only 4, and the next FRAME line would be
    // looked for in the wrong place.
    const std::vector<Bytes> luma = {frame_pixels(5, 3, 0), frame_pixels(5, 3, 1), frame_pixels(5, 3, 2)};
    // Chroma bytes of a 5 x 3 frame: both planes, of 3 x 2, 3 x 3 or 5 x 3 samples.
    const std::pair<const char*, std::size_t> spaces[] = {
        {"C420jpeg", 12}, {"C420paldv", 12}, {"C420", 12}, {"C420mpeg2", 12},
        {"C422", 18},     {"C444", 30},      {"Cmono", 0}, {"", 12},  // no C: 4:2:0
    };
    for (const auto& [space, chroma] : spaces) {
        // The extra parameters must be passed over: XYSCSS=420JPEG is an X comment and not the
        // colour space, and the FRAME line carries parameters of its own. Without a C parameter
        // the header has two blanks in a row, which must not upset the reader.
        write_text(dir.file("in.y4m"), y4m_text(std::string("W5 H3 F25:1 Ip A1:1 ") + space + " XYSCSS=420JPEG", luma,
                                                chroma, " Ip XFRAME=1"));
        auto result = tovtool({"import-sequence", dir.file("in.y4m"), dir.file("seq.TOV")});
        ASSERT_EQ(result.status, 0) << space << ": " << result.err;
        EXPECT_EQ(read_bytes(dir.file("seq.TOV")), sequence_bytes(5, 3, luma)) << space;
    }

    // The height stands before the width here, so parameters are to be found by their letter and
    // not by position. Two of the three frames are taken, and the crop reaches the bottom row, 1 +
    // 2 = 3.
    write_text(dir.file("mono.y4m"), y4m_text("C420mpeg2 H3 W5", luma, 12));
    ASSERT_EQ(tovtool({"import-sequence", "--frames", "2", "--crop", "1,1,3,2", dir.file("mono.y4m"),
                       dir.file("part.TOV")}).status, 0);
    EXPECT_EQ(read_bytes(dir.file("part.TOV")),
              sequence_bytes(3, 2, {cropped(luma[0], 5, 1, 1, 3, 2), cropped(luma[1], 5, 1, 1, 3, 2)}));
}

TEST(ImportSequence, CropsFramesWiderThanATovFile) {
    TempDir dir;
    const Bytes wide = frame_pixels(40000, 2, 0);
    write_text(dir.file("wide.y4m"), y4m_text("W40000 H2 Cmono", {wide}, 0));
    auto refused = tovtool({"import-sequence", dir.file("wide.y4m"), dir.file("w.TOV")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "the frames are 40000 x 2")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "--crop")) << refused.err;
    EXPECT_FALSE(file_exists(dir.file("w.TOV")));

    // The crop takes the last ten columns, 39990 + 10 = 40000. The size limit therefore applies to
    // what is written, not to the frames read, and the offset itself may be larger than 32767.
    auto cut = tovtool({"import-sequence", "--crop", "39990,0,10,2", dir.file("wide.y4m"), dir.file("w.TOV")});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(read_bytes(dir.file("w.TOV")), sequence_bytes(10, 2, {cropped(wide, 40000, 39990, 0, 10, 2)}));
}

TEST(ImportSequence, RefusesBrokenYuv4mpegStreams) {
    TempDir dir;
    const std::vector<Bytes> luma = {frame_pixels(4, 2, 0), frame_pixels(4, 2, 1)};
    // A 4 x 2 frame in 4:2:0 has 8 luma and 4 chroma bytes. Cutting 3 bytes leaves the second
    // frame's luma whole and only its chroma short, which must still be refused. The messages
    // count frames from 0.
    std::string cut_short = y4m_text("W4 H2 C420", luma, 4);
    cut_short.resize(cut_short.size() - 3);
    std::string no_frame_line = y4m_text("W4 H2 Cmono", luma, 0);
    // rfind picks the last FRAME line, so the first frame is good and the fault shows only after a
    // frame has been read.
    no_frame_line.replace(no_frame_line.rfind("FRAME"), 5, "FRAMX");
    const std::pair<std::string, std::string> streams[] = {
        {"YUV4MPEG3 W4 H2\n", "not a YUV4MPEG2 stream"},
        {"P5\n4 2\n255\n", "not a YUV4MPEG2 stream"},
        {y4m_text("W4 H2 C420p10", luma, 8), "the colour space C420p10 is not supported"},
        {y4m_text("W4 H2 C444alpha", luma, 24), "the colour space C444alpha is not supported"},
        {y4m_text("W4 C420", luma, 4), "the header gives no frame width (W) or height (H)"},
        {y4m_text("W4 H-2 C420", luma, 4), "the header's H-2 is no frame height"},
        {"YUV4MPEG2 W4 H2\n", "the stream holds no frames"},
        {cut_short, "the file ends inside frame 1"},
        {no_frame_line, "frame 1 does not begin with a 'FRAME' line"},
    };
    for (const auto& [text, message] : streams) {
        write_text(dir.file("bad.y4m"), text);
        auto result = tovtool({"import-sequence", dir.file("bad.y4m"), dir.file("out.TOV")});
        EXPECT_EQ(result.status, 1) << message;
        EXPECT_TRUE(contains(result.err, "bad.y4m: " + message)) << result.err;
        // Some of these streams fail after a valid first frame, so an output already begun has to
        // be removed again.
        EXPECT_FALSE(file_exists(dir.file("out.TOV"))) << message;
    }
    write_text(dir.file("two.y4m"), y4m_text("W4 H2 Cmono", luma, 0));
    auto too_few = tovtool({"import-sequence", "--frames", "3", dir.file("two.y4m"), dir.file("out.TOV")});
    EXPECT_EQ(too_few.status, 1);
    EXPECT_TRUE(contains(too_few.err, "holds 2 frames, fewer than --frames 3")) << too_few.err;
    auto missing = tovtool({"import-sequence", dir.file("gone.y4m"), dir.file("out.TOV")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(contains(missing.err, "gone.y4m: cannot open it")) << missing.err;
    EXPECT_FALSE(file_exists(dir.file("out.TOV")));
}

TEST(ImportSequence, FeedsTheVectorSearch) {
    TempDir dir;
    // A texture that moves one pixel to the right per frame, in 4:2:0.
    std::vector<Bytes> luma;
    for (int f = 0; f < 3; ++f) {
        Bytes frame(32 * 32);
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c) {
                // Pixel (r, c) of frame f depends on c - f and r only, so it equals pixel (r, c -
                // 1) of the frame before. The motion is exact at every pixel except in the left
                // column, where new texture enters.
                const int x = c - f;
                frame[std::size_t(r * 32 + c)] = std::uint8_t((x * x * 7 + r * r * 3 + x * r * 5) & 0xFF);
            }
        luma.push_back(frame);
    }
    write_text(dir.file("moving.y4m"), y4m_text("W32 H32 F30:1 C420jpeg", luma, 2 * 16 * 16));
    ASSERT_EQ(tovtool({"import-sequence", dir.file("moving.y4m"), dir.file("moving.TOV")}).status, 0);
    // A range of 2 includes the true motion of one pixel, so a brute-force search can find it.
    auto search = tovtool({"vectors", "--method", "brute", "--range", "2", "--block", "8", dir.file("moving.TOV"),
                           dir.file("vectors.TOV")});
    ASSERT_EQ(search.status, 0) << search.err;

    auto vectors = tov_open(dir.file("vectors.TOV"));
    ASSERT_TRUE(vectors);
    EXPECT_EQ(tov_columns(*vectors), 4);    // 32 / 8 block columns
    EXPECT_EQ(tov_rows(*vectors), 2 * 4 * 2);  // both components of 4 block rows, 2 steps
    std::istringstream lines(search.out);
    std::string line;
    std::getline(lines, line);  // the heading
    int steps = 0, step = 0;
    double zero = 0, found = 0;
    // Each line holds the step, the error without motion and the error with the vectors found. The
    // loop ends at the first line that does not hold three numbers.
    for (; lines >> step >> zero >> found; ++steps)
        EXPECT_LT(found, zero) << "the vectors follow the motion in step " << step;
    // Three frames make two steps. Without this check, output that the loop cannot read would pass
    // with no comparison made.
    EXPECT_EQ(steps, 2);
}

TEST(TeachingTools, HaveHelp) {
    auto overview = tovtool({"--help"});
    for (const char* name : {"compare", "stats", "rd", "import-sequence"}) {
        // The blanks around the name belong to the check: they tie it to its entry in the list, so
        // that "rd" is not found inside another word.
        EXPECT_TRUE(contains(overview.out, std::string("  ") + name + " ")) << name;
        auto help = tovtool({name, "--help"});
        EXPECT_EQ(help.status, 0) << name;
        // Searching backwards from position 0 can match only at the very start, so the usage line
        // has to be the first thing printed.
        EXPECT_EQ(help.out.rfind(std::string("usage: tovtool ") + name, 0), 0u) << help.out;
    }
}

}  // namespace
