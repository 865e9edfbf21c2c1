// The SO-PIN table on arbitrary bytes: a load and a check refuse the file
// or give the SO-PIN of a serial number, never a crash.
#include "personalization/InitTokenTxtDbase.h"

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    personalization::CInitTokenTxtDbase table;
    table.SetPath(FuzzInputFile(data, size, "sopins.txt"));
    if (table.Load() && table.Check()) {
        table.FindSoPin(QStringLiteral("0000000000000001"));
        table.FindSoPin(QString());
    }
    table.Clear();
    return 0;
}
