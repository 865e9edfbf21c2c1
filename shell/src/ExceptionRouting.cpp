/*
 * Turns a caught exception into messages, a result for the handler that failed and, for some
 * kinds, the end of the program. The exception's type gives a kind, a step without side effects
 * maps that kind and the place of the catch to a decision, and the router carries it out: messages
 * first, then closing the dialog, then quitting. The router alone keeps state: whether quitting
 * was requested and with which exit code.
 */
#include "shell/ExceptionRouting.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>

namespace shell {

// The first matching type wins, so if one of these classes derives from another, the derived one
// has to be tested first.
ExceptionKind ClassifyException(const CException& e)
{
    if (dynamic_cast<const RovCryptoException*>(&e))
        return ExceptionKind::Crypto;
    if (dynamic_cast<const RovPKCS11Exception*>(&e))
        return ExceptionKind::PKCS11;
    if (dynamic_cast<const RovSecurityException*>(&e))
        return ExceptionKind::Security;
    if (dynamic_cast<const RovGUIException*>(&e))
        return ExceptionKind::GUI;
    if (dynamic_cast<const RovAPIException*>(&e))
        return ExceptionKind::API;
    if (dynamic_cast<const CMemoryException*>(&e))
        return ExceptionKind::Memory;
    return ExceptionKind::Other;
}

ExceptionDecision DecideException(ExceptionKind kind, ExceptionSite::Message message)
{
    using M = ExceptionSite::Message;
    ExceptionDecision d;
    const ShownMessage own{true, 0, MB_OK};

    // Creation and painting keep the window library's own handling: the
    // report, and a failed creation.
    if (message == M::Create || message == M::Paint) {
        if (kind != ExceptionKind::User)
            d.messages.push_back({true, IDS_INTERNAL_FAILURE, MB_OK | MB_ICONERROR});
        d.result = message == M::Create ? -1 : 0;
        return d;
    }

    uint32_t defaultText = IDS_INTERNAL_FAILURE;
    long defaultResult = 0;
    if (message == M::Command) {
        defaultResult = 1;
        defaultText = IDS_COMMAND_FAILURE;
    }
    // Set before the switch, so a case without its own result keeps the default: a Crypto failure
    // gives 1 from a command and 0 from a dialog's initialization, while PKCS11 gives 0 in both.
    d.result = defaultResult;

    switch (kind) {
    case ExceptionKind::Crypto:
        d.messages.push_back(own);
        d.quit = true;
        d.exitCode = kExitCryptoFailure;
        break;
    case ExceptionKind::PKCS11:
        // A dialog that failed to initialize is closed after a fixed message; elsewhere the
        // exception's own text is shown and the window stays.
        if (message == M::InitDialog) {
            d.messages.push_back({false, IDS_PKCS11_DIALOG_FAILED, MB_OK | MB_ICONERROR});
            d.closeDialog = true;
        } else {
            d.messages.push_back(own);
        }
        d.result = 0;
        break;
    case ExceptionKind::Security:
        d.messages.push_back(own);
        d.messages.push_back({false, IDS_SECURITY_CLOSING, MB_OK | MB_ICONERROR});
        d.quit = true;
        d.exitCode = kExitSecurityFailure;
        break;
    case ExceptionKind::GUI:
    case ExceptionKind::API:
        d.messages.push_back(own);
        d.result = 1;
        break;
    case ExceptionKind::Memory:
        d.messages.push_back({false, IDS_OUT_OF_MEMORY, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL});
        d.quit = true;
        d.exitCode = kExitOutOfMemory;
        d.result = 1;
        break;
    case ExceptionKind::User:
        break;
    case ExceptionKind::Other:
        d.messages.push_back({true, defaultText, MB_OK | MB_ICONERROR});
        break;
    }
    return d;
}

CExceptionRouter::CExceptionRouter(Quit quit, Log log) : m_quit(std::move(quit)), m_log(std::move(log)) {}

long CExceptionRouter::Handle(const CException& e, const ExceptionSite& site)
{
    const ExceptionKind kind = ClassifyException(e);
    const ExceptionDecision d = DecideException(kind, site.message);
    for (const ShownMessage& m : d.messages) {
        QString text;
        if (m.own)
            text = e.GetErrorMessage();
        if (text.isEmpty())
            text = GetResString(m.textId);
        AfxMessageBox(text, m.type);
    }
    if (d.closeDialog) {
        // The site may be a child control, so the search climbs the parents to the nearest dialog;
        // if there is none, nothing is closed.
        QObject* w = site.window;
        while (w && !qobject_cast<QDialog*>(w))
            w = w->parent();
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            // Closing is queued so that the failed handler can return first. The guard turns null
            // if the dialog is deleted before the queued call runs.
            QPointer<QDialog> guard(dialog);
            QMetaObject::invokeMethod(
                dialog,
                [guard] {
                    if (guard)
                        guard->done(QDialog::Rejected);
                },
                Qt::QueuedConnection);
        }
    }
    // The first fatal exception decides the exit code; later ones still show their messages. The
    // flag is set before the log and quit functions run, so an exception handled during them does
    // not request quitting again.
    if (d.quit && !m_quitRequested) {
        m_quitRequested = true;
        m_exitCode = d.exitCode;
        if (m_log)
            m_log(QStringLiteral("fatal %1: %2 (exit code %3)")
                      .arg(QString::fromLatin1(e.what()), e.GetErrorMessage())
                      .arg(d.exitCode));
        if (m_quit)
            m_quit(d.exitCode);
        else
            QCoreApplication::exit(d.exitCode);
    }
    return d.result;
}

}  // namespace shell
