// The obverse and reverse of one card face: as printed on a token (a layout
// edition's two images) or as a token policy defines it (its two layouts,
// rendered without subscriber data).
#pragma once

#include "gui/RovDialog.h"

#include <memory>

class CDynBuff;
class NewGui_PictureCtrl;

namespace Ui {
class DlgTokenLayout;
}

namespace policies {

// Shows a policy layout rendered without subscriber data (or the card bitmap
// a policy was given as it is); what neither renders nor loads leaves the
// picture empty.
void ShowPolicyLayout(NewGui_PictureCtrl* picture, const CDynBuff& layout);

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

} // namespace policies
