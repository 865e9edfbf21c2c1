// A connection profile's registry values: the key named after the profile
// under Settings\Configuration, with the subkeys BRIX, CA, SSL, HSM, ID and
// P12. Profiles are listed and loaded from both roots; they are written under
// the user root only.
#pragma once

#include "session/ProfileReader.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace options {

// Values the session takes when a profile lacks them; a loaded profile shows
// them too, so that saving it does not change what the session does.
inline constexpr uint32_t kDefaultPort = session::kDefaultProfilePort;
inline constexpr uint32_t kDefaultTimeout = session::kDefaultProfileTimeout;

// Login methods offered on the server page, in this order: the text is the
// string-table text textId, or, without one, text in the translations.
struct LoginMethod {
    uint32_t value;
    uint32_t textId;
    const char* text;
};
inline constexpr LoginMethod kLoginMethods[] = {
    {1, 32621, nullptr},
    {2, 0, QT_TRANSLATE_NOOP("ConnectionProfile", "Pliki klucza i certyfikatu")},
    {3, 32622, nullptr},
    {10, 32623, nullptr},
    {11, 32624, nullptr}};
QString LoginMethodText(const LoginMethod& method);
// Key and certificate files: neither the card nor the PKCS#12 file is used.
inline constexpr uint32_t kLoginKeyFiles = 2;

struct ServerValues {
    QString host;
    uint32_t port = kDefaultPort;
    uint32_t timeout = kDefaultTimeout;
    QString certFile;
    uint32_t loginMethod = 1;
    bool operator==(const ServerValues&) const = default;
};

struct TlsValues {
    QString caFile;
    QString ciphers;
    QString digests;
    QString versions;
    QStringList extFiles;  // SSL\ExtFile0, ExtFile1, ...
    bool operator==(const TlsValues&) const = default;
};

struct TokenValues {
    uint32_t hsmEnabled = 1;
    QString accountReader;
    uint32_t accountSlot = 0;
    QString accountLabel;  // ID\AccountCertId, and ID\AccountKeyId unless accountKeyId holds it
    QString accountKeyId;  // a stored key id the label does not give (a key file); kept while the label stays
    QString accountLibrary;
    QString termReader;
    uint32_t termSlot = 0;
    QString termLabel;  // ID\TermCertId, and ID\TermKeyId unless termKeyId holds it
    QString termKeyId;
    QString termLibrary;
    QString workReader;
    uint32_t workSlot = 0;
    QString workLibrary;
    bool operator==(const TokenValues&) const = default;
};

struct P12Values {
    uint32_t enabled = 1;
    QString file;
    bool operator==(const P12Values&) const = default;
};

struct ConnectionProfile {
    ServerValues server;
    TlsValues tls;
    TokenValues token;
    P12Values p12;
    bool operator==(const ConnectionProfile&) const = default;

    // The values of a profile that has not been loaded yet.
    static ConnectionProfile New();
};

// Which field a refused value belongs to, for moving the focus there.
enum class ProfileField {
    Name, Host, Port, Timeout, LoginMethod, AccountReader, AccountLabel, AccountLibrary,
    TermReader, TermLabel, TermLibrary, WorkReader, WorkLibrary, P12File, LoginAllowed,
    CertFile, CaFile, ExtFile, Slot
};

struct ProfileError {
    ProfileField field;
    QString message;
};

struct ProfileEntry {
    QString name;
    bool machine = false;
};

class CConnectionProfiles {
public:
    static QString ConfigurationPath();  // Software\Halvor\Tarnel\Settings\Configuration

    // User profiles, then the machine profiles whose name no user profile has.
    static std::vector<ProfileEntry> List();
    // The profile's values under the given root; a missing value shows the
    // value the session would use.
    static ConnectionProfile Load(const QString& name, bool machine);

    // A text field holding an address, a port, a time-out or a slot, as the page
    // takes it; the error names the field and carries its message.
    static std::optional<ProfileError> CheckHost(const QString& host);
    static std::optional<ProfileError> ParseNumber(ProfileField field, const QString& text, uint32_t& value);
    // A login method the server page offers; 0 is none chosen.
    static std::optional<ProfileError> CheckLoginMethod(uint32_t method);
    // The PKCS#12 page's check.
    static std::optional<ProfileError> CheckP12(const P12Values& p12);
    // The card page's checks (with card login allowed).
    static std::optional<ProfileError> CheckToken(const TokenValues& token);
    // Every check of the four pages, in page order, before anything is written.
    static std::optional<ProfileError> Check(const ConnectionProfile& profile);

    // Checks, then writes every value under the user root (and
    // DefaultConfiguration when makeDefault). A refused value writes
    // nothing; a failed write gives "Błąd zapisu konfiguracji.".
    static std::optional<ProfileError> Save(const QString& name, const ConnectionProfile& profile, bool makeDefault);

    // Creates the user key of a profile whose name no listed profile has
    // (compared without regard to case), then saves it.
    static std::optional<ProfileError> Create(const QString& name, const ConnectionProfile& profile, bool makeDefault);
    // Deletes the user key of the profile with its subkeys.
    static bool Delete(const QString& name);
};

}  // namespace options
