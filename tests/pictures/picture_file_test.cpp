// What is not a picture file of a sane size is refused before a byte of it is
// read: a FIFO (which would wait for a writer), a device (endless) and a file
// larger than any picture needs, by the reader and by tovtool's importers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "picture_bytes.h"
#include "picture_io.h"
#include "test_support.h"

namespace {

struct Case {
    const char* what;
    std::string path;
    const char* fault;
};

TEST(PictureFile, WhatIsNoPictureFileIsRefusedAtOnce) {
    const TempDir dir;
    const std::string fifo = dir.file("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.file("huge.jpg");
    write_bytes(huge, {});
    std::filesystem::resize_file(std::filesystem::path(huge), picture_file_cap + 1);  // sparse: no disk used
    const Case cases[] = {
        {"a FIFO", fifo, "it is a FIFO"},
        {"a device", "/dev/zero", "it is a device"},
        {"a directory", dir.path(), "it is a directory"},
        {"a file over the cap", huge, "more than any picture file needs"},
    };
    const std::string out = dir.file("out.TOV");
    for (const Case& c : cases) {
        const auto read = read_grey_picture(c.path);
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.error().rfind(c.path + ": cannot read the picture: ", 0), 0u) << read.error();
        EXPECT_NE(read.error().find(c.fault), std::string::npos) << read.error();
        for (const auto& arguments : {std::vector<std::string>{TOVTOOL_PATH, "import", c.path, out},
                                      std::vector<std::string>{TOVTOOL_PATH, "import-sequence", c.path, c.path, out}}) {
            const ProcessResult run = run_process(arguments, {}, {.timeout_ms = 20000});
            EXPECT_EQ(run.status, 1) << c.what << ", " << arguments[1] << ": " << run.err;
            EXPECT_NE(run.err.find(c.fault), std::string::npos) << c.what << ", " << arguments[1] << ": " << run.err;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.what << ", " << arguments[1];
        }
    }
}

}  // namespace
