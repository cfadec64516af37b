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

Result<SeedSource> parse_seed(std::string_view option, std::string_view text) {
    auto seed = parse_integer(option, text, 0, 2147483647);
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

Result<int> table_row_for(const std::optional<std::string>& table_option, const std::string& image_path) {
    const std::string table = table_option.value_or(std::filesystem::path(image_path).stem().string());
    for (int k = 0; k < dpcm_image_count; ++k)
        if (dpcm_image_names[std::size_t(k)] == table) return k;
    std::string names;
    for (std::string_view name : dpcm_image_names) names += (names.empty() ? "" : ", ") + std::string(name);
    return Failure{"no coefficients for '" + table + "'; --table must name one of " + names};
}
