// Our 9/7 analysis against PyWavelets' bior4.4 (the CDF 9/7 pair as
// filters, not lifting steps), one level of a long signal, on the interior
// where the boundary rules do not matter. pywt.dwt in periodization mode
// lines up with our bands sample for sample; its filters are normalised to
// sqrt(2) at DC where ours give unit low-band gain, and its high band has the
// opposite sign, so ours are cA / sqrt(2) and -sqrt(2) cD.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "coder_paths.h"
#include "subband.h"
#include "test_support.h"

namespace {

bool have_pywt() { return std::string(PYWT_PYTHON) != ""; }

// cA then cD, one value a line, to the last bit.
constexpr const char* pywt_script = R"(
import sys, pywt
x = [float(v) for v in open(sys.argv[1]).read().split()]
cA, cD = pywt.dwt(x, 'bior4.4', mode='periodization')
print('\n'.join(repr(float(v)) for v in list(cA) + list(cD)))
)";

TEST(Subband97Oracle, AnalysisMatchesPyWaveletsBior44OnTheInterior) {
    if (!have_pywt())
        GTEST_SKIP() << "no Python interpreter with PyWavelets (Debian: python3-pywt, for /usr/bin/python3): "
                        "the 9/7 analysis is not judged against it";
    constexpr int n = 512;
    std::mt19937 random(44);
    std::uniform_real_distribution<double> value(-128.0, 128.0);
    std::vector<double> signal(n);
    std::ostringstream text;
    text.precision(17);
    for (double& v : signal) {
        v = value(random);
        text << v << "\n";
    }
    TempDir dir;
    write_text(dir.file("signal.txt"), text.str());
    const ProcessResult run = run_process({PYWT_PYTHON, "-c", pywt_script, dir.file("signal.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<double> oracle;
    for (double v; lines >> v;) oracle.push_back(v);
    ASSERT_EQ(oracle.size(), std::size_t(n));

    on_both_paths([&] {
        std::vector<double> y = signal;
        subband_forward_97(y);
        const int half = n / 2;
        // Four lifting steps reach four samples each way: 16 band samples
        // keep well clear of either end's extension.
        for (int i = 16; i < half - 16; ++i) {
            const double low = oracle[std::size_t(i)] / std::sqrt(2.0);
            const double high = -std::sqrt(2.0) * oracle[std::size_t(half + i)];
            EXPECT_NEAR(y[std::size_t(i)], low, 1e-9 * (1.0 + std::fabs(low))) << "low band at " << i;
            EXPECT_NEAR(y[std::size_t(half + i)], high, 1e-9 * (1.0 + std::fabs(high))) << "high band at " << i;
        }
    });
}

}  // namespace
