// TOV image files.
//
// Layout (all numbers little-endian):
//
//   offset 0    512 bytes   header; only bytes 41..44 mean anything to us
//   offset 41   2 bytes     number of columns (byte 41 low, byte 42 high)
//   offset 43   2 bytes     number of rows    (byte 43 low, byte 44 high)
//   offset 512  C x R bytes pixels, row after row from row 0, one unsigned
//                           8-bit grey value per pixel; pixel (c, r) lies at
//                           512 + r * C + c
//
// The other 508 header bytes are opaque. A file made from another image (a
// coding result, a spectrum) receives a byte copy of its source's header, so
// no program ever builds or edits a header field (but the counts of a result
// of another size, tov_header_with_size). Nothing after the pixels is
// read, and reads past the end of the file give white (255) for every missing
// byte, so a short file still opens and shows white where it ends.
//
// The system handles images of at most 32767 columns and rows; the whole-image
// helpers refuse anything else before they allocate.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "grey_view.h"
#include "input_file.h"
#include "result.h"

inline constexpr std::size_t tov_header_size = 512;
inline constexpr int tov_max_count = 32767;
using TovHeader = std::array<std::uint8_t, tov_header_size>;

// An open TOV file: its header and its stream. Closing is the destructor (or
// tov_close, for a file whose object lives on). A file being written reaches
// its name only through tov_finish; closed or destroyed before, it is gone
// and whatever the name held before is still there.
struct TovFile {
    TovHeader header{};
    FileStream stream;
    PendingResult pending;
    bool write_failed = false;
    long long position = -1;  // where the stream stands, when known: rows in order need no seek
};

// How tov_create treats the path. `replace` creates or replaces it like any
// program writing its output. `reserved` replaces a file that a caller has
// just created exclusively for this purpose (a temporary result), which keeps
// the name reserved while the result is written: it refuses a symbolic link
// or a file that is not there.
enum class TovCreateMode { replace, reserved };

// The open file, or a failure titled with the path whose text says why, in
// words: the system's reason (errno), what the path is when it is not a
// regular file ("it is a FIFO", input_file.h), or tov_short_file_reason.
// Reads never go past the pixels the header counts, so a file that grows
// while it is read is never read to its end.
inline constexpr std::string_view tov_short_file_reason = "it is shorter than the 512-byte TOV header";
Result<TovFile> tov_open(const std::string& path);
Result<TovFile> tov_create(const std::string& path, const TovHeader& header,
                           TovCreateMode mode = TovCreateMode::replace);
void tov_close(TovFile& file);

std::uint16_t tov_columns(const TovFile& file);
std::uint16_t tov_rows(const TovFile& file);

std::uint8_t tov_read_pixel(TovFile& file, std::uint32_t column, std::uint32_t row);
// Stores tov_columns bytes (255 for each byte past the end of the file) and
// returns the column count. `destination` holds at least that many bytes.
int tov_read_row(TovFile& file, std::uint32_t row, std::span<std::uint8_t> destination);
void tov_write_row(TovFile& file, std::uint32_t row, std::span<const std::uint8_t> source);

// Flushes the stream; false when any write so far did not reach the file.
bool tov_flush(TovFile& file);
// Flushes, syncs and closes a file made by tov_create and puts it under its
// name; the failure is the system's reason (nothing then reaches the name).
Result<void> tov_finish(TovFile& file);

// --- Whole images -----------------------------------------------------------

struct ImageSize {
    int columns = 0;
    int rows = 0;
    std::size_t pixels() const { return std::size_t(columns) * std::size_t(rows); }
};

// The header's counts when the system can handle them (1..32767 each) and
// the file backs `frames` images of that size, otherwise a message that says
// why not. Missing bytes read white, so a short file is still an image; but
// memory is never taken for far more than the file holds: the pixels asked
// for may exceed the file's own by at most tov_unbacked_allowance, or by as
// many again as the file holds, whichever is more.
inline constexpr std::uint64_t tov_unbacked_allowance = std::uint64_t(16) << 20;
Result<ImageSize> tov_image_size(const TovFile& file, int frames = 1);

// Reads rows 0..rows-1 into `pixels` (columns x rows bytes) / writes them out.
void tov_read_image(TovFile& file, ImageSize size, std::span<std::uint8_t> pixels);
void tov_write_image(TovFile& file, ImageSize size, std::span<const std::uint8_t> pixels);

struct TovImage {
    TovHeader header{};
    ImageSize size;
    std::vector<std::uint8_t> pixels;

    GreyView view() const { return {pixels, size.columns, size.rows}; }
};

// How a program words the failures of reading and writing whole images: the
// demos' boxes say one thing, tovtool's lines another. Each gets the path and
// the reason in words.
struct TovWords {
    Failure (*cannot_open)(const std::string& path, const std::string& why);
    Failure (*cannot_use)(const std::string& path, const std::string& why);
    Failure (*no_memory)(const std::string& path);
    Failure (*cannot_create)(const std::string& path, const std::string& why);
    Failure (*cannot_write)(const std::string& path, const std::string& why);
};
// One line each, beginning with the path: "x.TOV: cannot open it: ...", or
// "x.TOV: it is a FIFO" for what is no regular file (input_refusal).
extern const TovWords tov_plain_words;

// Opens, checks and reads a whole image: `frames` images of the header's
// size one after another (missing rows read white), the header and the size
// of one of them.
Result<TovImage> read_tov_image(const std::string& path, const TovWords& words, int frames = 1);
// Creates `path` with `header` and writes `pixels` (`size`); fails on any
// short write or a failed close, and then leaves whatever `path` held before
// (a reserved file is removed: the result it was reserved for is no more).
Result<void> write_tov_image(const std::string& path, const TovHeader& header, ImageSize size,
                             std::span<const std::uint8_t> pixels, const TovWords& words,
                             TovCreateMode mode = TovCreateMode::replace);

// The plain-worded whole image, for tools that have no error boxes.
Result<TovImage> load_tov_image(const std::string& path);
Result<void> save_tov_image(const std::string& path, const TovImage& image);

// A header that is zero apart from the counts, for pictures imported from
// outside the system (the only place a header is built from nothing).
TovHeader tov_header_for(ImageSize size);

// A copy of `header` whose counts say `size`: for a result whose size is its
// own (a codebook picture), the only header field a program ever sets.
TovHeader tov_header_with_size(TovHeader header, ImageSize size);
