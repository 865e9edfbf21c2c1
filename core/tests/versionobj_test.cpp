#include "core/Registry.h"
#include "core/VersionObj.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

class CDlgSample : public CVersionObj {
public:
    TARNEL_VERSION(CDlgSample, 1, 0)

    ~CDlgSample() override { StopWorker(); }

    // Waits until the worker has ticked n times.
    bool WaitTicks(size_t n)
    {
        std::unique_lock lock(mutex);
        return ticked.wait_for(lock, std::chrono::seconds(20), [&] { return flags.size() >= n; });
    }
    std::vector<int> Flags()
    {
        std::lock_guard lock(mutex);
        return flags;
    }
    uint32_t period = 1000;

protected:
    void PrepareWorker() override { m_period = period; }
    void OnTick(int flag, uint32_t, uint32_t) override
    {
        std::lock_guard lock(mutex);
        flags.push_back(flag);
        ticked.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable ticked;
    std::vector<int> flags;
};

} // namespace

TEST(VersionObj, ClassesReportTheirVersions)
{
    CRegistry reg;
    CDlgSample dlg;
    CVersionObj* objects[] = {&reg, &dlg};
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
