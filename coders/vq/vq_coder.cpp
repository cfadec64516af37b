// Vector quantisation as the registry lists it: the block size, the codebook
// size as its bits, and what the codebook is trained on.
#include "vq_coder.h"

#include <cstdio>

#include "coded_figures.h"
#include "dpcm_tables.h"
#include "rd_points.h"
#include "vq.h"

namespace {

// Describes vector quantisation to the shared coder framework and carries out its codings. The
// parameter tables feed check, working_memory and code, and code turns the outcome of vq_code into
// a rate point, a readout, printed lines and three pictures. For the curves, sweep and
// best_candidates build their plans through rd_vq_plan, whose points train and code only when they
// are called. One convention runs through both paths: an empty set of training vectors means that
// the codebook comes from the image itself, and its bits then count in the rate.
constexpr ParameterChoice block_choices[] = {{"&2 \u00d7 2", 2, "2", "2x2"}, {"&4 \u00d7 4", 4, "4", "4x4"}};
// b = 1 .. 10, shown as the codebook's size 2^b.
constexpr ParameterChoice bit_choices[] = {{"2", 1},   {"4", 2},   {"8", 3},   {"16", 4},  {"32", 5},
                                           {"64", 6},  {"128", 7}, {"256", 8}, {"512", 9}, {"1024", 10}};
// The other images are the demo's; tovtool's --train names files.
constexpr ParameterChoice training_choices[] = {{"Train on &this image", 0, "self", "SELF"},
                                                {"Train on the &other images", 1, "", "OTHER"}};

// The keys must stay as vq_parameters spells them, since values are looked up by that text. A
// start is a position in the choices, not a value: 1 picks 4 x 4 and 7 picks the 256-entry
// codebook, the same settings as absent gives with 4 and 8.
constexpr CoderParameter parameters[] = {
    {.key = "block", .label = "Block size", .kind = ParameterKind::radio, .choices = block_choices, .start = 1,
     .form = ToolForm::words, .absent = 4, .needed = "--block is needed: 2 or 4", .caption = ";~~VQ:~[%s]"},
    {.key = "bits", .label = "Codebook &size", .choices = bit_choices, .start = 7, .form = ToolForm::integer,
     .low = 1, .high = 10, .absent = 8, .needed = "--bits is needed: 1..10", .caption = ";~~CB:~[%s]"},
    {.key = "train", .label = "", .kind = ParameterKind::radio, .choices = training_choices,
     .caption = ";~~TRAIN:~[%s]"},
};

// Leaves "train" out: the choice of training set reaches the coder as the pictures in the
// CodingContext, not as a number.
VqParameters vq_parameters(const ParameterValues& values) {
    return {int_value_of(parameters, values, "block"), int_value_of(parameters, values, "bits")};
}

Result<void> check(const ParameterValues& values) { return check_vq_parameters(vq_parameters(values)); }

std::string caption(const ParameterValues& values) { return table_caption(parameters, values); }

void frame(RdCurveSet& set, const std::string& image_name) {
    set.title = "Vector quantisation of " + image_name + ", LBG codebooks of 2^b, b = 1 .. " +
                std::to_string(rd_vq_most_bits);
    set.x_label = "bits per pixel, b / k^2 for a b-bit index per k x k block (log2 scale)";
    // By their indices alone the rates run from 1/16 = 0.0625 (b = 1, 4 x 4) to 10/4 = 2.5 (b =
    // 10, 2 x 2), a factor of 40, which a linear axis would crowd at its low end.
    set.x_log2 = true;
}

bool names_a_test_image(std::string_view name) {
    for (std::string_view test : dpcm_image_names)
        if (test == name) return true;
    return false;
}

// Both block sizes, each trained on the image itself and on the other test images.
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions& options) {
    // A test image is left out of its own training set, so it expects one picture fewer than an
    // image of another name. A wrong number is refused here, before any vectors are gathered.
    const std::size_t expected = rd_training_names(image.name).size();
    if (options.vq_training.size() != expected)
        return Failure{"VQ trains on " + std::to_string(expected) + " other test images, not " +
                       std::to_string(options.vq_training.size())};
    // These words are fixed text that goes into the curve labels; they have to change along with
    // the number of names in dpcm_image_names.
    const std::string others = names_a_test_image(image.name) ? "the other four" : "all five";
    std::vector<RdCurvePlan> plans;
    for (int block : {2, 4}) {
        // Gathered anew for each block size, as the cut into vectors depends on it. The shared
        // pointer lets the points of the plan hold one copy between them and keeps it alive after
        // this function has returned.
        auto other_vectors =
            std::make_shared<const std::vector<std::uint8_t>>(TRY(vq_training_vectors(options.vq_training, block)));
        plans.push_back(rd_vq_plan(image.picture, block, nullptr, "the image"));
        plans.push_back(rd_vq_plan(image.picture, block, other_vectors, others));
    }
    return plans;
}

// Trained on the image (so options.vq_training is not read), its codebook
// counted, in 4 x 4 and 2 x 2 blocks: the better.
Result<std::vector<RdCurvePlan>> best_candidates(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    // The order matters to better_of_two, which takes curve 0 as 4 x 4 and curve 1 as 2 x 2.
    for (int block : {4, 2}) plans.push_back(rd_vq_plan(image.picture, block, nullptr, "the image"));
    return plans;
}

// Needs both curves to be present; unless rd_better_curve prefers the 2 x 2 curve, the 4 x 4 one
// is kept.
std::size_t better_of_two(std::span<const RdCurve> curves) { return rd_better_curve(curves[1], curves[0]) ? 1 : 0; }

// Rounds up in both directions, so a partial block at an edge counts as a whole one: 10 x 7 pixels
// in 4 x 4 blocks give 3 x 2 = 6. Each factor is widened before the product is taken.
std::size_t blocks_of(int columns, int rows, int block) {
    return std::size_t((columns + block - 1) / block) * std::size_t((rows + block - 1) / block);
}

// The vector bytes of the training pictures, edge-replicated blocks and all.
std::size_t training_bytes(std::span<const GreyView> training, int block) {
    std::size_t bytes = 0;
    for (const GreyView& picture : training)
        bytes += blocks_of(picture.columns, picture.rows, block) * std::size_t(block * block);
    return bytes;
}

// The image's vectors, an index and a distance per vector of the training
// set (the image's own when there is none), the decoded and error images.
std::size_t working_memory(ImageSize size, const ParameterValues& values, const CodingContext& context) {
    const int block = vq_parameters(values).block;
    // A count of bytes, not of vectors. The factor of 4 below therefore allows 16 bytes for a 2 x
    // 2 vector, enough for a 4-byte index and an 8-byte distance, and 64 bytes for a 4 x 4 one.
    const std::size_t vectors = context.training.empty() ? size.pixels() : training_bytes(context.training, block);
    return 4 * size.pixels() + 4 * vectors;
}

std::string printed_training(const CodingContext& context, int block, std::size_t vectors, const VqTraining& training) {
    std::string lines;
    const std::span<const std::string> names = context.training_names;
    if (context.training.empty()) {
        lines = printed_line("Training set: %zu vectors, the image's own", vectors);
    } else {
        // Only the counts go through the fixed buffer: two 20-digit numbers and the words around
        // them stay under 96 characters. The file names, of any length, are appended to the string
        // instead.
        char head[96];
        std::snprintf(head, sizeof head, "Training set: %zu vectors of %zu file%s:", vectors, names.size(),
                      names.size() == 1 ? "" : "s");
        lines = head;
        for (const std::string& name : names) lines += " " + name;
        lines += "\n";
    }
    // One component is one pixel of a block, so dividing by this gives the mean squared error per
    // training pixel.
    const double components = double(vectors) * double(block * block);
    lines += printed_line("Training by codebook size (distortion: the last pass's sum of squared distances):");
    // The column widths match the 5, 6, 8, 18 and 9 of the format in the loop; change them
    // together.
    lines += printed_line(" size  passes  reseeded          distortion  per pixel");
    for (const VqSizeFigures& size : training.sizes)
        lines += printed_line("%5d  %6d  %8d  %18.4f  %9.4f", size.size, size.passes, size.reseeded, size.distortion,
                              size.distortion / components);
    return lines;
}

// Trains on the context's pictures, or on the image itself when it has none
// (and then the codebook is sent with the indices).
Result<Coded> code(GreyView picture, const ParameterValues& values, const CodingContext& context) {
    const VqParameters chosen = vq_parameters(values);
    std::vector<std::uint8_t> vectors;
    if (!context.training.empty()) vectors = TRY(vq_training_vectors(context.training, chosen.block));
    VqProgress progress;
    // Set only when the context has a callback; otherwise progress stays empty instead of wrapping
    // nothing. The reference to context is good for as long as vq_code runs.
    if (context.still_wanted) progress = [&context](int size) { return context.still_wanted(size); };
    VqResults results = TRY(vq_code(picture, vectors, chosen, progress));
    const CodedQuality quality = TRY(measure_quality(picture, results.decoded));
    // An absent value, rather than a rate of 0, tells the readout that no codebook was sent.
    const std::optional<double> codebook =
        results.codebook_sent ? std::optional(results.codebook_bits_per_pixel) : std::nullopt;
    Coded coded;
    coded.point = rd_point_of(chosen.bits, results.sent_bits_per_pixel(), quality);
    coded.readout = readout_text(quality, vq_rate_figures(results.bits_per_pixel, codebook, results.index_entropy));
    coded.printed = printed_mse(quality) + printed_quality(quality) +
                    printed_line("Rate: %.4f bits/pixel (blocks x b / pixels)", results.bits_per_pixel);
    // For 4 x 4 blocks and b = 8 on a 512 x 512 image the indices take 8/16 = 0.5 bits/pixel; the
    // 256 x 16 = 4096 codebook bytes are 32768 bits over 262144 pixels, 0.125 more.
    if (results.codebook_sent)
        coded.printed += printed_line("Rate with the codebook: %.4f bits/pixel (trained on the image, it is sent with "
                                      "the indices: %d x %d bytes, %.4f bits/pixel more)",
                                      results.sent_bits_per_pixel(), 1 << chosen.bits, chosen.block * chosen.block,
                                      results.codebook_bits_per_pixel);
    coded.printed += printed_rate_counts(RdRateCounts::fixed, results.sent_bits_per_pixel(), picture.pixel_count());
    coded.printed += printed_line("Index entropy: %.4f bits, %.4f bits/pixel in place of b", results.index_entropy,
                                  results.entropy_bits_per_pixel);
    // With no training pictures the vectors here are empty, so the number comes from the picture's
    // own blocks.
    const std::size_t training_vectors = context.training.empty()
                                             ? blocks_of(picture.columns, picture.rows, chosen.block)
                                             : vectors.size() / std::size_t(chosen.block * chosen.block);
    coded.printed += printed_training(context, chosen.block, training_vectors, results.training);
    const ImageSize codebook_size{results.codebook_columns, results.codebook_rows};
    // The pixels are moved out of results from here on, so whatever measures or prints them has to
    // come earlier.
    coded.pictures.push_back({.name = "decoded", .pixels = std::move(results.decoded)});
    coded.pictures.push_back(
        {.name = "codebook", .pixels = std::move(results.codebook), .size = codebook_size, .caption = ";~~CODEBOOK"});
    coded.pictures.push_back({.name = "error", .pixels = std::move(results.error), .caption = ";~~ERROR"});
    return coded;
}

}  // namespace

// The test images are the rows of DPCM's tables.
std::vector<std::string> rd_training_names(std::string_view image_name) {
    std::vector<std::string> names;
    // Compares whole names and keeps the table's order; a name that is not in the table gets the
    // full list.
    for (std::string_view name : dpcm_image_names)
        if (name != image_name) names.emplace_back(name);
    return names;
}

RdCurvePlan rd_vq_plan(GreyView image, int block, std::shared_ptr<const std::vector<std::uint8_t>> training,
                       const std::string& trained_on) {
    // A null training pointer decides three things together: this label, the empty span given to
    // vq_code, and the indices-only companion curve.
    const std::string counted = training ? "" : " (codebook counted)";
    RdCurvePlan plan{{rd_blocks_text(block) + " trained on " + trained_on + counted, {}, &vq_coder,
                      RdRateCounts::fixed},
                     {}};
    // Each point is a coding of its own for one b and depends on no other point, so nothing here
    // requires them to run in order.
    for (int bits = 1; bits <= rd_vq_most_bits; ++bits)
        plan.points.push_back([image, block, training, bits](RdTally& tally) -> Result<RdPoint> {
            const VqProgress still_wanted = [&tally](int) { return tally.still_wanted(); };
            std::span<const std::uint8_t> vectors;
            if (training) vectors = *training;
            Result<VqResults> coded = vq_code(image, vectors, {block, bits}, still_wanted);
            // Asked before the result is looked at, so that a cancelled run is reported as a
            // cancellation whether vq_code returned a failure or a finished coding.
            if (tally.cancelled()) return rd_cancellation();
            if (!coded) return std::move(coded).failure();
            return rd_point_against(bits, coded->sent_bits_per_pixel(), image, coded->decoded);
        });
    // The same codings at the rate of their indices alone, as the coder
    // counts it: the gap to the curve is what the codebook costs.
    if (!training)
        plan.companion = [image, block, label = rd_blocks_text(block) + " trained on " + trained_on](const RdCurve& coded) {
            // Starts from a copy, so the quality figures stay as measured and only the label and
            // rates change.
            RdCurve indices = coded;
            indices.label = label + " (indices only)";
            const std::size_t blocks = std::size_t((image.columns + block - 1) / block) *
                                       std::size_t((image.rows + block - 1) / block);
            // Relies on point.parameter holding b. With partial edge blocks the rate exceeds b /
            // k^2: 10 x 7 pixels at k = 4, b = 8 give 6 x 8 / 70 = 0.686, not 0.5.
            for (RdPoint& point : indices.points)
                point.bits_per_pixel = double(blocks * std::size_t(point.parameter)) / double(image.pixels.size());
            return indices;
        };
    return plan;
}

// The point totals must agree with the plans: sweep makes two block sizes times two training sets,
// 4 curves of 10 points, and best_candidates makes 2 curves of 10.
const CoderDescriptor vq_coder = {
    .name = "vq",
    .title = "VQ",
    .demo_title = "Vector Quantization - Demo",
    .parameters = parameters,
    .check = check,
    .working_memory = working_memory,
    .code = code,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 4 * rd_vq_most_bits,
    .best_candidates = best_candidates,
    .best_points = 2 * rd_vq_most_bits,
    .best_of = better_of_two,
    .frame = frame,
    .sweep_trains_on_test_images = true,
};
