/*
 * Checks that images stored as a 512-byte header plus one byte per pixel are read, created and
 * saved correctly, and that the coding pipeline built on them writes its results as promised. Each
 * file test builds bytes in memory, puts them in a temporary directory, goes through the library
 * and compares what comes back with those bytes. The column and row counts sit in header bytes 41
 * to 44 and decide where every pixel lies, so many cases set them directly. The later tests follow
 * failures as they pass through nested results and through a whole pipeline run.
 */
#include "tov_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <numeric>

#include "coding_pipeline.h"
#include "test_support.h"

namespace {

// Values run 0 to 250 and then repeat, so neither the 255 that missing pixels read as nor the 254
// patched in below can come from the ramp by chance.
std::vector<std::uint8_t> ramp(std::size_t count) {
    std::vector<std::uint8_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = std::uint8_t(i % 251);  // never 255
    return values;
}

TEST(TovFile, CountsAndPixelOffsetsOfA200By200Image) {
    TempDir dir;
    auto pixels = ramp(200 * 200);
    auto bytes = tov_bytes(200, 200, pixels);
    bytes[915] = 254;  // 512 + 2 * 200 + 3: column 3 of row 2
    write_bytes(dir.file("a.TOV"), bytes);

    auto file = tov_open(dir.file("a.TOV"));
    ASSERT_TRUE(file);
    EXPECT_EQ(tov_columns(*file), 200);
    EXPECT_EQ(tov_rows(*file), 200);
    // The column comes before the row. Swapped arguments would reach byte 512 + 3 * 200 + 2 =
    // 1114, which holds 602 % 251 = 100, not 254.
    EXPECT_EQ(tov_read_pixel(*file, 3, 2), 254);
    std::vector<std::uint8_t> row(200);
    EXPECT_EQ(tov_read_row(*file, 2, row), 200);
    EXPECT_EQ(row[3], 254);
    EXPECT_EQ(row[4], bytes[916]);
    EXPECT_EQ(tov_read_pixel(*file, 199, 199), bytes.back());
}

TEST(TovFile, CountsAreLittleEndian) {
    TovFile file;
    // The low byte comes first: 0x2C + 0x01 * 256 = 44 + 256 = 300. Read the other way round, the
    // columns would be 11265 and the rows 51200.
    file.header[41] = 0x2C;
    file.header[42] = 0x01;
    file.header[43] = 0xC8;
    file.header[44] = 0x00;
    EXPECT_EQ(tov_columns(file), 300);
    EXPECT_EQ(tov_rows(file), 200);
}

TEST(TovFile, OpenNeedsTheWholeHeader) {
    TempDir dir;
    // The two sizes sit on either side of the limit. Filled with 7, the counts read 0x0707 = 1799
    // each, so the 512-byte file claims many pixels and has none, and it must still open: opening
    // asks for the header only.
    write_bytes(dir.file("511"), std::vector<std::uint8_t>(511, 7));
    write_bytes(dir.file("512"), std::vector<std::uint8_t>(512, 7));
    EXPECT_FALSE(tov_open(dir.file("511")));
    EXPECT_FALSE(tov_open(dir.file("missing")));
    EXPECT_FALSE(tov_open(dir.path()));
    EXPECT_TRUE(tov_open(dir.file("512")));
    // The failure names the file and says why in words.
    const auto missing = tov_open(dir.file("missing"));
    // The path is kept in the title and the reason in the text, so error() alone doesn't say which
    // file failed.
    EXPECT_EQ(missing.failure().title(), dir.file("missing"));
    EXPECT_EQ(missing.error(), "No such file or directory");
    EXPECT_EQ(tov_open(dir.file("511")).error(), "it is shorter than the 512-byte TOV header");
    EXPECT_EQ(tov_open(dir.path()).error(), "it is a directory");
}

TEST(TovFile, MissingPixelsReadWhite) {
    TempDir dir;
    auto pixels = ramp(4 * 3);
    auto bytes = tov_bytes(4, 3, pixels);
    // Twelve pixels less five leave indices 0 to 6. The cut falls inside row 1, whose last stored
    // pixel is column 2: 1 * 4 + 2 = 6.
    bytes.erase(bytes.end() - 5, bytes.end());  // the last 5 pixels missing
    write_bytes(dir.file("short.TOV"), bytes);

    auto file = tov_open(dir.file("short.TOV"));
    ASSERT_TRUE(file);
    // Starting from 0 shows that the read itself writes the 255s instead of leaving the buffer's
    // tail as it was.
    std::vector<std::uint8_t> image(12, 0);
    tov_read_image(*file, {4, 3}, image);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(image[i], i < 7 ? pixels[i] : 255) << "pixel " << i;
    EXPECT_EQ(tov_read_pixel(*file, 3, 2), 255);
    EXPECT_EQ(tov_read_pixel(*file, 2, 1), pixels[6]);
}

TEST(TovFile, ResultHeaderIsAByteCopyOfTheSource) {
    TempDir dir;
    TovHeader header;
    // The values wrap from 255 to 0 halfway through the 512 bytes, so a shifted or partly
    // rewritten header would show up in the comparison.
    std::iota(header.begin(), header.end(), std::uint8_t(0));  // counts included: whatever it holds
    // The rows written below need real counts: with 3 columns, row 1 starts at byte 512 + 3.
    header[41] = 3, header[42] = 0, header[43] = 2, header[44] = 0;
    {
        auto result = tov_create(dir.file("r.TOV"), header);
        ASSERT_TRUE(result);
        tov_write_row(*result, 1, std::vector<std::uint8_t>{4, 5, 6});  // any order
        tov_write_row(*result, 0, std::vector<std::uint8_t>{1, 2, 3});
        // Finishing must report success and leave the stream testing false. The file is read back
        // only after that.
        EXPECT_TRUE(tov_finish(*result));
        EXPECT_FALSE(result->stream);
    }
    auto bytes = read_bytes(dir.file("r.TOV"));
    ASSERT_EQ(bytes.size(), 512u + 6);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 512, bytes.end()), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(TovFile, ZeroColumnsStoreNothing) {
    TempDir dir;
    write_bytes(dir.file("z.TOV"), tov_bytes(0, 5, {}));
    auto file = tov_open(dir.file("z.TOV"));
    ASSERT_TRUE(file);
    // The 9s are a marker: a row of no columns returns 0 and must leave the buffer alone, unlike a
    // row whose pixels are missing, which is filled with 255.
    std::vector<std::uint8_t> row(4, 9);
    EXPECT_EQ(tov_read_row(*file, 0, row), 0);
    EXPECT_EQ(row, std::vector<std::uint8_t>(4, 9));
}

TEST(TovFile, ImageSizeAcceptsOnlyWhatTheSystemHandles) {
    struct Case {
        int columns, rows;
        bool usable;
    };
    // 32767 is the largest count accepted in either direction. 32768 and 65535 still fit the two
    // header bytes, so they can be stored and must be refused on reading.
    const Case cases[] = {{1, 1, true}, {32767, 32767, true}, {0, 10, false}, {10, 0, false},
                          {32768, 10, false}, {10, 65535, false}};
    for (const Case& c : cases) {
        TovFile file;
        file.header = tov_header_for({c.columns, c.rows});
        auto size = tov_image_size(file);
        EXPECT_EQ(size.ok(), c.usable) << c.columns << " x " << c.rows;
        if (size) {
            // The factors are widened before multiplying, so the product is formed in std::size_t
            // and not in int.
            EXPECT_EQ(size->pixels(), std::size_t(c.columns) * std::size_t(c.rows));
        }
    }
}

TEST(TovFile, LoadRefusesCountsBeforeAllocating) {
    TempDir dir;
    // The header claims 1.6 billion pixels over 512 stored bytes. A short file alone is no reason
    // to refuse, since missing pixels read white, so the message has to name the count.
    write_bytes(dir.file("huge.TOV"), tov_bytes(40000, 40000, std::vector<std::uint8_t>(512)));
    auto image = load_tov_image(dir.file("huge.TOV"));
    ASSERT_FALSE(image);
    EXPECT_NE(image.error().find("40000 columns"), std::string::npos) << image.error();
}

TEST(TovFile, ReservedModeWritesOnlyIntoAnExistingRegularFile) {
    TempDir dir;
    const TovHeader header = tov_header_for({1, 1});
    // Reserved mode never makes the file itself; a name nobody has reserved is a failure.
    EXPECT_FALSE(tov_create(dir.file("absent"), header, TovCreateMode::reserved));

    write_text(dir.file("victim"), "keep");
    // A link to an existing regular file is refused too, and the check on the target's text proves
    // it wasn't truncated before the refusal.
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
    EXPECT_FALSE(tov_create(dir.file("link"), header, TovCreateMode::reserved));
    EXPECT_EQ(read_text(dir.file("victim")), "keep");

    write_text(dir.file("reserved"), "");
    auto reserved = tov_create(dir.file("reserved"), header, TovCreateMode::reserved);
    ASSERT_TRUE(reserved);
    EXPECT_TRUE(file_exists(dir.file("reserved"))) << "still reserved while it is written";
    ASSERT_TRUE(tov_finish(*reserved));
    // No row was written, so finishing leaves exactly the header.
    EXPECT_EQ(read_bytes(dir.file("reserved")).size(), 512u);
}

TEST(TovFile, AFullDiskIsReportedByFlush) {
    // Linux's /dev/full accepts an open but fails writes with "no space left", which imitates a
    // full disk. Systems without it skip the test.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    auto file = tov_create("/dev/full", tov_header_for({64, 64}));
    ASSERT_TRUE(file);  // the header sits in the stream's buffer so far
    // Buffered writes may seem to succeed, so their outcome isn't checked here; the flush is where
    // the error has to surface.
    tov_write_image(*file, {64, 64}, std::vector<std::uint8_t>(64 * 64, 1));
    EXPECT_FALSE(tov_flush(*file));
}

TEST(TovFile, SaveAndLoadRoundTrip) {
    TempDir dir;
    TovImage image;
    image.size = {5, 4};
    image.header = tov_header_for(image.size);
    // A byte outside the counts shows that saving keeps the given header and doesn't build a fresh
    // one from the size.
    image.header[100] = 42;
    image.pixels = ramp(20);
    ASSERT_TRUE(save_tov_image(dir.file("i.TOV"), image));
    auto loaded = load_tov_image(dir.file("i.TOV"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->header, image.header);
    EXPECT_EQ(loaded->pixels, image.pixels);
}

// --- Failures as values, and the one read-code-write path ----------------

Result<std::string> named(bool ok) {
    // then() adds a second message without a title behind the first, which gives the test below
    // two messages to follow.
    if (!ok) return Failure{"a.TOV", "it is missing"}.then("nothing was done");
    return std::string("a.TOV");
}

Result<std::size_t> length_of_name(bool ok) {
    // TRY yields the string on success and otherwise returns from this function at once, carrying
    // the failure from a Result of string into a Result of size.
    const std::string name = TRY(named(ok));
    return name.size();
}

Result<void> checked(bool ok) {
    TRY(length_of_name(ok));
    return {};
}

TEST(Result, TryGivesTheValueOrPassesEveryMessageOnToAnotherType) {
    EXPECT_EQ(*length_of_name(true), 5u);
    EXPECT_TRUE(checked(true));
    const auto failed = checked(false);
    ASSERT_FALSE(failed);
    const auto messages = failed.failure().messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "a.TOV");
    EXPECT_EQ(messages[0].text, "it is missing");
    EXPECT_EQ(messages[1].title, std::nullopt);
    EXPECT_EQ(messages[1].text, "nothing was done");
    // error() gives the first message, the cause, and not the one added last.
    EXPECT_EQ(failed.error(), "it is missing");
}

// An input of 3 x 2 and a coder that makes its inverse and a two-frame image.
struct PipelineSetup {
    // Must stay declared before input: members are initialised in declaration order, and input's
    // initialiser calls dir.file().
    TempDir dir;
    std::string input = dir.file("in.TOV");
    PipelineSetup() {
        auto bytes = tov_bytes(3, 2, {1, 2, 3, 4, 5, 6});
        bytes[7] = 99;  // an opaque header byte the results must carry
        write_bytes(input, bytes);
    }
    // For the 3 x 2 input the second image holds 12 bytes, that is 3 x 4, so its row count differs
    // from the input's.
    static Result<CodedImages> code(TovImage& image) {
        std::vector<std::uint8_t> inverse(image.pixels.size());
        for (std::size_t i = 0; i < inverse.size(); ++i) inverse[i] = std::uint8_t(255 - image.pixels[i]);
        std::vector<std::uint8_t> twice = image.pixels;
        twice.insert(twice.end(), image.pixels.begin(), image.pixels.end());
        return coded_images(std::move(inverse), std::move(twice));
    }
    // The returned function captures this, so the setup must outlive it. The default of 99 lies
    // beyond the two results the coder makes, so no place fails unless a test asks for it.
    ResultPlaces places(TovCreateMode mode, std::size_t failing = 99) {
        return {[this, mode, failing](std::size_t k) -> Result<std::string> {
                    if (k == failing) return Failure{"no room for result " + std::to_string(k)};
                    const std::string path = dir.file("r") + std::to_string(k);
                    if (mode == TovCreateMode::reserved) write_text(path, "");  // as a reserving maker does
                    return path;
                },
                mode};
    }
};

TEST(CodingPipeline, EachImageIsWrittenUnderTheInputsHeader) {
    PipelineSetup s;
    auto results = code_tov_image({tov_plain_words, s.places(TovCreateMode::replace)}, s.input, PipelineSetup::code);
    ASSERT_TRUE(results) << results.error();
    ASSERT_EQ(results->paths, (std::vector<std::string>{s.dir.file("r0"), s.dir.file("r1")}));
    const auto input = read_bytes(s.input);
    const auto inverse = read_bytes(s.dir.file("r0"));
    const auto twice = read_bytes(s.dir.file("r1"));
    ASSERT_EQ(inverse.size(), 512u + 6);
    ASSERT_EQ(twice.size(), 512u + 12) << "as many rows as the image holds";
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 512, inverse.begin()));
    // The header is copied unchanged even here, so its counts still say 3 x 2 although four rows
    // follow.
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 512, twice.begin()));
    EXPECT_EQ(inverse[512], 254);
    // Byte 523 is 512 + 11, the last pixel of the second copy.
    EXPECT_EQ(twice[517 + 6], 6);
    EXPECT_EQ(results->images[0], std::vector<std::uint8_t>(inverse.begin() + 512, inverse.end()));
}

// A picture of a size of its own (a codebook picture) beside rows of the
// input's width: its header is the input's with the counts set to its size.
TEST(CodingPipeline, AnImageOfItsOwnSizeCarriesTheInputsHeaderWithItsCounts) {
    PipelineSetup s;
    auto coder = [](TovImage& image) -> Result<SizedImages> {
        // The empty entry leaves the first image with the input's width and header; only the
        // second gets a size. Its 300 rows need both count bytes, 300 = 1 * 256 + 44.
        SizedImages coded{coded_images(image.pixels, std::vector<std::uint8_t>(5 * 300, 7)), {{}, {5, 300}}};
        return coded;
    };
    auto results = code_tov_sized_images({tov_plain_words, s.places(TovCreateMode::replace)}, s.input, coder);
    ASSERT_TRUE(results) << results.error();
    const auto input = read_bytes(s.input);
    const auto same = read_bytes(s.dir.file("r0"));
    const auto own = read_bytes(s.dir.file("r1"));
    ASSERT_EQ(same.size(), 512u + 6);
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 512, same.begin()));
    ASSERT_EQ(own.size(), 512u + 1500);
    for (std::size_t i = 0; i < 512; ++i) {
        if (i < 41 || i > 44) {
            EXPECT_EQ(own[i], input[i]) << "header byte " << i;
        }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(own.begin() + 41, own.begin() + 45),
              (std::vector<std::uint8_t>{5, 0, 300 & 0xFF, 300 >> 8}));
    auto read_back = load_tov_image(s.dir.file("r1"));
    ASSERT_TRUE(read_back) << read_back.error();
    EXPECT_EQ(read_back->size.columns, 5);
    EXPECT_EQ(read_back->size.rows, 300);
    EXPECT_EQ(read_back->pixels, std::vector<std::uint8_t>(1500, 7));
}

TEST(CodingPipeline, AFailedRunLeavesNoReservedResultButTheUsersFiles) {
    for (TovCreateMode mode : {TovCreateMode::reserved, TovCreateMode::replace}) {
        PipelineSetup s;
        // Place 0 is handed out and place 1 fails, so the run breaks off with one result already
        // made. A reserved file is removed again, while one written in replace mode stays.
        auto results = code_tov_image({tov_plain_words, s.places(mode, 1)}, s.input, PipelineSetup::code);
        ASSERT_FALSE(results);
        EXPECT_EQ(results.error(), "no room for result 1");
        EXPECT_EQ(file_exists(s.dir.file("r0")), mode == TovCreateMode::replace);
    }
}

TEST(CodingPipeline, FailuresAreToldInTheCallersWords) {
    PipelineSetup s;
    bool coded = false;
    auto coder = [&coded](TovImage&) -> Result<CodedImages> {
        coded = true;
        return Failure{"the coder gave up"};
    };
    const CodingRun run{tov_plain_words, s.places(TovCreateMode::replace)};
    EXPECT_EQ(code_tov_image(run, s.dir.file("none.TOV"), coder).error(),
              s.dir.file("none.TOV") + ": cannot open it: No such file or directory");
    // The flag proves that an input that can't be opened ends the run before the coder is called.
    EXPECT_FALSE(coded);
    EXPECT_EQ(code_tov_image(run, s.input, coder).error(), "the coder gave up");
    EXPECT_FALSE(file_exists(s.dir.file("r0"))) << "nothing is written after a coder's failure";
    auto unwritable = [](std::size_t) -> Result<std::string> { return std::string("/no/such/dir/r.TOV"); };
    EXPECT_EQ(code_tov_image({tov_plain_words, {unwritable}}, s.input, PipelineSetup::code).error(),
              "/no/such/dir/r.TOV: cannot create it: No such file or directory");
}

}  // namespace
