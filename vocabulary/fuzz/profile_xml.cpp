// Profile XML from the server: the reader either refuses the profile with a
// message or hands out records, and a refused profile hands out nothing.
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vocabulary::LoadTypeTables();
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    vocabulary::CRovXmlCertPolicy store;
    if (!store.Load(1, xml))
        return 0;
    const bool ok = store.Parse(1);
    if (ok != store.GetLastError().isEmpty())
        std::abort();
    if (!ok && (store.GetRdn(1, 1) || store.GetGeneralName(1, 1) || store.GetExtension(1, 1)))
        std::abort();
    for (int pos = 1; auto ext = store.GetExtension(1, pos); ++pos)
        if (ext->Clone()->IsCritical() != ext->IsCritical())
            std::abort();
    return 0;
}
