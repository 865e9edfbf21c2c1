/*
 * Prepares the lists of the input dialogs and finds the row where editing can go on.
 */
#include "InputList.h"

#include "core/RovException.h"
#include "gui/SortedListCtrl.h"

namespace editors {

void PrepareInputList(CSortedListCtrl* list, CRovDlgListInterface* owner, const QString& className,
                      const QStringList& titles, int width)
{
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    list->SetFullRowSelect(true);
    list->SetRegistryKey(QStringLiteral("Software\\Halvor\\Tarnel\\List\\") + className);
    list->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, owner);
    list->SetEditCallback(&CRovDlgListInterface::FindEditRow, owner);
    // The given titles and width count only when no saved layout loads. Old columns are removed
    // first, so the new ones start at index 0.
    if (!list->LoadState(titles)) {
        list->DeleteAllColumns();
        for (int i = 0; i < titles.size(); ++i)
            if (list->InsertColumn(i, titles[i], Qt::AlignLeft, width) < 0)
                ThrowGUIException();
    }
    list->Model()->DeleteAllItems();
}

bool FindEditableRow(int& row, int direction, int rows, const std::function<bool(int)>& editable)
{
    if (editable(row))
        return true;
    if (direction == 0)
        return false;
    // With 5 rows, a locked row 2 and direction 1, this tries 3, then 4. The caller's row changes
    // only on success.
    for (int r = row + direction; r >= 0 && r < rows; r += direction) {
        if (editable(r)) {
            row = r;
            return true;
        }
    }
    return false;
}

} // namespace editors
