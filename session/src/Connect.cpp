/*
 * Takes a stored profile to an open server session and closes it down again. InitBrixClient fills
 * the library's configuration from the profile, finds the token slots and creates the client;
 * ConnectAndLogin then settles the login method, connects, logs the user in and opens the session.
 * SaveLastLoginMethod can afterwards store the method that connected. CloseServerConnection ends
 * session, login and connection, and FreeBrixClient releases the client and its configuration. The
 * machine profile flag and the PC/SC interface are shared by the whole process, the first as an
 * atomic, the second behind a mutex.
 */
#include "session/Connect.h"

#include "session/DlgLoginMethod.h"
#include "session/ProfileReader.h"
#include "SessionLog.h"

#include "card_devices/PcSc.h"
#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/RovException.h"
#include "kyp/errors.h"
#include "kyp/mem.h"
#include "kyp/pkcs11.h"
#include "kyp/pkcs12.h"
#include "kyp/x509.h"
#include "remote/BrixStats.h"
#include "resources/string_ids.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <utility>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

// True while the profile is read from the machine's registry root. SaveLastLoginMethod clears it
// once the user has a copy.
std::atomic<bool> g_machineProfile{false};
std::mutex g_pcscMutex;
std::shared_ptr<card_devices::IPcScApi> g_pcsc;

// Texts of a profile are read whole: paths may be long.
constexpr uint32_t kProfileTextBytes = 1u << 16;

// The copy comes from the library's allocator and outlives the temporary byte array. Texts that
// are no paths, such as the host, go through the file name encoding too.
char* Dup8(const QString& text)
{
    return kyp_rel_strdup(QFile::encodeName(text).constData());
}

void ProfileRegistry(CRegistry& reg, const QString& profileName, bool machine)
{
    reg.SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
    reg.SetBasePath(ProfileKeyPath(profileName));
}

// The computed slot of a token: the reader's first matched slot plus the offset; -1 when none.
int MatchReader(card_devices::CPcSc& pcsc, pkcs11_t* ctx, const QString& readerName, int offset, const char* what)
{
    std::unique_ptr<card_devices::CPcScReader> reader = pcsc.FindReaderByName(readerName);
    if (!reader) {
        SessionLog(QStringLiteral("InitBrixClient ptrReader%1 failed").arg(QLatin1String(what)));
        return -1;
    }
    auto module = card_devices::NewKypSlots(ctx);
    pcsc.MatchPkcs11Slots(module.get(), reader.get());
    // The reader was found, but no slot of this PKCS#11 library belongs to it.
    if (reader->GetFirstSlot() < 0) {
        SessionLog(QStringLiteral("InitBrixClient ptrReader%1->BaseSlotNum").arg(QLatin1String(what)));
        return -1;
    }
    // The stored slot number counts from the reader's first slot: with a first slot of 4 and an
    // offset of 1 the result is 5.
    return reader->GetFirstSlot() + offset;
}

// Step 5 of the profile: the slots of both tokens through their readers; 0 or 30.
int ComputeTokenSlots(brixapi_conf_t* c, const QString& accountReader, const QString& termReader)
{
    card_devices::CPcSc pcsc(SessionPcScApi());
    // The readers have to be listed before MatchReader can look one up by name.
    pcsc.EnumReaders();
    pcsc.ClearSlotMatches();
    pkcs11_t* ctx = nullptr;
    // Holds the address of ctx rather than its value, so it frees whichever context is current on
    // return, also after the switch to the terminal's library.
    struct Closer {
        pkcs11_t** p;
        ~Closer() { pkcs11_free(p); }
    } closer{&ctx};
    if (pkcs11_new(&ctx, 3, c->account.pkcs11_lib ? c->account.pkcs11_lib : "", 0) != 0) {
        SessionLog(QStringLiteral("InitBrixClient pkcs11.Create account failed"));
        return kProfileTokenFailure;
    }
    // slot keeps the offset from the profile, slot_num receives the computed slot.
    c->account.slot_num = MatchReader(pcsc, ctx, accountReader, c->account.slot, "Account");
    if (c->account.slot_num < 0)
        return kProfileTokenFailure;
    const char* term = c->terminal.pkcs11_lib ? c->terminal.pkcs11_lib : "";
    const char* account = c->account.pkcs11_lib ? c->account.pkcs11_lib : "";
    // Both tokens often share one library, and then the open context serves for both. Only a
    // different path closes it and loads the terminal's library. A missing path counts as an empty
    // string, as strcmp must not get a null pointer.
    if (std::strcmp(term, account) != 0) {
        pkcs11_free(&ctx);
        if (pkcs11_new(&ctx, 3, term, 0) != 0) {
            SessionLog(QStringLiteral("InitBrixClient pkcs11.Create term failed"));
            return kProfileTokenFailure;
        }
    }
    c->terminal.slot_num = MatchReader(pcsc, ctx, termReader, c->terminal.slot, "Term");
    return c->terminal.slot_num < 0 ? kProfileTokenFailure : 0;
}

// Sets only what the profile holds; slot_num is filled in later by InitBrixClient or
// ComputeTokenSlots.
void ReadToken(const session::StoredToken& stored, brixapi_token_conf_t& t)
{
    t.pkcs11_lib = Dup8(stored.library);
    t.slot = static_cast<int>(stored.slot);
    // The session's PIN cache hands the PIN out again while its rule allows;
    // a PIN the context kept itself would never expire.
    t.no_pin_cache = 1;
    t.pin_cb = nullptr;
    t.pin_cb_arg = nullptr;
    t.key_id = Dup8(stored.keyId);
    t.cert_id = Dup8(stored.certId);
}

void Status(IConnectProgress* progress, const QString& text)
{
    if (progress)
        progress->StatusText(text);
}

// The operator chooses the login method; false when he chose none.
bool ChooseInDialog(brixapi_conf_t* c)
{
    const int chosen = RunLoginMethodDialog(c->hsm_enabled == 1, c->p12_enabled == 1);
    if (chosen == BRIX_LOGIN_CHOOSE) {
        SessionLog(QStringLiteral("loginmethodDlg return FALSE(BRIX_LOGIN_CHOOSE)"));
        return false;
    }
    // login_method_used changes only for a valid answer; in the other cases it keeps its earlier
    // value.
    if (chosen >= 1 && chosen <= 3) {
        c->login_method_used = chosen;
        return true;
    }
    SessionLog(QStringLiteral("loginmethodDlg return FALSE(default)"));
    return false;
}

// The choice of the login method; false when none may be used.
bool ChooseMethod(brixapi_conf_t* c)
{
    // Ends after two passes at most: a pass that does not return sets login_method_used to
    // BRIX_LOGIN_CHOOSE, and the next pass then returns from one of the first two branches.
    for (;;) {
        const bool bothEnabled = c->hsm_enabled != 0 && c->p12_enabled != 0;
        // Nothing is asked where there is no choice: a single enabled method is taken at once, and
        // with none enabled the login cannot go on.
        if ((c->login_method == BRIX_LOGIN_CHOOSE || c->login_method_used == BRIX_LOGIN_CHOOSE) && !bothEnabled) {
            if (c->hsm_enabled)
                c->login_method_used = BRIXAPI_LOGIN_PKCS11;
            else if (c->p12_enabled)
                c->login_method_used = BRIXAPI_LOGIN_PKCS12;
            else {
                SessionLog(QStringLiteral("loginmethodChoose return FALSE"));
                return false;
            }
            return true;
        }
        // "Same as last time" without a recorded method also has to ask.
        if (c->login_method == BRIX_LOGIN_CHOOSE || c->login_method_used == BRIX_LOGIN_CHOOSE ||
            (c->login_method == BRIX_LOGIN_LAST && c->last_login_method == BRIX_LOGIN_CHOOSE)) {
            return ChooseInDialog(c);
        }
        if (c->login_method == BRIX_LOGIN_LAST) {
            // The last method is repeated only while it is still enabled. If it was PKCS#12 and
            // now only the token is enabled, the next pass takes PKCS#11 without a dialog.
            if ((c->last_login_method == BRIXAPI_LOGIN_PKCS11 && c->hsm_enabled) ||
                (c->last_login_method == BRIXAPI_LOGIN_PKCS12 && c->p12_enabled)) {
                c->login_method_used = c->last_login_method;
                return true;
            }
            c->login_method_used = BRIX_LOGIN_CHOOSE;
            continue;
        }
        // A method fixed by the profile is used as it stands, without a look at the enabled flags.
        if (c->login_method_used >= 1 && c->login_method_used <= 3)
            return true;
        c->login_method_used = BRIX_LOGIN_CHOOSE;
    }
}

QString LibraryText(int code)
{
    const char* text = brixapi_errstr(code);
    return text ? QString::fromUtf8(text) : QString();
}

// Whose certificate the login's trusted CA certificates refuse.
enum class Whose { User, Terminal, Server };

// Why the login's trusted CA certificates refuse the certificate; empty when
// they do not. The library gives one code whatever the reason.
QString Refusal(x509store_t* store, const x509cert_t* cert, Whose whose)
{
    // An empty result here means that nothing could be checked, not that the certificate was
    // accepted. FailureText treats both alike and goes on to the next certificate or to the
    // library's text.
    if (!store || !cert)
        return {};
    static constexpr std::pair<int, const char*> kReasons[] = {
        {KYP_CERT_UNKNOWN_ISSUER, QT_TRANSLATE_NOOP("Connect", "jego wystawcy nie ma wśród zaufanych certyfikatów CA")},
        {KYP_CERT_EXPIRED, QT_TRANSLATE_NOOP("Connect", "jego ważność minęła")},
        {KYP_CERT_NOT_YET_VALID, QT_TRANSLATE_NOOP("Connect", "nie jest jeszcze ważny")},
        {KYP_CERT_BAD_SIGNATURE, QT_TRANSLATE_NOOP("Connect", "jego podpis nie zgadza się z kluczem wystawcy")},
    };
    const int refusal = x509store_cert_refusal(store, cert);
    if (refusal == KYP_CERT_VALID)
        return {};
    // Used for a refusal that is not in the table.
    const char* reason = QT_TRANSLATE_NOOP("Connect", "nie przeszedł weryfikacji");
    for (const auto& [kind, text] : kReasons)
        if (kind == refusal)
            reason = text;
    // Indexed by the value of Whose, so the order here must follow that enum. The macro only marks
    // the texts; they are translated below.
    static constexpr const char* kWhose[] = {
        QT_TRANSLATE_NOOP("Connect", "Certyfikat użytkownika został odrzucony: %1"),
        QT_TRANSLATE_NOOP("Connect", "Certyfikat terminala został odrzucony: %1"),
        QT_TRANSLATE_NOOP("Connect", "Certyfikat serwera został odrzucony: %1"),
    };
    return QCoreApplication::translate("Connect", kWhose[static_cast<int>(whose)])
        .arg(QCoreApplication::translate("Connect", reason));
}

// The reason the store refuses the certificate the getter reads; empty when
// it cannot be read or is not refused.
QString OwnRefusal(brixapi_t* api, int (*get)(brixapi_t*, x509cert_t**), Whose whose)
{
    // The getter hands over a certificate that is freed here, whatever came of the check.
    x509cert_t* cert = nullptr;
    QString why;
    if (get(api, &cert) == BRIXAPI_OK)
        why = Refusal(api->store, cert, whose);
    x509cert_free(&cert);
    return why;
}

// The text of a failed connection or login: a refused certificate's reason
// where the library's code names none, else the library's text. A connection
// checks the server's certificate, then the terminal's, the TLS identity
// (the user's own in a PKCS#12 file); a login the user's, then the server's.
QString FailureText(brixapi_t* api, int code, bool login)
{
    QString why;
    // The upper 16 bits name the kind of error. The cast keeps the sign out of the shift: -65536
    // gives 0xFFFF, where a signed shift would give -1.
    if (!login && (static_cast<uint32_t>(code) >> 16) == KYP_ERR_CERT_VERIFY) {
        why = Refusal(api->store, api->server_cert, Whose::Server);
        if (why.isEmpty())
            why = OwnRefusal(api, brixapi_get_terminal_cert,
                             api->conf->login_method_used == BRIXAPI_LOGIN_PKCS12 ? Whose::User : Whose::Terminal);
    }
    // At login this one code stands for any refusal, so the actual reason is worked out from the
    // certificates.
    if (login && code == BRIXAPI_ERR_CERT_EXPIRED) {
        why = OwnRefusal(api, brixapi_get_user_cert, Whose::User);
        if (why.isEmpty())
            why = Refusal(api->store, api->server_cert, Whose::Server);
    }
    return why.isEmpty() ? LibraryText(code) : why;
}

} // namespace

QString ConfigurationKeyPath()
{
    return QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Configuration");
}

QString ProfileKeyPath(const QString& profileName)
{
    return ConfigurationKeyPath() + u'\\' + profileName;
}

void SetMachineProfile(bool machine)
{
    g_machineProfile = machine;
}

bool IsMachineProfile()
{
    return g_machineProfile;
}

void SetSessionPcScApi(std::shared_ptr<card_devices::IPcScApi> api)
{
    std::lock_guard lock(g_pcscMutex);
    g_pcsc = std::move(api);
}

// The lock covers the test and the creation, so two threads cannot each make a default interface.
// The caller gets its own shared pointer, which keeps the interface alive even if
// SetSessionPcScApi replaces it later.
std::shared_ptr<card_devices::IPcScApi> SessionPcScApi()
{
    std::lock_guard lock(g_pcscMutex);
    if (!g_pcsc)
        g_pcsc = card_devices::NewPcScLite();
    return g_pcsc;
}

// Returns true only with a result of 0; resultOut may be null. A failure after the configuration
// was created leaves it in *conf, so the caller still has to call FreeBrixClient.
bool InitBrixClient(const QString& profileName, brixapi_conf_t** conf, brixapi_t** api, int* resultOut)
{
    SessionLog(QStringLiteral("InitBrixClient"));
    const session::StoredProfile stored = session::ReadStoredProfile(profileName, IsMachineProfile());
    if (brixapi_conf_new(conf) != 0) {
        SessionLog(QStringLiteral("InitBrixClient failed: brixapi_conf_new"));
        if (resultOut)
            *resultOut = BRIXAPI_ERR_MEMORY;
        return false;
    }
    brixapi_conf_t* c = *conf;
    c->host = Dup8(stored.host);
    c->port = static_cast<int>(stored.port);
    c->timeout = static_cast<int>(stored.timeout);
    c->ca_file = Dup8(stored.caFile);
    c->server_cert_file = Dup8(stored.certFile);
    c->login_method = static_cast<int>(stored.loginMethod);
    c->last_login_method = static_cast<int>(stored.lastLoginMethod);
    c->server_verify = 1;
    c->ssl_options = stored.AllowsTls1() ? KYP_SSL_OPT_TLS1 : 0;
    c->cipher_list = Dup8(stored.ciphers);
    c->digest = Dup8(stored.UsableDigests());
    // login_method keeps the setting of the profile, login_method_used is the working value that
    // ChooseMethod changes.
    c->login_method_used = c->login_method;
    // hsmEnable and hsmEnabled are two separate values of the profile: a 0 in the first forces
    // login by files, the second only says whether the token may be chosen.
    if (stored.hsmEnable == 0)
        c->login_method = c->login_method_used = BRIXAPI_LOGIN_FILES;
    c->hsm_enabled = static_cast<int>(stored.hsmEnabled);
    c->p12_enabled = static_cast<int>(stored.p12Enabled);
    ReadToken(stored.account, c->account);
    ReadToken(stored.terminal, c->terminal);
    const QString& accountReader = stored.account.reader;
    const QString& termReader = stored.terminal.reader;
    c->p12_file = Dup8(stored.p12File);
    c->p12_password = nullptr;
    c->p12_password_cb = nullptr;

    const QStringList& extFiles = stored.extFiles;
    if (!extFiles.empty()) {
        c->ext_ca_files = static_cast<char**>(kyp_rel_new_mem(sizeof(char*) * extFiles.size()));
        // Leaves by exception, unlike the other failures; *conf is already set by then.
        if (!c->ext_ca_files)
            throw CMemoryException();
        c->ext_ca_count = static_cast<int>(extFiles.size());
        for (qsizetype i = 0; i < extFiles.size(); ++i)
            c->ext_ca_files[i] = Dup8(extFiles[i]);
    }
    c->mode = BRIXAPI_MODE_BLOCKING;

    int result = 0;
    // Without tokens no reader or PKCS#11 library is touched, and -1 marks both slots as unused.
    if (c->hsm_enabled == 0 || c->login_method == BRIXAPI_LOGIN_FILES) {
        c->account.slot_num = -1;
        c->terminal.slot_num = -1;
    } else {
        result = ComputeTokenSlots(c, accountReader, termReader);
    }
    if (result == 0 && c->p12_enabled != 0 && c->login_method != BRIXAPI_LOGIN_FILES) {
        p12pfx_free(&c->p12);
        p12pfx_new(&c->p12);
        // Tried with 1 first and with 2 only if that fails; the result of the second try then
        // decides.
        result = p12pfx_read_file(c->p12, 1, c->p12_file);
        if (result != 0)
            result = p12pfx_read_file(c->p12, 2, c->p12_file);
        if (result != 0)
            SessionLog(QStringLiteral("InitBrixClient p12pfx_read_file failed"));
    }
    // Reached with 0 only if every step above succeeded; otherwise *api is left as the caller
    // passed it.
    if (result == 0)
        result = brixapi_new_conf(api, c, 0);
    SessionLog(QStringLiteral("InitBrixClient res = %1").arg(result));
    if (resultOut)
        *resultOut = result;
    return result == 0;
}

// Returns the configured default if a subkey of that name exists, else the first subkey, and no
// value when there are none. With "B" wanted and only A and C present, the result is A.
std::optional<QString> GetDefaultConfiguration(bool machine)
{
    CRegistry reg;
    reg.SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings"));
    const QString wanted = reg.ReadString(u"", u"DefaultConfiguration", QString(), kProfileTextBytes);
    std::optional<QString> first;
    QString name;
    for (uint32_t i = 0; reg.EnumSubKey(u"Configuration", i, name); ++i) {
        // Remembered on the way, so one pass over the keys serves both outcomes.
        if (!first)
            first = name;
        if (!wanted.isEmpty() && name == wanted)
            return name;
    }
    return first;
}

// On success both contexts are set. errorText stays untouched when the client is missing or the
// operator picks no method, so false does not always come with a text. errorCode is nonzero only
// for a cancelled prompt or a wrong PIN or password.
bool ConnectAndLogin(bool chooseMethod, IConnectProgress* progress, brixapi_t* api, uint32_t* userCtx,
                     uint32_t* sessCtx, QString* errorText, int* errorCode)
{
    FoldBrixCallStats();
    *errorCode = 0;
    if (!api || !api->conf)
        return false;
    brixapi_conf_t* c = api->conf;
    if (progress)
        progress->Step();
    Status(progress, GetResString(IDS_CONNECTING));
    if (chooseMethod && !ChooseMethod(c))
        return false;
    // Repeats only when the operator asked for another method in the prompt and then picked one;
    // any other failure returns.
    for (;;) {
        const int rc = brixapi_connect(api);
        if (rc == 0)
            break;
        const int high = static_cast<int>(static_cast<uint32_t>(rc) >> 16);
        uint32_t message = 0;
        if (rc == kPromptCancelled) {
            *errorCode = kPromptCancelled;
            message = IDS_CONNECT_CANCELLED;
        } else if (high == kWrongPassword) {
            *errorCode = kWrongPin;
            // A wrong file password is reported as kWrongPin too, so a caller tests one code for
            // both methods.
            message = IDS_WRONG_P12_PASSWORD;
        } else if (high == kWrongPin) {
            *errorCode = kWrongPin;
            message = IDS_WRONG_PIN;
        } else if (rc == kPromptOtherMethod) {
            SessionLog(QStringLiteral("brixapi_connect return FALSE"));
            if (ChooseInDialog(c))
                continue;
            return false;
        }
        // The causes named above also get a message box; any other failure goes only to the status
        // line and errorText.
        if (message) {
            *errorText = GetResString(message);
            Status(progress, *errorText);
            AfxMessageBox(message, MB_OK);
        } else {
            SessionLog(QStringLiteral("brixapi_connect return FALSE"));
            *errorText = FailureText(api, rc, false);
            Status(progress, *errorText);
        }
        return false;
    }
    // Set as soon as the connection stands, so it holds even if the login below fails.
    c->last_login_method = c->login_method_used;
    // Checked before any login call. This return and a failed login leave the connection open;
    // CloseServerConnection with zero contexts closes it.
    if (api->server_version < kMinServerVersion) {
        *errorText = FormatRes(IDS_WRONG_SERVER_VERSION, api->server_version, kMinServerVersion);
        Status(progress, *errorText);
        return false;
    }
    if (progress)
        progress->Step();
    Status(progress, GetResString(IDS_LOGGING_IN));
    int rc = brixapi_login_user(api, userCtx);
    if (rc != 0) {
        *errorText = FailureText(api, rc, true);
        Status(progress, *errorText);
        return false;
    }
    if (progress)
        progress->Step();
    Status(progress, GetResString(IDS_OPENING_SESSION));
    rc = brixapi_open_session(api, *userCtx, (api->mode_flags & BRIXAPI_FLAG_POLLING) ? 1 : 0, sessCtx);
    if (rc != 0) {
        // The login succeeded but has no session to go with it, so it is taken back before the
        // error is reported.
        brixapi_logout_user(api, *userCtx);
        *errorText = LibraryText(rc);
        Status(progress, *errorText);
        return false;
    }
    Status(progress, GetResString(IDS_LOGGED_IN));
    SetBrixConnectTime(static_cast<int64_t>(std::time(nullptr)));
    return true;
}

bool CopyConfigurationToUser(const QString& profileName)
{
    CRegistry machine;
    machine.SetRoot(win::HKEY_LOCAL_MACHINE);
    CRegistry user;
    user.SetRoot(win::HKEY_CURRENT_USER);
    return machine.CopyKey(ConfigurationKeyPath(), user, profileName);
}

// Returns true in every case: a method that could not be stored does not stop the session.
bool SaveLastLoginMethod(const QString& profileName, brixapi_conf_t* conf, brixapi_t*)
{
    if (!conf)
        return true;
    // The value is stored in the user's key only, so a machine profile is copied there first. The
    // flag is cleared after the copy, and later reads then use the user's profile.
    if (IsMachineProfile()) {
        // A failed copy writes nothing to the user's key: a profile holding
        // only this value would open with the defaults next time.
        if (!CopyConfigurationToUser(profileName))
            return true;
        SetMachineProfile(false);
    }
    CRegistry reg;
    ProfileRegistry(reg, profileName, false);
    reg.WriteDword(u"BRIX", u"LastLoginMethod", static_cast<uint32_t>(conf->last_login_method));
    return true;
}

// Goes from the inside out, since closing the session needs the login and the logout needs the
// connection. A context of 0 was never opened and is skipped, which lets this follow a login that
// stopped halfway.
bool CloseServerConnection(brixapi_t* api, uint32_t userCtx, uint32_t sessCtx)
{
    if (!api)
        return true;
    if (userCtx && sessCtx)
        brixapi_close_session(api, userCtx, sessCtx);
    if (userCtx)
        brixapi_logout_user(api, userCtx);
    brixapi_close(api);
    return true;
}

// Accepts null pointers and pointers to null, so it can also follow an InitBrixClient that failed
// before the client existed.
bool FreeBrixClient(brixapi_conf_t** conf, brixapi_t** api)
{
    if (conf && *conf)
        brixapi_conf_free(conf);
    if (api && *api)
        brixapi_free(api);
    return true;
}

// Opens a session for a user who is already logged in, with the same polling choice as
// ConnectAndLogin. A missing client gives false.
bool OpenBrixSession(brixapi_t* api, uint32_t userCtx, uint32_t* sessCtx)
{
    if (!api)
        return false;
    return brixapi_open_session(api, userCtx, (api->mode_flags & BRIXAPI_FLAG_POLLING) ? 1 : 0, sessCtx) == 0;
}

// Ends only the session; login and connection stay. The result is true even when there was nothing
// to close.
bool CloseBrixSession(brixapi_t* api, uint32_t userCtx, uint32_t sessCtx)
{
    if (api && userCtx && sessCtx)
        brixapi_close_session(api, userCtx, sessCtx);
    return true;
}
