// The basic elements page of the profile editor: profile type, name,
// description, version, hash function, key algorithm with key length or
// curve, and the boxes that attach the extension pages.
#pragma once

#include "gui/RovPropertyPage.h"

#include <memory>

namespace Ui {
class PageX509New;
}

namespace editors {

class CSheetNewX509;

class CPageX509New : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CPageX509New, 1, 0)

    // The page record.
    struct DATA {
        int32_t typeValue = -1;  // format << 8 | type after a save
        QString typeText, name, description, versionText;
        int32_t version = -1;
        QString hashText;
        int32_t keyAlgorithm = -1;
        QString keyAlgorithmText, keyLengthText, curveText, paddingText;
        int32_t sanOnly = 0, certExt = 0, crlExt = 0, crlEntryExt = 0;
    };

    CPageX509New(int profileId, CRovDoc* doc, CSheetNewX509* sheet);
    ~CPageX509New() override;

    // Appends the header and the version and algorithm elements.
    void WriteXml(QString& out) const;
    // The apply check: a save exchange, then the sub-CA rule.
    bool CheckPage();
    bool IsAccepted() const { return false; }
    void SetAccepted(bool) {}

    void SetCertExtCheck(bool on);
    void DisableCertExtCheck();
    void EnableCertExtCheck();

    const DATA& Data() const { return m_data; }
    int32_t Format() const { return m_format; }
    int32_t Type() const { return m_data.typeValue < 0 ? -1 : (m_data.typeValue & 0xFF); }
    // The name edit is read-only when a profile is modified: the server keeps its name.
    void SetNameReadOnly(bool readOnly);

    void OnTypeChanged();
    void OnVersionChanged();
    void OnAlgorithmChanged();
    void OnNameChanged();
    void OnCheckName();
    void OnSanOnlyClicked();
    void OnCertExtClicked();
    void OnCrlExtClicked();
    void OnCrlEntryExtClicked();

    bool OnKillActive() override;

protected:
    void FillPage() override;
    bool SaveData() override;

private:
    bool Exchange();
    void FillTypeList();
    void SelectText(class QComboBox* combo, const QString& text);
    bool Fail(uint32_t message, class QWidget* focus, bool activate = true);
    bool Fail(const QString& message, class QWidget* focus, bool activate = true);

    std::unique_ptr<Ui::PageX509New> m_ui;
    CSheetNewX509* m_sheet;
    int m_profileId;
    int32_t m_format = 0;
    int32_t m_algorithm = 0;
    DATA m_data;
};

} // namespace editors
