// A node of the structure tree: created under a parent (or as a root) or
// changed, with its attribute values from the node profile.
#pragma once

#include "subscribers/AttrValues.h"

#include "gui/RovDialog.h"

#include <memory>

class CClientProfile;
class CPropertyGridModel;
class CRovDoc;

namespace Ui {
class DlgNewNodeClient;
}

class CDlgNewNodeClient : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewNodeClient, 1, 0)

    // nodeId 0 or -1: a new node under parentId (0 or -1: a root); profileKind:
    // 1 the profiles of nodes without parent, 2 of nodes with one.
    CDlgNewNodeClient(int operId, int parentId, int nodeId, int profileKind, CRovDoc* doc, QWidget* parent,
                      bool modify);
    ~CDlgNewNodeClient() override;

    CPropertyGridModel& Grid();
    const std::vector<int32_t>& Items() const { return m_items.Items(); }
    int GetNewNodeId() const { return m_newId; }

protected:
    void FillDialog() override;

private:
    bool Changing() const { return m_nodeId > 0; }
    void OnProfileChange();
    void OnOK();

    std::unique_ptr<Ui::DlgNewNodeClient> m_ui;
    int m_parentId;
    int m_nodeId;
    int m_profileKind;
    int m_newId = 0;
    int m_iCbxProfile = 0;
    std::shared_ptr<const CClientProfile> m_profile;
    subscribers::CAttrItems m_items;
};
