// The whole card run, card after card, against the demo server on loopback,
// a SoftHSM2 token copy as the chip and the Evolis simulator as the printer:
// cards a second, and the run's own time per card outside the token (key
// generation and every other PKCS#11 call), the printer simulator and the
// server (goal: under 50 ms a card).
#include "DriverKit.h"
#include "PersCoreKit.h"
#include "SessionFixture.h"

#include "personalization/DlgPersInfoToken.h"
#include "personalization/PersDriver.h"

#include "card_devices/EvolisMem.h"
#include "core/RovOption.h"
#include "remote/UlvClient.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui_test/BenchApp.h"
#include "tarnel_paths.h"

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace personalization;

// The name (at most 15 characters) the server's threads inherit: every thread the gateway starts
// comes from the one made while the main thread carries it.
constexpr char kServerThread[] = "card-run-server";

// CPU time so far of the threads of this process whose name starts with the
// server's: what the server spent serving (its threads wait otherwise).
int64_t ServerNanoseconds()
{
    int64_t sum = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != kServerThread)
            continue;
        int64_t run = 0;
        if (std::ifstream(task.path() / "schedstat") >> run)
            sum += run;
    }
    return sum;
}

int64_t Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// A timing library's counter.
struct TimedLibrary {
    TimedLibrary(const char* path, const char* counter)
        : library(dlopen(path, RTLD_NOW)),
          read(library ? reinterpret_cast<int64_t (*)()>(dlsym(library, counter)) : nullptr)
    {
    }
    ~TimedLibrary()
    {
        if (library)
            dlclose(library);
    }
    void* library;
    int64_t (*read)();
};

// One card's surroundings: a fresh token copy, server and session; the
// card model's module is the timing one in front of SoftHSM2.
struct Card {
    testpki::Scratch scratch;
    std::unique_ptr<testpki::TokenCopy> copy;
    std::unique_ptr<sessiontest::Server> server;
    sessiontest::FakeFrame frame;
    sessiontest::FakeMain main;
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<CUlvClient> client;
    perstest::EvolisSim evolis;
    CRovOption options;
    std::unique_ptr<card_devices::CPcSc> readers;
    requests::CDlgReqToken::DATA token;
    requests::CDlgReqTokenPolicy::DATA content;
    PersDriverEnv env;
    gui_test::Script script;

    // Empty, or why it failed.
    const char* Open()
    {
        const testpki::Pki& pki = perstest::Pki();
        copy = std::make_unique<testpki::TokenCopy>(pki);
        const int slot = testpki::FindSlot(pki.module, pki.token_label);
        if (slot < 0)
            return "no test token";
        pkcs11_t* module = nullptr;
        if (pkcs11_new(&module, 0, pki.module.c_str(), slot) != 0)
            return "the test token did not open";
        char description[256] = {};
        const int rc = pkcs11_get_slot_info(module, description, sizeof description, nullptr);
        pkcs11_free(&module);
        if (rc != 0)
            return "the test token's slot did not answer";

        ResetDictionaries();
        std::filesystem::create_directory(scratch("data"));
        char self[16] = {};
        pthread_getname_np(pthread_self(), self, sizeof self);
        pthread_setname_np(pthread_self(), kServerThread);
        try {
            server = std::make_unique<sessiontest::Server>(
                scratch("server.db"), perstest::DataCopy(scratch("data"), perstest::CardData(pki, TIMED_PKCS11_PATH)));
        } catch (const std::exception&) {
            pthread_setname_np(pthread_self(), self);
            return "the demo server did not start";
        }
        pthread_setname_np(pthread_self(), self);
        sessiontest::WriteProfile(u"bench"_s, server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = std::make_unique<CRovDoc>(&main);
        doc->SetChildFrame(&frame);
        if (!doc->OnOpenDocument(u"bench"_s))
            return "the session did not open";
        client = std::make_unique<CUlvClient>(*doc, 0, 0, 1);
        client->Load(1);
        if (client->GetResult() != 0)
            return "the subscriber did not load";

        if (!evolis.library)
            return "no printer simulator";
        evolis.reset();
        options.SetCardPrinterIndex(kPrinterEvolis);
        options.SetCardPrinterDll(TIMED_EVOLIS_PATH);
        options.SetCardPrinterName(u"Evolis"_s);
        options.SetAutoPcScDeviceName(QString::fromLocal8Bit(description));
        readers = std::make_unique<card_devices::CPcSc>(std::make_shared<perstest::Readers>(
            std::vector<std::string>{description}));
        env.readers = readers.get();
        env.options = &options;
        env.allowedModules = {QString::fromUtf8(TIMED_PKCS11_PATH)};

        if (!perstest::ChooseCard(*doc, token, content))
            return "the card model did not load";
        perstest::NameTheRequest(*content.builders.back());
        return nullptr;
    }

    // The card through the driver and its run window; whether it ended well.
    bool Run()
    {
        int result = -1;
        bool finished = false;
        script.Dialog(u"CDlgPersInfoToken"_s, [&](QDialog& d) {
            auto& run = static_cast<CDlgPersInfoToken&>(d);
            // Woken by the run's own events, not by polling, so that the wait adds nothing to the run.
            QTimer beat;
            beat.start(20);
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
            while (!run.IsFinished() && std::chrono::steady_clock::now() < until)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            finished = run.IsFinished();
            result = run.Params().result;
            return int(QDialog::Accepted);
        });
        return PersonalizeTokens(false, *doc, *client, token, content, env) == kPersRunDone && finished &&
               result == 0 && evolis.count("ejected") == 1;
    }

    ~Card()
    {
        doc.reset();
        server.reset();
        copy.reset();
    }
};

void BM_CardRun(benchmark::State& state)
{
    gui_test::BenchApp();
    setenv("TARNEL_TIMED_PKCS11_MODULE", perstest::Pki().module.c_str(), 1);
    const TimedLibrary token(TIMED_PKCS11_PATH, "TimedPkcs11Nanoseconds"),
        keys(TIMED_PKCS11_PATH, "TimedPkcs11KeyNanoseconds"), printer(TIMED_EVOLIS_PATH, "TimedEvolisNanoseconds");
    if (!token.read || !keys.read || !printer.read) {
        state.SkipWithError("the timing libraries did not load");
        return;
    }
    double totalNs = 0, tokenNs = 0, keyNs = 0, printerNs = 0, serverNs = 0, cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto card = std::make_unique<Card>();
        if (const char* error = card->Open()) {
            state.SkipWithError(error);
            return;
        }
        const int64_t token0 = token.read(), key0 = keys.read(), printer0 = printer.read(),
                      server0 = ServerNanoseconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool done = card->Run();
        totalNs += double(Since(start));
        state.PauseTiming();
        tokenNs += double(token.read() - token0);
        keyNs += double(keys.read() - key0);
        printerNs += double(printer.read() - printer0);
        serverNs += double(ServerNanoseconds() - server0);
        if (!done) {
            state.SkipWithError("the card run did not end well");
            return;
        }
        cards += 1;
        card.reset();
        state.ResumeTiming();
    }
    if (cards == 0)
        return;
    state.counters["cards_per_s"] = benchmark::Counter(cards * 1e9 / totalNs);
    state.counters["ms_per_card"] = benchmark::Counter(totalNs / cards / 1e6);
    state.counters["keygen_ms_per_card"] = benchmark::Counter(keyNs / cards / 1e6);
    state.counters["token_ms_per_card"] = benchmark::Counter(tokenNs / cards / 1e6);
    state.counters["printer_ms_per_card"] = benchmark::Counter(printerNs / cards / 1e6);
    state.counters["server_ms_per_card"] = benchmark::Counter(serverNs / cards / 1e6);
    state.counters["own_ms_per_card"] = benchmark::Counter((totalNs - tokenNs - printerNs - serverNs) / cards / 1e6);
}
BENCHMARK(BM_CardRun)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
