#include "picture_header.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "input_file.h"
#include "tov_file.h"

namespace {

constexpr long long beyond_every_limit = 1'000'000'000'000LL;

std::optional<DeclaredSize> png_size(std::FILE* file) {
    // The signature, then the IHDR chunk: length, type, width and height, big-endian.
    unsigned char head[24];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return std::nullopt;
    if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
    auto big_endian = [&](int at) {
        return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
               (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
    };
    return DeclaredSize{big_endian(16), big_endian(20)};
}

// One decimal count of a PNM header, after white space and '#' comments.
std::optional<long long> pnm_count(std::FILE* file) {
    int c = std::fgetc(file);
    for (;;) {
        if (c == '#') {
            while (c != '\n' && c != '\r' && c != EOF) c = std::fgetc(file);
        } else if (c != EOF && std::isspace(c)) {
            c = std::fgetc(file);
        } else {
            break;
        }
    }
    if (c == EOF || !std::isdigit(c)) return std::nullopt;
    long long value = 0;
    for (; c != EOF && std::isdigit(c); c = std::fgetc(file))
        value = value >= beyond_every_limit ? beyond_every_limit : value * 10 + (c - '0');
    return value;
}

std::optional<DeclaredSize> pnm_size(std::FILE* file) {
    const int p = std::fgetc(file), kind = std::fgetc(file);
    if (p != 'P' || kind < '1' || kind > '6') return std::nullopt;
    const auto columns = pnm_count(file);
    const auto rows = columns ? pnm_count(file) : std::nullopt;
    if (!rows) return std::nullopt;
    return DeclaredSize{*columns, *rows};
}

}  // namespace

std::optional<DeclaredSize> declared_picture_size(const std::string& path) {
    // Opened as the reader will open it: what is no regular file is left to
    // the reader's refusal, and a FIFO never makes this wait.
    auto input = open_input_file(path);
    if (!input) return std::nullopt;
    FileStream file = std::move(input->stream);
    const int first = std::fgetc(file.get());
    std::rewind(file.get());
    return first == 'P' ? pnm_size(file.get()) : png_size(file.get());
}
