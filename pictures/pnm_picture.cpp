/*
 * Decodes PGM and PPM files held in memory into 8-bit grey pixels. One cursor walks the bytes: it
 * first reads width, height and maximum as text, then yields the samples, either as text or as one
 * or two raw bytes. Samples are scaled to 8 bits and colour is reduced to luma, except that a
 * binary grey file with maximum 255 skips this work.
 */
#include "pnm_picture.h"

#include <optional>
#include <utility>

#include "grey.h"
#include "picture_limits.h"

namespace {

// Borrows the bytes, which must stay in place for as long as the cursor is used.
class PnmText {
public:
    explicit PnmText(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // A decimal count after white space and '#' comments; none at the end
    // of the file or before anything else.
    std::optional<std::uint64_t> count() {
        // White space and comments may alternate in any order. The comment branch stops on the
        // line's end, which the next round takes as white space.
        for (;;) {
            if (at_ < bytes_.size() && bytes_[at_] == '#') {
                while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
            } else if (at_ < bytes_.size() && is_space(bytes_[at_])) {
                ++at_;
            } else {
                break;
            }
        }
        if (at_ >= bytes_.size() || !is_digit(bytes_[at_])) return std::nullopt;
        std::uint64_t value = 0;
        // Once above 10^12 the value stops growing, so it stays below about 10^13 and cannot
        // overflow, but the remaining digits are still consumed to leave the cursor after the
        // number.
        for (; at_ < bytes_.size() && is_digit(bytes_[at_]); ++at_)
            value = value > 1'000'000'000'000ULL ? value : value * 10 + (bytes_[at_] - '0');
        return value;
    }

    std::size_t position() const { return at_; }
    void skip(std::size_t count) { at_ += count; }
    std::size_t left() const { return bytes_.size() - at_; }
    const std::uint8_t* here() const { return bytes_.data() + at_; }

private:
    static bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    static bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The scaling Qt's reader made, which the system's greys come from: a grey
// sample rounded down to 8 bits, a colour one rounded down to 16 bits and
// then to the nearest 8-bit value.
std::uint8_t scaled(std::uint64_t sample, std::uint64_t most, bool colour) {
    // Expects sample <= most, or the result would not fit 8 bits. The two roundings differ: 1 of
    // 100 gives 2 in grey (255 / 100) but 3 in colour (655 + 128 = 783, over 257).
    if (most == 255) return std::uint8_t(sample);
    if (!colour) return std::uint8_t(sample * 255 / most);
    return std::uint8_t((sample * 65535 / most + 128) / 257);
}

}  // namespace

bool looks_like_pnm(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'P' &&
           (bytes[1] == '2' || bytes[1] == '3' || bytes[1] == '5' || bytes[1] == '6');
}

Result<GreyPicture> read_pnm_picture(const std::string& path, std::vector<std::uint8_t> bytes) {
    // Relies on looks_like_pnm having accepted the bytes, since bytes[1] is read unchecked.
    const bool binary = bytes[1] >= '5', colour = bytes[1] == '3' || bytes[1] == '6';
    PnmText text(bytes);
    text.skip(2);
    // Each count is read only if the one before it was found, so a present `most` means all three
    // can be dereferenced.
    const auto columns = text.count(), rows = columns ? text.count() : std::nullopt;
    const auto most = rows ? text.count() : std::nullopt;
    if (!most || *columns == 0 || *rows == 0 || *most == 0 || *most > 65535)
        return Failure{path + ": cannot read the picture: its header is not a PGM or PPM header"};
    // Must come before the multiplication below: two capped counts near 10^13 would overflow 64
    // bits.
    if (!fits_tov((long long)*columns, (long long)*rows)) return Failure{too_large(path, (long long)*columns, (long long)*rows)};
    const std::uint64_t channels = colour ? 3 : 1, samples = *columns * *rows * channels;
    const std::uint64_t sample_bytes = *most > 255 ? 2 : 1;
    // A binary file's samples follow one white space; text takes at least
    // a digit and a separator for each.
    if (binary) text.skip(1);
    // In text the last sample needs no separator: 2 x 1 in colour is 6 samples, at least 11 bytes.
    const std::uint64_t fewest = binary ? samples * sample_bytes : samples * 2 - 1;
    if (text.left() < fewest)
        return Failure{lying_header(path, (long long)*columns, (long long)*rows, bytes.size())};

    GreyPicture picture;
    picture.size = {int(*columns), int(*rows)};
    if (binary && !colour && *most == 255) {
        // Shifts the samples to the front of the same buffer, and the resize drops whatever
        // follows the last one. The cursor's view is stale from here on.
        bytes.erase(bytes.begin(), bytes.begin() + long(text.position()));
        bytes.resize(std::size_t(samples));
        picture.pixels = std::move(bytes);
        return picture;
    }
    picture.pixels.resize(std::size_t(*columns * *rows));
    // Two-byte samples have the high byte first: 1, 2 is 258. Only text can yield none.
    auto next_sample = [&]() -> std::optional<std::uint64_t> {
        if (!binary) return text.count();
        const std::uint8_t* p = text.here();
        text.skip(sample_bytes);
        return sample_bytes == 2 ? (std::uint64_t(p[0]) << 8) | p[1] : std::uint64_t(p[0]);
    };
    for (auto& pixel : picture.pixels) {
        std::uint8_t rgb[3] = {};
        for (std::uint64_t c = 0; c < channels; ++c) {
            const auto sample = next_sample();
            if (!sample) return Failure{path + ": the picture is damaged: it ends before its last pixel"};
            if (*sample > *most)
                return Failure{path + ": the picture is damaged: a sample of " + std::to_string(*sample) +
                               " is above the maximum of " + std::to_string(*most)};
            rgb[c] = scaled(*sample, *most, colour);
        }
        pixel = colour ? luma_601(rgb[0], rgb[1], rgb[2]) : rgb[0];
    }
    return picture;
}
