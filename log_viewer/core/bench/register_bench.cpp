// Loading and verifying a register of 100,000 records. Goals, at 1, 2, 4 and
// all cores: the verified load within 1.3 times the time OpenSSL's own RSA-2048
// verifications of as many signatures take on the same cores (limit_ratio),
// within 1.3 times the CPU of the bare signature checks on one core
// (cpu_per_bare, against the checks measured once at the start;
// cpu_per_bare_here, against the checks on the same cores just before and
// after each load), and its peak memory under 1.5 times the file's size
// (peak_heap_per_file_byte).
#include "log_viewer_core/log.h"

#include "big_register.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace sevrin;
using namespace Qt::StringLiterals;

namespace {

// The heap in use, blocks the allocator maps on their own included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The CPUs the process may run on, in order.
std::vector<int> AllowedCpus()
{
    static const std::vector<int> cpus = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        std::vector<int> out;
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &set))
                    out.push_back(c);
        return out;
    }();
    return cpus;
}

// Keeps the calling thread (and the threads it starts) on the first cores
// allowed while it lives.
class Cores {
public:
    explicit Cores(size_t n)
    {
        CPU_ZERO(&saved_);
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t set;
        CPU_ZERO(&set);
        const std::vector<int>& cpus = AllowedCpus();
        for (size_t i = 0; i < std::min(n, cpus.size()); ++i)
            CPU_SET(cpus[i], &set);
        ok_ = n <= cpus.size() && sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~Cores() { sched_setaffinity(0, sizeof saved_, &saved_); }
    Cores(const Cores&) = delete;
    Cores& operator=(const Cores&) = delete;
    bool ok() const { return ok_; }

private:
    cpu_set_t saved_;
    bool ok_ = false;
};

// RSA-2048 verifications per second on n threads, as `openssl speed -multi n
// rsa2048` counts them: a key of its own with exponent 65537, one context per
// thread, PKCS#1 v1.5 over 36 bytes; 0 when OpenSSL fails.
double OpensslVerifyRate(size_t n, double seconds)
{
    struct KeyFree {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    static const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_RSA_gen(2048));
    if (!key)
        return 0;
    const std::vector<unsigned char> data(36, 0x5A);
    std::vector<unsigned char> sig(256);
    size_t sig_length = sig.size();
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr);
        const bool signed_ok = ctx && EVP_PKEY_sign_init(ctx) > 0 &&
                               EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
                               EVP_PKEY_sign(ctx, sig.data(), &sig_length, data.data(), data.size()) > 0;
        EVP_PKEY_CTX_free(ctx);
        if (!signed_ok)
            return 0;
    }
    std::atomic<int64_t> total{0};
    std::atomic<bool> failed{false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto run = [&] {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr);
        if (!ctx || EVP_PKEY_verify_init(ctx) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0)
            failed = true;
        int64_t count = 0;
        while (!failed && std::chrono::steady_clock::now() < deadline) {
            for (int i = 0; i < 64; ++i)
                if (EVP_PKEY_verify(ctx, sig.data(), sig_length, data.data(), data.size()) != 1)
                    failed = true;
            count += 64;
        }
        EVP_PKEY_CTX_free(ctx);
        total += count;
    };
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < n; ++t)
            threads.emplace_back(run);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return failed ? 0 : static_cast<double>(total) / elapsed;
}

// Offset and length of each record signature of the big register, and its bytes.
struct Signatures {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, uint32_t>> blocks;
};

Signatures ReadSignatures()
{
    const Register& reg = Big();
    Signatures out;
    std::FILE* f = std::fopen(reg.path.c_str(), "rb");
    out.bytes.resize(reg.size);
    const bool read = f && std::fread(out.bytes.data(), 1, out.bytes.size(), f) == out.bytes.size();
    if (f)
        std::fclose(f);
    if (!read)
        return {};
    const std::vector<uint8_t>& bytes = out.bytes;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        auto be = [&](size_t p) {
            return (uint32_t{bytes[p]} << 24) | (uint32_t{bytes[p + 1]} << 16) | (uint32_t{bytes[p + 2]} << 8) |
                   bytes[p + 3];
        };
        const uint32_t length = be(at + 4);
        if (be(at) == kTagRecordSignature)
            out.blocks.emplace_back(at + 8, length);
        at += 8 + length;
    }
    return out;
}

// Opens every record signature block with the log server's key on the
// calling thread; false when one does not open.
bool OpenAll(const Signatures& s, rsa_t* key)
{
    TnDigest digest;
    for (const auto& [offset, length] : s.blocks)
        if (digest.Open(s.bytes.data() + offset, length, key) != 0)
            return false;
    return true;
}

// The record signatures of the big register and the log server's key, read once.
struct BareSetup {
    Signatures signatures;
    std::unique_ptr<TnLog> log;
    rsa_t* key() const { return log->header()->key; }
};

const BareSetup* Bare()
{
    static const std::unique_ptr<BareSetup> setup = [] {
        auto out = std::make_unique<BareSetup>();
        out->signatures = ReadSignatures();
        out->log = std::make_unique<TnLog>(QString::fromStdString(Big().path), QString());
        out->log->SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
        if (out->signatures.blocks.size() != kRecords || out->log->LoadRecords() != 0)
            out.reset();
        return out;
    }();
    return setup.get();
}

// The CPU seconds of the bare checks on one core, measured once: the best of
// two passes.
double BareChecksCpu()
{
    static const double seconds = [] {
        const BareSetup* setup = Bare();
        if (!setup)
            return 0.0;
        double best = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            if (!OpenAll(setup->signatures, setup->key()))
                return 0.0;
            const double used = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
            best = pass == 0 ? used : std::min(best, used);
        }
        return best;
    }();
    return seconds;
}

// The CPU seconds of the bare checks now, on the cores the calling thread
// may use: every fifth record signature opened, one thread a core, scaled to
// all of them; 0 when one does not open. On a shared machine the
// neighbours then weigh on the checks as on the load measured beside them.
double BareChecksCpuNow(size_t cores)
{
    constexpr size_t kEvery = 5;
    const BareSetup* setup = Bare();
    if (!setup)
        return 0;
    const auto& blocks = setup->signatures.blocks;
    std::atomic<bool> failed{false};
    const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < cores; ++t)
            threads.emplace_back([&, t] {
                TnDigest digest;
                for (size_t i = t * kEvery; i < blocks.size(); i += cores * kEvery)
                    if (digest.Open(setup->signatures.bytes.data() + blocks[i].first, blocks[i].second,
                                    setup->key()) != 0)
                        failed = true;
            });
    }
    const double used = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
    return failed ? 0 : used * kEvery;
}

// The verified load on the first n allowed cores (0: all of them), against
// OpenSSL's verification rate on the same cores measured just before and
// just after each load: on a shared machine both see the same neighbours.
// The ratio is the median over the loads.
void LoadRecordsVerified(benchmark::State& state)
{
    const Register& reg = Big();
    const testregister::Bytes block = testregister::KeyBlock(testregister::MaterialSession());
    const size_t cores = state.range(0) == 0 ? AllowedCpus().size() : static_cast<size_t>(state.range(0));
    const double bare = BareChecksCpu();
    Cores pinned(cores);
    if (!pinned.ok()) {
        state.SkipWithError("fewer cores allowed");
        return;
    }
    constexpr double kRateSeconds = 0.5;
    std::vector<double> rates{OpensslVerifyRate(cores, kRateSeconds)}, walls;
    std::vector<double> bares{BareChecksCpuNow(cores)}, cpus;
    double heap = 0, cpu = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        const double cpu_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        auto log = std::make_unique<TnLog>(QString::fromStdString(reg.path), QString());
        log->SetKeyBlock(block);
        const int result = log->LoadRecordsVerified();
        walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpus.push_back(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start);
        cpu += cpus.back();
        heap = std::max(heap, static_cast<double>(HeapInUse() - before));
        if (result != 0 || log->file_state() != kStatePassed || log->all_records().GetSize() != kRecords)
            state.SkipWithError("the register did not verify");
        state.PauseTiming(); // deleting the records is not part of the load
        log.reset();
        rates.push_back(OpensslVerifyRate(cores, kRateSeconds));
        bares.push_back(BareChecksCpuNow(cores));
        state.ResumeTiming();
    }
    // The peak, from one more load outside the timed ones: the heap sampled
    // between the read's steps, where it is highest (sampling walks the whole
    // heap, so the timed loads do not).
    double peak = 0;
    {
        const size_t before = HeapInUse();
        size_t highest = before;
        TnLog log(QString::fromStdString(reg.path), QString());
        log.SetKeyBlock(block);
        log.Read(TnReadMode::Verified, nullptr, [&](int64_t, int64_t) { highest = std::max(highest, HeapInUse()); });
        peak = static_cast<double>(highest - before);
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < walls.size(); ++i) {
        const double rate = (rates[i] + rates[i + 1]) / 2;
        if (rate > 0)
            ratios.push_back(walls[i] / (kRecords / rate));
    }
    std::sort(ratios.begin(), ratios.end());
    // The load's CPU against the bare checks measured on the same cores
    // just before and just after it.
    std::vector<double> cpu_ratios;
    for (size_t i = 0; i < cpus.size(); ++i) {
        const double bare_now = (bares[i] + bares[i + 1]) / 2;
        if (bares[i] > 0 && bares[i + 1] > 0)
            cpu_ratios.push_back(cpus[i] / bare_now);
    }
    std::sort(cpu_ratios.begin(), cpu_ratios.end());
    const auto [low, high] = std::minmax_element(rates.begin(), rates.end());
    double rate = 0;
    for (double r : rates)
        rate += r / static_cast<double>(rates.size());
    const double loads = static_cast<double>(state.iterations());
    const double file = static_cast<double>(reg.size);
    state.counters["cores"] = static_cast<double>(cores);
    state.counters["file_MB"] = file / 1e6;
    state.counters["heap_per_file_byte"] = heap / file;
    state.counters["peak_heap_per_file_byte"] = peak / file;
    state.counters["openssl_verify_per_s"] = rate;
    state.counters["openssl_spread"] = rate > 0 ? (*high - *low) / rate : 0;
    if (!ratios.empty()) {
        state.counters["limit_ratio"] = ratios[ratios.size() / 2];
        state.counters["limit_ratio_worst"] = ratios.back();
    }
    state.counters["cpu_s_per_load"] = cpu / loads;
    if (bare > 0) {
        state.counters["bare_checks_cpu_s"] = bare;
        state.counters["cpu_per_bare"] = cpu / loads / bare;
    }
    if (!cpu_ratios.empty()) {
        state.counters["cpu_per_bare_here"] = cpu_ratios[cpu_ratios.size() / 2];
        state.counters["cpu_per_bare_here_worst"] = cpu_ratios.back();
    }
}
BENCHMARK(LoadRecordsVerified)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void CheckIntegrity(benchmark::State& state)
{
    const Register& reg = Big();
    TnLog log(QString::fromStdString(reg.path), QString());
    log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
    if (log.LoadRecords() != 0)
        state.SkipWithError("the register did not load");
    for (auto _ : state)
        if (log.CheckIntegrity() != 0 || log.file_state() != kStatePassed)
            state.SkipWithError("the register did not verify");
}
BENCHMARK(CheckIntegrity)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The bare cost of the records' RSA checks on one core: opening every
// record signature block with the log server's key, nothing else.
void RsaChecksOneCore(benchmark::State& state)
{
    const BareSetup* setup = Bare();
    if (!setup)
        state.SkipWithError("the register did not load or not every record signature was found");
    for (auto _ : state)
        if (!setup || !OpenAll(setup->signatures, setup->key()))
            state.SkipWithError("a signature did not open");
}
BENCHMARK(RsaChecksOneCore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Parsing 100,000 deciphered payloads: their two local times each.
void ParseRecords(benchmark::State& state)
{
    std::vector<QString> payloads;
    for (int n = 1; n <= kRecords; ++n)
        payloads.push_back(QString::fromStdString(testregister::Payload(n)));
    for (auto _ : state) {
        int64_t sum = 0;
        for (const QString& p : payloads) {
            TnLogRecord r;
            r.Parse(p);
            sum += r.save_time();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ParseRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sorting 100,000 records by a field, shuffled distinct keys (arg 0) or one
// key for all (arg 1): goal under 100 ms whatever the keys.
void SortRecords(benchmark::State& state)
{
    const bool equal = state.range(0) != 0;
    const int field = static_cast<int>(state.range(1));
    const bool ascending = state.range(2) != 0;
    std::vector<int> keys(kRecords);
    for (int i = 0; i < kRecords; ++i)
        keys[static_cast<size_t>(i)] = equal ? 0 : i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    std::deque<TnLogRecord> records;
    TnLogRecordsArray unsorted;
    for (int key : keys) {
        TnLogRecord& r = records.emplace_back(key);
        const QDateTime t = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(key);
        const QString time = t.toString(u"yyyy.MM.dd HH:mm:ss"_s);
        r.Parse(u"x|"_s + time + u"|app|id|"_s + time + u"|host-%1|s|who|dom|sub|el|3|C1|det"_s.arg(key));
        unsorted.Add(&r);
    }
    for (auto _ : state) {
        state.PauseTiming();
        TnLogRecordsArray list = unsorted;
        state.ResumeTiming();
        list.Sort(ascending ? &CompareAscending : &CompareDescending, field);
        benchmark::DoNotOptimize(list.GetAt(0));
    }
}
BENCHMARK(SortRecords)
    ->ArgNames({"equal", "field", "ascending"})
    ->ArgsProduct({{0, 1}, {kFieldNumber, kFieldSaveTime, kFieldHost}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
