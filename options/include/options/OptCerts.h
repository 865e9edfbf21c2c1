// The trusted certificates page of the options sheet and the prompt that
// adds one: each row is a display name and a certificate file. Rows read
// from the machine root stay there; only the user's rows are written back.
#pragma once

#include "options/TrustedCertificates.h"

#include "core/VersionObj.h"
#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"
#include "gui/RovPropertyPage.h"

#include <memory>
#include <vector>

class CRovOption;
class CSortedListCtrl;

namespace Ui {
class DlgInputCert;
class OptCerts;
}  // namespace Ui

namespace options {

class CDlgInputCert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputCert, 1, 0)
    explicit CDlgInputCert(QWidget* parent);
    ~CDlgInputCert() override;

    QString m_strName;
    QString m_strPath;

protected:
    void FillDialog() override;

private:
    void OnOK();
    std::unique_ptr<Ui::DlgInputCert> m_ui;
};

class COptCerts : public CRovPropertyPage, public CRovDlgOptionInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(COptCerts, 1, 0)
    // The rows come from the options object, which the commit updates.
    explicit COptCerts(CRovOption& options, CRovPropertySheet* sheet = nullptr);
    ~COptCerts() override;

    // The rows as shown, each with the root it came from.
    const std::vector<TrustedCertificate>& Rows() const { return m_rows; }
    // Writes the user's rows and hands all rows to the options object;
    // false when a write failed (the options object then stays as it was).
    bool Commit();
    void Cancel();

    bool SaveOptions(CRovOption& options) override;
    bool LoadOptions(const CRovOption& options) override;

protected:
    void FillPage() override;

private:
    void SetRows(const QStringList& names, const QStringList& paths);
    void ShowRows();
    void OnAdd();
    void OnRemove();
    void UpdateButtons();
    CSortedListCtrl* List() const;

    CRovOption& m_options;
    std::vector<TrustedCertificate> m_rows;
    std::unique_ptr<Ui::OptCerts> m_ui;
};

}  // namespace options
