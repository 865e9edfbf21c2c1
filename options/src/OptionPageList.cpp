#include "options/OptionPages.h"

namespace options {

void AddOptionPages(COptionsSheet& sheet)
{
    const CRovOption& o = sheet.GetOptions();
    sheet.AddPage(new COptMain(o));
}

}  // namespace options
