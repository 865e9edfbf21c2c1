// The options of an issue with a key pair generated for the subscriber: the
// certificate policy, one PKCS#12 file or separate key and certificate files
// (with their own pages), the subfolder, and the printed documentation and
// label. The options are remembered per policy.
#pragma once

#include "editors/DlgKeyCert.h"
#include "gui/RovDialog.h"

#include <QString>

#include <memory>

class CRegistry;
class CUlvClient;
class QLabel;

namespace Ui {
class DlgReqKeyCert;
}

namespace requests {

class CDlgReqKeyCert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqKeyCert, 1, 0)
    static constexpr int kNext = 12324;
    static constexpr int kBack = 12323;
    static constexpr char16_t kKey[] = u"Software\\Halvor\\Tarnel\\DATA\\CDlgReqKeyCert";

    // The member names are the registry value names.
    struct DATA {
        QString m_strCbxCertPolicy;
        int m_iCbxCertPolicy = -1;  // the policy id outside the reading of the controls
        int m_iP12File = 0;         // 0 one PKCS#12 file, 1 separate files
        int m_bBtnCreateDir = 0;
        QString m_strEdDirName;
        int m_bBtnDoc = 0;
        QString m_strCbxTemplDoc;
        int m_iCbxTemplDoc = -1;
        int m_iEdDocCount = 1;
        int m_bBtnDocSave = 0;
        int m_bBtnLabel = 0;
        QString m_strCbxTemplLabel;
        int m_iCbxTemplLabel = -1;
        int m_iEdLabelCount = 1;
        int m_bBtnLabelSave = 0;
        QString m_strStatus;
        QString m_strClientDesc;
        QString m_strClientDesc2;
        const editors::CDlgP12::DATA* m_pP12 = nullptr;
        const editors::CDlgKeyCert::DATA* m_pKeyCert = nullptr;
    };

    // Per-policy members of data from and to the policy's subkey; the
    // defaults for values never stored.
    static void LoadPolicyValues(const CRegistry& reg, int policyId, DATA& data);
    static void SavePolicyValues(CRegistry& reg, const DATA& data);

    // client may be null (the batch issue, with profile 0).
    CDlgReqKeyCert(CUlvClient* client, int clientProfileId, CRovDoc* doc, bool hideBack, QWidget* parent);
    ~CDlgReqKeyCert() override;

    const DATA& Data() const { return m_data; }

    // Stores the record (the per-policy values and the pages' values under the
    // chosen policy); with validate the visible page's checks run. False
    // without a policy or when the page's check fails.
    bool SaveSettings(bool validate);

public slots:
    void reject() override;
    void done(int result) override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void LoadSettings();
    void LoadPolicySettings();
    void OnPolicyChange();
    void ShowClientDescription();
    void ShowP12Page();
    void ShowKeyCertPage();
    void OnDirNameTags();
    void OnNext();
    void OnBack();
    void ToControls();
    bool FromControls();
    void UpdateDependents();
    QString Subkey() const;

    std::unique_ptr<Ui::DlgReqKeyCert> m_ui;
    CUlvClient* m_client;
    int m_profileId;
    bool m_hideBack;
    DATA m_data;
    editors::CDlgP12* m_p12 = nullptr;
    editors::CDlgKeyCert* m_keyCert = nullptr;
    QLabel* m_pane = nullptr;
    bool m_busy = false;
};

} // namespace requests
