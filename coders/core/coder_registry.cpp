// The registry: every technique's descriptor, in the plots' order. A new
// technique is one line here and its folder.
#include "coder.h"

extern const CoderDescriptor pcm_coder, dpcm_coder, subsample_coder, dct_coder, jpeg_coder, subband_coder, vq_coder;

namespace {

constexpr const CoderDescriptor* registry[] = {
    &pcm_coder, &dpcm_coder, &subsample_coder, &dct_coder, &jpeg_coder, &subband_coder, &vq_coder,
};

}  // namespace

std::span<const CoderDescriptor* const> coder_registry() { return registry; }

const CoderDescriptor* coder_named(std::string_view name) {
    for (const CoderDescriptor* coder : registry)
        if (coder->name == name) return coder;
    return nullptr;
}
