// The subscriber form: a new subscriber under a profile, a change of one, or
// a view of one, with its attribute values in a property grid, its node of
// the structure tree and its authentication PIN. A PIN is sent only when
// the operator enters one, and a loaded PIN is never shown.
#pragma once

#include "subscribers/AttrValues.h"

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CClientProfile;
class CPropertyGridModel;
class CRovDoc;

namespace Ui {
class DlgNewClient;
}

// Opens the subscriber's objects (requests, certificates, tokens): document,
// view-only flag, subscriber id, parent. The dialog lives with the tokens,
// which register it; until then the form's objects button says the function
// is not available.
using ClientObjectsOpener = std::function<void(CRovDoc&, bool, int32_t, QWidget*)>;
void SetClientObjectsOpener(ClientObjectsOpener opener);

class CDlgNewClient : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewClient, 1, 0)
    enum Mode { New = 0, Show = 1, Modify = 2, ShowOnly = 3 };
    struct DATA {
        QString m_strCbxNode;
        int m_iCbxNode = -1;
        bool m_bChkPin = true;
        QString m_strPin;
        QString m_strPinRepeat;
        int m_iCbxProfile = 0;
        int m_iNewClientId = 0;
    };

    // The arguments the callers pass: operId, reserved and reservedFlag are
    // kept and not used; titleKind 0 to 2 appends the request kind to the caption.
    CDlgNewClient(bool viewOnly, bool modify, int clientId, int operId, int profileId, int reserved, CRovDoc* doc,
                  QWidget* parent, bool reservedFlag = false, int titleKind = -1);
    ~CDlgNewClient() override;

    Mode GetMode() const { return m_mode; }
    const DATA& GetData() const { return m_data; }
    CPropertyGridModel& Grid();
    const std::vector<int32_t>& Items() const { return m_items.Items(); }

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    bool LoadClient();
    void FillProfiles();
    void FillNodes(int preselect);
    void OnProfileChange();
    void OnGridFocus(int32_t item);
    void OnPinCheck();
    void OnGeneratePin();
    void OnVerify();
    void OnObjects();
    void OnOK();
    bool SaveData();
    bool Create();
    bool ModifyClient(int clientId, bool fromCreate);
    void ShowPinStatus();
    void WipePins();

    std::unique_ptr<Ui::DlgNewClient> m_ui;
    Mode m_mode;
    bool m_viewOnly;
    int m_clientId;
    int m_operId;
    int m_profileId;
    int m_titleKind;
    int m_nodeId = 0;
    // Created on an earlier OK whose PIN call failed: later OKs change it.
    int m_createdId = 0;
    bool m_hasPin = false;
    QString m_loadedPin; // for the verification only
    DATA m_data;
    std::shared_ptr<const CClientProfile> m_profile;
    subscribers::CAttrItems m_items;
};
