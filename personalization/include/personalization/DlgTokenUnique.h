// One physical token with what was written on it: its CHIP, MIFARE and
// card-face editions, the status of a CHIP edition's token, the edition's
// certificates, codes and unlock counter, and the printed card faces.
#pragma once

#include "gui/Commands.h"
#include "gui/RovDialog.h"

#include <array>
#include <cstdint>
#include <memory>

class CRovDoc;
class QMenu;

namespace Ui {
class DlgTokenUnique;
}

namespace personalization {

class CTokenStatusList;

class CDlgTokenUnique : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenUnique, 1, 0)

    // distStatus greater than 0 is shown.
    CDlgTokenUnique(CRovDoc* doc, bool readOnly, int32_t tokenId, int32_t distStatus, QWidget* parent);
    ~CDlgTokenUnique() override;

    gui::CCmdTarget& Commands() { return m_cmd; }
    // The CHIP status menu; the caller owns it.
    QMenu* BuildMenu();

public slots:
    void accept() override;
    void reject() override;

protected:
    void FillDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillChipEditions();
    void FillMifareEditions();
    void FillLayoutEditions();
    void OnChipEditionChanged();
    void OnMifareEditionChanged();
    void OnLayoutEditionChanged();
    void ChangeStatus(int command);
    void ClearUnlockCounter();
    void SaveLayouts();

    std::unique_ptr<Ui::DlgTokenUnique> m_ui;
    std::unique_ptr<CTokenStatusList> m_chips, m_mifares, m_layouts;
    gui::CCmdTarget m_cmd;
    bool m_readOnly;
    int32_t m_tokenId;
    int32_t m_distStatus;
    int m_chipRow = -1, m_mifareRow = -1, m_layoutRow = -1;
    int32_t m_chipEdition = 0, m_chipToken = 0, m_chipStatus = 0;
    bool m_chipManageable = false;
    int32_t m_mifareToken = 0;
    std::array<bool, 6> m_allowed{}; // commands 1351 to 1356
};

} // namespace personalization
