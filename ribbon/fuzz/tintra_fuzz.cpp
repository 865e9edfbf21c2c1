// Feeds arbitrary bytes to every export as a bitmap file. Bytes 6 and 7 of
// the input (reserved in a bitmap's file header) pick the code argument and
// the black-panel flag. An input whose header names a card size but whose
// pixel data falls short is also converted padded out with copies of itself,
// so that the pixel paths see fuzzed data too.
#include "tintra/tintra.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Scratch {
    Scratch()
    {
        char pattern[] = "/tmp/tintra_fuzz_XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        dir = pattern;
        bitmap = dir + "/in.bmp";
        output = dir + "/out.prn";
    }
    ~Scratch()
    {
        ::unlink(bitmap.c_str());
        ::unlink(output.c_str());
        ::rmdir(dir.c_str());
    }
    std::string dir, bitmap, output;
};

void Write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

void ConvertAll(const Scratch& s, int code, int black)
{
    const char* in = s.bitmap.c_str();
    const char* out = s.output.c_str();
    const std::function<int()> calls[] = {
        [&] { return YMCKO(in, out, code, black); }, [&] { return YMCKO_C(in, out, code, black); },
        [&] { return K(in, out, code); },            [&] { return K_C(in, out, code); },
        [&] { return K_Test(in, out, code); },
    };
    for (const auto& call : calls) {
        const int rc = call();
        // Known results only, and a file exactly when the call succeeded.
        if (rc < 0 || rc > 7 || rc == 1 || (rc == TINTRA_OK) != Exists(s.output))
            std::abort();
        ::unlink(out);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    const int code = size > 6 ? int(data[6] % 5) - 1 : 0; // -1 to 3
    const int black = size > 7 ? data[7] & 1 : 1;
    Write(scratch.bitmap, data, size);
    ConvertAll(scratch, code, black);

    if (size < 54)
        return 0;
    const std::uint64_t width = Le32(data + 18), height = Le32(data + 22);
    const bool card = (width == 1016 && height == 648) || (width == 648 && height == 1016);
    const std::uint64_t end = Le32(data + 10) + width * height * 3;
    if (!card || end <= size || end > (8u << 20))
        return 0;
    std::vector<std::uint8_t> padded(end);
    for (std::size_t i = 0; i < end; ++i)
        padded[i] = data[i % size];
    Write(scratch.bitmap, padded.data(), padded.size());
    ConvertAll(scratch, code, black);
    return 0;
}
