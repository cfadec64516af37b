// Helpers of the benchmarks: timing whole processes and making test images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs a program to its end and returns the wall time in milliseconds.
double run_and_time_ms(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

double median(std::vector<double> values);

// A deterministic grey test picture of columns x rows with some structure.
std::vector<std::uint8_t> test_picture(int columns, int rows);
