// The marker segments of a JPEG file up to its scan (T.81 Annex B), read
// into what the entropy decoder needs: the frame, the scan, the tables they
// use and where the coded data begin. Only what the decoder can decode is
// taken; everything else is refused with a message that names what the file
// holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "jpeg_huffman_decoder.h"
#include "result.h"

struct JpegHeaders {
    int columns = 0, rows = 0;
    int restart_interval = 0;                   // blocks between restart markers; 0: none
    std::array<std::uint16_t, 64> quantiser{};  // the component's table, zigzag order
    JpegHuffmanSpec dc, ac;                         // the scan's tables
    std::size_t coded_data = 0;                 // offset of the first byte after the SOS segment
};

// The name of a marker (the byte after 0xFF) for messages: "SOF2", "DHT",
// "APP1", "RST3", or "0xFFnn" for the rest.
std::string jpeg_marker_name(std::uint8_t marker);

// Reads from SOI to the end of the SOS segment. Never reads past the span.
Result<JpegHeaders> read_jpeg_headers(std::span<const std::uint8_t> file);
