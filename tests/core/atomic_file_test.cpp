#include "atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "test_support.h"

namespace {

Result<void> write_text_result(const std::string& path, const std::string& text) {
    return write_result_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A replaced file keeps its permissions, as one written in place would; a
// link keeps pointing at the file, which now holds the result.
TEST(AtomicFile, AReplacedFileKeepsItsModeAndItsLinks) {
    TempDir dir;
    write_text(dir.file("target"), "old");
    ASSERT_EQ(::chmod(dir.file("target").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
    ASSERT_TRUE(write_text_result(dir.file("link"), "new"));
    struct stat info {};
    ASSERT_EQ(::lstat(dir.file("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(dir.file("target").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read_text(dir.file("target")), "new");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link", "target"})) << "no temporary left";
}

// A result that is abandoned (its writer failed) leaves the old file and no
// temporary; one that is finished replaces the file.
TEST(AtomicFile, OnlyAFinishedResultReachesItsName) {
    TempDir dir;
    write_text(dir.file("out"), "old");
    {
        auto result = open_result(dir.file("out"));
        ASSERT_TRUE(result);
        EXPECT_TRUE(is_temporary_result_name(std::filesystem::path(result->pending.temporary()).filename().string()));
        std::fputs("half", result->stream.get());
    }
    EXPECT_EQ(read_text(dir.file("out")), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});

    auto result = open_result(dir.file("out"));
    ASSERT_TRUE(result);
    std::fputs("whole", result->stream.get());
    EXPECT_EQ(read_text(dir.file("out")), "old") << "nothing reaches the name before the end";
    ASSERT_TRUE(finish_result(std::move(result->stream), result->pending));
    EXPECT_EQ(read_text(dir.file("out")), "whole");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
}

}  // namespace
