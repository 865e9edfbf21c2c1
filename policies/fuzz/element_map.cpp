// The element map on arbitrary text: a read refuses it or gives entries
// that, written as the server keeps them, read back the same (or that the
// writer refuses, when they hold what XML 1.0 cannot carry).
#include "policies/ElementMap.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto map = policies::ReadElementMap(text);
    if (!map || map->version != 2)
        return 0;
    const QString written = policies::WriteElementMap(map->entries);
    if (written.isEmpty())
        return 0;
    const auto again = policies::ReadElementMap(written);
    if (!again || again->version != 2 || again->entries != map->entries)
        std::abort();
    return 0;
}
