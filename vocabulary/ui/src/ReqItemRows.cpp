/*
 * Forwards a row's results to the list control: text goes through its model, the check image
 * through the control itself.
 */
#include "vocabulary_ui/ReqItemRows.h"

#include "gui/SortedListCtrl.h"

namespace vocabulary_ui {

void CReqItemListRows::SetValueText(int row, const QString& text)
{
    m_list.Model()->SetItemText(row, kValueColumn, text);
}

void CReqItemListRows::SetRowImage(int row, int image)
{
    m_list.SetRowImage(row, image);
}

} // namespace vocabulary_ui
