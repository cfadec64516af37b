// Small helpers shared by the tests: a private temporary directory, whole-file
// reads and writes, and running a program as a process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);

// Deterministic pseudo-random bytes (a 32-bit LCG's top byte), the same on every machine.
std::vector<std::uint8_t> noise_bytes(std::size_t count, std::uint32_t seed);

// A TOV file's bytes: a header with the counts (and `fill` elsewhere), then pixels.
std::vector<std::uint8_t> tov_bytes(int columns, int rows, const std::vector<std::uint8_t>& pixels,
                                    std::uint8_t fill = 0);

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    long peak_kilobytes = 0;  // the child's largest resident set
};

// Runs argv[0] with the arguments, without a shell; `environment` entries of
// the form NAME=VALUE are added to the test's own environment.
ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// Bounds for a child: the largest file it may write (SIGXFSZ ignored, so a
// write beyond fails as on a full disk), and how long it may run before it is
// killed (status 128 + SIGKILL); the address space it may take (ulimit -v),
// which a sanitizer's shadow memory overruns at once.
struct ProcessLimits {
    long long file_size = -1;  // bytes; -1: none
    int timeout_ms = 120000;
    long long address_space = -1;  // bytes; -1: none
};
ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          const ProcessLimits& limits);

// False where a sanitizer reserves shadow memory beyond any useful limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool address_space_limits_work = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool address_space_limits_work = false;
#else
inline constexpr bool address_space_limits_work = true;
#endif
#else
inline constexpr bool address_space_limits_work = true;
#endif

// A program started in the background; killed when the object goes, if it
// still runs.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    void signal(int number);
    // The exit status (128 + signal when a signal ended it), or -1 when it
    // still runs after `timeout_ms`.
    int wait(int timeout_ms);

private:
    int pid_ = -1;
    int status_ = -1;
};

// Polls `condition` every 20 ms until it holds or `timeout_ms` have passed.
bool wait_until(const std::function<bool()>& condition, int timeout_ms);
