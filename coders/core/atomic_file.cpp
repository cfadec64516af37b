#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

namespace {

std::string reason() { return std::strerror(errno); }

constexpr std::string_view temporary_marker = ".vork-part-";
constexpr std::size_t temporary_tag_size = 6;
// Room for the marker and the tag within NAME_MAX, whatever the result's own name.
constexpr std::size_t kept_name_size = 200;

std::string random_tag() {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string tag;
    for (std::size_t i = 0; i < temporary_tag_size; ++i) tag += letters[pick(generator)];
    return tag;
}

// "dir/.name.vork-part-XXXXXX" beside "dir/name": hidden, and recognisable.
std::string temporary_beside(const std::string& destination, const std::string& tag) {
    const std::size_t slash = destination.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : destination.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
    return directory + "." + name.substr(0, kept_name_size) + std::string(temporary_marker) + tag;
}

void sync_directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // the rename's durability only; the result is already whole
    ::close(fd);
}

// Where a result for `destination` really goes: through a link to the file
// it names, as writing in place would have done. None for a link that names
// no file by a path (a dangling link, a memory file).
std::optional<std::string> resolved(const std::string& destination) {
    char* real = ::realpath(destination.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string path(real);
    std::free(real);
    return path;
}

// The system's names for streams (/dev/stdout, /proc/self/fd/N) are written
// to, never replaced; a file of its own in /dev/shm is a file like any other.
bool names_a_stream(std::string_view path, bool is_link) {
    return path.starts_with("/proc/") || (is_link && path.starts_with("/dev/"));
}

Result<ResultStream> open_in_place(const std::string& destination) {
    FileStream stream(std::fopen(destination.c_str(), "wbe"));
    if (!stream) return Failure{reason()};
    return ResultStream{std::move(stream), {}};
}

}  // namespace

PendingResult& PendingResult::operator=(PendingResult&& other) noexcept {
    if (this != &other) {
        abandon();
        temporary_ = std::exchange(other.temporary_, {});
        destination_ = std::exchange(other.destination_, {});
    }
    return *this;
}

Result<void> PendingResult::complete() {
    if (in_place()) return {};
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const std::string why = reason();
        abandon();
        return Failure{why};
    }
    temporary_.clear();
    sync_directory_of(destination_);
    return {};
}

void PendingResult::abandon() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

Result<ResultStream> open_result(const std::string& requested, ResultTarget target) {
    struct stat existing {};
    std::string destination = requested;
    bool exists = ::lstat(destination.c_str(), &existing) == 0;
    if (target == ResultTarget::reserved) {
        if (!exists) return Failure{reason()};
        if (!S_ISREG(existing.st_mode)) return Failure{"it is not a regular file"};
    } else if (names_a_stream(requested, exists && S_ISLNK(existing.st_mode))) {
        return open_in_place(requested);
    } else if (exists && S_ISLNK(existing.st_mode)) {
        const auto target = resolved(requested);
        if (!target) return open_in_place(requested);
        destination = *target;
        exists = ::stat(destination.c_str(), &existing) == 0;
    }
    if (exists && !S_ISREG(existing.st_mode)) return open_in_place(requested);

    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = temporary_beside(destination, random_tag());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Failure{reason()};
        }
        PendingResult pending(std::move(temporary), destination);
        // The result keeps the permissions of the file it replaces, as a
        // file written in place would; a new one gets the umask's.
        if (exists) ::fchmod(fd, existing.st_mode & 07777);
        std::FILE* stream = ::fdopen(fd, "wb");
        if (!stream) {
            const std::string why = reason();
            ::close(fd);
            return Failure{why};
        }
        return ResultStream{FileStream(stream), std::move(pending)};
    }
    return Failure{"no free name for a temporary file beside it"};
}

Result<void> finish_result(FileStream stream, PendingResult& pending) {
    bool written = std::fflush(stream.get()) == 0 && !std::ferror(stream.get());
    if (written && !pending.in_place()) written = ::fsync(::fileno(stream.get())) == 0;
    std::string why = written ? std::string() : reason();
    const bool closed = std::fclose(stream.release()) == 0;
    if (written && !closed) why = reason();
    if (!written || !closed) {
        pending.abandon();
        return Failure{why};
    }
    return pending.complete();
}

Result<void> write_result_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    ResultStream result = TRY(open_result(path));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), result.stream.get()) != bytes.size()) {
        const std::string why = reason();
        return Failure{why};  // the pending result's destructor removes the temporary
    }
    return finish_result(std::move(result.stream), result.pending);
}

bool is_temporary_result_name(std::string_view name) {
    const std::size_t tail = temporary_marker.size() + temporary_tag_size;
    if (name.size() < 1 + tail + 1 || name[0] != '.') return false;
    if (name.substr(name.size() - tail, temporary_marker.size()) != temporary_marker) return false;
    for (char c : name.substr(name.size() - temporary_tag_size))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}
