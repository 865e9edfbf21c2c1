#include "editors/InputCheck.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Controls.h"

#include <QLineEdit>
#include <QWidget>

namespace editors {

bool ReportCheck(QWidget* form, const InputCheck& failure, bool show)
{
    if (!failure)
        return true;
    if (show)
        AfxMessageBox(failure->message, MB_OK | MB_ICONERROR);
    if (QWidget* control = gui::ctrl<QWidget>(form, failure->control)) {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
    return false;
}

InputFailure Failure(uint32_t id, int control)
{
    return {GetResString(id), control};
}

} // namespace editors
