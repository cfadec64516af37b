// Vector quantisation as the registry lists it: the block size, the codebook
// size as its bits, and what the codebook is trained on.
#include "coder.h"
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

}  // namespace

extern const CoderDescriptor vq_coder = {
    .name = "vq",
    .title = "VQ",
    .demo_title = "Vector Quantization - Demo",
    .technique = RdTechnique::vq,
    .parameters = parameters,
    .check = check,
    .caption = caption,
};
