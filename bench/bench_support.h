// Helpers of the benchmarks: timing whole processes and making test images.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Runs a program to its end and returns the wall time in milliseconds.
double run_and_time_ms(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

double median(std::vector<double> values);

using ColdBuffers = std::vector<std::span<const std::uint8_t>>;

// Times `work` against `baseline` in turn, once each per benchmark iteration,
// and reports the work's time as the iteration time with the counters
// work_ms, baseline_ms and ratio (medians). `prepare`, when given, runs
// untimed before each iteration (to restore an input the work overwrites).
// The `cold` buffers are then flushed from the caches, so that the baseline
// and the work both start from memory: a memcpy yardstick otherwise runs at
// cache or at memory speed depending on what the machine's other work left
// in the shared last-level cache, and moves by half its time between runs.
void time_against(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& baseline,
                  const char* baseline_name = "memcpy", const std::function<void()>& prepare = {},
                  const ColdBuffers& cold = {});

// A deterministic grey test picture of columns x rows with some structure.
std::vector<std::uint8_t> test_picture(int columns, int rows);

// A real picture of side x side: the TOV image at `path` repeated across it,
// every other copy mirrored so that the copies meet without an edge the
// image itself lacks. Ends the program with the reason when the file cannot
// be read.
std::vector<std::uint8_t> tiled_test_image(const std::string& path, int side);
