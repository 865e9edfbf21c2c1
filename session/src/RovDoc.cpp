/*
 * Runs one client session with the server, from opening a profile to giving everything back.
 * OnOpenDocument sets up the client and its PIN callbacks, logs in, reads certificates and
 * identity, fixes the role, loads the dictionaries and shows a first list. Later calls take the
 * link through GetHandles, which reconnects when it is down and ends in a security exception if
 * another identity comes back. m_linkMutex guards the link, m_workMutex the personalization token
 * and m_stopMutex the stop flags of the threads. Closing stops the threads first, then
 * TeardownSession waits for the workers before it frees what they use.
 */
#include "session/RovDoc.h"

#include "session/Caches.h"
#include "session/Connect.h"
#include "session/Navigation.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/SessionOptions.h"
#include "session/SessionPrompts.h"
#include "SessionLog.h"

#include "card_devices/PcSc.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/RovException.h"
#include "core/SmartTag.h"
#include "gui/VersionInfo.h"
#include "kyp/pkcs11.h"
#include "kyp/x509.h"
#include "remote/BrixFunctions.h"
#include "remote/BrixStats.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Length of the progress bar. A complete OnOpenDocument makes 16 steps itself and lends its
// adapter to ConnectAndLogin, so this number has to follow when steps are added or removed.
constexpr int kOpenSteps = 19;
constexpr char16_t kDocKey[] = u"Software\\Halvor\\Tarnel\\DATA\\CRovDoc";

class ProgressAdapter : public IConnectProgress {
public:
    explicit ProgressAdapter(IRovMainWindow* main) : m_main(main) {}
    void Step() override
    {
        if (m_main)
            m_main->ProgressStep();
    }
    void StatusText(const QString& text) override
    {
        if (m_main)
            m_main->SetStatusText(text);
    }

private:
    IRovMainWindow* m_main;
};

// Locks a mutex that a worker may hold while it waits for the window thread
// (a prompt or a message box): the window thread keeps its events running
// until it gets the lock, any other thread just waits.
template <class Mutex>
std::unique_lock<Mutex> LockWaking(Mutex& mutex)
{
    std::unique_lock lock(mutex, std::defer_lock);
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        lock.lock();
        return lock;
    }
    // The mutex is not held while events run, so a handler started here can take it and give it
    // back. A thread that already holds a recursive mutex gets it at the first try.
    while (!lock.try_lock()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return lock;
}

// Reads a big-endian 32-bit word, whatever the alignment of data: bytes 00 00 01 02 at index 0
// give 258.
uint32_t Word(const uint8_t* data, int index)
{
    uint32_t w;
    std::memcpy(&w, data + 4 * index, 4);
    return ntohl(w);
}

QString Text(const CDynBuff& b)
{
    return b.GetString() ? QString::fromUtf16(b.GetString()) : QString();
}

// Text of a token's slot and serial: two contexts on one token give the same.
QString TokenIdentity(pkcs11_t* ctx)
{
    if (!ctx)
        return {};
    char info[512] = {0}, serial[512] = {0};
    uint32_t infoLen = 0, serialLen = 0;
    // An empty result means unknown, so the caller has to test for it: two failed reads would
    // otherwise look like one token.
    if (pkcs11_get_slot_info(ctx, info, sizeof info - 1, &infoLen) != 0 ||
        pkcs11_get_token_serial(ctx, serial, sizeof serial - 1, &serialLen) != 0)
        return {};
    // The separator keeps the two parts apart, so that AB with C and A with BC stay different.
    return QString::fromUtf8(info, infoLen) + u'\x1F' + QString::fromUtf8(serial, serialLen);
}

} // namespace

// The PIN callbacks get the addresses of these contexts, so they live in one heap object as long
// as the document. The constructor sets document; token follows once the PKCS#11 context exists.
struct CRovDoc::PromptContexts {
    PinPromptContext work{nullptr, nullptr, 0, PinSlot::Personalization};
    PinPromptContext account{nullptr, nullptr, 1, PinSlot::Account};
    PinPromptContext terminal{nullptr, nullptr, 1, PinSlot::Terminal};
};

// Needs at least 24 bytes, six words. From 32 bytes on, words 6 and 7 are the server values; from
// 36 on, word 6 is extra and the server values move to 7 and 8. So a record of 28 bytes fills just
// the first six fields.
std::optional<ConnectionIds> ConnectionIds::Read(const void* data, int length)
{
    if (!data || length < 24)
        return std::nullopt;
    const auto* d = static_cast<const uint8_t*>(data);
    ConnectionIds ids;
    ids.operatorId = static_cast<int32_t>(Word(d, 0));
    ids.operatorType = static_cast<int32_t>(Word(d, 1));
    ids.terminalId = static_cast<int32_t>(Word(d, 2));
    ids.terminalType = static_cast<int32_t>(Word(d, 3));
    ids.vspaceId = static_cast<int32_t>(Word(d, 4));
    ids.raId = static_cast<int32_t>(Word(d, 5));
    if (length >= 36) {
        ids.extra = static_cast<int32_t>(Word(d, 6));
        ids.serverA = static_cast<int32_t>(Word(d, 7));
        ids.serverB = static_cast<int32_t>(Word(d, 8));
    } else if (length >= 32) {
        ids.serverA = static_cast<int32_t>(Word(d, 6));
        ids.serverB = static_cast<int32_t>(Word(d, 7));
    }
    return ids;
}

CRovDoc::CRovDoc(IRovMainWindow* mainWindow, QObject* parent)
    : QObject(parent), m_main(mainWindow), m_prompts(std::make_unique<PromptContexts>())
{
    m_prompts->work.document = m_prompts->account.document = m_prompts->terminal.document = this;
    // The signal comes from the monitor thread; queued delivery makes the slot run in the
    // document's own thread, where it may touch the frame.
    connect(this, &CRovDoc::connectionStateChanged, this, &CRovDoc::ApplyConnectedState, Qt::QueuedConnection);
}

CRovDoc::~CRovDoc()
{
    // The monitor thread reads m_api, which TeardownSession frees, so it has to end first.
    StopThreads();
    TeardownSession();
}

void CRovDoc::SetPathName(const QString& name, bool)
{
    m_pathName = name;
}

// ---- Open -------------------------------------------------------------------------

bool CRovDoc::OnOpenDocument(const QString& profileName)
{
    ProgressAdapter progress(m_main);
    auto hide = [this] {
        if (m_main)
            m_main->ProgressHide();
    };
    if (m_main)
        m_main->ProgressStart(kOpenSteps);
    m_pathName = profileName;

    progress.Step();
    if (!InitBrixClient(profileName, &m_conf, &m_api)) {
        hide();
        AfxMessageBox(IDS_INIT_CONNECTION_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    progress.Step();
    progress.Step();
    // The PKCS#12 password prompt then offers another login method.
    m_conf->reserved = 1;

    const bool cachePins = SessionOptions().GetUserCache() != 0;
    // Ties one PKCS#11 context to its prompt data. The token configuration gets the callback even
    // without a context; the cached-PIN callback is added just when the user cache option is on.
    auto install = [&](pkcs11_t* ctx, PinPromptContext& prompt, brixapi_token_conf_t& token) {
        prompt.token = ctx;
        token.pin_cb = SessionPinCallback;
        token.pin_cb_arg = &prompt;
        if (!ctx)
            return;
        pkcs11_set_pin_cb(ctx, SessionPinCallback, &prompt);
        if (cachePins)
            pkcs11_set_cache_pin_cb(ctx, SessionCachePinCallback, &prompt);
    };
    install(m_api->account_p11, m_prompts->account, m_conf->account);
    m_conf->p12_password_cb = SessionP12PasswordCallback;
    progress.Step();
    install(m_api->terminal_p11, m_prompts->terminal, m_conf->terminal);
    progress.Step();

    // One token holds both credentials only when both contexts name the same
    // library, slot and token serial number.
    if (m_api->account_p11 && m_api->terminal_p11 && m_conf->account.pkcs11_lib && m_conf->terminal.pkcs11_lib &&
        std::strcmp(m_conf->account.pkcs11_lib, m_conf->terminal.pkcs11_lib) == 0) {
        const QString a = TokenIdentity(m_api->account_p11);
        m_oneToken = !a.isEmpty() && a == TokenIdentity(m_api->terminal_p11) &&
                     m_conf->account.slot_num == m_conf->terminal.slot_num;
    }
    progress.Step();

    // The infrastructure certificate before the link, which checks the
    // server against it: a missing file gets its own message.
    if (!ReadInfraCert()) {
        CloseAndFree();
        hide();
        return false;
    }
    QString errorText;
    int errorCode = 0;
    if (!ConnectAndLogin(true, &progress, m_api, &m_userCtx, &m_sessCtx, &errorText, &errorCode)) {
        if (errorCode != kPromptCancelled && errorCode != kWrongPin)
            AfxMessageBox(FormatRes(IDS_CONNECTION_FAILED, QString::fromUtf8(m_conf->host ? m_conf->host : ""),
                                    m_conf->port, errorText),
                          MB_OK | MB_ICONERROR);
        CloseAndFree();
        hide();
        return false;
    }
    SaveLastLoginMethod(profileName, m_conf, m_api);
    if (!ReadCredentials())
        return false;

    progress.Step();
    ConnectionIds ids;
    if (!FetchIds(ids, true)) {
        AfxMessageBox(IDS_CONNECTION_IDS_FAILED, MB_OK | MB_ICONERROR);
        CloseAndFree();
        hide();
        return false;
    }
    m_ids = ids;
    // With spentOnly set, a token stays logged in as long as its cached PIN may still be used.
    LogOutTokens(true);
    progress.Step();
    if (!RoleOf(m_ids.operatorType)) {
        AfxMessageBox(IDS_WRONG_ACCOUNT_TYPE, MB_OK | MB_ICONERROR);
        CloseAndFree();
        hide();
        return false;
    }
    progress.Step();

    SetPathName(profileName, true);
    m_host = QString::fromUtf8(m_conf->host ? m_conf->host : "");
    m_port = m_conf->port;
    SetBrixServer(m_host, m_port, profileName);
    progress.Step();

    LoadRaFlags();
    progress.Step();
    if (m_frame) {
        m_frame->SetConnected(true);
        m_frame->Activate(SessionOptions().GetChildWindow());
    }
    progress.Step();
    // The role's command flags are set from the operator's privileges, so
    // they are read first.
    if (m_ids.operatorType == 7 || m_ids.operatorType == 8) {
        CDynBuff list;
        int count = 0;
        const BrixHandles h = GetHandles();
        if (brix_AccountPrivList(h.connection, h.userContext, h.sessionContext, m_ids.operatorId,
                                 reinterpret_cast<char16_t**>(list.GetDataRef()), &count) == 0) {
            m_privileges.clear();
            ParseListToMap(ListTextView(list), count, &m_privileges);
        }
    }
    const int result = SetupRole(m_ids.operatorType);
    progress.Step();
    if (m_main)
        m_main->SetStatusText(QStringLiteral(" "));
    progress.Step();

    // The session thread opens the personalization token of the administrators.
    const int type = m_ids.operatorType;
    if (type == 1 || type == 3 || type == 5 || type == 21)
        m_sessionThread = std::thread([this] {
            GetWorkToken();
            // Set as the thread's last act, so TeardownSession knows when join will return at
            // once.
            m_sessionDone.store(true, std::memory_order_release);
        });
    progress.Step();

    // This server's dictionaries: loaded by a worker while this thread keeps
    // its events running.
    const QString serverKey = m_host + u':' + QString::number(m_port) + u'|' +
                              QString::fromUtf8(m_conf->server_cert_file ? m_conf->server_cert_file : "");
    m_dicts = DictionariesFor(serverKey);
    m_caches = CachesFor(serverKey);
    progress.Step();
    // False means the lists are loaded or another worker is reading them; nothing is waited for
    // then, as each lookup waits in WaitLoaded itself.
    if (m_dicts->StartLoader(this))
        m_dicts->WaitForWorkers();
    hide();
    if (m_main)
        m_main->SetStatusText(QStringLiteral(" "));

    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QString::fromUtf16(kDocKey));
    m_lastKind = static_cast<int>(reg.ReadDword(QString::number(type), u"LastUserContext", 0));

    ShowFirstList();
    StartThreads();
    m_opened = true;
    CheckLoginCertificates(true);
    return result != 0;
}

bool CRovDoc::ReadInfraCert()
{
    const int rc = x509cert_new_file(m_infraCert.GetHandleRef(), 2, m_conf->ca_file);
    if (rc != 0)
        AfxMessageBox(FormatRes(IDS_INFRA_CERT_FAILED, static_cast<uint32_t>(rc)), MB_OK | MB_ICONERROR);
    return rc == 0;
}

bool CRovDoc::ReadCredentials()
{
    struct Source {
        uint32_t message;
        std::function<int()> read;
    };
    const Source sources[] = {
        {IDS_SYSTEM_CERT_FAILED,
         [this] { return x509cert_new_file(m_systemCert.GetHandleRef(), 2, m_conf->server_cert_file); }},
        {IDS_OPERATOR_CERT_FAILED, [this] { return brixapi_get_user_cert(m_api, m_operatorCert.GetHandleRef()); }},
        {IDS_OPERATOR_KEY_FAILED, [this] { return brixapi_get_user_key(m_api, m_operatorKey.GetHandleRef()); }},
        {IDS_TERMINAL_CERT_FAILED,
         [this] { return brixapi_get_terminal_cert(m_api, m_terminalCert.GetHandleRef()); }},
        {IDS_TERMINAL_KEY_FAILED, [this] { return brixapi_get_terminal_key(m_api, m_terminalKey.GetHandleRef()); }},
    };
    // Read in this order until the first failure, whose message gets the return code.
    for (const Source& s : sources) {
        const int rc = s.read();
        if (rc != 0) {
            AfxMessageBox(FormatRes(s.message, static_cast<uint32_t>(rc)), MB_OK | MB_ICONERROR);
            if (m_main)
                m_main->ProgressHide();
            return false;
        }
    }
    return true;
}

// Reads the identity of the logged-in session. ids and the name members change only on success;
// Reconnect passes false to keep the names. The members are used directly because GetHandles could
// lead back into Reconnect.
bool CRovDoc::FetchIds(ConnectionIds& ids, bool keepTexts)
{
    CDynBuff record, ident, name, unused, vspace, ra;
    int length = 0;
    const int rc = brix_GetConnectionID(m_api, m_userCtx, m_sessCtx, record.GetDataRef(), &length,
                                        reinterpret_cast<char16_t**>(ident.GetDataRef()),
                                        reinterpret_cast<char16_t**>(name.GetDataRef()),
                                        reinterpret_cast<char16_t**>(unused.GetDataRef()),
                                        reinterpret_cast<char16_t**>(vspace.GetDataRef()),
                                        reinterpret_cast<char16_t**>(ra.GetDataRef()));
    if (rc != 0)
        return false;
    std::optional<ConnectionIds> read = ConnectionIds::Read(record.GetBytes(), length);
    if (!read)
        return false;
    ids = *read;
    if (keepTexts) {
        m_operIdent = Text(ident);
        m_operName = Text(name);
        m_vspaceName = Text(vspace);
        m_raName = Text(ra);
    }
    return true;
}

void CRovDoc::CloseAndFree()
{
    // The link is closed while m_api still exists; the contexts are zeroed because they mean
    // nothing without it.
    CloseServerConnection(m_api, m_userCtx, m_sessCtx);
    m_userCtx = m_sessCtx = 0;
    FreeBrixClient(&m_conf, &m_api);
}

// ---- Connection -------------------------------------------------------------------

brixapi_t* CRovDoc::GetConnection()
{
    // The lock is gone when this returns; a caller that needs all three values together takes
    // GetHandles, as a reconnect between two calls could change them.
    EnsureConnected();
    return m_api;
}

uint32_t CRovDoc::GetUserContext()
{
    EnsureConnected();
    return m_userCtx;
}

uint32_t CRovDoc::GetSessionContext()
{
    EnsureConnected();
    return m_sessCtx;
}

BrixHandles CRovDoc::GetHandles()
{
    // Held across the check and the read, so the three values belong to one login. EnsureConnected
    // and Reconnect lock m_linkMutex again on the same thread, so it has to be a recursive mutex.
    const auto lock = LockWaking(m_linkMutex);
    EnsureConnected();
    return {m_api, m_userCtx, m_sessCtx};
}

// Reconnects a dropped link; without a client it returns silently. With m_reconnectAttempts at 0 a
// failure is followed by one delay and one more try. Once the counter is 1, later calls try just
// once, until a success or a request for a list sets it back to 0.
void CRovDoc::EnsureConnected()
{
    const auto lock = LockWaking(m_linkMutex);
    if (!m_api || m_api->connected != 0)
        return;
    bool ok = Reconnect();
    while (!ok && m_reconnectAttempts < 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_reconnectDelayMs));
        ++m_reconnectAttempts;
        ok = Reconnect();
    }
    if (ok && m_api->connected == 1)
        m_reconnectAttempts = 0;
    else
        AfxMessageBox(IDS_RECONNECT_RETRY_FAILED, MB_OK | MB_ICONERROR);
}

// Logs in again on the existing client. A failed login or identity read shows a message and
// returns false. On success extra, serverA and serverB are taken over, while the other six
// identifiers must equal those of the first login, or the session ends with an exception.
bool CRovDoc::Reconnect()
{
    const auto lock = LockWaking(m_linkMutex);
    if (!m_api)
        return false;
    // The new link signs with the tokens again: their PINs as the cache rule says.
    LogOutTokens(false);
    QString errorText;
    int errorCode = 0;
    if (!ConnectAndLogin(false, nullptr, m_api, &m_userCtx, &m_sessCtx, &errorText, &errorCode)) {
        AfxMessageBox(IDS_RECONNECT_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    ConnectionIds ids;
    if (!FetchIds(ids, false)) {
        AfxMessageBox(IDS_CONNECTION_IDS_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    m_ids.extra = ids.extra;
    m_ids.serverA = ids.serverA;
    m_ids.serverB = ids.serverB;
    if (ids.operatorId != m_ids.operatorId || ids.operatorType != m_ids.operatorType ||
        ids.terminalId != m_ids.terminalId || ids.terminalType != m_ids.terminalType ||
        ids.vspaceId != m_ids.vspaceId || ids.raId != m_ids.raId) {
        AfxMessageBox(IDS_CONNECTION_IDS_CHANGED, MB_OK | MB_ICONERROR);
        // Nothing more runs under the other identity: the link is closed
        // before the session ends.
        CloseServerConnection(m_api, m_userCtx, m_sessCtx);
        m_userCtx = m_sessCtx = 0;
        // The throw below makes sure that no caller goes on, even if ThrowSecurityException
        // returns.
        ThrowSecurityException();
        throw RovSecurityException();
    }
    LogOutTokens(true);
    return true;
}

// With spentOnly false each open context is logged out; with true just those whose cached PIN
// m_pins no longer allows. So Reconnect clears both before the login and the spent ones after it.
void CRovDoc::LogOutTokens(bool spentOnly)
{
    if (!m_api)
        return;
    // The terminal on the account's token shares its cache slot, so both
    // contexts of one token go together.
    const std::pair<pkcs11_t*, PinSlot> tokens[] = {
        {m_api->account_p11, PinSlot::Account},
        {m_api->terminal_p11, m_oneToken ? PinSlot::Account : PinSlot::Terminal}};
    for (const auto& [ctx, slot] : tokens)
        if (ctx && (!spentOnly || !m_pins.Usable(slot, PinCacheRuleOf(slot))))
            pkcs11_logout(ctx);
}

bool CRovDoc::CloseConnection()
{
    const auto lock = LockWaking(m_linkMutex);
    return m_api && brixapi_close(m_api) == 0;
}

// Returns -1 without a client, 0 for a dropped link and 1 for a live one. The monitor thread calls
// it without m_linkMutex, which a reconnect may hold for long, so the flag is read atomically.
int CRovDoc::GetConnectionState() const
{
    if (!m_api)
        return -1;
    return __atomic_load_n(&m_api->connected, __ATOMIC_RELAXED) != 0 ? 1 : 0;
}

// ---- Close ------------------------------------------------------------------------

void CRovDoc::OnCloseDocument()
{
    if (m_view) {
        m_view->SaveState();
        m_view = nullptr;
    }
    if (m_main)
        m_main->SetStatusText(GetResString(IDS_STOPPING_MONITORS));
    // Only the monitor and indicator threads end here; the link and the workers are dealt with in
    // TeardownSession, which the destructor calls.
    StopThreads();
    if (m_main)
        m_main->SessionClosed();
}

void CRovDoc::StartThreads()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_monitorStop = m_indicatorStop = false;
    }
    if (!m_frame)
        return;
    m_monitorThread = std::thread([this] {
        // No state has this value, so the first pass always sends the signal.
        int remembered = -2;
        std::unique_lock lock(m_stopMutex);
        while (!m_monitorStop) {
            // The signal is sent unlocked, so StopThreads can set its flag meanwhile.
            lock.unlock();
            const int state = GetConnectionState();
            if (state != remembered) {
                remembered = state;
                emit connectionStateChanged(state);
            }
            lock.lock();
            // Waits one period, but wakes at once when StopThreads sets the flag.
            m_stopCv.wait_for(lock, std::chrono::milliseconds(m_monitorPeriodMs), [this] { return m_monitorStop; });
        }
    });
    m_indicatorThread = std::thread([this] {
        std::unique_lock lock(m_stopMutex);
        m_stopCv.wait(lock, [this] { return m_indicatorStop; });
    });
}

void CRovDoc::StopThreads()
{
    {
        std::lock_guard lock(m_stopMutex);
        // Set under the mutex, so a thread between its test and its wait cannot miss the wake-up.
        // Calling this again is harmless: joined threads are no longer joinable.
        m_monitorStop = m_indicatorStop = true;
    }
    m_stopCv.notify_all();
    if (m_monitorThread.joinable())
        m_monitorThread.join();
    if (m_indicatorThread.joinable())
        m_indicatorThread.join();
}

void CRovDoc::ApplyConnectedState(int state)
{
    if (m_frame)
        m_frame->SetConnected(state == 1);
}

// Frees the session in an order that follows its users. The dictionary worker calls the server
// through this document and the session thread may still be opening m_workToken, so both end
// before anything is freed. Each part is tested first, so a session that failed halfway can be
// taken down too.
void CRovDoc::TeardownSession()
{
    auto status = [this](uint32_t id) {
        if (m_main)
            m_main->SetStatusText(id ? GetResString(id) : QStringLiteral(" "));
    };
    // Only a worker that was started is waited for.
    if (m_dicts && m_dicts->IsLoading()) {
        status(IDS_WAIT_DICTIONARIES);
        m_dicts->WaitForWorkers();
        status(0);
    }
    if (m_sessionThread.joinable()) {
        // The thread may be asking the window thread for a message box.
        while (QCoreApplication::instance() && !m_sessionDone.load(std::memory_order_acquire)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_sessionThread.join();
    }
    if (m_api) {
        status(IDS_ENDING_SESSION);
        CloseServerConnection(m_api, m_userCtx, m_sessCtx);
        m_userCtx = m_sessCtx = 0;
    }
    if (m_conf || m_api) {
        status(IDS_CLOSING_CONNECTION);
        FreeBrixClient(&m_conf, &m_api);
    }
    status(IDS_RELEASING_CONNECTION);
    if (m_workToken) {
        pkcs11_cleanup(m_workToken);
        pkcs11_free(&m_workToken);
    }
    status(IDS_REMOVING_WORKERS);
    m_pins.Clear();
    if (m_caches)
        FlushCaches();
    // A session that never got a role writes nothing, so the remembered list of an earlier one
    // stays.
    if (m_role != 0) {
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(QString::fromUtf16(kDocKey));
        reg.WriteDword(QString::number(m_role), u"LastUserContext", static_cast<uint32_t>(m_lastKind));
    }
    // The closing steps' texts do not outlive the session.
    status(0);
}

// ---- Role and navigation ------------------------------------------------------------

int CRovDoc::SetupRole(int accountType)
{
    m_reconnectAttempts = 0;
    if (!m_frame)
        return 0;
    // The role is set once per document; a second attempt ends in a security exception instead of
    // changing rights in a running session.
    if (m_role != 0) {
        ThrowSecurityException();
        throw RovSecurityException();
    }
    if (m_main)
        m_main->SetAccountType(accountType);
    m_frame->SetCommandFlags(accountType);
    m_role = accountType;
    return 1;
}

int CRovDoc::ValidateListKind(int accountType, int listKind) const
{
    // The scope operator reaches the free function, which the member of the same name hides.
    return ::ValidateListKind(accountType, listKind, m_raFlags);
}

int CRovDoc::ShowFirstList()
{
    const std::optional<RoleInfo> role = RoleOf(m_ids.operatorType);
    if (!role)
        return 0;
    // Takes the list remembered from the last session or, when that is 0, the role's first list;
    // ValidateListKind has the last word, since the registry value may not fit the role.
    const int kind = ValidateListKind(role->accountType, m_lastKind != 0 ? m_lastKind : role->firstList);
    switch (role->family) {
    case RovListFamily::Admin: return ShowAdminList(kind);
    case RovListFamily::Oper: return ShowOperList(FirstOperList(kind));
    case RovListFamily::Audit: return ShowAuditList(kind);
    case RovListFamily::SecOff: return ShowSecOffList(kind);
    }
    return 0;
}

bool CRovDoc::HoldsOperList(int listKind)
{
    // A kind without a rule, or with a rule that names no privilege, is open to each operator.
    const OperListRule* rule = FindOperListRule(listKind);
    return !rule || !rule->privilege || HasPrivilege(rule->privilege);
}

// Tries the wanted list, then the ribbon's lists in their order, and ends at the information form,
// which needs no privilege. A kind qualifies only if ValidateListKind returns it unchanged.
int CRovDoc::FirstOperList(int wanted)
{
    const auto mayOpenFirst = [this](int kind) {
        return ValidateListKind(m_ids.operatorType, kind) == kind && HoldsOperList(kind);
    };
    if (mayOpenFirst(wanted))
        return wanted;
    if (m_main)
        for (int kind : m_main->RibbonListKinds(RovListFamily::Oper))
            if (mayOpenFirst(kind))
                return kind;
    return kOperatorInfoForm;
}

// The callers have checked m_frame. The current and last kinds are recorded only after ShowView
// succeeded, so a failed switch leaves the old list as the current one.
int CRovDoc::ShowList(RovListFamily family, int listKind)
{
    if (m_main)
        m_main->ClearPropertiesPane();
    if (m_frame->ShowView(family, listKind) != 1)
        return 0;
    int* current = family == RovListFamily::Admin  ? &m_adminKind
                   : family == RovListFamily::Oper ? &m_operKind
                   : family == RovListFamily::Audit ? &m_auditKind
                                                    : &m_secOffKind;
    *current = listKind;
    m_lastKind = listKind;
    if (m_main)
        m_main->ShowRibbon(family, listKind);
    return 1;
}

// Returns 1 if the list is shown or already was, 0 if it is refused or cannot be shown. A non-zero
// kind means that family has been shown: after an audit list, admin and security lists get 0,
// while a further audit list may open.
int CRovDoc::ShowFamilyList(RovListFamily family, int listKind)
{
    m_reconnectAttempts = 0;
    const int current = family == RovListFamily::Admin   ? m_adminKind
                        : family == RovListFamily::Audit ? m_auditKind
                                                         : m_secOffKind;
    if (listKind == current)
        return 1;
    // The family of the first list shown refuses the others (the
    // security-inspector lists refuse nobody).
    const bool refused = m_operKind || (family != RovListFamily::Admin && m_adminKind) ||
                         (family != RovListFamily::Audit && m_auditKind);
    if (refused || !m_frame)
        return 0;
    return ShowList(family, listKind);
}

int CRovDoc::ShowAdminList(int listKind)
{
    return ShowFamilyList(RovListFamily::Admin, listKind);
}

int CRovDoc::ShowAuditList(int listKind)
{
    return ShowFamilyList(RovListFamily::Audit, listKind);
}

int CRovDoc::ShowSecOffList(int listKind)
{
    return ShowFamilyList(RovListFamily::SecOff, listKind);
}

int CRovDoc::ShowOperList(int listKind)
{
    m_reconnectAttempts = 0;
    if (listKind == m_operKind)
        return 1;
    if (m_adminKind || m_auditKind || !m_frame)
        return 0;
    // A missing privilege leads to the information form, not to an error.
    if (listKind == kOperatorInfoForm || !HoldsOperList(listKind))
        return ShowOperInformation();
    const OperListRule* rule = FindOperListRule(listKind);
    if (rule && rule->navigationCommand && m_main)
        m_main->SetNavigationCommand(rule->navigationCommand);
    const int parent = RequiredParentList(listKind);
    // A list with a required parent opens only while that parent is the current operator list.
    if (parent && parent != m_operKind)
        return 0;
    return ShowList(RovListFamily::Oper, listKind);
}

int CRovDoc::ShowOperInformation()
{
    if (m_main)
        m_main->SetNavigationCommand(0);
    if (m_frame->ShowView(RovListFamily::Oper, kOperatorInfoForm) != 1)
        return 0;
    // The form is no list: the last list stays the list it was.
    m_operKind = kOperatorInfoForm;
    if (m_main)
        m_main->ShowRibbon(RovListFamily::Oper, kOperatorInfoForm);
    return 1;
}

std::shared_ptr<const remote::ISubscriberProfile> CRovDoc::GetSubscriberProfile(int profileId)
{
    if (!m_caches)
        return nullptr;
    return ObjectCaches(*this).clientProfile.Get(*this, profileId);
}

bool CRovDoc::HasPrivilege(int privilege)
{
    return HasAccountPrivilege(privilege, m_ids.operatorType, m_privileges);
}

// Only operator type 8 has RA flags read. A failed read counts as no flags, and ValidateListKind
// then judges by 0.
void CRovDoc::LoadRaFlags()
{
    if (m_ids.operatorType != 8)
        return;
    const BrixHandles h = GetHandles();
    CUlvRa ra(h.connection, h.userContext, h.sessionContext);
    ra.Load(m_ids.raId);
    m_raFlags = ra.GetResult() == 0 ? ra.GetFlags() : 0;
}

// ---- Personalization token ------------------------------------------------------------

bool CRovDoc::GetWorkToken()
{
    // While m_workToken is null each call tries the opening again; the lock keeps two threads from
    // opening it twice.
    const auto lock = LockWaking(m_workMutex);
    if (!m_workToken)
        OpenWorkTokenLocked();
    return m_workToken != nullptr;
}

// Runs with m_workMutex held. When Enable is not 0, a temporary context lists the module's slots
// to find the one belonging to the configured reader; only then is the real context opened on
// m_workSlotUsed. With Enable 0 that member is used as it stands.
void CRovDoc::OpenWorkTokenLocked()
{
    CRegistry reg;
    reg.SetRoot(IsMachineProfile() ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
    reg.SetBasePath(ProfileKeyPath(m_pathName));
    const uint32_t enable = reg.ReadDword(u"HSM", u"Enable", 1);
    m_workPkcs11 = reg.ReadString(u"HSM", u"WorkPkcs11", QString(), 1u << 16);
    m_workSlot = static_cast<int>(reg.ReadDword(u"HSM", u"WorkSlot", 0));
    m_workReader = reg.ReadString(u"HSM", u"WorkReader", QString(), 1u << 16);
    // The context keeps no PIN of its own: the session's PIN cache hands it
    // out again, for as long as its rule allows.
    const int flags = KYP_P11_LOGIN;
    const QByteArray lib = QFile::encodeName(m_workPkcs11);
    if (enable != 0) {
        pkcs11_t* probe = nullptr;
        if (pkcs11_new(&probe, flags, lib.constData(), 0) != 0) {
            pkcs11_free(&probe);
            AfxMessageBox(IDS_NO_WORK_TOKEN, MB_OK | MB_ICONWARNING);
            return;
        }
        card_devices::CPcSc pcsc(SessionPcScApi());
        pcsc.EnumReaders();
        pcsc.ClearSlotMatches();
        std::unique_ptr<card_devices::CPcScReader> reader = pcsc.FindReaderByName(m_workReader);
        if (reader) {
            auto module = card_devices::NewKypSlots(probe);
            pcsc.MatchPkcs11Slots(module.get(), reader.get());
            // WorkSlot counts from the reader's first slot: first slot 4 and WorkSlot 1 give slot
            // 5.
            if (reader->GetFirstSlot() >= 0)
                m_workSlotUsed = reader->GetFirstSlot() + m_workSlot;
        }
        pkcs11_free(&probe);
        // No message here: a missing reader or one without a slot just leaves the token closed.
        if (!reader || reader->GetFirstSlot() < 0)
            return;
    }
    if (pkcs11_new(&m_workToken, flags, lib.constData(), m_workSlotUsed) != 0) {
        pkcs11_free(&m_workToken);
        AfxMessageBox(IDS_NO_WORK_TOKEN, MB_OK | MB_ICONWARNING);
        return;
    }
    m_prompts->work.token = m_workToken;
    pkcs11_set_pin_cb(m_workToken, SessionPinCallback, &m_prompts->work);
    if (SessionOptions().GetPersCache() != 0)
        pkcs11_set_cache_pin_cb(m_workToken, SessionCachePinCallback, &m_prompts->work);
}

// ---- Tags and certificates --------------------------------------------------------------

void CRovDoc::SetSmartTags(CSmartTag& tags) const
{
    tags.SetTag(QStringLiteral("$(VSpaceID)"), QString::number(m_ids.vspaceId));
    tags.SetTag(QStringLiteral("$(VSpaceName)"), m_vspaceName);
    tags.SetTag(QStringLiteral("$(VOperID)"), QString::number(m_ids.operatorId));
    tags.SetTag(QStringLiteral("$(VOperName)"), m_operName);
    tags.SetTag(QStringLiteral("$(VOperIdent)"), m_operIdent);
    tags.SetTag(QStringLiteral("$(RaID)"), QString::number(m_ids.raId));
    tags.SetTag(QStringLiteral("$(RaName)"), m_raName);
    NewGui_VersionInfo version;
    // $(ProgInfo) is left alone when no version data can be loaded.
    if (version.Load())
        tags.SetTag(QStringLiteral("$(ProgInfo)"), version.ProgramInfo());
}

std::array<std::optional<int64_t>, 4> CRovDoc::LoginCertEnds()
{
    std::array<std::optional<int64_t>, 4> ends;
    // The order of the result is fixed: operator, terminal, infrastructure, system; a certificate
    // without an end date leaves its entry empty.
    Cx509cert* certs[] = {&m_operatorCert, &m_terminalCert, &m_infraCert, &m_systemCert};
    for (size_t i = 0; i < ends.size(); ++i)
        if (const int64_t* end = certs[i]->GetNotAfter())
            ends[i] = *end;
    return ends;
}

bool CRovDoc::AreWorkersRunning() const
{
    // A finished session thread stays joinable until TeardownSession, so m_sessionDone has to be
    // tested as well.
    return (m_dicts && m_dicts->IsLoading()) ||
           (m_sessionThread.joinable() && !m_sessionDone.load(std::memory_order_acquire));
}

bool CRovDoc::CheckLoginCertificates(bool show)
{
    // Mode 0 is "do not warn".
    if (SessionOptions().GetLoginCertNotificationTimeout() == 0)
        return false;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Days to seconds: 14 gives 1209600. Text that is no number gives 0, and then only
    // certificates already past their end are reported.
    const int64_t period = static_cast<int64_t>(SessionOptions().GetLoginCertNotification().trimmed().toLongLong()) *
                           86400;
    struct Entry {
        Cx509cert* cert;
        uint32_t line;
    };
    Entry entries[] = {{&m_operatorCert, IDS_OPERATOR_CERT_VALID_TO},
                       {&m_terminalCert, IDS_TERMINAL_CERT_VALID_TO},
                       {&m_infraCert, IDS_INFRA_CERT_VALID_TO},
                       {&m_systemCert, IDS_SERVER_CERT_VALID_TO}};
    QString text = GetResString(IDS_LOGIN_CERTS_ENDING);
    bool ending = false;
    for (Entry& e : entries) {
        const int64_t* notAfter = e.cert->GetNotAfter();
        // A certificate without an end date is treated as ending now, so any period above 0
        // reports it.
        const int64_t end = notAfter ? *notAfter : now;
        // With 14 days set, an end 10 days ahead gives a limit 4 days ago, so the certificate is
        // listed; an end exactly 14 days ahead is not listed yet.
        if (now <= end - period)
            continue;
        ending = true;
        const QString date =
            QLocale::system().toString(QDateTime::fromSecsSinceEpoch(end).toLocalTime(), QLocale::ShortFormat);
        text += FormatRes(e.line, date);
    }
    if (!ending)
        return false;
    if (show)
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    return true;
}
