#include "fresh_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "parallel.h"

namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Below this a buffer is resized plainly: its faults cost less than a job.
constexpr std::size_t fresh_threshold = std::size_t(1) << 20;
// The pieces the pages are mapped in.
constexpr std::size_t piece_bytes = std::size_t(1) << 21;

}  // namespace

void resize_fresh_buffers(std::initializer_list<std::vector<std::uint8_t>*> buffers, std::size_t size) {
    if (size < fresh_threshold) {
        for (std::vector<std::uint8_t>* buffer : buffers) buffer->resize(size);
        return;
    }
    const std::vector<std::vector<std::uint8_t>*> all(buffers);
    for (std::vector<std::uint8_t>* buffer : all) buffer->reserve(size);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t pieces = (size + piece_bytes - 1) / piece_bytes;
    // Only the whole pages inside each buffer's allocation; a failure (an
    // older kernel) leaves the faults to the zeroing below.
    parallel_for(all.size() * pieces, [&](std::size_t chunk) {
        const std::uintptr_t data = reinterpret_cast<std::uintptr_t>(all[chunk / pieces]->data());
        const std::size_t from = (chunk % pieces) * piece_bytes;
        const std::size_t to = std::min(size, from + piece_bytes);
        const std::uintptr_t begin = (data + from + page - 1) / page * page, end = (data + to) / page * page;
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    });
    parallel_for(all.size(), [&](std::size_t k) { all[k]->resize(size); });
}

void copy_side_by_side(std::span<const std::uint8_t> from, std::span<std::uint8_t> to) {
    parallel_ranges(from.size(), std::size_t(1) << 16, [from, to](std::size_t begin, std::size_t end) {
        std::memcpy(to.data() + begin, from.data() + begin, end - begin);
    });
}
