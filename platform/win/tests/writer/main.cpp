// Writes <count> DWORD values named <prefix>0, <prefix>1 ... into one key of
// the user root and creates as many subkeys of the same names under it, one
// transaction each. Exit status 0 when every write succeeded.
#include "win/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    std::u16string key(argv[1], argv[1] + std::char_traits<char>::length(argv[1]));
    std::string prefix = argv[2];
    int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        std::string n = prefix + std::to_string(i);
        std::u16string name(n.begin(), n.end());
        uint32_t v = static_cast<uint32_t>(i);
        auto* p = reinterpret_cast<const uint8_t*>(&v);
        if (win::RegSetKeyValue(win::HKEY_CURRENT_USER, key, name, win::REG_DWORD, {p, 4}) != win::ERROR_SUCCESS
            || win::RegCreateKeyEx(win::HKEY_CURRENT_USER, key + u"\\" + name) != win::ERROR_SUCCESS) {
            std::fprintf(stderr, "write %s failed\n", n.c_str());
            return 1;
        }
    }
    return 0;
}
