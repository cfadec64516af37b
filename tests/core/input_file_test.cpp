// What a program may be asked to read: only a regular file, read up to its
// size; everything else is refused at once with what it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

#include "input_file.h"
#include "test_support.h"

namespace {

struct Refusal {
    const char* name;
    std::string path;
    const char* reason;
};

TEST(InputFile, RefusesWhatIsNotARegularFileAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link_to_zero = dir.file("zero.jpg");
    ASSERT_EQ(::symlink("/dev/zero", link_to_zero.c_str()), 0);
    const Refusal refusals[] = {
        // A FIFO with no writer: a blocking open would never return.
        {"a FIFO", fifo, "it is a FIFO"},
        {"an endless device", "/dev/zero", "it is a device"},
        {"a link to an endless device", link_to_zero, "it is a device"},
        {"a directory", dir.path(), "it is a directory"},
        {"a missing file", dir.file("none"), "No such file or directory"},
        {"a path through a file", "/dev/null/x", "Not a directory"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        auto file = open_input_file(refusal.path);
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error(), refusal.reason);
        auto bytes = read_input_file(refusal.path, 1 << 20);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error().rfind(refusal.path + ": ", 0), 0u) << bytes.error();
        EXPECT_NE(bytes.error().find(refusal.reason), std::string::npos) << bytes.error();
    }
}

TEST(InputFile, ReadsAWholeFileUpToItsCap) {
    TempDir dir;
    const std::string path = dir.file("bytes");
    const auto bytes = noise_bytes(70000, 3);
    write_bytes(path, bytes);
    auto read = read_input_file(path, bytes.size());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, bytes);

    auto over = read_input_file(path, bytes.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find(path + ": it is larger than 69999 bytes (70000 bytes)"), std::string::npos)
        << over.error();

    write_bytes(path, {});
    auto empty = read_input_file(path, 10);
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());
}

// Root reads every file, so the child that checks the refusal gives up its
// privileges first.
TEST(InputFile, GivesTheSystemsReasonForAnUnreadableFile) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string path = dir.file("locked");
    write_bytes(path, {1, 2, 3});
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
            auto bytes = read_input_file(path, 10);
            std::_Exit(!bytes && bytes.error() == path + ": cannot open it: Permission denied" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
