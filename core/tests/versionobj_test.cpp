/*
 * Runs a small CVersionObj subclass on its worker and checks version numbers, tick flags and tick
 * timing. Each worker test sets the public timing fields, calls StartWorker, blocks in WaitTicks,
 * calls StopWorker and then judges copies of what OnTick recorded. The recorded vectors are shared
 * between the threads under one mutex.
 */
#include "core/Registry.h"
#include "core/VersionObj.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class CDlgSample : public CVersionObj {
public:
    TARNEL_VERSION(CDlgSample, 1, 0)

    ~CDlgSample() override { StopWorker(); }

    // Waits until the worker has ticked n times.
    bool WaitTicks(size_t n)
    {
        // The predicate is tested before sleeping, so ticks made before this call count too; after
        // 20 seconds the result is false instead of a hang.
        std::unique_lock lock(mutex);
        return ticked.wait_for(lock, std::chrono::seconds(20), [&] { return flags.size() >= n; });
    }
    std::vector<int> Flags()
    {
        std::lock_guard lock(mutex);
        return flags;
    }
    std::vector<std::chrono::steady_clock::time_point> Starts()
    {
        std::lock_guard lock(mutex);
        return starts;
    }
    uint32_t period = 1000;
    std::chrono::milliseconds firstTickTakes{0};
    std::chrono::steady_clock::time_point firstTickEnd;

protected:
    void PrepareWorker() override { m_period = period; }
    void OnTick(int flag, uint32_t, uint32_t) override
    {
        // Taken before the sleep, so a slow tick is recorded by when it began.
        const auto start = std::chrono::steady_clock::now();
        if (starts.empty() && firstTickTakes.count()) {
            std::this_thread::sleep_for(firstTickTakes);
            // Written without the lock, but before this tick is counted under it, so a thread that
            // has seen the tick through WaitTicks can read it.
            firstTickEnd = std::chrono::steady_clock::now();
        }
        std::lock_guard lock(mutex);
        flags.push_back(flag);
        starts.push_back(start);
        ticked.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable ticked;
    std::vector<int> flags;
    std::vector<std::chrono::steady_clock::time_point> starts;
};

} // namespace

TEST(VersionObj, ClassesReportTheirVersions)
{
    CRegistry reg;
    CDlgSample dlg;
    CVersionObj* objects[] = {&reg, &dlg};
    // The major number sits above the low 16 bits: 1.1 gives 0x10001 and 1.0 gives 0x10000.
    EXPECT_EQ(objects[0]->GetVersion(), 0x10001u);
    EXPECT_EQ(std::u16string(objects[0]->GetVersionText()), u"CRegistry v 1.1");
    EXPECT_EQ(objects[1]->GetVersion(), 0x10000u);
    EXPECT_EQ(std::u16string(objects[1]->GetVersionText()), u"CDlgSample v 1.0");
}

TEST(VersionObj, WorkerTicksAtOnceThenEachPeriodAndStopsCleanly)
{
    CDlgSample periodic;
    periodic.period = 5;
    periodic.StartWorker();
    ASSERT_TRUE(periodic.WaitTicks(3));
    periodic.StopWorker();
    std::vector<int> flags = periodic.Flags();
    // Three ticks were awaited before the stop and the stop adds one with flag 0, hence at least
    // four.
    ASSERT_GE(flags.size(), 4u);
    EXPECT_EQ(flags.back(), 0);  // the tick after stop
    flags.pop_back();
    for (int f : flags)
        EXPECT_EQ(f, 1);
    EXPECT_EQ(periodic.Flags().size(), flags.size() + 1);  // nothing ticks after stop

    // Period 0: the first tick only; stopping does not wait for a period.
    CDlgSample once;
    once.period = 0;
    once.StartWorker();
    ASSERT_TRUE(once.WaitTicks(1));
    once.StopWorker();
    EXPECT_EQ(once.Flags(), (std::vector<int>{1, 0}));
}

TEST(VersionObj, ALongTickIsFollowedByOneTickNotOnePerPeriodMissed)
{
    using namespace std::chrono_literals;
    CDlgSample slow;
    slow.period = 50;
    slow.firstTickTakes = 275ms;  // five periods and a half
    slow.StartWorker();
    ASSERT_TRUE(slow.WaitTicks(3));
    slow.StopWorker();
    const auto starts = slow.Starts();
    ASSERT_GE(starts.size(), 3u);
    // The second tick makes up for the periods missed; the third keeps the
    // period from there instead of following straight on.
    EXPECT_GE(starts[1], slow.firstTickEnd);
    // Ticks kept on the original 50 ms grid would fail here: after a first tick ending near 275
    // ms, one at 300 ms comes only 25 ms later.
    EXPECT_GE(starts[2] - slow.firstTickEnd, 50ms);
}
