// A 100,000-record register to the first screen of its list: the verified
// load, the record list with every column and its first rows painted
// (goal under 3 s); then scrolling the list a page a frame (goal under 16 ms).
#include "log_viewer_app/RecordModel.h"
#include "log_viewer_core/log.h"

#include "big_register.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <cstdlib>
#include <memory>
#include <numeric>

using namespace sevrin;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "first_screen_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

std::vector<int> AllFields()
{
    std::vector<int> fields(kNamedFields);
    std::iota(fields.begin(), fields.end(), 0);
    return fields;
}

std::unique_ptr<TnLog> Load(const testregister::Bytes& block, benchmark::State& state)
{
    auto log = std::make_unique<TnLog>(QString::fromStdString(Big().path), QString());
    log->SetKeyBlock(block);
    if (log->LoadRecordsVerified() != 0 || log->all_records().GetSize() != kRecords)
        state.SkipWithError("the register did not verify");
    return log;
}

// The list as the register window makes it: uniform rows, all columns.
void Show(QTableView& view, CTnRecordModel& model)
{
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->hide();
    view.setModel(&model);
    view.resize(1280, 800);
    view.show();
}

void FirstScreen(benchmark::State& state)
{
    App();
    Big();
    const testregister::Bytes block = testregister::KeyBlock(testregister::MaterialSession());
    for (auto _ : state) {
        auto log = Load(block, state);
        auto model = std::make_unique<CTnRecordModel>(*log, AllFields());
        auto view = std::make_unique<QTableView>();
        Show(*view, *model);
        view->viewport()->grab(); // the first screen painted
        state.PauseTiming();
        view.reset();
        model.reset();
        log.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ScrollPage(benchmark::State& state)
{
    App();
    const testregister::Bytes block = testregister::KeyBlock(testregister::MaterialSession());
    auto log = Load(block, state);
    CTnRecordModel model(*log, AllFields());
    QTableView view;
    Show(view, model);
    view.viewport()->grab();
    QScrollBar* bar = view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + bar->pageStep()) % bar->maximum();
        bar->setValue(value);
        view.viewport()->grab();
    }
}
BENCHMARK(ScrollPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
