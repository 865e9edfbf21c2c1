// Reading a generated layout-like document of about 1 MB and running 1,000
// path queries on it.
#include "morva/morva.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// Every seventh object is an image, which gives 1000 images and 6000 texts.
constexpr int kObjects = 7000;

const std::string& Document()
{
    static const std::string doc = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<ulv:tokenLayout xmlns:ulv=\"urn:halvor:ulv-config:4.0.2\">\r\n"
                        "\t<header>\r\n\t\t<name>Benchmark</name>\r\n\t\t<resolution>300</resolution>\r\n"
                        "\t\t<width>1016</width>\r\n\t\t<height>648</height>\r\n\t</header>\r\n";
        char line[512];
        for (int i = 1; i <= kObjects; ++i) {
            // Both kinds share the counter i, so ids have gaps per kind: 7 exists as "Image 7" but
            // not as "Object 7".
            if (i % 7 == 0)
                std::snprintf(line, sizeof line,
                              "\t<image id=\"Image %d\" x=\"%d\" y=\"%d\" width=\"250\" height=\"300\">PHOTO_%d</image>\r\n",
                              i, i % 1016, i % 648, i);
            else
                std::snprintf(line, sizeof line,
                              "\t<text id=\"Object %d\" x=\"%d\" y=\"%d\" width=\"100\" height=\"30\" fontName=\"Arial\" "
                              "fontSize=\"12\" fontStyle=\"bold\" color=\"#ff0000\" align=\"center\">Value %d</text>\r\n",
                              i, i % 1016, i % 648, i);
            s += line;
        }
        s += "</ulv:tokenLayout>\r\n";
        return s;
    }();
    return doc;
}

const std::vector<std::string>& Paths()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        const char* forms[] = {"/ulv:tokenLayout/text[%d]/@x", "/ulv:tokenLayout/text[%d]",
                               "/ulv:tokenLayout/image[%d]/@id", "/ulv:tokenLayout/[%d]/@align",
                               "/ulv:tokenLayout/text[@id='Object %d']/@width"};
        char path[128];
        for (int i = 0; i < 1000; ++i) {
            // The number runs from 1 to 6000, the count of texts; 37 shares no factor with 6000,
            // so it does not repeat within the 1000 paths. For i = 2 the path asks for image[75].
            // Some paths find nothing on purpose of the mix: i = 32 asks for image[1185] of 1000,
            // and i = 24 for "Object 889", which is an image.
            std::snprintf(path, sizeof path, forms[i % 5], (i * 37) % (kObjects * 6 / 7) + 1);
            p.push_back(path);
        }
        return p;
    }();
    return paths;
}

// The caller owns the result and must free it. A failed read aborts, so no benchmark can report
// the time of an error path.
ua_xpath_t* Parse()
{
    const std::string& doc = Document();
    ua_xpath_t* x = nullptr;
    if (ua_xpath_new_mem_fl(&x, doc.data(), static_cast<long>(doc.size()), __FILE__, __LINE__) != 0)
        std::abort();
    return x;
}

// Freeing the tree is inside the loop and counts towards the time.
void BM_Parse(benchmark::State& state)
{
    for (auto _ : state) {
        ua_xpath_t* x = Parse();
        ua_xpath_free(&x);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// The document is read once before the loop, so just the queries are timed.
void BM_Queries(benchmark::State& state)
{
    ua_xpath_t* x = Parse();
    char value[256];
    for (auto _ : state) {
        for (const std::string& p : Paths())
            benchmark::DoNotOptimize(ua_xpath_get_string(x, p.c_str(), "", value, sizeof value, nullptr));
    }
    // The 1000 must match the number of entries in Paths().
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    ua_xpath_free(&x);
}
BENCHMARK(BM_Queries)->Unit(benchmark::kMillisecond);

// Times the whole life of a document: read, 1000 queries, free.
void BM_ParseAndQueries(benchmark::State& state)
{
    char value[256];
    for (auto _ : state) {
        ua_xpath_t* x = Parse();
        for (const std::string& p : Paths())
            benchmark::DoNotOptimize(ua_xpath_get_string(x, p.c_str(), "", value, sizeof value, nullptr));
        ua_xpath_free(&x);
    }
}
BENCHMARK(BM_ParseAndQueries)->Unit(benchmark::kMillisecond);

// Heap that a 10 MB document keeps while it is read, per byte of input, for
// layout-like lines, attributes alone, and empty elements (the costliest).
void BM_ParseMemory(benchmark::State& state)
{
    // Indexed by the benchmark's argument, so a new entry also needs a wider DenseRange below.
    static const char* const kUnits[] = {
        "\t<text id=\"Object 1\" x=\"10\" y=\"20\" width=\"100\" height=\"30\" fontName=\"Arial\">Value 1</text>\r\n",
        "<e k=\"v\"/>", "<a/>"};
    // The single root keeps the repeated units one well-formed document; the text passes 10 MiB by
    // less than one unit.
    std::string doc = "<r>";
    while (doc.size() < (10u << 20))
        doc += kUnits[state.range(0)];
    doc += "</r>";
    double ratio = 0;
    for (auto _ : state) {
        // The input text is already allocated here and stays out of the difference, as does memory
        // the reader has released by the second reading.
        std::size_t before = mallinfo2().uordblks;
        ua_xpath_t* x = nullptr;
        if (ua_xpath_new_mem_fl(&x, doc.data(), static_cast<long>(doc.size()), __FILE__, __LINE__) != 0)
            std::abort();
        // 80 MiB held for 10 MiB of input gives 8. The reading must come before the free, and the
        // last round's value is the one reported.
        ratio = static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(doc.size());
        ua_xpath_free(&x);
    }
    state.counters["heap_per_input_byte"] = ratio;
}
BENCHMARK(BM_ParseMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
