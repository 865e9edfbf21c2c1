// A permanentIdentifier: a value and the object identifier of its assigner.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgInputPemID;
}

namespace editors {

class CDlgInputPemID : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputPemID, 1, 0)

    CDlgInputPemID(const QString& value, const QString& assigner, QWidget* parent);
    ~CDlgInputPemID() override;

    // Both empty passes; otherwise both are needed and the assigner is an identifier.
    static Verdict Check(const QString& value, const QString& assigner);

    QString m_strValue;
    QString m_strAssigner;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputPemID> m_ui;
    QString m_value, m_assigner;
};

} // namespace editors
