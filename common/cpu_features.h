// What the processor offers beyond the x86-64 baseline, asked once per
// process. The coders' AVX2 paths give the same bits as their plain ones and
// are taken only where this says so.
#pragma once

inline bool cpu_has_avx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
