// tarnel-demo-profile: writes the connection profiles of the local demo
// server into the user's registry (key files of the demo operator, and of
// each other demo account when the demo server's credentials are given), and
// gives the user the demo's templates and a print program for envelopes.
#include "core/Registry.h"
#include "core/ResString.h"
#include "resources/string_ids.h"
#include "testpki/testpki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace {

struct Key : CRegistry {
    explicit Key(const QString& path)
    {
        SetRoot(win::HKEY_CURRENT_USER);
        SetBasePath(path);
    }
};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

const QString kOptions = QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options");

// A folder of the user's own (made owner-only when new).
bool OwnFolder(const QString& path)
{
    if (QDir(path).exists())
        return true;
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Copies the demo's templates of each kind into the folder the options name
// for it (the program's default when none is set); a file the user already
// has there is kept as it is.
bool SeedTemplates(const QString& from, CRegistry& options, const QString& base)
{
    bool ok = true;
    for (const QString& kind : QDir(from).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = options.ReadString(u"Templates", kind, base + QStringLiteral("/Templates/") + kind);
        if (!OwnFolder(folder))
            return false;
        const QDir source(QDir(from).filePath(kind));
        for (const QString& file : source.entryList(QDir::Files)) {
            const QString target = QDir(folder).filePath(file);
            if (!QFile::exists(target))
                ok = QFile::copy(source.filePath(file), target) && ok;
        }
    }
    return ok;
}

// Unless the user has one, a print program for PIN and password envelopes:
// the envelope is kept in an owner-only folder of the user's (numbered, the
// last under its own name), as on a printer's tray.
bool SeedEnvelopePrinter(CRegistry& options, const QString& base)
{
    if (!options.ReadString(u"PinPrinter", u"PrintProg", QString()).isEmpty())
        return true;
    const QString tray = base + QStringLiteral("/Envelopes");
    return OwnFolder(tray) &&
           options.WriteString(u"PinPrinter", u"PrintProg",
                               QStringLiteral("cp --backup=numbered -- %f \"") + tray + QStringLiteral("/koperta.txt\""));
}

struct Login {
    QString cert, key;
};

// The connection profile of the demo server, logging in with the account's
// key files and the terminal's; it trusts the test CA and, when given, the
// demo CA, which issues the accounts' certificates.
bool WriteProfile(const QString& name, const testpki::Pki& pki, int port, const Login& account, const QString& demoCa)
{
    Key reg(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Configuration\\") + name);
    bool ok = reg.WriteString(u"BRIX", u"Host", QStringLiteral("127.0.0.1"));
    ok = ok && reg.WriteDword(u"BRIX", u"Port", static_cast<uint32_t>(port));
    ok = ok && reg.WriteDword(u"BRIX", u"Timeout", 10);
    ok = ok && reg.WriteString(u"BRIX", u"CertFile", Q(pki.server_cert));
    ok = ok && reg.WriteString(u"CA", u"File", Q(pki.ca_cert));
    if (!demoCa.isEmpty())
        ok = ok && reg.WriteString(u"SSL", u"ExtFile0", demoCa);
    ok = ok && reg.WriteDword(u"BRIX", u"LoginMethod", 2);  // key and certificate files
    // The card HSM is the demo's SoftHSM2 module; no reader holds it, so no
    // personalization token is opened, and none is missing.
    ok = ok && reg.WriteString(u"HSM", u"WorkPkcs11", Q(pki.module));
    ok = ok && reg.WriteDword(u"HSM", u"HsmEnabled", 0);
    ok = ok && reg.WriteDword(u"P12", u"P12Enabled", 0);
    ok = ok && reg.WriteString(u"ID", u"AccountKeyId", account.key);
    ok = ok && reg.WriteString(u"ID", u"AccountCertId", account.cert);
    ok = ok && reg.WriteString(u"ID", u"TermKeyId", Q(pki.terminal_key));
    ok = ok && reg.WriteString(u"ID", u"TermCertId", Q(pki.terminal_cert));
    return ok;
}

// The demo accounts' credentials the demo server keeps in its folder, by
// name ("admin" for admin.pem and admin-key.pem); not the demo CA's own nor
// the key archive's.
std::map<QString, Login> DemoLogins(const QString& folder)
{
    std::map<QString, Login> logins;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*-key.pem")}, QDir::Files)) {
        const QString name = file.chopped(8);
        const QString cert = dir.filePath(name + QStringLiteral(".pem"));
        if (name != u"demo-ca" && name != u"key-archive" && QFileInfo::exists(cert))
            logins[name] = {cert, dir.filePath(file)};
    }
    return logins;
}

// The log viewer's settings for the demo's registers, which the demo
// server's log server signs with its certificate and whose keys it seals for
// the operator, whose key is on the test token: the token's module and slot
// (with the token's SOFTHSM2_CONF), the CA and the log server's certificate.
bool SeedLogViewer(const testpki::Pki& pki, const QString& credentials)
{
    setenv("SOFTHSM2_CONF", pki.softhsm_conf.c_str(), 1);
    const int slot = testpki::FindSlot(pki.module, pki.token_label);
    const QString logServer = QDir(credentials).filePath(QStringLiteral("registers/log-server.pem"));
    if (slot < 0 || !QFileInfo::exists(logServer))
        return false;
    Key viewer(QStringLiteral("Software\\") + LoadResString(IDS_LV_COMPANY_KEY).value_or(QString()) + u'\\'
               + LoadResString(IDS_LV_APP_TITLE).value_or(QString()));
    return viewer.WriteString(u"Settings", u"PKCS11LibPath", Q(pki.module))
           && viewer.WriteDword(u"Settings", u"SlotIndex", static_cast<uint32_t>(slot))
           && viewer.WriteString(u"Settings", u"CaCert", Q(pki.ca_cert))
           && viewer.WriteString(u"Settings", u"LogServerCert", logServer);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir, name = "Demo", credentials;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--pki")
            dir = argv[i + 1];
        else if (opt == "--port")
            port = std::atoi(argv[i + 1]);
        else if (opt == "--name")
            name = argv[i + 1];
        else if (opt == "--credentials")
            credentials = argv[i + 1];
    }
    if (dir.empty() || port <= 0 || port > 65535) {
        std::cerr << "usage: tarnel-demo-profile --pki DIR --port N [--name NAME] [--credentials DIR]\n"
                     "  --credentials DIR  the demo server's credentials folder: a profile NAME-ROLE for each\n"
                     "                     demo account beside the operator's NAME, trusting the demo CA, and\n"
                     "                     the log viewer's settings for the demo's registers\n";
        return 2;
    }
    const testpki::Pki pki = testpki::Describe(dir);
    QString demoCa;
    std::map<QString, Login> logins;
    if (!credentials.empty()) {
        demoCa = QDir(Q(credentials)).filePath(QStringLiteral("demo-ca.pem"));
        logins = DemoLogins(Q(credentials));
        if (!QFileInfo::exists(demoCa)) {
            std::cerr << "tarnel-demo-profile: no demo CA in " << credentials << "\n";
            return 1;
        }
    }
    bool ok = WriteProfile(Q(name), pki, port, {Q(pki.operator_cert), Q(pki.operator_key)}, demoCa);
    for (const auto& [role, login] : logins)
        ok = ok && WriteProfile(Q(name) + u'-' + role, pki, port, login, demoCa);
    if (!credentials.empty() && !SeedLogViewer(pki, Q(credentials))) {
        std::cerr << "tarnel-demo-profile: the log viewer's settings could not be written\n";
        return 1;
    }
    Key settings(QStringLiteral("Software\\Halvor\\Tarnel\\Settings"));
    ok = ok && settings.WriteString(u"", u"DefaultConfiguration", Q(name));
    // The program's own folders.
    const QString base =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/halvor/tarnel");
    Key options(kOptions);
    ok = ok && SeedTemplates(QStringLiteral(TARNEL_DEMO_TEMPLATES), options, base);
    ok = ok && SeedEnvelopePrinter(options, base);
    if (!ok) {
        std::cerr << "tarnel-demo-profile: the registry or the user's folders could not be written\n";
        return 1;
    }
    return 0;
}
