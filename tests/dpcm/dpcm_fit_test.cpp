#include "dpcm_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dpcm_code.h"
#include "image_metrics.h"
#include "tov_file.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

std::array<double, 4> as_array(const DpcmCoefficients& c) { return {c.left, c.up, c.up_left, c.up_right}; }

// The fit as its definition reads, computed another way: means in double,
// the normal equations solved by Cholesky factorisation in double.
struct PlainFit {
    std::array<double, 4> coefficients{};  // unrounded, L, U, UL, UR
    double mean_square = 0;                 // E[x^2]
};

PlainFit plain_fit(const Pixels& p, int columns, int rows, int model) {
    const int n = model + 1;
    double a[4][4] = {}, b[4] = {}, xx = 0;
    double count = 0;
    for (int y = 1; y < rows; ++y) {
        for (int x = 1; x < columns - 1; ++x) {
            const int at = y * columns + x;
            const double v[4] = {double(p[std::size_t(at - 1)]), double(p[std::size_t(at - columns)]),
                                 double(p[std::size_t(at - columns - 1)]), double(p[std::size_t(at - columns + 1)])};
            for (int i = 0; i < n; ++i) {
                b[i] += p[std::size_t(at)] * v[i];
                for (int j = 0; j < n; ++j) a[i][j] += v[i] * v[j];
            }
            xx += double(p[std::size_t(at)]) * p[std::size_t(at)];
            ++count;
        }
    }
    double l[4][4] = {};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double s = a[i][j] / count;
            for (int k = 0; k < j; ++k) s -= l[i][k] * l[j][k];
            l[i][j] = i == j ? std::sqrt(s) : s / l[j][j];
        }
    }
    double z[4] = {};
    for (int i = 0; i < n; ++i) {
        double s = b[i] / count;
        for (int k = 0; k < i; ++k) s -= l[i][k] * z[k];
        z[i] = s / l[i][i];
    }
    PlainFit fit;
    for (int i = n - 1; i >= 0; --i) {
        double s = z[i];
        for (int k = i + 1; k < n; ++k) s -= l[k][i] * fit.coefficients[std::size_t(k)];
        fit.coefficients[std::size_t(i)] = s / l[i][i];
    }
    fit.mean_square = xx / count;
    return fit;
}

// v by its definition: the mean squared error of the given coefficients.
double mean_squared_error(const Pixels& p, int columns, int rows, const std::array<double, 4>& c) {
    double sum = 0, count = 0;
    for (int y = 1; y < rows; ++y) {
        for (int x = 1; x < columns - 1; ++x) {
            const int at = y * columns + x;
            const double e = p[std::size_t(at)] - c[0] * p[std::size_t(at - 1)] - c[1] * p[std::size_t(at - columns)] -
                             c[2] * p[std::size_t(at - columns - 1)] - c[3] * p[std::size_t(at - columns + 1)];
            sum += e * e;
            ++count;
        }
    }
    return sum / count;
}

DpcmPredictionRow fit(const Pixels& p, int columns, int rows, int model) {
    auto row = dpcm_fit_row({p, columns, rows}, model);
    EXPECT_TRUE(row) << row.error();
    return row ? *row : DpcmPredictionRow{};
}

TEST(DpcmFit, TinyPicturesWorkedByHand) {
    // 3 x 2: one pixel (x = 2) has its four neighbours inside; its left is 3.
    // c_L = 2 * 3 / 3^2 = 0.6667 -> 0.667, v = (2 - 0.667 * 3)^2 = 0.000001.
    const DpcmPredictionRow one = fit({9, 9, 9, 3, 2, 9}, 3, 2, 0);
    EXPECT_EQ(one.coefficients.left, 0.667);
    EXPECT_EQ(one.variance, 0.000001);

    // 4 x 2, row 0 = 5 1 3 7, row 1 = 1 2 2 8: pixels 2 (L 1, U 1) and 2 (L 2, U 3).
    const Pixels four = {5, 1, 3, 7, 1, 2, 2, 8};
    // Model 0: c_L = (2*1 + 2*2) / (1 + 4) = 1.2; v = ((2 - 1.2)^2 + (2 - 2.4)^2) / 2 = 0.4.
    const DpcmPredictionRow left = fit(four, 4, 2, 0);
    EXPECT_EQ(as_array(left.coefficients), (std::array<double, 4>{1.2, 0, 0, 0}));
    EXPECT_EQ(left.variance, 0.4);
    // Model 1: c_L + c_U = 2 and 2 c_L + 3 c_U = 2 give c_L = 4, c_U = -2, exactly.
    const DpcmPredictionRow two = fit(four, 4, 2, 1);
    EXPECT_EQ(as_array(two.coefficients), (std::array<double, 4>{4, -2, 0, 0}));
    EXPECT_EQ(two.variance, 0.0);

    for (const auto& [columns, rows] : {std::pair{2, 5}, std::pair{5, 1}, std::pair{0, 0}}) {
        auto refused = dpcm_fit_row({Pixels(std::size_t(columns * rows), 7), columns, rows}, 3);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("no pixel with all four neighbours"), std::string::npos) << refused.error();
    }
}

TEST(DpcmFit, GivesBackTheCoefficientsAPictureWasMadeWith) {
    // f(row) + g(column) is predicted exactly by L + U - UL; the neighbours
    // are otherwise independent, so models 2 and 3 must find just that.
    constexpr int columns = 23, rows = 17;
    Pixels planar(columns * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) planar[std::size_t(y * columns + x)] = std::uint8_t((y * y * 7) % 61 + (x * 13 + x * x) % 97);
    for (int model : {2, 3}) {
        const DpcmPredictionRow row = fit(planar, columns, rows, model);
        EXPECT_EQ(as_array(row.coefficients), (std::array<double, 4>{1, 1, -1, 0})) << model;
        EXPECT_EQ(row.variance, 0.0) << model;
    }

    // Rows of one grey each: the left neighbour is the pixel, and up, up-left
    // and up-right are one and the same, so the system is singular; the
    // neighbours that add nothing keep 0.
    Pixels striped(columns * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) striped[std::size_t(y * columns + x)] = std::uint8_t(40 + (y * 37) % 200);
    const DpcmPredictionRow stripes = fit(striped, columns, rows, 3);
    EXPECT_EQ(as_array(stripes.coefficients), (std::array<double, 4>{1, 0, 0, 0}));
    EXPECT_EQ(stripes.variance, 0.0);

    for (std::uint8_t grey : {0, 200}) {
        const Pixels flat(columns * rows, grey);
        for (int model = 0; model < 4; ++model) {
            const DpcmPredictionRow row = fit(flat, columns, rows, model);
            EXPECT_EQ(row.variance, 0.0);
            EXPECT_EQ(row.coefficients.left + row.coefficients.up + row.coefficients.up_left + row.coefficients.up_right,
                      grey ? 1.0 : 0.0);
            // A row of variance 0 scales the quantiser to nothing: the coder
            // rebuilds the flat picture from the prediction alone.
            RandomSource random;
            auto coded = dpcm_code({flat, columns, rows}, {3, 0, model, row.coefficients, row.variance, 0.0}, random);
            ASSERT_TRUE(coded);
            EXPECT_EQ(coded->decoded, flat);
        }
    }
}

TEST(DpcmFit, MatchesTheDefinitionOnTheTestImages) {
    for (std::string_view name : dpcm_image_names) {
        auto image = load_tov_image(std::string(DATA_DIR) + "/" + std::string(name) + ".TOV");
        ASSERT_TRUE(image) << name;
        const int columns = image->size.columns, rows = image->size.rows;
        for (int model = 0; model < 4; ++model) {
            const DpcmPredictionRow row = fit(image->pixels, columns, rows, model);
            const PlainFit plain = plain_fit(image->pixels, columns, rows, model);
            const auto c = as_array(row.coefficients);
            for (int i = 0; i < 4; ++i) {
                // Each coefficient is the plain solution to the nearest thousandth.
                EXPECT_NEAR(c[std::size_t(i)], plain.coefficients[std::size_t(i)], 0.0005 + 1e-9) << name << " " << model;
                EXPECT_EQ(std::round(c[std::size_t(i)] * 1000), c[std::size_t(i)] * 1000) << name << " " << model;
                if (i > model) {
                    EXPECT_EQ(c[std::size_t(i)], 0.0) << "a neighbour the model does not use";
                }
            }
            EXPECT_NEAR(row.variance, mean_squared_error(image->pixels, columns, rows, c), 5e-7 + 1e-9) << name;
            EXPECT_EQ(std::round(row.variance * 1e6), row.variance * 1e6) << name;
            EXPECT_LT(row.variance, plain.mean_square) << "prediction beats predicting 0";
        }
    }
}

// The DPCM help's table of fitted rows states what the images give: its
// coefficients, variances and both 3-bit PSNRs are computed again here.
TEST(DpcmFit, TheHelpsFiguresAreWhatTheImagesGive) {
    std::ifstream file(std::string(DATA_DIR) + "/../docs/help/530.html");
    ASSERT_TRUE(file);
    std::stringstream whole;
    whole << file.rdbuf();
    const std::string help = whole.str();
    const auto start = help.find("<table id=\"fit\"");
    ASSERT_NE(start, std::string::npos);
    const std::string table = help.substr(start, help.find("</table>", start) - start);
    const std::string names[] = {"Camman", "Zone", "Astronaut", "Coffee", "Cat"};
    auto text = [](double value, const char* format) {
        char out[32];
        std::snprintf(out, sizeof out, format, value);
        std::string s = out;
        return s[0] == '-' ? "&minus;" + s.substr(1) : s;
    };
    for (int image = 0; image < dpcm_image_count; ++image) {
        auto tov = load_tov_image(std::string(DATA_DIR) + "/" + std::string(dpcm_image_names[std::size_t(image)]) + ".TOV");
        ASSERT_TRUE(tov);
        const int columns = tov->size.columns, rows = tov->size.rows;
        for (int model = 0; model < 4; ++model) {
            const DpcmPredictionRow fitted = fit(tov->pixels, columns, rows, model);
            auto psnr = [&](const DpcmPredictionRow& row) {
                RandomSource random;
                auto coded = dpcm_code(tov->view(), {3, 0, model, row.coefficients, row.variance, 0.0}, random);
                EXPECT_TRUE(coded);
                return coded ? psnr_db(tov->pixels, coded->decoded) : 0.0;
            };
            const auto c = as_array(fitted.coefficients);
            std::string expected = "<tr><td>" + names[image] + "</td><td>" + std::to_string(model) + "</td>";
            for (double value : c) expected += "<td>" + text(value, "%g") + "</td>";
            expected += "<td>" + text(fitted.variance, "%.2f") + "</td><td>" +
                        text(psnr(dpcm_table_row(image, model)), "%.2f") + "</td><td>" + text(psnr(fitted), "%.2f") +
                        "</td></tr>";
            EXPECT_NE(table.find(expected), std::string::npos) << expected;
        }
    }
}

}  // namespace
