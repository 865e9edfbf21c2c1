// A subscriber whose data come from an external system, shown read-only
// with its node and profile, and whether a local subscriber exists for it.
#pragma once

#include "subscribers/AttrValues.h"

#include "gui/RovDialog.h"

#include <memory>

class CClientProfile;
class CPropertyGridModel;
class CRovDoc;
class CUlvClient;

namespace Ui {
class DlgNewClientExternal;
}

class CDlgNewClientExternal : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewClientExternal, 1, 0)

    // The record stays the caller's and must outlive the dialog.
    CDlgNewClientExternal(CUlvClient& record, CRovDoc* doc, QWidget* parent);
    ~CDlgNewClientExternal() override;

    CPropertyGridModel& Grid();
    const std::vector<int32_t>& Items() const { return m_items.Items(); }

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override { return id == 29672; }
    void AfterResize(int width, int height) override;

private:
    void OnGridFocus(int32_t item);
    void OnShowClient();

    std::unique_ptr<Ui::DlgNewClientExternal> m_ui;
    CUlvClient& m_record;
    subscribers::CAttrItems m_items;
};
