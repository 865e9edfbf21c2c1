// The lists of the case windows: server list texts (records separated by
// U+001E, fields by U+001F, the first record the titles) shown in sorted
// list controls that neither sort, drag columns nor offer the header menu.
#pragma once

#include <QString>
#include <QStringView>

class CSortedListCtrl;

namespace subscribers {

// The list's settings; its column layout is kept under the key.
void SetupCaseList(CSortedListCtrl* list, const QString& registryKey, bool fullRowAndGrid);
// Empties the list and fills it from the text: titles, then one row per record.
void FillCaseList(CSortedListCtrl* list, QStringView text);
void ClearCaseList(CSortedListCtrl* list);

} // namespace subscribers
