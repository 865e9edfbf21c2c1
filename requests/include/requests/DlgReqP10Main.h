// The options step of a certificate request from a file: the policy, the
// input file (a PKCS#10 or CV request, or a public-key source) and how the
// issued certificate is named, saved and printed.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>

class CRegistry;
class CRovDoc;
class CUlvClient;
class NewGui_StatusBar;

namespace Ui {
class DlgReqP10Main;
}

namespace requests {

class CDlgReqP10Main : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqP10Main, 1, 0)
    // Dialog end codes of the wizard steps.
    static constexpr int kBack = 12323;
    static constexpr int kNext = 12324;

    // Member names are the registry value names. m_iCbxCertPolicy holds the
    // policy's identifier (-1 for none).
    struct DATA {
        QString m_strCbxCertPolicy;
        int32_t m_iCbxCertPolicy = -1;
        QString m_strEdFileName;
        int32_t m_bBtnCreateDir = 0;
        QString m_strEdDirName;
        QString m_strEdCertName;
        int32_t m_bBtnSaveDer = 0;
        QString m_strEdSaveDerExt;
        int32_t m_bBtnSavePem = 0;
        QString m_strEdSavePemExt;
        int32_t m_bBtnLabel = 0;
        QString m_strCbxTemplLabel;
        int32_t m_iCbxTemplLabel = -1;
        int32_t m_iEdLabelCount = 1;
        int32_t m_bBtnLabelSave = 0;
        int32_t m_bBtnDoc = 0;
        QString m_strCbxTemplDoc;
        int32_t m_iCbxTemplDoc = -1;
        int32_t m_iEdDocCount = 1;
        int32_t m_bBtnDocSave = 0;
        QString m_strClientDescriptionCopy;
        QString m_strClientDescription;
        QString m_strClientDescription2;
        int32_t m_iInputKind = 0;  // public-key mode: InputKind
    };

    // fromRequest: the input is a request file (else a public-key source);
    // client may be null (batch); clientProfileId goes to the policy list.
    CDlgReqP10Main(bool fromRequest, CUlvClient* client, int32_t clientProfileId, CRovDoc* doc, bool hideBack,
                   bool batch, QWidget* parent = nullptr);
    ~CDlgReqP10Main() override;

    DATA m_data;
    // The chosen policy's format (PolicyFormat).
    int32_t GetPolicyFormat() const { return m_format; }

    void LoadSettings();
    void LoadPolicySettings();
    void SaveSettings();

protected:
    void FillDialog() override;
    void AfterFill() override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ToControls();
    // Reads the controls; checked: with the checks of Next (messages by the
    // validation flag). False at the first failing check.
    bool FromControls(bool checked);
    bool Refuse(uint32_t message, QWidget* field);
    void UpdateDependents();
    void OnPolicyChange();
    void OnBrowse();
    void TakeTypedPath();
    void ShowInputFile();
    void OnNext();
    void OnBack();

    std::unique_ptr<Ui::DlgReqP10Main> m_ui;
    NewGui_StatusBar* m_status = nullptr;
    bool m_fromRequest;
    CUlvClient* m_client;
    int32_t m_clientProfileId;
    bool m_hideBack;
    bool m_batch;
    int32_t m_format = 0;
};

} // namespace requests
