// Small helpers the token-policy windows share.
#pragma once

#include "core/DynBuff.h"
#include "core/MessageBox.h"
#include "gui/WaitCursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace policies::token_ui {

inline char16_t** Out(CDynBuff& b)
{
    return reinterpret_cast<char16_t**>(b.GetDataRef());
}

using gui::WaitCursor;

// Shows the message (when show) with the error icon and puts the focus on the control.
inline bool Fail(uint32_t message, QWidget* focus, bool show = true)
{
    if (show)
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    if (focus)
        focus->setFocus();
    return false;
}

// The code e-mail needs FROM, TO, subject and body, checked in that order.
bool CheckCodeMail(QLineEdit* from, QLineEdit* to, QLineEdit* subject, QPlainTextEdit* body, bool show);

} // namespace policies::token_ui
