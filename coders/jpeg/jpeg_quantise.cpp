/*
 * Divides blocks of coefficients by a quantisation table, rounds, reorders to zigzag and records
 * which results are non-zero. The public function passes the whole batch to one kernel, chosen by
 * processor: the AVX2 one or the plain loop here.
 */
#include "jpeg_quantise.h"

#include "cpu_features.h"
#include "jpeg_quantise_kernels.h"
#include "jpeg_zigzag.h"

namespace {

// round(v), halves away from zero, exactly: v - trunc(v) is exact for any
// |v| < 2^31, so the comparison with one half decides as C's round would.
inline int round_half_away(double v) {
    // The cast truncates toward zero: -2.5 gives -2 with fraction -0.5, hence -3. Adding one half
    // before truncating could itself round and push a value just below a half up.
    const int whole = int(v);
    const double fraction = v - double(whole);
    return whole + int(fraction >= 0.5) - int(fraction <= -0.5);
}

void quantise_blocks_plain(const double* coefficients, const double* table, std::size_t blocks, std::int16_t* zigzag,
                           std::uint64_t* nonzero) {
    for (std::size_t b = 0; b < blocks; ++b) {
        const double* f = coefficients + b * 64;
        std::int16_t natural[64];
        // Quotients must fit 16 bits, as the cast does not saturate.
        for (std::size_t i = 0; i < 64; ++i) natural[i] = std::int16_t(round_half_away(f[i] / table[i]));
        std::int16_t* out = zigzag + b * 64;
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < 64; ++k) {
            out[k] = natural[jpeg_zigzag_order[k]];
            mask |= std::uint64_t(out[k] != 0) << k;
        }
        nonzero[b] = mask;
    }
}

}  // namespace

namespace jpeg_quantise_detail {

const Kernels plain_kernels{quantise_blocks_plain};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

}  // namespace jpeg_quantise_detail

// Sizes are not checked: `table` needs 64 entries, `zigzag` as many as `coefficients`, and
// `nonzero` one per block.
void jpeg_quantise_blocks(std::span<const double> coefficients, const double* table, std::span<std::int16_t> zigzag,
                          std::span<std::uint64_t> nonzero) {
    jpeg_quantise_detail::kernels().quantise_blocks(coefficients.data(), table, coefficients.size() / 64,
                                                    zigzag.data(), nonzero.data());
}
