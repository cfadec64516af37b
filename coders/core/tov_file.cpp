/*
 * Reads and writes images stored as a 512-byte header followed by rows of grey bytes, one row at a
 * time or whole. Pixel access goes through one seek helper that remembers where the stream stands,
 * so rows taken in order cost no system seek. Reads report no errors and give 255 for what they
 * can't get; a failed write is only noted in the file and comes out at the flush or finish. A file
 * being written therefore goes through create, row writes and finish, in that order. The
 * whole-image functions wrap these steps and take their failure texts from a table the caller
 * passes.
 */
#include "tov_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "input_file.h"
#include "memory_seam.h"

namespace {

// The row is widened to off_t before the multiplication, so the product isn't formed in 32 bits.
// With 256 columns, column 3 of row 2 lies at 512 + 512 + 3 = 1027.
off_t pixel_offset(const TovFile& file, std::uint32_t column, std::uint32_t row) {
    return off_t(tov_header_size) + off_t(row) * tov_columns(file) + column;
}

// Reads errno, so it must be called before another library call can change it.
std::string reason() { return std::strerror(errno); }

// Writes the header at once, which leaves the stream at byte 512, where row 0 begins; rows written
// in order from there need no seek.
Result<TovFile> adopt_stream(FileStream stream, const std::string& path, const TovHeader& header) {
    TovFile file;
    file.header = header;
    file.stream = std::move(stream);
    if (std::fwrite(file.header.data(), 1, tov_header_size, file.stream.get()) != tov_header_size)
        return Failure{path, reason()};
    file.position = tov_header_size;
    return file;
}

bool seek(TovFile& file, off_t offset) {
    if (file.position == offset) return true;
    // The position is unknown until the seek succeeds. Pixel offsets are at least 512, so -1
    // matches none of them and the next access seeks again.
    file.position = -1;
    if (::fseeko(file.stream.get(), offset, SEEK_SET) != 0) return false;
    file.position = offset;
    return true;
}

}  // namespace

Result<TovFile> tov_open(const std::string& path) {
    auto input = open_input_file(path);
    if (!input) return Failure{path, input.error()};
    if (input->size < tov_header_size) return Failure{path, std::string(tov_short_file_reason)};
    TovFile file;
    // The read can still come up short after the size check, for instance when the file shrinks in
    // between; ferror tells a system error from a plain end of file.
    if (std::fread(file.header.data(), 1, tov_header_size, input->stream.get()) != tov_header_size)
        return Failure{path, std::ferror(input->stream.get()) ? reason() : std::string(tov_short_file_reason)};
    file.stream = std::move(input->stream);
    file.position = tov_header_size;
    return file;
}

Result<TovFile> tov_create(const std::string& path, const TovHeader& header, TovCreateMode mode) {
    auto result = open_result(path, mode == TovCreateMode::reserved ? ResultTarget::reserved : ResultTarget::replace);
    if (!result) return Failure{path, result.error()};
    // TRY returns early when the header can't be written, so the pending result is handed over
    // only for a file that has its header.
    TovFile file = TRY(adopt_stream(std::move(result->stream), path, header));
    file.pending = std::move(result->pending);
    return file;
}

void tov_close(TovFile& file) {
    file.stream.reset();
    file.pending.abandon();
}

// The value is whatever the header holds, 0 to 65535; only tov_image_size checks it against the
// permitted range. Bytes 0x00 and 0x02 give 512.
std::uint16_t tov_columns(const TovFile& file) {
    return std::uint16_t(file.header[41] | (file.header[42] << 8));
}

std::uint16_t tov_rows(const TovFile& file) {
    return std::uint16_t(file.header[43] | (file.header[44] << 8));
}

std::uint8_t tov_read_pixel(TovFile& file, std::uint32_t column, std::uint32_t row) {
    if (!seek(file, pixel_offset(file, column, row))) return 255;
    const int value = std::fgetc(file.stream.get());
    // After a failed read the position counts as unknown, which forces a real seek next time; a
    // successful fseeko also clears the stream's end-of-file mark.
    file.position = value == EOF ? -1 : file.position + 1;
    return value == EOF ? 255 : std::uint8_t(value);
}

int tov_read_row(TovFile& file, std::uint32_t row, std::span<std::uint8_t> destination) {
    const std::size_t columns = tov_columns(file);
    std::size_t stored = 0;
    if (seek(file, pixel_offset(file, 0, row))) {
        stored = std::fread(destination.data(), 1, columns, file.stream.get());
        file.position = stored == columns ? file.position + off_t(columns) : -1;
    }
    // Fills what the read didn't deliver: with 256 columns and a file that ends 100 bytes into the
    // row, the last 156 bytes become 255. After a failed seek stored is 0 and the whole row is
    // white.
    std::fill(destination.begin() + stored, destination.begin() + columns, std::uint8_t(255));
    return int(columns);
}

void tov_write_row(TovFile& file, std::uint32_t row, std::span<const std::uint8_t> source) {
    const std::size_t columns = tov_columns(file);
    // When the seek fails nothing is written, so no row lands at a wrong offset. write_failed
    // stays set from then on, and later good rows don't hide the loss.
    if (!seek(file, pixel_offset(file, 0, row)) || std::fwrite(source.data(), 1, columns, file.stream.get()) != columns) {
        file.write_failed = true;
        file.position = -1;
        return;
    }
    file.position += off_t(columns);
}

bool tov_flush(TovFile& file) {
    // Row writes may sit in the stream's buffer, so an error such as a full disk may first show
    // here.
    if (std::fflush(file.stream.get()) != 0) file.write_failed = true;
    return !file.write_failed;
}

Result<void> tov_finish(TovFile& file) {
    const bool written = tov_flush(file);
    // The text is taken before tov_close, whose system calls may change errno.
    const std::string why = reason();
    if (!written) {
        tov_close(file);
        return Failure{why};
    }
    return finish_result(std::move(file.stream), file.pending);
}

Result<ImageSize> tov_image_size(const TovFile& file, int frames) {
    const int columns = tov_columns(file);
    const int rows = tov_rows(file);
    auto bad = [](const char* what, int count) {
        return Failure{"the header gives " + std::to_string(count) + " " + what +
                       "; an image has 1 to 32767"};
    };
    // Two header bytes can count up to 65535, so the upper bound needs its own test as well as
    // zero.
    if (columns < 1 || columns > tov_max_count) return bad("columns", columns);
    if (rows < 1 || rows > tov_max_count) return bad("rows", rows);
    struct stat info {};
    // Only a regular file has a size that says how many pixels it holds; for anything else this
    // check is skipped.
    if (file.stream && ::fstat(::fileno(file.stream.get()), &info) == 0 && S_ISREG(info.st_mode)) {
        const std::uint64_t held = std::uint64_t(std::max<off_t>(info.st_size - off_t(tov_header_size), 0));
        // Each count is below 2^15 and frames below 2^31, so the product stays under 2^61 and
        // can't overflow.
        const std::uint64_t wanted = std::uint64_t(columns) * std::uint64_t(rows) * std::uint64_t(std::max(frames, 1));
        // With 10,000,000 bytes held the limit is 26,777,216: 5000 x 5000 passes and 5000 x 6000
        // is refused. Once the file holds more than the allowance, the limit is twice what it
        // holds.
        if (wanted > held + std::max(held, tov_unbacked_allowance))
            return Failure{"the header gives " + std::to_string(columns) + " x " + std::to_string(rows) + " pixels" +
                           (frames > 1 ? " for each of " + std::to_string(frames) + " frames" : std::string()) +
                           ", but the file holds only " + std::to_string(held) + " bytes of pixels"};
    }
    return ImageSize{columns, rows};
}

// size.columns must equal the header's count, because tov_read_row stores that many bytes whatever
// the length of the span it gets.
void tov_read_image(TovFile& file, ImageSize size, std::span<std::uint8_t> pixels) {
    for (int r = 0; r < size.rows; ++r)
        tov_read_row(file, std::uint32_t(r), pixels.subspan(std::size_t(r) * size.columns, size.columns));
}

// As in tov_read_image, size.columns must match the header. Failed rows aren't reported here;
// tov_finish tells of them.
void tov_write_image(TovFile& file, ImageSize size, std::span<const std::uint8_t> pixels) {
    for (int r = 0; r < size.rows; ++r)
        tov_write_row(file, std::uint32_t(r), pixels.subspan(std::size_t(r) * size.columns, size.columns));
}

const TovWords tov_plain_words = {
    [](const std::string& path, const std::string& why) { return Failure{input_refusal(path, why)}; },
    [](const std::string& path, const std::string& why) { return Failure{path + ": " + why}; },
    [](const std::string& path) { return Failure{path + ": not enough memory for the image"}; },
    [](const std::string& path, const std::string& why) { return Failure{path + ": cannot create it: " + why}; },
    [](const std::string& path, const std::string& why) { return Failure{path + ": cannot write it: " + why}; },
};

Result<TovImage> read_tov_image(const std::string& path, const TovWords& words, int frames) {
    auto file = tov_open(path);
    if (!file) return words.cannot_open(path, file.error());
    const auto size = tov_image_size(*file, frames);
    if (!size) return words.cannot_use(path, size.error());
    const int count = std::max(frames, 1);
    TovImage image;
    image.header = file->header;
    image.size = *size;
    // Asked before the resize, so a size that won't fit is refused without trying it; the catch
    // below covers an allocation that fails all the same.
    if (!memory_available(size->pixels() * std::size_t(count))) return words.no_memory(path);
    try {
        image.pixels.resize(size->pixels() * std::size_t(count));
    } catch (const std::bad_alloc&) {
        return words.no_memory(path);
    }
    // Image f is the file's rows f R .. f R + R - 1.
    tov_read_image(*file, {size->columns, size->rows * count}, image.pixels);
    return image;
}

Result<void> write_tov_image(const std::string& path, const TovHeader& header, ImageSize size,
                             std::span<const std::uint8_t> pixels, const TovWords& words, TovCreateMode mode) {
    auto file = tov_create(path, header, mode);
    if (!file) return words.cannot_create(path, file.error());
    // Needs no check of its own, since a failed row makes tov_finish fail.
    tov_write_image(*file, size, pixels);
    auto finished = tov_finish(*file);
    if (finished) return {};
    // A reservation whose result will never come is released.
    if (mode == TovCreateMode::reserved) ::unlink(path.c_str());
    return words.cannot_write(path, finished.error());
}

Result<TovImage> load_tov_image(const std::string& path) { return read_tov_image(path, tov_plain_words); }

// The header is written as it stands, so its counts must agree with image.size.
Result<void> save_tov_image(const std::string& path, const TovImage& image) {
    return write_tov_image(path, image.header, image.size, image.pixels, tov_plain_words);
}

TovHeader tov_header_for(ImageSize size) { return tov_header_with_size(TovHeader{}, size); }

// Works on its own copy, so the caller's header stays unchanged. 640 columns are stored as 0x80
// and 0x02: 128 + 2 x 256.
TovHeader tov_header_with_size(TovHeader header, ImageSize size) {
    header[41] = std::uint8_t(size.columns & 0xFF);
    header[42] = std::uint8_t(size.columns >> 8);
    header[43] = std::uint8_t(size.rows & 0xFF);
    header[44] = std::uint8_t(size.rows >> 8);
    return header;
}
