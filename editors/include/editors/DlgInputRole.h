// The roleAuthority and roleName general names of a role attribute, in one
// list, edited in place; a caller that must keep the old names on Cancel
// copies them first.
#pragma once

#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"
#include "vocabulary/ProfileRecords.h"

#include <memory>
#include <vector>

class CSortedListCtrl;
struct ListEditResult;

namespace Ui {
class DlgInputRole;
}

namespace editors {

class CDlgInputRole : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputRole, 1, 0)
    static constexpr int kValueColumn = 2;
    using Names = std::vector<vocabulary::CExtDlgGNBase_DATA>;

    CDlgInputRole(Names* authorities, Names* roleNames, QWidget* parent);
    ~CDlgInputRole() override;

    // The general name a row shows (authorities first), null for none.
    vocabulary::CExtDlgGNBase_DATA* NameOfRow(int row) const;
    // True for the kinds whose value is not typed into the list.
    static bool IsStructured(const vocabulary::CExtDlgGNBase_DATA& name);
    // The first row whose name does not pass, with its message; -1 when all pass.
    int CheckNames(QString& message) const;

    bool ColorRow1(ListCellColors& cell) override;
    bool FindEditRow(int& row, int& column, int direction) override;

    CSortedListCtrl* List() const;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void ShowValue(int row);
    void OnEndEdit(ListEditResult* result);
    void OnDoubleClick(const QModelIndex& index);
    void OnOK();
    void OnCancel();

    std::unique_ptr<Ui::DlgInputRole> m_ui;
    Names* m_authorities;
    Names* m_roleNames;
};

} // namespace editors
