// What several tovtool subcommands share: the channel's arguments and the
// PSNR line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "arguments.h"
#include "prefilter.h"
#include "random_source.h"
#include "result.h"

// 0, or 0.0001..1: below that the gap between errors no longer fits the
// coders' 16-bit spacing.
Result<double> parse_error_probability(std::string_view option, std::string_view text);

// --seed S (its low 16 bits), or the calendar time when it is absent.
Result<SeedSource> seed_from_arguments(const Arguments& arguments);

struct PrefilterChoice {
    int factor = 1;
    int taps = 0;
    PrefilterWindow window = PrefilterWindow::rectangular;
};

// --factor (needed), --taps and --window, each checked against the values
// the subsampling demo offers.
Result<PrefilterChoice> prefilter_from_arguments(const Arguments& arguments);

// The DPCM coefficient table's row: --table, else the image's base name;
// a name without a row gives a message listing the names there are.
Result<int> table_row_for(const Arguments& arguments, const std::string& image_path);

// "PSNR: 34.56 dB", or "PSNR: inf" for equal images.
void print_psnr(std::span<const std::uint8_t> original, std::span<const std::uint8_t> coded);
