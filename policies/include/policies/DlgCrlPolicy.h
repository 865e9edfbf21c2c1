// The CRL issuing policy dialogs: a new policy (empty or from a stored one)
// and the change of a stored policy. Both share the fields, the lists, the
// rules that switch the form's sections and the form check.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class CRovDoc;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QCheckBox;
class QPushButton;
class QToolButton;

class CUlvCrlPol;
namespace Ui {
class DlgNewCrlPolicy;
class DlgModCrlPolicy;
}

namespace policies {

// What a policy holds, as the server sends and stores it (periods in seconds).
struct CrlPolicyValues {
    int caId = -1;
    QString name, description;
    int mode = -1, reaction = -1, sort = -1, delay = 0;
    int fullProfileId = -1, fullGenKind = -1, fullValidity = 0, fullPeriod = 0;
    QString fullSchedule;
    int deltaProfileId = -1, deltaGenKind = -1, deltaValidity = 0, deltaPeriod = 0;
    QString deltaSchedule;
    bool publish = false;

    static CrlPolicyValues FromRecord(const CUlvCrlPol& record);
};

// The controls of one period: value edit, spin, unit combo, seconds label.
struct PeriodControls {
    QLineEdit* value;
    QSpinBox* spin;
    QComboBox* unit;
    QLabel* seconds;
};

class CDlgCrlPolicy : public CRovDialog {
    Q_OBJECT
public:
    // What the form check saved into the fields; set once it has passed.
    const std::optional<CrlPolicyValues>& Saved() const { return m_saved; }

    // The controls both forms have.
    struct Controls {
        QComboBox *ca, *scope, *mode, *reaction, *sort, *fullProfile, *deltaProfile, *genKind, *deltaGenKind;
        QToolButton *caInfo, *fullProfileInfo, *deltaProfileInfo;
        QLineEdit *name, *delay, *fullSchedule, *deltaSchedule;
        QSpinBox* delaySpin;
        QPlainTextEdit* description;
        QLabel *genKindLabel, *deltaGenKindLabel;
        QGroupBox *deltaGroup, *fullPeriodGroup, *fullScheduleGroup, *deltaPeriodGroup, *deltaScheduleGroup;
        PeriodControls fullValidity, deltaValidity, fullPeriod, deltaPeriod;
        QCheckBox* publish;
        QPushButton* ok;
    };

protected:

    // template: the stored policy the form opens on (none: an empty form).
    CDlgCrlPolicy(CRovDoc* doc, QWidget* parent, const QString& className, std::optional<CrlPolicyValues> stored);
    // Connects the controls' events; called by the derived constructor.
    void Bind(const Controls& controls);

    // Fill steps shared by both dialogs; spinDelay: the delay edit is emptied
    // and gets the spin range as the value edits do.
    void FillShared(bool spinDelay);

    // The form check; with messages its first failure is shown and gets
    // the focus. The delta generation kind is asked with any mode when
    // anyModeGenKind (the change dialog).
    bool CheckForm(bool anyModeGenKind, bool messages);
    // The seconds of the four periods and the delay as sent: off sections
    // take offPeriod, an incremental list that is off sends 0 for its
    // profile, validity and period.
    struct Sent {
        int deltaProfile, fullValidity, deltaValidity, fullGenKind, fullPeriod, deltaGenKind, deltaPeriod, delay;
    };
    Sent ToSend(int offPeriod) const;

    void OnScopeChanged();
    void OnModeChanged();
    void OnGenKindChanged();
    void OnDeltaGenKindChanged();
    void FillReactionCombo(bool deltaAllowed, int select);
    void RecomputePeriod(const PeriodControls& p);
    void ShowInfo(QComboBox* combo, int kind);

    Controls m_c{};
    std::optional<CrlPolicyValues> m_stored;
    std::optional<CrlPolicyValues> m_saved;
    bool m_opening = true;   // the stored reaction is preselected while opening
};

class CDlgNewCrlPolicy : public CDlgCrlPolicy {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewCrlPolicy, 1, 0)
    // sourceId: the stored policy whose values (template) are given, -1 for an empty form.
    CDlgNewCrlPolicy(CRovDoc* doc, QWidget* parent, int sourceId = -1,
                     std::optional<CrlPolicyValues> templateValues = std::nullopt);
    ~CDlgNewCrlPolicy() override;

protected:
    void FillDialog() override;

private:
    void OnCheckName();
    void CreatePolicy();

    std::unique_ptr<Ui::DlgNewCrlPolicy> m_ui;
    int m_sourceId;
};

class CDlgModCrlPolicy : public CDlgCrlPolicy {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModCrlPolicy, 1, 0)
    CDlgModCrlPolicy(CRovDoc* doc, QWidget* parent, int policyId, bool caLocked, const CrlPolicyValues& stored);
    ~CDlgModCrlPolicy() override;

protected:
    void FillDialog() override;

private:
    void ModifyPolicy();

    std::unique_ptr<Ui::DlgModCrlPolicy> m_ui;
    int m_policyId;
    bool m_caLocked;
};

} // namespace policies
