// The details of one record of the list, stepping through the list with the
// list's selection following.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class TnMoreDialog;
}

namespace sevrin {

class CTnChildFrame;

// The text cut into lines of width characters (CR LF between them); as it
// stands for a width of 0 or less or not below its length.
QString WrapText(const QString& text, int width);

class CTnMoreDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnMoreDialog, 1, 0)
    CTnMoreDialog(CTnChildFrame& child, int row);
    ~CTnMoreDialog() override;
    // Shows the record at the row of the list.
    void ShowRecord(int row);
    int current() const { return m_current; }

protected:
    void FillDialog() override;

private:
    void ApplyWrap();

    std::unique_ptr<Ui::TnMoreDialog> m_ui;
    CTnChildFrame& m_child;
    int m_current;
    QString m_description;
};

} // namespace sevrin
