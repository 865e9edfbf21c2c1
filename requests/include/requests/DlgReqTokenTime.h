// How the validity periods of a certificate policy's requests are proposed:
// the policy's full period, a relative period or an absolute one, remembered
// per certificate policy.
#pragma once

#include "gui/RovDialog.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class DlgReqTokenTime;
}

namespace requests {

// The proposal modes.
enum ValidityMode : int32_t { kValidityFull = 0, kValidityRelative = 1, kValidityAbsolute = 2 };

class CDlgReqTokenTime : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqTokenTime, 1, 0)

    struct DATA {
        int32_t m_iBtnFRA = kValidityFull;
        int32_t m_iBtnRNDT = 0;  // 0 from the next day, 1 with an offset from now
        QString m_strEdTimeValue;
        int32_t m_iCbxTimeType = -1;
        QString m_strCbxTimeType;
        QString m_strStTimeSeconds;
        QString m_strEdCertValue;
        int32_t m_iCbxCertType = -1;
        QString m_strCbxCertType;
        QString m_strStCertSeconds;
        QString m_strEdKeyValue;
        int32_t m_iCbxKeyType = -1;
        QString m_strCbxKeyType;
        QString m_strStKeySeconds;
        int32_t m_iBtnFullDay = 0;
        QDateTime m_tmKeyDateFrom, m_tmKeyTimeFrom, m_tmKeyDateTo, m_tmKeyTimeTo;
        QDateTime m_tmCertDateFrom, m_tmCertTimeFrom, m_tmCertDateTo, m_tmCertTimeTo;
        int32_t m_iBtnDisabled = 0;

        DATA();
    };

    // The periods are accepted and not used.
    CDlgReqTokenTime(int32_t certPolicyId, int64_t certPeriod, int64_t keyPeriod, QWidget* parent);
    ~CDlgReqTokenTime() override;

    DATA& Data() { return m_data; }

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void ShowValues();
    bool TakeValues();
    void OnModeChanged();
    void OnStartRuleChanged();
    void RefreshSeconds();
    void OnOK();
    void SaveSettings() const;

    std::unique_ptr<Ui::DlgReqTokenTime> m_ui;
    int32_t m_policyId;
    DATA m_data;
};

// Reads the remembered settings of the policy into every remembered field;
// true when settings were saved for it.
bool LoadTokenTimeSettings(int32_t certPolicyId, CDlgReqTokenTime::DATA& data);

} // namespace requests
