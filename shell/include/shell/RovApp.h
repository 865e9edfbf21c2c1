// The program: per-user folders and the program log, library checks,
// options and language, the main window, the connection profile chosen or
// created, the session opened at start, and the shutdown in order.
#pragma once

#include "shell/AppCommands.h"
#include "shell/ExceptionRouting.h"
#include "shell/LangSupport.h"
#include "shell/RecentList.h"
#include "shell/RightPaneViews.h"

#include "card_devices/SystemPrinters.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CRovDoc;
class QWidget;
class CRovOption;

namespace gui {
class CommandRouter;
}

namespace shell {

class CMainFrame;
class CChildFrame;

// Exit codes of a start-up that fails.
inline constexpr int kExitStartupFailed = 2;
inline constexpr int kExitNoProfile = 6;

// The program log: one line per event, the previous run's log kept as ".1".
class CProgramLog {
public:
    bool Open(const QString& path);
    void Write(const QString& text);
    void Close();
    const QString& Path() const { return m_path; }

private:
    std::mutex m_mutex;
    QFile m_file;
    QString m_path;
};

class CRovApp {
public:
    CRovApp();
    ~CRovApp();

    // Runs start-up; false ends the program with ExitCode().
    bool InitInstance();
    // Closes the sessions and the log; returns the program's exit code.
    int ExitInstance(int loopResult);
    int ExitCode() const { return m_exitCode; }

    void Log(const QString& text) { m_log.Write(text); }
    const QString& GetTempFolder() const { return m_tempDir; }
    const QString& GetLogFolder() const { return m_logDir; }
    const QString& GetReportsFolder() const { return m_reportsDir; }
    const QString& GetTemplatesFolder() const { return m_templatesDir; }
    const CRovOption& GetOptions() const { return *m_options; }
    const CLangSupport& Languages() const { return m_languages; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    bool OpenConfiguration(const QString& name, bool machine);
    // The connection profile sheet, which lives above the shell: it opens on
    // the profile named (the one in use, or none) and returns the saved
    // profile's name, or an empty text when cancelled.
    using ProfileSheet = std::function<QString(QWidget* parent, const QString& current)>;
    void SetProfileSheet(ProfileSheet sheet) { m_profileSheet = std::move(sheet); }
    // The list views, which live above the shell: asked first for every view.
    void SetListViewFactory(ViewFactory factory) { m_listViews = std::move(factory); }
    // The card printers' drivers, which the program supplies: the Fargo
    // printer's components, the Matica driver's server and the system's
    // printers (null: none); the card runs use them too.
    using PrinterDrivers = card_devices::PrinterDrivers;
    void SetPrinterDrivers(PrinterDrivers drivers);
    gui::CommandRouter& Router() const { return *m_commands; }
    // The program options sheet over the options in force; doc is an open
    // session (its server's dictionaries), or null.
    using OptionsSheet = std::function<void(CRovOption& options, CRovDoc* doc, QWidget* parent)>;
    void SetOptionsSheet(OptionsSheet sheet) { m_optionsSheet = std::move(sheet); }
    int DocumentCount() const { return static_cast<int>(m_sessions.size()); }
    // The session document of that index (in opening order), or null.
    CRovDoc* Document(int index) const;
    // The recent list of connection profiles: created with n entries (none
    // for 0), read and cleaned; names are added when a session opens.
    void LoadRecentList(int entries);
    void AddToRecentFileList(const QString& name);
    // Opens the entry's profile; an entry whose profile does not open is removed.
    bool OpenRecentFile(int index);
    const CTnRecentFileList* RecentList() const { return m_recent.get(); }

private:
    struct Session;
    bool MakeFolders();
    bool CheckLibraries();
    void LoadOptions();
    // The options the windows take from the process-wide switches.
    void ApplyDisplayOptions();
    bool FindDefaultProfile();
    bool OpenDocument(const QString& name, bool machine);
    // The options' status attributes read again for the statuses of the session's server.
    void ReloadStatusLines(CRovDoc& doc);
    void CloseDocument(Session& session);
    // The active session's, or null.
    Session* ActiveSession() const;
    // The main window names the active session's profile once it is logged in.
    void UpdateTitle();
    // A session window's dialogs and connection toggle.
    void SessionDialog(Session& session, int command);
    void SaveRecentList();
    // Shows the text on the Fargo printer when the options choose it.
    void SendFargoText(const QString& text);

    CProgramLog m_log;
    ProfileSheet m_profileSheet;
    ViewFactory m_listViews;
    OptionsSheet m_optionsSheet;
    PrinterDrivers m_printerDrivers;
    QString m_tempDir, m_logDir, m_reportsDir, m_templatesDir;
    std::shared_ptr<CRovOption> m_options;
    CLangSupport m_languages;
    std::unique_ptr<CExceptionRouter> m_router;
    std::unique_ptr<gui::CommandRouter> m_commands;
    std::unique_ptr<CAppCommands> m_appCommands;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<std::unique_ptr<Session>> m_sessions;
    std::unique_ptr<CTnRecentFileList> m_recent;
    QString m_defaultProfile;
    bool m_defaultMachine = false;
    // The dictionaries of the first session are loaded (options open after that).
    bool m_dictionariesLoaded = false;
    int m_exitCode = 0;
};

}  // namespace shell
