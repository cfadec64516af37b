// Every kernel of every coder's table checked in the manner of checkasm: the
// plain table's entry and the AVX2 one are called on the same inputs (random
// data, the edge values of the kernel's range, values that round on a half),
// at every length from 0 (where legal) through a few vector widths and on
// starts off the vectors' alignment, and must give the same bits, guards
// around every output included. kernels_bench times the same calls.
//
// A coder's file (<coder>_kernel_checks.cpp) makes one KernelTable: its
// table's two paths and a KernelCheck for each entry, which makes a
// KernelCall, the buffers of one call, for a shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "aligned_buffer.h"

enum class Path { plain, avx2 };
const char* path_name(Path path);

// What the inputs hold. Each check reads these for its own values: zeros
// and highest are the ends of its range, extremes a random mix of both
// ends, halves values on which its rounding or clamping decides.
enum class Fill { random, zeros, highest, extremes, halves };
inline constexpr Fill every_fill[] = {Fill::random, Fill::zeros, Fill::highest, Fill::extremes, Fill::halves};
const char* fill_name(Fill fill);

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    int integer(int low, int high);  // both ends included
    double real(double low, double high);
    bool chance(double probability);
    template <class T>
    T pick(std::initializer_list<T> values) {
        return values.begin()[integer(0, int(values.size()) - 1)];
    }

private:
    std::mt19937 engine_;
};

// What one call is made for.
struct CallShape {
    std::size_t length;  // the kernel's count, in the check's unit
    std::size_t offset;  // values from a 64-byte boundary to the start of each array the kernel may take so
    Fill fill;
    bool timed;  // for the timings: the representative parameters, not varied ones
};

// `size` values, `offset` values past a 64-byte boundary, between guards of
// 64 bytes filled with a pattern: a kernel that writes outside its values
// changes a guard, and the outputs hold the guards too.
template <class T>
class Padded {
public:
    static constexpr std::size_t guard = 64 / sizeof(T);

    Padded() = default;
    Padded(std::size_t size, std::size_t offset = 0) : start_(guard + offset), size_(size), values_(start_ + size + guard) {
        std::memset(static_cast<void*>(values_.data()), 0xA5, values_.size() * sizeof(T));
    }

    T* data() { return values_.data() + start_; }
    const T* data() const { return values_.data() + start_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    std::span<T> values() { return {data(), size_}; }
    std::span<const T> with_guards() const { return values_; }
    std::size_t start() const { return start_; }  // of the values, in with_guards()

private:
    std::size_t start_ = 0, size_ = 0;
    AlignedVector<T, 64> values_;
};

// Inputs for a fill. Bytes: 0..255, 0, 255, 0 or 255, 127 or 128.
void fill_bytes(std::span<std::uint8_t> values, Fill fill, Random& random);
// Reals in [low, high]; zeros alternate +0 and -0; halves are (k + 1/2) unit.
void fill_reals(std::span<double> values, Fill fill, Random& random, double low, double high, double unit = 1.0);
void fill_reals(std::span<float> values, Fill fill, Random& random, double low, double high, double unit = 1.0);
// Integers in [low, high]; halves are odd (where a shift or a division by
// two rounds).
void fill_integers(std::span<std::int32_t> values, Fill fill, Random& random, std::int32_t low, std::int32_t high);

// What a call wrote, named, for comparing bit by bit.
class Outputs {
public:
    template <class T>
    void add(const char* name, std::span<const T> values, std::size_t first = 0) {
        Entry entry{name, sizeof(T), &describe<T>, std::vector<std::byte>(values.size_bytes()), first};
        std::memcpy(entry.bytes.data(), values.data(), values.size_bytes());
        entries_.push_back(std::move(entry));
    }
    template <class T>
    void add(const char* name, const Padded<T>& values) {
        add(name, values.with_guards(), values.start());
        entries_.back().count = values.size();
    }
    template <class T>
    void add_value(const char* name, const T& value) {
        add(name, std::span<const T>(&value, 1));
    }

    // The first value whose bits differ, as "name[i]: plain ..., AVX2 ...";
    // empty when every value agrees.
    friend std::string first_difference(const Outputs& plain, const Outputs& avx2);

private:
    template <class T>
    static std::string describe(const std::byte* at);
    struct Entry {
        std::string name;
        std::size_t size;
        std::string (*describe)(const std::byte*);
        std::vector<std::byte> bytes;
        std::size_t first = 0;  // the values between the guards
        std::size_t count = std::size_t(-1);
        std::string place(std::size_t index) const;
    };
    std::vector<Entry> entries_;
};

template <class T>
std::string Outputs::describe(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    if constexpr (std::is_floating_point_v<T>) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        char text[64];
        std::snprintf(text, sizeof text, "%.17g (bits %llx)", double(value), static_cast<unsigned long long>(bits));
        return text;
    } else {
        return std::to_string(+value);
    }
}

// One kernel's call on buffers made for a shape: run() calls a table's entry
// on them, restore() puts them back as they were made, so that both paths,
// and every timed call, start from the same bytes.
class KernelCall {
public:
    virtual ~KernelCall() = default;
    virtual void restore() = 0;
    virtual void run(Path path) = 0;
    virtual Outputs outputs() const = 0;
};

// A call whose buffers are one State of plain data (pointers into it are
// made in `run`, so that a copy restores it): run(State&, Path) calls the
// kernel and outputs(const State&, Outputs&) names what it wrote.
template <class State, class Run, class Out>
class StateCall final : public KernelCall {
public:
    StateCall(State state, Run run, Out out) : made_(state), state_(std::move(state)), run_(run), out_(out) {}
    void restore() override { state_ = made_; }
    void run(Path path) override { run_(state_, path); }
    Outputs outputs() const override {
        Outputs outputs;
        out_(state_, outputs);
        return outputs;
    }

private:
    const State made_;
    State state_;
    Run run_;
    Out out_;
};

template <class State, class Run, class Out>
std::unique_ptr<KernelCall> call_on(State state, Run run, Out out) {
    return std::make_unique<StateCall<State, Run, Out>>(std::move(state), run, out);
}

struct KernelCheck {
    std::string kernel;                // the entry's name in its table
    std::vector<std::size_t> lengths;  // every length checked
    bool misaligned = true;            // whether the kernel takes starts off the vectors' alignment
    std::size_t timed_length = 0;      // a representative length, for the timings
    std::string timed_call;            // what the timed call does, for the timings' table
    std::function<std::unique_ptr<KernelCall>(const CallShape&, Random&)> make;
    // Whether each timed call starts from restored buffers: false where a
    // call leaves its inputs as they were and rewrites its outputs whole, and
    // restoring would cost far more than the call.
    bool restored_for_timing = true;
};

// lengths_through(0, 67): 0, 1, ..., 67.
std::vector<std::size_t> lengths_through(std::size_t first, std::size_t last);
// The lengths `times` over, for kernels whose other parameters are drawn
// afresh for each case.
std::vector<std::size_t> repeated(const std::vector<std::size_t>& lengths, int times);

struct KernelTable {
    std::string coder;
    std::size_t entries = 0;  // the table's function pointers
    const void* plain = nullptr;
    const void* avx2 = nullptr;
    std::function<const void*()> chosen;  // the table the coder's kernels() gives
    std::vector<KernelCheck> checks;
};

template <class Kernels>
KernelTable kernel_table(std::string coder, const Kernels& plain, const Kernels& avx2, const Kernels& (*chosen)(),
                         std::vector<KernelCheck> checks) {
    static_assert(sizeof(Kernels) % sizeof(void (*)()) == 0, "a table holds function pointers alone");
    return {std::move(coder), sizeof(Kernels) / sizeof(void (*)()), &plain, &avx2,
            [chosen] { return static_cast<const void*>(&chosen()); }, std::move(checks)};
}

template <class Kernels>
const Kernels& table_on(Path path, const Kernels& plain, const Kernels& avx2) {
    return path == Path::plain ? plain : avx2;
}

// Every coder's table, in the order of the coders' folders.
std::vector<KernelTable> every_kernel_table();

KernelTable pcm_kernel_table();
KernelTable dpcm_kernel_table();
KernelTable subsample_kernel_table();
KernelTable spectrum_kernel_table();
KernelTable motion_kernel_table();
KernelTable dct_kernel_table();
KernelTable jpeg_kernel_table();
KernelTable subband_kernel_table();
KernelTable vq_kernel_table();
KernelTable ssim_kernel_table();
