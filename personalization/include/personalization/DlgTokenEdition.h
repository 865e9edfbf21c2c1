// One chip token: its identifier, status, serial number and model, its
// editions, and the changes of its status.
#pragma once

#include "gui/Commands.h"
#include "gui/RovDialog.h"

#include <array>
#include <cstdint>
#include <memory>

class CRovDoc;
class QMenu;

namespace Ui {
class DlgTokenEdition;
}

namespace personalization {

class CTokenStatusList;

class CDlgTokenEdition : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenEdition, 1, 0)

    CDlgTokenEdition(CRovDoc* doc, bool readOnly, int32_t tokenId, QWidget* parent);
    ~CDlgTokenEdition() override;

    gui::CCmdTarget& Commands() { return m_cmd; }
    // The status menu (false) or the list's right-click menu (true), with
    // the token's status asked afresh; the caller owns it.
    QMenu* BuildMenu(bool list);

public slots:
    void accept() override;
    void reject() override;

protected:
    void FillDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Load();
    void OnSelection();
    void SetAllowed(int32_t status);
    void ChangeStatus(int command);

    std::unique_ptr<Ui::DlgTokenEdition> m_ui;
    std::unique_ptr<CTokenStatusList> m_editions;
    gui::CCmdTarget m_cmd;
    bool m_readOnly;
    int32_t m_tokenId;
    int m_row = -1;
    std::array<bool, 6> m_allowed{}; // commands 1351 to 1356
    int32_t m_status = 0;
};

} // namespace personalization
