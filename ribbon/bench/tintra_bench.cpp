// Time per card for every export and parameter on a typical card, beside a
// plain read of the bitmap and write of as many bytes as the conversion
// writes (the floor any conversion stands on).
#include "card_images.h"
#include "conversions.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A temporary directory with the input bitmap, written once, and the path that the runs write to.
// It is removed with its contents when the object is destroyed.
struct Workspace {
    Workspace()
    {
        std::string pattern = (fs::temp_directory_path() / "tintra_bench_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer and the path is taken
        // afterwards.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        bitmap = (dir / "card.bmp").string();
        output = (dir / "out.prn").string();
        card_images::WriteFile(bitmap, card_images::EncodeBmp(card_images::TypicalCard()));
    }
    ~Workspace() { fs::remove_all(dir); }
    fs::path dir;
    std::string bitmap, output;
};

// Built at the first call and shared by the benchmarks, so their runs overwrite the same output
// file.
Workspace& Files()
{
    static Workspace files;
    return files;
}

void Convert(benchmark::State& state, const tintra_test::Conversion* conversion)
{
    const Workspace& files = Files();
    for (auto _ : state)
        if (conversion->run(files.bitmap.c_str(), files.output.c_str()) != 0)
            state.SkipWithError("conversion failed");
    state.counters["output_bytes"] = double(fs::file_size(files.output));
}

// Reads the bitmap whole and writes the conversion's number of bytes.
void PlainReadWrite(benchmark::State& state, const tintra_test::Conversion* conversion)
{
    const Workspace& files = Files();
    // One untimed run gives the number of bytes to write. The buffers are also made before the
    // loop, so only the file calls are timed.
    if (conversion->run(files.bitmap.c_str(), files.output.c_str()) != 0)
        state.SkipWithError("conversion failed");
    const std::vector<std::uint8_t> out(fs::file_size(files.output), 0x5A);
    std::vector<std::uint8_t> in(fs::file_size(files.bitmap));
    for (auto _ : state) {
        int fd = ::open(files.bitmap.c_str(), O_RDONLY);
        // One call must deliver the whole file: a short read or write counts as a failure and is
        // not continued.
        bool ok = fd >= 0 && ::read(fd, in.data(), in.size()) == ssize_t(in.size());
        ::close(fd);
        fd = ::open(files.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ok = ok && fd >= 0 && ::write(fd, out.data(), out.size()) == ssize_t(out.size());
        ::close(fd);
        if (!ok)
            state.SkipWithError("plain read and write failed");
    }
    state.counters["output_bytes"] = double(out.size());
}

// The initialiser registers the benchmarks during static initialisation. They keep the address of
// c, so the conversions must live until the benchmarks have run.
const int registered = [] {
    for (const tintra_test::Conversion& c : tintra_test::AllConversions()) {
        benchmark::RegisterBenchmark(("Convert/" + c.label).c_str(), Convert, &c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PlainReadWrite/" + c.label).c_str(), PlainReadWrite, &c)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace
