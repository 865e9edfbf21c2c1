#include "Program.h"

#include "administration/Commands.h"
#include "editors/Commands.h"
#include "gui/Guard.h"
#include "gui/Seams.h"
#include "issuance/Commands.h"
#include "lists/FormList.h"
#include "options/OptBrixSheet.h"
#include "options/OptionsSheet.h"
#include "personalization/Commands.h"
#include "policies/Commands.h"
#include "requests/Commands.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/PrintDevice.h"
#include "shell/RovApp.h"
#include "subscribers/Commands.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

void RejectLater(QDialog* dialog)
{
    QMetaObject::invokeMethod(
        dialog,
        [guard = QPointer<QDialog>(dialog)] {
            if (guard)
                guard->reject();
        },
        Qt::QueuedConnection);
}

// A stop asked for by a signal: the open prompts and message boxes are
// cancelled, and any shown later too, so a run of the start-up or a prompt's
// own event loop cannot keep the program alive.
class CStopRequest : public QObject {
public:
    bool Requested() const { return m_requested; }
    void Request()
    {
        if (!m_requested) {
            m_requested = true;
            qApp->installEventFilter(this);
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        QCoreApplication::quit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                RejectLater(dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_requested = false;
};

}  // namespace

int RunTarnel(int argc, char** argv, const std::function<void(shell::CRovApp&)>& prepare)
{
    gui::GuardedApplication app(argc, argv);
    gui::InstallQtSeams();
    shell::CRovApp rov;
    rov.SetProfileSheet(&options::CreateConnectionProfile);
    rov.SetListViewFactory(&lists::MakeListView);
    // The feature folders' list commands, in the folders' order.
    editors::RegisterCommands();
    subscribers::RegisterCommands();
    administration::RegisterCommands();
    policies::RegisterCommands();
    requests::RegisterCommands();
    issuance::RegisterCommands();
    personalization::RegisterCommands();
    rov.SetOptionsSheet([](CRovOption& options, CRovDoc* doc, QWidget* parent) {
        options::RunOptionsSheet(options, parent,
                                 doc ? options::DictionaryEntries(doc->Dictionaries().printerTypes) : std::nullopt,
                                 doc ? options::DictionaryEntries(doc->Dictionaries().status) : std::nullopt);
    });
    rov.SetPrinterDrivers({{}, {}, shell::NewSystemPrinters()});
    if (prepare)
        prepare(rov);
    // SIGTERM and SIGINT end the program as closing its window does.
    CStopRequest stopRequest;
    std::unique_ptr<QSocketNotifier> stop;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        stop = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(stop.get(), &QSocketNotifier::activated, &app, [&] {
            char c;
            [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
            rov.Log(QStringLiteral("stop requested"));
            stopRequest.Request();
        });
        std::signal(SIGTERM, OnStopSignal);
        std::signal(SIGINT, OnStopSignal);
    }
    int loop = 0;
    // A stop asked for during the start-up (a login prompt) skips the loop,
    // which would otherwise start afresh.
    if (rov.InitInstance() && !stopRequest.Requested())
        loop = app.exec();
    return rov.ExitInstance(loop);
}
