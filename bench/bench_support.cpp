/*
 * Times work for the benchmarks and makes the grey pictures they run on. A whole program is timed
 * from spawn to exit, while work inside the process takes turns with a yardstick in the benchmark
 * loop, so both meet much the same machine conditions and their medians can be compared.
 */
#include "bench_support.h"

#include <emmintrin.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tov_file.h"

extern char** environ;

double run_and_time_ms(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    // Inherited entries come after the caller's, so a lookup that stops at the first match, as
    // glibc's getenv does, sees the caller's value.
    for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
    env.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, args[0], nullptr, nullptr, args.data(), env.data()) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Sorts its own copy, so the caller's order stays. The values must not be empty; an even count
// averages the middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::uint8_t> test_picture(int columns, int rows) {
    std::vector<std::uint8_t> pixels(std::size_t(columns) * std::size_t(rows));
    std::uint32_t noise = 12345;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // The product wraps modulo 2^32, which is defined for unsigned. Bits 16 to 20 add -16
            // to 15 to a base of 68 to 188, so pixels lie within 52 to 203.
            noise = noise * 1103515245u + 12345u;
            const double smooth = 128 + 60 * std::sin(x * 0.05) * std::cos(y * 0.031);
            pixels[std::size_t(y) * columns + x] = std::uint8_t(std::clamp(smooth + double((noise >> 16) % 32) - 16, 0.0, 255.0));
        }
    return pixels;
}

std::vector<std::uint8_t> tiled_test_image(const std::string& path, int side) {
    const auto loaded = load_tov_image(path);
    if (!loaded) {
        std::fprintf(stderr, "%s\n", loaded.error().c_str());
        std::exit(1);
    }
    const int c = loaded->size.columns, r = loaded->size.rows;
    std::vector<std::uint8_t> out(std::size_t(side) * std::size_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // With c = 4, x = 0 to 8 reads columns 0 1 2 3 3 2 1 0 0: odd copies run backwards, so
            // edge pixels meet their twins.
            const int sx = x / c % 2 ? c - 1 - x % c : x % c, sy = y / r % 2 ? r - 1 - y % r : y % r;
            out[std::size_t(y) * std::size_t(side) + std::size_t(x)] = loaded->pixels[std::size_t(sy) * std::size_t(c) + std::size_t(sx)];
        }
    return out;
}

namespace {

void flush_from_caches(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t line = 64;
    for (std::size_t at = 0; at < bytes.size(); at += line) _mm_clflush(bytes.data() + at);
    // The loop steps from the buffer's start, not from a line boundary, so the tail can lie in one
    // more line: 100 bytes starting 60 into a line touch three, and the loop reaches two.
    if (!bytes.empty()) _mm_clflush(bytes.data() + bytes.size() - 1);
    _mm_mfence();
}

}  // namespace

void time_against(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& baseline,
                  const char* baseline_name, const std::function<void()>& prepare, const ColdBuffers& cold) {
    using clock = std::chrono::steady_clock;
    std::vector<double> work_ms, baseline_ms;
    for (auto _ : state) {
        // Must come before the flush, since what prepare writes lands in the caches.
        if (prepare) prepare();
        for (const auto& buffer : cold) flush_from_caches(buffer);
        const auto t0 = clock::now();
        baseline();
        const auto t1 = clock::now();
        work();
        const auto t2 = clock::now();
        baseline_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        work_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        // In seconds, and used only for benchmarks registered with UseManualTime.
        state.SetIterationTime(work_ms.back() / 1000.0);
    }
    state.counters["work_ms"] = median(work_ms);
    state.counters[std::string(baseline_name) + "_ms"] = median(baseline_ms);
    state.counters["ratio"] = median(work_ms) / median(baseline_ms);
}
