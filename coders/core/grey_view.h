// A grey picture as every coder takes it: 8-bit pixels row by row, `columns`
// to a row, read only. The view owns nothing; its pixels outlive the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct GreyView {
    std::span<const std::uint8_t> pixels;  // columns x rows
    int columns = 0;
    int rows = 0;

    std::size_t pixel_count() const { return std::size_t(columns) * std::size_t(rows); }
};
