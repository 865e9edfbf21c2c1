// The editor of one subject RDN rule of a profile: label, attribute, default
// value, charset and the required, editable and hidden flags.
#pragma once

#include "editors/EditorSupport.h"
#include "editors/ElementRecords.h"

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgRDN;
}

class CDlgRDN : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgRDN, 1, 0)

    explicit CDlgRDN(QWidget* parent = nullptr);
    ~CDlgRDN() override;

    bool SetData(const editors::CDlgRDN_DATA* data);
    bool GetData(editors::CDlgRDN_DATA* data) const;
    // A new rule of the editing values (an add after OK).
    editors::CDlgRDN_DATA Data() const;

    // The checks of OK in their order; nothing when the rule passes.
    static editors::Verdict Check(const editors::CDlgRDN_DATA& rule);

    QString m_label, m_attributeName, m_defaultValue, m_charset;
    int32_t m_required = 0, m_editable = 0, m_hidden = 0;

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsRedLabel(int id) override;
    bool IsGreenLabel(int id) override;

private:
    void OnRequired();
    void OnEditable();
    void OnHidden();
    void Recolour();
    void OnOK();

    std::unique_ptr<Ui::DlgRDN> m_ui;
    bool m_editableShown = false, m_hiddenShown = false, m_requiredShown = false;
};
