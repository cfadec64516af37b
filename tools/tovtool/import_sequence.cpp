// tovtool import-sequence: a sequence file as the motion demo reads it (the
// header gives one frame's size, the frames follow one another) made from
// numbered stills, a list of stills, or the luma of a YUV4MPEG2 stream.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "picture_io.h"
#include "subcommands.h"
#include "tov_file.h"
#include "y4m_stream.h"

namespace {


// Takes long long because refusals also print source frames that are too large for a TOV file.
std::string size_text(long long columns, long long rows) {
    return std::to_string(columns) + " x " + std::to_string(rows);
}

// The part of every source frame that is kept.
struct Region {
    // The corner is long long because a source frame may be wider than a TOV file allows; the kept
    // size fits an int, as it is at most tov_max_count.
    long long x = 0, y = 0;
    int columns = 0, rows = 0;
};

// Reads four runs of digits parted by single commas: 10,20,64,48 gives x 10, y 20, 64 columns and
// 48 rows. Signs and spaces are refused, so x and y cannot be negative.
Result<Region> parse_crop(const std::string& text) {
    const Failure bad{"--crop must be X,Y,W,H (whole numbers, W and H 1..32767), not '" + text + "'"};
    long long values[4] = {};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // Each number but the first needs a comma before it. The length is tested before the
        // index, and the comma is consumed in the same step.
        if (i > 0 && (at >= text.size() || text[at++] != ',')) return bad;
        // A run takes at most 10 digits, so its value is at most 9999999999 and stoll cannot
        // overflow. An eleventh digit is left standing where a comma or the end is due, and is
        // refused there.
        const std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 10) ++at;
        if (at == start) return bad;
        values[i] = std::stoll(text.substr(start, at - start));
    }
    // Catches text left after the fourth number, and keeps W and H in range before they are
    // narrowed to int.
    if (at != text.size() || values[2] < 1 || values[2] > tov_max_count || values[3] < 1 || values[3] > tov_max_count)
        return bad;
    return Region{values[0], values[1], int(values[2]), int(values[3])};
}

// The crop within frames of the source's size, or the whole frame when it fits a TOV file.
Result<Region> frame_region(long long columns, long long rows, const std::optional<Region>& crop) {
    if (crop) {
        // A crop may touch the edge but not pass it: in 160 columns, X 96 with W 64 ends at 160
        // and fits, X 97 does not. The limit on whole frames is not applied here, since the crop
        // itself is small enough.
        if (crop->x + crop->columns > columns || crop->y + crop->rows > rows)
            return Failure{"--crop " + std::to_string(crop->x) + "," + std::to_string(crop->y) + "," +
                           std::to_string(crop->columns) + "," + std::to_string(crop->rows) +
                           " reaches outside the frames of " + size_text(columns, rows)};
        return *crop;
    }
    if (columns > tov_max_count || rows > tov_max_count)
        return Failure{"the frames are " + size_text(columns, rows) +
                       "; a TOV frame holds at most 32767 x 32767: choose a part with --crop X,Y,W,H"};
    return Region{0, 0, int(columns), int(rows)};
}

// Writes the frames into the output one after another. The output reaches
// its name only when finish() succeeds, so a refused input leaves nothing
// behind (and an older file of that name as it was).
class SequenceWriter {
public:
    explicit SequenceWriter(std::string path) : path_(std::move(path)) {}

    // Has to succeed before write_row or finish is called, as both use file_ without testing it.
    Result<void> start(ImageSize frame) {
        frame_ = frame;
        // The header carries the size of one frame, not of the whole sequence; the number of
        // frames is nowhere in it.
        auto file = tov_create(path_, tov_header_for(frame));
        if (!file) return tov_plain_words.cannot_create(path_, file.error());
        file_ = file.release_value();
        return {};
    }
    // Row `row` of frame `frame`; the rows of a frame in order.
    Result<void> write_row(long long frame, int row, std::span<const std::uint8_t> pixels) {
        // Rows are numbered through the whole sequence: with 100 rows a frame, row 5 of frame 2 is
        // row 205. The sum is made in 64 bits so that a number beyond 32 bits is refused instead
        // of wrapping onto an earlier row.
        const auto at = std::uint64_t(frame) * std::uint64_t(frame_.rows) + std::uint64_t(row);
        if (at > UINT32_MAX) return Failure{path_ + ": too many frames for one file"};
        tov_write_row(*file_, std::uint32_t(at), pixels);
        return {};
    }
    Result<void> finish() {
        if (!tov_finish(*file_)) return Failure{path_ + ": cannot write it"};
        return {};
    }
    ImageSize frame() const { return frame_; }

private:
    std::string path_;
    // Empty until start has created the file.
    std::optional<TovFile> file_;
    ImageSize frame_;
};

// --- Stills -------------------------------------------------------------------

Result<long long> import_stills(const std::vector<std::string>& paths, const std::optional<Region>& crop,
                                SequenceWriter& writer) {
    // The full size of the first picture, before any crop; later pictures are held to this and not
    // to the region.
    ImageSize first_size;
    Region region;
    // The first path starts the writer, so paths must not be empty. The line demands at least one
    // input, and numbered_paths gives at least one name.
    for (std::size_t f = 0; f < paths.size(); ++f) {
        auto picture = read_grey_picture(paths[f]);
        if (!picture) return Failure{picture.error()};
        const ImageSize size = picture->size;
        // The region is worked out once and then holds for every picture, because the others must
        // match the first in size. The output is created only now, when a first picture has been
        // read and its region accepted.
        if (f == 0) {
            first_size = size;
            auto kept = frame_region(size.columns, size.rows, crop);
            if (!kept) return Failure{paths[f] + ": " + kept.error()};
            region = *kept;
            if (auto started = writer.start({region.columns, region.rows}); !started) return Failure{started.error()};
        } else if (size.columns != first_size.columns || size.rows != first_size.rows) {
            return Failure{paths[f] + " is " + size_text(size.columns, size.rows) + ", but " + paths[0] +
                           ", the first picture, is " + size_text(first_size.columns, first_size.rows) +
                           "; all pictures must have one size"};
        }
        for (int r = 0; r < region.rows; ++r) {
            // Index of the first kept pixel of the row: in a picture 100 columns wide, a crop at X
            // 10, Y 20 has its row 3 start at 23 * 100 + 10 = 2310.
            const std::size_t start = std::size_t(region.y + r) * std::size_t(size.columns) + std::size_t(region.x);
            const auto pixels = std::span(picture->pixels).subspan(start, std::size_t(region.columns));
            if (auto written = writer.write_row((long long)f, r, pixels); !written) return Failure{written.error()};
        }
    }
    return (long long)paths.size();
}

// A file name pattern with one printf-style number: frame%03d.png.
struct NumberPattern {
    // The text on either side of the number, with each %% already reduced to a single percent
    // sign.
    std::string before, after;
    std::size_t width = 0;
    bool zeros = false;

    std::string name(long long number) const {
        std::string digits = std::to_string(number);
        // Pads but does not cut: %03d turns 7 into 007 and leaves 1234 as it is, while %3d pads
        // with spaces. The numbers start at 0 or above, so no minus sign can end up behind the
        // padding.
        if (digits.size() < width) digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
        return before + digits + after;
    }
};

Result<NumberPattern> parse_pattern(const std::string& text) {
    const Failure bad{"the pattern '" + text + "' must hold one number such as %d or %03d (%% for a '%')"};
    NumberPattern pattern;
    bool found = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Chosen anew for every character, so the text moves from before to after once the number
        // has been found.
        std::string& out = found ? pattern.after : pattern.before;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Tested before the number is parsed, so that %% is plain text on both sides of it and
        // does not count as a second number.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (found) return bad;
        std::size_t j = i + 1;
        // A leading zero asks for zero padding and is not counted in the width, so %03d yields
        // zeros with width 3.
        if (j < text.size() && text[j] == '0') pattern.zeros = true, ++j;
        // At most two digits are taken, which keeps the width at 99 or less. A third digit is then
        // found where the d should be, and the pattern is refused.
        const std::size_t digits = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && j - digits < 2) ++j;
        if (j > digits) pattern.width = std::stoul(text.substr(digits, j - digits));
        if (j >= text.size() || text[j] != 'd') return bad;
        found = true;
        // Leaves i on the d; the loop's own step moves past it.
        i = j;
    }
    if (!found) return bad;
    return pattern;
}

// The numbered names from `first`: `count` of them, or all up to the first missing.
std::vector<std::string> numbered_paths(const NumberPattern& pattern, long long first, std::optional<long long> count) {
    std::vector<std::string> paths;
    // With a count the names are not looked up, so a missing still is reported when it is read and
    // does not shorten the sequence quietly.
    if (count) {
        for (long long k = 0; k < *count; ++k) paths.push_back(pattern.name(first + k));
        return paths;
    }
    // The number of names found so far is the offset of the next one. Files numbered 0, 1 and 3
    // therefore give two names, as the search ends at the gap.
    while (std::filesystem::exists(pattern.name(first + (long long)paths.size())))
        paths.push_back(pattern.name(first + (long long)paths.size()));
    if (paths.empty()) paths.push_back(pattern.name(first));  // its reading names what is missing
    return paths;
}

// The luma plane of every frame (or the first `wanted`), cut to the region row by row.
Result<long long> import_y4m(const std::string& path, std::optional<long long> wanted, const std::optional<Region>& crop,
                             SequenceWriter& writer) {
    FileStream file(std::fopen(path.c_str(), "rbe"));
    if (!file) return tov_plain_words.cannot_open(path, std::strerror(errno));
    auto format = read_y4m_header(file.get());
    if (!format) return Failure{path + ": " + format.error()};
    auto region = frame_region(format->columns, format->rows, crop);
    if (!region) return Failure{path + ": " + region.error()};
    if (auto started = writer.start({region->columns, region->rows}); !started) return Failure{started.error()};

    // One buffer serves all rows; it has the region's width, the number of bytes to be read from
    // each kept row.
    std::vector<std::uint8_t> row(std::size_t(region->columns));
    long long frames = 0;
    // Without --frames this runs to the end of the stream; with it, whatever follows the wanted
    // frames is not read.
    for (; !wanted || frames < *wanted; ++frames) {
        bool at_end = false;
        const auto line = read_line(file.get(), at_end);
        // The stream may end here, between two frames. An end inside a frame is a failure below.
        if (at_end) break;
        const std::string frame_name = "frame " + std::to_string(frames);
        // Accepts FRAME alone or followed by a space and parameters, so FRAMES is refused.
        // Searching back from position 0 tests only the start of the line.
        if (!line || line->rfind("FRAME", 0) != 0 || (line->size() > 5 && (*line)[5] != ' '))
            return Failure{path + ": " + frame_name + " does not begin with a 'FRAME' line"};
        // Pixels to pass over after the kept part: 640 columns with X 100 and W 200 leave 340. It
        // cannot fall below zero, because frame_region has checked that the region fits.
        const auto right = std::uint64_t(format->columns - region->x - region->columns);
        // Goes through every source row, also those outside the region, because the stream is read
        // strictly forward and the next frame is found only by consuming this one whole.
        for (long long r = 0; r < format->rows; ++r) {
            bool whole = true;
            if (r < region->y || r >= region->y + region->rows) {
                whole = skip_bytes(file.get(), std::uint64_t(format->columns));
            } else {
                // Left part, kept part and right part make up exactly one source row. The && stops
                // at the first short read.
                whole = skip_bytes(file.get(), std::uint64_t(region->x)) && read_exactly(file.get(), row) &&
                        skip_bytes(file.get(), right);
                // A row that was cut short does not reach the writer. Subtracting region->y
                // numbers the kept rows from 0.
                if (whole)
                    if (auto written = writer.write_row(frames, int(r - region->y), row); !written)
                        return Failure{written.error()};
            }
            if (!whole) return Failure{path + ": the file ends inside " + frame_name};
        }
        // The chroma planes follow the luma and have to be passed over to reach the next FRAME
        // line.
        if (!skip_bytes(file.get(), format->chroma_bytes)) return Failure{path + ": the file ends inside " + frame_name};
    }
    if (frames == 0) return Failure{path + ": the stream holds no frames"};
    // Fewer frames than asked for is a failure, not a shorter sequence; since finish is then not
    // called, the output does not get its name.
    if (wanted && frames < *wanted)
        return Failure{path + ": the stream holds " + std::to_string(frames) + " frames, fewer than --frames " +
                       std::to_string(*wanted)};
    return frames;
}

// --- The subcommand ---------------------------------------------------------------

struct SequenceLine {
    std::vector<std::string> files;  // the input(s), OUT.TOV
    // At most one of the two is true; when neither is, the inputs are a list of stills.
    bool y4m = false, numbered = false;  // the kind of input
    std::optional<Region> crop;
    // Optional, so that an absent option can mean no limit: all frames of the stream, or all
    // stills up to the first missing number.
    std::optional<long long> frames, count;
    long long first = 0;
};

// The options that belong to one kind of input, refused with the others
// before any is read.
Result<void> options_of_the_input(SequenceLine& line, const Arguments& words) {
    const std::string& input = line.files[0];
    // A stream or a pattern has to be the only input. Among several inputs, a name with a percent
    // sign is taken literally as a still, and a stream's name may hold one too, because y4m is
    // decided first.
    line.y4m = line.files.size() == 2 && is_y4m(input);
    line.numbered = line.files.size() == 2 && !line.y4m && input.find('%') != std::string::npos;
    if (!line.y4m && words.has("frames")) return Failure{"--frames belongs to a .y4m input"};
    if (!line.numbered && (words.has("first") || words.has("count")))
        return Failure{"--first and --count belong to a numbered pattern such as frame%03d.png"};
    return {};
}

Result<void> read_crop(SequenceLine& line, std::string_view text) {
    auto parsed = parse_crop(std::string(text));
    if (!parsed) return Failure{parsed.error()};
    line.crop = *parsed;
    return {};
}

// The file count is checked first because options_of_the_input reads files[0], and that check
// precedes the options so that a misplaced one is refused for its kind and not for its value.
const CommandLine<SequenceLine> sequence_line{"import-sequence", &SequenceLine::files, {
    count_files<SequenceLine>(2, any_number, "expected the input(s) and OUT.TOV"),
    check_line<SequenceLine>(options_of_the_input),
    option<SequenceLine>("crop", OptionKind::value, read_crop),
    integer_option("frames", &SequenceLine::frames, 1, 1000000),
    integer_option("count", &SequenceLine::count, 1, 1000000),
    integer_option("first", &SequenceLine::first, 0, 999999999),
}};

int run_import_sequence(const SequenceLine& line) {
    constexpr const char* name = "import-sequence";
    // All files but the last are inputs; the line guarantees at least two files, so there is at
    // least one.
    const std::vector<std::string> inputs(line.files.begin(), line.files.end() - 1);
    std::vector<std::string> stills = inputs;
    if (line.numbered) {
        auto pattern = parse_pattern(inputs[0]);
        if (!pattern) return report_usage_error(name, pattern.error());
        // From here on a pattern is an ordinary list of stills, so the check against the output
        // and the import see the real file names.
        stills = numbered_paths(*pattern, line.first, line.count);
    }

    const std::string& output = line.files.back();
    // Writing starts before the last input is read: an input named as the output would be lost.
    for (const std::string& input : line.y4m ? inputs : stills) {
        // The overload with an error code returns false where the other would throw, as when the
        // output does not exist yet. That is the usual case and no error, so the code is not
        // looked at.
        std::error_code error;
        // Compares the files themselves and not their names, so the same file reached by another
        // path or a link is found as well.
        if (std::filesystem::equivalent(input, output, error))
            return report_usage_error(name, "OUT.TOV is one of the inputs: " + output);
    }
    SequenceWriter writer(output);
    auto imported =
        line.y4m ? import_y4m(inputs[0], line.frames, line.crop, writer) : import_stills(stills, line.crop, writer);
    // Returns without calling finish, which is what keeps a partial sequence from taking the
    // output's name.
    if (!imported) return report_failure(name, imported.error());
    if (auto finished = writer.finish(); !finished) return report_failure(name, finished.error());
    // Printed only after finish has succeeded. The size is the writer's frame, so it shows the
    // crop and not the source.
    std::printf("%s: %lld frames of %s\n", output.c_str(), *imported,
                size_text(writer.frame().columns, writer.frame().rows).c_str());
    return 0;
}

}  // namespace

const Subcommand import_sequence_subcommand{
    "import-sequence",
    "import-sequence [--crop X,Y,W,H] {PATTERN [--first N] [--count N] | STILL... | IN.y4m [--frames N]} OUT.TOV",
    "make a sequence file for the motion demo from stills or a YUV4MPEG2 stream",
    "PATTERN      numbered stills, one printf-style number in the name, as in\n"
    "             frame%03d.png; --first N is the first number (default 0), --count N\n"
    "             the number of stills (default: up to the first that is missing)\n"
    "STILL...     stills in this order (PNG, JPEG, PGM; colour becomes BT.601 luma)\n"
    "IN.y4m       a YUV4MPEG2 stream: the luma plane of each frame, in 8-bit\n"
    "             C420jpeg, C420paldv, C420, C420mpeg2, C422, C444 or Cmono;\n"
    "             --frames N takes the first N frames (default: all)\n"
    "--crop X,Y,W,H  keep the W x H part from column X and row Y of every frame;\n"
    "             frames larger than 32767 x 32767 need it\n"
    "All frames must have one size. OUT.TOV's header gives the size of one frame and\n"
    "the frames follow one another, as 'tovtool vectors' and the motion demo expect.\n"
    "Prints 'OUT.TOV: N frames of W x H'. On a failure no output is left behind.",
    sequence_line.options(),
    read_then_run<sequence_line, run_import_sequence>,
};
