// The subband coder on 4096 x 4096, five levels, step 8, for each filter
// bank: its three pictures, the rate and every band's figures.
#include <sys/mman.h>

#include <cstdint>

#include "subband.h"
#include "threads_case.h"

namespace {

// Room for `count` bytes, on 2 MiB pages where they fit in: 48 MiB of fresh
// memory in small pages costs a page fault every 4 KiB, on one thread,
// which would be timed with the coder.
void reserve_large(std::vector<std::uint8_t>& bytes, std::size_t count) {
    const std::uintptr_t page = std::uintptr_t(2) << 20;
    bytes.reserve(count + page);
    const std::uintptr_t at = std::uintptr_t(bytes.data()), end = at + bytes.capacity();
    const std::uintptr_t first = (at + page - 1) / page * page, last = end / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
}

std::vector<std::uint8_t> code(SubbandFilter filter) {
    const std::vector<std::uint8_t>& picture = thread_case_picture(4096, 4096);
    auto results = subband_code(picture, 4096, 4096, {filter, 5, 8, 0});
    std::vector<std::uint8_t> bytes;
    if (!results) return bytes;
    reserve_large(bytes, 3 * picture.size() + (1 + 2 * results->band_figures.size()) * sizeof(double));
    for (const std::vector<std::uint8_t>* p : {&results->decoded, &results->bands, &results->error})
        bytes.insert(bytes.end(), p->begin(), p->end());
    append_bits(bytes, results->bits_per_pixel);
    for (const SubbandBand& band : results->band_figures) {
        append_bits(bytes, band.entropy);
        append_bits(bytes, band.energy_share);
    }
    return bytes;
}

const bool registered_97 = register_thread_case({"Subband 9/7", "4096²", 8.0, [] { return code(SubbandFilter::irreversible_97); }});
const bool registered_53 = register_thread_case({"Subband 5/3", "4096²", 8.0, [] { return code(SubbandFilter::integer_53); }});

}  // namespace
