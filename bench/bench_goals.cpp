/*
 * Holds the table of measured ratios with their goals and known causes, and judges one set of
 * benchmark reports against it. goal_rows walks the table in order, looks up each entry's ratio
 * and two times, picks the figure its goal is about and turns that into a verdict. An entry may
 * also carry a fixed cause text and a check function that works out this run's figures bearing on
 * the cause; both go into the row whatever the verdict, and the code that prints the rows chooses
 * when to show them. The reports are only read, and an absent counter travels as an empty optional
 * until it becomes a missing verdict or a fallback text.
 */
#include "bench_goals.h"

#include "bench_text_table.h"

namespace {

using Check = std::string (*)(const BenchReports&);

// One entry of the table below, written with designated initialisers: C++ wants the fields named
// in the order declared here, and those left out take these defaults. The defaults suit a
// benchmark that reports "ratio", "work_ms" and "memcpy_ms". The first four fields must be given,
// since a null measure or size can't become the std::string that a row holds. Raw pointers are
// enough because the table uses only string literals and constants that live as long as the
// program.
struct Definition {
    const char* measure;
    const char* size;
    const char* program;
    const char* benchmark;
    const char* ratio = "ratio";
    const char* work = "work_ms";
    const char* yardstick = "memcpy_ms";
    // Only printed, never parsed: the comparison uses `limit`, so "≤ 60×" and 60 have to be
    // changed together. A null goal also switches the judgement off, whatever `limit` holds.
    const char* goal = nullptr;         // as printed; none: no goal
    double limit = 0;                   // the ratio must stay at or below it (below it when `strict`)
    // Matters only at equality: a ratio of exactly 1.3 misses the goal "< 1.3×" but would meet "≤
    // 1.3×". It has no effect together with `at_least`, which is tested first.
    bool strict = false;
    // For ratios where larger is better, as in the VQ entries: their speed-up puts the full search
    // over the fast one, so 12 meets a limit of 10 and 8 is a gap.
    bool at_least = false;              // the ratio must instead stay at or above `limit` (a speed-up)
    // The other benchmark must belong to the same program and report its time under the same
    // `work` counter, because goal_rows looks it up with both.
    const char* relative_to = nullptr;  // when set: the work's time must stay within `limit` of that benchmark's
    const char* reason = nullptr;       // the known cause when the goal is missed
    Check check = nullptr;              // this run's figures that bear on the cause
};

// Fixed text for the 1024² comparison with FFTW ESTIMATE. Whether the first touch counts in a
// given run isn't known here, so spectrum_check adds that from the page faults.
const char* const spectrum_estimate_reason =
    "The transform is fixed radix-2 with twiddle factors from the two-sine recurrence, every value rounded to "
    "float, because the spectrum image is defined to the bit by that arithmetic; FFTW is free to use larger "
    "radices and its own twiddle tables. No fused multiply-add may be used: -ffp-contract=off keeps the results "
    "identical on every machine, so each multiply and add rounds by itself. And every call takes two 4 MB float "
    "planes (1024 x 1024 x 4 bytes) of its own, where FFTW transforms a buffer that it planned once and reuses; "
    "when the planes are fresh pages, their first touch is paid in the call.";

// The 0.75 is 0.5 outputs a pixel from the horizontal pass (half the columns) plus 0.25 from the
// vertical one (half the rows of those). Then 0.75 x (11 + 21) = 24 operations, and 0.75 x 21 =
// 15.75 additions over 4 lanes x 2 adders give the 2 cycles. A change to the tap count or the
// factor changes all of these.
const char* const subsample_reason =
    "The prefilter is evaluated in double precision, as it is defined: 0.75 outputs a pixel (the horizontal "
    "pass on every second column of every row, the vertical one on every second row of those), each 11 products "
    "and 21 additions, so about 24 floating-point operations a pixel, four to an AVX2 vector and no fused "
    "multiply-add. The additions alone, 0.75 x 21 a pixel in four lanes on a core's two vector adders, take about "
    "2 cycles a pixel, and their order is fixed (each sum rounds where the definition rounds), so they cannot be "
    "regrouped; a memcpy from memory moves a pixel in about a third of a cycle. The ratio is arithmetic against memory "
    "traffic, and lies close to the goal.";

// Tells from the page faults whether the planes were fresh memory in this run. Without the counter
// it returns an empty string, and the gaps section then prints the reason alone.
std::string spectrum_check(const BenchReports& reports) {
    const auto faults = reports.counter("spectrum_bench", "spectrum/side_1024", "ours_page_faults");
    if (!faults) return "";
    // Two planes in 4 KiB pages; in huge pages of 2 MiB, which the spectrum
    // asks for, about four.
    const double fresh = 2.0 * 1024 * 1024 * sizeof(float) / 4096;
    // For the 1024² transform `fresh` is 2 x 1048576 x 4 / 4096 = 2048 faults, the count when
    // every small page of both planes is touched for the first time.
    const std::string counted = "On this run a call took " + format_number(*faults, 0) +
                                " page faults, where two fresh planes take about " + format_number(fresh, 0) +
                                " (about 4 where the system gives huge pages)";
    // The limit of 2 lies between the two cases: a stray single fault still counts as reused
    // planes, while fresh ones give about 4 faults even in huge pages and so take the other text.
    if (*faults < 2)
        return counted + ": the allocator handed the same planes back every iteration, so their first touch is "
                         "not in this figure (it is in a program that computes one spectrum, as the viewer does); "
                         "the rest of the gap is the arithmetic.";
    return counted + ": the first touch is part of this figure.";
}

// The figures come from scaling_bench, not from the subsample_bench that the entry itself names,
// because the same filter is needed at two sizes. If that report is absent, the sentence stays and
// shows "n/a".
std::string subsample_check(const BenchReports& reports) {
    // Converts milliseconds a call to nanoseconds a pixel: 8.39 ms at side 2048 is 8.39e6 /
    // 4194304 = 2.00 ns. The side is widened to double before it is squared, so the product isn't
    // formed in int.
    const auto per_pixel = [&](int side) {
        const auto t = reports.counter("scaling_bench", "subsample/" + std::to_string(side), "work_ms");
        return t ? format_number(*t * 1e6 / (double(side) * side), 2) + " ns" : std::string("n/a");
    };
    return "On this run the filter took " + per_pixel(256) + " a pixel at 256² (all in the caches) and " +
           per_pixel(2048) + " at 2048² (scaling_bench), about the same: it is bound by its arithmetic.";
}

// The count is for one block: 64 coefficients x 8 products = 512 for each of the two passes, so
// 1024 multiplications each way, or 16 a pixel.
const char* const dct_coder_reason =
    "Each coefficient is a sum of 8 products formed in a fixed order (rows, then columns), so the 8 x 8 transform "
    "takes 2 x 512 multiplications and as many additions each way and no fast factorisation may be used; no fused "
    "multiply-add either. FFTW's own factorised 8 x 8 DCT-II and DCT-III alone take more than 20 memcpy times of "
    "the image (see the check), so the whole coder, which also quantises, counts the values and writes three "
    "pictures, cannot reach that goal with any transform of this precision.";

// Puts FFTW's two transforms on the coder's own scale, memcpy times of the image. The three times
// come from three benchmarks, which can be combined because all of them run on the 2048² image.
// With 6 ms forward, 7 ms inverse and a memcpy of 0.5 ms the text says 26.0.
std::string dct_coder_check(const BenchReports& reports) {
    const auto memcpy_ms = reports.counter("dct_bench", "coder", "memcpy_ms");
    const auto fftw_forward = reports.counter("dct_bench", "forward", "fftw_ms");
    const auto fftw_inverse = reports.counter("dct_bench", "inverse", "fftw_ms");
    // All three times are needed for the one quotient, and a memcpy time of zero would make it
    // infinite, so in either case the check stays empty.
    if (!memcpy_ms || !fftw_forward || !fftw_inverse || *memcpy_ms <= 0) return "";
    return "On this run FFTW's DCT-II and DCT-III of the same blocks took " +
           format_number((*fftw_forward + *fftw_inverse) / *memcpy_ms, 1) + " memcpy times together.";
}

// The timings in this text are constants from earlier measurements and don't follow the current
// run; subband_check supplies the current ones. The goal in time: 15 x 0.6 ms = 9 ms over 4194304
// pixels is about 2.1 ns a pixel. The 32 MiB is 4194304 pixels x 8 bytes, and the 12 MiB three
// pictures of one byte a pixel.
const char* const subband_97_reason =
    "Not met: on a shared 15-core EPYC the coder took 60-85 memcpy times (35-50 ms against 0.55-0.65 ms), from "
    "125-165 before its passes were merged (same runs); 15 memcpy times is about 2 ns, some 5 cycles, a pixel. "
    "The 9/7 bank is defined on doubles, so the coefficient plane is 8 bytes a pixel (32 MiB here) where memcpy "
    "moves 1, and it goes to memory and back between the forward and the inverse of each level. Each level is one "
    "pass down its rows each way, the columns lifted on whole rows while they are in the caches, the scaling done "
    "inside the neighbouring steps, but a pixel still takes some twenty vector passes in the caches (splitting and "
    "merging the rows, the lifting steps, the quantiser, the restoring with the band picture, the output pixels and "
    "the error image) and one scalar one (the value counts with each band's energy, a sum in a fixed order: one "
    "dependent addition a coefficient). Even at 256², all in the caches, a pixel costs some 6-10 ns (see the check). "
    "The three result pictures are 12 MiB of fresh memory each call, which the kernel clears: some 5 % of the time. "
    "The goal would take the passes fused into one per row and more than one core (threads).";

const char* const subband_53_reason =
    "Not met: on a shared 15-core EPYC the coder took 30-45 memcpy times (18-26 ms against 0.55-0.65 ms), from "
    "60-80 before its passes were merged (same runs); 8 memcpy times is about 1 ns, some 3 cycles, a pixel. "
    "The 5/3 coefficients are int32, 4 bytes a pixel where memcpy moves 1 (16 MiB here, in memory between the "
    "forward and the inverse of each level). Each level is one pass down its rows each way, the columns lifted on "
    "whole rows while they are in the caches, but a pixel still takes some twenty vector passes in the caches "
    "(splitting and merging the rows, the lifting steps, the quantiser, the restoring with the band picture, the "
    "output pixels and the error image) and the value counts, one table increment a coefficient. Even at 256², "
    "all in the caches, a pixel costs some 3-4 ns (see the check). The three result pictures alone, 12 MiB of "
    "fresh memory each call that the kernel clears and the vectors then fill with zeros, cost several memcpy "
    "times. The goal would take the passes fused into one per row and more than one core (threads).";

// Serves both subband entries, so each prints the figures of both banks. Like subsample_check it
// depends on the scaling_bench report and puts "n/a" for a time that isn't there.
std::string subband_check(const BenchReports& reports) {
    // For example, 25.2 ms at side 2048 is 25.2e6 / 4194304 = 6.0 ns a pixel. The benchmark's name
    // and the side together form the lookup key, such as "subband_97/2048".
    const auto per_pixel = [&](const char* benchmark, int side) {
        const auto t = reports.counter("scaling_bench", std::string(benchmark) + "/" + std::to_string(side), "work_ms");
        return t ? format_number(*t * 1e6 / (double(side) * side), 1) + " ns" : std::string("n/a");
    };
    return "On this run 9/7 took " + per_pixel("subband_97", 256) + " a pixel at 256² (in the caches) and " +
           per_pixel("subband_97", 2048) + " at 2048²; 5/3 " + per_pixel("subband_53", 256) + " and " +
           per_pixel("subband_53", 2048) + " (scaling_bench).";
}

// The order here is the order of the printed rows. Program, benchmark and counter names are
// matched exactly against the loaded reports, with the benchmark's name as it stands once run
// options such as "/manual_time" are dropped; a misspelt one still compiles and merely shows as
// "not run". Entries without a goal are there for information. The ratio is read as the benchmark
// reported it, not recomputed from the two times. The words "/ memcpy" and the size "2048²" are
// also what yardstick_note selects by.
const Definition definitions[] = {
    {.measure = "PCM quantise b=3 / memcpy", .size = "2048²", .program = "pcm_bench", .benchmark = "pcm/quantise_b3",
     .goal = "≤ 2×", .limit = 2},
    {.measure = "PCM dither b=3 d=1 / memcpy", .size = "2048²", .program = "pcm_bench", .benchmark = "pcm/dither_b3_d1",
     .goal = "≤ 8×", .limit = 8},
    {.measure = "PCM errors b=3 p=0.005 / memcpy", .size = "2048²", .program = "pcm_bench",
     .benchmark = "pcm/errors_b3_p0005"},
    {.measure = "PCM all (b=3 d=1 p=0.005) / memcpy", .size = "2048²", .program = "pcm_bench",
     .benchmark = "pcm/all_b3_d1_p0005"},
    {.measure = "DPCM model 3 b=4 / memcpy", .size = "2048²", .program = "dpcm_bench", .benchmark = "dpcm/bits_4",
     .goal = "≤ 60×", .limit = 60},
    {.measure = "DPCM model 3 b=6 / memcpy", .size = "2048²", .program = "dpcm_bench", .benchmark = "dpcm/bits_6",
     .goal = "≤ 60×", .limit = 60},
    {.measure = "Subsampling c=2, 21 taps Hamming / memcpy", .size = "2048²", .program = "subsample_bench",
     .benchmark = "subsample/factor_2", .goal = "≤ 20×", .limit = 20, .reason = subsample_reason,
     .check = subsample_check},
    {.measure = "Subsampling c=32, 21 taps Hamming / memcpy", .size = "2048²", .program = "subsample_bench",
     .benchmark = "subsample/factor_32", .goal = "far below c=2: ≤ ¼ of its time", .limit = 0.25,
     .relative_to = "subsample/factor_2"},
    {.measure = "Motion step b=4 / memcpy of results", .size = "9 × 256²", .program = "motion_bench",
     .benchmark = "motion/block_4", .goal = "≤ 4×", .limit = 4},
    {.measure = "Motion step b=8 / memcpy of results", .size = "9 × 256²", .program = "motion_bench",
     .benchmark = "motion/block_8", .goal = "≤ 4×", .limit = 4},
    {.measure = "Motion step b=16 / memcpy of results", .size = "9 × 256²", .program = "motion_bench",
     .benchmark = "motion/block_16", .goal = "≤ 4×", .limit = 4},
    {.measure = "Spectrum / FFTW ESTIMATE", .size = "256²", .program = "spectrum_bench",
     .benchmark = "spectrum/side_256", .ratio = "ratio_estimate", .work = "ours_ms", .yardstick = "fftw_estimate_ms"},
    {.measure = "Spectrum / FFTW MEASURE", .size = "256²", .program = "spectrum_bench",
     .benchmark = "spectrum/side_256", .ratio = "ratio_measure", .work = "ours_ms", .yardstick = "fftw_measure_ms"},
    {.measure = "Spectrum / FFTW ESTIMATE", .size = "1024²", .program = "spectrum_bench",
     .benchmark = "spectrum/side_1024", .ratio = "ratio_estimate", .work = "ours_ms", .yardstick = "fftw_estimate_ms",
     .goal = "≤ 1.0×", .limit = 1, .reason = spectrum_estimate_reason,
     .check = spectrum_check},
    {.measure = "Spectrum / FFTW MEASURE", .size = "1024²", .program = "spectrum_bench",
     .benchmark = "spectrum/side_1024", .ratio = "ratio_measure", .work = "ours_ms", .yardstick = "fftw_measure_ms",
     .goal = "≤ 3×", .limit = 3},
    {.measure = "Block DCT N=8 K=64 step 16 / memcpy", .size = "2048²", .program = "dct_bench", .benchmark = "coder",
     .goal = "≤ 20×", .limit = 20, .reason = dct_coder_reason, .check = dct_coder_check},
    {.measure = "Block DCT forward 8 × 8 / FFTW REDFT10 MEASURE", .size = "2048²", .program = "dct_bench",
     .benchmark = "forward", .yardstick = "fftw_ms", .goal = "≤ 2×", .limit = 2},
    {.measure = "Block DCT inverse 8 × 8 / FFTW REDFT01 MEASURE", .size = "2048²", .program = "dct_bench",
     .benchmark = "inverse", .yardstick = "fftw_ms", .goal = "≤ 2×", .limit = 2},
    {.measure = "Subband 9/7 L=5 step 8 / memcpy", .size = "2048²", .program = "subband_bench", .benchmark = "coder_97",
     .goal = "≤ 15×", .limit = 15, .reason = subband_97_reason, .check = subband_check},
    {.measure = "Subband 5/3 L=5 step 8 / memcpy", .size = "2048²", .program = "subband_bench", .benchmark = "coder_53",
     .goal = "≤ 8×", .limit = 8, .reason = subband_53_reason, .check = subband_check},
    {.measure = "SSIM, one thread / copy of both pictures (memcpy, 8 MiB)", .size = "2048²", .program = "ssim_bench",
     .benchmark = "against_memcpy/2048/1"},
    {.measure = "SSIM, one thread / its five 11-tap filters alone", .size = "2048²", .program = "ssim_bench",
     .benchmark = "against_filters/2048/1", .yardstick = "filters_ms", .goal = "≤ 2×", .limit = 2},
    {.measure = "JPEG encode Q 75 / libjpeg-turbo tjCompress2", .size = "2048²", .program = "jpeg_encode_bench",
     .benchmark = "encode", .yardstick = "turbojpeg_ms", .goal = "≤ 2×", .limit = 2},
    {.measure = "JPEG decode Q 75 / libjpeg-turbo tjDecompress2", .size = "2048²", .program = "jpeg_decode_bench",
     .benchmark = "decode", .yardstick = "turbojpeg_ms", .goal = "≤ 2×", .limit = 2},
    {.measure = "DPCM model 3 b=4 / PCM quantise b=3", .size = "2048²", .program = "dpcm_over_pcm_bench",
     .benchmark = "dpcm_over_pcm", .yardstick = "pcm_ms"},
    {.measure = "Viewer start / minimal Qt window", .size = "512²", .program = "viewer_start_bench",
     .benchmark = "viewer_start", .work = "viewer_ms", .yardstick = "minimal_window_ms", .goal = "< 1.3×",
     .limit = 1.3, .strict = true},
    {.measure = "Viewer first paint / plain read of the file", .size = "16384²", .program = "viewer_start_bench",
     .benchmark = "viewer_start_large", .work = "viewer_ms", .yardstick = "plain_read_ms", .goal = "≤ 3×", .limit = 3},
    {.measure = "Full search ±8 / 3-step search, 16² blocks", .size = "256²", .program = "motion_search_bench",
     .benchmark = "full_against_n_step", .yardstick = "n_step_ms"},
    {.measure = "VQ training 4 × 4 M=256: full search / fast search", .size = "4 × test image", .program = "vq_bench",
     .benchmark = "training", .ratio = "speed_up", .work = "full_ms", .yardstick = "work_ms", .goal = "≥ 5×",
     .limit = 5, .at_least = true},
    {.measure = "VQ coding 4 × 4 M=256: full search / fast search", .size = "2048²", .program = "vq_bench",
     .benchmark = "coding", .ratio = "speed_up", .work = "full_ms", .yardstick = "work_ms", .goal = "≥ 10×",
     .limit = 10, .at_least = true},
};

}  // namespace

// Returns one row for each definition, in table order, even when the reports are empty; every
// verdict is then `missing`.
std::vector<GoalRow> goal_rows(const BenchReports& reports) {
    std::vector<GoalRow> rows;
    for (const Definition& d : definitions) {
        // Binds the entry's program, so all lookups for one row, the `relative_to` one included,
        // stay within a single report.
        const auto value = [&](const char* benchmark, const char* counter) {
            return reports.counter(d.program, benchmark, counter);
        };
        // The values are matched to GoalRow's members by position. Ratio, work and yardstick have
        // the same type, so swapping two of them would compile and show wrong figures. Null texts
        // are replaced first because a std::string must not be built from a null pointer. The
        // check runs here for every entry that has one, before the verdict is known.
        GoalRow row{d.measure,         d.size, value(d.benchmark, d.ratio), value(d.benchmark, d.work),
                    value(d.benchmark, d.yardstick), d.goal ? d.goal : "—", Verdict::missing, d.reason ? d.reason : "",
                    d.check ? d.check(reports) : ""};
        // The figure the goal is about: the ratio itself, or the work's time
        // over that of the benchmark it is compared with.
        std::optional<double> measured = row.ratio;
        // For subsampling by 32, 1.2 ms against 8 ms for a factor of 2 gives 0.15, within the
        // limit of 0.25. Only the verdict uses this figure; row.ratio, and so the table, keeps the
        // ratio to memcpy.
        if (d.relative_to) {
            const auto other = value(d.relative_to, d.work);
            measured = row.work_ms && other ? std::optional(*row.work_ms / *other) : std::nullopt;
        }
        // The absence of a figure is tested before the absence of a goal, so an entry for
        // information that didn't run reads "not run" and not "—".
        if (!measured)
            row.verdict = Verdict::missing;
        else if (!d.goal)
            row.verdict = Verdict::no_goal;
        else
            row.verdict = (d.at_least ? *measured >= d.limit
                           : d.strict ? *measured < d.limit
                                      : *measured <= d.limit)
                              ? Verdict::met
                              : Verdict::gap;
        rows.push_back(row);
    }
    return rows;
}

// The texts are literals, so the pointer stays valid. With no default case, a compiler that warns
// about switches can point out a new verdict left without a text; the return at the end is for a
// value outside the enumerators.
const char* verdict_text(Verdict verdict) {
    switch (verdict) {
        case Verdict::met: return "met";
        case Verdict::gap: return "gap";
        case Verdict::no_goal: return "—";
        case Verdict::missing: return "not run";
    }
    return "";
}
