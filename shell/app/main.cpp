// tarnel: the CA operator's program.
#include "core/MessageBox.h"
#include "gui/Guard.h"
#include "gui/Seams.h"
#include "lists/FormList.h"
#include "options/OptBrixSheet.h"
#include "options/OptionsSheet.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/RovApp.h"

#include <QSocketNotifier>

#include <deque>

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

// Answers given in advance (TARNEL_ANSWERS="no,yes,ok"), for unattended
// runs; every question is logged, and once the answers run out the boxes show.
class CAnswers : public IMessageBox {
public:
    CAnswers(const QString& list, shell::CRovApp& app, IMessageBox& shown) : m_app(app), m_shown(shown)
    {
        for (const QString& a : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString w = a.trimmed().toLower();
            m_answers.push_back(w == QLatin1String("yes")      ? IDYES
                                : w == QLatin1String("no")     ? IDNO
                                : w == QLatin1String("cancel") ? IDCANCEL
                                                               : IDOK);
        }
    }
    int Show(const QString& text, uint32_t type) override
    {
        m_app.Log(QStringLiteral("message: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        if (m_answers.empty())
            return m_shown.Show(text, type);
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    shell::CRovApp& m_app;
    IMessageBox& m_shown;
    std::deque<int> m_answers;
};

}  // namespace

int main(int argc, char** argv)
{
    gui::GuardedApplication app(argc, argv);
    gui::InstallQtSeams();
    shell::CRovApp rov;
    rov.SetProfileSheet(&options::CreateConnectionProfile);
    rov.SetListViewFactory(&lists::MakeListView);
    rov.SetOptionsSheet([](CRovOption& options, CRovDoc* doc, QWidget* parent) {
        options::RunOptionsSheet(options, parent,
                                 doc ? options::DictionaryEntries(doc->Dictionaries().printerTypes) : std::nullopt,
                                 doc ? options::DictionaryEntries(doc->Dictionaries().status) : std::nullopt);
    });
    std::unique_ptr<CAnswers> answers;
    if (qEnvironmentVariableIsSet("TARNEL_ANSWERS")) {
        answers = std::make_unique<CAnswers>(qEnvironmentVariable("TARNEL_ANSWERS"), rov, Seam<IMessageBox>::Get());
        Seam<IMessageBox>::Install(answers.get());
    }
    // SIGTERM and SIGINT end the program as closing its window does.
    std::unique_ptr<QSocketNotifier> stop;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        stop = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(stop.get(), &QSocketNotifier::activated, &app, [&] {
            char c;
            [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
            rov.Log(QStringLiteral("stop requested"));
            QCoreApplication::quit();
        });
        std::signal(SIGTERM, OnStopSignal);
        std::signal(SIGINT, OnStopSignal);
    }
    int loop = 0;
    if (rov.InitInstance())
        loop = app.exec();
    const int code = rov.ExitInstance(loop);
    if (answers)
        Seam<IMessageBox>::Install(nullptr);
    return code;
}
