// Vector quantisation at several thread counts against itself at one: the
// codebook, the indices, the pictures and every figure to the bit, on both
// search paths, blocks of 2 and 4, several codebook sizes, sizes that no
// chunk of vectors, pieces or rows divides.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coder_paths.h"
#include "threads_support.h"
#include "vq.h"
#include "vq_lbg.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void append_double(Bytes& bytes, double value) {
    const auto bits = std::bit_cast<std::array<std::uint8_t, sizeof value>>(value);
    bytes.insert(bytes.end(), bits.begin(), bits.end());
}

void append_training(Bytes& bytes, const VqTraining& training) {
    for (const double c : training.codebook.codewords) append_double(bytes, c);
    for (const VqSizeFigures& figures : training.sizes) {
        for (const int n : {figures.size, figures.passes, figures.reseeded}) append_double(bytes, n);
        append_double(bytes, figures.distortion);
    }
}

// Every byte of a coding's results (pictures, codebook, figures' bits), or
// the failure's message.
Bytes everything(const Result<VqResults>& coded) {
    if (!coded) return Bytes(coded.error().begin(), coded.error().end());
    Bytes bytes = coded->decoded;
    bytes.insert(bytes.end(), coded->error.begin(), coded->error.end());
    bytes.insert(bytes.end(), coded->codebook.begin(), coded->codebook.end());
    for (const double figure : {coded->bits_per_pixel, coded->index_entropy, coded->entropy_bits_per_pixel})
        append_double(bytes, figure);
    append_training(bytes, coded->training);
    return bytes;
}

Bytes everything(const VqAssignment& assignment) {
    Bytes bytes(assignment.indices.size() * sizeof(std::uint32_t));
    if (!bytes.empty()) std::memcpy(bytes.data(), assignment.indices.data(), bytes.size());
    for (const double distance : assignment.distances) append_double(bytes, distance);
    return bytes;
}

struct Coding {
    int block, bits;
};

}  // namespace

TEST(VqThreads, CodingOnItsOwnVectorsIsTheSameAtEveryThreadCount) {
    // 1024 x 70 in blocks of 2 makes 17920 vectors in 35 rows of blocks:
    // pieces of 8192 vectors, search chunks of 2048 and rows of 64K pixels
    // all end short of a whole one (257 x 130 too, but for the rows).
    std::vector<PictureSize> sizes(odd_sizes.begin(), odd_sizes.end());
    sizes.push_back({1024, 70});
    for (const PictureSize size : sizes) {
        const Bytes pixels = textured_picture(size);
        const GreyView image{pixels, size.columns, size.rows};
        for (const Coding coding : {Coding{2, 3}, Coding{4, 1}, Coding{4, 6}}) {
            if (size.columns * size.rows > 50000 && coding.bits > 3) continue;  // short under the thread sanitiser
            on_both_paths([&] {
                expect_same_at_every_thread_count([&] { return everything(vq_code(image, {}, {coding.block, coding.bits})); },
                                                  size_name(size) + " in " + std::to_string(coding.block) + " x " +
                                                      std::to_string(coding.block) + ", b " + std::to_string(coding.bits));
            });
        }
    }
}

TEST(VqThreads, TrainingOnOtherImagesAndCodingWithATrainedBookAreTheSame) {
    // The training set is three pictures' vectors, image after image.
    const std::vector<PictureSize> others{{199, 101}, {37, 1}, {130, 67}};
    std::vector<Bytes> pictures;
    std::vector<GreyView> images;
    for (std::size_t i = 0; i < others.size(); ++i) pictures.push_back(textured_picture(others[i], 20 + std::uint32_t(i)));
    for (std::size_t i = 0; i < others.size(); ++i) images.push_back({pictures[i], others[i].columns, others[i].rows});
    const Bytes pixels = textured_picture({257, 130});
    const GreyView image{pixels, 257, 130};
    for (const int block : {2, 4}) {
        expect_same_at_every_thread_count([&] { return vq_vectors(images, block); }, "the training vectors");
        const Bytes training = vq_vectors(images, block);
        on_both_paths([&] {
            expect_same_at_every_thread_count([&] { return everything(vq_code(image, training, {block, 5})); },
                                              "trained on the others, block " + std::to_string(block));
            const auto trained = vq_train(training, block * block, 32);
            ASSERT_TRUE(trained) << trained.error();
            expect_same_at_every_thread_count(
                [&] { return everything(vq_code_trained(image, *trained, {block, 5})); },
                "coded with a trained book, block " + std::to_string(block));
        });
    }
}

TEST(VqThreads, EmptyCellsAreReseededAlikeAtEveryThreadCount) {
    // Three grey levels make at most 81 distinct 2 x 2 blocks, fewer than
    // 128 codewords: cells fall empty and are reseeded on the farthest
    // vectors, ties among them going to the first, over 15000 vectors.
    const PictureSize size{300, 200};
    Bytes pixels = textured_picture(size);
    for (std::uint8_t& p : pixels) p = std::uint8_t(p / 86 * 100);
    const GreyView image{pixels, size.columns, size.rows};
    const auto once = vq_code(image, {}, {2, 7});
    ASSERT_TRUE(once) << once.error();
    int reseeded = 0;
    for (const VqSizeFigures& figures : once->training.sizes) reseeded += figures.reseeded;
    ASSERT_GT(reseeded, 0) << "the case no longer reseeds";
    on_both_paths([&] {
        expect_same_at_every_thread_count([&] { return everything(vq_code(image, {}, {2, 7})); }, "reseeded");
    });
}

TEST(VqThreads, BothSearchesGiveTheSameAnswersAtEveryThreadCount) {
    // 5001 vectors: two whole search chunks and a short one.
    const Bytes pixels = textured_picture({283, 283}, 3);
    const GreyView image{pixels, 283, 283};
    for (const int block : {2, 4}) {
        const int d = block * block;
        const Bytes vectors = vq_vectors({&image, 1}, block);
        for (const int size : {1, 5, 256, 1024}) {
            // A codebook of the picture's own vectors, spread over it.
            VqCodebook codebook{d, std::vector<double>(std::size_t(size) * std::size_t(d))};
            const std::size_t count = vectors.size() / std::size_t(d);
            for (std::size_t j = 0; j < std::size_t(size); ++j)
                for (std::size_t i = 0; i < std::size_t(d); ++i)
                    codebook.codewords[j * std::size_t(d) + i] = vectors[(j * 7919 % count) * std::size_t(d) + i] + 0.25;
            const std::string what = "M " + std::to_string(size) + ", d " + std::to_string(d);
            if (size <= 256)  // the full search's chunks do not depend on M
                expect_same_at_every_thread_count([&] { return everything(vq_nearest_full(vectors, codebook)); },
                                                  "full search, " + what);
            on_both_paths([&] {
                expect_same_at_every_thread_count([&] { return everything(vq_nearest(vectors, codebook)); },
                                                  "fast search, " + what);
            });
        }
    }
}

TEST(VqThreads, ASplitAxisOverManyMembersIsTheSameAtEveryThreadCount) {
    // One cell of 40000 vectors of 16 components: its covariance in tiles.
    const Bytes pixels = textured_picture({800, 200}, 5);
    const GreyView image{pixels, 800, 200};
    const Bytes vectors = vq_vectors({&image, 1}, 4);
    std::vector<std::uint32_t> members;
    for (std::uint32_t v = 1; v < vectors.size() / 16; v += 1 + v % 3) members.push_back(v);
    const std::vector<double> codeword = vq_centroid(vectors, 16, members);
    expect_same_at_every_thread_count(
        [&] {
            const VqSplitAxis split = vq_split_axis(vectors, members, codeword);
            Bytes bytes;
            for (const double a : split.axis) append_double(bytes, a);
            append_double(bytes, split.spread);
            bytes.push_back(split.fallback);
            return bytes;
        },
        "the split axis");
}
