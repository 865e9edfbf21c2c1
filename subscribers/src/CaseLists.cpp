/*
 * Shows a server text in a list control: the first record holds the column titles, the others are
 * rows. SetupCaseList sets the list's behaviour and registry key and is meant to run before
 * FillCaseList, which loads the remembered layout.
 */
#include "subscribers/CaseLists.h"

#include "gui/SortedListCtrl.h"

#include <vector>

namespace subscribers {

void SetupCaseList(CSortedListCtrl* list, const QString& registryKey, bool fullRowAndGrid)
{
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    list->SetRegistryKey(registryKey);
    if (fullRowAndGrid) {
        list->SetFullRowSelect(true);
        list->SetGridLines(true);
    }
}

void ClearCaseList(CSortedListCtrl* list)
{
    list->Model()->DeleteAllItems();
    list->DeleteAllColumns();
}

void FillCaseList(CSortedListCtrl* list, QStringView text)
{
    // Clearing comes first, so a text without a header leaves an empty list rather than old rows.
    ClearCaseList(list);
    const QList<QStringView> records = text.split(QChar(0x1E));
    if (records.isEmpty() || records.front().isEmpty())
        return;
    const QString header = records.front().toString();
    const QStringList titles = header.split(QChar(0x1F));
    // The remembered layout first: restoring it makes the columns.
    const bool restored = list->LoadState(header);
    // Without a usable layout the columns come from the titles: Id, U+001F, Name gives two.
    if (!restored || list->GetColumnCount() == 0) {
        list->DeleteAllColumns();
        for (int i = 0; i < titles.size(); ++i)
            list->InsertColumn(i, titles[i]);
    }
    std::vector<QStringList> rows;
    for (qsizetype i = 1; i < records.size(); ++i)
        rows.push_back(records[i].toString().split(QChar(0x1F)));
    list->Model()->SetRows(std::move(rows));
    // Widths are fitted only without a remembered layout, which would otherwise lose its own
    // widths.
    if (!restored)
        for (int i = 0; i < list->GetColumnCount(); ++i)
            list->resizeColumnToContents(i);
}

} // namespace subscribers
