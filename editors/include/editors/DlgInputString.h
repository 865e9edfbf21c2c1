// One text checked against an ASN.1 string type.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>
#include <optional>

namespace Ui {
class DlgInputString;
class DlgInputStringExt;
}

namespace editors {

class CDlgInputString : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputString, 1, 0)
    // The ASN.1 tags of the string types.
    enum StringType { kUtf8 = 12, kPrintable = 19, kIa5 = 22 };

    // large: the multi-line form (its size is remembered apart).
    CDlgInputString(const QString& text, int stringType, QWidget* parent, bool large = false);
    ~CDlgInputString() override;

    // The single-line input of a value; the confirmed text, or nothing when
    // the user cancelled.
    static std::optional<QString> Ask(QWidget* parent, const QString& text, int stringType);

    // An empty text passes; otherwise it must suit the type.
    static Verdict Check(const QString& text, int stringType);

    QString m_strText;

protected:
    void FillDialog() override;

private:
    QString Text() const;
    void OnOK();

    std::unique_ptr<Ui::DlgInputString> m_line;
    std::unique_ptr<Ui::DlgInputStringExt> m_block;
    QString m_initial;
    int m_type;
};

} // namespace editors
