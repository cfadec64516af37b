/*
 * Keeps one process-wide optional limit, which the setter replaces and the check compares requests
 * with.
 */
#include "memory_seam.h"

namespace {

std::optional<std::size_t>& limit() {
    static std::optional<std::size_t> bytes;
    return bytes;
}

}  // namespace

void set_memory_limit(std::optional<std::size_t> bytes) { limit() = bytes; }

bool memory_available(std::size_t bytes) { return !limit() || bytes <= *limit(); }
