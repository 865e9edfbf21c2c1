/*
 * Builds the main window with its ribbon, caption bar, session tabs, properties pane and status
 * bar, and answers the commands that belong to it. The constructor creates the widgets, registers
 * handlers in m_commands and links them into the router, through which clicks and state updates
 * then arrive. Connection profiles and languages become ribbon sub-items whose command ids are
 * mapped back to a profile or language on a click. Session work goes to the callbacks in Services,
 * which are tested before use. The look, the profiles and the window placement are read from the
 * registry.
 */
#include "shell/MainFrame.h"

#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "resources/string_ids.h"
#include "gui/Icons.h"
#include "gui/Language.h"
#include "session/DlgInfoBrixStat.h"
#include "shell/PropertiesPane.h"
#include "shell/RibbonBar.h"
#include "shell/WindowsDialog.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace shell {
namespace {

const QString kProfilesKey = QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Configuration");
const QString kOptionsKey = QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options");
const QString kPlacementKey = QStringLiteral("Software\\Halvor\\Tarnel\\View\\MainFrame");
// RestorePlacement ignores stored values with another number, so a change in what they mean needs
// a new one.
constexpr uint32_t kPlacementVersion = 0x10000;

// A registry object on a key.
struct Key : CRegistry {
    // Setting both in the constructor allows a read or write on a temporary, as in Key(root,
    // path).ReadDword(...).
    Key(win::RegRoot root, const QString& path)
    {
        SetRoot(root);
        SetBasePath(path);
    }
};

// A point outside every screen, such as one on a monitor since unplugged, falls back to the
// primary screen. That too can be null, so the result must be checked.
QScreen* ScreenAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

// m_roles reads m_services because the parameter has been moved from by then; this needs
// m_services to be declared before m_roles in the class.
CMainFrame::CMainFrame(gui::CommandRouter& router, Services services, QWidget* parent)
    : QMainWindow(parent), m_router(router), m_services(std::move(services)), m_commands(this),
      m_ribbon(new CRibbonBar(router, this)), m_roles(*m_ribbon, m_services.ribbonCtxView),
      m_sessions(new QTabWidget(this)), m_properties(new CDialogPaneProp(this)), m_captionBar(new QLabel(this))
{
    setObjectName("CMainFrame");
    setWindowTitle(QStringLiteral("Tarnel"));
    // Must come first: BuildViewPanel places its panel relative to the ones made here, and the
    // profile and language items are hung on buttons looked up in this ribbon.
    BuildRibbon(*m_ribbon);
    BuildViewPanel();
    setMenuWidget(m_ribbon);

    m_sessions->setObjectName("sessionTabs");
    m_sessions->setDocumentMode(true);
    m_sessions->setTabsClosable(true);
    m_sessions->setMovable(true);
    m_captionBar->setObjectName("captionBar");
    m_captionBar->setProperty("ctrlId", ID_CAPTION_BAR);
    m_captionBar->setToolTip(GetResString(IDS_CAPTION_BAR_TIP) + QStringLiteral("\n") +
                             GetResString(IDS_CAPTION_BAR_TIP_TEXT));
    m_captionBar->setContentsMargins(6, 2, 6, 2);
    m_captionBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_captionBar);
    layout->addWidget(m_sessions, 1);
    setCentralWidget(central);
    SetCaptionText(QString());

    addDockWidget(Qt::LeftDockWidgetArea, m_properties);
    BuildStatusBar();
    RegisterCommands();
    // Linked once the handlers are registered, and taken back in the destructor.
    router.SetLink(gui::CommandRouter::MainFrame, &m_commands);

    const uint32_t look = Key(win::HKEY_CURRENT_USER, kOptionsKey).ReadDword(u"", u"AppLook", 0);
    // A missing value and a stored 0 both lead to 1510. OnApplicationLook writes the value back,
    // so the first start already stores it.
    OnApplicationLook(look != 0 ? static_cast<int>(look) : 1510);
    FillLanguageItems();
    ReloadConnectionItems();
    m_roles.ShowNoSession();
    PostStatusInfo(QString());
}

CMainFrame::~CMainFrame()
{
    // The router is only referenced and may outlive the window; it must not keep a pointer to
    // m_commands, which is about to be destroyed.
    m_router.SetLink(gui::CommandRouter::MainFrame, nullptr);
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    auto* main = new QLabel(GetResString(IDS_STATUS_BLANK), bar);
    main->setProperty("ctrlId", ID_STATUS_MAIN);
    bar->addWidget(main, 1);
    // PostStatusInfo and StatusInfo cast this entry to QLabel without a check, so it has to stay
    // one.
    m_panes[ID_STATUS_MAIN] = main;
    const struct {
        int id;
        uint32_t label;
    } buttons[] = {{ID_CONNECTION_STATISTICS, IDS_PANE_STATISTICS}, {ID_USER_INFO, IDS_PANE_USER_INFO}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(bar);
        // The button shows the router's own action, so enabling or disabling the command changes
        // the button as well.
        QAction* action = m_router.Action(b.id, GetResString(b.label));
        action->setIcon(gui::TarnelIcon(b.id == ID_USER_INFO ? 741 : 751));
        action->setToolTip(GetResString(b.label));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setProperty("ctrlId", b.id);
        button->setAccessibleName(GetResString(b.label));
        bar->addWidget(button);
        m_panes[b.id] = button;
    }
    auto* logged = new QLabel(GetResString(IDS_LOGGED_IN), bar);
    logged->setProperty("ctrlId", ID_STATUS_LOGGED_IN);
    // Measured while the text is in place. The follow step below empties the label when the
    // command is disabled, and without a minimum width the pane would shrink.
    logged->setMinimumWidth(logged->sizeHint().width());
    bar->addWidget(logged);
    m_panes[ID_STATUS_LOGGED_IN] = logged;
    // The label follows the enabling of its command: a disabled indicator
    // shows no text.
    QAction* loggedAction = m_router.Action(ID_STATUS_LOGGED_IN, GetResString(IDS_LOGGED_IN));
    const auto follow = [logged, loggedAction] {
        const bool on = loggedAction->isEnabled();
        logged->setEnabled(on);
        logged->setText(on ? GetResString(IDS_LOGGED_IN) : QString());
    };
    // With logged as the context object the connection ends when the label is destroyed, so follow
    // can't run on a dead pointer.
    connect(loggedAction, &QAction::changed, logged, follow);
    // The signal tells only of later changes, so the first state is applied by hand.
    follow();
}

// With 4 panels in the category the new one is inserted at 3, ahead of the last. An empty category
// would give -1, so the ribbon must have been built before.
void CMainFrame::BuildViewPanel()
{
    // Before the help panel, the last one.
    CRibbonPanel* view =
        m_ribbon->AddPanel(kCategoryMain, QCoreApplication::translate("Ribbon", "Widok"),
                          m_ribbon->PanelCount(kCategoryMain) - 1);
    view->AddButton(ID_PROPERTIES_PANE, GetResString(IDS_PROPERTIES));
    // A click opens the menu the active view lends the item.
    view->AddButton(ID_VIEW_RIGHT_MENU, GetResString(IDS_VIEW_RIGHT_MENU))->setPopupMode(QToolButton::InstantPopup);
}

// An OnCommand handler runs when the command is given, an OnUpdate handler sets the enabled and
// checked state of its items. The range forms serve a run of ids with one handler, which tells
// them apart by the id it receives.
void CMainFrame::RegisterCommands()
{
    m_commands.OnCommandRange(ID_LOOK_FIRST, ID_LOOK_LAST, [this](int id) { OnApplicationLook(id); });
    m_commands.OnUpdateRange(ID_LOOK_FIRST, ID_LOOK_LAST, [this](gui::CCmdUI& ui) { ui.SetCheck(ui.m_nID == m_look); });
    m_commands.OnCommand(ID_CAPTION_BAR, [this](int) { m_captionBar->setVisible(!m_captionBar->isVisible()); });
    // In Qt a child of a window that isn't shown is not visible yet also not hidden, so isHidden
    // tells whether the bar itself was switched off, whatever the state of the window.
    m_commands.OnUpdate(ID_CAPTION_BAR, [this](gui::CCmdUI& ui) { ui.SetCheck(!m_captionBar->isHidden()); });
    m_commands.OnCommand(ID_PROPERTIES_PANE, [this](int) { m_properties->setVisible(m_properties->isHidden()); });
    m_commands.OnUpdate(ID_PROPERTIES_PANE, [this](gui::CCmdUI& ui) { ui.SetCheck(!m_properties->isHidden()); });
    m_commands.OnCommand(ID_COPY_ALL, [this](int) { m_properties->OnCopyAll(); });
    m_commands.OnUpdate(ID_COPY_ALL, [this](gui::CCmdUI& ui) { ui.Enable(m_properties->HasItems()); });
    // Disabling the action also blanks the pane, through the follow step in BuildStatusBar, and
    // tells OnConnectionStatistics that nobody is logged in.
    m_commands.OnUpdate(ID_STATUS_LOGGED_IN, [](gui::CCmdUI& ui) { ui.Enable(false); });
    m_commands.OnCommand(ID_ERROR_DETAILS, [](int) {
        AfxMessageBox(tr("Tu dokładna informacja na temat błędów"), MB_OK | MB_ICONERROR);
    });
    m_commands.OnUpdate(ID_ERROR_DETAILS, [](gui::CCmdUI& ui) { ui.Enable(false); });
    m_commands.OnCommand(ID_CONNECTION_STATISTICS, [this](int) { OnConnectionStatistics(); });
    m_commands.OnUpdate(ID_CONNECTION_STATISTICS, [](gui::CCmdUI& ui) { ui.Enable(true); });
    m_commands.OnUpdate(ID_USER_INFO, [](gui::CCmdUI& ui) { ui.Enable(false); });
    // Without a session window the connection has nothing to toggle.
    m_commands.OnCommandRange(ID_CONNECTION_STATE, ID_CONNECT_TOGGLE, [](int) {});
    m_commands.OnUpdateRange(ID_CONNECTION_STATE, ID_CONNECT_TOGGLE, [](gui::CCmdUI& ui) { ui.Enable(false); });
    m_commands.OnCommand(ID_CONTROL_BAR, [](int) {});
    m_commands.OnUpdate(ID_CONTROL_BAR, [](gui::CCmdUI& ui) { ui.Enable(true); });
    m_commands.OnCommand(ID_WINDOWS_DIALOG, [this](int) { OnWindowsDialog(); });
    m_commands.OnUpdate(ID_WINDOWS_DIALOG, [](gui::CCmdUI& ui) { ui.Enable(true); });
    // An id without a profile behind it does nothing.
    m_commands.OnCommandRange(ID_PROFILE_FIRST, ID_PROFILE_LAST, [this](int id) {
        if (auto profile = ProfileOfCommand(id); profile && m_services.openConfiguration)
            m_services.openConfiguration(profile->first, profile->second);
    });
    m_commands.OnUpdateRange(ID_PROFILE_FIRST, ID_PROFILE_LAST, [this](gui::CCmdUI& ui) {
        auto profile = ProfileOfCommand(ui.m_nID);
        const QString def = m_services.defaultProfile ? m_services.defaultProfile() : QString();
        ui.Enable(profile.has_value());
        // Case is ignored here as it is in LoadConnectionItems, which treats names differing only
        // in case as one profile.
        ui.SetCheck(profile && profile->first.compare(def, Qt::CaseInsensitive) == 0);
    });
    m_commands.OnCommand(ID_FILE_CLOSE, [this](int) {
        if (m_services.closeSession)
            m_services.closeSession();
    });
    m_commands.OnUpdate(ID_FILE_CLOSE, [this](gui::CCmdUI& ui) {
        ui.Enable(m_services.sessionCount && m_services.sessionCount() > 0);
    });
    // Without the callback the item stays enabled, the reverse of ID_FILE_CLOSE, which needs its
    // callback to be enabled at all.
    m_commands.OnUpdate(ID_OPT_APP, [this](gui::CCmdUI& ui) {
        ui.Enable(!(m_services.dictionaryThreadRunning && m_services.dictionaryThreadRunning()));
    });
    // Told in the language the window was built in, which it keeps until the restart.
    m_commands.OnCommandRange(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST,
                              [this, restart = GetResString(IDS_RESTART_TO_APPLY)](int id) {
        if (m_services.languages && m_services.languages->SelectLanguage(id))
            AfxMessageBox(restart, MB_OK);
    });
    m_commands.OnUpdateRange(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, [this](gui::CCmdUI& ui) {
        const uint16_t lang = m_services.languages ? m_services.languages->GetLangIdFromCommand(ui.m_nID) : 0;
        ui.Enable(lang != 0);
        // The test for 0 also guards the pointer: without languages lang is 0 and the right-hand
        // side is not evaluated.
        ui.SetCheck(lang != 0 && lang == m_services.languages->GetCurrentLanguage());
    });
    // No active view lends its menu: the plain item, which has no command.
    m_commands.OnUpdateRange(ID_VIEW_LEFT_MENU, ID_VIEW_RIGHT_MENU, [this](gui::CCmdUI& ui) {
        if (ui.m_nID == ID_VIEW_RIGHT_MENU)
            RestoreRightMenu();
        else
            RestoreLeftMenu();
        ui.Enable(false);
    });
    m_commands.OnUpdateRange(ID_NAV_FIRST, ID_NAV_LAST, [this](gui::CCmdUI& ui) {
        ui.SetCheck(ui.m_nID == m_currentNav);
    });
}

void CMainFrame::OnConnectionStatistics()
{
    // Connected as the logged-in pane shows it now.
    m_router.UpdateAll();
    CDlgInfoBrixStat dialog(this, m_router.Action(ID_STATUS_LOGGED_IN)->isEnabled());
    dialog.DoModal();
}

void CMainFrame::OnWindowsDialog()
{
    CWindowsDialog dialog(*m_sessions, this);
    dialog.DoModal();
}

void CMainFrame::SetAccountType(int type)
{
    m_roles.SetAccountType(type);
}

void CMainFrame::SetCaptionText(const QString& text)
{
    m_captionBar->setText(text);
}

QString CMainFrame::CaptionText() const
{
    return m_captionBar->text();
}

// The queued call lets other threads post a text, as the label is then touched on the window's own
// thread. It also means that StatusInfo returns the old text until the event loop has run. The
// text is captured by value because the caller's string may be gone by then.
void CMainFrame::PostStatusInfo(const QString& text)
{
    QMetaObject::invokeMethod(
        this,
        // The text goes into the first pane: a temporary status-bar message
        // would hide the other panes until the next relayout.
        [this, text] { static_cast<QLabel*>(m_panes.at(ID_STATUS_MAIN))->setText(text); },
        Qt::QueuedConnection);
}

QString CMainFrame::StatusInfo() const
{
    return static_cast<QLabel*>(m_panes.at(ID_STATUS_MAIN))->text();
}

void CMainFrame::ShowCategory(int index, bool show)
{
    m_ribbon->ShowCategory(index, show);
}

void CMainFrame::ActivateCategory(int index)
{
    m_ribbon->ActivateCategory(index);
}

// Returns null for other ids and when the ribbon has no such button. The action found is
// remembered in m_rightItem or m_leftItem, so that the Restore methods can later undo what a view
// changed on it.
QAction* CMainFrame::FindMenuItem(const gui::CCmdUI& ui)
{
    if (ui.m_nID != ID_VIEW_LEFT_MENU && ui.m_nID != ID_VIEW_RIGHT_MENU)
        return nullptr;
    QToolButton* button = m_ribbon->FindButton(ui.m_nID);
    QAction* item = button ? button->defaultAction() : nullptr;
    if (item)
        (ui.m_nID == ID_VIEW_RIGHT_MENU ? m_rightItem : m_leftItem) = item;
    return item;
}

// Takes the lent menu off the item and puts the plain text back. The menu is detached, not
// deleted, since a QAction doesn't own it. Clearing the pointer makes further calls do nothing,
// which matters because the update handler calls this again and again; the QPointer also turns
// null by itself if the action is destroyed.
void CMainFrame::RestoreMenuItem(QPointer<QAction>& item, uint32_t text)
{
    if (!item)
        return;
    item->setMenu(static_cast<QMenu*>(nullptr));
    item->setText(GetResString(text));
    item = nullptr;
}

void CMainFrame::RestoreRightMenu()
{
    RestoreMenuItem(m_rightItem, IDS_VIEW_RIGHT_MENU);
}

void CMainFrame::RestoreLeftMenu()
{
    RestoreMenuItem(m_leftItem, IDS_VIEW_LEFT_MENU);
}

// Puts the frame back into its state without a session. Setting m_currentNav to 0 takes the check
// mark off the navigation item that had it.
void CMainFrame::SessionClosed()
{
    m_roles.ShowOperRibbon(0);
    m_properties->ClearProperties();
    SetCaptionText(QStringLiteral("   "));
    m_roles.ShowNoSession();
    m_currentNav = 0;
}

// Adds the profiles of one registry root and returns the next free command id, so that a second
// call can carry on from there. If the first call adds 3 profiles from ID_PROFILE_FIRST, it
// returns ID_PROFILE_FIRST + 3. With reset the old items are dropped and the nextId passed in is
// replaced.
int CMainFrame::LoadConnectionItems(bool machine, bool reset, int nextId)
{
    QToolButton* connect = ConnectButton(*m_ribbon);
    CRibbonPanel* panel = m_ribbon->Panel(kCategoryMain, 0);
    if (reset) {
        // The three maps are cleared and filled together; ProfileOfCommand relies on every id in
        // m_profileNames having an entry in m_profileMachine, as at() would throw otherwise.
        m_profileNames.clear();
        m_profileIds.clear();
        m_profileMachine.clear();
        if (panel && connect)
            panel->RemoveAllSubItems(connect);
        const QString x509 = GetResString(IDS_X509_PROFILES);
        if (!x509.isEmpty()) {
            for (int id : {1039, 1003})
                m_router.Action(id)->setText(x509);
        }
        nextId = ID_PROFILE_FIRST;
    }
    Key reg(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER, kProfilesKey);
    QString name;
    for (uint32_t index = 0; reg.EnumSubKey(u"", index, name); ++index) {
        const QString key = name.toLower();
        // Skips names already listed, whatever their case, and whatever is left once the id range
        // is used up. nextId doesn't move for a skipped name, so the ids stay without gaps.
        if (m_profileIds.count(key) || nextId > ID_PROFILE_LAST)
            continue;
        m_profileNames[nextId] = name;
        m_profileIds[key] = nextId;
        m_profileMachine[nextId] = machine;
        if (panel && connect)
            panel->AddSubItem(connect, nextId, name);
        ++nextId;
    }
    return nextId;
}

void CMainFrame::ReloadConnectionItems()
{
    // The user's own profiles go first, so on a name clash they win over those of the machine, and
    // they get the lower ids.
    const int next = LoadConnectionItems(false, true, ID_PROFILE_FIRST);
    LoadConnectionItems(true, false, next);
}

std::optional<std::pair<QString, bool>> CMainFrame::ProfileOfCommand(int id) const
{
    auto it = m_profileNames.find(id);
    if (it == m_profileNames.end())
        return std::nullopt;
    return std::make_pair(it->second, m_profileMachine.at(id));
}

QStringList CMainFrame::ProfileItems() const
{
    CRibbonPanel* panel = m_ribbon->Panel(kCategoryMain, 0);
    return panel ? panel->SubItems(ConnectButton(*m_ribbon)) : QStringList();
}

void CMainFrame::OnApplicationLook(int id)
{
    m_look = id;
    // One look on every platform; the value is kept for the next start.
    Key(win::HKEY_CURRENT_USER, kOptionsKey).WriteDword(u"", u"AppLook", static_cast<uint32_t>(id));
    update();
}

// The items must be added in list order with none left out, because GetLangIdFromCommand uses the
// distance of the id from ID_LANGUAGE_FIRST as an index into the same list. Languages beyond the
// id range get no item.
void CMainFrame::FillLanguageItems()
{
    QToolButton* button = LanguageButton(*m_ribbon);
    CRibbonPanel* panel = m_ribbon->Panel(kCategoryMain, 1);
    if (!button || !panel || !m_services.languages)
        return;
    panel->RemoveAllSubItems(button);
    m_services.languages->EnumLanguages();
    int id = ID_LANGUAGE_FIRST;
    for (uint16_t lang : m_services.languages->Languages()) {
        if (id > ID_LANGUAGE_LAST)
            break;
        panel->AddSubItem(button, id++, CLangSupport::DisplayName(lang));
    }
}

// Keeps the size state as 2 for maximized, 1 for minimized and 0 for normal; a window that is both
// counts as maximized. The rectangle is taken only from a visible normal window, so m_restored
// still holds the last normal position after maximizing.
void CMainFrame::RememberRestoredRect()
{
    const Qt::WindowStates state = windowState();
    m_lastSizeType = state & Qt::WindowMaximized ? 2 : state & Qt::WindowMinimized ? 1 : 0;
    if (m_lastSizeType == 0 && isVisible())
        m_restored = geometry();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        RememberRestoredRect();
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RememberRestoredRect();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RememberRestoredRect();
}

// Stores the monitor count and the geometry of the screen under the window's corner along with the
// rectangle, so that RestorePlacement can tell whether the screens are still arranged as they
// were.
void CMainFrame::SavePlacement()
{
    RememberRestoredRect();
    Key reg(win::HKEY_CURRENT_USER, kPlacementKey);
    const QRect r = m_restored;
    const QRect mon = ScreenAt(r.topLeft()) ? ScreenAt(r.topLeft())->geometry() : QRect(-1, -1, 0, 0);
    const std::pair<const char16_t*, int> values[] = {
        {u"x", r.x()},
        {u"y", r.y()},
        {u"cx", r.width()},
        {u"cy", r.height()},
        {u"state", m_lastSizeType},
        {u"ver", static_cast<int>(kPlacementVersion)},
        {u"monitors", static_cast<int>(QGuiApplication::screens().size())},
        {u"xMon", mon.x()},
        {u"yMon", mon.y()},
        {u"cxMon", mon.width()},
        {u"cyMon", mon.height()},
    };
    // Negative coordinates survive the unsigned storage: -1920 is written as 0xFFFFF880 and
    // RestorePlacement casts it back to -1920.
    for (const auto& [name, value] : values)
        reg.WriteDword(u"", name, static_cast<uint32_t>(value));
}

// Uses the stored placement only if the version, the number of monitors and the geometry of the
// screen at the corner all match; otherwise the window might open off screen. Missing values read
// as 0, so a first start fails the version test and ends in showNormal.
void CMainFrame::RestorePlacement()
{
    Key reg(win::HKEY_CURRENT_USER, kPlacementKey);
    auto read = [&](const char16_t* name) { return static_cast<int32_t>(reg.ReadDword(u"", name, 0)); };
    const QRect r(read(u"x"), read(u"y"), read(u"cx"), read(u"cy"));
    m_lastSizeType = read(u"state");
    const QRect stored(read(u"xMon"), read(u"yMon"), read(u"cxMon"), read(u"cyMon"));
    QScreen* screen = ScreenAt(r.topLeft());
    const bool same = static_cast<uint32_t>(read(u"ver")) == kPlacementVersion &&
                      read(u"monitors") == QGuiApplication::screens().size() && screen &&
                      screen->geometry() == stored;
    // A maximized or minimized state is enough by itself, while a normal window needs a usable
    // size. State 2 with a 0 by 0 rectangle therefore skips setGeometry and just maximizes.
    if (same && (m_lastSizeType == 1 || m_lastSizeType == 2 || (r.width() != 0 && r.height() != 0))) {
        if (r.width() != 0 && r.height() != 0) {
            // Set before showing, so that leaving the maximized state returns to this rectangle.
            setGeometry(r);
            // RememberRestoredRect takes no geometry from a maximized window, so without this a
            // session spent maximized would lose the normal position on the next save.
            m_restored = r;
        }
        if (m_lastSizeType == 2)
            showMaximized();
        else if (m_lastSizeType == 1)
            showMinimized();
        else
            show();
        return;
    }
    showNormal();
}

}  // namespace shell
