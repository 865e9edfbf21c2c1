// The prompt of a profile import: the profile type, name and description
// under which the document read from a file is created on the server.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgImportX509;
}

namespace editors {

class CDlgImportX509 : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgImportX509, 1, 0)

    // type: the header's profile type; format: 1 X.509, 2 CVC, 0 neither.
    CDlgImportX509(int type, int format, const QString& name, const QString& description, const QString& document,
                   CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgImportX509() override;

    int m_iType = -1;  // after OK: format << 8 | type
    QString m_strName, m_strDescription, m_strDocument;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOK();
    void OnChangeName();

    std::unique_ptr<Ui::DlgImportX509> m_ui;
    int m_type, m_format;
};

} // namespace editors
