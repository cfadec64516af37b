// The 1-D lifting steps of both filter banks, on the split form: the even
// samples s[0..ne-1] = y[2i], then the odd ones d[0..no-1] = y[2i+1]. With
// whole-sample symmetric extension (y[-1] = y[1], y[n] = y[n-2]) an odd
// sample's neighbours are s[i] and s[i+1] (s[i] twice at the end when n is
// even), an even sample's d[i-1] and d[i] (d[0] twice at the start, d[no-1]
// twice at the end when n is odd).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cpu_features.h"
#include "subband.h"
#include "subband_kernels.h"

namespace subband_detail {

namespace {

// Lifting coefficients of the 9/7 bank. The forward transform adds c * (left + right) with alpha,
// beta, gamma, delta in that order; the inverse subtracts the same products in the opposite order.
constexpr double alpha = -1.586134342059924;
constexpr double beta = -0.052980118572961;
constexpr double gamma = 0.882911075530934;
constexpr double delta = 0.443506852043971;
constexpr double K = 1.230174104914001;
// Evens are scaled by inverse_K going forward and by K coming back, odds the other way round, so
// the two directions cancel up to rounding.
const double inverse_K = 1.0 / K;

void add_97(double* t, const double* a, const double* b, std::size_t count, double c) {
    for (std::size_t j = 0; j < count; ++j) t[j] = t[j] + c * (a[j] + b[j]);
}
void subtract_97(double* t, const double* a, const double* b, std::size_t count, double c) {
    for (std::size_t j = 0; j < count; ++j) t[j] = t[j] - c * (a[j] + b[j]);
}
void scale_97(double* t, std::size_t count, double f) {
    for (std::size_t j = 0; j < count; ++j) t[j] = t[j] * f;
}
void add_scale_97(double* t, const double* a, const double* b, std::size_t count, double c, double f) {
    for (std::size_t j = 0; j < count; ++j) t[j] = (t[j] + c * (a[j] + b[j])) * f;
}
// Undoes add_scale_97 when f is the reciprocal of its factor: multiply first, then subtract. The
// factor comes before the coefficient here, the reverse of add_scale_97, and swapped doubles would
// still compile.
void scale_subtract_97(double* t, const double* a, const double* b, std::size_t count, double f, double c) {
    for (std::size_t j = 0; j < count; ++j) t[j] = t[j] * f - c * (a[j] + b[j]);
}
// The arithmetic shift rounds down for negative sums too: -3 >> 1 is -2, where -3 / 2 gives -1.
// unpredict_53 has to form the identical term, or the 5/3 path stops being lossless.
void predict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) t[j] -= (a[j] + b[j]) >> 1;
}
void unpredict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) t[j] += (a[j] + b[j]) >> 1;
}
// The + 2 rounds the quarter to nearest, halves upwards: a sum of 5 adds 1, 6 adds 2 and -6 adds
// -1.
void update_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) t[j] += (a[j] + b[j] + 2) >> 2;
}
void unupdate_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) t[j] -= (a[j] + b[j] + 2) >> 2;
}

// Scales c in place, so the caller is left with the scaled coefficients as well as q. With count 0
// the range comes back inverted, low = INT32_MAX and high = INT32_MIN, which leaves a min/max
// merge with other ranges unchanged.
void quantise_97(double* c, std::size_t count, double f, double reciprocal, std::int32_t* q, QuantisedRange* range) {
    std::int32_t low = INT32_MAX, high = INT32_MIN;
    for (std::size_t j = 0; j < count; ++j) {
        c[j] = c[j] * f;
        q[j] = std::int32_t(round_away(c[j] * reciprocal));
        low = std::min(low, q[j]);
        high = std::max(high, q[j]);
    }
    *range = {low, high};
}
void quantise_53(const std::int32_t* c, std::size_t count, int shift, std::int32_t* q, QuantisedRange* range) {
    // Half a step, written so that shift 0 gives 0 instead of a shift by -1.
    const std::int32_t half = (1 << shift) >> 1;
    std::int32_t low = INT32_MAX, high = INT32_MIN;
    for (std::size_t j = 0; j < count; ++j) {
        // Rounding the magnitude and restoring the sign keeps the result symmetric about zero.
        // With shift 2, 6 gives (6 + 2) >> 2 = 2 and -6 gives -2, while shifting -6 + 2 directly
        // would give -1.
        const std::int32_t magnitude = (std::abs(c[j]) + half) >> shift;
        q[j] = c[j] < 0 ? -magnitude : magnitude;
        low = std::min(low, q[j]);
        high = std::max(high, q[j]);
    }
    *range = {low, high};
}
std::int64_t squares_53(const std::int32_t* c, std::size_t count) {
    std::int64_t sum = 0;
    // Widened before multiplying: 70000 squared is already past 32 bits.
    for (std::size_t j = 0; j < count; ++j) sum += std::int64_t(c[j]) * c[j];
    return sum;
}
void restore_97(const std::int32_t* q, std::size_t count, double factor, ShadeScale scale, double* c,
                std::uint8_t* shade) {
    for (std::size_t j = 0; j < count; ++j) {
        c[j] = double(q[j]) * factor;
        // The shade is computed in int from the quantised index, not from c, so q * multiplier +
        // offset has to fit 32 bits.
        shade[j] = std::uint8_t(std::clamp((q[j] * scale.multiplier + scale.offset) >> scale.shift, 0, 255));
    }
}
void restore_53(const std::int32_t* q, std::size_t count, std::int32_t step, std::int32_t gain, std::int32_t* c,
                std::uint8_t* shade) {
    for (std::size_t j = 0; j < count; ++j) {
        const std::int32_t restored = q[j] * step;
        c[j] = restored;
        // A zero coefficient shows as mid-grey 128. With q = 3, step 4 and gain 2, restored is 12
        // and the shade 2 * 12 + 128 = 152.
        shade[j] = std::uint8_t(std::clamp(gain * restored + 128, 0, 255));
    }
}
void decode_97(const double* c, std::size_t count, std::uint8_t* pixels) {
    // Adding 128 undoes centre. The clamp has to precede the cast, since converting an
    // out-of-range double to a byte is undefined.
    for (std::size_t j = 0; j < count; ++j) pixels[j] = std::uint8_t(std::clamp(round_away(c[j] + 128.0), 0.0, 255.0));
}

void decode_53(const std::int32_t* c, std::size_t count, std::uint8_t* pixels) {
    for (std::size_t j = 0; j < count; ++j) pixels[j] = std::uint8_t(std::clamp(c[j] + 128, 0, 255));
}
template <class T>
void centre(const std::uint8_t* pixels, std::size_t count, T* c) {
    for (std::size_t j = 0; j < count; ++j) c[j] = T(int(pixels[j]) - 128);
}
void centre_97(const std::uint8_t* pixels, std::size_t count, double* c) { centre(pixels, count, c); }
void centre_53(const std::uint8_t* pixels, std::size_t count, std::int32_t* c) { centre(pixels, count, c); }

template <class T>
void split_row(const T* in, std::size_t n, T* out) {
    // The evens take (n + 1) / 2 places, one more than the odds when n is odd: five samples 0 1 2
    // 3 4 become 0 2 4 1 3. in and out must not overlap, as out[1] = in[2] would destroy in[1]
    // before the second loop reads it.
    T* odd = out + (n + 1) / 2;
    for (std::size_t i = 0; 2 * i < n; ++i) out[i] = in[2 * i];
    for (std::size_t i = 0; 2 * i + 1 < n; ++i) odd[i] = in[2 * i + 1];
}
template <class T>
void merge_row(const T* in, std::size_t n, T* out) {
    const T* odd = in + (n + 1) / 2;
    for (std::size_t i = 0; 2 * i < n; ++i) out[2 * i] = in[i];
    for (std::size_t i = 0; 2 * i + 1 < n; ++i) out[2 * i + 1] = odd[i];
}
void split_97(const double* in, std::size_t n, double* out) { split_row(in, n, out); }
void merge_97(const double* in, std::size_t n, double* out) { merge_row(in, n, out); }
void split_53(const std::int32_t* in, std::size_t n, std::int32_t* out) { split_row(in, n, out); }
void merge_53(const std::int32_t* in, std::size_t n, std::int32_t* out) { merge_row(in, n, out); }

// One step on every odd sample: `step(target, left, right, values)`.
template <class T, class Step>
void on_odd(T* split, int n, std::size_t lanes, const Step& step) {
    // Each sample is a group of `lanes` adjacent values, so one call can lift several signals side
    // by side; counts and offsets passed to the step are in values, not samples.
    const int ne = n - n / 2, no = n / 2;
    T* s = split;
    T* d = split + std::size_t(ne) * lanes;
    // Odd samples that have a distinct right neighbour. For n = 8 these are d[0..2], and d[3] then
    // takes s[3] twice; for n = 7 all three have one.
    const int inner = n % 2 == 0 ? no - 1 : no;
    step(d, s, s + lanes, std::size_t(inner) * lanes);
    if (n % 2 == 0) {
        const std::size_t last = std::size_t(no - 1) * lanes;
        step(d + last, s + last, s + last, lanes);
    }
}

// One step on every even sample.
template <class T, class Step>
void on_even(T* split, int n, std::size_t lanes, const Step& step) {
    // Needs n >= 2. With n = 1 there is no d[0] to mirror, and min(ne, no) - 1 would be -1, a huge
    // count once converted to size_t.
    const int ne = n - n / 2, no = n / 2;
    T* s = split;
    const T* d = split + std::size_t(ne) * lanes;
    step(s, d, d, lanes);
    // The evens between the ends. n = 8 handles s[1..3] here and is done; n = 7 handles s[1..2],
    // leaving s[3] to mirror d[2] below.
    step(s + lanes, d, d + lanes, std::size_t(std::min(ne, no) - 1) * lanes);
    if (n % 2 == 1) {
        const std::size_t last = std::size_t(no - 1) * lanes;
        step(s + std::size_t(ne - 1) * lanes, d + last, d + last, lanes);
    }
}

}  // namespace

// Entries are matched by position. Neighbours such as predict_53 and unpredict_53 share a
// signature, so a swapped pair would compile and silently break the transform.
const Kernels plain_kernels{add_97,      subtract_97, scale_97,   add_scale_97, scale_subtract_97, predict_53, unpredict_53, update_53, unupdate_53,
                            quantise_97, quantise_53, squares_53, restore_97, restore_53,   decode_97,
                            decode_53,   centre_97,   centre_53,
                            split_97,    merge_97,    split_53,   merge_53};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

// The evens are updated from the already predicted odds. Signal 10 12 14 20 splits to 10 14 | 12
// 20, prediction leaves the odds 0 6, and the update gives 10 16 | 0 6.
void forward_53(const Kernels& k, std::int32_t* split, int n, std::size_t lanes) {
    on_odd(split, n, lanes, k.predict_53);
    on_even(split, n, lanes, k.update_53);
}

void inverse_53(const Kernels& k, std::int32_t* split, int n, std::size_t lanes) {
    // The evens go first because the odds still hold the values the update used; the restored
    // evens are then the ones the prediction used. Each integer term is thus recomputed exactly:
    // 10 16 | 0 6 returns to 10 14 | 12 20.
    on_even(split, n, lanes, k.unupdate_53);
    on_odd(split, n, lanes, k.unpredict_53);
}

// The evens' scaling is done with their last forward step and their first
// inverse one, which touch each even sample once.
void forward_97(const Kernels& k, double* split, int n, std::size_t lanes) {
    // The coefficient is captured by copy, since the returned lambda outlives the parameter c.
    auto add = [&](double c) { return [&k, c](double* t, const double* a, const double* b, std::size_t m) { k.add_97(t, a, b, m, c); }; };
    on_odd(split, n, lanes, add(alpha));
    on_even(split, n, lanes, add(beta));
    on_odd(split, n, lanes, add(gamma));
    on_even(split, n, lanes,
            [&k](double* t, const double* a, const double* b, std::size_t m) { k.add_scale_97(t, a, b, m, delta, inverse_K); });
    // Only the odds remain to be scaled, and not before this point: the delta step above reads
    // them unscaled.
    const std::size_t ne = std::size_t(n - n / 2) * lanes, no = std::size_t(n / 2) * lanes;
    k.scale_97(split + ne, no, K);
}

void inverse_97(const Kernels& k, double* split, int n, std::size_t lanes) {
    const std::size_t ne = std::size_t(n - n / 2) * lanes, no = std::size_t(n / 2) * lanes;
    // Must come first, because the delta step that follows needs the odds as they were before
    // scaling.
    k.scale_97(split + ne, no, inverse_K);
    auto subtract = [&](double c) {
        return [&k, c](double* t, const double* a, const double* b, std::size_t m) { k.subtract_97(t, a, b, m, c); };
    };
    on_even(split, n, lanes,
            [&k](double* t, const double* a, const double* b, std::size_t m) { k.scale_subtract_97(t, a, b, m, K, delta); });
    on_odd(split, n, lanes, subtract(gamma));
    on_even(split, n, lanes, subtract(beta));
    on_odd(split, n, lanes, subtract(alpha));
}

// The step functions below do not scale the odd samples. These are the factors forward_97 applies
// after its last step and inverse_97 before its first.
const double odd_forward_scale = K, odd_inverse_scale = inverse_K;

// One step of forward_97 on targets and neighbours chosen by the caller, who also handles the
// mirrored ends. Steps 0 and 2 belong to the odds, 1 and 3 to the evens; step 3 includes the
// evens' scaling.
void forward_97_step(const Kernels& k, int step, bool, double* t, const double* a, const double* b,
                     std::size_t count) {
    static constexpr double lifting[] = {alpha, beta, gamma};
    if (step < 3)
        k.add_97(t, a, b, count, lifting[step]);
    else
        k.add_scale_97(t, a, b, count, delta, inverse_K);
}

// Mirrors forward_97_step: step 0 unscales the evens and removes delta, then steps 1 to 3 remove
// gamma, beta and alpha, hence the index step - 1.
void inverse_97_step(const Kernels& k, int step, bool, double* t, const double* a, const double* b,
                     std::size_t count) {
    static constexpr double lifting[] = {gamma, beta, alpha};
    if (step == 0)
        k.scale_subtract_97(t, a, b, count, K, delta);
    else
        k.subtract_97(t, a, b, count, lifting[step - 1]);
}

void forward_53_step(const Kernels& k, int step, bool, std::int32_t* t, const std::int32_t* a,
                     const std::int32_t* b, std::size_t count) {
    (step == 0 ? k.predict_53 : k.update_53)(t, a, b, count);
}

void inverse_53_step(const Kernels& k, int step, bool, std::int32_t* t, const std::int32_t* a,
                     const std::int32_t* b, std::size_t count) {
    (step == 0 ? k.unupdate_53 : k.unpredict_53)(t, a, b, count);
}

}  // namespace subband_detail

namespace {

// The 1-D forms: from the signal to the split form and back.
template <class T>
void split(std::span<T> signal, std::vector<T>& work) {
    const std::size_t ne = (signal.size() + 1) / 2;
    work.resize(signal.size());
    // Goes through work because an in-place move would overwrite samples not yet read. With five
    // samples ne is 3, so signal[3] lands at 3 + 1 = 4.
    for (std::size_t i = 0; i < signal.size(); ++i) work[i % 2 == 0 ? i / 2 : ne + i / 2] = signal[i];
    std::copy(work.begin(), work.end(), signal.begin());
}

template <class T>
void merge(std::span<T> signal, std::vector<T>& work) {
    const std::size_t ne = (signal.size() + 1) / 2;
    work.resize(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) work[i] = signal[i % 2 == 0 ? i / 2 : ne + i / 2];
    std::copy(work.begin(), work.end(), signal.begin());
}

}  // namespace

void subband_forward_53(std::span<std::int32_t> signal) {
    // A single sample has no neighbour to lift with and stays as it is, which also keeps on_even's
    // n >= 2.
    if (signal.size() < 2) return;
    std::vector<std::int32_t> work;
    split(signal, work);
    subband_detail::forward_53(subband_detail::kernels(), signal.data(), int(signal.size()), 1);
}

void subband_inverse_53(std::span<std::int32_t> signal) {
    if (signal.size() < 2) return;
    std::vector<std::int32_t> work;
    // Lifting runs on the split form, so interleaving has to wait until it is finished.
    subband_detail::inverse_53(subband_detail::kernels(), signal.data(), int(signal.size()), 1);
    merge(signal, work);
}

void subband_forward_97(std::span<double> signal) {
    if (signal.size() < 2) return;
    std::vector<double> work;
    split(signal, work);
    // The result stays in split form, evens first, which is the layout subband_inverse_97 expects.
    subband_detail::forward_97(subband_detail::kernels(), signal.data(), int(signal.size()), 1);
}

void subband_inverse_97(std::span<double> signal) {
    if (signal.size() < 2) return;
    std::vector<double> work;
    subband_detail::inverse_97(subband_detail::kernels(), signal.data(), int(signal.size()), 1);
    merge(signal, work);
}
