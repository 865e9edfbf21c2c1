// The run window's report: the cost of a line a worker writes (queued, then
// shown by the window in a batch) and of one repaint of the window with a
// long report, which must stay well inside a frame (16 ms).
#include "issuance/DlgPersInfoFrame.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "issuance_report_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class CDlgBenchRun : public issuance::CDlgPersInfoFrame {
public:
    TARNEL_VERSION(CDlgBenchRun, 1, 0)
    CDlgBenchRun() : CDlgPersInfoFrame(nullptr, nullptr, QStringLiteral("CDlgBenchRun"), m_block, issuance::kRunIds270)
    {
        SetRememberSize(false);
    }
    ~CDlgBenchRun() override { StopWorker(); }

protected:
    int Work(issuance::CTokenPersParams&) override { return 0; }

private:
    issuance::CTokenPersParams m_block;
};

// Lines written by a worker thread until the window shows them all.
void BM_WorkerLines(benchmark::State& state)
{
    App();
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto dlg = std::make_unique<CDlgBenchRun>();
        state.ResumeTiming();
        std::thread worker([&] {
            for (int i = 0; i < lines; ++i)
                dlg->AddReportLine(i % 4, QStringLiteral("Wydano certyfikat [ID=%1] do wniosku [ID=%2]").arg(i).arg(i + 1),
                                   true, true);
        });
        worker.join();
        while (dlg->ReportTexts().size() < lines)
            QCoreApplication::processEvents();
        state.PauseTiming();
        dlg.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_WorkerLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One repaint of the shown window holding a long report.
void BM_RepaintLongReport(benchmark::State& state)
{
    App();
    CDlgBenchRun dlg;
    const int lines = static_cast<int>(state.range(0));
    std::thread worker([&] {
        for (int i = 0; i < lines; ++i)
            dlg.AddReportLine(i % 4, QStringLiteral("Linia raportu %1").arg(i), false, true);
    });
    worker.join();
    while (dlg.ReportTexts().size() < lines)
        QCoreApplication::processEvents();
    dlg.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        dlg.repaint();
}
BENCHMARK(BM_RepaintLongReport)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
