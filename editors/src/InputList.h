// The list set-up and edit-row search shared by the input dialogs' lists.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CRovDlgListInterface;
class CSortedListCtrl;

namespace editors {

// No sorting, dragging or header menu; the layout kept under the class's
// name, or the given columns; the owner's colour and edit hooks; no rows.
// Throws RovGUIException when the columns cannot be set.
void PrepareInputList(CSortedListCtrl* list, CRovDlgListInterface* owner, const QString& className,
                      const QStringList& titles, int width);

// The edit-row hook of a list whose rows may be locked: true for an
// editable row; otherwise, going up or down, moves row to the next row that
// takes an edit. False when there is none, or the row is locked and
// direction is 0.
bool FindEditableRow(int& row, int direction, int rows, const std::function<bool(int)>& editable);

} // namespace editors
