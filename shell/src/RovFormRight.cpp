#include "shell/RovFormRight.h"

#include "core/MessageBox.h"
#include "core/RovException.h"
#include "resources/string_ids.h"

namespace shell {

CRovFormRight::CRovFormRight(QWidget* parent) : QWidget(parent) {}

void CRovFormRight::OnInitialUpdate()
{
    if (m_initialized)
        return;
    if (!HasDocument())
        ThrowGUIException();
    m_toolTip.Create(this);
    FillForm();
    m_busy = false;
    m_initialized = true;
}

bool CRovFormRight::CanClose()
{
    if (!m_busy)
        return true;
    return AfxMessageBox(IDS_OPERATION_RUNNING_CANCEL, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace shell
