// Damaged and unsupported JPEG files, each with a part of the message the
// decoder must give for it: for the decoder's own tests, for the fuzz
// target's seeds and for the programs that read JPEG files, run as processes.
//
// They are all made from one small good file (16 x 8 pixels, two blocks, a
// restart marker between them, APP0 and COM segments), so that each case
// differs from a file that decodes in exactly the way its name says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BadJpeg {
    std::string name;                  // what is wrong, in a few words
    std::vector<std::uint8_t> bytes;   // the whole file
    std::string message;               // a part of the decoder's failure text
};

// A marker segment: FF, the marker, the 16-bit length (content + 2), the content.
std::vector<std::uint8_t> jpeg_segment(std::uint8_t marker, const std::vector<std::uint8_t>& content);

// The good file the bad ones are made from; it decodes to 16 x 8 pixels.
std::vector<std::uint8_t> good_jpeg_file();

// Every bad file: the good one cut before and after each of its markers,
// broken Huffman tables, a length past the end, the kinds of JPEG the decoder
// does not read (progressive, arithmetic, lossless, hierarchical, colour,
// 12-bit, zero rows, over 32767), bad scan fields, codes not in the table,
// coded data that end early and a bad restart marker.
const std::vector<BadJpeg>& bad_jpeg_files();
