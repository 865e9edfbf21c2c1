// Connection profiles and the connection: a profile in the registry turned
// into the client configuration record and the connection object, the
// connect and login with the choice of login method, and the close.
#pragma once

#include "brixlink/brixapi.h"

#include <QString>

#include <memory>
#include <optional>

namespace card_devices {
class IPcScApi;
}

inline constexpr int BRIX_LOGIN_LAST = 10;
inline constexpr int BRIX_LOGIN_CHOOSE = 11;
inline constexpr uint32_t kMinServerVersion = 0x50000;
// Results of the PIN and password prompts.
inline constexpr int kPromptCancelled = 9528;
inline constexpr int kPromptOtherMethod = 9565;
inline constexpr int kPromptFailed = 9473;
inline constexpr int kWrongPassword = 9508;
inline constexpr int kWrongPin = 9531;
// Reader, slot or token context failures of InitBrixClient.
inline constexpr int kProfileTokenFailure = 30;

// Registry path of the profiles, below either root.
QString ConfigurationKeyPath();
QString ProfileKeyPath(const QString& profileName);

// Whether the profile being opened is kept under the machine's root.
void SetMachineProfile(bool machine);
bool IsMachineProfile();

// The PC/SC service the profile's readers are looked up in (pcsc-lite
// unless a test installs another; null: pcsc-lite again).
void SetSessionPcScApi(std::shared_ptr<card_devices::IPcScApi> api);
std::shared_ptr<card_devices::IPcScApi> SessionPcScApi();

// Makes the configuration record and the connection object from the
// profile. On failure the record, when made, stays for FreeBrixClient and
// *api stays null; *result (optional) tells the reason code.
bool InitBrixClient(const QString& profileName, brixapi_conf_t** conf, brixapi_t** api, int* result = nullptr);

// The profile to open: DefaultConfiguration when it names one, else the
// first; nothing when the root holds no profile.
std::optional<QString> GetDefaultConfiguration(bool machine);

// Progress of the open (may be null).
class IConnectProgress {
public:
    virtual ~IConnectProgress() = default;
    virtual void Step() = 0;
    virtual void StatusText(const QString& text) = 0;
};

// Connects, checks the server version, logs in and opens the session;
// chooses the login method first when asked. errorText/errorCode say why
// it failed (errorCode 9528 or 9531: a message was shown already).
bool ConnectAndLogin(bool chooseMethod, IConnectProgress* progress, brixapi_t* api, uint32_t* userCtx,
                     uint32_t* sessCtx, QString* errorText, int* errorCode);
// Remembers the method of the last login in the user's copy of the profile.
bool SaveLastLoginMethod(const QString& profileName, brixapi_conf_t* conf, brixapi_t* api);
bool CopyConfigurationToUser(const QString& profileName);
// Session, then user, then the connection; results ignored.
bool CloseServerConnection(brixapi_t* api, uint32_t userCtx, uint32_t sessCtx);
bool FreeBrixClient(brixapi_conf_t** conf, brixapi_t** api);
bool OpenBrixSession(brixapi_t* api, uint32_t userCtx, uint32_t* sessCtx);
bool CloseBrixSession(brixapi_t* api, uint32_t userCtx, uint32_t sessCtx);

// Runs the login-method dialog: 1, 3, 11 ("Anuluj") or 0 when closed otherwise.
int RunLoginMethodDialog(bool tokenAllowed, bool p12Allowed);
