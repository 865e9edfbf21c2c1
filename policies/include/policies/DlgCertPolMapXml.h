// The rules that fill the fields of a certificate policy's certificates:
// one row per subject and alternative-name element of the policy's profile,
// each with its rule, its switch and whether the operator may change the
// rule's result; stored as the policy's element map.
#pragma once

#include "policies/ElementMap.h"

#include "gui/RovDialog.h"
#include "vocabulary/IdReqInterface.h"

#include <memory>
#include <vector>

namespace Ui {
class DlgCertPolMapXml;
}

class QTreeWidgetItem;

namespace policies {

// The dialog's own request-content builder of the policy.
class CERT_POLICY : public vocabulary::IdReqInterface {};

class CDlgCertPolMapXml : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgCertPolMapXml, 1, 0)
    static constexpr char16_t kListKey[] = u"Software\\Halvor\\Tarnel\\GUI\\CDlgCertPolMapXml\\List";

    CDlgCertPolMapXml(int policyId, CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgCertPolMapXml() override;

    // Edits the rule of the row in the tag editor (nothing for a row whose
    // element takes no rule).
    void EditRule(int row);
    // The map of the rows as they are shown.
    QString BuildMapXml() const;
    // Stores the map; the dialog ends with OK when the server took it.
    // (Enter in the list presses the rule button, the default button then.)
    void OnButtonOk();
    const std::vector<ElementMapRow>& Rows() const { return m_rows; }

    void reject() override;

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InitList();
    void FillRows();
    void ShowRow(int row);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnSelectionChanged();
    void SaveListLayout();

    std::unique_ptr<Ui::DlgCertPolMapXml> m_ui;
    int m_clientProfileId = -1;
    int m_policyId;
    std::unique_ptr<CERT_POLICY> m_builder;
    int m_selected = -1;
    QString m_profileXml;
    QString m_ruleText;
    QString m_mapXml;
    std::vector<ElementMapRow> m_rows;
    // The policy, its profile and its stored map were read: only then may OK
    // replace the stored map.
    bool m_loaded = false;
    bool m_filling = false;
    bool m_layoutRestored = false;
};

}  // namespace policies
