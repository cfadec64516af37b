#include "tool_support.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <cstdio>
#include <filesystem>

#include "dpcm_tables.h"
#include "image_metrics.h"

Result<double> parse_error_probability(std::string_view option, std::string_view text) {
    auto value = parse_real(option, text, 0.0, 1.0);
    if (value && *value != 0.0 && *value < 0.0001)
        return Failure{"--" + std::string(option) + " must be 0 or from 0.0001 to 1, not '" + std::string(text) + "'"};
    return value;
}

Result<SeedSource> seed_from_arguments(const Arguments& arguments) {
    auto text = arguments.value("seed");
    if (!text) return SeedSource(calendar_seed);
    auto seed = parse_integer("seed", *text, 0, 2147483647);
    if (!seed) return Failure{seed.error()};
    const auto low_bits = std::uint16_t(*seed & 0xFFFF);
    return SeedSource([low_bits] { return low_bits; });
}

void print_psnr(std::span<const std::uint8_t> original, std::span<const std::uint8_t> coded) {
    const double psnr = psnr_db(original, coded);
    if (std::isinf(psnr))
        std::printf("PSNR: inf\n");
    else
        std::printf("PSNR: %.2f dB\n", psnr);
}

Result<PrefilterChoice> prefilter_from_arguments(const Arguments& arguments) {
    PrefilterChoice choice;
    auto factor = arguments.value("factor");
    if (!factor) return Failure{"--factor is needed"};
    const std::string_view factors[] = {"1", "2", "4", "8", "16", "32"};
    if (std::find(std::begin(factors), std::end(factors), *factor) == std::end(factors))
        return Failure{"--factor must be 1, 2, 4, 8, 16 or 32, not '" + *factor + "'"};
    choice.factor = std::stoi(*factor);
    if (auto taps = arguments.value("taps")) {
        const std::string_view counts[] = {"0", "5", "9", "13", "17", "21"};
        if (std::find(std::begin(counts), std::end(counts), *taps) == std::end(counts))
            return Failure{"--taps must be 0, 5, 9, 13, 17 or 21, not '" + *taps + "'"};
        choice.taps = std::stoi(*taps);
    }
    if (auto window = arguments.value("window")) {
        if (*window == "rect") choice.window = PrefilterWindow::rectangular;
        else if (*window == "tri") choice.window = PrefilterWindow::triangular;
        else if (*window == "hamming") choice.window = PrefilterWindow::hamming;
        else return Failure{"--window must be rect, tri or hamming, not '" + *window + "'"};
    }
    return choice;
}

// The DPCM coefficient table's row: --table, else the image's base name.
Result<int> table_row_for(const Arguments& arguments, const std::string& image_path) {
    const std::string table = arguments.value("table").value_or(std::filesystem::path(image_path).stem().string());
    for (int k = 0; k < dpcm_image_count; ++k)
        if (dpcm_image_names[std::size_t(k)] == table) return k;
    std::string names;
    for (std::string_view name : dpcm_image_names) names += (names.empty() ? "" : ", ") + std::string(name);
    return Failure{"no coefficients for '" + table + "'; --table must name one of " + names};
}
