// The place where the programs ask for their large buffers (images, frames,
// transform planes, a coder's working memory) checks here first, so that a
// test can make those requests fail and see the program's own "out of
// memory" path instead of a terminated process. Without a limit every
// request is left to the allocator.
#pragma once

#include <cstddef>
#include <optional>

// Requests above `bytes` fail from now on; none: no limit.
void set_memory_limit(std::optional<std::size_t> bytes);

// False when a request of `bytes` is to fail.
bool memory_available(std::size_t bytes);
