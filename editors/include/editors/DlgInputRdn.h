// The values of a distinguished name while a request is prepared: the RDN
// rules of a directoryName from the profile (CDlgInputRdn), or the plain RDNs
// of a name inside an extension or attribute (CDlgInputRdnBase). Both edit
// the caller's list in place; a caller that must keep the old values on
// Cancel copies the list first.
#pragma once

#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"
#include "vocabulary/ProfileRecords.h"

#include <memory>
#include <vector>

class CSortedListCtrl;
struct ListEditResult;

namespace Ui {
class DlgInputRdn;
}

namespace editors {

class CDlgInputRdn : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputRdn, 1, 0)
    static constexpr int kValueColumn = 2;

    CDlgInputRdn(std::vector<vocabulary::CDlgRDN_DATA>* rules, QWidget* parent);
    ~CDlgInputRdn() override;

    // The row that shows the rule at index, -1 for a hidden rule.
    int RowOfRule(int index) const;
    // The rule a row shows, null for none.
    vocabulary::CDlgRDN_DATA* RuleOfRow(int row) const;
    // The rule's value typed into its row (editable rules only).
    bool SetValue(int row, const QString& value);
    // The checks of OK: every rule (hidden ones too) in order; the index of
    // the first failing rule and its message, or -1.
    int CheckRules(QString& message) const;

    bool ColorRow1(ListCellColors& cell) override;
    bool FindEditRow(int& row, int& column, int direction) override;

    CSortedListCtrl* List() const;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnBeginEdit(int row, int column);
    void OnEndEdit(ListEditResult* result);
    void OnDoubleClick(const QModelIndex& index);
    void OnSelectionChanged();
    void OnOK();
    void OnCancel();

    std::unique_ptr<Ui::DlgInputRdn> m_ui;
    std::vector<vocabulary::CDlgRDN_DATA>* m_rules;
    std::vector<int> m_rowOfRule;
};

class CDlgInputRdnBase : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputRdnBase, 1, 0)
    static constexpr int kValueColumn = 1;

    CDlgInputRdnBase(std::vector<vocabulary::CDlgRDNBase_DATA>* rdns, QWidget* parent);
    ~CDlgInputRdnBase() override;

    bool SetValue(int row, const QString& value);
    // The index of the first RDN whose value does not pass, or -1.
    int CheckRdns(QString& message) const;

    bool ColorRow1(ListCellColors& cell) override;
    bool FindEditRow(int& row, int& column, int direction) override;

    CSortedListCtrl* List() const;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnDoubleClick(const QModelIndex& index);
    void OnOK();
    void OnCancel();

    std::unique_ptr<Ui::DlgInputRdn> m_ui;
    std::vector<vocabulary::CDlgRDNBase_DATA>* m_rdns;
};

} // namespace editors
