// The pages of the case console: the subject of a certificate request, and
// the certificate, its revocation history and its status history for a
// request to revoke, suspend or unsuspend a certificate. They show what the
// console hands them.
#pragma once

#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

class CRovDoc;

namespace Ui {
class DlgWniosekSubject;
class DlgWniosekCert;
class DlgWniosekHistZawiesz;
class DlgWniosekHistSatus;
}

// A page placed inside the console: no frame of its own, no remembered size.
class CCasePage : public CRovDialog {
    Q_OBJECT
public:
    CCasePage(CRovDoc* doc, QWidget* console, const QString& className);

protected:
    void FillDialog() override;
};

class CDlgWniosekSubject : public CCasePage, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgWniosekSubject, 1, 0)
    explicit CDlgWniosekSubject(QWidget* console);
    ~CDlgWniosekSubject() override;

    void Show(const QString& policyName, int policyId, int64_t keyFrom, int64_t keyTo, int64_t certFrom,
              int64_t certTo, QStringView subject, int rows);
    void Clear();
    void SaveListState();
    int PolicyId() const { return m_policyId; }

    bool ColorRow1(ListCellColors& cell) override;

protected:
    bool IsBlueLabel(int id) override;
    bool IsRedLabel(int id) override;

private:
    std::unique_ptr<Ui::DlgWniosekSubject> m_ui;
    int m_policyId = -1;
};

class CDlgWniosekCert : public CCasePage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgWniosekCert, 1, 0)
    CDlgWniosekCert(CRovDoc* doc, QWidget* console);
    ~CDlgWniosekCert() override;

    // U+001E becomes a line break, U+001F a tab.
    void Show(QStringView description, int certId, bool caCert);
    void Clear();
    int CertId() const { return m_certId; }
    bool IsCaCert() const { return m_caCert; }

private:
    void OnShowCert();

    std::unique_ptr<Ui::DlgWniosekCert> m_ui;
    int m_certId = -1;
    bool m_caCert = false;
};

class CDlgWniosekHistZawiesz : public CCasePage, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgWniosekHistZawiesz, 1, 0)
    CDlgWniosekHistZawiesz(CRovDoc* doc, QWidget* console);
    ~CDlgWniosekHistZawiesz() override;

    void Show(QStringView text, int rows);
    void Clear();
    void SaveListState();

    bool ColorRow1(ListCellColors& cell) override;

private:
    std::unique_ptr<Ui::DlgWniosekHistZawiesz> m_ui;
};

class CDlgWniosekHistSatus : public CCasePage, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgWniosekHistSatus, 1, 0)
    CDlgWniosekHistSatus(CRovDoc* doc, QWidget* console);
    ~CDlgWniosekHistSatus() override;

    void Show(QStringView text, int rows);
    void Clear();
    void SaveListState();

    bool ColorRow1(ListCellColors& cell) override;

private:
    std::unique_ptr<Ui::DlgWniosekHistSatus> m_ui;
};
