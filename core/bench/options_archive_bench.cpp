// Importing an options archive whose status list holds many distinct ids,
// and one that holds each id twice (the second entry updates the first).
#include "core/Archive.h"
#include "core/RovOption.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdint>

namespace {

// The archive of default options with a status list of the ids 1..n, each
// taken `times` times.
QByteArray ArchiveWithStatuses(int64_t n, int times)
{
    CArchive out;
    CRovOption().Exchange(out);
    QByteArray bytes = out.GetBytes();
    bytes.chop(4);  // the empty status list's count
    CArchive list;
    list.WriteI32(static_cast<int32_t>(n * times));
    for (int t = 0; t < times; ++t) {
        for (int64_t id = 1; id <= n; ++id) {
            list.WriteI32(static_cast<int32_t>(id));
            list.WriteByte(t & 1);
            list.WriteByte(id & 1);
            list.WriteU32(static_cast<uint32_t>(id * 7));
        }
    }
    return bytes + list.GetBytes();
}

void Import(benchmark::State& state, int times)
{
    const QByteArray bytes = ArchiveWithStatuses(state.range(0), times);
    for (auto _ : state) {
        CRovOption options;
        CArchive in(bytes);
        options.Exchange(in);
        benchmark::DoNotOptimize(options.GetStatusLines().Snapshot()->size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ImportDistinctStatusIds(benchmark::State& state)
{
    Import(state, 1);
}
BENCHMARK(BM_ImportDistinctStatusIds)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ImportEachStatusIdTwice(benchmark::State& state)
{
    Import(state, 2);
}
BENCHMARK(BM_ImportEachStatusIdTwice)->Arg(500'000)->Unit(benchmark::kMillisecond);

} // namespace
