/*
 * Builds the table of cases against which the seven still-picture demos are tested, and the checks
 * that compare a live dialog with what a test expects. Each case joins a demo's controls as they
 * start, a set of scripted runs with their captions and values, and a reference function. The
 * reference functions call the coders directly with the values of a run, and from the result make
 * the pictures, the read-out and the words to look for, so a demo is measured against the coder
 * and not against stored pictures. Runs and references meet only through string keys such as
 * "bits" or "step", so a key must be spelt alike in both. The table is built on first use and then
 * shared, unchanged, by later calls.
 */
#include "still_demo_cases.h"

#include <algorithm>
#include <cstdio>

#include "block_dct.h"
#include "coded_figures.h"
#include "dpcm_code.h"
#include "dpcm_fit.h"
#include "dpcm_tables.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "pcm_code.h"
#include "prefilter.h"
#include "subband.h"
#include "subsample.h"
#include "vq.h"

namespace {

// --- What the coders make of a picture ---------------------------------------------

std::string formatted(const char* format, auto value) {
    // The value goes through C varargs, so its type must fit the format: an int for %d, a double
    // for %.2f. A text of more than 95 characters is cut off, not overrun.
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Compares the decoded pixels with the input and sets the rate text beside the quality figures. A
// failed measurement is recorded as a test failure and gives an empty string; EXPECT is used since
// the ASSERT macros of GoogleTest need a function that returns void.
std::string readout_of(const TovImage& input, const std::vector<std::uint8_t>& decoded, const std::string& rate) {
    const auto quality = measure_quality(input.view(), decoded);
    EXPECT_TRUE(quality);
    return quality ? readout_text(*quality, rate) : std::string();
}

// Codes the input again with the run's bits and dither. A run with a nonzero error probability
// gets no reference at all, so such a run has only its captions and values to go by.
std::optional<Expected> pcm_reference(const TovImage& input, std::string_view, const ValueOf& value) {
    if (value("errors") != 0) return std::nullopt;
    // A new source on each call keeps the reference independent of the runs before it: one draw
    // more or less would shift the whole dither sequence.
    RandomSource fresh;  // the demo's at its start
    const int bits = int(value("bits"));
    const std::vector<std::uint8_t> coded = *pcm_code(input.view(), {bits, value("dither"), 0.0}, fresh);
    // Each pixel is sent as its b-bit code, 8 bits unquantised.
    const int sent = bits > 0 ? bits : 8;
    // The length is a whole number, so the decimals are written into the format: 3 bits give "3.00
    // bits/pixel, fixed code", and with quantisation off the text begins with 8.00.
    const std::string rate = rate_figures(sent, RdRateCounts::fixed, coded.size());
    return Expected{{{coded, input.size}}, readout_of(input, coded, rate), {formatted("%d.00 bits/pixel, fixed code", sent)}};
}

// Sets up the predictor from one of two sources, the table row for this picture or a fit to its
// pixels, and then codes with it. As with PCM, a run with errors has no reference.
std::optional<Expected> dpcm_reference(const TovImage& input, std::string_view base_name, const ValueOf& value) {
    if (value("errors") != 0) return std::nullopt;
    DpcmParameters p;
    p.bits = int(value("bits"));
    p.fewer_levels = int(value("odd"));
    p.model = int(value("model"));
    // The table is searched by the base name of the file, not by the title in the captions. A
    // picture that is not in the list leaves the coefficients and variance at their defaults,
    // unless the fit below fills them.
    for (int image = 0; image < dpcm_image_count; ++image)
        if (dpcm_image_names[std::size_t(image)] == base_name) {
            p.coefficients = dpcm_coefficients(image, p.model);
            p.variance = dpcm_error_variance(image, p.model);
        }
    // Has to come after the table lookup, because it replaces both values. Coefficients and
    // variance are taken from the same row, so that the quantiser is scaled to the errors of the
    // predictor in use.
    if (value("fit") != 0) {
        const auto row = dpcm_fit_row(input.view(), p.model);
        EXPECT_TRUE(row);
        if (!row) return std::nullopt;
        p.coefficients = row->coefficients;
        p.variance = row->variance;
    }
    RandomSource fresh;
    // The indices are asked for explicitly because the entropy below is computed from them.
    auto coded = dpcm_code(input.view(), p, fresh, calendar_seed, DpcmIndices::wanted);
    EXPECT_TRUE(coded);
    if (!coded) return std::nullopt;
    // The rate is the empirical entropy of the indices the encoder sent.
    const double bits = entropy_bits(coded->indices);
    const std::string rate = rate_figures(bits, RdRateCounts::entropy, coded->decoded.size());
    // Decoded picture first, difference second, the order in which the runs list their captions.
    // The expected words stop after "about ", so they hold no figure beyond the entropy itself.
    return Expected{{{coded->decoded, input.size}, {coded->difference, input.size}},
                    readout_of(input, coded->decoded, rate),
                    {formatted("%.2f bits/pixel, entropy: about ", bits)}};
}

// With the prefilter box clear the runs give 0 taps, and with the subsample box clear a factor of
// 1, so both stages can go through this one call.
std::optional<Expected> subsample_reference(const TovImage& input, std::string_view, const ValueOf& value) {
    const int factor = int(value("factor"));
    const std::vector<std::uint8_t> coded =
        *subsample_image(input.view(), factor, int(value("taps")), PrefilterWindow(int(value("window"))));
    // One 8-bit sample of every block, a code of fixed length.
    const std::string rate = rate_figures(8.0 / double(factor * factor), RdRateCounts::fixed, coded.size());
    // The factor counts along both axes, so the rate falls with its square: factor 8 gives 8 / 64
    // = 0.125 bits/pixel and factor 1 the full 8.
    return Expected{{{coded, input.size}}, readout_of(input, coded, rate), {" bits/pixel, fixed code"}};
}

// The coder reports its own bits per pixel, so nothing is computed here. The pictures stand in the
// order of the captions in the DCT runs: decoded, coefficients, error.
std::optional<Expected> dct_reference(const TovImage& input, std::string_view, const ValueOf& value) {
    const DctParameters p{int(value("block")), int(value("keep")), int(value("step"))};
    auto coded = dct_code(input.view(), p);
    EXPECT_TRUE(coded);
    if (!coded) return std::nullopt;
    const std::string rate = rate_figures(coded->bits_per_pixel, RdRateCounts::entropy, input.pixels.size());
    return Expected{{{coded->decoded, input.size}, {coded->coefficients, input.size}, {coded->error, input.size}},
                    readout_of(input, coded->decoded, rate),
                    {" bits/pixel, entropy: about "}};
}

// The rate comes from the size of the real file, headers included, unlike the entropy estimates of
// the other transform coders. The expected words therefore hold exact byte counts.
std::optional<Expected> jpeg_reference(const TovImage& input, std::string_view, const ValueOf& value) {
    const JpegOptions options{int(value("quality")), value("optimise") != 0};
    auto coded = jpeg_code(input.view(), options);
    EXPECT_TRUE(coded);
    if (!coded) return std::nullopt;
    const std::string rate = file_figures(coded->bits_per_pixel, coded->file.size(), coded->header_bytes);
    // The empty braces hold the place of the words that must be absent, which the vector
    // quantiser's reference fills; without them the file would land in the wrong member.
    return Expected{{{coded->decoded, input.size}, {coded->error, input.size}},
                    readout_of(input, coded->decoded, rate),
                    {std::to_string(coded->file.size()) + " bytes",
                     std::to_string(coded->header_bytes) + " of them headers"},
                    {},
                    coded->file};
}

// The filter and the choice of steps arrive as doubles like every other value and are cast back to
// their enums here; make_cases writes them with the opposite cast.
std::optional<Expected> subband_reference(const TovImage& input, std::string_view, const ValueOf& value) {
    const SubbandParameters p{SubbandFilter(int(value("filter"))), int(value("levels")), int(value("step")),
                              int(value("zero")), SubbandSteps(int(value("steps")))};
    auto coded = subband_code(input.view(), p);
    EXPECT_TRUE(coded);
    if (!coded) return std::nullopt;
    const std::string rate = rate_figures(coded->bits_per_pixel, RdRateCounts::entropy, input.pixels.size());
    return Expected{{{coded->decoded, input.size}, {coded->bands, input.size}, {coded->error, input.size}},
                    readout_of(input, coded->decoded, rate),
                    {" bits/pixel, entropy: about "}};
}

// Trained on the image itself, or on every other test image of the row.
std::optional<Expected> vq_reference(const TovImage& input, std::string_view base_name, const ValueOf& value) {
    // The block side and the bits per index; b bits mean 2^b codewords, so 8 bits give a codebook
    // of 256.
    const VqParameters p{int(value("block")), int(value("bits"))};
    const bool on_others = value("train") != 0;
    std::vector<TovImage> others;
    if (on_others)
        for (const ImageChoice& image : still_images)
            if (image.base_name != base_name) others.push_back(test_image(image.base_name));
    // The views are taken only after the list of images is complete, because a growing vector
    // moves its elements, and the images must outlive the call that reads the views. When the
    // image trains its own codebook both lists stay empty.
    std::vector<GreyView> images;
    for (const TovImage& other : others) images.push_back(other.view());
    auto coded = vq_code(input.view(), vq_vectors(images, p.block), p);
    EXPECT_TRUE(coded);
    if (!coded) return std::nullopt;
    // A codebook trained on other images has no cost to report, hence no value rather than 0. The
    // read-out words further down follow the same flag.
    const std::optional<double> sent_codebook =
        on_others ? std::nullopt : std::optional(coded->codebook_bits_per_pixel);
    const std::string rate = vq_rate_figures(coded->bits_per_pixel, sent_codebook, coded->index_entropy);
    // The codebook picture: its 2^b codewords in rows of 16 at most, each a
    // block of 16 x 16 pixels and a line between them and round them.
    const int m = 1 << p.bits, g = std::min(m, 16);
    const ImageSize codebook{17 * g + 1, 17 * ((m + g - 1) / g) + 1};
    // A codebook trained on the image is sent with it: the read-out counts it.
    std::vector<std::string> words = {"entropy"}, absent;
    (on_others ? absent : words).push_back("+ codebook");
    // "+ codebook" is in exactly one of the two lists, so the expectation names it either way: as
    // a word to find when the image trained itself, as a word that must be missing when the others
    // did.
    return Expected{{{coded->decoded, input.size}, {coded->codebook, codebook}, {coded->error, input.size}},
                    readout_of(input, coded->decoded, rate), words, absent};
}

// --- What the bars show ------------------------------------------------------------

std::function<std::string(int)> labels(std::vector<std::string> texts) {
    // The closure keeps its own copy of the texts, so it can outlive the caller's list. A position
    // past the last label throws from at(), so a bar needs one label more than its last position.
    return [texts](int position) { return texts.at(std::size_t(position)); };
}
std::function<std::string(int)> numbers(std::function<int(int)> of) {
    // Turns a bar position into the number it stands for and prints that: with p + 1, position 2
    // reads "3".
    return [of](int position) { return std::to_string(of(position)); };
}
// Shared by the error bars of PCM and DPCM. The runs give the same figures as fractions: position
// 1, "0.1%", is 0.001 and position 2, "0.05%", is 0.0005.
const std::vector<std::string> probabilities = {"0.5%", "0.1%", "0.05%", "0.01%"};

// The codebook bar's label for 4 x 4 blocks trained on the image itself.
std::string codebook_label(int bits) {
    // One index covers 16 pixels, and a codeword holds 16 bytes, one for each pixel. For 8 bits
    // the text is "256 codewords: 8/16 = 0.5 bits/pixel", then "+ codebook, 256 × 16 bytes"; %g
    // drops trailing zeros.
    char text[96];
    std::snprintf(text, sizeof text, "%d codewords: %d/16 = %g bits/pixel\n+ codebook, %d \u00d7 16 bytes", 1 << bits,
                  bits, bits / 16.0, 1 << bits);
    return text;
}

// A run with every control as it starts.
void as_it_starts(Dialog&) {}

// Fills one entry per demo. A bar is given by its id, the id of its text, its last position, its
// starting position and its label function; the closing false appears just on bars that belong to
// a box which starts clear. Each entry has its own block because the id namespaces share names:
// bit_rate_bar is in both pcm_ids and dpcm_ids, step_bar in both dct_ids and subband_ids, and two
// using directives in one scope would make them ambiguous.
std::vector<StillDemoCase> make_cases() {
    // KeyValues holds doubles, so the enum choices are turned into numbers once here and used in
    // the start values and the runs alike.
    const double rect = double(PrefilterWindow::rectangular), triang = double(PrefilterWindow::triangular),
                 hamm = double(PrefilterWindow::hamming);
    const double f53 = double(SubbandFilter::integer_53), f97 = double(SubbandFilter::irreversible_97);
    const double uniform = double(SubbandSteps::uniform), weighted = double(SubbandSteps::weighted);
    std::vector<StillDemoCase> cases;
    {
        using namespace pcm_ids;
        // Makes the action of a run from three flags. The boxes all start clear, so one click
        // ticks a box and a false flag leaves it alone. The flags are captured by value because
        // the action runs long after this call has returned.
        const auto boxes = [](bool q, bool d, bool e) {
            return [=](Dialog& dialog) {
                if (q) dialog.click(quantisation_box);
                if (d) dialog.click(dithering_box);
                if (e) dialog.click(errors_box);
            };
        };
        // The bars start at 3 bits, 1.0 and 0.1%, yet the start values are all 0: a bar counts
        // only while its box is ticked. That is why ticking quantisation alone gives bits 3, from
        // position 2.
        cases.push_back({
            Demo::pcm, "Pulse Code Modulation (PCM) - Demo", 529,
            {{bit_rate_bar, bit_rate_text, 6, 2, numbers([](int p) { return p + 1; }), false},
             {dither_bar, dither_text, 3, 1, labels({"0.75", "1.0", "1.5", "2.0"}), false},
             {probability_bar, probability_text, 3, 1, labels(probabilities), false}},
            {{quantisation_box, false}, {dithering_box, false}, {errors_box, false}, {error_image_box, false}},
            {{quantisation_box, {bit_rate_bar, bit_rate_text}},
             {dithering_box, {dither_bar, dither_text}},
             {errors_box, {probability_bar, probability_text}}},
            {{"bits", 0}, {"dither", 0}, {"errors", 0}},
            {
                {"every box clear", boxes(false, false, false), "camm200", {"Camman"}, {{"bits", 0}, {"dither", 0}, {"errors", 0}}},
                {"quantised", boxes(true, false, false), "camm200", {"Camman;~~QUANT:~[3]"}, {{"bits", 3}, {"dither", 0}, {"errors", 0}}},
                {"dithered", boxes(false, true, false), "camm200", {"Camman;~~DITH:~[1.0]"}, {{"bits", 0}, {"dither", 1.0}, {"errors", 0}}},
                {"errors", boxes(false, false, true), "camm200", {"Camman;~~ERR:~[0.1%]"}, {{"bits", 0}, {"dither", 0}, {"errors", 0.001}}},
                {"quantised and dithered", boxes(true, true, false), "camm200", {"Camman;~~QUANT:~[3];~~DITH:~[1.0]"},
                 {{"bits", 3}, {"dither", 1.0}, {"errors", 0}}},
                {"quantised, errors", boxes(true, false, true), "camm200", {"Camman;~~QUANT:~[3];~~ERR:~[0.1%]"},
                 {{"bits", 3}, {"dither", 0}, {"errors", 0.001}}},
                {"dithered, errors", boxes(false, true, true), "camm200", {"Camman;~~DITH:~[1.0];~~ERR:~[0.1%]"},
                 {{"bits", 0}, {"dither", 1.0}, {"errors", 0.001}}},
                {"all three", boxes(true, true, true), "camm200", {"Camman;~~QUANT:~[3];~~DITH:~[1.0];~~ERR:~[0.1%]"},
                 {{"bits", 3}, {"dither", 1.0}, {"errors", 0.001}}},
                {"the dither bar dragged to its end: two steps",
                 [](Dialog& d) {
                     d.click(quantisation_box);
                     d.click(dithering_box);
                     // Position 3 is the last label, "2.0", and the value expected is the number
                     // on the label, not the position.
                     d.send_scroll(dither_bar, ScrollCode::thumb_track, 3);
                 },
                 "camm200", {"Camman;~~QUANT:~[3];~~DITH:~[2.0]"}, {{"bits", 3}, {"dither", 2.0}, {"errors", 0}}},
            },
            pcm_reference, std::nullopt});
    }
    {
        using namespace dpcm_ids;
        // The bit bar starts at position 1, which is 2 bits and so 4 levels. "odd" takes one level
        // away: 3 bits give 8 levels with it at 0 and 7 with it at 1, as the captions below show.
        cases.push_back({
            Demo::dpcm, "Differential Pulse Code Modulation (DPCM) - Demo", 530,
            {{bit_rate_bar, bit_rate_text, 5, 1, numbers([](int p) { return p + 1; })},
             {error_bar, error_text, 3, 1, labels(probabilities), false}},
            {{model_button(0), false}, {model_button(1), false}, {model_button(2), false}, {model_button(3), true},
             {fit_box, false}, {fewer_levels, false}, {full_levels, true}, {errors_box, false}},
            {{errors_box, {error_bar, error_text}}},
            {{"model", 3}, {"fit", 0}, {"bits", 2}, {"odd", 0}, {"errors", 0}},
            {
                {"at start", as_it_starts, "camm200", {"Camman;~~4~lev.;~~Pred:~3", "Camman;~Difference~[*5]"},
                 {{"model", 3}, {"fit", 0}, {"bits", 2}, {"odd", 0}, {"errors", 0}}},
                {"Astronaut, model 2, 7 levels, errors chosen while the box is clear",
                 [](Dialog& d) {
                     d.click(astronaut_button);
                     d.click(model_button(2));
                     d.send_scroll(bit_rate_bar, ScrollCode::line_right);
                     d.click(fewer_levels);
                     // The bar moves from 0.1% to 0.05% while its box is still clear, and the box
                     // is ticked afterwards. The value 0.0005 expected at the end shows that the
                     // earlier move must not be lost.
                     d.send_scroll(error_bar, ScrollCode::line_right);
                     d.click(errors_box);
                 },
                 "lena200", {"Astronaut;~~7~lev.;~~Pred:~2;~~Err:~0.05%", "Astronaut;~Difference~[*5]"},
                 {{"model", 2}, {"fit", 0}, {"bits", 3}, {"odd", 1}, {"errors", 0.0005}}},
                {"Astronaut, model 2, 7 levels: the table's row",
                 [](Dialog& d) {
                     // The same choices as in the run before but with the errors box left clear,
                     // so that dpcm_reference returns pictures for this setting instead of
                     // nothing.
                     d.click(astronaut_button);
                     d.click(model_button(2));
                     d.send_scroll(bit_rate_bar, ScrollCode::line_right);
                     d.click(fewer_levels);
                 },
                 "lena200", {"Astronaut;~~7~lev.;~~Pred:~2", "Astronaut;~Difference~[*5]"},
                 {{"model", 2}, {"fit", 0}, {"bits", 3}, {"odd", 1}, {"errors", 0}}},
                {"Coffee, model 1, 3 bits, the predictor fitted",
                 [](Dialog& d) {
                     d.click(coffee_button);
                     d.click(model_button(1));
                     d.send_scroll(bit_rate_bar, ScrollCode::line_right);
                     // Ticking the fit leaves the model number as it is; only the caption gains
                     // "fitted" and "fit" becomes 1, which sends the reference to dpcm_fit_row.
                     d.click(fit_box);
                 },
                 "clown200", {"Coffee;~~8~lev.;~~Pred:~1~fitted", "Coffee;~Difference~[*5]"},
                 {{"model", 1}, {"fit", 1}, {"bits", 3}, {"odd", 0}, {"errors", 0}}},
            },
            dpcm_reference, std::nullopt});
    }
    {
        using namespace subsample_ids;
        // The taps start at position 3, 17 taps, and the factor at position 0, which is 2 << 0 =
        // 2. Until their boxes are ticked the values are 0 taps and factor 1. The factor must not
        // rest at 0, because the reference divides by its square.
        cases.push_back({
            Demo::subsample, "Subsampling - Demo", 528,
            {{taps_bar, taps_text, 4, 3, labels({"5", "9", "13", "17", "21"}), false},
             {factor_bar, factor_text, 4, 0, numbers([](int p) { return 2 << p; }), false}},
            {{prefilter_box, false}, {rectangular, true}, {triangular, false}, {hamming, false}, {subsample_box, false},
             {error_image_box, false}},
            {{prefilter_box, {taps_bar, taps_text, rectangular, triangular, hamming}},
             {subsample_box, {factor_bar, factor_text}}},
            {{"taps", 0}, {"window", rect}, {"factor", 1}},
            {
                {"both clear", as_it_starts, "camm200", {"Camman"}, {{"taps", 0}, {"window", rect}, {"factor", 1}}},
                {"prefilter 17 Hamming on Astronaut",
                 [](Dialog& d) {
                     d.click(astronaut_button);
                     d.click(prefilter_box);
                     d.click(hamming);
                 },
                 "lena200", {"Astronaut;~~PF:~[17,Hamm]"}, {{"taps", 17}, {"window", hamm}, {"factor", 1}}},
                {"subsampling at position 2",
                 [](Dialog& d) {
                     d.click(subsample_box);
                     // One page is two positions on this bar: from 0 to 2, and 2 << 2 = 8.
                     d.send_scroll(factor_bar, ScrollCode::page_right);
                 },
                 "camm200", {"Camman;~~SS:~[8]"}, {{"taps", 0}, {"window", rect}, {"factor", 8}}},
                {"both, triangular 5 taps, factor 32",
                 [](Dialog& d) {
                     d.click(prefilter_box);
                     d.click(triangular);
                     d.send_scroll(taps_bar, ScrollCode::top);
                     d.click(subsample_box);
                     d.send_scroll(factor_bar, ScrollCode::bottom);
                 },
                 "camm200", {"Camman;~~PF:~[5,Triang];~~SS:~[32]"}, {{"taps", 5}, {"window", triang}, {"factor", 32}}},
            },
            subsample_reference, std::nullopt});
    }
    {
        using namespace dct_ids;
        const auto three = [](const std::string& caption) {
            return std::vector<std::string>{caption, caption + ";~~COEFFS", caption + ";~~ERROR"};
        };
        // Both bars count from 0: keep position 63 means 64 coefficients, and step position 4
        // means 1 << 4 = 16. The bottom of the step bar, position 7, gives the 128 of the second
        // run.
        cases.push_back({
            Demo::dct, "DCT Coding - Demo", 532,
            {{keep_bar, keep_text, 63, 63, [](int p) { return std::to_string(p + 1) + " of 64"; }},
             {step_bar, step_text, 7, 4, numbers([](int p) { return 1 << p; })}},
            {{block_4, false}, {block_8, true}, {block_16, false}},
            {},
            {{"block", 8}, {"keep", 64}, {"step", 16}},
            {
                {"at start", as_it_starts, "camm200", three("Camman;~~DCT:~[8x8];~~KEEP:~[64];~~STEP:~[16]"),
                 {{"block", 8}, {"keep", 64}, {"step", 16}}},
                {"Astronaut 4 x 4, 3 kept, step 128",
                 [](Dialog& d) {
                     d.click(astronaut_button);
                     d.click(block_4);
                     // Position 2 stands for 3 kept coefficients, since the bar shows its position
                     // plus one.
                     d.send_scroll(keep_bar, ScrollCode::thumb_track, 2);
                     d.send_scroll(step_bar, ScrollCode::bottom);
                 },
                 "lena200", three("Astronaut;~~DCT:~[4x4];~~KEEP:~[3];~~STEP:~[128]"),
                 {{"block", 4}, {"keep", 3}, {"step", 128}}},
                {"Zone 16 x 16, step 1",
                 [](Dialog& d) {
                     d.click(zone_button);
                     d.click(block_16);
                     d.send_scroll(step_bar, ScrollCode::top);
                 },
                 "zone200", three("Zone;~~DCT:~[16x16];~~KEEP:~[64];~~STEP:~[1]"), {{"block", 16}, {"keep", 64}, {"step", 1}}},
            },
            dct_reference, 100000});
    }
    {
        using namespace jpeg_ids;
        const auto two = [](const std::string& caption) { return std::vector<std::string>{caption, caption + ";~~ERROR"}; };
        // Quality goes in fives from 5 to 100: position 14 gives 5 * 15 = 75, position 0 gives 5
        // and position 19 gives 100, so the runs below reach both ends.
        cases.push_back({
            Demo::jpeg, "JPEG - Demo", 533,
            {{quality_bar, quality_text, 19, 14, numbers([](int p) { return 5 * (p + 1); })}},
            {{optimise_box, false}},
            {},
            {{"quality", 75}, {"optimise", 0}},
            {
                {"at start", as_it_starts, "camm200", two("Camman;~~JPEG:~[Q75]"), {{"quality", 75}, {"optimise", 0}}},
                {"Zone at Q5, optimised",
                 [](Dialog& d) {
                     d.click(zone_button);
                     d.send_scroll(quality_bar, ScrollCode::top);
                     d.click(optimise_box);
                 },
                 "zone200", two("Zone;~~JPEG:~[Q5];~~OPT"), {{"quality", 5}, {"optimise", 1}}},
                {"Cat at Q100",
                 [](Dialog& d) {
                     d.click(cat_button);
                     d.send_scroll(quality_bar, ScrollCode::bottom);
                 },
                 "baboon", two("Cat;~~JPEG:~[Q100]"), {{"quality", 100}, {"optimise", 0}}},
            },
            jpeg_reference, 100000});
    }
    {
        using namespace subband_ids;
        const auto three = [](const std::string& caption) {
            return std::vector<std::string>{caption, caption + ";~~BANDS", caption + ";~~ERROR"};
        };
        // Writes the five subband values under their keys. All five parameters are doubles, so the
        // compiler does not notice two in the wrong order: the filter comes first, the choice of
        // steps last.
        const auto values = [](double filter, double levels, double step, double zero, double steps) {
            return KeyValues{{"filter", filter}, {"levels", levels}, {"step", step}, {"zero", zero}, {"steps", steps}};
        };
        // Positions 2, 3 and 0 stand for 3 levels, step 1 << 3 = 8 and no level zeroed. The "of 3"
        // in the last label is the starting number of levels, so that label function fits the
        // dialog only while there are three.
        cases.push_back({
            Demo::subband, "Subband Coding - Demo", 534,
            {{levels_bar, levels_text, 4, 2, numbers([](int p) { return p + 1; })},
             {step_bar, step_text, 6, 3, numbers([](int p) { return 1 << p; })},
             {zeroed_bar, zeroed_text, 3, 0, [](int p) { return std::to_string(p) + " of 3"; }}},
            {{filter_53, false}, {filter_97, true}, {same_step_box, false}},
            {},
            values(f97, 3, 8, 0, weighted),
            {
                {"at start", as_it_starts, "camm200", three("Camman;~~SB:~[9/7];~~LEV:~[3];~~STEP:~[8]"),
                 values(f97, 3, 8, 0, weighted)},
                {"Astronaut 5/3, five levels, step 1",
                 [](Dialog& d) {
                     d.click(astronaut_button);
                     d.click(filter_53);
                     d.send_scroll(levels_bar, ScrollCode::bottom);
                     d.send_scroll(step_bar, ScrollCode::top);
                 },
                 "lena200", three("Astronaut;~~SB:~[5/3];~~LEV:~[5];~~STEP:~[1]"), values(f53, 5, 1, 0, weighted)},
                {"Zone 9/7, one level, step 64, its level zeroed",
                 [](Dialog& d) {
                     d.click(zone_button);
                     d.send_scroll(levels_bar, ScrollCode::top);
                     d.send_scroll(step_bar, ScrollCode::bottom);
                     // At the start the end of this bar would mean 3 levels. With the
                     // decomposition cut to one level, the expected value is 1: no more levels can
                     // be zeroed than there are.
                     d.send_scroll(zeroed_bar, ScrollCode::bottom);
                 },
                 "zone200", three("Zone;~~SB:~[9/7];~~LEV:~[1];~~STEP:~[64];~~ZERO:~[1]"), values(f97, 1, 64, 1, weighted)},
                {"Coffee 9/7, the same step in every band, two levels zeroed",
                 [](Dialog& d) {
                     d.click(coffee_button);
                     d.click(same_step_box);
                     // Two single steps take the bar from 0 to 2, which leaves one of the three
                     // levels untouched.
                     d.send_scroll(zeroed_bar, ScrollCode::line_right);
                     d.send_scroll(zeroed_bar, ScrollCode::line_right);
                 },
                 "clown200", three("Coffee;~~SB:~[9/7];~~LEV:~[3];~~STEP:~[8];~~ZERO:~[2];~~UNIFORM"),
                 values(f97, 3, 8, 2, uniform)},
                {"Camman 5/3 at the same step 1 in every band",
                 [](Dialog& d) {
                     d.click(filter_53);
                     d.click(same_step_box);
                     d.send_scroll(step_bar, ScrollCode::top);
                 },
                 "camm200", three("Camman;~~SB:~[5/3];~~LEV:~[3];~~STEP:~[1];~~UNIFORM"), values(f53, 3, 1, 0, uniform)},
            },
            subband_reference, 100000});
    }
    {
        using namespace lomvisal_ids;
        const auto three = [](const std::string& caption) {
            return std::vector<std::string>{caption, caption + ";~~CODEBOOK", caption + ";~~ERROR"};
        };
        // Bar position p means p + 1 bits: 7 gives the 256 codewords of the start, 3 gives 16 and
        // 0 gives 2. "train" is 0 for the image itself and 1 for the others. The label function
        // assumes 4 x 4 blocks and self-training, which is how the dialog starts.
        cases.push_back({
            Demo::lomvisal, "Vector Quantization - Demo", 535,
            {{codebook_bar, codebook_text, 9, 7, [](int p) { return codebook_label(p + 1); }}},
            {{block_2, false}, {block_4, true}, {train_self, true}, {train_others, false}},
            {},
            {{"block", 4}, {"bits", 8}, {"train", 0}},
            {
                {"at start", as_it_starts, "camm200", three("Camman;~~VQ:~[4x4];~~CB:~[256];~~TRAIN:~[SELF]"),
                 {{"block", 4}, {"bits", 8}, {"train", 0}}},
                {"Zone 2 x 2, 16 codewords, trained on the others",
                 [](Dialog& d) {
                     d.click(zone_button);
                     d.click(block_2);
                     d.send_scroll(codebook_bar, ScrollCode::thumb_track, 3);
                     d.click(train_others);
                 },
                 "zone200", three("Zone;~~VQ:~[2x2];~~CB:~[16];~~TRAIN:~[OTHER]"), {{"block", 2}, {"bits", 4}, {"train", 1}}},
                {"Cat 4 x 4, 2 codewords",
                 [](Dialog& d) {
                     d.click(cat_button);
                     d.send_scroll(codebook_bar, ScrollCode::top);
                 },
                 "baboon", three("Cat;~~VQ:~[4x4];~~CB:~[2];~~TRAIN:~[SELF]"), {{"block", 4}, {"bits", 1}, {"train", 0}}},
            },
            vq_reference, 100000});
    }
    return cases;
}

}  // namespace

const std::vector<StillDemoCase>& still_demo_cases() {
    // A local static is built once, on the first call, and lives to the end of the program, so
    // references to its cases stay valid.
    static const std::vector<StillDemoCase> cases = make_cases();
    return cases;
}

// A demo without an entry gets the first case, the PCM one, with no failure recorded, so a new
// demo needs its own entry in make_cases.
const StillDemoCase& still_demo_case(Demo demo) {
    for (const StillDemoCase& c : still_demo_cases())
        if (c.demo == demo) return c;
    return still_demo_cases().front();
}

// Loads a picture by its base name from the test data directory. A failed load is recorded with
// the name and gives an empty image, so the caller goes on running and may report further failures
// that stem from this one.
TovImage test_image(std::string_view base_name) {
    auto image = load_tov_image(std::string(DATA_DIR) + "/" + std::string(base_name) + ".TOV");
    EXPECT_TRUE(image) << base_name;
    return image ? std::move(*image) : TovImage{};
}

// The first entry with the key wins. A missing key is a test failure and gives 0.0, which many
// keys also use as a real value, so the recorded failure is what tells the two apart.
double value_in(const KeyValues& values, std::string_view key) {
    for (const auto& [k, value] : values)
        if (k == key) return value;
    ADD_FAILURE() << "no value " << key;
    return 0.0;
}

// Checks just what is listed: an empty list asks for nothing. The EXPECT macros carry on after a
// mismatch, so one call reports every control that differs, each with its id.
void expect_shown(const DemoSession& s, const Shown& shown) {
    for (const auto& [id, text] : shown.texts) EXPECT_EQ(s.dialog->text(id), text) << "control " << id;
    for (const auto& [bar, position, last] : shown.bars) {
        EXPECT_EQ(s.dialog->scroll_position(bar), position) << "bar " << bar;
        // The range is compared as a pair, so a bar must start at 0 as well as end at the given
        // position.
        EXPECT_EQ(s.dialog->scroll_range(bar), std::make_pair(0, last)) << "bar " << bar;
    }
    for (const ButtonCase& button : shown.buttons) EXPECT_EQ(s.dialog->checked(button.id), button.checked) << button.id;
    // The values are compared exactly, without tolerance, so the expected number must be the very
    // double that the demo returns.
    for (const auto& [key, value] : shown.values) EXPECT_EQ(s.demo->value(key), value) << key;
}

// The steps act on one session and build on each other, so each expectation describes the state
// after all the steps up to it, and moving a step changes what the later ones see.
void expect_steps(DemoSession& s, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        // Puts the step's description into any failure reported until the end of this pass of the
        // loop, since expect_shown itself knows only control ids.
        SCOPED_TRACE(step.what);
        step.act(*s.dialog);
        expect_shown(s, step.shown);
    }
}
