// LBG's training distortion against scikit-learn's k-means (n_init = 10) on
// the 4 x 4 vectors of the test images: a split or a refinement gone wrong
// leaves LBG far behind k-means' best of ten starts, a sound one within a
// few per cent. The measure is the same for both: the sum over the training
// set of the squared distance to the nearest codeword (k-means' inertia).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tov_file.h"
#include "vq.h"

namespace {

bool have_sklearn() { return std::string(SKLEARN_PYTHON) != ""; }

const char* const image_names[] = {"camm200", "zone200", "lena200", "clown200", "baboon"};
const int sizes[] = {16, 64, 256};

// For each file of raw 16-byte vectors: "name M inertia", M = 16, 64, 256.
constexpr const char* kmeans_script = R"(
import sys, numpy as np
from sklearn.cluster import KMeans
for path in sys.argv[1:]:
    X = np.fromfile(path, dtype=np.uint8).reshape(-1, 16).astype(np.float64)
    for M in (16, 64, 256):
        km = KMeans(n_clusters=M, n_init=10, random_state=1).fit(X)
        print(path.rsplit('/', 1)[-1], M, repr(float(km.inertia_)))
)";

TEST(VqKMeansOracle, LbgDistortionWithinAQuarterOfKMeansOnTheTestImages) {
    if (!have_sklearn())
        GTEST_SKIP() << "no Python interpreter with scikit-learn (Debian: python3-sklearn, for /usr/bin/python3): "
                        "LBG's training is not judged against k-means";
    TempDir dir;
    std::map<std::string, std::vector<VqSizeFigures>> ours;
    std::vector<std::string> argv = {SKLEARN_PYTHON, "-c", kmeans_script};
    for (const char* name : image_names) {
        const Result<TovImage> loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        ASSERT_TRUE(loaded) << loaded.error();
        const GreyView image = loaded->view();
        const std::vector<std::uint8_t> vectors = vq_vectors(std::span<const GreyView>(&image, 1), 4);
        const Result<VqTraining> trained = vq_train(vectors, 16, 256);
        ASSERT_TRUE(trained) << trained.error();
        ours[name] = trained->sizes;
        write_bytes(dir.file(name), vectors);
        argv.push_back(dir.file(name));
    }
    // k-means runs on three threads, as the tests' other programs share the machine.
    const ProcessResult run = run_process(argv, {"OMP_NUM_THREADS=3", "OPENBLAS_NUM_THREADS=1"});
    ASSERT_EQ(run.status, 0) << run.err;

    std::istringstream lines(run.out);
    int judged = 0;
    std::string name;
    int size = 0;
    double inertia = 0.0;
    while (lines >> name >> size >> inertia) {
        ASSERT_TRUE(ours.count(name)) << name;
        const VqSizeFigures* figures = nullptr;
        for (const VqSizeFigures& f : ours[name])
            if (f.size == size) figures = &f;
        ASSERT_NE(figures, nullptr) << name << " " << size;
        ASSERT_GT(inertia, 0.0);
        const double ratio = figures->distortion / inertia;
        std::printf("%-9s M = %4d: LBG %.6g, k-means %.6g, ratio %.4f\n", name.c_str(), size, figures->distortion,
                    inertia, ratio);
        RecordProperty(name + "_" + std::to_string(size), std::to_string(ratio));
        EXPECT_LE(ratio, 1.25) << name << " at M = " << size;
        ++judged;
    }
    EXPECT_EQ(judged, int(std::size(image_names) * std::size(sizes))) << run.out;
}

// The training assigns with the fast search or the plain full search; the
// two must train the same codebook, figure for figure.
TEST(VqTrainSearches, FastAndFullSearchTrainTheSameCodebook) {
    const Result<TovImage> loaded = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    ASSERT_TRUE(loaded) << loaded.error();
    const GreyView image = loaded->view();
    for (const int k : {2, 4}) {
        const std::vector<std::uint8_t> vectors = vq_vectors(std::span<const GreyView>(&image, 1), k);
        const Result<VqTraining> fast = vq_train(vectors, k * k, 256, {}, VqSearchMethod::fast);
        const Result<VqTraining> full = vq_train(vectors, k * k, 256, {}, VqSearchMethod::full);
        ASSERT_TRUE(fast && full);
        EXPECT_EQ(fast->codebook.codewords, full->codebook.codewords) << k << " x " << k;
        ASSERT_EQ(fast->sizes.size(), full->sizes.size());
        for (std::size_t s = 0; s < fast->sizes.size(); ++s) {
            EXPECT_EQ(fast->sizes[s].passes, full->sizes[s].passes);
            EXPECT_EQ(fast->sizes[s].reseeded, full->sizes[s].reseeded);
            EXPECT_EQ(fast->sizes[s].distortion, full->sizes[s].distortion);
        }
    }
}

}  // namespace
