/*
 * Checks a byte buffer that keeps its pointer and its size apart. Library calls allocate through
 * the pointer's address and the size is recorded afterwards, once, while Alloc and LoadFile set
 * both together. A buffer that has data but no recorded size refuses to save. Failures come back
 * as false, and an impossible allocation is also handed to the exception hook.
 */
#include "TestSupport.h"

#include "core/DynBuff.h"

#include "kyp/mem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

TEST(DynBuff, StatesFromEmptyToHeldAndBack)
{
    CDynBuff b;
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(b.GetData(), nullptr);

    // A call allocates through the data pointer's address; the size comes after.
    *b.GetDataRef() = kyp_rel_strdup("abc");
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_STREQ(b.GetCharData(), "abc");
    // The first size wins: 3 is stored, and 7 is ignored because the size is no longer unset.
    b.SetSizeIfUnset(3);
    b.SetSizeIfUnset(7);
    EXPECT_EQ(b.GetSize(), 3);

    ASSERT_TRUE(b.Alloc(20));
    b.SetSizeIfUnset(5);
    EXPECT_EQ(b.GetSize(), 20);

    // Detach gives the block up to the caller, who must release it with kyp_rel_free.
    void* block = b.Detach();
    EXPECT_EQ(b.GetBytes(), nullptr);
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(kyp_rel_size(block), 20u);
    kyp_rel_free(block);

    b.Free();
    b.SetSizeIfUnset(4);  // still -1 after Free, so the size is taken
    *b.GetDataAddress() = kyp_rel_new_mem(4);
    EXPECT_EQ(b.GetSize(), 4);
}

TEST(DynBuff, FileRoundTripAndFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    CDynBuff out;
    ASSERT_TRUE(out.Alloc(300));
    // 7 is odd, so the first 256 bytes take every value once, zero included; a copy that stopped
    // at a zero byte would fail the comparison.
    for (int i = 0; i < 300; ++i)
        out.GetBytes()[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(out.SaveFile(path));

    CDynBuff in;
    ASSERT_TRUE(in.LoadFile(path));
    ASSERT_EQ(in.GetSize(), 300);
    EXPECT_EQ(std::memcmp(in.GetBytes(), out.GetBytes(), 300), 0);

    // A missing file empties a buffer that held data.
    EXPECT_FALSE(in.LoadFile(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(in.GetBytes(), nullptr);
    EXPECT_FALSE(out.SaveFile(dir.filePath(QStringLiteral("no/such/folder"))));

    // With neither data nor size, saving succeeds and writes an empty file, unlike data whose size
    // is unset.
    CDynBuff empty;
    ASSERT_TRUE(empty.SaveFile(dir.filePath(QStringLiteral("empty"))));
    ASSERT_TRUE(in.LoadFile(dir.filePath(QStringLiteral("empty"))));
    EXPECT_EQ(in.GetSize(), 0);
}

TEST(DynBuff, ImpossibleSizeIsReportedAsOutOfMemory)
{
    RecordingHook hook;
    ScopedSeam<IExceptionHook> installed(hook);
    CDynBuff b;
    EXPECT_FALSE(b.Alloc(-2));
    ASSERT_EQ(hook.entries.size(), 1u);
    EXPECT_EQ(hook.entries[0].kind, "CMemoryException");
    EXPECT_EQ(b.GetBytes(), nullptr);
}

TEST(DynBuff, SavingAnUnsizedBufferFailsAndLeavesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    CDynBuff old;
    ASSERT_TRUE(old.Alloc(3));
    std::memcpy(old.GetBytes(), "old", 3);
    ASSERT_TRUE(old.SaveFile(path));

    // A text output: data, but no size was ever recorded.
    CDynBuff text;
    *text.GetDataRef() = kyp_rel_strdup("new text");
    // The refusal has to come before the file is opened for writing, or the old three bytes would
    // be lost.
    EXPECT_FALSE(text.SaveFile(path));
    CDynBuff in;
    ASSERT_TRUE(in.LoadFile(path));
    ASSERT_EQ(in.GetSize(), 3);
    EXPECT_EQ(std::memcmp(in.GetBytes(), "old", 3), 0);

    // Once the caller records the size, the bytes are written.
    text.SetSizeIfUnset(8);
    ASSERT_TRUE(text.SaveFile(path));
    ASSERT_TRUE(in.LoadFile(path));
    ASSERT_EQ(in.GetSize(), 8);
    EXPECT_EQ(std::memcmp(in.GetBytes(), "new text", 8), 0);
}
