// A page of 2,000 rows of 12 columns: the reply parsed into the model and
// the list painted (what the operator waits for after the answer), one
// repaint of the visible rows, and a scroll through the page a screen at a
// time. Argument 1 is the list as the list view sets it up; 0 paints with
// Qt's own item delegate, for comparison.
#include "lists/ListPageModel.h"
#include "lists/ListPageView.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "lists_view_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

constexpr int kRows = 2000;
constexpr int kColumns = 12;

QStringList Header()
{
    QStringList titles;
    for (int c = 0; c < kColumns; ++c)
        titles << QStringLiteral("Kolumna %1").arg(c);
    return titles;
}

// Column 0 shown first: field 0 is the identifier, field 1 the status, then
// columns 1 to 11.
QString PageText()
{
    QString text;
    for (int r = 0; r < kRows; ++r) {
        if (r)
            text += lists::kRecordSeparator;
        text += QString::number(1000 + r);
        text += lists::kFieldSeparator;
        text += QString::number(35 + r % 4);
        for (int c = 1; c < kColumns; ++c) {
            text += lists::kFieldSeparator;
            text += QStringLiteral("Wartość %1/%2 zażółć").arg(r).arg(c);
        }
    }
    return text;
}

std::vector<int> Shown()
{
    std::vector<int> shown(kColumns);
    std::iota(shown.begin(), shown.end(), 0);
    return shown;
}

struct Fixture {
    explicit Fixture(const benchmark::State& state)
    {
        if (state.range(0)) {
            lists::SetUpPageView(view, model);
        } else {
            view.setModel(&model);
            view.setItemDelegate(new QStyledItemDelegate(&view));
            view.setUniformRowHeights(true);
            view.setRootIsDecorated(false);
        }
        view.resize(1280, 800);
        view.show();
        model.SetColumns(Header());
    }
    void Paint()
    {
        QPainter painter(&image);
        view.render(&painter);
    }
    QApplication& app = App(); // before any widget
    lists::CListPageModel model;
    QTreeView view;
    QImage image{1280, 800, QImage::Format_ARGB32_Premultiplied};
    const QString text = PageText();
    const std::vector<int> shown = Shown();
};

// From the page text of the reply to a painted list.
void BM_ShowPage(benchmark::State& state)
{
    Fixture f(state);
    for (auto _ : state) {
        f.model.FillRows(f.text, kRows, f.shown);
        f.Paint();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ShowPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page text parsed into rows alone.
void BM_ParsePage(benchmark::State& state)
{
    Fixture f(state);
    for (auto _ : state)
        f.model.FillRows(f.text, kRows, f.shown);
}
BENCHMARK(BM_ParsePage)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame: a repaint of the visible rows.
void BM_RepaintFrame(benchmark::State& state)
{
    Fixture f(state);
    f.model.FillRows(f.text, kRows, f.shown);
    for (auto _ : state)
        f.Paint();
}
BENCHMARK(BM_RepaintFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A scroll through the page a screen at a time; each step is one frame.
void BM_ScrollFrame(benchmark::State& state)
{
    Fixture f(state);
    f.model.FillRows(f.text, kRows, f.shown);
    f.Paint(); // lays the rows out, which gives the scroll bar its range
    QScrollBar* bar = f.view.verticalScrollBar();
    if (bar->maximum() <= 0) {
        state.SkipWithError("the list does not scroll");
        return;
    }
    const int step = std::max(1, bar->pageStep());
    for (auto _ : state) {
        int next = bar->value() + step;
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        f.Paint();
    }
}
BENCHMARK(BM_ScrollFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
