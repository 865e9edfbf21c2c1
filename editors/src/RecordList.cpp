/*
 * Gives a record list its fixed behaviour, single full-row selection without sorting, and its
 * columns.
 */
#include "editors/RecordList.h"

namespace editors {

void SetUpRecordList(CSortedListCtrl& list, const QString& key, const QStringList& titles)
{
    list.EnableSort(false);
    list.EnableColumnDrag(false);
    list.EnableContextMenu(false);
    list.SetRegistryKey(key);
    // Without a loadable state, leftover columns are dropped and one is made per title.
    if (!list.LoadState(titles)) {
        list.DeleteAllColumns();
        for (int i = 0; i < titles.size(); ++i)
            list.InsertColumn(i, titles[i], Qt::AlignLeft, 140);
    }
    list.SetFullRowSelect(true);
    list.SetGridLines(true);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
}

} // namespace editors
