/*
 * Holds the DPCM coder's constants and hands them out by reference, value or span. The quantisers'
 * listed halves are mirrored by whole_table into full arrays during compilation, and `tables`
 * lists spans over those arrays, so no table is built at run time and what the look-ups return
 * stays valid for the whole program. Prediction rows are fetched by image and model without a
 * range check, while the quantiser look-ups answer an unsuitable count or position with an empty
 * span. ScaledQuantiser takes such a span and multiplies it by sigma.
 */
#include "dpcm_tables.h"

namespace {

// Rows by image, then model; in the order c_UL, c_U, c_UR, c_L, then v.
constexpr DpcmPredictionRow prediction[dpcm_image_count][dpcm_model_count] = {
    {{{0, 0, 0, 0.923}, 727.175781},
     {{0, 0.644, 0, 0.341}, 348.711426},
     {{-0.41, 0.785, 0, 0.606}, 289.953857},
     {{-0.397, 0.647, 0.143, 0.598}, 275.22644}},
    {{{0, 0, 0, 0.224}, 7780.355469},
     {{0, 0.214, 0, 0.214}, 7407.535156},
     {{-0.051, 0.225, 0, 0.225}, 7388.177246},
     {{-0.051, 0.225, -0.001, 0.225}, 7388.170898}},
    {{{0, 0, 0, 0.919}, 433.948242},
     {{0, 0.699, 0, 0.28}, 208.938721},
     {{-0.332, 0.792, 0, 0.512}, 185.882568},
     {{-0.273, 0.545, 0.229, 0.493}, 164.06427}},
    {{{0, 0, 0, 0.942}, 410.402344},
     {{0, 0.628, 0, 0.367}, 176.079834},
     {{-0.606, 0.851, 0, 0.748}, 111.431885},
     {{-0.586, 0.795, 0.044, 0.743}, 110.76059}},
    {{{0, 0, 0, 0.865}, 450.50354},
     {{0, 0.28, 0, 0.667}, 380.746429},
     {{-0.117, 0.358, 0, 0.7}, 375.517426},
     {{-0.1, 0.261, 0.107, 0.686}, 370.568726}},
};

// The non-negative halves as listed: the levels from the middle up, and the
// thresholds above the middle (an even table starts them with its 0).
constexpr double levels_2[] = {0.70710677};
// The 0 of an even table parts its two innermost levels. ScaledQuantiser::index counts thresholds
// at or below the error, so an error of exactly 0 goes up: here to index 1, level +0.70710677.
constexpr double thresholds_2[] = {0};
constexpr double levels_3[] = {0, 1.41420817};
constexpr double thresholds_3[] = {0.70710409};
constexpr double levels_4[] = {0.41977403, 1.83403182};
constexpr double thresholds_4[] = {0, 1.12690294};
constexpr double levels_7[] = {0, 0.59955388, 1.43906486, 2.85335636};
constexpr double thresholds_7[] = {0.29977694, 1.0193094, 2.14621067};
constexpr double levels_8[] = {0.23340924, 0.83299017, 1.67252767, 3.08677959};
constexpr double thresholds_8[] = {0, 0.53319973, 1.25275898, 2.37965369};
// The gaps between levels widen outwards, from 0.278 at the middle to 1.414 at the end: the fine
// steps serve the small errors, which a Laplacian density makes frequent.
constexpr double levels_15[] = {0, 0.27803621, 0.59860343, 0.97752392, 1.44104183, 2.03776169, 2.87522864, 4.28876925};
constexpr double thresholds_15[] = {0.1390181, 0.43831983, 0.7880637, 1.20928288, 1.73940182, 2.45649529, 3.58199906};
constexpr double levels_16[] = {0.12918866, 0.42266583, 0.76056403, 1.15750194,
                                1.63837278, 2.25040841, 3.09988618, 4.52156925};
constexpr double thresholds_16[] = {0, 0.27592725, 0.59161496, 0.95903301, 1.39793742, 1.94439065, 2.67514729, 3.81072783};
constexpr double levels_31[] = {0,          0.15910387, 0.3299689,  0.51338184, 0.71035033, 0.92224896,
                                1.15103734, 1.39957201, 1.67208266, 1.97494686, 2.31792545, 2.71652269,
                                3.19699407, 3.80847549, 4.66078806, 6.1046381};
constexpr double thresholds_31[] = {0.07955194, 0.24453638, 0.42167538, 0.61186612, 0.81629968,
                                    1.03664315, 1.27530468, 1.5358274,  1.82351482, 2.14643621,
                                    2.51722407, 2.9567585,  3.5027349,  4.23463202, 5.38271332};
constexpr double levels_32[] = {0.08821994, 0.27953434, 0.48600563, 0.7079109,  0.94562989, 1.19978416,
                                1.47149086, 1.76269877, 2.07669687, 2.41891122, 2.79826212, 3.2295332,
                                3.73838115, 4.37293911, 5.24278545, 6.70297623};
constexpr double thresholds_32[] = {0,          0.18387714, 0.38277,    0.59695828, 0.82677042, 1.07270706,
                                    1.33563757, 1.61709487, 1.91969788, 2.24780416, 2.60858679, 3.01389766,
                                    3.48395729, 4.05566025, 4.80786228, 5.97288084};
constexpr double levels_63[] = {0,          0.09443197, 0.19291414, 0.29546353, 0.40208733, 0.51279008, 0.62757176,
                                0.74643075, 0.86937994, 0.99643409, 1.1276288,  1.26302052, 1.40271187, 1.5468359,
                                1.69558227, 1.84922624, 2.00811148, 2.1727283,  2.34375286, 2.52212429, 2.70911574,
                                2.90664887, 3.11740208, 3.34533739, 3.59619141, 3.8783524,  4.20442295, 4.59436798,
                                5.08317423, 5.74044847, 6.77273512, 8.98028946};
constexpr double thresholds_63[] = {0.04721599, 0.14367306, 0.24418885, 0.34877545, 0.45743871, 0.57018095,
                                    0.68700129, 0.80790538, 0.93290704, 1.06203151, 1.19532466, 1.33286619,
                                    1.47477388, 1.62120914, 1.77240431, 1.92866886, 2.09042001, 2.2582407,
                                    2.43293858, 2.61562014, 2.80788231, 3.01202559, 3.23136973, 3.4707644,
                                    3.73727202, 4.04138756, 4.39939547, 4.83877134, 5.41181135, 6.2565918,
                                    7.87651253};
constexpr double levels_64[] = {0.05159621, 0.15982096, 0.27308035, 0.3913556,  0.51460934, 0.64278239, 0.77579671,
                                0.91355306, 1.05593204, 1.20277715, 1.35391045, 1.50909817, 1.66806567, 1.83043563,
                                1.99579358, 2.16360307, 2.33326983, 2.5042057,  2.67594528, 2.84828496, 3.02165794,
                                3.19744539, 3.3783834,  3.56904578, 3.77637243, 4.01042891, 4.28551722, 4.62271404,
                                5.05594444, 5.64929724, 6.5489316,  8.27512264};
// The smallest gap between thresholds sets CellQuantiser's cell width. Here it is 0.1057, next to
// the 0, so a cell is 0.0529 wide and the range from -7.412 to 7.412 takes 284 cells, whatever
// sigma is, as it scales both.
constexpr double thresholds_64[] = {0,          0.10570858, 0.21645066, 0.33221799, 0.45298249, 0.57869589,
                                    0.70928955, 0.84467489, 0.98474258, 1.1293546,  1.2783438,  1.43150437,
                                    1.58858192, 1.74925065, 1.91311467, 2.07969832, 2.24843645, 2.41873789,
                                    2.59007549, 2.76211524, 2.93497157, 3.10955167, 3.28791451, 3.47371459,
                                    3.67270923, 3.89340067, 4.14797306, 4.45411587, 4.83932924, 5.35262108,
                                    6.09911442, 7.41202736};

// A whole table from its non-negative half.
template <int L, std::size_t LevelCount, std::size_t ThresholdCount>
constexpr std::array<DpcmLevel, L> whole_table(const double (&levels)[LevelCount],
                                               const double (&thresholds)[ThresholdCount]) {
    // An odd table has one level more than thresholds in its half (15: 8 and 7), an even one as
    // many of each (16: 8 and 8). A number left out or added stops the compilation instead of
    // shifting the indices below.
    static_assert(LevelCount == (L + 1) / 2 && ThresholdCount == L / 2);
    std::array<DpcmLevel, L> table{};
    // Fills outwards from the middle. For L = 7, i = 0 writes entry 3 twice, and i = 1 writes
    // entries 2 and 4.
    for (std::size_t i = 0; i < LevelCount; ++i) {
        table[LevelCount - 1 - i].level = -levels[i];
        table[L - LevelCount + i].level = levels[i];  // after its mirror: the middle level of an odd table is +0
    }
    // For L = 7 the three thresholds go to entries 4, 5 and 6, their negatives to 3, 2 and 1;
    // level 0 at entry 3 thus covers -0.2998 up to 0.2998.
    for (std::size_t i = 0; i < ThresholdCount; ++i) {
        const std::size_t k = L - ThresholdCount + i;  // t_k, k above the middle
        table[k].threshold = thresholds[i];
        // In an even table the middle threshold is its own mirror (L = 4: k = 2), and the test
        // keeps its 0 from being overwritten with -0.
        if (L - k != k) table[L - k].threshold = -thresholds[i];
    }
    // The mirrored writes stop at entry 1, as k is at most L - 1. ScaledQuantiser puts -infinity
    // in this place.
    table[0].threshold = 0;
    return table;
}

constexpr auto table_2 = whole_table<2>(levels_2, thresholds_2);
constexpr auto table_3 = whole_table<3>(levels_3, thresholds_3);
constexpr auto table_4 = whole_table<4>(levels_4, thresholds_4);
constexpr auto table_7 = whole_table<7>(levels_7, thresholds_7);
constexpr auto table_8 = whole_table<8>(levels_8, thresholds_8);
constexpr auto table_15 = whole_table<15>(levels_15, thresholds_15);
constexpr auto table_16 = whole_table<16>(levels_16, thresholds_16);
constexpr auto table_31 = whole_table<31>(levels_31, thresholds_31);
constexpr auto table_32 = whole_table<32>(levels_32, thresholds_32);
constexpr auto table_63 = whole_table<63>(levels_63, thresholds_63);
// 64 levels fill dpcm_max_levels. ScaledQuantiser copies no entry past index 63 and its search
// cannot return more, so a larger table needs that constant raised as well.
constexpr auto table_64 = whole_table<64>(levels_64, thresholds_64);

// The order is part of the interface: dpcm_quantiser_table_at indexes it directly. Each span
// carries its table's length, by which dpcm_quantiser_table finds it.
constexpr std::span<const DpcmLevel> tables[11] = {table_2,  table_3,  table_4,  table_7,  table_8, table_15,
                                                   table_16, table_31, table_32, table_63, table_64};

}  // namespace

// The caller must keep image within 0..4 and model within 0..3 here and in the two functions
// below; the indices go straight into the array.
const DpcmPredictionRow& dpcm_table_row(int image, int model) { return prediction[image][model]; }
const DpcmCoefficients& dpcm_coefficients(int image, int model) { return prediction[image][model].coefficients; }
double dpcm_error_variance(int image, int model) { return prediction[image][model].variance; }

std::span<const DpcmLevel> dpcm_quantiser_table(int levels) {
    for (const auto& table : tables)
        if (int(table.size()) == levels) return table;
    // Any other count, 0 and negative ones included, ends here. Test for the empty span before
    // building a ScaledQuantiser, which reads entry levels - 1.
    return {};
}

// Three bits with f = 1 give position 2 * 3 - 2 - 1 = 3, the table of 7 levels; one bit with f = 1
// gives -1 and so an empty span.
std::span<const DpcmLevel> dpcm_quantiser_table_at(int position) {
    if (position < 0 || position >= 11) return {};
    return tables[position];
}
