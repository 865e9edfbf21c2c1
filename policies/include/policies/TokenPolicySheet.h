// The sheet of a new token personalization policy: the page of what is
// fixed at creation, the page of what may be changed later and the page of
// the code e-mail. Confirming it checks the three pages and commits the
// whole policy once.
#pragma once

#include "gui/RovPropertyPage.h"
#include "policies/TokenPolicyData.h"
#include "policies/TokenPolicyDialogs.h"

#include <memory>

class QTreeWidget;

namespace Ui {
class DlgNewTokenPolicyMain;
class DlgNewTokenPolicyExt;
class DlgNewTokenPolicyEmail;
}

namespace policies {

class CSheetNewTokenPol;

class CDlgNewTokenPolicyExt : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewTokenPolicyExt, 1, 0)
    CDlgNewTokenPolicyExt(CRovDoc* doc, CSheetNewTokenPol* sheet);
    ~CDlgNewTokenPolicyExt() override;

    const TokenPolicyExt& Data() const { return m_data; }
    const std::vector<TokenLayoutConf>& Layouts() const { return m_layouts; }
    // True when the page was shown and its values are taken over; else the
    // page is brought to front.
    bool ValidateForCommit();

    void OnAddLayout();
    void OnEditLayout();
    void OnRemoveLayout();

protected:
    void FillPage() override;

private:
    void ShowLayout(int row);
    void UpdateButtons();

    std::unique_ptr<Ui::DlgNewTokenPolicyExt> m_ui;
    CSheetNewTokenPol* m_sheet;
    TokenPolicyExt m_data;
    std::vector<TokenLayoutConf> m_layouts;
};

class CDlgNewTokenPolicyEmail : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewTokenPolicyEmail, 1, 0)
    CDlgNewTokenPolicyEmail(CRovDoc* doc, CSheetNewTokenPol* sheet);
    ~CDlgNewTokenPolicyEmail() override;

    const TokenPolicyEmail& Data() const { return m_data; }
    bool ValidateForCommit();
    void OnProfileChanged(int profile);
    bool IsRedLabel(int id) override;

protected:
    void FillPage() override;

private:
    void UpdateTagButtons();

    std::unique_ptr<Ui::DlgNewTokenPolicyEmail> m_ui;
    CSheetNewTokenPol* m_sheet;
    TokenPolicyEmail m_data;
    int m_profile = -1;
};

class CDlgNewTokenPolicyMain : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewTokenPolicyMain, 1, 0)
    CDlgNewTokenPolicyMain(CRovDoc* doc, CDlgNewTokenPolicyExt* ext, CDlgNewTokenPolicyEmail* email,
                           CSheetNewTokenPol* sheet);
    ~CDlgNewTokenPolicyMain() override;

    // Reads and checks the page (message and focus at the first failure).
    bool Exchange();
    const TokenPolicyMain& Data() const { return m_data; }
    const std::vector<TokenCertConf>& Certs() const { return m_certs; }
    const std::vector<TokenObjectConf>& Objects() const { return m_objects; }
    const std::vector<TokenNumberConf>& Numbers() const { return m_numbers; }
    // The handles the add dialogs offer; the edit dialogs offer these and the
    // handle of the entry edited.
    HandleList FreeHandles(const TokenCertConf* exceptCert = nullptr, const TokenObjectConf* exceptObject = nullptr) const;

    void OnProfileChanged();
    void OnNameCheck();
    void OnPatternTags();
    void OnAddCert();
    void OnEditCert();
    void OnRemoveCert();
    void OnAddObject();
    void OnEditObject();
    void OnRemoveObject();
    void OnAddNumber();
    void OnEditNumber();
    void OnRemoveNumber();
    bool IsRedLabel(int id) override;

protected:
    void FillPage() override;

private:
    void ShowCert(int row);
    void ShowObject(int row);
    void ShowNumber(int row);
    void FillDefaultCerts();
    void UpdateButtons();

    std::unique_ptr<Ui::DlgNewTokenPolicyMain> m_ui;
    CDlgNewTokenPolicyExt* m_ext;
    CDlgNewTokenPolicyEmail* m_email;
    CSheetNewTokenPol* m_sheet;
    TokenPolicyMain m_data;
    std::vector<TokenCertConf> m_certs;
    std::vector<TokenObjectConf> m_objects;
    std::vector<TokenNumberConf> m_numbers;
};

class CSheetNewTokenPol : public CRovPropertySheet {
    Q_OBJECT
public:
    CSheetNewTokenPol(CRovDoc* doc, const QString& caption, QWidget* parent = nullptr);
    ~CSheetNewTokenPol() override;

    void OnProfileChanged(int profile);
    void ActivatePage(CRovPropertyPage* page);
    // The policy of the three pages; valid after they passed their checks.
    TokenPolicyDefinition Definition() const;
    // The stored policy's id, -1 while none was stored.
    int CreatedId() const { return m_commit.CreatedId(); }

    CDlgNewTokenPolicyMain* MainPage() const { return m_main; }
    CDlgNewTokenPolicyExt* ExtPage() const { return m_ext; }
    CDlgNewTokenPolicyEmail* EmailPage() const { return m_email; }

protected:
    bool OnApply() override;

private:
    CDlgNewTokenPolicyExt* m_ext;
    CDlgNewTokenPolicyEmail* m_email;
    CDlgNewTokenPolicyMain* m_main;
    TokenPolicyCommit m_commit;
};

} // namespace policies
