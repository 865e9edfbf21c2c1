// Options archives from outside: reading any bytes either fills the options
// or refuses them with CArchiveException, and what it accepts reads back the
// same after it is written again.
#include "core/Archive.h"
#include "core/RovOption.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRovOption read;
    CArchive in(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        read.Exchange(in);
    } catch (const CArchiveException&) {
        return 0;
    }
    CArchive out;
    read.Exchange(out);
    CRovOption again;
    CArchive back(out.GetBytes());
    again.Exchange(back);
    if (!(again == read))
        std::abort();
    return 0;
}
