// What every coder's thread test shares: the thread counts and picture sizes
// a result must not depend on, and a picture to code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parallel.h"

// ThreadSanitizer runs the code many times slower: the tests keep to fewer
// sizes there, those that still cut the work into several chunks.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool under_thread_sanitizer = true;
#else
inline constexpr bool under_thread_sanitizer = false;
#endif

// 1 is the single-thread path every other count is compared with.
inline constexpr std::array<int, 4> thread_counts{1, 2, 3, 8};

struct PictureSize {
    int columns;
    int rows;
};

// Odd sizes, single rows and columns, and sizes no chunk of rows, blocks or
// columns divides.
inline constexpr std::array<PictureSize, 6> odd_sizes{{{1, 37}, {37, 1}, {199, 101}, {1, 1}, {257, 130}, {130, 67}}};

inline std::string size_name(PictureSize size) {
    return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// Smooth shading with noise on it: predictors, transforms and searches all
// have something to do.
std::vector<std::uint8_t> textured_picture(PictureSize size, std::uint32_t seed = 7);

// Runs code() at every thread count and checks that each result equals the
// one at one thread. The result needs == and gtest printing is not needed:
// a failure names the thread count and `what`.
template <class Code>
void expect_same_at_every_thread_count(Code code, const std::string& what) {
    decltype(code()) single;
    {
        ThreadCountGuard one(1);
        single = code();
    }
    for (int threads : thread_counts) {
        ThreadCountGuard guard(threads);
        EXPECT_TRUE(code() == single) << what << " differs at " << threads << " threads";
    }
}
