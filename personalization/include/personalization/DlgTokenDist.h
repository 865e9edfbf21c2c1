// The next distribution status of a card and a description; the caller
// stores what the operator chose.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>

class CRovDoc;

namespace Ui {
class DlgTokenDist;
}

namespace personalization {

class CDlgTokenDist : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenDist, 1, 0)

    CDlgTokenDist(int32_t tokenId, int32_t currentStatus, CRovDoc* doc, QWidget* parent);
    ~CDlgTokenDist() override;

    // After OK.
    QString m_strStatus;
    int32_t m_nStatus = -1;
    QString m_strDescription;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgTokenDist> m_ui;
    int32_t m_tokenId;
    int32_t m_current;
};

} // namespace personalization
