// The session document: one server session of an operator. It turns a
// connection profile into a connection, logs the operator in, keeps the
// credentials and the connection identifiers, reconnects a dropped link
// before it hands out its handles, fixes the role and leads the session
// window to the role's lists. Every remote call takes its first three
// arguments from here (GetHandles, or the three accessors).
//
// The document lives on the window thread. Its worker threads (the session
// thread that opens the personalization token, the connection monitor and
// the session indicator) never touch a window: what they tell the windows
// goes through queued calls.
#pragma once

#include "brixlink/brixapi.h"
#include "core/KypCert.h"
#include "core/KypKey.h"
#include "remote/UlvRecord.h"
#include "session/PinCache.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <optional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CSmartTag;
class CRovDictionaries;
struct CRovCaches;

// The list or form view now shown in a session window.
class CRovView {
public:
    virtual ~CRovView() = default;
    // Keeps the view's state (columns, filters) for the next time.
    virtual void SaveState() = 0;
};

// List-kind families.
enum class RovListFamily { Admin, Oper, Audit, SecOff };

// What the document needs of its session window (the child frame). Called
// on the window thread only.
class IRovSessionWindow {
public:
    virtual ~IRovSessionWindow() = default;
    // Shows the view of the list kind in the family; 1 when it is shown now.
    virtual int ShowView(RovListFamily family, int listKind) = 0;
    // The connected flag that the window's commands follow.
    virtual void SetConnected(bool connected) = 0;
    // The command flags of the account type.
    virtual void SetCommandFlags(int accountType) = 0;
    // Shown by the window activation option: 0 minimized, 1 maximized, else normal.
    virtual void Activate(int showMode) = 0;
};

// What the document needs of the main window. Called on the window thread only.
class IRovMainWindow {
public:
    virtual ~IRovMainWindow() = default;
    virtual void SetStatusText(const QString& text) = 0;
    // The progress bar of the open: shown with a step count, advanced, hidden.
    virtual void ProgressStart(int steps) = 0;
    virtual void ProgressStep() = 0;
    virtual void ProgressHide() = 0;
    // The navigation command of the list now shown (0: none).
    virtual void SetNavigationCommand(int command) = 0;
    virtual void ClearPropertiesPane() = 0;
    // The ribbon of the family for the list kind.
    virtual void ShowRibbon(RovListFamily family, int listKind) = 0;
    // The list kinds the family's ribbon opens, in the order its buttons show them.
    virtual std::vector<int> RibbonListKinds(RovListFamily family) = 0;
    // The account type of the session (menus, left view).
    virtual void SetAccountType(int accountType) = 0;
    // The session closed: operator ribbon of no list, empty caption, only
    // the first ribbon category.
    virtual void SessionClosed() = 0;
};

// Indexes of the connection identifiers kept by the document.
enum ConnectionIdIndex {
    kIdOperator = 0,
    kIdTerminal,
    kIdVSpace,
    kIdOperatorType,
    kIdTerminalType,
    kIdRa,
    kIdExtra,
    kIdRaFlags,
    kIdServerA,
    kIdServerB,
    kConnectionIdCount
};

// The identifiers record of GetConnectionID read into the document's
// order; nothing when it is shorter than 24 bytes.
struct ConnectionIds {
    int32_t operatorId = -1, operatorType = -1, terminalId = -1, terminalType = -1, vspaceId = -1, raId = -1;
    int32_t extra = 0, serverA = 0, serverB = 0;
    static std::optional<ConnectionIds> Read(const void* data, int length);
};

class CRovDoc : public QObject, public IBrixDocument {
    Q_OBJECT
public:
    // The windows may be null (tests, or before the shell made them).
    explicit CRovDoc(IRovMainWindow* mainWindow = nullptr, QObject* parent = nullptr);
    ~CRovDoc() override;
    CRovDoc(const CRovDoc&) = delete;
    CRovDoc& operator=(const CRovDoc&) = delete;

    // ---- Open and close ----------------------------------------------------
    // Opens the session of the profile: true when it is usable.
    bool OnOpenDocument(const QString& profileName);
    // Stops the threads, resets the main window; the owner then destroys the
    // document (the destructor closes the session, logs out and closes).
    void OnCloseDocument();
    bool OnNewDocument() { return false; }
    bool OnSaveDocument(const QString&) { return false; }
    void SetPathName(const QString& name, bool addToRecent = true);
    const QString& GetPathName() const { return m_pathName; }
    const QString& GetTitle() const { return m_pathName; }
    // The session window; null until the open found it.
    void SetChildFrame(IRovSessionWindow* frame) { m_frame = frame; }
    IRovSessionWindow* GetChildFrame() const { return m_frame; }
    void SetCurrentView(CRovView* view) { m_view = view; }

    // ---- Connection ----------------------------------------------------------
    // Each first reconnects a dropped link (EnsureConnected).
    brixapi_t* GetConnection() override;
    uint32_t GetUserContext() override;
    uint32_t GetSessionContext() override;
    // The three at once, with at most one reconnect for all of them.
    BrixHandles GetHandles() override;
    void EnsureConnected();
    bool Reconnect();
    bool CloseConnection();
    // 1 connected, 0 not, -1 without a connection object.
    int GetConnectionState() const;
    brixapi_conf_t* GetConf() const { return m_conf; }

    // ---- Credentials ---------------------------------------------------------
    const Cx509cert& GetOperatorCert() const { return m_operatorCert; }
    const Cpkey& GetOperatorKey() const { return m_operatorKey; }
    // The key signs requests (a token key on its token).
    Cpkey& GetOperatorKey() { return m_operatorKey; }
    const Cx509cert& GetTerminalCert() const { return m_terminalCert; }
    const Cx509cert& GetInfrastructureCert() const { return m_infraCert; }
    const Cx509cert& GetSystemCert() const { return m_systemCert; }

    // ---- Identifiers ---------------------------------------------------------
    int GetOperID() const { return m_ids.operatorId; }
    int GetAccountType() const { return m_ids.operatorType; }
    int GetTerminalID() const { return m_ids.terminalId; }
    int GetTerminalAccountType() const { return m_ids.terminalType; }
    int GetVSpaceID() const { return m_ids.vspaceId; }
    int GetRaID() const { return m_ids.raId; }
    int GetServerWordA() const { return m_ids.serverA; }
    const ConnectionIds& GetConnectionIds() const { return m_ids; }
    QString GetOperIdent() const { return m_operIdent; }
    QString GetOperName() const { return m_operName; }
    QString GetVSpaceName() const { return m_vspaceName; }
    QString GetRaName() const { return m_raName; }
    void SetSmartTags(CSmartTag& tags) const;

    // ---- Role and navigation -------------------------------------------------
    // Fixes the role once (a second call throws RovSecurityException); 1 when
    // there is a session window.
    int SetupRole(int accountType);
    int GetRole() const { return m_role; }
    void SetRole(int role) { m_role = role; }
    int ShowAdminList(int listKind);
    // Shows the operator list kind; the information form (never remembered
    // as the last list) when the operator does not hold its privilege.
    int ShowOperList(int listKind);
    int ShowAuditList(int listKind);
    int ShowSecOffList(int listKind);
    int GetAdminListKind() const { return m_adminKind; }
    int GetOperListKind() const { return m_operKind; }
    int GetAuditListKind() const { return m_auditKind; }
    int GetSecOffListKind() const { return m_secOffKind; }
    void SetAdminListKind(int kind) { m_adminKind = kind; }
    void SetOperListKind(int kind) { m_operKind = kind; }
    void SetAuditListKind(int kind) { m_auditKind = kind; }
    void SetSecOffListKind(int kind) { m_secOffKind = kind; }
    int GetLastListKind() const { return m_lastKind; }
    int ValidateListKind(int accountType, int listKind) const;
    // Shows the role's first list: the remembered one when it may open first
    // (else the table's first); for an operator only when he holds its
    // privilege, else the first list of his ribbon that may open first and
    // that he holds, and the information form when he holds none.
    int ShowFirstList();
    bool HasPrivilege(int privilege) override;
    // The subscriber profile from this server's cache; null before the first
    // connection or when the server cannot give it.
    std::shared_ptr<const remote::ISubscriberProfile> GetSubscriberProfile(int profileId) override;
    const QHash<int32_t, QString>& GetPrivileges() const { return m_privileges; }
    void LoadRaFlags();
    int GetRaFlags() const { return m_raFlags; }
    void SetRaFlags(int flags) { m_raFlags = flags; }

    // ---- Request wizards (the session window calls them for 0x200B to 0x2014)
    void RunCrlRequest();
    void RunP10Request();
    void RunPublicKeyRequest();
    void RunTokenRequest();
    void RunKeyCertRequest();
    void RunApiBatchPersonalization();
    void RunP12Batch();
    void RunPublicKeyBatch();
    void RunTokenRequestBatch();

    // ---- Tokens and PINs -----------------------------------------------------
    // Opens the personalization token when it is not open; true when open.
    bool GetWorkToken();
    pkcs11_t* GetWorkTokenContext() const { return m_workToken; }
    int GetWorkSlot() const { return m_workSlotUsed; }
    const QString& GetWorkPkcs11() const { return m_workPkcs11; }
    const QString& GetWorkReader() const { return m_workReader; }
    CPinCache& GetPinCache() { return m_pins; }
    bool IsOneToken() const { return m_oneToken; }

    // ---- Dictionaries --------------------------------------------------------
    // This server's dictionaries (shared by the sessions to the same server).
    CRovDictionaries& Dictionaries() const { return *m_dicts; }
    // This server's caches of server objects.
    CRovCaches& Caches() const { return *m_caches; }

    // ---- Certificates --------------------------------------------------------
    // True when a login certificate is about to end; with show, it also warns.
    bool CheckLoginCertificates(bool show);
    // Ends of the operator, terminal, infrastructure and server certificates
    // (seconds since 1970, UTC); nothing for one that cannot be read.
    std::array<std::optional<int64_t>, 4> LoginCertEnds();

    // True while this session's dictionary loader or session thread runs.
    bool AreWorkersRunning() const;

    // The connection monitor's poll period (tests make it short).
    void SetMonitorPeriodMs(int ms) { m_monitorPeriodMs = ms; }
    // The wait before the one retry of a failed reconnect (tests make it short).
    void SetReconnectDelayMs(int ms) { m_reconnectDelayMs = ms; }

signals:
    // The monitor thread saw the connected state change (queued to the window thread).
    void connectionStateChanged(int state);

private:
    struct PromptContexts;
    void CloseAndFree();
    bool ReadInfraCert();
    bool ReadCredentials();
    // Logs the login tokens out (only those whose cached PIN the rule no
    // longer hands out when spentOnly), so that their next use asks the
    // PIN prompt, which takes the cached PIN while the rule allows.
    void LogOutTokens(bool spentOnly);
    void StartThreads();
    void StopThreads();
    void ApplyConnectedState(int state);
    void TeardownSession();
    bool FetchIds(ConnectionIds& ids, bool keepTexts);
    int ShowList(RovListFamily family, int listKind);
    // Whether the operator holds the privilege of the list kind (true for a kind that needs none).
    bool HoldsOperList(int listKind);
    // The operator's first list: the wanted one when it may open first and
    // he holds it, else the first such of his ribbon; the information form
    // when there is none.
    int FirstOperList(int wanted);
    // The information form in place of a list the operator may not open,
    // with his role's ribbon.
    int ShowOperInformation();
    int ShowFamilyList(RovListFamily family, int listKind);
    void OpenWorkTokenLocked();

    QHash<int32_t, QString> m_privileges;
    IRovSessionWindow* m_frame = nullptr;
    IRovMainWindow* m_main = nullptr;
    CRovView* m_view = nullptr;
    QString m_pathName;
    int m_lastKind = 0;
    int m_role = 0;
    int m_adminKind = 0, m_operKind = 0, m_auditKind = 0, m_secOffKind = 0;
    uint32_t m_userCtx = 0;
    uint32_t m_sessCtx = 0;
    brixapi_conf_t* m_conf = nullptr;
    brixapi_t* m_api = nullptr;
    Cx509cert m_operatorCert, m_terminalCert, m_infraCert, m_systemCert;
    Cpkey m_operatorKey, m_terminalKey;
    ConnectionIds m_ids;
    int m_raFlags = -1;
    QString m_operIdent, m_operName, m_vspaceName, m_raName;
    QString m_host;
    int m_port = 0;
    // Personalization token.
    QString m_workPkcs11, m_workReader;
    int m_workSlot = -1, m_workSlotUsed = -1;
    pkcs11_t* m_workToken = nullptr;
    std::mutex m_workMutex;
    bool m_oneToken = false;
    CPinCache m_pins;
    std::unique_ptr<PromptContexts> m_prompts;
    int m_reconnectAttempts = 0;
    // One reconnect at a time for all threads.
    std::recursive_mutex m_linkMutex;
    std::shared_ptr<CRovDictionaries> m_dicts;
    std::shared_ptr<CRovCaches> m_caches;
    // Threads.
    std::thread m_sessionThread, m_monitorThread, m_indicatorThread;
    std::atomic<bool> m_sessionDone{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_monitorStop = false, m_indicatorStop = false;
    int m_monitorPeriodMs = 1000;
    int m_reconnectDelayMs = 1000;
    bool m_opened = false;
};
