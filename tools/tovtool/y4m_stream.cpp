/*
 * Takes a YUV4MPEG2 stream apart: the header line is split into words, and these give the frame
 * size and the number of chroma bytes to pass over per frame. The reading functions share nothing
 * but the position in the FILE, so calls have to follow the order of the stream: header first,
 * then for every frame its line, its luma and its chroma.
 */
#include "y4m_stream.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

// Blanks in a row, or at either end, give no empty words. read_y4m_header relies on that when it
// looks at the first character of each word.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Halved sides round up, so an odd frame keeps its last column and row: 5 x 3 gives 2 x 3 x 2 = 12
// bytes for 420, 2 x 3 x 3 = 18 for 422 and 30 for 444. With sides up to 2147483647 the largest
// product still fits 64 bits.
Result<std::uint64_t> chroma_bytes(const std::string& colour, long long columns, long long rows) {
    const auto half_columns = std::uint64_t((columns + 1) / 2), half_rows = std::uint64_t((rows + 1) / 2);
    if (colour == "420jpeg" || colour == "420paldv" || colour == "420" || colour == "420mpeg2")
        return 2 * half_columns * half_rows;
    if (colour == "422") return 2 * half_columns * std::uint64_t(rows);
    if (colour == "444") return 2 * std::uint64_t(columns) * std::uint64_t(rows);
    if (colour == "mono") return std::uint64_t(0);
    return Failure{"the colour space C" + colour +
                   " is not supported; only the 8-bit C420jpeg, C420paldv, C420, C420mpeg2, C422, C444 and Cmono are"};
}

}  // namespace

std::optional<std::string> read_line(std::FILE* file, bool& at_end) {
    constexpr std::size_t limit = 65536;
    std::string line;
    at_end = false;
    for (int c; (c = std::fgetc(file)) != '\n';) {
        if (c == EOF) {
            // Tells a stream that ends cleanly between lines from one that breaks off inside a
            // line; both return no line.
            at_end = line.empty();
            return std::nullopt;
        }
        if (line.size() == limit) return std::nullopt;
        line += char(c);
    }
    return line;
}

Result<Y4mFormat> read_y4m_header(std::FILE* file) {
    bool at_end = false;
    const auto line = read_line(file, at_end);
    // The tenth character must be a blank if there is one, so a longer word that merely starts
    // with YUV4MPEG2 is refused.
    if (!line || line->rfind("YUV4MPEG2", 0) != 0 || (line->size() > 9 && (*line)[9] != ' '))
        return Failure{"not a YUV4MPEG2 stream: it does not begin with a 'YUV4MPEG2 ...' header line"};
    Y4mFormat format;
    std::string colour = "420jpeg";  // when the header names none
    const std::vector<std::string> words = words_of(*line);
    // Words with other letters are passed over, and of a repeated one the last counts.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string value = words[i].substr(1);
        if (words[i][0] == 'C') colour = value;
        if (words[i][0] != 'W' && words[i][0] != 'H') continue;
        long long number = 0;
        // At most ten digits reach stoll, which therefore cannot overflow; 9999999999 converts and
        // then fails the range test. A sign is no digit and is refused.
        const bool whole = !value.empty() && value.size() <= 10 &&
                           std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (whole) number = std::stoll(value);
        if (!whole || number < 1 || number > 2147483647)
            return Failure{"the header's " + words[i] + " is no frame " + (words[i][0] == 'W' ? "width" : "height")};
        (words[i][0] == 'W' ? format.columns : format.rows) = number;
    }
    if (format.columns == 0 || format.rows == 0) return Failure{"the header gives no frame width (W) or height (H)"};
    auto chroma = chroma_bytes(colour, format.columns, format.rows);
    if (!chroma) return Failure{chroma.error()};
    format.chroma_bytes = *chroma;
    return format;
}

bool read_exactly(std::FILE* file, std::span<std::uint8_t> destination) {
    return std::fread(destination.data(), 1, destination.size(), file) == destination.size();
}

bool skip_bytes(std::FILE* file, std::uint64_t count) {
    // Skipping by reading also works where the input cannot seek, such as a pipe. 150000 bytes go
    // in parts of 65536, 65536 and 18928.
    std::uint8_t scratch[65536];
    while (count > 0) {
        const std::size_t part = std::size_t(std::min<std::uint64_t>(count, sizeof scratch));
        if (!read_exactly(file, std::span(scratch, part))) return false;
        count -= part;
    }
    return true;
}

bool is_y4m(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".y4m";
}
