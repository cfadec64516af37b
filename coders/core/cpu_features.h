// What the processor offers beyond the x86-64 baseline, and whether the
// coders may use it. Every coder's AVX2 kernels live in a file of their own
// beside it (spectrum_avx2.cpp, pcm_avx2.cpp, ...) and give the same bits as
// their plain twins; the coder reaches both through one table of kernels for
// each path (<coder>_kernels.h), and its kernels() is the one place that asks
// use_avx2() which table to take.
//
// The plain path can be forced, as a processor without AVX2 would take it:
// VORK_FORCE_PLAIN=1 in the environment (read once, at the first question)
// or force_plain_path(true) from a test, which ForcedPlainPath undoes.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>

inline bool cpu_has_avx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

namespace cpu_detail {

inline std::atomic<bool>& plain_path_switch() {
    static std::atomic<bool> forced{[] {
        const char* value = std::getenv("VORK_FORCE_PLAIN");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }()};
    return forced;
}

}  // namespace cpu_detail

inline bool plain_path_forced() { return cpu_detail::plain_path_switch().load(std::memory_order_relaxed); }

inline void force_plain_path(bool forced) { cpu_detail::plain_path_switch().store(forced, std::memory_order_relaxed); }

inline bool use_avx2() { return cpu_has_avx2() && !plain_path_forced(); }

// Sets the switch for the guard's lifetime, then puts back what it was.
class ForcedPlainPath {
public:
    explicit ForcedPlainPath(bool forced = true) : before_(plain_path_forced()) { force_plain_path(forced); }
    ~ForcedPlainPath() { force_plain_path(before_); }
    ForcedPlainPath(const ForcedPlainPath&) = delete;
    ForcedPlainPath& operator=(const ForcedPlainPath&) = delete;

private:
    bool before_;
};
