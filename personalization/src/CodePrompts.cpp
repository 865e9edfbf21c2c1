/*
 * Asks the operator for a token's current code or for a new one typed twice. The two free
 * functions show the dialogs and must run on the GUI thread; CPreparationPrompts calls them from
 * other threads through RunOnGuiThread.
 */
#include "personalization/CodePrompts.h"

#include "personalization/TokenPersPkcs11.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "editors/DlgInputTokenPin.h"
#include "gui/Seams.h"
#include "resources/string_ids.h"
#include "session/DlgPin.h"
#include "session/SessionPrompts.h"

#include <QCoreApplication>

namespace personalization {

// The caller's pin is changed on OK alone; after a cancel it keeps its old text.
int AskCurrentPin(QWidget* parent, const PinTokenInfo& token, QString& pin)
{
    CDlgPin dlg(parent, token, 0);
    const int answer = dlg.DoModal();
    if (answer == CDlgSecretPrompt::kOK)
        pin = dlg.Answer();
    dlg.WipeAnswer();
    return answer == CDlgSecretPrompt::kOK ? IPersPrompts::kPinOk : IPersPrompts::kPinCancel;
}

// An empty result means the operator cancelled one of the two entries. A mismatch is reported and
// both entries start again, with no limit on the tries.
QString AskNewCodeTwice(QWidget* parent, bool soPin)
{
    const QString kind = soPin ? QStringLiteral("SO-PIN") : QStringLiteral("PIN");
    const QString caption = GetResString(soPin ? IDS_TAG_SOPIN : IDS_TAG_PIN);
    auto ask = [&](const QString& group, QString& code) {
        editors::CDlgInputTokenPin dlg(-1, parent, caption, group);
        const bool ok = gui::ExecDialog(dlg) == IDOK;
        code = dlg.m_strPin;
        WipeText(dlg.m_strPin);
        return ok;
    };
    for (;;) {
        QString first, second;
        if (!ask(QCoreApplication::translate("CodePrompts", "Wpisz nowy %1").arg(kind), first))
            return {};
        if (!ask(QCoreApplication::translate("CodePrompts", "Wpisz nowy %1 jeszcze raz").arg(kind), second)) {
            WipeText(first);
            return {};
        }
        const bool same = first == second;
        WipeText(second);
        if (same)
            return first;
        WipeText(first);
        AfxMessageBox(QCoreApplication::translate("CodePrompts",
                                                  "Drugi raz wpisany %1 różni się od pierwszego. Wpisz go jeszcze raz.")
                          .arg(kind),
                      MB_OK | MB_ICONERROR);
    }
}

// The token's texts are read on the calling thread before the window opens. If they cannot be
// read, the answer is a cancel.
int CPreparationPrompts::AskTokenPin(pkcs11_t* module, QString& pin)
{
    PinTokenInfo token;
    if (!ReadPinTokenInfo(module, token))
        return kPinCancel;
    int answer = kPinCancel;
    // The locals are captured by reference, so this call has to finish before the method returns.
    RunOnGuiThread([&] { answer = AskCurrentPin(nullptr, token, pin); });
    return answer;
}

QString CPreparationPrompts::AskNewCode(bool soPin)
{
    QString code;
    RunOnGuiThread([&] { code = AskNewCodeTwice(nullptr, soPin); });
    return code;
}

} // namespace personalization
