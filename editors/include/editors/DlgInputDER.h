// A value given as DER text under a name and an object identifier.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"
#include "vocabulary/ProfileRecords.h"

#include <memory>

namespace Ui {
class DlgInputDER;
}

namespace editors {

class CDlgInputDER : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputDER, 1, 0)

    CDlgInputDER(const QString& name, const QString& id, const QString& value, QWidget* parent);
    CDlgInputDER(const vocabulary::CExtDlgDER_DATA& record, QWidget* parent);
    // Needs its body where Ui::DlgInputDER is complete, because the unique_ptr member cannot
    // delete a type that is only declared here.
    ~CDlgInputDER() override;

    // Static and given only the value, so a text can be checked without a dialog; name and
    // identifier play no part.
    static Verdict Check(const QString& value);

    QString m_strName;
    QString m_strId;
    QString m_strValue;

protected:
    void FillDialog() override;
    // 23164 belongs to neither the blue nor the red override.
    bool IsBlueLabel(int id) override { return id == 23162 || id == 23163; }
    bool IsRedLabel(int id) override { return id == 23165; }

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputDER> m_ui;
    QString m_name, m_id, m_value;
};

} // namespace editors
