// The registry and the descriptors' parameter tables: what the demos' dialogs
// and tovtool's options are built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "coded_figures.h"
#include "coder.h"
#include "dct_coder.h"
#include "dpcm_coder.h"
#include "jpeg_coder.h"
#include "pcm_coder.h"
#include "subband_coder.h"
#include "subsample_coder.h"
#include "vq_coder.h"

namespace {

TEST(CoderRegistry, ListsEveryTechniqueOnceInThePlotsOrder) {
    const CoderDescriptor* const plots_order[] = {&pcm_coder, &dpcm_coder,    &subsample_coder, &dct_coder,
                                                  &jpeg_coder, &subband_coder, &vq_coder};
    const auto registry = coder_registry();
    ASSERT_EQ(registry.size(), std::size(plots_order));
    std::set<std::string_view> names;
    for (std::size_t k = 0; k < registry.size(); ++k) {
        EXPECT_EQ(registry[k], plots_order[k]) << registry[k]->name;
        EXPECT_TRUE(names.insert(registry[k]->name).second) << registry[k]->name;
        EXPECT_EQ(coder_named(registry[k]->name), registry[k]);
    }
    EXPECT_EQ(coder_named("all"), nullptr);
    EXPECT_EQ(coder_named(""), nullptr);
}

// Every row a dialog and tovtool could be built from: keys unique, a switch
// that is a check box before the row, a start among the choices, and tovtool
// able to take every value the dialog offers.
TEST(CoderRegistry, TablesHoldTogether) {
    for (const CoderDescriptor* coder : coder_registry()) {
        std::set<std::string_view> keys;
        for (const CoderParameter& row : coder->parameters) {
            SCOPED_TRACE(std::string(coder->name) + " " + std::string(row.key));
            EXPECT_TRUE(keys.insert(row.key).second);
            if (!row.switched_by.empty()) {
                const CoderParameter* box = parameter_named(coder->parameters, row.switched_by);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->kind, ParameterKind::check);
                EXPECT_TRUE(keys.count(row.switched_by)) << "the switch comes first";
            }
            EXPECT_GE(row.start, 0);
            EXPECT_LT(row.start, choice_count(row));
            for (int k = 0; k < choice_count(row); ++k) {
                const double value = choice_value(row, k);
                EXPECT_EQ(choice_position(row, value), k);
                if (row.form == ToolForm::integer || row.form == ToolForm::real) {
                    EXPECT_GE(value, row.low);
                    EXPECT_LE(value, row.high);
                }
                if (row.form == ToolForm::words && row.kind != ParameterKind::check) {
                    EXPECT_FALSE(row.choices[std::size_t(k)].word.empty());
                }
            }
        }
    }
}

// The captions of a freshly started demo, as its dialog writes them.
TEST(CoderRegistry, StartValuesGiveTheDemosStartCaptions) {
    const std::pair<const CoderDescriptor*, const char*> cases[] = {
        {&pcm_coder, ""},
        {&dpcm_coder, ";~~4~lev.;~~Pred:~3"},
        {&subsample_coder, ""},
        {&dct_coder, ";~~DCT:~[8x8];~~KEEP:~[64];~~STEP:~[16]"},
        {&jpeg_coder, ";~~JPEG:~[Q75]"},
        {&subband_coder, ";~~SB:~[9/7];~~LEV:~[3];~~STEP:~[8]"},
        {&vq_coder, ";~~VQ:~[4x4];~~CB:~[256];~~TRAIN:~[SELF]"},
    };
    for (const auto& [technique, caption] : cases) {
        const CoderDescriptor& coder = *technique;
        EXPECT_EQ(coder.caption(start_values(coder.parameters)), caption) << coder.name;
    }
}

// Switched rows: off at their off_value, on at their choice, and only then in
// the caption; a fragment may span two rows (the prefilter's).
TEST(CoderRegistry, SwitchedRowsFollowTheirCheckBoxes) {
    const CoderDescriptor& pcm = pcm_coder;
    ParameterValues values = start_values(pcm.parameters);
    EXPECT_EQ(value_of(pcm.parameters, values, "bits"), 0.0);
    EXPECT_EQ(value_of(pcm.parameters, values, "errors"), 0.0);
    set_value(pcm.parameters, values, "quantise", 1);
    set_value(pcm.parameters, values, "bits", 3);
    set_value(pcm.parameters, values, "channel-errors", 1);
    set_value(pcm.parameters, values, "errors", 0.001);
    EXPECT_EQ(pcm.caption(values), ";~~QUANT:~[3];~~ERR:~[0.1%]");

    const CoderDescriptor& subsample = subsample_coder;
    ParameterValues chosen = start_values(subsample.parameters);
    EXPECT_EQ(value_of(subsample.parameters, chosen, "factor"), 1.0);
    for (auto [key, value] : {std::pair{"prefilter", 1.0}, {"taps", 5.0}, {"window", 321.0}, {"subsample", 1.0},
                              {"factor", 32.0}})
        set_value(subsample.parameters, chosen, key, value);
    EXPECT_EQ(subsample.caption(chosen), ";~~PF:~[5,Triang];~~SS:~[32]");
}

TEST(CoderRegistry, ChecksRefuseWhatTheCodersRefuse) {
    const CoderDescriptor& dct = dct_coder;
    ParameterValues values = start_values(dct.parameters);
    EXPECT_TRUE(dct.check(values));
    set_value(dct.parameters, values, "block", 4);
    EXPECT_FALSE(dct.check(values)) << "64 kept of a 4 x 4 block";
    const CoderDescriptor& dpcm = dpcm_coder;
    ParameterValues one_bit = start_values(dpcm.parameters);
    set_value(dpcm.parameters, one_bit, "bits", 1);
    EXPECT_TRUE(dpcm.check(one_bit));
    set_value(dpcm.parameters, one_bit, "odd", 1);
    EXPECT_FALSE(dpcm.check(one_bit));
}

}  // namespace

// --- The codings ------------------------------------------------------------------

namespace {

// Shading and a few edges, of a size no block divides.
std::vector<std::uint8_t> test_picture(int columns, int rows) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            pixels.push_back(std::uint8_t((x * 7 + y * 3 + (x / 5 + y / 4) % 2 * 90) % 256));
    return pixels;
}

std::uint8_t error_grey(int coded, int input) { return std::uint8_t(std::clamp(5 * (coded - input) + 128, 0, 255)); }

}  // namespace

// Whatever the technique: its figures are those of its first picture against
// the input, its error picture is 5 (coded - input) + 128 of that picture, and
// a picture without a size of its own has the input's.
TEST(CoderCoding, EveryTechniquesFiguresAndPicturesAgree) {
    const int columns = 37, rows = 29;
    const std::vector<std::uint8_t> pixels = test_picture(columns, rows);
    const GreyView input{pixels, columns, rows};
    for (const CoderDescriptor* coder : coder_registry()) {
        SCOPED_TRACE(std::string(coder->name));
        ParameterValues values = start_values(coder->parameters);
        if (coder == &vq_coder) set_value(coder->parameters, values, "bits", 3);  // 2^b < the blocks
        CodingContext context;
        context.error_image = true;
        EXPECT_TRUE(!coder->check || coder->check(values));
        EXPECT_GT(coder->working_memory({columns, rows}, values, context), 0u);
        auto coded = coder->code(input, values, context);
        ASSERT_TRUE(coded) << coded.error();
        ASSERT_FALSE(coded->pictures.empty());
        const std::vector<std::uint8_t>& first = coded->pictures[0].pixels;
        ASSERT_EQ(first.size(), pixels.size());
        const CodedQuality quality = *measure_quality(input, first);
        EXPECT_EQ(coded->point.mse, quality.comparison.mse);
        EXPECT_EQ(coded->point.psnr, quality.comparison.psnr);
        EXPECT_EQ(coded->point.ssim, quality.ssim);
        EXPECT_EQ(coded->readout.rfind(unbroken_figures(quality_figures(quality)), 0), 0u) << coded->readout;
        EXPECT_NE(coded->printed.find(printed_quality(quality)), std::string::npos) << coded->printed;
        std::set<std::string_view> names;
        for (const CodedPicture& picture : coded->pictures) {
            SCOPED_TRACE(std::string(picture.name));
            EXPECT_TRUE(names.insert(picture.name).second);
            EXPECT_EQ(picture.pixels.size(), picture.size ? picture.size->pixels() : pixels.size());
            if (picture.name != "error") continue;
            for (std::size_t k = 0; k < pixels.size(); ++k)
                ASSERT_EQ(picture.pixels[k], error_grey(first[k], pixels[k])) << "pixel " << k;
        }
    }
}
