// Vector quantisation as the registry lists it: the block size, the codebook
// size as its bits, and what the codebook is trained on.
#include "coder.h"
#include "dpcm_tables.h"
#include "rd_points.h"
#include "vq.h"

namespace {

constexpr ParameterChoice block_choices[] = {{"&2 \u00d7 2", 2, "2", "2x2"}, {"&4 \u00d7 4", 4, "4", "4x4"}};
// b = 1 .. 10, shown as the codebook's size 2^b.
constexpr ParameterChoice bit_choices[] = {{"2", 1},   {"4", 2},   {"8", 3},   {"16", 4},  {"32", 5},
                                           {"64", 6},  {"128", 7}, {"256", 8}, {"512", 9}, {"1024", 10}};
// The other images are the demo's; tovtool's --train names files.
constexpr ParameterChoice training_choices[] = {{"Train on &this image", 0, "self", "SELF"},
                                                {"Train on the &other images", 1, "", "OTHER"}};

constexpr CoderParameter parameters[] = {
    {.key = "block", .label = "Block size", .kind = ParameterKind::radio, .choices = block_choices, .start = 1,
     .form = ToolForm::words, .absent = 4, .needed = "--block is needed: 2 or 4", .caption = ";~~VQ:~[%s]"},
    {.key = "bits", .label = "Codebook &size", .choices = bit_choices, .start = 7, .form = ToolForm::integer,
     .low = 1, .high = 10, .absent = 8, .needed = "--bits is needed: 1..10", .caption = ";~~CB:~[%s]"},
    {.key = "train", .label = "", .kind = ParameterKind::radio, .choices = training_choices,
     .caption = ";~~TRAIN:~[%s]"},
};

VqParameters vq_parameters(const ParameterValues& values) {
    return {int_value_of(parameters, values, "block"), int_value_of(parameters, values, "bits")};
}

Result<void> check(const ParameterValues& values) { return check_vq_parameters(vq_parameters(values)); }

std::string caption(const ParameterValues& values) { return table_caption(parameters, values); }

void frame(RdCurveSet& set, const std::string& image_name) {
    set.title = "Vector quantisation of " + image_name + ", LBG codebooks of 2^b, b = 1 .. " +
                std::to_string(rd_vq_most_bits);
    set.x_label = "bits per pixel, b / k^2 for a b-bit index per k x k block (log2 scale)";
    set.x_log2 = true;
}

bool names_a_test_image(std::string_view name) {
    for (std::string_view test : dpcm_image_names)
        if (test == name) return true;
    return false;
}

Result<std::vector<std::uint8_t>> training_vectors(std::span<const RdImage> images, int block) {
    std::vector<VqImage> views;
    for (const RdImage& image : images) views.push_back({image.pixels, image.columns, image.rows});
    return vq_training_vectors(views, block);
}

// Both block sizes, each trained on the image itself and on the other test images.
Result<std::vector<RdCurvePlan>> sweep(const RdImage& image, const RdOptions& options) {
    const std::size_t expected = rd_training_names(image.name).size();
    if (options.vq_training.size() != expected)
        return Failure{"VQ trains on " + std::to_string(expected) + " other test images, not " +
                       std::to_string(options.vq_training.size())};
    const std::string others = names_a_test_image(image.name) ? "the other four" : "all five";
    std::vector<RdCurvePlan> plans;
    for (int block : {2, 4}) {
        auto other_vectors =
            std::make_shared<const std::vector<std::uint8_t>>(TRY(training_vectors(options.vq_training, block)));
        plans.push_back(rd_vq_plan(image, block, nullptr, "the image"));
        plans.push_back(rd_vq_plan(image, block, other_vectors, others));
    }
    return plans;
}

// Trained on the image (so options.vq_training is not read), its codebook
// counted, in 4 x 4 and 2 x 2 blocks: the better.
Result<std::vector<RdCurvePlan>> best_candidates(const RdImage& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    for (int block : {4, 2}) plans.push_back(rd_vq_plan(image, block, nullptr, "the image"));
    return plans;
}

std::size_t better_of_two(std::span<const RdCurve> curves) { return rd_better_curve(curves[1], curves[0]) ? 1 : 0; }

}  // namespace

extern const CoderDescriptor vq_coder = {
    .name = "vq",
    .title = "VQ",
    .demo_title = "Vector Quantization - Demo",
    .technique = RdTechnique::vq,
    .parameters = parameters,
    .check = check,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 4 * rd_vq_most_bits,
    .best_candidates = best_candidates,
    .best_points = 2 * rd_vq_most_bits,
    .best_of = better_of_two,
    .frame = frame,
    .sweep_trains_on_test_images = true,
};
