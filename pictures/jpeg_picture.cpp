#include "jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "exif_orientation.h"
#include "grey.h"
#include "picture_limits.h"

namespace {

// libjpeg reports a fault by calling error_exit, and data it finds corrupt
// but can go on past (a premature end, a bad restart marker, a code not in
// the table) by emit_message at level -1; both end the decoding here.
struct StrictErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void stop_decoding(j_common_ptr info) {
    auto* errors = reinterpret_cast<StrictErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr info, int level) {
    // A JFIF version above 1 says nothing against the data.
    if (level < 0 && info->err->msg_code != JWRN_JFIF_MAJOR) stop_decoding(info);
}

class Decompressor {
public:
    Decompressor() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = stop_decoding;
        errors.manager.emit_message = on_message;
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() { jpeg_destroy_decompress(&info); }

    jpeg_decompress_struct info{};
    StrictErrors errors;
};

// Each block of a component takes at least one bit of a Huffman-coded DC
// scan, and every component has one (libjpeg warns of a progression without
// it). The arithmetic coder can spend far less on a flat picture, so its
// files are allowed a block in 1/64 of a bit.
std::uint64_t fewest_bytes(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = UINT64_MAX;
    for (int c = 0; c < info.num_components; ++c) {
        const auto& component = info.comp_info[c];
        auto blocks_along = [](std::uint64_t pixels, int factor, int most) {
            const std::uint64_t samples = (pixels * std::uint64_t(factor) + std::uint64_t(most) - 1) / std::uint64_t(most);
            return (samples + 7) / 8;
        };
        const std::uint64_t count = blocks_along(info.image_width, component.h_samp_factor, info.max_h_samp_factor) *
                                    blocks_along(info.image_height, component.v_samp_factor, info.max_v_samp_factor);
        blocks = std::min(blocks, count);
    }
    return info.arith_code ? blocks / (8 * 64) : blocks / 8;
}

// Adobe's CMYK is stored inverted; this is the conversion the system has
// always made of it (no colour profile).
std::uint8_t cmyk_luma(const JSAMPLE* p) {
    const unsigned k = p[3];
    return luma_601(std::uint8_t(k * p[0] / 255), std::uint8_t(k * p[1] / 255), std::uint8_t(k * p[2] / 255));
}

struct Decoded {
    ImageSize size{};
    int orientation = 1;
};

// The setjmp frame: libjpeg's faults land here, with nothing of ours to
// unwind between. `pixels` belongs to the caller.
bool decode(const std::string& path, std::span<const std::uint8_t> bytes, Decompressor& d, Decoded& decoded,
            std::vector<std::uint8_t>& pixels, std::vector<JSAMPLE>& row, std::string& refusal) {
    if (setjmp(d.errors.jump) != 0) {
        refusal = path + ": the JPEG file is damaged: " + d.errors.message;
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);

    const long long columns = d.info.image_width, rows = d.info.image_height;
    if (!fits_tov(columns, rows)) {
        refusal = too_large(path, columns, rows);
        return false;
    }
    if (fewest_bytes(d.info) > bytes.size()) {
        refusal = lying_header(path, columns, rows, bytes.size());
        return false;
    }
    for (auto* marker = d.info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && decoded.orientation == 1)
            decoded.orientation = exif_orientation({marker->data, marker->data_length});

    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = d.info.num_components == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&d.info);
    decoded.size = {int(columns), int(rows)};
    pixels.resize(std::size_t(columns) * std::size_t(rows));
    const std::size_t channels = std::size_t(d.info.output_components);
    row.resize(std::size_t(columns) * channels);
    while (d.info.output_scanline < d.info.output_height) {
        const std::size_t y = d.info.output_scanline;
        std::uint8_t* out = pixels.data() + y * std::size_t(columns);
        JSAMPROW target = channels == 1 ? out : row.data();
        jpeg_read_scanlines(&d.info, &target, 1);
        if (channels == 1) continue;
        for (std::size_t x = 0; x < std::size_t(columns); ++x) {
            const JSAMPLE* p = row.data() + x * channels;
            out[x] = channels == 4 ? cmyk_luma(p) : luma_601(p[0], p[1], p[2]);
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

bool looks_like_jpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Result<GreyPicture> read_jpeg_picture(const std::string& path, std::span<const std::uint8_t> bytes) {
    GreyPicture picture;
    Decoded decoded;
    std::string refusal;
    {
        Decompressor decompressor;
        std::vector<JSAMPLE> row;
        if (!decode(path, bytes, decompressor, decoded, picture.pixels, row, refusal)) return Failure{refusal};
    }
    picture.size = decoded.size;
    if (decoded.orientation != 1) {
        std::vector<std::uint8_t> turned(picture.pixels.size());
        apply_orientation(picture.pixels, picture.size, decoded.orientation, turned);
        picture.size = oriented_size(picture.size, decoded.orientation);
        picture.pixels = std::move(turned);
    }
    return picture;
}
