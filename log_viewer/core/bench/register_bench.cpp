// Loading and verifying a register of 100,000 records: goal under 1 s on 8
// cores and within 1.2 times the bare cost of its RSA checks on one core
// (RsaChecksOneCore), with the reader's heap under three times the file's size.
#include "log_viewer_core/log.h"

#include "big_register.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QDateTime>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace sevrin;
using namespace Qt::StringLiterals;

namespace {

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void LoadRecordsVerified(benchmark::State& state)
{
    const Register& reg = Big();
    const testregister::Bytes block = testregister::KeyBlock(testregister::MaterialSession());
    double ratio = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto log = std::make_unique<TnLog>(QString::fromStdString(reg.path), QString());
        log->SetKeyBlock(block);
        const int result = log->LoadRecordsVerified();
        ratio = static_cast<double>(HeapInUse() - before) / static_cast<double>(reg.size);
        if (result != 0 || log->file_state() != kStatePassed || log->all_records().GetSize() != kRecords)
            state.SkipWithError("the register did not verify");
        state.PauseTiming(); // deleting the records is not part of the load
        log.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(reg.size) / 1e6;
    state.counters["heap_per_file_byte"] = ratio;
}
BENCHMARK(LoadRecordsVerified)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
    const Register& reg = Big();
    std::FILE* f = std::fopen(reg.path.c_str(), "rb");
    std::vector<uint8_t> bytes(reg.size);
    const bool read = f && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f)
        std::fclose(f);
    TnLog log(QString::fromStdString(reg.path), QString());
    log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
    if (!read || log.LoadRecords() != 0)
        state.SkipWithError("the register did not load");
    std::vector<std::pair<size_t, uint32_t>> blocks; // offset and length of each record signature
    for (size_t at = 0; at + 8 <= bytes.size();) {
        auto be = [&](size_t p) {
            return (uint32_t{bytes[p]} << 24) | (uint32_t{bytes[p + 1]} << 16) | (uint32_t{bytes[p + 2]} << 8) |
                   bytes[p + 3];
        };
        const uint32_t length = be(at + 4);
        if (be(at) == kTagRecordSignature)
            blocks.emplace_back(at + 8, length);
        at += 8 + length;
    }
    if (blocks.size() != kRecords)
        state.SkipWithError("not every record signature found");
    for (auto _ : state) {
        TnDigest digest;
        for (const auto& [offset, length] : blocks)
            if (digest.Open(bytes.data() + offset, length, log.header()->key) != 0)
                state.SkipWithError("a signature did not open");
    }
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
