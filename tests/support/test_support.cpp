/*
 * Gives tests temporary directories, byte and text files, generated data and child processes. Both
 * ways of running a program go through spawn(), and their waits poll with wait_until():
 * ChildProcess leaves the program running beside the test, while run_process() waits for the end
 * and collects output, status and peak memory. A static object sets up the runtime directory
 * before main, so that every child inherits it.
 */
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Every test program runs with a runtime directory of its own, so the demos and
// viewers that parallel tests start never meet in one another's registries
// (Destroy All, the places demos claim on the screen). Its children inherit it.
struct OwnRuntimeDirectory {
    // Stays empty when the directory could not be made; the environment is then left alone and
    // nothing is removed.
    std::string path;
    pid_t owner = ::getpid();
    OwnRuntimeDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vork_runtime_XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so pattern holds the real name
        // afterwards.
        if (!::mkdtemp(pattern.data())) return;
        path = pattern;
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~OwnRuntimeDirectory() {
        // A forked copy of this process that exits normally would run this destructor too; only
        // the process that made the directory may remove it.
        if (path.empty() || ::getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
const OwnRuntimeDirectory own_runtime_directory;

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vork_test_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    // A file that cannot be opened reads as empty, with no error raised.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string read_text(const std::string& path) {
    auto bytes = read_bytes(path);
    return {bytes.begin(), bytes.end()};
}

void write_text(const std::string& path, const std::string& text) { write_bytes(path, {text.begin(), text.end()}); }

bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::vector<std::uint8_t> noise_bytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> values(count);
    for (auto& v : values) {
        seed = seed * 1664525u + 1013904223u;
        // The arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such
        // a generator repeat after short periods. Seed 0 gives 60 as its first byte.
        v = std::uint8_t(seed >> 24);
    }
    return values;
}

std::vector<std::uint8_t> tov_bytes(int columns, int rows, const std::vector<std::uint8_t>& pixels,
                                    std::uint8_t fill) {
    // The 512 header bytes not set below also hold `fill`. The sizes are stored low byte first:
    // 300 columns become 44 and 1. The pixel count is not compared with columns times rows.
    std::vector<std::uint8_t> bytes(512 + pixels.size(), fill);
    bytes[41] = std::uint8_t(columns & 0xFF);
    bytes[42] = std::uint8_t(columns >> 8);
    bytes[43] = std::uint8_t(rows & 0xFF);
    bytes[44] = std::uint8_t(rows >> 8);
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + 512);
    return bytes;
}

namespace {

// Starts a program with its input from /dev/null and its output in the two files. A negative limit
// means none is set. The result is the child's pid, or -1 when fork fails; a program that cannot
// be executed shows up as exit status 127.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& out_path, const std::string& err_path, long long file_size = -1,
            long long address_space = -1) {
    // Everything the child needs is prepared before the fork.
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the fork. Allocating in the child
    // instead could hang if another thread held the allocator's lock at the fork.
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;  // the additions first: the first entry of a name wins
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
    env.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // With the signal ignored, a write past the limit fails with EFBIG instead of killing the
        // program, so its error handling can be tested.
        if (file_size >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // kept across exec
            const struct rlimit limit{rlim_t(file_size), rlim_t(file_size)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (address_space >= 0) {
            const struct rlimit limit{rlim_t(address_space), rlim_t(address_space)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    return child;
}

// An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137, as a shell reports it.
int decode_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
    : pid_(spawn(argv, environment, "/dev/null", "/dev/null")) {}

ChildProcess::~ChildProcess() {
    // A status below 0 means the child has not been reaped. It is killed and waited for, so that
    // neither a running program nor a zombie remains.
    if (status_ < 0 && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::signal(int number) { ::kill(pid_, number); }

int ChildProcess::wait(int timeout_ms) {
    // A child can be reaped only once, so its status is kept for later calls. After a timeout the
    // result is still negative, and wait() may be called again.
    if (status_ >= 0) return status_;
    wait_until([this] {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = decode_status(status);
        return true;
    }, timeout_ms);
    return status_;
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    // The condition is tested before the first sleep and once more at the end: a timeout of 50 ms
    // tests at 0, 20, 40 and 60. Only the sleeps are counted, not the time the condition takes.
    for (int waited = 0;; waited += 20) {
        if (condition()) return true;
        if (waited >= timeout_ms) return false;
        ::usleep(20 * 1000);
    }
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    return run_process(argv, environment, ProcessLimits{});
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          const ProcessLimits& limits) {
    // Output goes to files rather than pipes, so a program that writes a lot cannot block on a
    // full pipe while this process only waits.
    TempDir capture;
    const std::string out_path = capture.file("out");
    const std::string err_path = capture.file("err");
    const pid_t child = spawn(argv, environment, out_path, err_path, limits.file_size, limits.address_space);
    ProcessResult result;
    int status = 0;
    struct rusage usage {};
    // wait4 reports the resource use of this one child, whereas getrusage would combine all
    // children waited for.
    const bool ended = wait_until([&] { return ::wait4(child, &status, WNOHANG, &usage) == child; }, limits.timeout_ms);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::wait4(child, &status, 0, &usage);
    }
    result.status = decode_status(status);
    result.peak_kilobytes = usage.ru_maxrss;
    // Read only after the child has ended, and before `capture` removes the files on return.
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    return result;
}
