/*
 * Holds at most one path; replacing or clearing it unlinks the file.
 */
#include "kept_file.h"

#include <unistd.h>

#include <utility>

void KeptFile::keep(std::string path) {
    remove();
    path_ = std::move(path);
}

void KeptFile::remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}
