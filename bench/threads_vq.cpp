// Vector quantisation in 4 x 4 blocks with M = 256 on a 4096 x 4096 picture:
// LBG on all of its 1048576 vectors, the coding of the picture with the
// codebook so trained, and the full (brute-force) search of its vectors, the
// fast search's yardstick.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "threads_case.h"
#include "vq.h"

namespace {

constexpr int side = 4096, block = 4, bits = 8;

GreyView picture() { return {thread_case_picture(side, side), side, side}; }

const std::vector<std::uint8_t>& picture_vectors() {
    static const std::vector<std::uint8_t> vectors = [] {
        const GreyView image = picture();
        return vq_vectors({&image, 1}, block);
    }();
    return vectors;
}

VqTraining train() {
    auto trained = vq_train(picture_vectors(), block * block, 1 << bits);
    if (!trained) {
        std::fprintf(stderr, "training failed: %s\n", trained.error().c_str());
        std::exit(1);
    }
    return std::move(*trained);
}

// Trained once, at whatever thread count asks first: the same bits at all.
const VqTraining& the_training() {
    static const VqTraining training = train();
    return training;
}

void append_training(std::vector<std::uint8_t>& bytes, const VqTraining& training) {
    for (const double c : training.codebook.codewords) append_bits(bytes, c);
    for (const VqSizeFigures& figures : training.sizes) {
        for (const int n : {figures.size, figures.passes, figures.reseeded}) append_bits(bytes, n);
        append_bits(bytes, figures.distortion);
    }
}

std::vector<std::uint8_t> training_case() {
    std::vector<std::uint8_t> bytes;
    append_training(bytes, train());
    return bytes;
}

std::vector<std::uint8_t> coding_case() {
    auto coded = vq_code_trained(picture(), the_training(), {block, bits});
    if (!coded) return {};
    std::vector<std::uint8_t> bytes = coded->decoded;
    bytes.insert(bytes.end(), coded->error.begin(), coded->error.end());
    bytes.insert(bytes.end(), coded->codebook.begin(), coded->codebook.end());
    for (const double figure : {coded->bits_per_pixel, coded->index_entropy, coded->entropy_bits_per_pixel})
        append_bits(bytes, figure);
    return bytes;
}

std::vector<std::uint8_t> full_search_case() {
    const VqAssignment assignment = vq_nearest_full(picture_vectors(), the_training().codebook);
    std::vector<std::uint8_t> bytes(assignment.indices.size() * sizeof(std::uint32_t));
    std::memcpy(bytes.data(), assignment.indices.data(), bytes.size());
    for (const double distance : assignment.distances) append_bits(bytes, distance);
    return bytes;
}

const bool registered = register_thread_case({"VQ train 4x4 M256", "4096²", 8.0, training_case}) &&
                        register_thread_case({"VQ code 4x4 M256", "4096²", 8.0, coding_case}) &&
                        register_thread_case({"VQ full search 4x4 M256", "4096²", 8.0, full_search_case});

}  // namespace
