// The batch PKCS#12 run of N records against the demo server on loopback:
// records a second, and the share of the run's time spent outside key
// generation and the server (goal: under 20 %).
#include <QDialog>

#include "SessionFixture.h"
#include "tarnel_paths.h"

#include "issuance/BatchP12Run.h"
#include "issuance/TxtDbase.h"

#include "session/ClientProfile.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "gui_test/BenchApp.h"

namespace {

using namespace Qt::Literals::StringLiterals;

QApplication& App()
{
    return gui_test::BenchApp();
}

// Policy 1's profile with a subject filled from the import file.
QString Profile()
{
    QFile f(QFileInfo(QString::fromUtf8(TARNEL_DEMO_DATA_FILE)).absolutePath() + u"/profiles/personal.xml"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll())
        .replace(u"<certificateExtensions>"_s,
                 u"<subject><relativeDistinguishedName name=\"commonName\" required=\"1\" editable=\"1\" hide=\"0\" "
                 "label=\"Nazwa\" charset=\"utf8\"></relativeDistinguishedName></subject><certificateExtensions>"_s);
}

void BM_BatchRun(benchmark::State& state)
{
    App();
    vocabulary::LoadTypeTables();
    const int records = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    sessiontest::Server server(dir.filePath(u"server.db"_s).toStdString());
    sessiontest::WriteProfile(u"bench"_s, server.gw->Port(), BRIXAPI_LOGIN_FILES);
    sessiontest::FakeFrame frame;
    sessiontest::FakeMain main;
    CRovDoc doc(&main);
    doc.SetChildFrame(&frame);
    if (!doc.OnOpenDocument(u"bench"_s)) {
        state.SkipWithError("the session did not open");
        return;
    }
    vocabulary::CRovXmlCertPolicy store;
    vocabulary::IdReqInterface builder;
    builder.m_pDoc = &doc;
    builder.m_iPolicyId = 1;
    if (!builder.LoadPolicyProfile(store, Profile(), u"<ElementMap version=\"2\"></ElementMap>"_s) ||
        !builder.LoadPolicyPeriods() || !builder.ComputeValidity()) {
        state.SkipWithError("the request content did not load");
        return;
    }
    auto profile = std::make_shared<CClientProfile>(doc);
    if (!profile->Load(1)) {
        state.SkipWithError("the subscriber profile did not load");
        return;
    }
    double keyNs = 0, serverNs = 0, totalNs = 0, done = 0;
    int round = 0;
    for (auto _ : state) {
        // New subscribers every round: each record registers one.
        const QString input = dir.filePath(u"wsad-%1.txt"_s.arg(round));
        {
            QFile f(input);
            f.open(QIODevice::WriteOnly);
            f.write("parentNodeName\tparentNodeProfileName\tclientProfileName\tImię\tNazwisko\tPESEL\tE-mail\t"
                    "Cert_1_CN\n");
            for (int i = 0; i < records; ++i)
                f.write(u"Centrala\tJednostka\tPracownik\tImię%1\tNazwisko%2\t\t\tOsoba %1 %2\n"_s.arg(round).arg(i)
                            .toUtf8());
        }
        issuance::CTxtDbase file(&doc, input, false);
        file.SetConversion(issuance::CTxtDbase::kUtf8);
        file.SetSubscriberProfile(profile);
        if (!file.Load()) {
            state.SkipWithError("the import file did not load");
            return;
        }
        const QString out = dir.filePath(u"out-%1"_s.arg(round++));
        QDir().mkpath(out);
        issuance::BatchP12Settings s;
        s.policyId = 1;
        s.inputFile = input;
        s.operationsLog = out + u"/operacje.log"_s;
        s.errorLog = out + u"/bledy.log"_s;
        s.goodRecords = out + u"/dobre.txt"_s;
        s.badRecords = out + u"/zle.txt"_s;
        s.reportFile = out + u"/raport.txt"_s;
        s.baseFolder = out;
        s.p12FileName = u"$(CertID).p12"_s;
        s.passwordMode = 2;
        issuance::IBatchRunView view;
        issuance::BatchP12Run run(doc, file, builder, s, view);
        const auto start = std::chrono::steady_clock::now();
        run.Run();
        totalNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                              .count());
        if (run.Counters().goodIssues != records) {
            state.SkipWithError("not every record was issued");
            return;
        }
        keyNs += double(run.Timings().keyGeneration);
        serverNs += double(run.Timings().server);
        done += records;
    }
    state.counters["records_per_s"] = benchmark::Counter(done * 1e9 / totalNs);
    state.counters["overhead_pct"] = benchmark::Counter(100.0 * (totalNs - keyNs - serverNs) / totalNs);
    state.counters["keygen_pct"] = benchmark::Counter(100.0 * keyNs / totalNs);
    state.counters["server_pct"] = benchmark::Counter(100.0 * serverNs / totalNs);
}
BENCHMARK(BM_BatchRun)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
