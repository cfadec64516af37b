/*
 * Maps each pixel pair to a grey; both inputs must cover error's length.
 */
#include "error_image.h"

void write_error_image(std::span<const std::uint8_t> input, std::span<const std::uint8_t> result,
                       std::span<std::uint8_t> error) {
    for (std::size_t i = 0; i < error.size(); ++i) error[i] = error_grey(input[i], result[i]);
}
