// The modeless search beside a record list: the next record whose chosen
// field holds the key (or has the number) is marked and scrolled to.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class TnSearchDialog;
}

namespace sevrin {

class CTnChildFrame;

class CTnSearchDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnSearchDialog, 1, 0)
    explicit CTnSearchDialog(CTnChildFrame& child);
    ~CTnSearchDialog() override;

    // One press of "Szukaj": the row found, or -1.
    int Search();
    int last_found() const { return m_lastFound; }

protected:
    void FillDialog() override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::TnSearchDialog> m_ui;
    CTnChildFrame& m_child;
    int m_lastFound = -1;
};

} // namespace sevrin
