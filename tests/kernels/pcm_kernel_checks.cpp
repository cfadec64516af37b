// The PCM coder's dither kernel, on the parameters the coder gives it: the
// noise formula of every bit count and several dither scales, where it is
// exact in double as the coder requires (in float too for some: the AVX2
// kernel's other lanes).
#include <map>
#include <optional>
#include <utility>

#include "kernel_check.h"
#include "pcm_code.h"
#include "pcm_kernels.h"

namespace {

using namespace pcm_detail;

struct Dither {
    DitherNoise noise;
    int mask, half;
};

// The kernel's noise for b bits and scale d as the coder makes it, or none
// where the double formula misses a draw's exact noise (the coder looks
// those up in a table instead).
const Dither* dither_of(int bits, double scale) {
    static std::map<std::pair<int, double>, std::optional<Dither>> made;
    auto [at, fresh] = made.try_emplace({bits, scale});
    if (fresh) {
        const int step = 1 << (8 - bits);
        const double amplitude = double(step) * scale;
        Dither d{{amplitude / 32767.0, amplitude * 0.5, 0, 0, pcm_dither_noise(bits, scale, 32767), true},
                 (0xFF << (8 - bits)) & 0xFF, step / 2};
        d.noise.u_single = float(d.noise.u);
        d.noise.t_single = float(d.noise.t);
        bool exact = true;
        for (int draw = 0; draw < 32767 && exact; ++draw) {
            const int noise = pcm_dither_noise(bits, scale, draw);
            exact = int(double(draw) * d.noise.u - d.noise.t) == noise;
            d.noise.single = d.noise.single && int(float(draw) * d.noise.u_single - d.noise.t_single) == noise;
        }
        if (exact) at->second = d;
    }
    return at->second ? &*at->second : nullptr;
}

struct State {
    Padded<std::uint8_t> pixels;
    std::uint32_t random_state;
    Dither dither;
};

std::unique_ptr<KernelCall> dither_call(const CallShape& shape, Random& random) {
    const Dither* dither = shape.timed ? dither_of(3, 1.0) : nullptr;
    while (!dither) dither = dither_of(random.integer(1, 7), random.pick({0.25, 0.5, 1.0, 1.5, 2.0, 0.3}));
    const std::uint32_t generator = std::uint32_t(random.integer(0, 0xFFFF)) << 16 | std::uint32_t(random.integer(0, 0xFFFF));
    State state{Padded<std::uint8_t>(shape.length, shape.offset), generator, *dither};
    if (shape.fill == Fill::halves) {
        // The ends of the quantiser's intervals, where the noise decides.
        const int step = dither->half * 2;
        for (std::uint8_t& v : state.pixels.values()) v = std::uint8_t(random.integer(0, 255 / step) * step + random.pick({0, step - 1}));
    } else {
        fill_bytes(state.pixels.values(), shape.fill, random);
    }
    return call_on(
        std::move(state),
        [](State& s, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .dither(s.pixels.data(), std::int32_t(s.pixels.size()), s.random_state, s.dither.noise, s.dither.mask,
                        s.dither.half);
        },
        [](const State& s, Outputs& out) {
            out.add("pixels", s.pixels);
            out.add_value("generator state", s.random_state);
        });
}

}  // namespace

KernelTable pcm_kernel_table() {
    return kernel_table("pcm", plain_kernels, avx2_kernels, kernels,
                        {{"dither", lengths_through(0, 67), true, 4096, "4096 pixels, 3 bits, dither 1", dither_call}});
}
