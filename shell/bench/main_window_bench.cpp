// The main window offscreen: the program started until its main window is
// shown (goal: under 1 s), the window made and shown in process, and
// repainted with the ribbon and a session showing a list of 1,000 rows
// (goal: under 16 ms a repaint), also as the program shows it: its list
// view in a session window.
#include "DemoProgram.h"
#include "core/Registry.h"
#include "gui/Commands.h"
#include "gui_test/Script.h"
#include "lists/FormList.h"
#include "lists/ListPageModel.h"
#include "session/RovDoc.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/RibbonBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>

#include "gui_test/BenchApp.h"
#include "tarnel_paths.h"

namespace {

QApplication& App()
{
    return gui_test::BenchApp();
}

void BM_MainWindowShown(benchmark::State& state)
{
    App();
    gui_test::Script script;
    for (auto _ : state) {
        gui::CommandRouter router;
        shell::CMainFrame frame(router, {});
        frame.resize(1280, 800);
        frame.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(frame.isVisible());
    }
}
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond);

// The whole program without a profile: it shows its window, is told "No"
// for a new profile and ends, so the time covers start-up, the main window
// and the shutdown.
void BM_ProgramStartToMainWindow(benchmark::State& state)
{
    App();
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("TARNEL_REGISTRY_USER", home.filePath("user.db"));
    env.insert("TARNEL_REGISTRY_MACHINE", home.filePath("machine.db"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARNEL_ANSWERS", "no");
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(TARNEL_PROGRAM, {});
        if (!process.waitForFinished(60000)) {
            state.SkipWithError("tarnel did not end");
            break;
        }
    }
}
BENCHMARK(BM_ProgramStartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// The log's event texts, without their time stamps.
QStringList LogEvents(const QString& path)
{
    QFile f(path);
    QStringList events;
    if (f.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            events << line.section(' ', 2);
    return events;
}

// The program with a profile of the demo server on loopback, logging in
// with key and certificate files (no token): the time from its start until
// its main window is shown, and until the session shows its first list
// (counter "session_ms"). The program is then ended.
void BM_ProgramStartToSession(benchmark::State& state)
{
    App();
    shelltest::DemoProgramServer server;
    std::string error;
    if (!server.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARNEL_ANSWERS", "ok,ok,ok");
    const QString log = home.filePath("data/halvor/tarnel/Log/tarnel.log");
    double sessionMs = 0;
    for (auto _ : state) {
        QFile::remove(log);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(TARNEL_PROGRAM, {});
        double shownMs = -1;
        for (;;) {
            const QStringList events = LogEvents(log);
            if (shownMs < 0 && events.contains(QStringLiteral("main window shown")))
                shownMs = double(clock.nsecsElapsed()) / 1e6;
            if (!events.filter(QRegularExpression(QStringLiteral("^list 0x"))).isEmpty())
                break;
            if (process.waitForFinished(2) || clock.elapsed() > 60000)
                break;
        }
        sessionMs += double(clock.nsecsElapsed()) / 1e6;
        if (process.state() == QProcess::NotRunning || shownMs < 0) {
            state.SkipWithError("tarnel did not log in");
            break;
        }
        state.SetIterationTime(shownMs / 1000);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        process.waitForFinished(60000);
    }
    state.counters["session_ms"] = benchmark::Counter(sessionMs / double(state.iterations()));
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QString::fromUtf16(shelltest::kDemoProfileKey));
    reg.DeleteKey(u"");
}
BENCHMARK(BM_ProgramStartToSession)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_RepaintWithList(benchmark::State& state)
{
    App();
    gui_test::Script script;
    gui::CommandRouter router;
    shell::CMainFrame frame(router, {});
    frame.SetAccountType(7);
    frame.RoleRibbons().ShowOperRibbon(0x2005);
    QStandardItemModel model(1000, 8);
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 8; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("Wiersz %1 kolumna %2").arg(r).arg(c)));
    auto* list = new QTableView;
    list->setModel(&model);
    frame.Sessions().addTab(list, QStringLiteral("Demo"));
    frame.resize(1280, 800);
    frame.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        frame.repaint();
        benchmark::DoNotOptimize(frame.isVisible());
    }
}
BENCHMARK(BM_RepaintWithList)->Unit(benchmark::kMillisecond);

// One page of 1,000 rows of 8 columns: the identifier, the status, then
// columns 1 to 7.
struct ThousandRows : lists::IListSource {
    static constexpr int kRows = 1000;
    static constexpr int kColumns = 8;
    bool LoadHeader(int, QString& header) override
    {
        for (int c = 0; c < kColumns; ++c)
            header += QStringLiteral("Kolumna %1").arg(c) + lists::kFieldSeparator;
        return true;
    }
    bool FetchPage(const lists::ListQuery&, bool, lists::ListPage& page) override
    {
        for (int r = 0; r < kRows; ++r) {
            if (r)
                page.text += lists::kRecordSeparator;
            page.text += QString::number(1000 + r) + lists::kFieldSeparator + QString::number(35 + r % 4);
            for (int c = 1; c < kColumns; ++c)
                page.text += lists::kFieldSeparator + QStringLiteral("Wiersz %1 kolumna %2").arg(r).arg(c);
        }
        page.rows = page.total = kRows;
        return true;
    }
};

void BM_RepaintWithListView(benchmark::State& state)
{
    App();
    gui_test::Script script;
    gui::CommandRouter router;
    shell::CMainFrame frame(router, {});
    frame.SetAccountType(7);
    CRovDoc doc(nullptr);
    lists::CFormList* list = nullptr;
    shell::CChildFrame::Services services;
    services.makeView = [&](shell::ViewClass cls) -> std::unique_ptr<QWidget> {
        if (cls != shell::ViewClass::FormList)
            return std::make_unique<shell::EmptyView>(cls);
        auto view = std::make_unique<lists::CFormList>(doc, &frame);
        view->SetSourceFactory([](const lists::ListKindInfo&) { return std::make_unique<ThousandRows>(); });
        list = view.get();
        return view;
    };
    auto* session = new shell::CChildFrame(services);
    session->UpdateCommandFlags(7);
    frame.Sessions().addTab(session, QStringLiteral("Demo"));
    frame.resize(1280, 800);
    frame.show();
    session->ShowOperView(0x2001);
    frame.RoleRibbons().ShowOperRibbon(0x2001);
    QCoreApplication::processEvents();
    if (!list || list->Model().rowCount() != ThousandRows::kRows) {
        state.SkipWithError("the list view shows no page of 1,000 rows");
        return;
    }
    for (auto _ : state) {
        frame.repaint();
        benchmark::DoNotOptimize(frame.isVisible());
    }
}
BENCHMARK(BM_RepaintWithListView)->Unit(benchmark::kMillisecond);

}  // namespace
