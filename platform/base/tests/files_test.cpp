#include "platform_base/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform_base::FileResult;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("pb_files_" + std::to_string(::getpid()) + "_"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FilesTest, WriteThenReadRoundTrips)
{
    const std::string path = (dir / "a.bin").string();
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    ASSERT_EQ(platform_base::WriteFileAtomic(path, bytes, sizeof bytes), FileResult::Ok);
    std::vector<unsigned char> back;
    ASSERT_EQ(platform_base::ReadWholeFile(path, back), FileResult::Ok);
    EXPECT_EQ(back, std::vector<unsigned char>(bytes, bytes + 4));
}

TEST_F(FilesTest, FailedWriteLeavesOldFileAndNoTemporary)
{
    const std::string path = (dir / "keep.txt").string();
    { std::ofstream(path) << "old"; }
    // A directory in the target's place makes the final rename fail.
    const std::string blocked = (dir / "sub").string();
    fs::create_directories(dir / "sub" / "inner");
    EXPECT_NE(platform_base::WriteFileAtomic(blocked, "x", 1), FileResult::Ok);
    EXPECT_EQ(platform_base::WriteFileAtomic((dir / "missing" / "f").string(), "x", 1), FileResult::OpenFailed);
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2); // keep.txt and sub, nothing temporary
    std::vector<unsigned char> back;
    ASSERT_EQ(platform_base::ReadWholeFile(path, back), FileResult::Ok);
    EXPECT_EQ(std::string(back.begin(), back.end()), "old");
}

TEST_F(FilesTest, ReadingMissingOrDirectoryFails)
{
    std::vector<unsigned char> back;
    EXPECT_EQ(platform_base::ReadWholeFile((dir / "nope").string(), back), FileResult::OpenFailed);
    EXPECT_EQ(platform_base::ReadWholeFile(dir.string(), back), FileResult::OpenFailed);
}
