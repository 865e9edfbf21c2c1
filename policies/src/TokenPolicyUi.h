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

using gui::WaitCursor;

// The code e-mail needs FROM, TO, subject and body, checked in that order.
bool CheckCodeMail(QLineEdit* from, QLineEdit* to, QLineEdit* subject, QPlainTextEdit* body, bool show);

} // namespace policies::token_ui
