// An ediPartyName: nameAssigner and partyName, each of its ASN.1 string type.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgInputEdi;
}

namespace editors {

class CDlgInputEdi : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputEdi, 1, 0)

    // assignerNeeded: the nameAssigner is present and must be filled in.
    CDlgInputEdi(const QString& nameAssigner, int assignerType, bool assignerNeeded, const QString& partyName,
                 int partyType, QWidget* parent);
    ~CDlgInputEdi() override;

    static Verdict Check(const QString& nameAssigner, int assignerType, bool assignerNeeded,
                            const QString& partyName, int partyType);

    QString m_strNameAssigner;
    QString m_strPartyName;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputEdi> m_ui;
    QString m_nameAssigner, m_partyName;
    int m_assignerType, m_partyType;
    bool m_assignerNeeded;
};

} // namespace editors
