/*
 * Starts the program, runs its sessions and shuts it down. InitInstance prepares folders, log,
 * libraries, options and language, then builds the command router and main window, which reach
 * back into the application through callbacks. OpenDocument joins a tab, a document and a Session
 * adapter into one entry of m_sessions; CloseDocument takes the same pieces apart in a fixed
 * order. The recent list, window title and status attributes are refreshed as sessions open.
 * ExitInstance closes the remaining sessions and picks the exit code, with the log closed last.
 */
#include "shell/RovApp.h"

#include "card_devices/Fargo.h"
#include "card_devices/Matica.h"
#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/RovOption.h"
#include "gui/Commands.h"
#include "gui/Seams.h"
#include "gui/SortedListCtrl.h"
#include "gui/ToolTipCtrl.h"
#include "kyp/errors.h"
#include "kyp/rand.h"
#include "morva/ua_errors.h"
#include "morva/ua_mem.h"
#include "resources/string_ids.h"
#include "session/Connect.h"
#include "session/DlgInfoBrixUser.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/PrinterOpeners.h"
#include "shell/PropertiesPane.h"
#include "shell/RibbonBar.h"
#include "shell/RightPaneViews.h"
#include "shell/RovAbout.h"
#include "shell/RovCertInfo.h"
#include "shell/SessionCommands.h"
#include "vocabulary/Tables.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTabWidget>

#include <stdexcept>

#include "brixlink/brixapi.h"

namespace shell {

// Keeps exactly one older log: the present file becomes path + ".1" and a new, empty one is
// started. Returns false when the new file cannot be opened, after which Write does nothing.
bool CProgramLog::Open(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
    // The previous run's log stays as evidence of how it ended.
    QFile::remove(path + QStringLiteral(".1"));
    // QFile::rename refuses to overwrite an existing file, so the older copy has to be removed
    // before this step.
    QFile::rename(path, path + QStringLiteral(".1"));
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void CProgramLog::Write(const QString& text)
{
    // The lock covers the whole line, so text from several threads does not mix within a line.
    std::lock_guard lock(m_mutex);
    if (!m_file.isOpen())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                         QLatin1Char(' ') + text + QLatin1Char('\n');
    m_file.write(line.toUtf8());
    // Flushing after each line hands it to the system at once, so the last lines before a crash
    // are still in the file.
    m_file.flush();
}

void CProgramLog::Close()
{
    std::lock_guard lock(m_mutex);
    m_file.close();
}

namespace {

// The session document's driver of a task form's wizard.
void RunTaskWizard(CRovDoc& doc, WizardOp op)
{
    // There is no default branch: None and a value outside the enumeration both start nothing.
    switch (op) {
    case WizardOp::RequestCrl: doc.RunCrlRequest(); break;
    case WizardOp::IssueFromPkcs10: doc.RunP10Request(); break;
    case WizardOp::IssueFromPublicKey: doc.RunPublicKeyRequest(); break;
    case WizardOp::PersonalizeToken: doc.RunTokenRequest(); break;
    case WizardOp::IssueWithGeneratedKey: doc.RunKeyCertRequest(); break;
    case WizardOp::None: break;
    case WizardOp::BatchPersonalizeExternal: doc.RunApiBatchPersonalization(); break;
    case WizardOp::BatchIssueWithGeneratedKeys: doc.RunP12Batch(); break;
    case WizardOp::BatchIssueFromPublicKeys: doc.RunPublicKeyBatch(); break;
    case WizardOp::BatchPersonalizeRequests: doc.RunTokenRequestBatch(); break;
    }
}

Role RoleOfFamily(RovListFamily family)
{
    switch (family) {
    case RovListFamily::Admin:
        return Role::Administrator;
    case RovListFamily::Oper:
        return Role::Operator;
    case RovListFamily::Audit:
        return Role::Auditor;
    case RovListFamily::SecOff:
        return Role::SecurityOfficer;
    }
    // Reached only for a value outside the enumeration; navigation with Role::None shows no list.
    return Role::None;
}

// True when the user has a connection profile of that name (the machine's
// profiles are used otherwise).
bool HasUserProfile(const QString& name)
{
    CRegistry key;
    key.SetRoot(win::HKEY_CURRENT_USER);
    key.SetBasePath(ConfigurationKeyPath());
    QString found;
    // Subkeys are read from index 0 until EnumSubKey reports no more. The comparison ignores case,
    // as registry key names do, so "Main" finds a key called "MAIN".
    for (uint32_t index = 0; key.EnumSubKey(u"", index, found); ++index)
        if (found.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

// One open session: its document, its window and the adapters between them.
struct CRovApp::Session : IRovSessionWindow, IRovMainWindow {
    CRovApp& app;
    // Created in OpenDocument and placed in the main window's tabs. This pointer does not own it
    // through a smart pointer: CloseDocument deletes the frame explicitly, and otherwise it goes
    // with its Qt parent.
    CChildFrame* frame = nullptr;
    // Null while the frame is being built and again during closing, so callbacks that can run at
    // those times have to test it.
    std::unique_ptr<CRovDoc> doc;
    // Stays empty until the login has succeeded, which keeps UpdateTitle from showing the name of
    // a session still being opened.
    QString profile;  // once logged in

    explicit Session(CRovApp& a) : app(a) {}

    // The session window.
    int ShowView(RovListFamily family, int listKind) override
    {
        // The document calls this to put a list into its window. The frame picks the view by role
        // and list kind, and its result goes back to the caller after the log and the command
        // routing have been brought up to date.
        const int shown = frame->ShowView(RoleOfFamily(family), listKind);
        app.Log(QStringLiteral("list 0x%1 %2").arg(listKind, 4, 16, QLatin1Char('0')).arg(shown));
        // Gives null when there is no current view or it does not implement IRightPaneView. The
        // ActiveView link is then cleared, so commands do not go on to the view shown before.
        auto* view = dynamic_cast<IRightPaneView*>(frame->CurrentView());
        if (view)
            app.Log(QStringLiteral("view %1").arg(QLatin1String(ViewClassName(view->GetViewClass()))));
        // The view's commands come first in the routing chain.
        app.m_commands->SetLink(gui::CommandRouter::ActiveView, view ? view->CommandTarget() : nullptr);
        return shown;
    }
    void SetConnected(bool connected) override
    {
        frame->SetConnected(connected);
        // The connection pane follows at once, not at the next user input.
        app.m_commands->RequestUpdate();
    }
    void SetCommandFlags(int accountType) override
    {
        // Only the keys of the document's privileges are passed on. Without a document the set is
        // empty and the frame gets the account type alone.
        std::set<int> privileges;
        if (doc)
            for (auto it = doc->GetPrivileges().cbegin(); it != doc->GetPrivileges().cend(); ++it)
                privileges.insert(it.key());
        frame->UpdateCommandFlags(accountType, privileges);
    }
    void Activate(int showMode) override
    {
        Q_UNUSED(showMode);
        app.m_frame->Sessions().setCurrentWidget(frame);
    }
    // The main window.
    void SetStatusText(const QString& text) override { app.m_frame->PostStatusInfo(text); }
    // Progress calls are accepted and ignored by this window.
    void ProgressStart(int) override {}
    void ProgressStep() override {}
    void ProgressHide() override {}
    void SetNavigationCommand(int command) override { app.m_frame->SetCurrentNavCommand(command); }
    void ClearPropertiesPane() override { app.m_frame->Properties().ClearProperties(); }
    void ShowRibbon(RovListFamily family, int listKind) override
    {
        CRoleRibbons& roles = app.m_frame->RoleRibbons();
        switch (family) {
        case RovListFamily::Admin:
            roles.ShowAdminRibbon(listKind);
            break;
        case RovListFamily::Oper:
            roles.ShowOperRibbon(listKind);
            break;
        case RovListFamily::Audit:
            roles.ShowAuditRibbon(listKind);
            break;
        case RovListFamily::SecOff:
            roles.ShowSecoffRibbon(listKind);
            break;
        }
        app.Log(QStringLiteral("ribbon %1").arg(app.m_frame->Ribbon().VisibleTabs().join(QLatin1Char(','))));
    }
    std::vector<int> RibbonListKinds(RovListFamily family) override { return RoleRibbonListKinds(RoleOfFamily(family)); }
    void SetAccountType(int accountType) override
    {
        app.m_frame->SetAccountType(accountType);
        app.Log(QStringLiteral("account type %1").arg(accountType));
    }
    void SessionClosed() override { app.m_frame->SessionClosed(); }
};

CRovApp::CRovApp() : m_options(std::make_shared<CRovOption>()) {}

// Keeps one copy for the Fargo and Matica calls made here and moves the other into card_devices.
// It has to run before InitInstance, which already uses the Matica driver.
void CRovApp::SetPrinterDrivers(PrinterDrivers drivers)
{
    m_printerDrivers = drivers;
    card_devices::SetPrinterDrivers(std::move(drivers));
}

CRovApp::~CRovApp()
{
    // Sessions go first, while the main window and router they refer to still exist. The main
    // window precedes the router because it was built with a reference to it.
    m_sessions.clear();
    m_frame.reset();
    m_appCommands.reset();
    m_commands.reset();
    // The hook points into m_router, which is destroyed as a member after this body, so it is
    // taken out first.
    if (m_router)
        Seam<IExceptionHook>::Install(nullptr);
}

// Creates the data folders and opens the log. Returns false if a folder could not be made, but the
// user has been told by then and InitInstance carries on regardless.
bool CRovApp::MakeFolders()
{
    const QString base =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/halvor/tarnel");
    m_tempDir = base + QStringLiteral("/Temp");
    m_logDir = base + QStringLiteral("/Log");
    m_reportsDir = base + QStringLiteral("/Reports");
    m_templatesDir = base + QStringLiteral("/Templates");
    bool ok = true;
    // Failures are collected first and reported later, because the log cannot be opened until its
    // own folder has been tried.
    QStringList failed;
    for (const QString& dir : {m_tempDir, m_logDir, m_reportsDir, m_templatesDir}) {
        if (!QDir().mkpath(dir)) {
            failed << dir;
            ok = false;
        }
    }
    m_log.Open(m_logDir + QStringLiteral("/tarnel.log"));
    Log(QStringLiteral("start"));
    for (const QString& dir : failed) {
        Log(QStringLiteral("folder not created: %1").arg(dir));
        AfxMessageBox(FormatRes(IDS_FOLDER_NOT_CREATED, QFileInfo(dir).fileName(), QFileInfo(dir).path(), 0),
                      MB_OK | MB_ICONERROR);
    }
    return ok;
}

// Tests both libraries before anything depends on them. The first failure shows its message and
// returns false, which ends the start.
bool CRovApp::CheckLibraries()
{
    void* probe = ua_test_mem();
    if (!probe) {
        AfxMessageBox(IDS_MORVA_VERSION, MB_OK | MB_ICONERROR);
        return false;
    }
    // The probe block came from the library's allocator and goes back through the library's own
    // release function.
    ua_rel_free(probe);
    if (rand_init(nullptr, 0, 0) != 0) {
        AfxMessageBox(IDS_KYP_INIT_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void CRovApp::LoadOptions()
{
    CRovOption::LoadContext context;
    context.templateDir = m_templatesDir;
    context.tempDir = m_tempDir;
    context.reportsDir = m_reportsDir;
    context.appLook = 1510;
    // Both loads use the same context, so the folders must already have been set by MakeFolders.
    m_options->Load(true, context);
    m_options->Load(false, context);
    // The session code receives the same shared object, not a copy, so later changes made in the
    // options sheet are visible there too.
    SetSessionOptions(m_options);
    ApplyDisplayOptions();
}

void CRovApp::ApplyDisplayOptions()
{
    NewGui_ToolTipCtrl::SetShowToolTips(m_options->GetShowToolTips());
    CSortedListCtrl::SetShowListGrid(m_options->GetShowListGrid());
}

// Looks for the user's default profile first, then the machine's, and finally offers to create
// one. False means that the user declined or that there is still no profile afterwards.
bool CRovApp::FindDefaultProfile()
{
    m_defaultMachine = false;
    auto profile = GetDefaultConfiguration(false);
    if (!profile) {
        profile = GetDefaultConfiguration(true);
        // Set only when the machine's profile was actually found; a profile created below counts
        // as the user's.
        m_defaultMachine = profile.has_value();
    }
    if (!profile) {
        Log(QStringLiteral("no connection profile"));
        if (AfxMessageBox(IDS_NO_SERVER_CONFIGURATION, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        const QString created = m_profileSheet ? m_profileSheet(m_frame.get(), QString()) : QString();
        if (m_frame)
            m_frame->ReloadConnectionItems();
        // The sheet may have set a default, so that is asked for again. If none is set, the name
        // the sheet returned serves as the default for this run.
        profile = GetDefaultConfiguration(false);
        if (!profile && !created.isEmpty())
            profile = created;
        if (!profile)
            return false;
    }
    m_defaultProfile = *profile;
    Log(QStringLiteral("profile %1%2").arg(m_defaultProfile, m_defaultMachine ? QStringLiteral(" (machine)") : QString()));
    return true;
}

// Runs the start in an order later steps rely on: folders before the log, options before language
// and window, router before frame, and the window before the profile question. Returns false when
// the libraries fail or no profile is available.
bool CRovApp::InitInstance()
{
    // Assume failure from the outset, so an early return leaves a non-zero code for ExitInstance.
    // It becomes kExitNoProfile or 0 further down.
    m_exitCode = kExitStartupFailed;
    QApplication::setApplicationName(QStringLiteral("Tarnel"));
    QApplication::setOrganizationName(QStringLiteral("Halvor"));
    MakeFolders();
    // The router gets two ways back: one records the exit code and ends the event loop, the other
    // writes to the program log.
    m_router = std::make_unique<CExceptionRouter>(
        [this](int code) {
            m_exitCode = code;
            QCoreApplication::exit(code);
        },
        [this](const QString& line) { Log(line); });
    Seam<IExceptionHook>::Install(m_router.get());
    // Its result is not needed here: a printer without its server does not open later.
    card_devices::CMatica::InitComInterface(m_printerDrivers.matica);
    if (!CheckLibraries())
        return false;
    LoadOptions();
    LoadRecentList(kRecentEntries);

    m_languages.EnumLanguages();
    // The option's language is tried first; if it cannot be loaded, LoadBestLang chooses a
    // substitute.
    m_languages.SetCurrentLanguage(m_options->GetLangId());
    if (!m_languages.LoadCurrentLanguage())
        m_languages.LoadBestLang(m_options->GetLangId());
    // The libraries speak the language the window took, which differs from
    // the option when that is 0 (the system's) or not one we carry.
    const int libLang = (m_languages.GetCurrentLanguage() & 0x3FF) == 0x15 ? 2 : 1;
    brixapi_set_lang(libLang);
    kyp_set_lang(libLang);
    ua_set_lang(1);
    Log(QStringLiteral("language 0x%1").arg(m_languages.GetCurrentLanguage(), 4, 16, QLatin1Char('0')));

    m_commands = std::make_unique<gui::CommandRouter>();
    // These callbacks read the application's members when called, not now. That is why they can
    // mention m_frame and m_defaultProfile, which are set later.
    CAppCommands::Services app;
    app.hasDocumentManager = [] { return true; };
    app.documentCount = [this] { return DocumentCount(); };
    app.openDocument = [this](const QString& name, bool machine) { return OpenDocument(name, machine); };
    app.defaultProfile = [this] { return m_defaultProfile; };
    app.defaultIsMachine = [this] { return m_defaultMachine; };
    app.reloadProfiles = [this] {
        if (m_frame)
            m_frame->ReloadConnectionItems();
    };
    app.options = [this]() -> const CRovOption& { return *m_options; };
    // Counts as busy until the type tables are loaded and a first login has brought in the
    // dictionaries; either one missing is enough.
    app.workersRunning = [this] { return !vocabulary::TypeTablesLoaded() || !m_dictionariesLoaded; };
    app.applicationOptions = [this](int) {
        if (!m_optionsSheet)
            return;
        // Takes the first session, not the active one, and passes null when none is open.
        CRovDoc* doc = m_sessions.empty() ? nullptr : m_sessions.front()->doc.get();
        m_optionsSheet(*m_options, doc, m_frame.get());
        // Open windows follow the options at once.
        ApplyDisplayOptions();
        // The list views take the status attributes as the sheet left them.
        if (doc)
            ReloadStatusLines(*doc);
    };
    app.connectionOptions = [this] {
        if (!m_profileSheet)
            return;
        const Session* s = ActiveSession();
        // Passes the active session's profile to the sheet, or an empty name when no session with
        // a document is in front.
        m_profileSheet(m_frame.get(), s && s->doc ? s->doc->GetPathName() : QString());
    };
    app.about = [this] {
        CRovAbout about(QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelVersion() +
                            QLatin1Char(')'),
                        m_frame.get());
        about.DoModal();
    };
    m_appCommands = std::make_unique<CAppCommands>(app);
    m_commands->SetLink(gui::CommandRouter::Application, m_appCommands.get());

    CMainFrame::Services frame;
    frame.openConfiguration = [this](const QString& name, bool machine) { OpenConfiguration(name, machine); };
    frame.defaultProfile = [this] { return m_defaultProfile; };
    frame.dictionaryThreadRunning = [this] { return !m_dictionariesLoaded; };
    frame.ribbonCtxView = [this] { return m_options->GetRibbonCtxView(); };
    frame.sessionCount = [this] { return DocumentCount(); };
    frame.closeSession = [this] {
        if (Session* s = ActiveSession())
            CloseDocument(*s);
    };
    frame.languages = &m_languages;
    // The router must exist by now, since the frame takes a reference to it.
    m_frame = std::make_unique<CMainFrame>(*m_commands, frame);
    QObject::connect(&m_frame->Sessions(), &QTabWidget::tabCloseRequested, m_frame.get(), [this](int index) {
        QWidget* w = m_frame->Sessions().widget(index);
        for (auto& s : m_sessions) {
            if (s->frame == w) {
                // CloseDocument erases the entry from m_sessions, the vector being walked here, so
                // the loop must stop right after it.
                CloseDocument(*s);
                break;
            }
        }
    });
    QObject::connect(&m_frame->Sessions(), &QTabWidget::currentChanged, m_frame.get(), [this] { UpdateTitle(); });
    // Maps a menu command to a list position: ID_FILE_MRU_FIRST is entry 0 and ID_FILE_MRU_FIRST +
    // 2 is entry 2.
    m_frame->CommandTarget().OnCommandRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_FIRST + kRecentEntries - 1,
                                            [this](int id) { OpenRecentFile(id - ID_FILE_MRU_FIRST); });
    // The list was read before the window existed, so its items are put on the ribbon here.
    if (m_recent)
        FillRecentItems(m_frame->Ribbon(), *m_recent);
    m_commands->WatchApplication();
    switch (m_options->GetAppWindow()) {
    case 0:
        m_frame->showMinimized();
        break;
    case 1:
        m_frame->showMaximized();
        break;
    case 2:
        m_frame->showNormal();
        break;
    case 3:
        m_frame->RestorePlacement();
        break;
    default:
        break;
    }
    Log(QStringLiteral("main window shown"));
    SendFargoText(QStringLiteral("Tarnel FARGO"));
    // The vocabulary tables fill on a low-priority worker meanwhile.
    vocabulary::StartTypeTableWorker();

    // Asked only after the window is there, so the profile sheet has a parent and the connection
    // items can be reloaded.
    if (!FindDefaultProfile()) {
        m_exitCode = kExitNoProfile;
        return false;
    }
    // Must follow FindDefaultProfile, because the command's callbacks return m_defaultProfile and
    // m_defaultMachine. A connection that fails here does not make the start fail.
    if (m_options->GetConnectAtStartup())
        m_appCommands->OnFileNew();
    // A quit requested through the router still takes effect, since ExitInstance asks the router
    // before it looks at this value.
    m_exitCode = 0;
    return true;
}

bool CRovApp::OpenConfiguration(const QString& name, bool machine)
{
    // False before InitInstance has created the command object, or when the command itself reports
    // failure.
    return m_appCommands && m_appCommands->OpenConfiguration(name, machine);
}

// Opens a profile in a new tab and logs in. The frame is made before the document, because the
// document reports to the session, which passes its calls on to the frame. Returns false after
// removing everything again if the login fails.
bool CRovApp::OpenDocument(const QString& name, bool machine)
{
    // Selects between the machine's and the user's profiles before the document opens one by name.
    SetMachineProfile(machine);
    auto session = std::make_unique<Session>(*this);
    Session* s = session.get();
    CChildFrame::Services services;
    // The callbacks hold a plain pointer to the session. CloseDocument deletes the frame before it
    // erases the session, so the frame does not outlive what they point to.
    services.makeView = [this, s](ViewClass cls) -> std::unique_ptr<QWidget> {
        const ViewContext context{s->doc.get(), m_frame.get(), m_reportsDir};
        // The supplied factory is asked first; when it is absent or returns null, the shell's own
        // view is made.
        if (m_listViews)
            if (std::unique_ptr<QWidget> view = m_listViews(cls, context))
                return view;
        return MakeShellView(cls, context);
    };
    services.navigate = [s](Role role, int kind) {
        // The frame exists for a moment before its document does, so navigating that early raises
        // an error instead of using a null pointer.
        if (!s->doc)
            ThrowGUIException();
        switch (role) {
        case Role::Administrator:
            s->doc->ShowAdminList(kind);
            break;
        case Role::Operator:
            s->doc->ShowOperList(kind);
            break;
        case Role::Auditor:
            s->doc->ShowAuditList(kind);
            break;
        case Role::SecurityOfficer:
            s->doc->ShowSecOffList(kind);
            break;
        case Role::None:
            break;
        }
    };
    services.sessionDialog = [this, s](int command) { SessionDialog(*s, command); };
    services.wizard = [s](WizardOp op) {
        if (s->doc)
            RunTaskWizard(*s->doc, op);
    };
    services.workersRunning = [s] { return s->doc && s->doc->AreWorkersRunning(); };
    services.currentNavCommand = [this] { return m_frame->GetCurrentNavCommand(); };
    s->frame = new CChildFrame(services);
    m_frame->Sessions().addTab(s->frame, name);
    UpdateTitle();
    m_commands->SetLink(gui::CommandRouter::ChildFrame, &s->frame->CommandTarget());
    s->doc = std::make_unique<CRovDoc>(s);
    s->doc->SetChildFrame(s);
    // Entered before the login starts, so that DocumentCount, ActiveSession and CloseDocument can
    // already find it. Moving the unique_ptr leaves the object in place, and s stays valid.
    m_sessions.push_back(std::move(session));
    Log(QStringLiteral("open %1").arg(name));
    if (!s->doc->OnOpenDocument(name)) {
        Log(QStringLiteral("open failed %1").arg(name));
        // This destroys the session, so s must not be used after the call.
        CloseDocument(*s);
        return false;
    }
    Log(QStringLiteral("logged in %1").arg(name));
    // The login waited for this server's dictionaries.
    m_dictionariesLoaded = true;
    // Needs the dictionaries that the login has just loaded, as the status ids come from them.
    ReloadStatusLines(*s->doc);
    AddToRecentFileList(name);
    s->profile = name;
    UpdateTitle();
    return true;
}

void CRovApp::UpdateTitle()
{
    // After a login to "Main" the title reads "Main - Tarnel"; with no session in front, or one
    // not logged in yet, it is just "Tarnel".
    const Session* s = ActiveSession();
    m_frame->setWindowTitle(s && !s->profile.isEmpty() ? s->profile + QStringLiteral(" - Tarnel")
                                                       : QStringLiteral("Tarnel"));
}

void CRovApp::ReloadStatusLines(CRovDoc& doc)
{
    // One entry per status of the server, with the attributes the user stored.
    std::vector<int> ids;
    // When the ids cannot be read, the existing status lines stay as they are.
    if (!doc.Dictionaries().status.GetIds(ids))
        return;
    const std::vector<uint32_t> statusIds(ids.begin(), ids.end());
    m_options->GetStatusLines().Reload(true, statusIds);
}

// Zero entries switches the recent list off: m_recent is null then, and the other recent-list
// methods return without doing anything.
void CRovApp::LoadRecentList(int entries)
{
    if (entries == 0) {
        m_recent.reset();
        return;
    }
    m_recent = std::make_unique<CTnRecentFileList>(entries);
    m_recent->ReadList();
    // The list is cleaned right after reading and written back, so the stored copy matches the one
    // in memory.
    m_recent->Clean();
    m_recent->WriteList();
}

void CRovApp::SaveRecentList()
{
    if (!m_recent)
        return;
    if (!m_recent->WriteList())
        Log(QStringLiteral("recent list not saved"));
    // The ribbon is refreshed even when writing failed, so it shows the list as held in memory.
    if (m_frame)
        FillRecentItems(m_frame->Ribbon(), *m_recent);
}

void CRovApp::AddToRecentFileList(const QString& name)
{
    // An empty name is a caller's error and throws even when the recent list is switched off, as
    // this test comes first.
    if (name.isEmpty())
        throw std::invalid_argument("recent list: no name");
    if (!m_recent)
        return;
    m_recent->Add(name);
    SaveRecentList();
}

// Opens the profile at a list position, preferring a session that already has it. Returns false
// when the list is off, the entry is empty or the opening fails.
bool CRovApp::OpenRecentFile(int index)
{
    if (!m_recent)
        return false;
    const QString name = m_recent->Entry(index);
    if (name.isEmpty())
        return false;
    // Noted before the attempt, so the decision below rests on the sessions that were open when
    // the user picked the entry.
    const bool otherOpen = !m_sessions.empty();
    CRovODocManager::Services services;
    services.activateOpen = [this](const QString& profile) {
        for (auto& s : m_sessions) {
            if (s->doc && s->doc->GetPathName().compare(profile, Qt::CaseInsensitive) == 0) {
                s->Activate(0);
                m_frame->activateWindow();
                return true;
            }
        }
        return false;
    };
    // One session at a time on this path too: the dictionaries and caches
    // belong to the first session's server.
    services.open = [this](const QString& profile) { return OpenConfiguration(profile, !HasUserProfile(profile)); };
    // The manager is given two routes: bring the open session with this profile to the front, or
    // open the profile anew. A name the user has no profile for is looked up among the machine's.
    if (CRovODocManager(services).OpenDocumentFile(name))
        return true;
    // A refusal because another session is open leaves the entry in place.
    if (!otherOpen) {
        Log(QStringLiteral("recent entry removed %1").arg(name));
        // The index still names the same entry, because OpenDocument adds to the list only after a
        // successful login.
        m_recent->Remove(index);
        SaveRecentList();
    }
    return false;
}

// Takes one session apart and erases it from m_sessions. The reference is dead once erased, so
// callers must not touch the session afterwards. It also serves a failed login, where the profile
// name is still empty.
void CRovApp::CloseDocument(Session& session)
{
    // The view saves its state first, while both it and the document still exist.
    if (session.frame)
        if (auto* view = dynamic_cast<IRightPaneView*>(session.frame->CurrentView()))
            view->SaveState();
    if (session.doc)
        session.doc->OnCloseDocument();
    session.doc.reset();
    // The router holds plain pointers into the view and the frame, so both links are cleared
    // before these are deleted.
    m_commands->SetLink(gui::CommandRouter::ActiveView, nullptr);
    m_commands->SetLink(gui::CommandRouter::ChildFrame, nullptr);
    const int index = m_frame->Sessions().indexOf(session.frame);
    if (index >= 0)
        m_frame->Sessions().removeTab(index);
    // removeTab only takes the page out of the tab widget and does not delete it, so the frame is
    // deleted here.
    delete session.frame;
    session.frame = nullptr;
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->get() == &session) {
            m_sessions.erase(it);
            break;
        }
    }
    UpdateTitle();
    Log(QStringLiteral("closed"));
}

// Finds the session whose frame is the current tab. Null before the main window exists, with no
// tab open, or when the tab belongs to no session.
CRovApp::Session* CRovApp::ActiveSession() const
{
    QWidget* current = m_frame ? m_frame->Sessions().currentWidget() : nullptr;
    for (const auto& s : m_sessions)
        if (s->frame && s->frame == current)
            return s.get();
    return nullptr;
}

void CRovApp::SessionDialog(Session& session, int command)
{
    CRovDoc* doc = session.doc.get();
    // A dialog without a document is refused with an exception; the code below uses doc without
    // further tests.
    if (!doc)
        ThrowGUIException();
    switch (command) {
    case CChildFrame::ID_USER_INFO: {
        CDlgInfoBrixUser dialog(doc, session.frame);
        dialog.DoModal();
        break;
    }
    case CChildFrame::ID_LOGIN_CERT_INFO: {
        CRovCertInfo::NotAfters notAfters;
        const auto ends = doc->LoginCertEnds();
        // Certificates without an end date are skipped, so their slots in notAfters keep their
        // initial value. The ends are seconds since 1970 and are read as UTC: 86400 becomes 2
        // January 1970, 00:00.
        for (size_t i = 0; i < ends.size(); ++i)
            if (ends[i])
                notAfters[i] = QDateTime::fromSecsSinceEpoch(*ends[i], Qt::UTC);
        CRovCertInfo dialog(doc, notAfters, session.frame);
        dialog.DoModal();
        break;
    }
    case CChildFrame::ID_CONNECT_TOGGLE:
        // State 1 leads to closing the connection, any other state to reconnecting. "No" is the
        // default button of the question, so pressing Enter by habit does not disconnect.
        if (doc->GetConnectionState() == 1) {
            if (AfxMessageBox(IDS_CLOSE_CONNECTION_QUESTION, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES)
                doc->CloseConnection();
        } else {
            doc->Reconnect();
        }
        break;
    default:
        // Other commands are looked up in the session command table; one without a handler tells
        // the user that the function is not available.
        if (const SessionCommandHandler* handler = FindSessionCommand(command))
            (*handler)(*doc, session.frame);
        else
            AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION);
        break;
    }
}

// An index outside 0 to DocumentCount() - 1 gives null, and so does a session whose document has
// already been released.
CRovDoc* CRovApp::Document(int index) const
{
    return index >= 0 && index < DocumentCount() ? m_sessions[static_cast<size_t>(index)]->doc.get() : nullptr;
}

// Puts a text on the Fargo printer's display if that is the printer chosen in the options. A
// printer that does not open is passed over, so start and exit go on without it.
void CRovApp::SendFargoText(const QString& text)
{
    if (m_options->GetCardPrinterIndex() != kCardPrinterFargo)
        return;
    card_devices::CFargo printer(m_printerDrivers.fargo ? m_printerDrivers.fargo() : nullptr);
    if (!OpenFargoPrinter(printer, *m_options, true))
        return;
    // Only a ComError from sending is caught and logged, as its status in eight hex digits; other
    // exceptions pass to the caller.
    try {
        printer.SendText(text);
    } catch (const card_devices::ComError& e) {
        Log(QStringLiteral("Fargo text not shown: 0x%1").arg(static_cast<uint32_t>(e.Status()), 8, 16, QLatin1Char('0')));
    }
}

// Shuts down in the reverse spirit of the start: worker, sessions, window placement, printers,
// then the log. It also runs after a failed start, hence the tests for m_frame and m_router.
int CRovApp::ExitInstance(int loopResult)
{
    // The tables' worker reads the string table, which ends with the program.
    vocabulary::JoinTypeTableWorker();
    // Each call erases the session it closes, so the loop ends when the vector is empty. An
    // iterator over m_sessions would not survive those erasures.
    while (!m_sessions.empty())
        CloseDocument(*m_sessions.back());
    if (m_frame)
        m_frame->SavePlacement();
    card_devices::CMatica::ReleaseComInterface();
    SendFargoText(GetResString(IDS_CARD_PRINTER_END));
    // The router's code wins if it asked to quit, then a non-zero m_exitCode, then the event
    // loop's result. A start without a profile therefore returns kExitNoProfile unless the router
    // asked to quit.
    const int code = m_router && m_router->QuitRequested() ? m_router->ExitCode()
                     : m_exitCode != 0                      ? m_exitCode
                                                            : loopResult;
    Log(QStringLiteral("stop %1").arg(code));
    // Closed last so that the stop line is still written; any later Write finds the file closed
    // and returns.
    m_log.Close();
    return code;
}

}  // namespace shell
