// tovtool jpeg and jpeg --decode, run as processes on real files against the
// coder and the decoder they call; libjpeg-turbo's djpeg judges every file
// they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image_metrics.h"
#include "jpeg_code.h"
#include "jpeg_decode.h"
#include "test_support.h"
#include "tovtool_process.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t files_in(const std::string& directory) {
    // The empty braces are the end iterator. Entries are counted without descending into
    // subdirectories, and a missing directory throws instead of counting as empty.
    return std::size_t(std::distance(std::filesystem::directory_iterator(directory), {}));
}

std::string camm200() { return std::string(DATA_DIR) + "/camm200.TOV"; }

// A TOV file's bytes under a given header.
Bytes with_header(const TovHeader& header, const Bytes& pixels) {
    // Nothing checks that the pixels agree with the counts in the header; the caller passes a pair
    // that belongs together.
    Bytes file(header.begin(), header.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// The file must hold at least tov_header_size bytes, as they are copied without a check of its
// length.
TovHeader header_of(const Bytes& tov_file) {
    TovHeader header{};
    std::copy_n(tov_file.begin(), tov_header_size, header.begin());
    return header;
}

// The binary PGM that cjpeg reads.
Bytes pgm_bytes(int columns, int rows, const Bytes& pixels) {
    // The maximum value 255 makes each sample one byte, and the single newline after it ends the
    // header. For 200 x 200 the header takes 15 bytes, so the file has 40015.
    const std::string head = "P5\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n255\n";
    Bytes file(head.begin(), head.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// What tovtool jpeg prints for the coder's results on `pixels`.
std::string expected_report(const Bytes& pixels, int columns, int rows, const JpegResults& coded) {
    // PSNR is infinite when the decoded picture equals the input; the report then says inf without
    // the dB, hence the branch below.
    const double psnr = psnr_db(pixels, coded.decoded);
    return "Size: " + std::to_string(coded.file.size()) + " bytes\nHeaders: " + std::to_string(coded.header_bytes) +
           " bytes (markers and tables; the rest is the entropy-coded data)\nRate: " +
           formatted("%.4f", coded.bits_per_pixel) +
           " bits/pixel (the file's bits / pixels)\nRate counts: file (the file's bits, headers included)\nMSE: " +
           formatted("%.4f", mean_squared_error(pixels, coded.decoded)) + "\nPSNR: " +
           (std::isinf(psnr) ? std::string("inf") : formatted("%.2f", psnr) + " dB") + "\n" +
           ssim_line(pixels, coded.decoded, columns, rows);
}

// One picture to code: `pixels` holds columns x rows bytes, and `name` only labels failures.
struct Input {
    std::string name;
    int columns, rows;
    Bytes pixels;
};

// Whole blocks, partial blocks on both edges, a single pixel and a test image.
std::vector<Input> small_inputs() {
    auto camm = load_tov_image(camm200());
    // The ASSERT macros return without a value, so a function that returns a vector has to use
    // EXPECT.
    EXPECT_TRUE(camm);
    // camm200 has to stay last: one test takes it with back(), another drops it with pop_back().
    // In JPEG's 8 x 8 blocks, 9 x 17 goes one column past a block and one row past two, so 153
    // pixels need 2 x 3 blocks.
    return {{"13 x 5 noise", 13, 5, noise_bytes(13 * 5, 19)},
            {"1 x 1", 1, 1, {200}},
            {"9 x 17 noise", 9, 17, noise_bytes(9 * 17, 4)},
            {"camm200", 200, 200, camm->pixels}};
}

TEST(JpegTool, RefusesWhatItDoesNotTake) {
    TempDir dir;
    // Outputs get a directory of their own, so the copied input beside it does not disturb the
    // count of zero files.
    std::filesystem::create_directory(dir.file("out"));
    write_bytes(dir.file("in.TOV"), read_bytes(camm200()));
    const std::string in = dir.file("in.TOV"), jpg = dir.file("out/x.jpg"), tov = dir.file("out/x.TOV");
    // `message` is the text expected right after "tovtool jpeg: ", whole or only its beginning.
    // `status` is 2 for refused arguments and 1 for a file that cannot be read.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // In the row where --quality has no number, the option takes the input's path as its value, so
    // the complaint is about the number and not about a missing file. The --optimize row shows
    // that only the spelling --optimise is known.
    const Case cases[] = {
        {{"--quality", "0", in, jpg}, 2, "--quality must be a whole number from 1 to 100, not '0'"},
        {{"--quality", "101", in, jpg}, 2, "--quality must be a whole number from 1 to 100, not '101'"},
        {{"--quality", "7.5", in, jpg}, 2, "--quality must be a whole number from 1 to 100, not '7.5'"},
        {{"--quality", in, jpg}, 2, "--quality must be a whole number"},
        {{"--optimize", in, jpg}, 2, "unknown option --optimize"},
        {{in}, 2, "expected IN.TOV and OUT.jpg, then DECODED.TOV and ERROR.TOV if wanted"},
        {{in, jpg, tov, dir.file("out/e.TOV"), dir.file("out/f.TOV")}, 2, "expected IN.TOV and OUT.jpg"},
        {{"--decode", jpg}, 2, "expected IN.jpg and OUT.TOV after --decode"},
        {{"--decode", "--quality", "50", jpg, tov}, 2, "--quality belongs to encoding, not to --decode"},
        {{"--decode", "--optimise", jpg, tov}, 2, "--optimise belongs to encoding, not to --decode"},
        {{dir.file("missing.TOV"), jpg}, 1, dir.file("missing.TOV") + ": cannot open it: No such file or directory"},
        {{"--decode", dir.file("missing.jpg"), tov}, 1,
         dir.file("missing.jpg") + ": cannot open it: No such file or directory"},
        {{"--decode", dir.file("out"), tov}, 1, dir.file("out") + ": it is a directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"jpeg"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, c.status) << c.message;
        EXPECT_NE(result.err.find("tovtool jpeg: " + c.message), std::string::npos) << result.err;
        // This holds for the last case too, where the directory itself is given as the input: it
        // must still be empty afterwards.
        EXPECT_EQ(files_in(dir.file("out")), 0u) << "nothing is written: " << c.message;
    }
}

// The file is the coder's, byte for byte; the pictures are the coder's under
// the input's header (not all zeros here); the figures are those of jpeg_code.
TEST(JpegTool, WritesTheCodersFileAndPictures) {
    TempDir dir;
    // `words` go on the command line; `options` are what they must amount to when the coder is
    // called directly.
    struct Options {
        std::vector<std::string> words;
        JpegOptions options;
    };
    // The row without words pins the defaults, quality 75 and no optimised tables. The two rows
    // with both options give them in opposite orders, which must make no difference.
    const Options settings[] = {{{}, {75, false}},
                                {{"--quality", "30", "--optimise"}, {30, true}},
                                {{"--quality", "100"}, {100, false}},
                                {{"--optimise", "--quality", "1"}, {1, true}}};
    for (const Input& input : small_inputs()) {
        write_bytes(dir.file("in.TOV"), tov_bytes(input.columns, input.rows, input.pixels, 7));
        // Taken from the file once per input, since every setting below reads the same in.TOV.
        const TovHeader header = header_of(read_bytes(dir.file("in.TOV")));
        for (const Options& setting : settings) {
            SCOPED_TRACE(input.name + ", Q " + std::to_string(setting.options.quality) +
                         (setting.options.optimised_tables ? " optimised" : ""));
            // The coder runs in this process with the same pixels and options, and its result is
            // the reference for all three files and for the report.
            auto expected = jpeg_code(GreyView{input.pixels, input.columns, input.rows}, setting.options);
            ASSERT_TRUE(expected) << expected.error();
            std::vector<std::string> arguments = {"jpeg"};
            arguments.insert(arguments.end(), setting.words.begin(), setting.words.end());
            // The order is the tool's own: input, JPEG, decoded picture, error picture. The names
            // are the same for each setting, so every run after the first has to replace the files
            // of the one before.
            for (const char* name : {"in.TOV", "x.jpg", "d.TOV", "e.TOV"}) arguments.push_back(dir.file(name));
            auto result = tovtool(arguments);
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(read_bytes(dir.file("x.jpg")), expected->file);
            EXPECT_EQ(read_bytes(dir.file("d.TOV")), with_header(header, expected->decoded));
            EXPECT_EQ(read_bytes(dir.file("e.TOV")), with_header(header, expected->error));
            EXPECT_EQ(result.out, expected_report(input.pixels, input.columns, input.rows, *expected));
            EXPECT_TRUE(result.err.empty()) << result.err;
        }
    }
}

// Only the files named are written, and the figures do not depend on them.
TEST(JpegTool, WritesOnlyThePicturesAskedFor) {
    TempDir dir;
    auto camm = load_tov_image(camm200());
    ASSERT_TRUE(camm);
    // Quality 75 and plain tables, because the runs below give no options.
    auto expected = jpeg_code({camm->pixels, 200, 200}, {75, false});
    ASSERT_TRUE(expected);
    const std::vector<std::string> names = {"x.jpg", "d.TOV"};
    // The first round names x.jpg alone, the second x.jpg and d.TOV. Files are positional, so the
    // decoded picture cannot be asked for without the JPEG.
    for (std::size_t count = 1; count <= names.size(); ++count) {
        // Without this, files of the previous round would be counted in this one.
        std::filesystem::remove_all(dir.file("out"));
        std::filesystem::create_directory(dir.file("out"));
        std::vector<std::string> arguments = {"jpeg", camm200()};
        for (std::size_t k = 0; k < count; ++k) arguments.push_back(dir.file("out/" + names[k]));
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(files_in(dir.file("out")), count);
        // The same text is expected in both rounds, so MSE and PSNR are printed even when no
        // decoded picture is written.
        EXPECT_EQ(result.out, expected_report(camm->pixels, 200, 200, *expected));
        EXPECT_EQ(read_bytes(dir.file("out/x.jpg")), expected->file);
    }
}

// Our own files come back as the picture the encoder's run showed, another
// encoder's (restart markers, optimised tables) as our decoder reads it;
// either under a header that is zero apart from the counts.
TEST(JpegTool, DecodeWritesOurDecodersPicture) {
    TempDir dir;
    const std::vector<Input> inputs = small_inputs();
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        write_bytes(dir.file("in.TOV"), tov_bytes(input.columns, input.rows, input.pixels, 7));
        // The encoder's run also writes its decoded picture, d.TOV, which is the reference for the
        // separate decoding below.
        ASSERT_EQ(tovtool({"jpeg", "--quality", "50", dir.file("in.TOV"), dir.file("x.jpg"), dir.file("d.TOV")}).status,
                  0);
        auto decoded = tovtool({"jpeg", "--decode", dir.file("x.jpg"), dir.file("r.TOV")});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        // Unlike encoding, a successful --decode prints no report at all.
        EXPECT_TRUE(decoded.out.empty() && decoded.err.empty()) << decoded.out << decoded.err;
        const Bytes coded = read_bytes(dir.file("d.TOV"));
        // d.TOV carries the input's header, filled with 7s, while r.TOV gets a fresh one from the
        // picture's size. So only the pixels are taken over, and the expected file is built from
        // them under the new header.
        const Bytes pixels(coded.begin() + std::ptrdiff_t(tov_header_size), coded.end());
        EXPECT_EQ(read_bytes(dir.file("r.TOV")), with_header(tov_header_for({input.columns, input.rows}), pixels));
    }
    // The skip comes after the loop and leaves the test at this point, so our own files have been
    // checked even where cjpeg is absent.
    if (std::string(CJPEG_PATH).empty()) GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    const Input& camm = inputs.back();
    write_bytes(dir.file("camm.pgm"), pgm_bytes(camm.columns, camm.rows, camm.pixels));
    // The option -restart 1 sets a restart interval of one row of blocks; the 200 rows of a grey
    // picture make 25 such rows, with a marker between each two.
    auto made = run_process({CJPEG_PATH, "-grayscale", "-optimize", "-restart", "1", "-quality", "60", "-outfile",
                             dir.file("c.jpg"), dir.file("camm.pgm")});
    ASSERT_EQ(made.status, 0) << made.err;
    auto decoded = tovtool({"jpeg", "--decode", dir.file("c.jpg"), dir.file("c.TOV")});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // The reference is our decoder called directly, not the pixels that went into cjpeg, as the
    // coding at quality 60 loses some detail.
    auto expected = jpeg_decode(read_bytes(dir.file("c.jpg")));
    ASSERT_TRUE(expected) << expected.error();
    EXPECT_EQ(read_bytes(dir.file("c.TOV")), with_header(tov_header_for({200, 200}), expected->pixels));
}

// A file the decoder refuses: its own message after the path, status 1, and
// no output.
TEST(JpegTool, DecodeRefusesWhatOurDecoderRefuses) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    // The good file is kept outside `out`, which has to stay empty for the counts below.
    ASSERT_EQ(tovtool({"jpeg", camm200(), dir.file("good.jpg")}).status, 0);
    const Bytes good = read_bytes(dir.file("good.jpg"));
    // Nothing at all, a file of another format, and a JPEG cut off in the middle of its bytes.
    std::vector<std::pair<std::string, Bytes>> files = {
        {"empty.jpg", {}},
        {"tov.jpg", read_bytes(camm200())},
        {"half.jpg", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
    };
    // There is no skip here: without cjpeg the progressive file is left out and the other three
    // are still tried.
    if (!std::string(CJPEG_PATH).empty()) {
        auto camm = load_tov_image(camm200());
        ASSERT_TRUE(camm);
        write_bytes(dir.file("camm.pgm"), pgm_bytes(200, 200, camm->pixels));
        ASSERT_EQ(run_process({CJPEG_PATH, "-grayscale", "-progressive", "-outfile", dir.file("p.jpg"),
                               dir.file("camm.pgm")})
                      .status,
                  0);
        files.push_back({"progressive.jpg", read_bytes(dir.file("p.jpg"))});
    }
    for (const auto& [name, bytes] : files) {
        // Our decoder is asked first, and its own words become the expected message. The assertion
        // must come before refusal.error() is used, since there is an error to read only after a
        // refusal.
        auto refusal = jpeg_decode(bytes);
        ASSERT_FALSE(refusal) << name;
        write_bytes(dir.file(name), bytes);
        auto result = tovtool({"jpeg", "--decode", dir.file(name), dir.file("out/r.TOV")});
        EXPECT_EQ(result.status, 1) << name;
        // Compared as a whole, so stderr holds this one line and nothing else.
        EXPECT_EQ(result.err, "tovtool jpeg: " + dir.file(name) + ": " + refusal.error() + "\n");
        EXPECT_EQ(files_in(dir.file("out")), 0u) << name;
    }
}

// A file that does not fit (each may hold 300 bytes here) is removed again,
// and nothing after it is written.
TEST(JpegTool, AFailedWriteLeavesNoHalfWrittenFile) {
    TempDir dir;
    // Called through run_process because the limits have to be passed. The two values are the file
    // size in bytes and the timeout in milliseconds; the address space stays unlimited.
    auto encoded = run_process({TOVTOOL_PATH, "jpeg", camm200(), dir.file("x.jpg"), dir.file("d.TOV")}, {},
                               ProcessLimits{300, 60000});
    EXPECT_EQ(encoded.status, 1);
    // This is the system's text for EFBIG, which a write past the size limit returns once SIGXFSZ
    // is ignored. The JPEG is the first file to fail, so the message names it and not d.TOV.
    EXPECT_NE(encoded.err.find(dir.file("x.jpg") + ": cannot write it: File too large"), std::string::npos)
        << encoded.err;
    // Zero covers both halves of the rule: x.jpg was removed and d.TOV was never begun.
    EXPECT_EQ(files_in(dir.path()), 0u);

    ASSERT_EQ(tovtool({"jpeg", "--quality", "5", camm200(), dir.file("small.jpg")}).status, 0);
    // The JPEG itself would fit under the 3000 bytes allowed below, while the decoded picture,
    // with 200 x 200 = 40000 pixel bytes, cannot.
    ASSERT_LT(read_bytes(dir.file("small.jpg")).size(), 3000u);
    auto decoded = run_process({TOVTOOL_PATH, "jpeg", "--decode", dir.file("small.jpg"), dir.file("r.TOV")}, {},
                               ProcessLimits{3000, 60000});
    EXPECT_EQ(decoded.status, 1);
    EXPECT_NE(decoded.err.find(dir.file("r.TOV") + ": cannot write it: File too large"), std::string::npos)
        << decoded.err;
    // The directory cannot be counted here, because small.jpg rightly stays in it.
    EXPECT_FALSE(file_exists(dir.file("r.TOV")));
}

// libjpeg-turbo reads every file tovtool jpeg writes, quietly, at its size:
// every test image at low, middle and top qualities with both kinds of
// tables, and the awkward small sizes.
TEST(JpegTool, DjpegReadsEveryFileWithoutAWarning) {
    // Without djpeg nothing in this test can be judged, so it is skipped before any work is done.
    if (std::string(DJPEG_PATH).empty()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    TempDir dir;
    std::vector<Input> inputs = small_inputs();
    inputs.pop_back();  // camm200 is among the test images below
    for (const char* name : {"camm200", "zone200", "lena200", "clown200", "baboon"}) {
        auto image = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        ASSERT_TRUE(image) << name;
        // Sizes come from each file, so an image need not be 200 x 200.
        inputs.push_back({name, image->size.columns, image->size.rows, image->pixels});
    }
    for (const Input& input : inputs) {
        write_bytes(dir.file("in.TOV"), tov_bytes(input.columns, input.rows, input.pixels));
        // Three small inputs and five images, at six qualities with two kinds of tables, make 8 x
        // 6 x 2 = 96 files.
        for (const char* quality : {"1", "5", "50", "75", "95", "100"})
            for (bool optimise : {false, true}) {
                SCOPED_TRACE(input.name + ", Q " + quality + (optimise ? " optimised" : ""));
                std::vector<std::string> arguments = {"jpeg", "--quality", quality};
                if (optimise) arguments.push_back("--optimise");
                arguments.push_back(dir.file("in.TOV"));
                arguments.push_back(dir.file("x.jpg"));
                ASSERT_EQ(tovtool(arguments).status, 0);
                // For a grey JPEG, -pnm gives a binary PGM, whose header and length are checked
                // below.
                auto read = run_process({DJPEG_PATH, "-pnm", "-outfile", dir.file("x.pgm"), dir.file("x.jpg")});
                EXPECT_EQ(read.status, 0);
                // djpeg reports damaged data on stderr and may still write a picture, so an output
                // file alone would prove little.
                EXPECT_EQ(read.err, "") << "djpeg warns";
                const std::string head =
                    "P5\n" + std::to_string(input.columns) + " " + std::to_string(input.rows) + "\n255\n";
                // One byte per pixel after the header. Only the size and the header are compared,
                // not the pixel values.
                EXPECT_EQ(read_bytes(dir.file("x.pgm")).size(), head.size() + input.pixels.size());
                // Searching backwards from position 0 can match only at the very start, so this
                // asks whether the file begins with the header.
                EXPECT_EQ(read_text(dir.file("x.pgm")).rfind(head, 0), 0u);
            }
    }
}

}  // namespace
