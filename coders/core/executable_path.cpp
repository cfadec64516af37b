/*
 * Resolves the /proc/self/exe link; a result filling the whole buffer may be cut short and counts
 * as unknown.
 */
#include "executable_path.h"

#include <unistd.h>

#include <climits>

std::string executable_path() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || std::size_t(length) >= sizeof buffer) return {};
    return std::string(buffer, std::size_t(length));
}
