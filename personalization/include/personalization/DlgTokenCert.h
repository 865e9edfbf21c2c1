// The certificates one token edition carries, with the certificate actions,
// the revocation of them all and the reset of a renewal-attempt counter.
#pragma once

#include "gui/Commands.h"
#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"

#include <cstdint>
#include <memory>

class CRovDoc;
class QMenu;

namespace Ui {
class DlgTokenCert;
}

namespace personalization {

class CTokenStatusList;

class CDlgTokenCert : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenCert, 1, 0)

    CDlgTokenCert(CRovDoc* doc, bool readOnly, int32_t editionId, QWidget* parent);
    ~CDlgTokenCert() override;

    gui::CCmdTarget& Commands() { return m_cmd; }
    QMenu* BuildMenu();
    bool ColorRow1(ListCellColors& cell) override;

public slots:
    void accept() override;
    void reject() override;

protected:
    void FillDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Load();
    void OnSelection();
    void RevokeAll();

    std::unique_ptr<Ui::DlgTokenCert> m_ui;
    std::unique_ptr<CTokenStatusList> m_certs;
    gui::CCmdTarget m_cmd;
    bool m_readOnly;
    int32_t m_editionId;
    int m_row = -1;
    int32_t m_status = 0;
};

} // namespace personalization
