// Appending to a buffer byte by byte.
#include "morva/morva.h"

#include <benchmark/benchmark.h>

namespace {

void BM_AppendBytes(benchmark::State& state)
{
    // Each round starts from an empty buffer, so growth is part of the time.
    const long total = state.range(0);
    for (auto _ : state) {
        ua_buffer_t* b = nullptr;
        ua_buffer_new_fl(&b, __FILE__, __LINE__);
        for (long i = 0; i < total; ++i)
            ua_buffer_write_char(b, static_cast<int>(i));
        benchmark::DoNotOptimize(ua_buffer_data(b));
        ua_buffer_free(&b);
    }
    state.SetBytesProcessed(state.iterations() * total);
}
// Four times the bytes should take about four times as long; a much larger factor means that
// growth recopies too much.
BENCHMARK(BM_AppendBytes)->Arg(4 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

} // namespace
