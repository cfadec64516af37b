// The subband coder on 4096 x 4096, five levels, step 8, for each filter
// bank: its three pictures, the rate and every band's figures. What is timed
// is the coding alone, without gathering its 48 MiB of pictures into the
// bytes compared.
#include <benchmark/benchmark.h>

#include "subband.h"
#include "threads_case.h"

namespace {

Result<SubbandResults> code(SubbandFilter filter) {
    return subband_code({thread_case_picture(4096, 4096), 4096, 4096}, {filter, 5, 8, 0});
}

std::vector<std::uint8_t> result_bytes(SubbandFilter filter) {
    const auto results = code(filter);
    std::vector<std::uint8_t> bytes;
    if (!results) return bytes;
    bytes.reserve(3 * results->decoded.size() + (1 + 2 * results->band_figures.size()) * sizeof(double));
    for (const std::vector<std::uint8_t>* p : {&results->decoded, &results->bands, &results->error})
        bytes.insert(bytes.end(), p->begin(), p->end());
    append_bits(bytes, results->bits_per_pixel);
    for (const SubbandBand& band : results->band_figures) {
        append_bits(bytes, band.entropy);
        append_bits(bytes, band.energy_share);
    }
    return bytes;
}

ThreadCase subband_case(const char* name, SubbandFilter filter) {
    return {name, "4096²", 8.0, [filter] { return result_bytes(filter); },
            [filter] {
                auto results = code(filter);
                benchmark::DoNotOptimize(results);
            }};
}

const bool registered_97 = register_thread_case(subband_case("Subband 9/7", SubbandFilter::irreversible_97));
const bool registered_53 = register_thread_case(subband_case("Subband 5/3", SubbandFilter::integer_53));

}  // namespace
