// The editor of one qcStatement of a profile, and the input of the
// subjectSignatureType value of a request.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"
#include "vocabulary/ProfileRecords.h"
#include "vocabulary/Tables.h"

#include <memory>

namespace Ui {
class DlgQcS;
class DlgInputQcS;
}

namespace editors {

class CDlgQcS : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgQcS, 1, 0)

    // used: the kinds already in the extension (not offered); not owned.
    CDlgQcS(const vocabulary::PresentKinds* used, QWidget* parent);
    ~CDlgQcS() override;

    // Edits one statement of an extension whose other statements use the
    // kinds in used (a new statement has kind -1); true when it was confirmed.
    static bool Edit(QWidget* parent, vocabulary::CDlgQcS_DATA& statement, const vocabulary::PresentKinds& used);

    bool SetData(const vocabulary::CDlgQcS_DATA* data);
    bool GetData(vocabulary::CDlgQcS_DATA* data) const;

    // The checks of OK for the working copy whose kind is the combo index
    // (-1: none chosen) and whose selection is the signature type's index.
    static Verdict Check(const vocabulary::CDlgQcS_DATA& data);

protected:
    void FillDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsRedLabel(int id) override { return (id >= 22292 && id <= 22294) || id == 22834; }

private:
    void OnKindChanged();
    void OnCurrency();
    void OnOK();

    std::unique_ptr<Ui::DlgQcS> m_ui;
    const vocabulary::PresentKinds* m_used;
    vocabulary::CDlgQcS_DATA m_data;
};

class CDlgInputQcS : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputQcS, 1, 0)

    CDlgInputQcS(const QString& defaultValue, QWidget* parent);
    ~CDlgInputQcS() override;

    QString m_strValue;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputQcS> m_ui;
    QString m_default;
};

} // namespace editors
