#include "vocabulary/Tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace vocabulary;

namespace {

// Each test runs in a process of its own under ctest; in a shared process the
// tables may have been filled already.
#define SKIP_WHEN_FILLED()                                        \
    if (TypeTablesLoaded())                                       \
    GTEST_SKIP() << "the tables were filled by an earlier test"

TEST(TypeTableWorker, AReaderWithNoWorkerStartedFillsTheTablesItself)
{
    SKIP_WHEN_FILLED();
    EXPECT_FALSE(g_RovX509SigAlg.IsLoaded());
    EXPECT_EQ(g_RovX509SigAlg.GetName(3), QStringLiteral("ECDSA"));
    EXPECT_TRUE(TypeTablesLoaded());
    EXPECT_TRUE(g_RovLoginMethod.IsLoaded());  // the last of the fill order
    // A worker started afterwards finds nothing left to do.
    EXPECT_TRUE(StartTypeTableWorker());
    EXPECT_FALSE(StartTypeTableWorker());
}

TEST(TypeTableWorker, AReaderWaitsForTheRunningWorker)
{
    SKIP_WHEN_FILLED();
    std::promise<void> readerStarted;
    std::atomic<bool> readerDone{false};
    std::atomic<bool> doneBeforeFill{false};
    ASSERT_TRUE(StartTypeTableWorker([&] {
        // The worker holds the fill; the reader starts and must wait for it.
        readerStarted.get_future().wait();
        std::this_thread::yield();
        doneBeforeFill = readerDone.load();
    }));
    std::thread reader([&] {
        readerStarted.set_value();
        const QString name = g_RovQcStatement.GetName(2);
        readerDone = true;
        EXPECT_EQ(name, QStringLiteral("qcLimitValue"));
    });
    reader.join();
    EXPECT_FALSE(doneBeforeFill);
    EXPECT_TRUE(TypeTablesLoaded());
    EXPECT_EQ(g_RovEku.GetCount(), 7);
}

} // namespace
