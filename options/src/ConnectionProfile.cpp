#include "options/ConnectionProfile.h"

#include "core/Registry.h"
#include "core/StrConv.h"

#include <algorithm>

namespace options {

namespace {

constexpr uint32_t kTextBytes = 1020;  // 510 characters
constexpr int kCleanedExtFiles = 20;

const QString kSaveFailed = QStringLiteral(u"Błąd zapisu konfiguracji.");
const QString kNoReader = QStringLiteral(u"Czytnik kart CHIP nie wybrany");
const QString kNoLabel = QStringLiteral(u"Identyfikator klucza i certyfikatu nie został określony");
const QString kNoLibrary = QStringLiteral(u"Brak biblioteki PKCS#11");

void ProfileKey(CRegistry& reg, const QString& name, bool machine)
{
    reg.SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
    reg.SetBasePath(CConnectionProfiles::ConfigurationPath() + u'\\' + name);
}

QString Text(const CRegistry& reg, QStringView subkey, QStringView name)
{
    return reg.ReadString(subkey, name, QString(), kTextBytes);
}

// Writes every value even after a failure; false when any failed.
struct Writer {
    CRegistry& reg;
    bool ok = true;
    void Text(QStringView subkey, QStringView name, const QString& value) { ok &= reg.WriteString(subkey, name, value); }
    void Number(QStringView subkey, QStringView name, uint32_t value) { ok &= reg.WriteDword(subkey, name, value); }
};

}  // namespace

ConnectionProfile ConnectionProfile::New()
{
    ConnectionProfile p;
    p.server.host = QStringLiteral("127.0.0.1");
    p.server.port = kDefaultPort;
    p.server.timeout = kDefaultTimeout;
    p.server.loginMethod = 1;
    // TLS 1.2 is the floor of the connection; forward-secret AEAD suites and
    // SHA-256 handshake signatures.
    p.tls.versions = QStringLiteral("tls1");
    p.tls.ciphers = QStringLiteral("ECDHE+AESGCM:ECDHE+CHACHA20");
    p.tls.digests = QStringLiteral("SHA256");
    p.token.accountLabel = QStringLiteral("TARNEL_ACCOUNT");
    p.token.termLabel = QStringLiteral("TARNEL_VTERM");
    return p;
}

QString CConnectionProfiles::ConfigurationPath()
{
    return QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Configuration");
}

std::vector<ProfileEntry> CConnectionProfiles::List()
{
    std::vector<ProfileEntry> list;
    for (const bool machine : {false, true}) {
        CRegistry reg;
        reg.SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
        reg.SetBasePath(ConfigurationPath());
        QString name;
        for (uint32_t i = 0; reg.EnumSubKey(u"", i, name); ++i) {
            const bool seen = std::any_of(list.begin(), list.end(), [&](const ProfileEntry& e) {
                return e.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!seen)
                list.push_back({name, machine});
        }
    }
    return list;
}

ConnectionProfile CConnectionProfiles::Load(const QString& name, bool machine)
{
    CRegistry reg;
    ProfileKey(reg, name, machine);
    ConnectionProfile p;
    ServerValues& s = p.server;
    // An absent address stays empty: the page then asks for one instead of
    // saving an address that reaches nothing.
    s.host = Text(reg, u"BRIX", u"Host");
    s.port = reg.ReadDword(u"BRIX", u"Port", kDefaultPort);
    s.timeout = reg.ReadDword(u"BRIX", u"Timeout", kDefaultTimeout);
    s.certFile = Text(reg, u"BRIX", u"CertFile");
    s.loginMethod = reg.ReadDword(u"BRIX", u"LoginMethod", 1);

    TlsValues& t = p.tls;
    t.caFile = Text(reg, u"CA", u"File");
    t.versions = Text(reg, u"SSL", u"Ver");
    t.ciphers = Text(reg, u"SSL", u"Cipher");
    t.digests = Text(reg, u"SSL", u"Digest");
    for (int i = 0;; ++i) {
        QString file = Text(reg, u"SSL", QStringLiteral("ExtFile%1").arg(i));
        if (file.isEmpty())
            break;
        t.extFiles.append(file);
    }

    TokenValues& k = p.token;
    k.hsmEnabled = reg.ReadDword(u"HSM", u"HsmEnabled", 1);
    k.accountLibrary = Text(reg, u"HSM", u"AccountPkcs11");
    k.accountReader = Text(reg, u"HSM", u"AccountReader");
    k.accountSlot = reg.ReadDword(u"HSM", u"AccountSlot", 0);
    k.accountLabel = Text(reg, u"ID", u"AccountCertId");
    k.termLibrary = Text(reg, u"HSM", u"TermPkcs11");
    k.termReader = Text(reg, u"HSM", u"TermReader");
    k.termSlot = reg.ReadDword(u"HSM", u"TermSlot", 0);
    k.termLabel = Text(reg, u"ID", u"TermCertId");
    k.workLibrary = Text(reg, u"HSM", u"WorkPkcs11");
    k.workReader = Text(reg, u"HSM", u"WorkReader");
    k.workSlot = reg.ReadDword(u"HSM", u"WorkSlot", 0);

    p.p12.enabled = reg.ReadDword(u"P12", u"P12Enabled", 1);
    p.p12.file = Text(reg, u"P12", u"P12File");
    return p;
}

std::optional<ProfileError> CConnectionProfiles::CheckHost(const QString& host)
{
    const bool digitsAndDots =
        std::all_of(host.begin(), host.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
    if (!digitsAndDots)
        return ProfileError{ProfileField::Host,
                            QStringLiteral(u"W numerze IP mogą występować wyłącznie cyfry i znak '.' (kropka).")};
    const QByteArray ascii = host.toLatin1();
    if (host.isEmpty() || !CStrConv(ascii.constData()).IsIpAddress())
        return ProfileError{ProfileField::Host, QStringLiteral(u"Numer IP jest niewłaściwy.")};
    return std::nullopt;
}

std::optional<ProfileError> CConnectionProfiles::ParseNumber(ProfileField field, const QString& text, uint32_t& value)
{
    const uint32_t low = field == ProfileField::Port ? 1 : 0;
    const uint32_t high = field == ProfileField::Port ? 65535 : 32767;
    bool ok = false;
    const qulonglong n = text.trimmed().toULongLong(&ok);
    if (!ok || n < low || n > high)
        return ProfileError{field, QStringLiteral(u"Wprowadź liczbę całkowitą z zakresu od %1 do %2.").arg(low).arg(high)};
    value = static_cast<uint32_t>(n);
    return std::nullopt;
}

std::optional<ProfileError> CConnectionProfiles::Check(const ConnectionProfile& p)
{
    if (auto e = CheckHost(p.server.host))
        return e;
    for (const auto& [field, number] : {std::pair{ProfileField::Port, p.server.port},
                                        std::pair{ProfileField::Timeout, p.server.timeout}}) {
        uint32_t parsed = 0;
        if (auto e = ParseNumber(field, QString::number(number), parsed))
            return e;
    }
    const bool offered = std::any_of(std::begin(kLoginMethods), std::end(kLoginMethods),
                                     [&](const LoginMethod& m) { return m.value == p.server.loginMethod; });
    if (!offered)
        return ProfileError{ProfileField::LoginMethod, QStringLiteral(u"Nie wybrano metody logowania")};

    const TokenValues& k = p.token;
    if (k.hsmEnabled == 1) {
        const std::pair<ProfileField, const QString*> required[] = {
            {ProfileField::AccountReader, &k.accountReader}, {ProfileField::AccountLabel, &k.accountLabel},
            {ProfileField::AccountLibrary, &k.accountLibrary}, {ProfileField::TermReader, &k.termReader},
            {ProfileField::TermLabel, &k.termLabel}, {ProfileField::TermLibrary, &k.termLibrary},
            {ProfileField::WorkReader, &k.workReader}, {ProfileField::WorkLibrary, &k.workLibrary}};
        for (const auto& [field, text] : required) {
            if (!text->isEmpty())
                continue;
            const bool reader = field == ProfileField::AccountReader || field == ProfileField::TermReader ||
                                field == ProfileField::WorkReader;
            const bool label = field == ProfileField::AccountLabel || field == ProfileField::TermLabel;
            return ProfileError{field, reader ? kNoReader : label ? kNoLabel : kNoLibrary};
        }
    }
    if (p.p12.enabled == 1 && p.p12.file.isEmpty())
        return ProfileError{ProfileField::P12File, QStringLiteral(u"Brak pliku PKCS#12")};
    if (k.hsmEnabled != 1 && p.p12.enabled != 1)
        return ProfileError{ProfileField::LoginAllowed, kSaveFailed};
    return std::nullopt;
}

std::optional<ProfileError> CConnectionProfiles::Save(const QString& name, const ConnectionProfile& p,
                                                      bool makeDefault)
{
    if (name.isEmpty())
        return ProfileError{ProfileField::Name, QString()};
    if (auto e = Check(p))
        return e;
    CRegistry reg;
    ProfileKey(reg, name, false);
    Writer w{reg};
    const ServerValues& s = p.server;
    w.Text(u"BRIX", u"Host", s.host);
    w.Number(u"BRIX", u"Port", s.port);
    w.Number(u"BRIX", u"Timeout", s.timeout);
    w.Text(u"BRIX", u"CertFile", s.certFile);
    w.Number(u"BRIX", u"LoginMethod", s.loginMethod);

    const TlsValues& t = p.tls;
    w.Text(u"CA", u"File", t.caFile);
    w.Text(u"SSL", u"Ver", t.versions);
    w.Text(u"SSL", u"Cipher", t.ciphers);
    w.Text(u"SSL", u"Digest", t.digests);
    // Old list entries go, also those past the usual twenty, so that a
    // shorter list never runs on into stale ones.
    for (int i = 0;; ++i) {
        const QString value = QStringLiteral("ExtFile%1").arg(i);
        if (i >= kCleanedExtFiles && Text(reg, u"SSL", value).isEmpty())
            break;
        reg.DeleteValue(u"SSL", value);
    }
    for (int i = 0; i < t.extFiles.size() && w.ok; ++i)
        w.Text(u"SSL", QStringLiteral("ExtFile%1").arg(i), t.extFiles[i]);

    const TokenValues& k = p.token;
    w.Number(u"HSM", u"HsmEnabled", k.hsmEnabled);
    w.Text(u"HSM", u"AccountPkcs11", k.accountLibrary);
    w.Text(u"HSM", u"AccountReader", k.accountReader);
    w.Number(u"HSM", u"AccountSlot", k.accountSlot);
    w.Text(u"ID", u"AccountKeyId", k.accountLabel);
    w.Text(u"ID", u"AccountCertId", k.accountLabel);
    w.Text(u"HSM", u"TermPkcs11", k.termLibrary);
    w.Text(u"HSM", u"TermReader", k.termReader);
    w.Number(u"HSM", u"TermSlot", k.termSlot);
    w.Text(u"ID", u"TermKeyId", k.termLabel);
    w.Text(u"ID", u"TermCertId", k.termLabel);
    w.Text(u"HSM", u"WorkPkcs11", k.workLibrary);
    w.Text(u"HSM", u"WorkReader", k.workReader);
    w.Number(u"HSM", u"WorkSlot", k.workSlot);

    w.Number(u"P12", u"P12Enabled", p.p12.enabled);
    w.Text(u"P12", u"P12File", p.p12.file);

    if (makeDefault && w.ok) {
        CRegistry settings;
        settings.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings"));
        w.ok &= settings.WriteString(u"", u"DefaultConfiguration", name);
    }
    if (!w.ok)
        return ProfileError{ProfileField::Name, kSaveFailed};
    return std::nullopt;
}

std::optional<ProfileError> CConnectionProfiles::Create(const QString& name, const ConnectionProfile& p,
                                                        bool makeDefault)
{
    if (name.isEmpty())
        return ProfileError{ProfileField::Name, QString()};
    if (auto e = Check(p))
        return e;
    for (const ProfileEntry& e : List()) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return ProfileError{ProfileField::Name, QStringLiteral(u"Konfiguracja o takiej nazwie już istnieje.")};
    }
    CRegistry reg;
    reg.SetBasePath(ConfigurationPath());
    if (!reg.CreateKey(name))
        return ProfileError{ProfileField::Name, QStringLiteral(u"Błąd utworzenia klucza rejestru z konfiguracją.")};
    return Save(name, p, makeDefault);
}

bool CConnectionProfiles::Delete(const QString& name)
{
    if (name.isEmpty())
        return false;
    CRegistry reg;
    reg.SetBasePath(ConfigurationPath());
    QString found;
    bool exists = false;
    for (uint32_t i = 0; reg.EnumSubKey(u"", i, found); ++i)
        exists |= found.compare(name, Qt::CaseInsensitive) == 0;
    return exists && reg.DeleteKey(name);
}

}  // namespace options
