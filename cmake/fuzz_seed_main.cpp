// Writes the seeds a fuzz target's seed source makes into the folder given,
// one file per seed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Defined by the seed source: file names and contents.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> TarnelFuzzSeeds();

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const auto& [name, bytes] : TarnelFuzzSeeds()) {
        const std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
