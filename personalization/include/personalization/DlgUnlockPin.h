// The card in the operator's own reader: recognised, found on the server,
// and either given back its last edition's PIN (restore form) or returned
// to its model's transport codes (default-code form). The work itself is
// CUnlockPin's; the envelope after a restore goes to the installed PIN
// envelope printer.
#pragma once

#include "personalization/UnlockPin.h"

#include "gui/RovDialog.h"

#include <QString>

#include <memory>

class CTokenModel;
class Cpkcs11;

namespace card_devices {
class IPcScApi;
}

namespace Ui {
class DlgUnlockPin;
}

namespace personalization {

class CDlgUnlockPin : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgUnlockPin, 1, 0)

    // form 1: restore form, 0: default-code form.
    CDlgUnlockPin(int form, CRovDoc* doc, QWidget* parent);
    ~CDlgUnlockPin() override;

    // The PC/SC service (tests give their own); pcsc-lite otherwise.
    void SetPcScApi(std::shared_ptr<card_devices::IPcScApi> api) { m_pcsc = std::move(api); }

    const CUnlockPin& GetCodes() const { return m_codes; }

    void RecognizeCard();
    void ApplyCodes();

protected:
    void FillDialog() override;

private:
    void OnModelChanged();
    void OnClearChanged();
    // The model's module, opened on slot 0; false when it cannot be (refusal:
    // why the model's library may not be loaded, else empty).
    bool CreateModule(Cpkcs11& module, QString& refusal) const;
    void ShowTokenInfo();
    void UpdateButtons();
    bool ReadBack();
    void SaveSettings();
    void reject() override;

    std::unique_ptr<Ui::DlgUnlockPin> m_ui;
    CUnlockPin m_codes;
    std::shared_ptr<const CTokenModel> m_model;
    std::shared_ptr<card_devices::IPcScApi> m_pcsc;
    bool m_modelReady = false, m_cardOk = false;
    QString m_serial, m_manufacturer;
    int m_firstSlot = -1, m_tokenSlots = 0;
};

} // namespace personalization
