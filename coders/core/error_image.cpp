#include "error_image.h"

#include "parallel.h"

void write_error_image(std::span<const std::uint8_t> input, std::span<const std::uint8_t> result,
                       std::span<std::uint8_t> error) {
    // 64 K pixels a chunk: a 256 x 256 image is one, done in the caller.
    parallel_ranges(error.size(), std::size_t(1) << 16, [&](std::size_t begin, std::size_t end) {
        // Pointers of its own, which the byte stores cannot alias.
        const std::uint8_t* in = input.data();
        const std::uint8_t* out = result.data();
        std::uint8_t* grey = error.data();
        for (std::size_t i = begin; i < end; ++i) grey[i] = error_grey(in[i], out[i]);
    });
}
