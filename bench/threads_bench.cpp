// Every registered coder at one thread and at every processor, side by side,
// with a check that both give the same bytes. Wall-clock time: the work of the
// other threads is what is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "parallel.h"
#include "threads_case.h"

namespace {

// Static initialisers in the coders' files add their cases to one list before main begins. main
// then runs each case at one thread and at all processors, compares the bytes, and hands both
// thread counts to the benchmark library, which calls time_case. The list is a function's static,
// so it exists at the first registration whatever order the files are initialised in. It must not
// grow once main has started, since the benchmarks hold references to its elements.
std::vector<ThreadCase>& registry() {
    static std::vector<ThreadCase> cases;
    return cases;
}

void time_case(benchmark::State& state, const ThreadCase& thread_case, int threads, bool same) {
    ThreadCountGuard guard(threads);
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (thread_case.timed)
            thread_case.timed();
        else
            benchmark::DoNotOptimize(thread_case.run());
        // The temporary result of `run` is destroyed before this line, so freeing it counts in the
        // time.
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["wall_ms"] = total_ms / double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["same_bytes"] = same ? 1 : 0;
    state.counters["goal"] = thread_case.goal;
}

}  // namespace

bool register_thread_case(ThreadCase thread_case) {
    registry().push_back(std::move(thread_case));
    return true;
}

bool register_thread_case_into(std::string name, std::string size, double goal, CodeInto code_into) {
    return register_thread_case({std::move(name), std::move(size), goal,
                                 [code_into] {
                                     std::vector<std::uint8_t> bytes;
                                     code_into(bytes);
                                     return bytes;
                                 },
                                 [code_into] {
                                     // Shared by all cases registered here and keyed by the
                                     // function pointer: each coding function finds its own buffer
                                     // again, already grown by its earlier call.
                                     static std::map<CodeInto, std::vector<std::uint8_t>> kept;
                                     code_into(kept[code_into]);
                                 }});
}

void restore_picture(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& picture) {
    // Sized before the ranges start, because they write through data() and the memory must not
    // move under them.
    image.resize(picture.size());
    parallel_ranges(picture.size(), std::size_t(1) << 16, [&](std::size_t begin, std::size_t end) {
        std::memcpy(image.data() + begin, picture.data() + begin, end - begin);
    });
}

const std::vector<ThreadCase>& thread_cases() { return registry(); }

const std::vector<std::uint8_t>& thread_case_changed_picture() {
    static const std::vector<std::uint8_t> changed = [] {
        std::vector<std::uint8_t> image = thread_case_picture(4096, 4096);
        for (std::size_t i = 0; i < image.size(); i += 3) image[i] = std::uint8_t(image[i] + 3);
        return image;
    }();
    return changed;
}

const std::vector<std::uint8_t>& thread_case_picture(int columns, int rows) {
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> made;
    // Map nodes stay where they are, so references handed out earlier survive the making of
    // another size.
    auto& pixels = made[{columns, rows}];
    if (pixels.empty()) {
        pixels.resize(std::size_t(columns) * std::size_t(rows));
        std::uint32_t state = 12345;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                // The fixed seed gives the same noise in each run. The top four bits, 0 to 15,
                // less 8 add -8 to 7 to a shade of 38 to 218, so pixels lie within about 30 to
                // 225.
                state = state * 1664525u + 1013904223u;
                const double shade = 128.0 + 90.0 * std::sin(x * 0.01) * std::cos(y * 0.013);
                pixels[std::size_t(y) * std::size_t(columns) + std::size_t(x)] =
                    std::uint8_t(std::clamp(int(shade) + int(state >> 28) - 8, 0, 255));
            }
    }
    return pixels;
}

// Comparing bits is stricter than comparing values: 0.0 and -0.0 differ here.
void append_bits(std::vector<std::uint8_t>& bytes, double value) {
    std::uint8_t bits[sizeof value];
    std::memcpy(bits, &value, sizeof value);
    bytes.insert(bytes.end(), bits, bits + sizeof value);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int all = available_processors();
    for (const ThreadCase& thread_case : thread_cases()) {
        std::vector<std::uint8_t> one, every;
        {
            ThreadCountGuard guard(1);
            one = thread_case.run();
        }
        {
            ThreadCountGuard guard(all);
            every = thread_case.run();
        }
        // A mismatch stops nothing; it shows as same_bytes 0 beside the timings.
        const bool same = one == every;
        if (thread_case.timed) thread_case.timed();  // its kept buffers made before the timing
        const std::string base = "Threads/" + thread_case.name + "/" + thread_case.size;
        // On a single processor one entry avoids registering the same name twice.
        const std::vector<int> counts = all == 1 ? std::vector<int>{1} : std::vector<int>{1, all};
        for (int threads : counts) {
            benchmark::RegisterBenchmark((base + "/threads:" + std::to_string(threads)).c_str(), time_case,
                                         std::cref(thread_case), threads, same)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
