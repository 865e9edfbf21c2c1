#include "options/OptionPages.h"

namespace options {

void AddOptionPages(COptionsSheet& sheet)
{
    const CRovOption& o = sheet.GetOptions();
    sheet.AddPage(new COptMain(o));
    sheet.AddPage(new COptNotification(o));
    sheet.AddPage(new COptPersonalization(o));
    sheet.AddPage(new COptPcSc(o));
    sheet.AddPage(new COptPcscManual(o));
    sheet.AddPage(new COptPcscAuto(o));
    sheet.AddPage(new COptP12(o));
    sheet.AddPage(new COptBatch(o));
    sheet.AddPage(new COptBatchList(o));
}

}  // namespace options
