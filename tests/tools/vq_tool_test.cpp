// tovtool vq and tovtool rd --technique vq, run as processes on real files
// against the coder they call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "image_metrics.h"
#include "test_support.h"
#include "tovtool_process.h"
#include "tov_file.h"
#include "vq.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The order matters: `plant_test_images` names its pictures by index and the rd test picks them by
// index, so `tests[2]` is the picture stored as lena200. Reordering the names without those
// indices would make the expected training sets wrong.
const char* const test_image_names[] = {"camm200", "zone200", "lena200", "clown200", "baboon"};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts the entries directly inside the directory, subdirectories included but not entered; the
// `{}` is the end iterator. The iterator throws when the directory does not exist, so the tests
// create "out" before they count in it.
std::size_t files_in(const std::string& directory) {
    return std::size_t(std::distance(std::filesystem::directory_iterator(directory), {}));
}

// A file's bytes: the header of `header_file` (its first 512 bytes), then the pixels.
Bytes under_header(const Bytes& header_file, const Bytes& pixels) {
    // `header_file` must hold at least `tov_header_size` bytes, since the copy does not check.
    // Whatever follows its header is ignored, so a whole input file can be passed as it was read.
    Bytes file(tov_header_size + pixels.size());
    std::copy_n(header_file.begin(), tov_header_size, file.begin());
    std::copy(pixels.begin(), pixels.end(), file.begin() + std::ptrdiff_t(tov_header_size));
    return file;
}

// A picture of blocks that repeat with a little noise, so that LBG has
// clusters to find.
Bytes patterned(int columns, int rows, std::uint32_t seed) {
    const Bytes noise = noise_bytes(std::size_t(columns * rows), seed);
    Bytes pixels(noise.size());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const std::size_t i = std::size_t(y * columns + x);
            // Cells 3 wide and 2 high take the levels 0, 60, 120 and 180, and the noise adds 0 to
            // 15. The largest value is 180 + 15 = 195, so the byte never wraps and the four levels
            // never overlap. At x = 7, y = 5 the cell is (2 + 2) % 4 = 0, a value from 0 to 15.
            pixels[i] = std::uint8_t(((x / 3 + y / 2) % 4) * 60 + noise[i] % 16);
        }
    return pixels;
}

// Pixels are stored row by row, and `pixels` must hold `columns * rows` bytes for the view to
// describe the picture.
struct Picture {
    Bytes pixels;
    int columns = 0, rows = 0;
    GreyView view() const { return {pixels, columns, rows}; }
};

// The vectors of the pictures, image after image, as the coder assembles them.
Bytes vectors_of(const std::vector<const Picture*>& pictures, int block) {
    // The views keep the order of the list and do not drop duplicates, so a picture listed twice
    // gives its vectors twice. The training test relies on this for the list that names b.TOV at
    // both ends.
    std::vector<GreyView> views;
    for (const Picture* picture : pictures) views.push_back(picture->view());
    return vq_vectors(views, block);
}

// The figures printed before the training table, as tovtool vq prints them.
// A codebook trained on the image is sent with it: a line for the rate with it.
std::string figures_of(const Picture& input, const VqResults& coded, int block, int bits) {
    // The figures are computed again from the input and the decoded pixels instead of being read
    // from the coder, so the printed MSE and PSNR are checked against the picture itself.
    const double mse = mean_squared_error(input.pixels, coded.decoded);
    const double psnr = psnr_db(input.pixels, coded.decoded);
    // Empty when the codebook came from other files, so the line must then be absent from the
    // output. Otherwise the size is worked out here: 6 bits and 4 x 4 blocks give "64 x 16 bytes".
    const std::string with_codebook =
        coded.codebook_sent ? "Rate with the codebook: " + formatted("%.4f", coded.sent_bits_per_pixel()) +
                                  " bits/pixel (trained on the image, it is sent with the indices: " +
                                  std::to_string(1 << bits) + " x " + std::to_string(block * block) + " bytes, " +
                                  formatted("%.4f", coded.codebook_bits_per_pixel) + " bits/pixel more)\n"
                            : "";
    // An exact coding has an infinite PSNR, printed as "inf" without the unit. The callers require
    // the output to begin with this whole text, so its spacing, line order and line ends all
    // count.
    return "MSE: " + formatted("%.4f", mse) + "\nPSNR: " +
           (std::isinf(psnr) ? std::string("inf") : formatted("%.2f", psnr) + " dB") + "\n" +
           ssim_line(input.pixels, coded.decoded, input.columns, input.rows) + "Rate: " +
           formatted("%.4f", coded.bits_per_pixel) + " bits/pixel (blocks x b / pixels)\n" + with_codebook +
           "Rate counts: fixed (code words of one length)\nIndex entropy: " +
           formatted("%.4f", coded.index_entropy) + " bits, " + formatted("%.4f", coded.entropy_bits_per_pixel) +
           " bits/pixel in place of b\n";
}

// The printed training table holds the coder's figures, size for size.
void expect_training_of(const std::string& out, const VqTraining& training, double components) {
    const std::string heading = " size  passes  reseeded          distortion  per pixel\n";
    const std::size_t start = out.find(heading);
    ASSERT_NE(start, std::string::npos) << out;
    std::istringstream lines(out.substr(start + heading.size()));
    std::string line;
    std::size_t k = 0;
    for (; std::getline(lines, line); ++k) {
        // Stops before `training.sizes[k]` could be read past its end when more lines are printed
        // than the coder has sizes. An ASSERT here leaves only this function; the calling test
        // goes on.
        ASSERT_LT(k, training.sizes.size()) << line;
        const VqSizeFigures& size = training.sizes[k];
        std::istringstream fields(line);
        int printed_size = 0, passes = 0, reseeded = 0;
        // Kept as text, so that the comparison is on the four printed decimals and not on a parsed
        // number. The extraction skips blanks, so the column widths are not checked.
        std::string distortion, per_pixel;
        fields >> printed_size >> passes >> reseeded >> distortion >> per_pixel;
        EXPECT_EQ(printed_size, size.size) << line;
        EXPECT_EQ(passes, size.passes) << line;
        EXPECT_EQ(reseeded, size.reseeded) << line;
        EXPECT_EQ(distortion, formatted("%.4f", size.distortion)) << line;
        EXPECT_EQ(per_pixel, formatted("%.4f", size.distortion / components)) << line;
    }
    // The loop alone would accept a table that ends early, or one with no rows at all; the count
    // catches both.
    EXPECT_EQ(k, training.sizes.size()) << out;
}

// Puts the two options every coding run needs first; `rest` follows in the given order, so it can
// hold further options and then the file names.
std::vector<std::string> vq_arguments(int block, int bits, std::vector<std::string> rest) {
    std::vector<std::string> arguments = {"vq", "--block", std::to_string(block), "--bits", std::to_string(bits)};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

TEST(VqTool, RefusesWhatTheCoderDoesNotTake) {
    TempDir dir;
    write_bytes(dir.file("in.TOV"), tov_bytes(8, 8, noise_bytes(64, 1)));
    // The outputs would go into a directory of their own, so counting its entries shows whether
    // anything was written without the input getting in the way.
    const std::string in = dir.file("in.TOV"), out = dir.file("out/d.TOV");
    std::filesystem::create_directory(dir.file("out"));
    // Each case pairs the arguments with a piece of the expected message. The input is a valid 8 x
    // 8 file and the output directory exists, so in each case the refusal comes from the arguments
    // and not from the files.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"vq", "--block", "3", "--bits", "4", in, out}, "--block must be 2 or 4, not '3'"},
        {{"vq", "--block", "8", "--bits", "4", in, out}, "--block must be 2 or 4, not '8'"},
        {{"vq", "--bits", "4", in, out}, "--block is needed: 2 or 4"},
        {{"vq", "--block", "4", "--bits", "0", in, out}, "--bits must be a whole number from 1 to 10, not '0'"},
        {{"vq", "--block", "4", "--bits", "11", in, out}, "--bits must be a whole number from 1 to 10, not '11'"},
        {{"vq", "--block", "4", "--bits", "two", in, out}, "--bits must be a whole number from 1 to 10, not 'two'"},
        {{"vq", "--block", "4", in, out}, "--bits is needed: 1..10"},
        {{"vq", "--block", "2", "--bits", "2", "--train", "", in, out},
         "--train must be self or a comma-separated list of TOV files, not ''"},
        {{"vq", "--block", "2", "--bits", "2", "--train", in + ",," + in, in, out},
         "not '" + in + ",," + in + "': it holds an empty name"},
        {{"vq", "--block", "2", "--bits", "2", "--train", in + ",", in, out}, "it holds an empty name"},
        {{"vq", "--block", "2", "--bits", "2", "--train", ",", in, out}, "it holds an empty name"},
        {{"vq", "--block", "2", "--bits", "2", in}, "expected IN.TOV and DECODED.TOV, then CODEBOOK.TOV"},
        {{"vq", "--block", "2", "--bits", "2", in, out, out, out, out}, "expected IN.TOV and DECODED.TOV"},
        {{"vq", "--block", "2", "--bits", "2", "--step", "4", in, out}, "unknown option --step"},
    };
    for (const auto& [arguments, message] : cases) {
        auto result = tovtool(arguments);
        // Status 2 stands for a wrong command line; files that cannot be read give status 1 in the
        // tests that follow.
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_TRUE(contains(result.err, message)) << result.err;
        EXPECT_TRUE(contains(result.err, "Try 'tovtool vq --help'")) << result.err;
        // The directory is not emptied between cases, so a file written by one case makes the
        // later ones fail as well. The first failure is the one to look at.
        EXPECT_EQ(files_in(dir.file("out")), 0u) << "nothing is written: " << message;
    }
}

// Training files that cannot be read: the file's name and the reason, status
// 1, and not one output, even where the other files of the list are good.
TEST(VqTool, RefusesTrainingFilesItCannotRead) {
    TempDir dir;
    write_bytes(dir.file("in.TOV"), tov_bytes(8, 8, noise_bytes(64, 1)));
    // 100 bytes cannot hold the 512-byte header.
    write_bytes(dir.file("short.TOV"), Bytes(100, 7));
    // All 40000 pixels are there, so the file's length agrees with its header and the number of
    // columns is the only ground for refusing it.
    write_bytes(dir.file("wide.TOV"), tov_bytes(40000, 1, Bytes(40000, 3)));
    std::filesystem::create_directory(dir.file("folder.TOV"));
    std::filesystem::create_directory(dir.file("out"));
    const std::string in = dir.file("in.TOV");
    // The good file comes first in one list and last in another, so the unreadable file must be
    // found at either place and named in the message.
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("missing.TOV"), dir.file("missing.TOV") + ": cannot open it: No such file or directory"},
        {in + "," + dir.file("short.TOV"), dir.file("short.TOV") + ": cannot open it: it is shorter than the 512-byte"},
        {dir.file("wide.TOV") + "," + in, dir.file("wide.TOV") + ": the header gives 40000 columns"},
        {dir.file("folder.TOV"), dir.file("folder.TOV") + ": it is a directory"},
    };
    for (const auto& [list, message] : cases) {
        auto result = tovtool(vq_arguments(2, 3, {"--train", list, in, dir.file("out/d.TOV"), dir.file("out/c.TOV")}));
        EXPECT_EQ(result.status, 1) << list;
        // `rfind` with position 0 can only match at the very start, so this is a "begins with"
        // check. The same form is used on the printed figures further down.
        EXPECT_EQ(result.err.rfind("tovtool vq: --train: ", 0), 0u) << result.err;
        EXPECT_TRUE(contains(result.err, message)) << result.err;
        EXPECT_EQ(files_in(dir.file("out")), 0u) << list;
    }
    // Here the input is missing and no training list is given, so the message names the file
    // without the "--train: " part.
    auto missing_input = tovtool(vq_arguments(2, 3, {dir.file("none.TOV"), dir.file("out/d.TOV")}));
    EXPECT_EQ(missing_input.status, 1);
    EXPECT_TRUE(contains(missing_input.err, "tovtool vq: " + dir.file("none.TOV") + ": cannot open it"))
        << missing_input.err;
    EXPECT_EQ(files_in(dir.file("out")), 0u);
}

// Partial blocks (13 x 5 with 4 x 4), a header that is not all zeros and both
// block sizes: the three files are the coder's pictures, the codebook one
// under the input's header with its own size, and every figure is the coder's.
TEST(VqTool, WritesTheCodersPicturesAndPrintsItsFigures) {
    TempDir dir;
    const Picture input{patterned(13, 5, 3), 13, 5};
    write_bytes(dir.file("in.TOV"), tov_bytes(13, 5, input.pixels, 9));
    const Bytes input_file = read_bytes(dir.file("in.TOV"));
    // A codebook picture with G tiles a row is 17 G + 1 wide and 17 times its rows plus 1 high. 32
    // codewords at 16 a row give 17 x 16 + 1 = 273 by 17 x 2 + 1 = 35; 2 codewords give 35 by 18.
    const std::pair<VqParameters, std::pair<int, int>> cases[] = {
        {{4, 3}, {137, 18}},   // 8 codewords: 8 tiles a row, one row
        {{2, 5}, {273, 35}},   // 32: 16 a row, two rows
        {{2, 1}, {35, 18}},    // 2
    };
    for (const auto& [parameters, codebook_size] : cases) {
        SCOPED_TRACE("k " + std::to_string(parameters.block) + " b " + std::to_string(parameters.bits));
        auto result = tovtool(vq_arguments(parameters.block, parameters.bits,
                                           {dir.file("in.TOV"), dir.file("d.TOV"), dir.file("c.TOV"), dir.file("e.TOV")}));
        ASSERT_EQ(result.status, 0) << result.err;
        // Empty training vectors make the coder train on the image itself, which is what the tool
        // does when `--train` is left out.
        auto expected = vq_code(input.view(), {}, parameters);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read_bytes(dir.file("d.TOV")), under_header(input_file, expected->decoded));
        EXPECT_EQ(read_bytes(dir.file("e.TOV")), under_header(input_file, expected->error));

        EXPECT_EQ(expected->codebook_columns, codebook_size.first);
        EXPECT_EQ(expected->codebook_rows, codebook_size.second);
        Bytes header = input_file;
        // The codebook's header differs from the input's only in these four bytes: columns in 41
        // and 42, rows in 43 and 44, low byte first. 273 columns are stored as 17 and 1, since 273
        // = 256 + 17. The heights used here are 18 and 35, so their high byte is 0.
        header[41] = std::uint8_t(codebook_size.first & 0xFF);
        header[42] = std::uint8_t(codebook_size.first >> 8);
        header[43] = std::uint8_t(codebook_size.second);
        header[44] = 0;
        EXPECT_EQ(read_bytes(dir.file("c.TOV")), under_header(header, expected->codebook));
        // Loading the file back shows that the tool's own reader takes the size from the changed
        // header, beyond the bytes being as expected.
        auto codebook = load_tov_image(dir.file("c.TOV"));
        ASSERT_TRUE(codebook);
        EXPECT_EQ(codebook->size.columns, codebook_size.first);
        EXPECT_EQ(codebook->size.rows, codebook_size.second);

        EXPECT_EQ(result.out.rfind(figures_of(input, *expected, parameters.block, parameters.bits), 0), 0u) << result.out;
        // Rounds up in both directions, because a partial block at the edge counts as a whole one.
        // 13 x 5 gives 4 x 2 = 8 blocks of 4 x 4, and 7 x 3 = 21 blocks of 2 x 2.
        const int blocks = (13 + parameters.block - 1) / parameters.block * ((5 + parameters.block - 1) / parameters.block);
        EXPECT_TRUE(contains(result.out, "Training set: " + std::to_string(blocks) + " vectors, the image's own\n"))
            << result.out;
        EXPECT_EQ(expected->training.sizes.size(), std::size_t(parameters.bits + 1));
        // The divisor counts the values in whole blocks, not the pixels: 8 blocks of 4 x 4 are 128
        // values, although the picture has 65 pixels.
        expect_training_of(result.out, expected->training, double(blocks * parameters.block * parameters.block));
    }
}

// --train with files: their vectors in the order given, whatever the input;
// the input as the only training file is --train self.
TEST(VqTool, TrainsOnTheFilesGivenInTheirOrder) {
    TempDir dir;
    // The three pictures differ in size and content, so a mix-up of input and training files would
    // show. With 2 x 2 blocks the two training pictures give 5 x 9 = 45 and 15 x 3 = 45 vectors.
    const Picture input{patterned(20, 12, 4), 20, 12}, first{patterned(9, 17, 5), 9, 17},
        second{noise_bytes(30 * 6, 6), 30, 6};
    write_bytes(dir.file("in.TOV"), tov_bytes(20, 12, input.pixels, 1));
    write_bytes(dir.file("a.TOV"), tov_bytes(9, 17, first.pixels));
    write_bytes(dir.file("b.TOV"), tov_bytes(30, 6, second.pixels));
    const VqParameters parameters{2, 4};
    struct Case {
        std::string list;
        std::vector<const Picture*> pictures;
    };
    // The second list has another order and names a file twice, so the tool may neither sort the
    // list nor drop repeats. The last one covers a single file, where the output says "file:" and
    // not "files:".
    const Case cases[] = {
        {dir.file("a.TOV") + "," + dir.file("b.TOV"), {&first, &second}},
        {dir.file("b.TOV") + "," + dir.file("a.TOV") + "," + dir.file("b.TOV"), {&second, &first, &second}},
        {dir.file("a.TOV"), {&first}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        auto result = tovtool(vq_arguments(2, 4, {"--train", c.list, dir.file("in.TOV"), dir.file("d.TOV"), dir.file("c.TOV")}));
        ASSERT_EQ(result.status, 0) << result.err;
        const Bytes vectors = vectors_of(c.pictures, parameters.block);
        auto expected = vq_code(input.view(), vectors, parameters);
        ASSERT_TRUE(expected);
        EXPECT_EQ(load_tov_image(dir.file("d.TOV"))->pixels, expected->decoded);
        EXPECT_EQ(load_tov_image(dir.file("c.TOV"))->pixels, expected->codebook);
        EXPECT_EQ(result.out.rfind(figures_of(input, *expected, parameters.block, parameters.bits), 0), 0u) << result.out;
        // The tool prints the list with spaces in place of commas, in the order given and with
        // repeats. The leading space separates it from the colon.
        std::string listed = " " + c.list;
        std::replace(listed.begin(), listed.end(), ',', ' ');
        // A vector of a 2 x 2 block has 4 values, so the byte count divided by 4 is the number of
        // vectors; a.TOV and b.TOV together give 90.
        const std::size_t count = vectors.size() / 4;
        EXPECT_TRUE(contains(result.out, "Training set: " + std::to_string(count) + " vectors of " +
                                             std::to_string(c.pictures.size()) +
                                             (c.pictures.size() == 1 ? " file:" : " files:") + listed + "\n"))
            << result.out;
        expect_training_of(result.out, expected->training, double(count * 4));
    }
    // The input itself as the training set, against self: the same files.
    ASSERT_EQ(tovtool(vq_arguments(4, 3, {"--train", "self", dir.file("in.TOV"), dir.file("s.TOV"), dir.file("sc.TOV")})).status, 0);
    ASSERT_EQ(tovtool(vq_arguments(4, 3, {"--train", dir.file("in.TOV"), dir.file("in.TOV"), dir.file("t.TOV"), dir.file("tc.TOV")})).status, 0);
    // Only the decoded and codebook files are compared, not the printed text, which names the
    // training set differently in the two runs.
    EXPECT_EQ(read_bytes(dir.file("s.TOV")), read_bytes(dir.file("t.TOV")));
    EXPECT_EQ(read_bytes(dir.file("sc.TOV")), read_bytes(dir.file("tc.TOV")));
}

// DECODED.TOV alone, and a constant image: one codeword is exact (MSE 0,
// PSNR inf, entropy 0) however many are asked for. Two 4 x 4 blocks of 6 bits
// over 21 pixels.
TEST(VqTool, OnlyThePictureAskedForAndAnExactCoding) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    write_bytes(dir.file("flat.TOV"), tov_bytes(7, 3, Bytes(21, 99)));
    auto result = tovtool(vq_arguments(4, 6, {dir.file("flat.TOV"), dir.file("out/d.TOV")}));
    ASSERT_EQ(result.status, 0) << result.err;
    // With no codebook or error file named, the decoded picture must be the only file written.
    EXPECT_EQ(files_in(dir.file("out")), 1u);
    EXPECT_EQ(load_tov_image(dir.file("out/d.TOV"))->pixels, Bytes(21, 99));
    // The codebook of 64 codewords of 16 bytes is 8192 bits more, 390 bits a pixel.
    EXPECT_EQ(result.out.rfind("MSE: 0.0000\nPSNR: inf\nSSIM: \u2014\nRate: 0.5714 bits/pixel (blocks x b / pixels)\n"
                               "Rate with the codebook: 390.6667 bits/pixel (trained on the image, it is sent with "
                               "the indices: 64 x 16 bytes, 390.0952 bits/pixel more)\n"
                               "Rate counts: fixed (code words of one length)\n"
                               "Index entropy: 0.0000 bits, 0.0000 bits/pixel in place of b\n", 0),
              0u)
        << result.out;
}

// The test images themselves: camm200 coded with a codebook of the other four
// files of the data directory is the coder's result on their vectors, and
// worse than with its own.
TEST(VqTool, CammanTrainedOnTheOtherFourTestImages) {
    TempDir dir;
    const std::string data = std::string(DATA_DIR) + "/";
    std::vector<Picture> others;
    std::string list;
    // The names must stay in the order of the `others` indices used below, because the same order
    // goes into `list` and so into the tool's training set.
    for (const char* name : {"zone200", "lena200", "clown200", "baboon"}) {
        auto image = load_tov_image(data + name + ".TOV");
        ASSERT_TRUE(image) << name;
        others.push_back({image->pixels, image->size.columns, image->size.rows});
        list += (list.empty() ? "" : ",") + data + name + ".TOV";
    }
    auto camm = load_tov_image(data + "camm200.TOV");
    ASSERT_TRUE(camm);
    const Picture input{camm->pixels, camm->size.columns, camm->size.rows};
    const VqParameters parameters{4, 5};
    auto result = tovtool(vq_arguments(4, 5, {"--train", list, data + "camm200.TOV", dir.file("d.TOV")}));
    ASSERT_EQ(result.status, 0) << result.err;
    // The pointers into `others` are taken only after the loop has filled it; taken earlier, they
    // could dangle when the vector grows.
    auto expected = vq_code(input.view(), vectors_of({&others[0], &others[1], &others[2], &others[3]}, 4), parameters);
    ASSERT_TRUE(expected);
    EXPECT_EQ(load_tov_image(dir.file("d.TOV"))->pixels, expected->decoded);
    EXPECT_EQ(result.out.rfind(figures_of(input, *expected, parameters.block, parameters.bits), 0), 0u) << result.out;
    auto own = vq_code(input.view(), {}, parameters);
    ASSERT_TRUE(own);
    // LBG finds a local optimum, so this is a property of these images at 4 x 4 and 5 bits, not a
    // rule for every picture. Other parameters or images need a new check.
    EXPECT_GT(mean_squared_error(input.pixels, expected->decoded), mean_squared_error(input.pixels, own->decoded));
}

TEST(VqTool, HelpNamesEveryOptionAndItsRange) {
    auto help = tovtool({"vq", "--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tovtool vq --block K --bits B [--train self|FILE[,FILE...]] IN.TOV DECODED.TOV", 0), 0u)
        << help.out;
    // The pieces are matched with their exact spacing, so realigning the help text means changing
    // them here too.
    for (const char* text : {"--block K   the blocks: 2 (2 x 2) or 4 (4 x 4)", "--bits B    1..10", "--train T",
                             "comma-separated", "LBG", "(17 G + 1) x (17 ceil(2^B / G) + 1)"})
        EXPECT_TRUE(contains(help.out, text)) << text;
}

// --- rd --technique vq -------------------------------------------------------

// A legend entry fits inside the picture: from where its text starts, at least
// 6 units a character (the narrowest average of a sans-serif face at size 12).
void expect_legend_inside(const std::string& svg, const std::string& label) {
    // The label must fill the whole text element, from the end of its opening tag to the closing
    // tag, so a longer label that merely contains it does not match.
    const std::size_t text = svg.find("\">" + label + "</text>");
    ASSERT_NE(text, std::string::npos) << label << " in the legend";
    // Searching backwards gives the x attribute closest before the label, while the first width in
    // the document is taken as the picture's. Another width written ahead of it would break the
    // check.
    const std::size_t x = svg.rfind("x=\"", text);
    const std::size_t width = svg.find("width=\"");
    ASSERT_NE(x, std::string::npos);
    ASSERT_NE(width, std::string::npos);
    const double start = std::stod(svg.substr(x + 3)), picture = std::stod(svg.substr(width + 7));
    // The label "4 x 4 trained on the image (codebook counted) [fixed code]" has 58 characters and
    // needs 348 units, so it must start at least that far from the right edge.
    EXPECT_LE(start + 6 * double(label.size()), picture) << label << " runs off the picture";
}

// One line of the CSV table. The SSIM column is not kept, although its name is checked in the
// heading.
struct RdRow {
    std::string setting;
    int bits = 0;
    double bits_per_pixel = 0;
    std::string rate_counts;
    double mse = 0, psnr = 0;
};

std::vector<RdRow> rd_rows(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "setting,bits,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    std::vector<RdRow> rows;
    while (std::getline(in, line)) {
        // Fields are split at each comma with no handling of quotes, so a setting must not contain
        // one. The order of the reads below is the order of the columns.
        std::istringstream fields(line);
        RdRow row;
        std::string field;
        std::getline(fields, row.setting, ',');
        std::getline(fields, field, ',');
        row.bits = std::stoi(field);
        std::getline(fields, field, ',');
        row.bits_per_pixel = std::stod(field);
        std::getline(fields, row.rate_counts, ',');
        std::getline(fields, field, ',');
        row.mse = std::stod(field);
        std::getline(fields, field, ',');
        // An exact coding is written as "inf" and becomes infinity here.
        row.psnr = field == "inf" ? INFINITY : std::stod(field);
        rows.push_back(row);
    }
    return rows;
}

// Five small pictures under the test images' names, in the frame's order.
std::vector<Picture> plant_test_images(const TempDir& dir, const std::string& folder) {
    std::filesystem::create_directory(dir.file(folder));
    std::vector<Picture> pictures;
    for (std::uint32_t k = 0; k < 5; ++k) {
        // The sizes run from 10 x 14 to 14 x 10 and each picture has its own seed, so no two are
        // alike and a training set in the wrong order or with the wrong picture can show.
        Picture picture{patterned(10 + int(k), 14 - int(k), 10 + k), 10 + int(k), 14 - int(k)};
        write_bytes(dir.file(folder + "/" + test_image_names[k] + ".TOV"),
                    tov_bytes(picture.columns, picture.rows, picture.pixels));
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// The six curves, b = 1 .. 10 each, every row the coder's result on the
// image itself or on the other test images in the frame's order; an image
// that is not one of them trains on all five. A codebook trained on the image
// is counted in its rate, and beside it the same codings at the rate of
// their indices alone.
TEST(RdVq, CurvesTrainedOnTheImageAndOnTheOthers) {
    TempDir dir;
    const std::vector<Picture> tests = plant_test_images(dir, "data");
    const Picture own{patterned(11, 9, 40), 11, 9};
    write_bytes(dir.file("own.TOV"), tov_bytes(11, 9, own.pixels));
    struct Case {
        std::vector<std::string> arguments;
        const Picture* image;
        std::vector<const Picture*> others;
        std::string others_label;
    };
    // The first case names an image inside the data folder without `--images`, and that image is
    // left out of its own "others". The second keeps the image outside the folder, points to the
    // folder, and trains on all five. The pointers refer to `tests` and `own`, which outlive the
    // cases.
    const Case cases[] = {
        {{dir.file("data/lena200.TOV")}, &tests[2], {&tests[0], &tests[1], &tests[3], &tests[4]}, "the other four"},
        {{"--images", dir.file("data"), dir.file("own.TOV")}, &own,
         {&tests[0], &tests[1], &tests[2], &tests[3], &tests[4]}, "all five"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.others_label);
        std::vector<std::string> arguments = {"rd", "--technique", "vq", "-o", dir.file("vq.svg")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto result = tovtool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        // Only the SVG is named on the command line; the table is read from the same name ending
        // in .csv. Both cases use these names, so the second run replaces the files of the first.
        const std::vector<RdRow> rows = rd_rows(read_text(dir.file("vq.csv")));
        // Two block sizes, three curves each and ten values of b make 60 rows. The check comes
        // first because the loops below index `rows` without another test.
        ASSERT_EQ(rows.size(), 60u);
        std::size_t row = 0;
        for (int block : {2, 4}) {
            const Bytes other_vectors = vectors_of(c.others, block);
            enum class Rate { with_codebook, indices, shared };
            // `row` runs straight through the table, so this nesting must follow the order of the
            // rows: block size, then curve, then b.
            for (Rate rate : {Rate::with_codebook, Rate::indices, Rate::shared}) {
                const bool self = rate != Rate::shared;
                const std::string label = std::to_string(block) + " x " + std::to_string(block) + " trained on " +
                                          (self ? "the image" : c.others_label) +
                                          (rate == Rate::with_codebook ? " (codebook counted)"
                                           : rate == Rate::indices     ? " (indices only)"
                                                                       : "");
                for (int bits = 1; bits <= 10; ++bits, ++row) {
                    SCOPED_TRACE(label + ", b " + std::to_string(bits));
                    EXPECT_EQ(rows[row].setting, label);
                    EXPECT_EQ(rows[row].bits, bits);
                    EXPECT_EQ(rows[row].rate_counts, "fixed");
                    // The label, b and the kind of rate are checked on every row, the coder's
                    // figures on four rows of each curve. `continue` still advances `row`, which
                    // is stepped in the loop header.
                    if (bits % 3 != 1) continue;  // the coder's own figures at b = 1, 4, 7, 10
                    auto coded = vq_code(c.image->view(), self ? Bytes() : other_vectors, {block, bits});
                    ASSERT_TRUE(coded);
                    // The first two curves come from the same coding and have the same MSE and
                    // PSNR; only the rate differs, with or without the codebook's share.
                    const double expected_rate =
                        rate == Rate::with_codebook ? coded->sent_bits_per_pixel() : coded->bits_per_pixel;
                    // Both sides are brought to seven significant digits, because the table holds
                    // rounded text while the coder gives a full double.
                    EXPECT_EQ(formatted("%.7g", rows[row].bits_per_pixel), formatted("%.7g", expected_rate));
                    const ImageComparison quality = compare_images(c.image->pixels, coded->decoded);
                    EXPECT_EQ(formatted("%.4f", rows[row].mse), formatted("%.4f", quality.mse));
                    // Small pictures can be coded exactly: 12 x 12 has 9 blocks of 4 x 4, far
                    // fewer than the 128 codewords of b = 7. The PSNR is then infinite and is not
                    // compared; the MSE above still is.
                    if (!std::isinf(quality.psnr)) {
                        EXPECT_EQ(formatted("%.4f", rows[row].psnr), formatted("%.4f", quality.psnr));
                    }
                }
            }
        }
        const std::string svg = read_text(dir.file("vq.svg"));
        EXPECT_TRUE(contains(svg, "Vector quantisation of ")) << "the plot's title";
        // The legend adds " [fixed code]" to the name used in the table. These are long labels of
        // the two kinds, trained on the image and on the others.
        expect_legend_inside(svg, "4 x 4 trained on the image (codebook counted) [fixed code]");
        expect_legend_inside(svg, "4 x 4 trained on " + c.others_label + " [fixed code]");
    }
}

TEST(RdVq, RefusesAndNamesTheTestImageItLacks) {
    TempDir dir;
    plant_test_images(dir, "data");
    // The removed file is not the image being coded, so the run can fail only when it gathers the
    // training pictures.
    std::filesystem::remove(dir.file("data/clown200.TOV"));
    auto lacking = tovtool({"rd", "--technique", "vq", dir.file("data/camm200.TOV"), "-o", dir.file("vq.svg")});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_TRUE(contains(lacking.err, "tovtool rd: a test image to train on: " + dir.file("data/clown200.TOV") +
                                          ": cannot open it: No such file or directory (--images DIR says where"))
        << lacking.err;
    // The failure must come before the table is written, so no partial result is left behind.
    EXPECT_FALSE(file_exists(dir.file("vq.csv")));
    // The files named here exist, so the refusals concern the option alone: `--images` with
    // another technique, and `--images` with an empty name. Both are command line errors with
    // status 2, unlike the missing picture above.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"rd", "--technique", "pcm", "--images", dir.file("data"), dir.file("data/camm200.TOV")},
         "--images belongs to --technique vq"},
        {{"rd", "--technique", "vq", "--images", "", dir.file("data/camm200.TOV")}, "--images needs a directory"},
    };
    for (const auto& [arguments, message] : cases) {
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_TRUE(contains(result.err, message)) << result.err;
    }
}

}  // namespace
