// The type, name and description under which an imported X.509 or CVC
// profile document is created on the server. The document is shown, not
// edited: the import creates the profile from the file's text.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

class CRovDoc;

namespace Ui {
class DlgImportX509;
}

namespace editors {

class CDlgImportX509 : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgImportX509, 1, 0)
    enum Format { kFormatX509 = 1, kFormatCvc = 2 };

    CDlgImportX509(int type, int format, const QString& name, const QString& description, const QString& document,
                   CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgImportX509() override;

    // The format of a profile document: kFormatCvc, kFormatX509 or 0.
    static int DocumentFormat(const QString& text);
    // The item data of a type entry.
    static int TypeValue(int format, int type) { return (format << 8) | (type & 0xff); }

    // After OK: the chosen entry's item data, (format << 8) | type.
    int m_iType = 0;
    QString m_strName;
    QString m_strDescription;
    QString m_strDocument;

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool IsRedLabel(int id) override { return id >= 9101 && id <= 9104; }

private:
    void FillTypes();
    void OnChangeName();
    void OnCheckName();
    void OnOK();

    std::unique_ptr<Ui::DlgImportX509> m_ui;
    int m_type, m_format;
};

} // namespace editors
