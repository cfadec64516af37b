// JPEG import: whole files read with the greys Qt's reader gave them, EXIF
// orientations as Qt's auto-transform turns them, and damaged files refused
// by every way in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include "bad_jpeg_files.h"
#include "picture_io.h"
#include "picture_oracle.h"
#include "test_support.h"

namespace {

// One kind of JPEG to encode. The table below fills it by position, and what an entry leaves out
// keeps its default, such as 2 x 2 sampling of the first component, which halves the colour both
// ways when the others have 1 x 1.
struct JpegKind {
    const char* name;
    int components;
    J_COLOR_SPACE in, stored;
    bool progressive = false, arithmetic = false, adobe = false;
    int restart_rows = 0;
    int h_factor = 2, v_factor = 2;  // of the first component
};

// A slope with noise of 0 to 31 on top: at x = 10, y = 4, c = 1 the slope is (50 + 12 + 60) / 2 =
// 61, so the sample lies from 61 to 92. Sums above 255 wrap.
std::vector<std::uint8_t> sample_pixels(int columns, int rows, int components) {
    auto noise = noise_bytes(std::size_t(columns) * rows * components, 5);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            for (int c = 0; c < components; ++c) {
                auto& v = noise[(std::size_t(y) * columns + x) * components + c];
                v = std::uint8_t((x * 5 + y * 3 + c * 60) / 2 + v / 8);
            }
    return noise;
}

std::vector<std::uint8_t> encode_jpeg(const JpegKind& kind, int columns, int rows) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // libjpeg allocates the buffer, as it is given none. The pointer and size are final only after
    // jpeg_finish_compress, so the bytes are copied after that and the buffer is freed here.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(columns);
    info.image_height = JDIMENSION(rows);
    info.input_components = kind.components;
    info.in_color_space = kind.in;
    jpeg_set_defaults(&info);
    // This call fills in the component table and picks the Adobe marker itself, so the sampling
    // factors and the marker flag must be set after it or they would be overwritten.
    jpeg_set_colorspace(&info, kind.stored);
    jpeg_set_quality(&info, 85, TRUE);
    info.comp_info[0].h_samp_factor = kind.h_factor;
    info.comp_info[0].v_samp_factor = kind.v_factor;
    if (kind.progressive) jpeg_simple_progression(&info);
    info.arith_code = kind.arithmetic ? TRUE : FALSE;
    info.restart_in_rows = kind.restart_rows;
    // Without the marker a decoder takes four components for CMYK, so YCCK needs it. RGB stored as
    // RGB goes without and is known by its component ids.
    info.write_Adobe_marker = kind.adobe ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    const auto pixels = sample_pixels(columns, rows, kind.components);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(pixels.data() + std::size_t(info.next_scanline) * columns * kind.components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The tests below pick entries by index (0 grey, 3 restarts, 5 progressive), so a new kind belongs
// at the end.
const JpegKind whole_kinds[] = {
    {"grey", 1, JCS_GRAYSCALE, JCS_GRAYSCALE},
    {"colour 4:2:0", 3, JCS_RGB, JCS_YCbCr},
    {"colour 4:4:4", 3, JCS_RGB, JCS_YCbCr, false, false, false, 0, 1, 1},
    {"colour 4:2:2 with restarts", 3, JCS_RGB, JCS_YCbCr, false, false, false, 1, 2, 1},
    {"RGB stored as RGB", 3, JCS_RGB, JCS_RGB, false, false, false, 0, 1, 1},
    {"progressive colour", 3, JCS_RGB, JCS_YCbCr, true},
    {"progressive grey", 1, JCS_GRAYSCALE, JCS_GRAYSCALE, true},
    {"arithmetic colour", 3, JCS_RGB, JCS_YCbCr, false, true},
    {"Adobe CMYK", 4, JCS_CMYK, JCS_CMYK, false, false, true, 0, 1, 1},
    {"Adobe YCCK", 4, JCS_CMYK, JCS_YCCK, false, false, true},
};

TEST(JpegImport, WholeFilesGiveTheGreysQtGave) {
    TempDir dir;
    for (const JpegKind& kind : whole_kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = dir.file("whole.jpg");
        // Neither 53 nor 37 is a multiple of 8, so the blocks at the right and bottom edges are
        // only partly filled by the picture.
        write_bytes(path, encode_jpeg(kind, 53, 37));
        expect_same_greys(path);
    }
    for (const char* picture : {"text.png"}) expect_same_greys(std::string(DATA_DIR) + "/extra/" + picture);
}

// An APP1 segment holding a little-endian TIFF IFD0 with one Orientation entry.
std::vector<std::uint8_t> with_orientation(std::vector<std::uint8_t> jpeg, int orientation) {
    const std::vector<std::uint8_t> content = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                               1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                               std::uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
    auto segment = jpeg_segment(0xE1, content);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

TEST(JpegImport, EveryExifOrientationStandsAsQtTurnsIt) {
    TempDir dir;
    const auto grey = encode_jpeg(whole_kinds[0], 21, 13);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string path = dir.file("turned.jpg");
        write_bytes(path, with_orientation(grey, orientation));
        expect_same_greys(path, true);
        auto read = read_grey_picture(path);
        ASSERT_TRUE(read);
        // Orientations 5 to 8 swap the sides: 21 x 13 becomes 13 columns wide.
        EXPECT_EQ(read->size.columns, orientation >= 5 ? 13 : 21);
    }
}

// Gives the index of the 0xFF byte, or npos. Callers use the result unchecked, so the marker must
// be in the file.
std::size_t find_marker(const std::vector<std::uint8_t>& bytes, std::uint8_t marker, std::size_t from = 0) {
    for (std::size_t i = from; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) return i;
    return std::string::npos;
}

std::vector<DamagedFile> damaged_files() {
    const auto colour = encode_jpeg(whole_kinds[3], 64, 48);  // a restart marker every MCU row
    const auto progressive = encode_jpeg(whole_kinds[5], 64, 48);
    const std::size_t scan = find_marker(colour, 0xDA), end = colour.size();
    std::vector<DamagedFile> files;
    for (double at : {0.3, 0.5, 0.8, 0.99}) {
        // The share is counted from the scan header on, so the headers stay whole: with the scan
        // at 600 and the end at 2600, 0.5 cuts at 1600.
        const std::size_t cut = scan + std::size_t(double(end - scan) * at);
        files.push_back({"cut at " + std::to_string(int(at * 100)) + "%",
                         std::vector<std::uint8_t>(colour.begin(), colour.begin() + long(cut)), "damaged"});
    }
    files.push_back({"cut in the header", std::vector<std::uint8_t>(colour.begin(), colour.begin() + long(scan) - 3),
                     "damaged"});
    // A progressive file spreads the picture over several scans, so a decoder could still show a
    // coarse picture from the first ones; it must be refused all the same.
    files.push_back({"progressive cut halfway",
                     std::vector<std::uint8_t>(progressive.begin(), progressive.begin() + long(progressive.size() / 2)),
                     "damaged"});
    auto flipped = colour;
    // Starting 40 bytes in passes the scan header. A 0xFF and the byte after it are left alone, so
    // the restart markers and stuffed zeros already there survive.
    for (std::size_t i = scan + 40; i < end - 40; i += 97)
        if (flipped[i] != 0xFF && flipped[i - 1] != 0xFF) flipped[i] ^= 0x10;
    files.push_back({"flipped bits in the scan", flipped, "damaged"});
    auto reversed = colour;
    // 48 rows in MCU rows of 8 give five restart markers, 0xD0 to 0xD4. Swapping the first two
    // leaves the coded data and the length as they were; only the sequence is wrong.
    const std::size_t first = find_marker(reversed, 0xD0), second = find_marker(reversed, 0xD1);
    std::swap(reversed[first + 1], reversed[second + 1]);
    files.push_back({"restart markers swapped", reversed, "damaged"});
    // 32767 x 32767 claimed by the frame header of a file of a few KB.
    auto lying = colour;
    // From the marker on, the height stands at bytes 5 and 6 and the width at 7 and 8, high byte
    // first: 0x7FFF is 32767.
    const std::size_t frame = find_marker(lying, 0xC0);
    lying[frame + 5] = lying[frame + 7] = 0x7F;
    lying[frame + 6] = lying[frame + 8] = 0xFF;
    files.push_back({"32767 x 32767 on a few KB", lying, "the header claims 32767 x 32767 pixels"});
    // The cases are chosen by words in their names, so renaming one can drop it from this test
    // without a failure.
    for (const BadJpeg& bad : bad_jpeg_files())
        if (bad.name.find("end") != std::string::npos || bad.name.find("restart") != std::string::npos)
            files.push_back({"small file: " + bad.name, bad.bytes, "damaged"});
    return files;
}

TEST(JpegImport, DamagedFilesAreRefusedByEveryWayIn) {
    for (const DamagedFile& damaged : damaged_files()) expect_refused_everywhere(damaged, "damaged.jpg");
}

}  // namespace
