// "Nowe konto": a new operator account made in one run from one form, with
// the account's key on the card in the personalization reader, in a PKCS#12
// file, or no key at all.
#pragma once

#include "administration/NewAccountRun.h"

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgNewAccountExt;
}

class QLabel;

namespace administration {

class CDlgNewAccountExt : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewAccountExt, 1, 0)
    // The result that asks for the classic dialog.
    static constexpr int kAdvanced = 1201;

    CDlgNewAccountExt(CRovDoc* doc, QWidget* parent);
    ~CDlgNewAccountExt() override;

    // The form as the controls hold it, checked; false (message, focus) at the first fault.
    bool ReadForm(NewAccountForm& form);
    const CNewAccountRun& LastRun() const { return m_run; }

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;

private:
    void OnTypeChanged();
    void OnSpaceChanged();
    void OnRun();
    void OnFinish();
    void ShowAttributes(bool show);
    void EnableDependents();
    void SetPane(const QString& text);

    std::unique_ptr<Ui::DlgNewAccountExt> m_ui;
    QLabel* m_pane = nullptr;
    CNewAccountRun m_run;
};

} // namespace administration
