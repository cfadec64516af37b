// compute_spectrum on 256 x 256 and 1024 x 1024 images beside FFTW's
// single-precision two-dimensional complex transform of the same data, with
// plans made by FFTW_ESTIMATE and FFTW_MEASURE (planning not timed), all on
// one thread. Ratios of medians measured in turn in one run.
//
// Each plan is made from a clean state, its wisdom forgotten first: an
// ESTIMATE plan made after MEASURE plans (of this size or of the sizes run
// before) would take the transforms they measured, and be the MEASURE plan
// again under another name.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <sys/resource.h>

#include <chrono>
#include <vector>

#include "bench_support.h"
#include "parallel.h"
#include "spectrum.h"

namespace {

struct FftwTransform {
    fftwf_complex* data;
    fftwf_plan plan;
    FftwTransform(int n, unsigned flags) : data(fftwf_alloc_complex(std::size_t(n) * n)) {
        fftwf_forget_wisdom();
        plan = fftwf_plan_dft_2d(n, n, data, data, FFTW_BACKWARD, flags);  // e^(+i...), as ours
    }
    ~FftwTransform() {
        fftwf_destroy_plan(plan);
        fftwf_free(data);
    }
    void load(const std::vector<std::uint8_t>& picture) {
        for (std::size_t k = 0; k < picture.size(); ++k) {
            data[k][0] = float(picture[k]);
            data[k][1] = 0.0f;
        }
    }
};

long minor_page_faults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void spectrum(benchmark::State& state, int n) {
    const ThreadCountGuard one_thread(1);
    const std::vector<std::uint8_t> picture = test_picture(n, n);
    FftwTransform estimate(n, FFTW_ESTIMATE), measure(n, FFTW_MEASURE);
    std::vector<double> ours, with_estimate, with_measure, faults;
    for (auto _ : state) {
        estimate.load(picture);
        measure.load(picture);
        const long faults_before = minor_page_faults();
        ours.push_back(milliseconds([&] { benchmark::DoNotOptimize(compute_spectrum({picture, n, n}, true)); }));
        faults.push_back(double(minor_page_faults() - faults_before));
        with_estimate.push_back(milliseconds([&] { fftwf_execute(estimate.plan); }));
        with_measure.push_back(milliseconds([&] { fftwf_execute(measure.plan); }));
        state.SetIterationTime(ours.back() / 1000.0);
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["fftw_estimate_ms"] = median(with_estimate);
    state.counters["fftw_measure_ms"] = median(with_measure);
    state.counters["ratio_estimate"] = median(ours) / median(with_estimate);
    state.counters["ratio_measure"] = median(ours) / median(with_measure);
    // Whether our call's working planes were fresh pages (first touch paid) or reused ones.
    state.counters["ours_page_faults"] = median(faults);
    state.SetLabel(std::to_string(n) + " x " + std::to_string(n) +
                   ", one thread; FFTW plans ESTIMATE and MEASURE, each made with no wisdom");
}

}  // namespace

BENCHMARK_CAPTURE(spectrum, side_256, 256)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(spectrum, side_1024, 1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
