// The external subscriber list: the operator chooses a subscriber profile
// whose data live in an external system, one searchable attribute and a
// value; the server asks the external system and every subscriber of its
// answer becomes a row, one column per attribute of the profile. No paging,
// no server sorting, no properties pane.
#pragma once

#include "lists/ExternalClients.h"
#include "lists/ListKinds.h"

#include "core/VersionObj.h"

#include <QWidget>

#include <memory>
#include <vector>

class CClientProfile;
class CRovDoc;
class QTreeWidget;

namespace Ui {
class FormListExt;
}

namespace lists {

class CFormListExt : public QWidget, public CVersionObj {
    Q_OBJECT
public:
    TARNEL_VERSION(CFormListExt, 1, 0)

    static constexpr ListKind kKind = 0x2016;

    explicit CFormListExt(CRovDoc* doc, QWidget* parent = nullptr);
    ~CFormListExt() override;

    // The first show with the kind the frame chose; runs once.
    void OnInitialUpdate(ListKind kind = kKind);
    bool InitKind(ListKind kind);
    bool CanClose() const { return true; }
    void SaveState();

    // The profile chosen in the combo: columns, searchable attributes and
    // the filter saved under it.
    void OnSelchangeClientProfile();
    bool FillKeyCombo();
    // The search ("Wyszukaj", Enter in the value edit).
    void OnSearchButton();
    void ClearRows();
    void ShowSelectionProperties(int row);

    ListKind Kind() const { return m_nKind; }
    const CClientProfile* Profile() const { return m_profile.get(); }
    const std::vector<ExtClient>& Clients() const { return m_clients; }
    // The row's subscriber was merged into the local database as id.
    void SetLocalCopy(int row, int id);
    int SelectedItem() const { return m_nSelItem; }
    // The selected row's subscriber exists in the CA's database.
    bool IsLocalCopy() const { return m_bLocalCopy; }
    QTreeWidget* List() const;
    // The registry key of the chosen profile's state.
    QString ListKey() const;

signals:
    void SelectionChanged(int row);
    void RowDoubleClicked(int row, bool shift);
    void RowRightClicked(int row, const QPoint& globalPos);
    void StatusText(const QString& text);

private:
    void ApplyClientProfile();
    void FillProfileCombo();
    void OnChangeValue();
    std::vector<ExtProfileAttribute> Attributes() const;
    // The identifier of the CA's subscriber that matches a client of the
    // reply (by its display-name values); 0 when the server knows none.
    int FindLocalId(const ExtClient& client) const;

    CRovDoc* m_pDoc;
    std::unique_ptr<Ui::FormListExt> m_ui;
    std::shared_ptr<const CClientProfile> m_profile;
    std::vector<ExtClient> m_clients;
    ListKind m_nKind = 0;
    int m_profileId = -1;
    int m_nSelItem = -1;
    bool m_bLocalCopy = false;
    bool m_initialized = false;
};

} // namespace lists
