// The figures that the help pages and the README quote, made again by tovtool
// on the real files in data/, so that a page cannot drift from its program.
//
// One row a quoted sentence (a table row, a fragment): the page, the sentence
// as it reads with its figures as holes, the tovtool command line that gives
// them (several, between " ; ", when they come from several runs; data/ is the
// checkout's data, bare file names are written to a scratch directory), and a
// pattern over the runs' outputs, one after another, whose groups fill the
// holes by number. A figure the page derives from others (a difference, a
// share, a root) and a figure no command prints (a timing, a count of the
// algorithm's candidates) have no row; nor have the sentences of a formula.
// So the subsampling topic has none: its ripples and attenuations are read
// off the curve tovtool taps prints, not printed themselves.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "quoted_text.h"
#include "test_support.h"
#include "tovtool_runs.h"

namespace {

// One row of the table below and everything its check needs. regenerate runs pattern over the
// output of command and puts the captured groups into sentence; the test then looks for the result
// in the text of page. The rows don't depend on each other, so one can be added, moved or dropped
// without touching the rest.
struct QuotedFigure {
    // The name does three jobs: page_path turns it into a real path, PageTexts keeps the text
    // under it, and its ending decides how the source is read. Only README.md and names that begin
    // with docs/help/ have a path; with another name the whole test stops at that row.
    std::string page;      // docs/help/NNN.html or README.md
    // Holes go by number and not by place, so they may stand in another order than the groups, as
    // in "{6} {5}", and one group may fill two holes, as {1:.1f} and {1:.2f} do in the PCM
    // sentence of page 530. The words around the holes must be the page's own, since the filled
    // sentence is searched for as it is.
    std::string sentence;  // as the page reads it, each figure a hole {N} or {N:.Df}
    // The order of the runs matters: their outputs are joined in this order before the pattern
    // sees them, so the first run's figures take the lowest group numbers. Turning two runs round
    // means turning the holes round too.
    std::string command;   // tovtool's arguments, as the README writes them
    // Qt's regular expression syntax, where groups count from 1 but holes from 0: the first pair
    // of brackets fills {0}. Each capturing bracket takes a number, so an extra one shifts the
    // holes after it. A dot does not match a line end here, hence [\s\S] wherever a pattern has to
    // cross lines.
    std::string pattern;   // over the outputs of the command's runs; group N fills hole {N}
};

// The same figure of each of `runs` outputs, in order.
std::string every_run(int runs, const std::string& figure) {
    // The first run's figure starts the pattern, so with runs = 1 the figure comes back unchanged
    // and no gap is added.
    std::string pattern = figure;
    // The lazy gap stops at the next place where the figure matches, which keeps the runs in step.
    // It knows nothing of where one output ends, so the figure must be one that a run prints once;
    // a second print in the first run would be taken for the second run's.
    for (int run = 1; run < runs; ++run) pattern += R"([\s\S]*?)" + figure;
    // Groups number straight through: every_run(2, psnr_then_rate) has four, the PSNR and rate of
    // the first run in {0} and {1}, those of the second in {2} and {3}.
    return pattern;
}

// What the coders print, one figure each.
const std::string psnr = R"(PSNR: (\S+) dB)";
// There is no unit after the figure to end the match, so the group runs to the next white space. A
// pattern that goes on to the next line has to add the \n itself, as the lossless row of page 534
// does between this and the PSNR.
const std::string mse = R"(MSE: (\S+))";
// The colon straight after "Rate" keeps this from matching the line "Rate with the codebook:". The
// match ends at "bits/pixel" and not at the line's end, which is why with_codebook begins by
// skipping the rest of the line.
const std::string rate = R"(Rate: (\S+) bits/pixel)";
// Digits only, since a size is a whole number of bytes. Where the size of the headers is wanted
// too, the rows join this to headers with a single \n, so the two lines must follow each other
// directly.
const std::string size = R"(Size: (\d+) bytes)";
// VQ's rate with a codebook trained on the image, on the line after its rate.
const std::string with_codebook = R"(.*\nRate with the codebook: (\S+) bits/pixel)";
// The PSNR and the rate after it, the SSIM line between them.
const std::string psnr_then_rate = psnr + R"(\nSSIM: \S+\n)" + rate;
// A single group, so every_run(2, entropy) fills {0} from the codebook trained on the image itself
// and {1} from the one trained on the others, in the order in which the row names its runs.
const std::string entropy = R"(Index entropy: (\S+) bits)";
// The last figure of the line that dpcm_row matches whole, taken alone. With dpcm_row each run
// would use up five groups; with this, every_run(4, variance) gives just {0} to {3}, one variance
// a run.
const std::string variance = R"(, v (\S+))";
// tovtool dpcm: the prediction row it used.
const std::string dpcm_row = R"(c_L (\S+), c_U (\S+), c_UL (\S+), c_UR (\S+), v (\S+))";
// The row fitted to the image and its PSNR, then the PSNR of the table's row
// (the command runs the fit first).
const std::string fit_then_table = dpcm_row + R"(\n)" + psnr + R"([\s\S]*?)" + psnr;
// tovtool rd's CSV (setting, parameter, bits_per_pixel, rate_counts, mse,
// psnr_db, ssim): PCM without dither at 3 and at 7 bits.
const std::string pcm_3_bits_psnr = R"(\nno dither,3,[^,]*,[^,]*,[^,]*,([^,\n]*))";
// Two columns are skipped after the parameter, the bits per pixel and the rate_counts, and the
// third is the MSE; the pattern for 3 bits skips one more to reach the PSNR. The comma after the 7
// makes it the whole parameter, and the newline in front ties the match to the start of a CSV row.
const std::string pcm_7_bits_mse = R"(\nno dither,7,[^,]*,[^,]*,([^,]*),)";
// tovtool rd --technique vq: 4 x 4 blocks at b bits, the rate of the indices
// and the PSNR trained on the image, then the PSNR trained on the other four.
std::string vq_4x4_self_and_other(int b) {
    // The CSV gives the parameter b, while the page's table gives the number of codewords, 2 to
    // the power b: the rows pass 4, 6, 8 and 10 for 16, 64, 256 and 1024.
    const std::string bits = std::to_string(b);
    // Three groups: {0} is the rate and {1} the PSNR of the codebook trained on the image, {2} the
    // PSNR of the other codebook. The indices' rate is b bits over 16 pixels, so 8 bits make 0.5.
    // The brackets of the setting's name are escaped, as they would otherwise form a group and
    // shift the holes. The row for the image has to come before the one for the other four in the
    // CSV, because a pattern only goes forward.
    return "\n4 x 4 trained on the image \\(indices only\\)," + bits + R"(,([^,]*),[^,]*,[^,]*,([^,\n]*)[\s\S]*)" +
           "\n4 x 4 trained on the other four," + bits + R"(,[^,]*,[^,]*,[^,]*,([^,\n]*))";
}
// tovtool subband's table of bands, a band's line.
std::string band(int level, const std::string& name) {
    // Five groups: the two sides of the band in {0} and {1}, then the three columns after them, of
    // which the second is the entropy and the third the share of the energy (see band_entropy and
    // band_energy). The columns are padded with a varying number of spaces, so each gap is matched
    // as one or more.
    return "\n +" + std::to_string(level) + " +" + name + R"( +(\d+) x (\d+) +(\S+) +(\S+) +(\S+))";
}
// tovtool vq's table of the training, the line of a codebook size.
std::string training(int codebook_size) {
    // Four groups, one for each column after the size. The spaces asked for on both sides of the
    // size make it match as a whole number: training(1) finds the line of size 1 and not that of
    // 16 or 128.
    return "\n +" + std::to_string(codebook_size) + R"( +(\d+) +(\d+) +(\S+) +(\S+))";
}

// tovtool subband on camm200: the filter bank, levels, step and step rule.
std::string subband_camman(const std::string& filter, int levels, int step, const std::string& steps,
                           const std::string& more = "") {
    // For example subband_camman("97", 3, 16, "weighted", " --zero 1") gives "subband --filter 97
    // --levels 3 --step 16 --steps weighted --zero 1 data/camm200.TOV d.TOV". The extra options
    // are added as they are, so they must bring their own leading space. Several runs are made by
    // joining such strings with " ; ".
    return "subband --filter " + filter + " --levels " + std::to_string(levels) + " --step " + std::to_string(step) +
           " --steps " + steps + more + " data/camm200.TOV d.TOV";
}
// A row of tovtool rd's CSV, by its setting and parameter: its bits per
// pixel and PSNR as groups.
std::string rd_row(const std::string& setting, int parameter) {
    // Group 1 is the bits per pixel and group 2 the PSNR; the two columns between them,
    // rate_counts and mse, are skipped. The setting goes into the pattern unescaped, so it must
    // hold no character with a meaning there. "9/7 with weighted steps at 5 levels" has none; a
    // name with brackets or a plus needs literally first.
    return "\n" + setting + "," + std::to_string(parameter) + R"(,([^,]*),[^,]*,[^,]*,([^,]*),)";
}
// A setting's label as a pattern that matches it literally ("model 3 (+ up-right)").
std::string literally(const std::string& text) {
    // Built up character by character: "model 3 (+ up-right)" becomes "model 3 \(\+ up-right\)".
    // Without this the brackets would count as a group and the plus as a repeat, and the row would
    // neither match nor number its holes rightly.
    std::string pattern;
    for (char c : text) {
        // The list holds the characters that have a meaning outside square brackets. The hyphen is
        // left out on purpose of that: it only means a range inside them, and the result is used
        // outside.
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}
// The same in a combined table, after the technique and the parameter's name;
// all_psnr takes its PSNR alone.
std::string all_row(const std::string& technique, const std::string& setting, const std::string& name, int value) {
    // Columns as in rd_row with two more in front, so the groups are again the bits per pixel and
    // the PSNR. all_row("pcm", "no dither", "bits", 4) looks for a line that starts with "pcm,no
    // dither,bits,4,". The comma after the value stops a step of 1 from matching the row of step
    // 16.
    return "\n" + technique + "," + literally(setting) + "," + name + "," + std::to_string(value) +
           R"(,([^,]*),[^,]*,[^,]*,([^,]*),)";
}
// One group where all_row has two, for a sentence that quotes the PSNR without its rate: the
// figure is then {0}, and no group is left that no hole uses.
std::string all_psnr(const std::string& technique, const std::string& setting, const std::string& name, int value) {
    // Three columns are skipped here, the bits per pixel, the rate_counts and the mse, before the
    // PSNR is captured.
    return "\n" + technique + "," + literally(setting) + "," + name + "," + std::to_string(value) +
           R"(,[^,]*,[^,]*,[^,]*,([^,]*),)";
}
// The gap between two rows of one CSV, the same as every_run puts between runs. Rows joined with
// it must be named in the order in which tovtool prints them, whatever order the sentence has.
// That is why the README's VQ sentence begins with {5} and {4}: the DCT's rows come first in the
// table and take {0} to {3}.
const std::string then = R"([\s\S]*?)";
// One figure of a band of tovtool subband's table: its entropy or its share
// of the energy.
std::string band_entropy(int level, const std::string& name) {
    // Made like band, but the sizes and the other columns are matched without being captured. The
    // one group lets a sentence combine several bands: level 1 HL, level 1 HH and level 3 LL fill
    // {0}, {1} and {2}, in the order of the table's lines.
    return "\n +" + std::to_string(level) + " +" + name + R"( +\d+ x \d+ +\S+ +(\S+) +\S+)";
}
// The share is the last column, one further to the right than the entropy. The sentences on page
// 534 use it for the LL band of level 3 alone.
std::string band_energy(int level, const std::string& name) {
    return "\n +" + std::to_string(level) + " +" + name + R"( +\d+ x \d+ +\S+ +\S+ +(\S+))";
}
// Used straight after size and a line end, so in "{1} of the {0} bytes" the whole file's size is
// {0} and the headers' is {1}.
const std::string headers = R"(Headers: (\d+) bytes)";

// The other four test images, for a codebook trained on them.
const std::string other_than_camman = "data/zone200.TOV,data/lena200.TOV,data/clown200.TOV,data/baboon.TOV";
// The image being coded is left out, so the zone plate is tried on a codebook that has not seen
// it. The names are separated by commas without spaces, as one value for --train.
const std::string other_than_zone = "data/camm200.TOV,data/lena200.TOV,data/clown200.TOV,data/baboon.TOV";

// Built at program start from the strings above, which therefore have to stand before it: within a
// source file such variables are initialised in the order of their definition. A sentence repeated
// for several images must hold for each of them, so "({0:.2f} at Δ = 1 on every test image)"
// passes only if all five MSEs round to the same two decimals. In the fitted DPCM rows dpcm_row
// takes {0} to {4}, the fit's PSNR {5} and the table's {6}, and the page prints {6} first.
const std::vector<QuotedFigure> quoted_figures = {
    // ---- 529: PCM
    {"docs/help/529.html", "the read-out still gives an MSE of about {0:.1f}", "rd --technique pcm data/camm200.TOV", pcm_7_bits_mse},
    {"docs/help/529.html", "the read-out still gives an MSE of about {0:.1f}", "rd --technique pcm data/zone200.TOV", pcm_7_bits_mse},
    {"docs/help/529.html", "the read-out still gives an MSE of about {0:.1f}", "rd --technique pcm data/lena200.TOV", pcm_7_bits_mse},
    {"docs/help/529.html", "the read-out still gives an MSE of about {0:.1f}", "rd --technique pcm data/clown200.TOV", pcm_7_bits_mse},
    {"docs/help/529.html", "the read-out still gives an MSE of about {0:.1f}", "rd --technique pcm data/baboon.TOV", pcm_7_bits_mse},

    // ---- 530: DPCM
    // The table's rows, as the coder holds them.
    {"docs/help/530.html", "Camman 0 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 0 data/camm200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Camman 1 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 1 data/camm200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Camman 2 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 2 data/camm200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Camman 3 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 3 data/camm200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Zone 0 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 0 data/zone200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Zone 1 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 1 data/zone200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Zone 2 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 2 data/zone200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Zone 3 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 3 data/zone200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Astronaut 0 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 0 data/lena200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Astronaut 1 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 1 data/lena200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Astronaut 2 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 2 data/lena200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Astronaut 3 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 3 data/lena200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Coffee 0 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 0 data/clown200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Coffee 1 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 1 data/clown200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Coffee 2 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 2 data/clown200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Coffee 3 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 3 data/clown200.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Cat 0 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 0 data/baboon.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Cat 1 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 1 data/baboon.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Cat 2 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 2 data/baboon.TOV d.TOV e.TOV", dpcm_row},
    {"docs/help/530.html", "Cat 3 {0} {1} {2} {3} {4:.2f}", "dpcm --bits 3 --model 3 data/baboon.TOV d.TOV e.TOV", dpcm_row},
    // The fitted rows, with the PSNR at 3 bits of the fit and of the table's row.
    {"docs/help/530.html", "Camman 0 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 0 --table fit data/camm200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 0 data/camm200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Camman 1 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 1 --table fit data/camm200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 1 data/camm200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Camman 2 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 2 --table fit data/camm200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 2 data/camm200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Camman 3 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 3 --table fit data/camm200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 data/camm200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Zone 0 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 0 --table fit data/zone200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 0 data/zone200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Zone 1 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 1 --table fit data/zone200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 1 data/zone200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Zone 2 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 2 --table fit data/zone200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 2 data/zone200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Zone 3 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 3 --table fit data/zone200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 data/zone200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Astronaut 0 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 0 --table fit data/lena200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 0 data/lena200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Astronaut 1 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 1 --table fit data/lena200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 1 data/lena200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Astronaut 2 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 2 --table fit data/lena200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 2 data/lena200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Astronaut 3 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 3 --table fit data/lena200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 data/lena200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Coffee 0 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 0 --table fit data/clown200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 0 data/clown200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Coffee 1 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 1 --table fit data/clown200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 1 data/clown200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Coffee 2 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 2 --table fit data/clown200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 2 data/clown200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Coffee 3 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 3 --table fit data/clown200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 data/clown200.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Cat 0 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 0 --table fit data/baboon.TOV d.TOV e.TOV ; dpcm --bits 3 --model 0 data/baboon.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Cat 1 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 1 --table fit data/baboon.TOV d.TOV e.TOV ; dpcm --bits 3 --model 1 data/baboon.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Cat 2 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 2 --table fit data/baboon.TOV d.TOV e.TOV ; dpcm --bits 3 --model 2 data/baboon.TOV d.TOV e.TOV", fit_then_table},
    {"docs/help/530.html", "Cat 3 {0} {1} {2} {3} {4:.2f} {6} {5}",
     "dpcm --bits 3 --model 3 --table fit data/baboon.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 data/baboon.TOV d.TOV e.TOV", fit_then_table},
    // What the text makes of the two tables.
    {"docs/help/530.html", "make the left neighbour alone ({0} dB) beat three and four neighbours ({1} and {2} dB)",
     "dpcm --bits 3 --model 0 data/clown200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 2 data/clown200.TOV d.TOV e.TOV ; "
     "dpcm --bits 3 --model 3 data/clown200.TOV d.TOV e.TOV", every_run(3, psnr)},
    {"docs/help/530.html", "with the fit every further neighbour helps ({0}, {1}, {2}, {3} dB)",
     "dpcm --bits 3 --model 0 --table fit data/clown200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 1 --table fit data/clown200.TOV d.TOV e.TOV ; "
     "dpcm --bits 3 --model 2 --table fit data/clown200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 --table fit data/clown200.TOV d.TOV e.TOV",
     every_run(4, psnr)},
    {"docs/help/530.html",
     "its fitted error variance falls from {0:.0f} with model 0 to {1:.0f} with model 3, where the table says {2:.0f} and {3:.0f}",
     "dpcm --bits 3 --model 0 --table fit data/baboon.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 --table fit data/baboon.TOV d.TOV e.TOV ; "
     "dpcm --bits 3 --model 0 data/baboon.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 data/baboon.TOV d.TOV e.TOV", every_run(4, variance)},
    {"docs/help/530.html", "(Camman, model 3: {0} dB at {1:.2f} bits/pixel with the table, {2} dB at {3:.2f} bits/pixel with the fit)",
     "dpcm --bits 3 --model 3 data/camm200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 --table fit data/camm200.TOV d.TOV e.TOV",
     every_run(2, psnr_then_rate)},
    {"docs/help/530.html", "even its fitted error variance ({0:.0f} to {1:.0f}) stays above",
     "dpcm --bits 3 --model 3 --table fit data/zone200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 0 --table fit data/zone200.TOV d.TOV e.TOV",
     every_run(2, variance)},
    {"docs/help/530.html", "at 3 bits DPCM gives it {0:.0f} to {1:.0f} dB",
     "dpcm --bits 3 --model 0 data/zone200.TOV d.TOV e.TOV ; dpcm --bits 3 --model 3 --table fit data/zone200.TOV d.TOV e.TOV", every_run(2, psnr)},
    {"docs/help/530.html",
     "PCM at 3 bits gives the five images {1:.1f} to {3:.1f} dB (Camman {0:.2f}, Zone {1:.2f}, Astronaut {2:.2f}, Coffee {3:.2f}, Cat {4:.2f} dB)",
     "rd --technique pcm data/camm200.TOV ; rd --technique pcm data/zone200.TOV ; rd --technique pcm data/lena200.TOV ; "
     "rd --technique pcm data/clown200.TOV ; rd --technique pcm data/baboon.TOV", every_run(5, pcm_3_bits_psnr)},

    // ---- 531: motion compensation
    {"docs/help/531.html", "MSE FD {0} DFD {1} Gain {2} dB",
     "motion --vectors data/vectors/TB_8_8.TOV --block 8 --frames 5 data/sequences/trevor.TOV p.TOV d.TOV f.TOV", R"(\nall (\S+) (\S+) (\S+))"},

    // ---- 532: DCT coding
    {"docs/help/532.html", "({0:.2f} at Δ = 1 on every test image)", "dct --step 1 data/camm200.TOV d.TOV", mse},
    {"docs/help/532.html", "({0:.2f} at Δ = 1 on every test image)", "dct --step 1 data/zone200.TOV d.TOV", mse},
    {"docs/help/532.html", "({0:.2f} at Δ = 1 on every test image)", "dct --step 1 data/lena200.TOV d.TOV", mse},
    {"docs/help/532.html", "({0:.2f} at Δ = 1 on every test image)", "dct --step 1 data/clown200.TOV d.TOV", mse},
    {"docs/help/532.html", "({0:.2f} at Δ = 1 on every test image)", "dct --step 1 data/baboon.TOV d.TOV", mse},
    {"docs/help/532.html", "the MSE stays below Δ²/12, {0:.0f} to {1:.0f} instead of 21 at Δ = 16",
     "dct --step 16 data/lena200.TOV d.TOV ; dct --step 16 data/zone200.TOV d.TOV", every_run(2, mse)},
    {"docs/help/532.html", "need on the photographs {0:.1f} to {1:.1f} bits per pixel at Δ = 1",
     "dct --step 1 data/baboon.TOV d.TOV ; dct --step 1 data/clown200.TOV d.TOV", every_run(2, rate)},
    {"docs/help/532.html", "at Δ = 1 (PSNR {0:.0f} dB)", "dct --step 1 data/camm200.TOV d.TOV", psnr},
    {"docs/help/532.html", "at Δ = 1 (PSNR {0:.0f} dB)", "dct --step 1 data/lena200.TOV d.TOV", psnr},
    {"docs/help/532.html", "at Δ = 1 (PSNR {0:.0f} dB)", "dct --step 1 data/clown200.TOV d.TOV", psnr},
    {"docs/help/532.html", "at Δ = 1 (PSNR {0:.0f} dB)", "dct --step 1 data/baboon.TOV d.TOV", psnr},
    {"docs/help/532.html", "{0:.1f} to {1:.1f} at Δ = 16",
     "dct --step 16 data/baboon.TOV d.TOV ; dct --step 16 data/clown200.TOV d.TOV", every_run(2, rate)},
    {"docs/help/532.html", "at Δ = 16 ({0:.1f} to {1:.1f} dB)",
     "dct --step 16 data/clown200.TOV d.TOV ; dct --step 16 data/lena200.TOV d.TOV", every_run(2, psnr)},
    {"docs/help/532.html", "{0:.2f} to {1:.2f} at Δ = 64",
     "dct --step 64 data/baboon.TOV d.TOV ; dct --step 64 data/clown200.TOV d.TOV", every_run(2, rate)},
    {"docs/help/532.html", "at Δ = 64 ({0:.0f} to {1:.0f} dB)",
     "dct --step 64 data/clown200.TOV d.TOV ; dct --step 64 data/baboon.TOV d.TOV", every_run(2, psnr)},
    {"docs/help/532.html", "the zone plate, all fine detail, needs {0:.1f}, {1:.1f} and {2:.1f}",
     "dct --step 1 data/zone200.TOV d.TOV ; dct --step 16 data/zone200.TOV d.TOV ; dct --step 64 data/zone200.TOV d.TOV", every_run(3, rate)},

    // ---- 533: baseline JPEG
    {"docs/help/533.html", "(PSNR about {0:.0f} dB)", "jpeg --quality 100 data/camm200.TOV c.jpg", psnr},
    {"docs/help/533.html", "(PSNR about {0:.0f} dB)", "jpeg --quality 100 data/zone200.TOV c.jpg", psnr},
    {"docs/help/533.html", "(PSNR about {0:.0f} dB)", "jpeg --quality 100 data/lena200.TOV c.jpg", psnr},
    {"docs/help/533.html", "(PSNR about {0:.0f} dB)", "jpeg --quality 100 data/clown200.TOV c.jpg", psnr},
    {"docs/help/533.html", "(PSNR about {0:.0f} dB)", "jpeg --quality 100 data/baboon.TOV c.jpg", psnr},
    // The files' sizes, standard tables → optimised ones.
    {"docs/help/533.html", "5 {0} → {1}",
     "jpeg --quality 5 data/camm200.TOV c.jpg ; jpeg --quality 5 --optimise data/camm200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 5 data/zone200.TOV c.jpg ; jpeg --quality 5 --optimise data/zone200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 5 data/lena200.TOV c.jpg ; jpeg --quality 5 --optimise data/lena200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 5 data/clown200.TOV c.jpg ; jpeg --quality 5 --optimise data/clown200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 5 data/baboon.TOV c.jpg ; jpeg --quality 5 --optimise data/baboon.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "25 {0} → {1}",
     "jpeg --quality 25 data/camm200.TOV c.jpg ; jpeg --quality 25 --optimise data/camm200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 25 data/zone200.TOV c.jpg ; jpeg --quality 25 --optimise data/zone200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 25 data/lena200.TOV c.jpg ; jpeg --quality 25 --optimise data/lena200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 25 data/clown200.TOV c.jpg ; jpeg --quality 25 --optimise data/clown200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 25 data/baboon.TOV c.jpg ; jpeg --quality 25 --optimise data/baboon.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "50 {0} → {1}",
     "jpeg --quality 50 data/camm200.TOV c.jpg ; jpeg --quality 50 --optimise data/camm200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 50 data/zone200.TOV c.jpg ; jpeg --quality 50 --optimise data/zone200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 50 data/lena200.TOV c.jpg ; jpeg --quality 50 --optimise data/lena200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 50 data/clown200.TOV c.jpg ; jpeg --quality 50 --optimise data/clown200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 50 data/baboon.TOV c.jpg ; jpeg --quality 50 --optimise data/baboon.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "75 {0} → {1}",
     "jpeg --quality 75 data/camm200.TOV c.jpg ; jpeg --quality 75 --optimise data/camm200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 75 data/zone200.TOV c.jpg ; jpeg --quality 75 --optimise data/zone200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 75 data/lena200.TOV c.jpg ; jpeg --quality 75 --optimise data/lena200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 75 data/clown200.TOV c.jpg ; jpeg --quality 75 --optimise data/clown200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 75 data/baboon.TOV c.jpg ; jpeg --quality 75 --optimise data/baboon.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "90 {0} → {1}",
     "jpeg --quality 90 data/camm200.TOV c.jpg ; jpeg --quality 90 --optimise data/camm200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 90 data/zone200.TOV c.jpg ; jpeg --quality 90 --optimise data/zone200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 90 data/lena200.TOV c.jpg ; jpeg --quality 90 --optimise data/lena200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 90 data/clown200.TOV c.jpg ; jpeg --quality 90 --optimise data/clown200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 90 data/baboon.TOV c.jpg ; jpeg --quality 90 --optimise data/baboon.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "100 {0} → {1}",
     "jpeg --quality 100 data/camm200.TOV c.jpg ; jpeg --quality 100 --optimise data/camm200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 100 data/zone200.TOV c.jpg ; jpeg --quality 100 --optimise data/zone200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 100 data/lena200.TOV c.jpg ; jpeg --quality 100 --optimise data/lena200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 100 data/clown200.TOV c.jpg ; jpeg --quality 100 --optimise data/clown200.TOV c.jpg", every_run(2, size)},
    {"docs/help/533.html", "{0} → {1}",
     "jpeg --quality 100 data/baboon.TOV c.jpg ; jpeg --quality 100 --optimise data/baboon.TOV c.jpg", every_run(2, size)},
    // Rate and quality on the photographs: the lowest and the highest.
    {"docs/help/533.html", "the photographs need about {0:.1f} to {1:.1f} bits per pixel at Q = 75",
     "jpeg --quality 75 data/camm200.TOV c.jpg ; jpeg --quality 75 data/clown200.TOV c.jpg", every_run(2, rate)},
    {"docs/help/533.html", "at Q = 75 (PSNR {0:.0f} to {1:.0f} dB)",
     "jpeg --quality 75 data/clown200.TOV c.jpg ; jpeg --quality 75 data/baboon.TOV c.jpg", every_run(2, psnr)},
    {"docs/help/533.html", "{0:.2f} to {1:.2f} at Q = 50",
     "jpeg --quality 50 data/camm200.TOV c.jpg ; jpeg --quality 50 data/clown200.TOV c.jpg", every_run(2, rate)},
    {"docs/help/533.html", "at Q = 50 ({0:.1f} to {1:.1f} dB)",
     "jpeg --quality 50 data/clown200.TOV c.jpg ; jpeg --quality 50 data/baboon.TOV c.jpg", every_run(2, psnr)},
    {"docs/help/533.html", "{0:.1f} to {1:.1f} at Q = 25",
     "jpeg --quality 25 data/camm200.TOV c.jpg ; jpeg --quality 25 data/clown200.TOV c.jpg", every_run(2, rate)},
    {"docs/help/533.html", "at Q = 25 ({0:.0f} to {1:.0f} dB)",
     "jpeg --quality 25 data/clown200.TOV c.jpg ; jpeg --quality 25 data/baboon.TOV c.jpg", every_run(2, psnr)},

    // ---- 535: vector quantisation (its PSNRs, entropies and rates)
    {"docs/help/535.html", "16 {0} {1:.1f} dB {2:.1f} dB", "rd --technique vq data/camm200.TOV", vq_4x4_self_and_other(4)},
    {"docs/help/535.html", "64 {0} {1:.1f} dB {2:.1f} dB", "rd --technique vq data/camm200.TOV", vq_4x4_self_and_other(6)},
    {"docs/help/535.html", "256 {0} {1:.1f} dB {2:.1f} dB", "rd --technique vq data/camm200.TOV", vq_4x4_self_and_other(8)},
    {"docs/help/535.html", "1024 {0} {1:.1f} dB {2:.1f} dB", "rd --technique vq data/camm200.TOV", vq_4x4_self_and_other(10)},
    {"docs/help/535.html", "the picture comes out at {1:.1f} dB for a rate of {0} bits per pixel",
     "rd --technique vq data/camm200.TOV", R"(\n4 x 4 trained on the image \(indices only\),10,([^,]*),[^,]*,[^,]*,([^,\n]*))"},
    {"docs/help/535.html", "with 256 codewords {0:.1f} dB trained on itself, {1:.1f} dB trained on the others",
     "vq --block 4 --bits 8 data/zone200.TOV d.TOV ; vq --block 4 --bits 8 --train " + other_than_zone + " data/zone200.TOV d.TOV",
     every_run(2, psnr)},
    {"docs/help/535.html", "(Camman, 256 codewords: {0:.2f} bits per index trained on itself, {1:.2f} on the others)",
     "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV ; vq --block 4 --bits 8 --train " + other_than_camman + " data/camm200.TOV d.TOV",
     every_run(2, entropy)},
    {"docs/help/535.html", "4 × 4 blocks with 256 codewords give 8 / 16 = {0} bits per pixel",
     "rd --technique vq data/camm200.TOV", R"(\n4 x 4 trained on the image \(indices only\),8,([^,]*),)"},
    {"docs/help/535.html", "2 × 2 blocks with 1024 codewords give 10 / 4 = {0}",
     "rd --technique vq data/camm200.TOV", R"(\n2 x 2 trained on the image \(indices only\),10,([^,]*),)"},

    // ---- 534: subband coding
    {"docs/help/534.html", "one step for every band gives {0} dB at {1:.2f} bits per pixel, weighted steps {2} dB at {3:.2f}",
     subband_camman("97", 3, 16, "uniform") + " ; " + subband_camman("97", 3, 16, "weighted"), every_run(2, psnr_then_rate)},
    {"docs/help/534.html", "At five levels it is {0} dB at {1:.2f} against {2} dB at {3:.2f}",
     subband_camman("97", 5, 16, "uniform") + " ; " + subband_camman("97", 5, 16, "weighted"), every_run(2, psnr_then_rate)},
    {"docs/help/534.html", "the 8 × 8 DCT has {0} dB at {1:.2f} bits per pixel and JPEG at quality 75 (optimised tables) {3} dB at {2:.2f}",
     "dct data/camm200.TOV d.TOV ; jpeg --optimise data/camm200.TOV c.jpg", psnr_then_rate + R"([\s\S]*?)" + rate + R"([\s\S]*?)" + psnr},
    {"docs/help/534.html", "({0} dB at {1:.2f} for 5/3, three levels, Δ = 16)", subband_camman("53", 3, 16, "uniform"), psnr_then_rate},
    {"docs/help/534.html", "with one step it has an MSE of {0:.2f} ({1} dB), with weighted steps {2:.3f} ({3} dB), about what the DCT leaves at step 1 ({4:.3f})",
     subband_camman("97", 3, 1, "uniform") + " ; " + subband_camman("97", 3, 1, "weighted") + " ; dct --step 1 data/camm200.TOV d.TOV",
     every_run(2, mse + R"(\n)" + psnr) + R"([\s\S]*?)" + mse},
    {"docs/help/534.html", "The read-out then gives the rate of lossless coding, {0:.3f} bits per pixel for Camman over three levels and {1:.3f} for the zone plate",
     subband_camman("53", 3, 1, "uniform") + " ; subband --filter 53 --levels 3 --step 1 --steps uniform data/zone200.TOV d.TOV",
     every_run(2, rate)},
    {"docs/help/534.html", "(Camman: {0} dB at {1:.3f} bits per pixel)", subband_camman("53", 3, 1, "weighted"), psnr_then_rate},
    {"docs/help/534.html", "holds {0:.2f} % of it", subband_camman("97", 3, 8, "weighted"), band_energy(3, "LL")},
    {"docs/help/534.html", "dropping level 1 (at Δ = 1) costs an MSE of {0:.2f}", subband_camman("97", 3, 1, "weighted", " --zero 1"), mse},
    {"docs/help/534.html", "its LL holds {0:.2f} %", "subband --filter 97 --levels 3 --step 8 data/zone200.TOV d.TOV",
     band_energy(3, "LL")},
    {"docs/help/534.html", "a coefficient of Camman's low band costs {2:.2f} bits, one of level 1 about {1:.1f} to {0:.1f} bits",
     subband_camman("97", 3, 8, "weighted"),
     band_entropy(1, "HL") + R"([\s\S]*)" + band_entropy(1, "HH") + R"([\s\S]*)" + band_entropy(3, "LL")},
    {"docs/help/534.html", "Δ = 1 gives {0} dB at {1:.3f} bits per pixel, Δ = 8 (at start) {2} dB at {3:.3f}, Δ = 16 {4} dB at {5:.3f} and Δ = 64 {6} dB at {7:.3f}",
     subband_camman("97", 3, 1, "weighted") + " ; " + subband_camman("97", 3, 8, "weighted") + " ; " +
         subband_camman("97", 3, 16, "weighted") + " ; " + subband_camman("97", 3, 64, "weighted"),
     every_run(4, psnr_then_rate)},
    {"docs/help/534.html", "needs {1:.3f} bits per pixel at {0} dB, with level 1 zeroed {3:.3f} bits at {2} dB, with levels 1 and 2 zeroed {5:.3f} bits at {4} dB",
     subband_camman("97", 3, 16, "weighted") + " ; " + subband_camman("97", 3, 16, "weighted", " --zero 1") + " ; " +
         subband_camman("97", 3, 16, "weighted", " --zero 2"),
     every_run(3, psnr_then_rate)},

    // ---- 536: the rate-distortion plot
    {"docs/help/536.html", "(for example {0:.2f} bits/pixel, entropy: about {1} kB)", subband_camman("97", 3, 8, "weighted"),
     rate + R"([\s\S]*?about (\S+) kB)"},
    {"docs/help/536.html", "are {1} of the {0} bytes of Camman at quality 10", "jpeg --quality 10 data/camm200.TOV c.jpg",
     size + R"(\n)" + headers},
    {"docs/help/536.html", "at quality 100 in {0:.3f} bits per pixel, where the DCT's entropy is {1}",
     "jpeg --quality 100 --optimise data/camm200.TOV c.jpg ; dct --step 1 data/camm200.TOV d.TOV", every_run(2, rate)},
    {"docs/help/536.html", "256 codewords cost {1} bits per pixel beside the indices' {0:.1f}",
     "vq --block 4 --bits 8 data/camm200.TOV d.TOV", rate + R"([\s\S]*?, (\S+) bits/pixel more\))"},
    {"docs/help/536.html", "1024 codewords {3} beside {1:.3f}: the {0} dB of the largest codebook cost {2:.2f} bits per pixel in all, where the DCT has {4} dB at {5:.2f}",
     "vq --block 4 --bits 10 data/camm200.TOV d.TOV ; dct --step 4 data/camm200.TOV d.TOV",
     R"(PSNR: (\S+) dB[\s\S]*?Rate: (\S+) bits/pixel[\s\S]*?with the codebook: (\S+) bits/pixel[\s\S]*?, (\S+) bits/pixel more[\s\S]*?)" + psnr_then_rate},
    {"docs/help/536.html", "({0} dB at 0.5 bits per pixel on Camman)",
     "vq --block 4 --bits 8 --train " + other_than_camman + " data/camm200.TOV d.TOV", psnr},
    {"docs/help/536.html", "({1:.2f} dB at {0:.3f} bits per pixel on Camman against the DCT's {2} at {3})",
     "rd --technique subband data/camm200.TOV ; dct data/camm200.TOV d.TOV",
     rd_row("9/7 with weighted steps at 5 levels", 16) + R"([\s\S]*?)" + psnr_then_rate},
    {"docs/help/536.html", "from {0} dB to {1} dB (Camman, five levels)",
     subband_camman("53", 5, 2, "uniform") + " ; " + subband_camman("53", 5, 4, "uniform"), every_run(2, psnr)},
    {"docs/help/536.html", "quality 90 gives {1} dB at {0:.2f} bits per pixel and quality 95 only {3} dB at {2:.2f}",
     "jpeg --quality 90 --optimise data/extra/grass.TOV c.jpg ; jpeg --quality 95 --optimise data/extra/grass.TOV c.jpg",
     every_run(2, rate + R"([\s\S]*?)" + psnr)},
    {"docs/help/536.html", "(89 gives {0} dB, 91 {1} dB)",
     "jpeg --quality 89 data/extra/grass.TOV c.jpg ; jpeg --quality 91 data/extra/grass.TOV c.jpg", every_run(2, psnr)},

    // ---- 544: the viewer
    {"docs/help/544.html", "ImgNcol: {0} ImgNrow: {1}", "info data/camm200.TOV", R"((\d+) columns x (\d+) rows)"},
    {"docs/help/544.html", "mean {0} for the cameraman", "stats data/camm200.TOV", R"(\nMean (\S+))"},

    // ---- README.md
    {"README.md", "so that point (PSNR {0}) is in its table",
     "rd --technique subband data/camm200.TOV", R"(\n5/3 \(integer\) with one step at 5 levels,1,[^,]*,[^,]*,[^,]*,([^,\n]*))"},
    {"README.md", "\"mean {0}\" for the cameraman", "stats data/camm200.TOV", R"(\nMean (\S+))"},
    // The comparison of every technique, and what a student should read from it.
    {"README.md", "{1:.1f} dB at {0} bits and {3:.1f} dB at {2} on camm200", "rd --technique all data/camm200.TOV",
     all_row("pcm", "no dither", "bits", 4) + then + all_row("pcm", "no dither", "bits", 7)},
    {"README.md", "gives camm200 {3:.1f} dB at {2:.2f} bits per pixel where PCM has {1:.1f} dB at {0} bit, and {5:.1f} dB at {4:.1f} bits per pixel",
     "rd --technique all data/camm200.TOV",
     all_row("pcm", "no dither", "bits", 1) + then + all_row("dpcm", "model 3 (+ up-right)", "bits", 1) + then +
         all_row("dpcm", "model 3 (+ up-right)", "bits", 6)},
    {"README.md", "({3:.1f} dB at {2:.2f} bits per pixel against the DCT's {1:.1f} dB at {0:.2f})",
     "rd --technique all data/camm200.TOV",
     all_row("dct", "8 x 8 blocks", "step", 16) + then + all_row("subband", "9/7 with weighted steps at 5 levels", "step", 16)},
    {"README.md", "very picture the DCT does at step 1 ({0:.1f} dB)", "rd --technique all data/camm200.TOV",
     all_psnr("dct", "8 x 8 blocks", "step", 1)},
    {"README.md", "its {1:.1f} dB at {0} bits per pixel on camm200", "rd --technique all data/camm200.TOV",
     all_row("subsample", "21-tap Hamming prefilter", "factor", 2)},
    {"README.md", "{5:.1f} dB at {4:.2f} bits per pixel (b = 8, a codebook of 256 × 16 bytes) and {7:.1f} dB at {6:.2f} (b = 10) on camm200, where the DCT has {3:.1f} dB at {2:.2f} and {1:.1f} dB at {0:.2f}",
     "rd --technique all data/camm200.TOV",
     all_row("dct", "8 x 8 blocks", "step", 4) + then + all_row("dct", "8 x 8 blocks", "step", 16) + then +
         all_row("vq", "4 x 4 trained on the image (codebook counted)", "bits", 8) + then +
         all_row("vq", "4 x 4 trained on the image (codebook counted)", "bits", 10)},
    // The demos' paragraphs.
    {"README.md", "`{0:.2f} bits/pixel + codebook {2:.2f} = {1:.2f}` for Camman", "vq --block 4 --bits 8 data/camm200.TOV d.TOV",
     rate + with_codebook + R"(.*, (\S+) bits/pixel more)"},
    {"README.md", "comes out at {0:.1f} dB trained on itself, {1:.1f} dB trained on the others",
     "vq --block 4 --bits 8 data/camm200.TOV d.TOV ; vq --block 4 --bits 8 --train " + other_than_camman + " data/camm200.TOV d.TOV",
     every_run(2, psnr)},
    {"README.md", "{0:.1f} dB at {1:.2f} bits per pixel weighted, {2:.1f} dB at {3:.2f} with one step",
     subband_camman("97", 3, 16, "weighted") + " ; " + subband_camman("97", 3, 16, "uniform"), every_run(2, psnr_then_rate)},
    {"README.md", "{1} of the {0} bytes of Camman at Q10", "jpeg --quality 10 data/camm200.TOV c.jpg", size + R"(\n)" + headers},
    // The tovtool section's commands, each with what it prints.
    {"README.md", "pcm --bits 3 data/camm200.TOV q3.TOV # PSNR: {0} dB", "pcm --bits 3 data/camm200.TOV q3.TOV", psnr},
    {"README.md", "dct data/camm200.TOV d.TOV # 8 x 8, all kept, step 16: PSNR: {0} dB, {1} bits/pixel",
     "dct data/camm200.TOV d.TOV", psnr_then_rate},
    {"README.md",
     "jpeg --quality 75 data/camm200.TOV c.jpg d.TOV e.TOV # a JFIF file, its decoding and error image: {0} bytes, {1} bits/pixel, PSNR: {2} dB",
     "jpeg --quality 75 data/camm200.TOV c.jpg d.TOV e.TOV", size + R"([\s\S]*?)" + rate + R"([\s\S]*)" + psnr},
    {"README.md", "jpeg --optimise data/camm200.TOV c.jpg # Q 75, Annex K.2 tables: {0} bytes, {1} bits/pixel",
     "jpeg --optimise data/camm200.TOV c.jpg", size + R"([\s\S]*?)" + rate},
    {"README.md",
     "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV # band and error pictures; PSNR: {0} dB, {1} bits/pixel",
     "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", psnr_then_rate},
    {"README.md", "subband --filter 53 --levels 3 --step 8 data/camm200.TOV d.TOV # PSNR: {0} dB, {1} bits/pixel",
     "subband --filter 53 --levels 3 --step 8 data/camm200.TOV d.TOV", psnr_then_rate},
    {"README.md", "subband --filter 97 --levels 3 --step 8 --steps uniform data/camm200.TOV d.TOV # one step in every band: PSNR: {0} dB, {1} bits/pixel",
     "subband --filter 97 --levels 3 --step 8 --steps uniform data/camm200.TOV d.TOV", psnr_then_rate},
    {"README.md", "subband --filter 53 --levels 3 --step 1 --steps uniform data/camm200.TOV d.TOV # 5/3 at step 1, one step: the image back, PSNR: {0}, {1} bits/pixel",
     "subband --filter 53 --levels 3 --step 1 --steps uniform data/camm200.TOV d.TOV", R"(PSNR: (inf)\nSSIM: 1.0000\n)" + rate},
    {"README.md", "subband --filter 97 --levels 3 --step 8 --zero 1 data/camm200.TOV d.TOV # the finest level zeroed: PSNR: {0} dB, {1} bits/pixel",
     "subband --filter 97 --levels 3 --step 8 --zero 1 data/camm200.TOV d.TOV", psnr_then_rate},
    {"README.md", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV # codebook and error pictures; PSNR: {0} dB, {1} bits/pixel, {2} with the codebook",
     "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", psnr_then_rate + with_codebook},
    {"README.md", "vq --block 2 --bits 6 data/camm200.TOV d.TOV # PSNR: {0} dB, {1} bits/pixel ({3} by the indices' entropy), {2} with the codebook",
     "vq --block 2 --bits 6 data/camm200.TOV d.TOV", psnr_then_rate + with_codebook + R"([\s\S]*?, (\S+) bits/pixel in place of b)"},
    {"README.md", "data/camm200.TOV d.TOV # a codebook of the other four: PSNR: {0} dB",
     "vq --block 4 --bits 8 --train " + other_than_camman + " data/camm200.TOV d.TOV", psnr},
    // tovtool subband's bands for camm200, 9/7, three levels, step 8.
    {"README.md", "1 HL {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(1, "HL")},
    {"README.md", "1 LH {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(1, "LH")},
    {"README.md", "1 HH {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(1, "HH")},
    {"README.md", "2 HL {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(2, "HL")},
    {"README.md", "2 LH {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(2, "LH")},
    {"README.md", "2 HH {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(2, "HH")},
    {"README.md", "3 HL {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(3, "HL")},
    {"README.md", "3 LH {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(3, "LH")},
    {"README.md", "3 HH {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(3, "HH")},
    {"README.md", "3 LL {0} x {1} {2} {3} {4}", "subband --filter 97 --levels 3 --step 8 data/camm200.TOV d.TOV b.TOV e.TOV", band(3, "LL")},
    // tovtool vq's training for camm200, 4 x 4, b = 8.
    {"README.md", "1 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(1)},
    {"README.md", "2 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(2)},
    {"README.md", "4 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(4)},
    {"README.md", "8 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(8)},
    {"README.md", "16 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(16)},
    {"README.md", "32 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(32)},
    {"README.md", "64 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(64)},
    {"README.md", "128 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(128)},
    {"README.md", "256 {0} {1} {2} {3}", "vq --block 4 --bits 8 data/camm200.TOV d.TOV c.TOV e.TOV", training(256)},
};

// Turns the name a row uses into a path on this machine, which depends on where the checkout lies.
// An empty string says that the name is of neither known kind; PageTexts::text tests for it before
// it touches the disk.
std::string page_path(const std::string& page) {
    constexpr std::string_view help = "docs/help/";
    if (page == "README.md") return README_PATH;
    // The prefix is cut off because HELP_DIR already stands for that directory:
    // "docs/help/529.html" loses its first 10 characters and becomes HELP_DIR, a slash and
    // "529.html".
    if (page.starts_with(help)) return std::string(HELP_DIR) + "/" + page.substr(help.size());
    return "";
}

// Each page's text as its reader takes it in, read once.
class PageTexts {
public:
    // Gives the text in the form in which sentences are looked for, or a failure that names the
    // page. Only a text that was read is stored, so a page that is missing would be tried again at
    // the next call.
    Result<std::string> text(const std::string& page) {
        // Many rows share a page, so nearly every call ends here and the source is not read and
        // converted again. The iterator is valid for the return because nothing is added to the
        // map in between.
        if (const auto known = texts_.find(page); known != texts_.end()) return known->second;
        const std::string path = page_path(page);
        // The empty path has to be caught here, together with a file that isn't there: read_text
        // comes next and is given only a path that exists.
        if (path.empty() || !file_exists(path)) return Failure("no such page: " + page);
        const std::string source = read_text(path);
        // The conditional is worked out first, then stored, and the stored string is what is
        // returned. Pages ending in .html go through html_text; the README goes through
        // plain_text, the same function that regenerate applies to the filled sentence.
        return texts_[page] = page.ends_with(".html") ? html_text(source) : plain_text(source);
    }

private:
    // The key is the page's name as the rows write it and not its path. The map lives as long as
    // the object, so the test keeps one PageTexts for all its rows.
    std::map<std::string, std::string> texts_;
};

// What regenerate hands to the test. Only sentence decides whether a row passes; figures is there
// for the failure message, where it shows the values before the holes rounded them.
struct Regenerated {
    std::string sentence;              // filled and read as the page's text is
    // Index N belongs to hole {N}, so the first group of the pattern is at index 0.
    std::vector<std::string> figures;  // as tovtool printed them
};

// The row's sentence with the figures of its command's runs.
Result<Regenerated> regenerate(const QuotedFigure& row, const std::map<std::string, ProcessResult>& runs) {
    // Gathers the outputs of all the row's runs, so that one pattern can take figures from several
    // of them.
    std::string output;
    // The command is split by the same function that the test used to collect the lines to run.
    // The keys therefore agree, which the lookup below relies on.
    for (const std::string& line : command_lines(row.command)) {
        // at throws std::out_of_range for a line that was not run, where the map's square brackets
        // could not be used on a const map at all. Nothing is run here: the results must be
        // complete before the first row is checked.
        const ProcessResult& run = runs.at(line);
        // Checked before the pattern is tried, so that a command that failed is reported with its
        // status and its error output and not as a pattern that finds nothing.
        if (run.status != 0)
            return Failure("tovtool " + line + " ended with status " + std::to_string(run.status) + ": " + run.err);
        // Added with nothing in between, in the order of the command. Patterns that begin with a
        // newline count on a line standing before the one they want, such as the heading line of a
        // CSV.
        output += run.out;
    }
    // fromStdString reads the bytes as UTF-8. The pattern has no options set, so case counts and a
    // dot stops at the line end.
    const QRegularExpression pattern(QString::fromStdString(row.pattern));
    // An invalid pattern would match nothing, and the failure would then put the blame on
    // tovtool's output. Testing it here reports the mistake in the row, with Qt's reason for it.
    if (!pattern.isValid())
        return Failure("the pattern " + row.pattern + " is not valid: " + pattern.errorString().toStdString());
    // Only the first match is taken, and it may begin anywhere in the output. A pattern that could
    // fit several lines has to say enough to fit the right one first.
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(output));
    // The whole output goes into the message, since it shows at once whether tovtool now words or
    // orders its lines differently.
    if (!match.hasMatch())
        return Failure("the pattern " + row.pattern + " finds nothing in what tovtool " + row.command + " printed:\n" + output);
    // From here on the pattern has matched, so each group can be read.
    Regenerated regenerated;
    // Starts at 1 because group 0 is the whole match, not a figure. Pushing group 1 first puts it
    // at index 0, which is what makes group 1 fill hole {0}.
    for (int group = 1; group <= pattern.captureCount(); ++group)
        regenerated.figures.push_back(match.captured(group).toStdString());
    // The holes are filled first and the whole sentence is cleaned after, so figures and words go
    // through plain_text together. A hole {0} takes the figure as tovtool printed it, while
    // {0:.1f} gives it one decimal: a printed 31.27 would stand as 31.27 in the first and as 31.3
    // in the second.
    regenerated.sentence = plain_text(TRY(fill_template(row.sentence, regenerated.figures)));
    return regenerated;
}

// The page's passage where `expected` should stand: of the places that a
// piece of the row's text between holes puts it, the one that holds the most
// of its words.
std::string passage_like(const std::string& page, const std::string& expected, const std::string& sentence) {
    // The words of the expected sentence, figures included; how many of them a passage holds is
    // its score.
    std::vector<std::string> words;
    for (std::size_t at = 0; at < expected.size();) {
        // After the last word find gives npos, which min turns into the end of the text. In "PSNR
        // 31 dB", 10 characters long, the words end at 4, 7 and 10; at then becomes 11 and the
        // loop stops. An empty text gives no words.
        const std::size_t end = std::min(expected.find(' ', at), expected.size());
        words.push_back(expected.substr(at, end - at));
        at = end + 1;
    }
    // A little longer than the sentence, so that the end still shows when the page's figures have
    // more digits than the new ones or when the start is a few characters off.
    const std::size_t length = expected.size() + 16;
    // A score of 0 to begin with, together with the strict comparison below, means that a place
    // which shares no word with the sentence is never chosen and best_start stays npos.
    std::size_t best_start = std::string::npos, best_score = 0;
    // The template is cleaned before it is cut at its holes, because the pieces are looked for in
    // two texts that have been cleaned as well. The pieces hold no figures, so they can be found
    // on a page whose figures are out of date.
    for (const std::string& part : literal_parts(plain_text(sentence))) {
        // How far into the sentence the piece stands, needed to reckon from a place where the
        // piece is found back to where the sentence would begin. Where a piece occurs twice in the
        // sentence, the first place counts.
        const std::size_t in_expected = expected.find(part);
        // A piece that is empty or only spaces, such as the gap in "{0} {1}", would be found
        // nearly everywhere and says nothing about the place. A piece that isn't in the filled
        // sentence gives no distance to reckon with.
        if (part.find_first_not_of(' ') == std::string::npos || in_expected == std::string::npos) continue;
        // Tries each place of the piece on the page, since a phrase like " bits per pixel" stands
        // there many times. The next search starts one character on, so places that overlap are
        // seen too.
        for (std::size_t at = page.find(part); at != std::string::npos; at = page.find(part, at + 1)) {
            // A piece found at 100 that stands at 10 in the sentence puts the start at 90. Found
            // at 4 it would give a negative number, which an unsigned type turns into a huge one,
            // so the start is then 0. The start can be off by a few characters where figures
            // before the piece differ in length.
            const std::size_t start = at >= in_expected ? at - in_expected : 0;
            // The start is never behind the piece that was found, so it lies inside the page and
            // substr cannot throw; near the page's end the window is simply shorter.
            const std::string window = page.substr(start, length);
            // Each word counts if it occurs anywhere in the window, even inside a longer one, so 3
            // is also found in 13. That is enough here, as the score only picks the passage to
            // show and has no part in whether a row passes. The cast is there because count_if
            // returns a signed number.
            const auto score = std::size_t(std::count_if(words.begin(), words.end(), [&](const std::string& word) {
                return window.find(word) != std::string::npos;
            }));
            // Only a higher score replaces the best one, so of several equal places the first one
            // tried is kept.
            if (score > best_score) best_start = start, best_score = score;
        }
    }
    // The passage is cut by length and may therefore begin or end in the middle of a word. With no
    // candidate at all the message says so in words instead of showing an unrelated part of the
    // page.
    return best_start == std::string::npos ? "(nothing like it)" : page.substr(best_start, length);
}

// The figures on one line for the failure message.
std::string joined(const std::vector<std::string>& figures) {
    std::string text;
    // The comma goes in front of a figure, and only once the text holds something, so none is left
    // over at either end: 31.2 and 0.5 give "31.2, 0.5", and no figures give an empty text.
    for (const std::string& figure : figures) text += (text.empty() ? "" : ", ") + figure;
    return text;
}

// First runs every command the rows name, then goes through the rows one by one: get the page's
// text, make the sentence again from the outputs, look for it in the text. A row that fails is
// reported and the next one is checked, so one run of the test shows all the sentences that need
// changing.
TEST(QuotedFigures, EveryQuotedFigureIsWhatTovtoolGives) {
    // The command lines of all rows one after another, with those that several rows share in it
    // several times.
    std::vector<std::string> lines;
    for (const QuotedFigure& row : quoted_figures)
        for (std::string& line : command_lines(row.command)) lines.push_back(std::move(line));
    // All the runs come before the first check, because regenerate only looks results up. The map
    // holds one result for each different line, so rows that name the same command, as many of the
    // README's do, read their figures from the same output.
    const std::map<std::string, ProcessResult> runs = run_lines(lines, DATA_DIR);

    // Made outside the loop, so that the texts it keeps serve all the rows.
    PageTexts pages;
    for (const QuotedFigure& row : quoted_figures) {
        // Asked for before the figures are made again, so a wrong page name shows up even where
        // the row's command fails too.
        const Result<std::string> page = pages.text(row.page);
        // Ends the test, unlike the failures below: a page that is not there means a wrong name or
        // path, and the rows after it are not checked.
        ASSERT_TRUE(page) << page.error();
        const Result<Regenerated> quote = regenerate(row, runs);
        // A failed command, a bad pattern or a pattern without a match leaves no sentence to look
        // for. It counts as a failure of this row alone.
        if (!quote) {
            // The row is named by its page and its sentence with the holes still open, as there
            // are no figures to show.
            ADD_FAILURE() << row.page << ", the row \"" << row.sentence << "\": " << quote.error();
            // Needed because quote holds no value here, and the check below would read one.
            continue;
        }
        // The sentence has to stand in the page exactly, figures, signs and spacing alike, but it
        // may stand anywhere in it. The message sets the new sentence beside the passage most like
        // it and gives the figures before rounding and the command, which is what is needed to
        // correct the page or to see that the program has changed.
        if (page->find(quote->sentence) == std::string::npos)
            ADD_FAILURE() << row.page << " does not say what tovtool gives.\n"
            << "  it should say: " << quote->sentence << "\n"
            << "  where it says: " << passage_like(*page, quote->sentence, row.sentence) << "\n"
            << "  tovtool gave:  " << joined(quote->figures) << "\n"
            << "  by:            " << row.command;
    }
}

}  // namespace
