// The input as a TOV file. Every read is compared with the bytes themselves:
// pixel (c, r) is byte 512 + r C + c, and 255 wherever the file has ended.
// The header's first 40 bytes are opaque to the format, so they choose a
// sequence of pixel and row reads that jumps about the file and meets the
// stream's remembered position in every state.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tov_file.h"

namespace {

// Whole images are read only when their pixels stay near what the file
// holds, so that the fuzzer's memory stays small.
constexpr std::size_t unbacked_pixels = 64 * 1024;
constexpr std::size_t pixel_cap = 16 << 20;

struct Bytes {
    std::span<const std::uint8_t> file;
    std::uint8_t at(std::uint64_t offset) const { return offset < file.size() ? file[offset] : 255; }
    std::uint8_t pixel(int columns, std::uint32_t column, std::uint32_t row) const {
        return at(tov_header_size + std::uint64_t(row) * std::uint64_t(columns) + column);
    }
    // Whether `read` holds the bytes from `offset` on, 255 for those past the end.
    bool holds(std::uint64_t offset, std::span<const std::uint8_t> read) const {
        const std::size_t inside = offset < file.size() ? std::min<std::size_t>(read.size(), file.size() - offset) : 0;
        return std::equal(read.begin(), read.begin() + std::ptrdiff_t(inside), file.begin() + std::ptrdiff_t(offset)) &&
               std::all_of(read.begin() + std::ptrdiff_t(inside), read.end(), [](std::uint8_t v) { return v == 255; });
    }
};

void check_row(TovFile& file, const Bytes& bytes, int columns, std::uint32_t row) {
    std::vector<std::uint8_t> destination(std::size_t(columns) + 1, 0x5A);  // one guard byte
    fuzz_check(tov_read_row(file, row, destination) == columns, "tov_read_row reports the column count");
    fuzz_check(bytes.holds(tov_header_size + std::uint64_t(row) * std::uint64_t(columns),
                           std::span(destination).first(std::size_t(columns))),
               "tov_read_row gives the file's bytes, 255 past the end");
    fuzz_check(destination[std::size_t(columns)] == 0x5A, "tov_read_row stores only the column count");
}

void check_pixel(TovFile& file, const Bytes& bytes, int columns, std::uint32_t column, std::uint32_t row) {
    fuzz_check(tov_read_pixel(file, column, row) == bytes.pixel(columns, column, row),
               "tov_read_pixel gives the file's byte, 255 past the end");
}

// Reads chosen by header bytes 0..39: eight groups of an operation and two
// 16-bit numbers.
void chosen_reads(TovFile& file, const Bytes& bytes, int columns, int rows) {
    const std::uint32_t last_row = rows > 0 ? std::uint32_t(rows - 1) : 0;
    for (std::size_t at = 0; at + 5 <= 40; at += 5) {
        const std::uint8_t* group = bytes.file.data() + at;
        const std::uint32_t a = std::uint32_t(group[1] | (group[2] << 8));
        const std::uint32_t b = std::uint32_t(group[3] | (group[4] << 8));
        switch (group[0] % 5) {
            case 0: check_pixel(file, bytes, columns, a, b); break;
            case 1: check_row(file, bytes, columns, a); break;
            case 2: check_row(file, bytes, columns, 0); break;
            case 3: check_row(file, bytes, columns, last_row); break;
            default: check_pixel(file, bytes, columns, columns > 0 ? a % std::uint32_t(columns) : 0, last_row); break;
        }
    }
}

void check_whole_image(TovFile& file, const Bytes& bytes, const std::string& path, ImageSize size,
                       MemoryFile& output) {
    std::vector<std::uint8_t> pixels(size.pixels());
    tov_read_image(file, size, pixels);
    fuzz_check(bytes.holds(tov_header_size, pixels), "tov_read_image gives the file's bytes, 255 past the end");
    check_row(file, bytes, size.columns, 0);
    check_row(file, bytes, size.columns, std::uint32_t(size.rows - 1));

    auto image = load_tov_image(path);
    fuzz_check(image.ok(), "load_tov_image reads what tov_image_size accepts");
    fuzz_check(image->size.columns == size.columns && image->size.rows == size.rows, "load_tov_image keeps the size");
    fuzz_check(image->header == file.header, "load_tov_image keeps the header");
    fuzz_check(image->pixels == pixels, "load_tov_image reads what tov_read_image reads");

    // The writer gives back exactly the header and the pixels.
    fuzz_check(save_tov_image(output.path(), *image).ok(), "save_tov_image writes to a memory file");
    const std::vector<std::uint8_t> written = output.content();
    fuzz_check(written.size() == tov_header_size + pixels.size(), "a saved image is header and pixels");
    fuzz_check(std::equal(file.header.begin(), file.header.end(), written.begin()), "a saved header is unchanged");
    fuzz_check(std::equal(pixels.begin(), pixels.end(), written.begin() + tov_header_size), "saved pixels unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile input, output;
    const Bytes bytes{std::span(data, size)};
    input.assign(bytes.file);

    auto file = tov_open(input.path());
    fuzz_check(bool(file) == (size >= tov_header_size), "tov_open opens exactly the files with a whole header");
    if (!file) {
        fuzz_check(!load_tov_image(input.path()).ok(), "load_tov_image refuses a file without a whole header");
        return 0;
    }
    fuzz_check(std::equal(file->header.begin(), file->header.end(), data), "the header is the first 512 bytes");
    const int columns = tov_columns(*file), rows = tov_rows(*file);
    fuzz_check(columns == (data[41] | (data[42] << 8)) && rows == (data[43] | (data[44] << 8)),
               "the counts are little-endian bytes 41..44");

    chosen_reads(*file, bytes, columns, rows);

    const auto image_size = tov_image_size(*file);
    const bool counts_valid = columns >= 1 && columns <= tov_max_count && rows >= 1 && rows <= tov_max_count;
    const std::size_t pixels = std::size_t(columns) * std::size_t(rows), held = size - tov_header_size;
    if (image_size.ok())
        fuzz_check(counts_valid && image_size->columns == columns && image_size->rows == rows,
                   "tov_image_size accepts only counts of 1..32767");
    else
        fuzz_check(!counts_valid || pixels > held, "tov_image_size accepts valid counts that the file holds");
    if (!image_size.ok()) {
        fuzz_check(!load_tov_image(input.path()).ok(), "load_tov_image refuses what tov_image_size refuses");
        return 0;
    }
    if (pixels <= std::min(held + unbacked_pixels, pixel_cap))
        check_whole_image(*file, bytes, input.path(), *image_size, output);
    return 0;
}
