// The codes the server keeps for the last edition of the token an edition
// belongs to: one row per code set and the unlock code. Only shown.
#pragma once

#include "gui/RovDialog.h"

#include <cstdint>
#include <memory>

class CRovDoc;

namespace Ui {
class DlgTokenPins;
}

namespace personalization {

class CDlgTokenPins : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenPins, 1, 0)

    CDlgTokenPins(CRovDoc* doc, int32_t editionId, QWidget* parent);
    ~CDlgTokenPins() override;

public slots:
    void accept() override;
    void reject() override;

protected:
    void FillDialog() override;

private:
    void Load();
    void Forget();

    std::unique_ptr<Ui::DlgTokenPins> m_ui;
    int32_t m_editionId;
};

} // namespace personalization
