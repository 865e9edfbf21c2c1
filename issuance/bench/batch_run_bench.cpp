// The batch PKCS#12 run of N records against the demo server on loopback:
// records a second, and the share of the run's time spent outside key
// generation and the server (goal: under 20 %); run through its window, also
// the interval between the window's repaints while the run goes on (goal:
// within 16 ms), beside the longest stall the machine alone causes.
#include <QDialog>

#include "../tests/BatchRunKit.h"

#include "issuance/BatchP12Run.h"
#include "issuance/DlgPersInfoP12Batch.h"
#include "issuance/TxtDbase.h"

#include "session/ClientProfile.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gui_test/BenchApp.h"

namespace {

using namespace Qt::Literals::StringLiterals;

QApplication& App()
{
    return gui_test::BenchApp();
}

// The session, the request content and the subscriber profile of a run.
struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<sessiontest::Server> server;
    sessiontest::FakeFrame frame;
    sessiontest::FakeMain main;
    std::unique_ptr<CRovDoc> doc;
    vocabulary::CRovXmlCertPolicy store;
    vocabulary::IdReqInterface builder;
    std::shared_ptr<CClientProfile> profile;
    int round = 0;

    // The demo server stands in for the CA's own machine: its threads run in
    // the idle class (they inherit it from the thread that starts them), so
    // that its work never takes the window's turn on the run's cores. Gives
    // nothing, or why it did not start.
    std::string StartServer()
    {
        const std::string db = dir.filePath(u"server.db"_s).toStdString();
        std::string error;
        std::thread([&] {
            const sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
            try {
                server = std::make_unique<sessiontest::Server>(db);
            } catch (const std::exception& e) {
                error = std::string("the demo server did not start: ") + e.what();
            }
        }).join();
        return error;
    }
    std::string serverError;

    // Empty, or why it failed.
    const char* Open()
    {
        App();
        vocabulary::LoadTypeTables();
        serverError = StartServer();
        if (!serverError.empty())
            return serverError.c_str();
        sessiontest::WriteProfile(u"bench"_s, server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = std::make_unique<CRovDoc>(&main);
        doc->SetChildFrame(&frame);
        if (!doc->OnOpenDocument(u"bench"_s))
            return "the session did not open";
        builder.m_pDoc = doc.get();
        builder.m_iPolicyId = 1;
        if (!builder.LoadPolicyProfile(store, batch_kit::ProfileWithSubject(),
                                       u"<ElementMap version=\"2\"></ElementMap>"_s) ||
            !builder.LoadPolicyPeriods() || !builder.ComputeValidity())
            return "the request content did not load";
        profile = std::make_shared<CClientProfile>(*doc);
        if (!profile->Load(1))
            return "the subscriber profile did not load";
        return nullptr;
    }

    // A loaded import file of new subscribers and the run's settings.
    std::unique_ptr<issuance::CTxtDbase> Input(int records, issuance::BatchP12Settings& s)
    {
        const QString input = dir.filePath(u"wsad-%1.txt"_s.arg(round));
        {
            QFile f(input);
            f.open(QIODevice::WriteOnly);
            f.write(batch_kit::kHeader);
            for (int i = 0; i < records; ++i)
                f.write(u"Centrala\tJednostka\tPracownik\tImię%1\tNazwisko%2\t\t\tPL\tOsoba %1 %2\t\r\n"_s.arg(round)
                            .arg(i)
                            .toUtf8());
        }
        auto file = std::make_unique<issuance::CTxtDbase>(doc.get(), input, false);
        file->SetConversion(issuance::CTxtDbase::kUtf8);
        file->SetSubscriberProfile(profile);
        if (!file->Load())
            return nullptr;
        const QString out = dir.filePath(u"out-%1"_s.arg(round++));
        QDir().mkpath(out);
        s = {};
        s.policyId = 1;
        s.policyName = u"Certyfikaty osobiste"_s;
        s.inputFile = input;
        s.operationsLog = out + u"/operacje.log"_s;
        s.errorLog = out + u"/bledy.log"_s;
        s.goodRecords = out + u"/dobre.txt"_s;
        s.badRecords = out + u"/zle.txt"_s;
        s.reportFile = out + u"/raport.txt"_s;
        s.baseFolder = out;
        s.p12FileName = u"$(CertID).p12"_s;
        s.passwordMode = 2;
        // Each generated password goes into its printed envelope, or the
        // record is not issued: the print program keeps the envelopes in a
        // file, as a printer would take them.
        s.envelopeTemplate = out + u"/koperta.txt"_s;
        QFile envelope(s.envelopeTemplate);
        if (!envelope.open(QIODevice::WriteOnly) || envelope.write("$(PIN)\n") < 0)
            return nullptr;
        s.printProgram = u"/bin/sh"_s;
        s.printArguments = {u"-c"_s, u"cat \"$0\" >> \"$1\""_s, u"%f"_s, out + u"/koperty.txt"_s};
        return file;
    }
};

void Shares(benchmark::State& state, double done, double totalNs, double keyNs, double serverNs)
{
    state.counters["records_per_s"] = benchmark::Counter(done * 1e9 / totalNs);
    state.counters["overhead_pct"] = benchmark::Counter(100.0 * (totalNs - keyNs - serverNs) / totalNs);
    state.counters["keygen_pct"] = benchmark::Counter(100.0 * keyNs / totalNs);
    state.counters["server_pct"] = benchmark::Counter(100.0 * serverNs / totalNs);
}

// Rounds of the run, each over a new import file: runOne runs it and gives
// the good issues and the run's times.
template <class RunOne>
void Rounds(benchmark::State& state, RunOne runOne)
{
    Setup setup;
    if (const char* error = setup.Open()) {
        state.SkipWithError(error);
        return;
    }
    const int records = static_cast<int>(state.range(0));
    double keyNs = 0, serverNs = 0, totalNs = 0, done = 0;
    for (auto _ : state) {
        issuance::BatchP12Settings s;
        const std::unique_ptr<issuance::CTxtDbase> file = setup.Input(records, s);
        if (!file) {
            state.SkipWithError("the import file did not load or the envelope template was not written");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const auto [good, timings] = runOne(setup, *file, s);
        totalNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                              .count());
        if (good != records) {
            state.SkipWithError("not every record was issued");
            return;
        }
        keyNs += double(timings.keyGeneration);
        serverNs += double(timings.server);
        done += records;
    }
    Shares(state, done, totalNs, keyNs, serverNs);
}

void BM_BatchRun(benchmark::State& state)
{
    Rounds(state, [](Setup& setup, issuance::CTxtDbase& file, const issuance::BatchP12Settings& s) {
        issuance::IBatchRunView view;
        issuance::BatchP12Run run(*setup.doc, file, setup.builder, s, view);
        run.Run();
        return std::pair(run.Counters().goodIssues, run.Timings());
    });
}
BENCHMARK(BM_BatchRun)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

// The run through its window: a repaint is asked for every 8 ms; the time
// between two repaints done tells how long the window's thread was held
// (by the window's work or by the machine), the repaint's own time how
// long painting takes.
void BM_BatchWindow(benchmark::State& state)
{
    std::vector<double> intervals, paints;
    Rounds(state, [&](Setup& setup, issuance::CTxtDbase& file, const issuance::BatchP12Settings& s) {
        issuance::CDlgPersInfoP12Batch dlg(setup.doc.get(), file, setup.builder, s);
        QEventLoop loop;
        QObject::connect(&dlg, &issuance::CDlgPersInfoP12Batch::RunEnded, &loop, &QEventLoop::quit);
        QTimer paint;
        paint.setTimerType(Qt::PreciseTimer);
        auto last = std::chrono::steady_clock::now();
        QObject::connect(&paint, &QTimer::timeout, [&] {
            const auto before = std::chrono::steady_clock::now();
            dlg.repaint();
            const auto now = std::chrono::steady_clock::now();
            paints.push_back(std::chrono::duration<double, std::milli>(now - before).count());
            intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        dlg.show();
        paint.start(8);
        last = std::chrono::steady_clock::now();
        if (dlg.IsRunning())
            loop.exec();
        paint.stop();
        const auto result = std::pair(dlg.Counters().goodIssues, dlg.Timings());
        dlg.reject();
        return result;
    });
    if (intervals.size() > 1) {
        // The first repaint lays the window out and loads its fonts: on its own.
        state.counters["first_paint_ms"] = benchmark::Counter(paints.front());
        intervals.erase(intervals.begin());
        paints.erase(paints.begin());
        std::sort(intervals.begin(), intervals.end());
        state.counters["repaint_ms_p50"] = benchmark::Counter(intervals[intervals.size() / 2]);
        state.counters["repaint_ms_p99"] = benchmark::Counter(intervals[intervals.size() * 99 / 100]);
        state.counters["repaint_ms_max"] = benchmark::Counter(intervals.back());
        state.counters["repaints_over_16ms"] = benchmark::Counter(
            double(intervals.end() - std::upper_bound(intervals.begin(), intervals.end(), 16.0)));
        state.counters["repaints"] = benchmark::Counter(double(intervals.size()));
        // The repaint's own share of the interval.
        state.counters["paint_ms_max"] = benchmark::Counter(*std::max_element(paints.begin(), paints.end()));
    }
}
BENCHMARK(BM_BatchWindow)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the machine alone takes from a thread: a thread that never waits reads
// the clock for the given seconds; the longest gap between two reads is a
// stall no window on these cores can beat (the kernel's own threads, the
// hypervisor). It runs about as long as the window's run; run it on the same
// cores.
void BM_MachineStall(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double longest = 0;
    int over5 = 0, over16 = 0;
    for (auto _ : state) {
        const auto end = Clock::now() + std::chrono::seconds(state.range(0));
        for (auto last = Clock::now(); last < end;) {
            const auto now = Clock::now();
            const double gap = std::chrono::duration<double, std::milli>(now - last).count();
            longest = std::max(longest, gap);
            over5 += gap > 5;
            over16 += gap > 16;
            last = now;
        }
    }
    state.counters["stall_ms_max"] = benchmark::Counter(longest);
    state.counters["stalls_over_5ms"] = benchmark::Counter(over5);
    state.counters["stalls_over_16ms"] = benchmark::Counter(over16);
}
BENCHMARK(BM_MachineStall)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
