// PGM and PPM import by our own reader: the greys Qt's reader gave, for every
// kind and maximum, and damaged files refused by every way in.
#include <gtest/gtest.h>

#include "picture_oracle.h"
#include "test_support.h"

namespace {

// The digit behind the P and the largest sample value. The digits used here are 2 and 3 for text,
// 5 and 6 for binary, with 3 and 6 in colour.
struct PnmKind {
    char type;
    int most;
};

std::vector<std::uint8_t> encode_pnm(PnmKind kind, int columns, int rows) {
    const bool colour = kind.type == '3' || kind.type == '6', text = kind.type <= '3';
    std::string head = std::string("P") + kind.type + "\n# a comment\n" + std::to_string(columns) + " " +
                       std::to_string(rows) + "\n" + std::to_string(kind.most) + "\n";
    std::vector<std::uint8_t> file(head.begin(), head.end());
    const std::size_t samples = std::size_t(columns) * rows * (colour ? 3 : 1);
    const auto noise = noise_bytes(2 * samples, 3);
    for (std::size_t i = 0; i < samples; ++i) {
        // Two noise bytes make a 16-bit number, brought into 0 to most: 0xABCD is 43981, which
        // gives 46 for a maximum of 100. A maximum of 65535 leaves it unchanged.
        const unsigned value = ((unsigned(noise[2 * i]) << 8) | noise[2 * i + 1]) % unsigned(kind.most + 1);
        if (text) {
            // A line ends after every 17th number, so line ends do not follow the picture's rows.
            const std::string number = std::to_string(value) + (i % 17 == 16 ? "\n" : " ");
            file.insert(file.end(), number.begin(), number.end());
        } else {
            // Above 255 a sample takes two bytes, high byte first: 1000 is written as 0x03, 0xE8.
            if (kind.most > 255) file.push_back(std::uint8_t(value >> 8));
            file.push_back(std::uint8_t(value));
        }
    }
    return file;
}

TEST(PnmImport, EveryKindGivesTheGreysQtGave) {
    TempDir dir;
    for (PnmKind kind : {PnmKind{'5', 255}, {'5', 1}, {'5', 7}, {'5', 100}, {'5', 1000}, {'5', 65535}, {'2', 255},
                         {'2', 15}, {'2', 100}, {'2', 1000}, {'6', 255}, {'6', 31}, {'6', 4000}, {'3', 255}, {'3', 9}, {'3', 100}, {'3', 1000}}) {
        SCOPED_TRACE(std::string("P") + kind.type + " " + std::to_string(kind.most));
        // Colour files get this name too, so their kind has to be told from the content.
        const std::string path = dir.file("whole.pgm");
        write_bytes(path, encode_pnm(kind, 61, 43));
        expect_same_greys(path);
    }
}

TEST(PnmImport, DamagedFilesAreRefusedByEveryWayIn) {
    const auto binary = encode_pnm({'5', 255}, 40, 30), text = encode_pnm({'2', 255}, 40, 30);
    auto above = encode_pnm({'2', 99}, 4, 3);
    above.insert(above.end(), {'1', '0', '0', '\n'});
    // Added at the end, 100 would be the 13th number of a 4 x 3 picture, past its last pixel.
    // Removing the six bytes before it, at least two numbers' worth, moves it among the twelve
    // that are read.
    above.erase(above.begin() + long(above.size()) - 10, above.end() - 4);
    const std::string head = "P5\n32767 32767\n255\n";
    std::vector<std::uint8_t> lying(head.begin(), head.end());
    lying.resize(1024, 7);
    // A file too short for its claimed pixels fails on its length alone; the text that lacks four
    // bytes is still long enough and must fail while its numbers are read.
    const DamagedFile files[] = {
        {"binary cut by one byte", {binary.begin(), binary.end() - 1}, "can hold"},
        {"binary cut halfway", {binary.begin(), binary.begin() + long(binary.size() / 2)}, "can hold"},
        {"text cut halfway", {text.begin(), text.begin() + long(text.size() / 2)}, "can hold"},
        {"text cut at its last number", {text.begin(), text.end() - 4}, "ends before its last pixel"},
        {"a sample above the maximum", {above}, "above the maximum of 99"},
        {"32767 x 32767 on 1 KB", lying, "the header claims 32767 x 32767 pixels"},
    };
    for (const DamagedFile& damaged : files) expect_refused_everywhere(damaged, "damaged.pgm");
}

}  // namespace
