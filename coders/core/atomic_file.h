// Results reach their names whole or not at all. A result is written to a
// new file beside its destination (same directory, so the rename cannot cross
// file systems) and renamed over the destination only after it has been
// flushed and synced. A run that fails, or is killed, leaves the old
// destination as it was; a killed run leaves its temporary, which the stale
// clean-up recognises by its name (is_temporary_result_name).
//
// A destination that is not a regular file (a device, a pipe, /dev/stdout)
// cannot be replaced by a rename; it is written in place as before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "file_stream.h"
#include "result.h"


// `replace`: the destination may be absent or any file; a symbolic link is
// followed, so the file it names is replaced and the link stays. `reserved`:
// the destination is a regular file that its maker created exclusively to
// hold this result; it keeps the name reserved until the rename, and a
// symbolic link in its place is refused.
enum class ResultTarget { replace, reserved };

// The name a result is written under until it is whole. Removing the
// temporary is the destructor's, unless complete() has renamed it.
class PendingResult {
public:
    PendingResult() = default;
    PendingResult(std::string temporary, std::string destination)
        : temporary_(std::move(temporary)), destination_(std::move(destination)) {}
    PendingResult(PendingResult&& other) noexcept { *this = std::move(other); }
    PendingResult& operator=(PendingResult&& other) noexcept;
    PendingResult(const PendingResult&) = delete;
    PendingResult& operator=(const PendingResult&) = delete;
    ~PendingResult() { abandon(); }

    // Nothing to rename: the destination is written in place (or nothing is
    // written at all).
    bool in_place() const { return temporary_.empty(); }
    const std::string& temporary() const { return temporary_; }

    // Renames the temporary over the destination; the failure says why.
    Result<void> complete();
    void abandon();

private:
    std::string temporary_;
    std::string destination_;
};

struct ResultStream {
    FileStream stream;
    PendingResult pending;
};

// A stream for the result that is to be `destination`. The failure is the
// system's reason, in words.
Result<ResultStream> open_result(const std::string& destination, ResultTarget target = ResultTarget::replace);

// Flushes, syncs and closes the stream, then renames the result over its
// destination. On any failure the temporary is removed and the destination
// left as it was; the failure is the system's reason.
Result<void> finish_result(FileStream stream, PendingResult& pending);

// `bytes` as the whole content of `path`; the failure is the system's reason.
Result<void> write_result_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether a directory entry is the temporary of a result being written (or
// of a run killed while writing one).
bool is_temporary_result_name(std::string_view base_name);
