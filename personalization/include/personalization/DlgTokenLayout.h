// The obverse and reverse of one card face: as printed on a token (a layout
// edition's two images) or as a token policy defines it (its two layouts,
// rendered without subscriber data).
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgTokenLayout;
}

namespace personalization {

class CDlgTokenLayout : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenLayout, 1, 0)

    enum Mode { kPolicyLayout = 0, kLayoutEdition = 1 };
    CDlgTokenLayout(CRovDoc* doc, int id, int mode, QWidget* parent);
    ~CDlgTokenLayout() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgTokenLayout> m_ui;
    int m_id;
    int m_mode;
};

} // namespace personalization
