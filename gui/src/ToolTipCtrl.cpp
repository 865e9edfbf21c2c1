#include "gui/ToolTipCtrl.h"

#include "core/ResString.h"
#include "gui/Controls.h"

#include <QWidget>

void NewGui_ToolTipCtrl::AddTool(QWidget* control, const QString& text)
{
    if (control)
        control->setToolTip(text);
}

bool NewGui_ToolTipCtrl::AddTool(QWidget* control, uint32_t textId)
{
    auto text = Seam<IResourceStrings>::Get().LoadString(textId);
    if (!control || !text)
        return false;
    control->setToolTip(*text);
    return true;
}

int NewGui_ToolTipCtrl::AddToolsById()
{
    int count = 0;
    if (!m_parent)
        return 0;
    for (QWidget* child : m_parent->findChildren<QWidget*>()) {
        int id = gui::CtrlId(child);
        if (id > 0 && AddTool(child, static_cast<uint32_t>(id)))
            ++count;
    }
    return count;
}
