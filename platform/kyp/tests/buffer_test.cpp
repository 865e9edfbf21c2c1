/*
 * Checks the library's allocator and its growable byte buffer, including a round trip through a
 * file. Buffers are handled as raw pointers and freed through their address, which also nulls the
 * pointer. The cases stress the edges: null arguments, reads at the end, a source inside the
 * buffer itself and paths that cannot be opened.
 */
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

TEST(KypMem, AllocatesZeroedAndCopiesTexts)
{
    auto* p = static_cast<unsigned char*>(kyp_rel_new_mem(16));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    EXPECT_EQ(kyp_rel_size(p), 16u);
    kyp_rel_free(p);
    kyp_rel_free(nullptr);

    char* s = kyp_rel_strdup("zażółć");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "zażółć");
    kyp_rel_free(s);
    EXPECT_EQ(kyp_rel_strdup(nullptr), nullptr);
    // The largest size_t must fail cleanly; adding any bookkeeping bytes to it would wrap round to
    // a small allocation.
    EXPECT_EQ(kyp_rel_new_mem(static_cast<size_t>(-1)), nullptr);
}

TEST(KypBuffer, AppendGrowsAndKeepsTerminator)
{
    buffer_t* b = buffer_new();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(buffer_size(b), 0u);
    EXPECT_EQ(buffer_char_at(b, 0), -1);
    std::string big(1000, 'x');
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(buffer_append(b, big.data(), big.size()), KYP_OK);
    EXPECT_EQ(buffer_size(b), 10000u);
    // The byte after the content is a zero that the size does not count, so buffer_char_at treats
    // that same index as past the end.
    EXPECT_EQ(buffer_data(b)[10000], 0);
    EXPECT_EQ(buffer_char_at(b, 9999), 'x');
    EXPECT_EQ(buffer_char_at(b, 10000), -1);
    buffer_clear(b);
    EXPECT_EQ(buffer_size(b), 0u);
    EXPECT_EQ(buffer_append(b, nullptr, 3), KYP_ERR_INVALID_ARG);
    buffer_free(&b);
    EXPECT_EQ(b, nullptr);
    // The pointer is null by now, so freeing again has to do nothing.
    buffer_free(&b);
    buffer_free(nullptr);
}

TEST(KypBuffer, SetFromItsOwnBytes)
{
    buffer_t* b = buffer_new_mem("abcdef", 6);
    // The source lies within the storage being overwritten, so an implementation that frees or
    // clears first would lose "cde".
    ASSERT_EQ(buffer_set(b, buffer_data(b) + 2, 3), KYP_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer_data(b)), buffer_size(b)), "cde");
    buffer_free(&b);
}

TEST(KypBuffer, FileRoundTripAndErrors)
{
    // The process id keeps parallel runs apart.
    auto dir = std::filesystem::temp_directory_path() / ("kyp_buf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "f.bin").string();
    buffer_t* b = buffer_new_mem("\x00\x01\x02", 3);
    ASSERT_EQ(buffer_to_file(b, path.c_str()), KYP_OK);
    buffer_t* r = buffer_new_file(path.c_str());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(buffer_size(r), 3u);
    EXPECT_EQ(std::memcmp(buffer_data(r), "\x00\x01\x02", 3), 0);
    // The file must be readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(buffer_new_file((dir / "none").c_str()), nullptr);
    EXPECT_EQ(buffer_to_file(b, (dir / "no" / "f").c_str()), KYP_ERR_FILE_OPEN);
    EXPECT_EQ(buffer_to_file(nullptr, path.c_str()), KYP_ERR_INVALID_ARG);
    buffer_free(&b);
    buffer_free(&r);
    std::filesystem::remove_all(dir);
}
