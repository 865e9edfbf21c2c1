// The case console: an operator (or a security officer, for CA
// certificates) takes the next pending case from the server, looks at it,
// and puts it back with a reason, rejects it or accepts it with a signed
// decision. A case it holds goes back to the server whenever the console
// gives it up undecided, however the console closes.
#pragma once

#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CRovDoc;
class CDlgWniosekSubject;
class CDlgWniosekCert;
class CDlgWniosekHistZawiesz;
class CDlgWniosekHistSatus;

namespace Ui {
class DlgWniosek;
class DlgPutCase;
}

// The reason of a deferral, an acceptance or a rejection.
class CDlgPutCase : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPutCase, 1, 0)
    enum Kind { Defer = 1, Accept = 2, Reject = 3 };

    CDlgPutCase(int kind, QWidget* parent);
    ~CDlgPutCase() override;

    const QString& Reason() const { return m_reason; }

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgPutCase> m_ui;
    int m_kind;
    QString m_reason;
};

class CDlgWniosek : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgWniosek, 1, 0)
    // Display kinds.
    enum Kind { None = 0, CertRequest = 1, Revocation = 2, CancelSuspension = 3 };

    CDlgWniosek(CRovDoc* doc, QWidget* parent);
    // Puts a case still held back.
    ~CDlgWniosek() override;

    int HeldCase() const { return m_caseId; }
    int DisplayKind() const { return m_kind; }
    // The content of the held case, which a decision signs.
    const std::vector<uint8_t>& Content() const { return m_content; }

    void OnFetch();
    void OnDefer();
    void OnReject();
    void OnAccept();
    void OnAcceptAndNext();
    void OnCloseConsole();

    bool ColorRow1(ListCellColors& cell) override;

public slots:
    // Every way of closing gives a held case back.
    void done(int result) override;

protected:
    void FillDialog() override;
    bool IsBlueLabel(int id) override;

private:
    void CreatePages();
    void InitCaseList();
    void FillCaseTypes();
    void ClearCase();
    void ShowKind(int kind, bool forced);
    void SetupTabs(int kind);
    void HidePages();
    void OnTabChange(int index);
    void LoadCertCase();
    void LoadRevocationCase(bool caCert);
    void SaveListStates();
    void SetHoldingButtons(bool holding);
    // Decides the held case; false when the reason was not given.
    bool Decide(bool accept);
    // Gives the held case back with the text (no result examined).
    void PutBack(uint32_t reasonId);

    std::unique_ptr<Ui::DlgWniosek> m_ui;
    CDlgWniosekSubject* m_subject = nullptr;
    CDlgWniosekHistZawiesz* m_revocations = nullptr;
    CDlgWniosekHistSatus* m_statuses = nullptr;
    CDlgWniosekCert* m_cert = nullptr;
    int m_kind = None;
    int m_caseId = -1;
    int m_caseType = 0;
    // What the pages show the case is about: the policy or the certificate.
    int m_shownId = -1;
    bool m_shownLoaded = false;
    std::vector<uint8_t> m_content;
};
