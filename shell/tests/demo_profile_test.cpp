// What tarnel-demo-profile gives the user beside the connection profile: the
// demo's envelope template in the user's template folder and a print
// program for envelopes, each only where the user has none of his own.
#include "DemoProgram.h"

#include "core/Registry.h"
#include "gui/Language.h"
#include "log_viewer_core/check.h"
#include "log_viewer_core/log.h"
#include "session/Connect.h"
#include "testpki/testkit.h"
#include "testpki/testpki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "tarnel_paths.h"

namespace {

constexpr char16_t kOptions[] = u"Software\\Halvor\\Tarnel\\Settings\\Options";
const QString kTemplate = QStringLiteral("koperta-haslo.txt");

struct Options : CRegistry {
    Options()
    {
        SetRoot(win::HKEY_CURRENT_USER);
        SetBasePath(QString::fromUtf16(kOptions));
        DeleteKey(u"");
    }
    ~Options() { DeleteKey(u""); }
};

class DemoProfileTool : public ::testing::Test {
protected:
    QTemporaryDir home;
    Options options;
    CRegistry settings;
    QString defaultProfile;

    void SetUp() override
    {
        settings.SetRoot(win::HKEY_CURRENT_USER);
        settings.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings"));
        defaultProfile = settings.ReadString(u"", u"DefaultConfiguration", QString());
    }
    // The profile the tool wrote goes; the default is the one before.
    void TearDown() override
    {
        settings.DeleteKey(u"Configuration\\DemoSeed");
        settings.WriteString(u"", u"DefaultConfiguration", defaultProfile);
    }

    QString Data() const { return home.filePath(QStringLiteral("data/halvor/tarnel")); }
    // Runs the tool with the user's data folder in the temporary home.
    bool Run(std::string& error)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(TARNEL_DEMO_PROFILE),
                   {QStringLiteral("--pki"), QString::fromStdString(testpki::Shared().dir), QStringLiteral("--port"),
                    QStringLiteral("4502"), QStringLiteral("--name"), QStringLiteral("DemoSeed")});
        const bool ok = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        error = tool.readAllStandardError().toStdString();
        return ok;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// The mode's bits (Qt adds the current user's, which repeat the owner's).
constexpr int kOwnerGroupOther = 0x7077;

TEST_F(DemoProfileTool, GivesTheEnvelopeTemplateAndAPrintProgramThatKeepsTheEnvelopeOwnerOnly)
{
    ASSERT_TRUE(home.isValid());
    std::string error;
    ASSERT_TRUE(Run(error)) << error;
    const QString folder = Data() + QStringLiteral("/Templates/Pass");
    const QByteArray shipped = Read(QStringLiteral(TARNEL_DEMO_DATA_FILE).section(u'/', 0, -2) +
                                    QStringLiteral("/templates/Pass/") + kTemplate);
    ASSERT_TRUE(shipped.contains("$(PIN)"));
    EXPECT_EQ(Read(QDir(folder).filePath(kTemplate)), shipped);
    EXPECT_EQ(QFileInfo(folder).permissions() & kOwnerGroupOther, kOwnerOnly);

    // The print program takes the envelope file and keeps a copy only its
    // owner reads, a later one beside the earlier.
    const QString command = options.ReadString(u"PinPrinter", u"PrintProg", QString());
    QStringList words = QProcess::splitCommand(command);
    ASSERT_FALSE(words.isEmpty()) << command.toStdString();
    const QString tray = Data() + QStringLiteral("/Envelopes");
    EXPECT_EQ(QFileInfo(tray).permissions() & kOwnerGroupOther, kOwnerOnly);
    for (const char* text : {"Hasło: pierwsze", "Hasło: drugie"}) {
        const QString envelope = home.filePath(QStringLiteral("envelope.txt"));
        QFile f(envelope);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) > 0);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QStringList args = words.mid(1);
        args.replaceInStrings(QStringLiteral("%f"), envelope);
        QProcess print;
        print.start(words.front(), args);
        ASSERT_TRUE(print.waitForFinished(60000));
        EXPECT_EQ(print.exitCode(), 0) << print.readAllStandardError().toStdString();
        EXPECT_EQ(Read(tray + QStringLiteral("/koperta.txt")), QByteArray(text));
    }
    const QStringList kept = QDir(tray).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    for (const QString& file : kept)
        EXPECT_EQ(QFileInfo(QDir(tray).filePath(file)).permissions() & kOwnerGroupOther,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << file.toStdString();
}

// A template and a print program of the user's own stay as they are; the
// template folder the options name is the one seeded.
TEST_F(DemoProfileTool, KeepsWhatTheUserHas)
{
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("wzorce hasel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(options.WriteString(u"Templates", u"Pass", folder));
    ASSERT_TRUE(options.WriteString(u"PinPrinter", u"PrintProg", QStringLiteral("lp -d %p %f")));
    {
        QFile own(QDir(folder).filePath(kTemplate));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly) && own.write("moja koperta $(PIN)") > 0);
    }
    std::string error;
    ASSERT_TRUE(Run(error)) << error;
    EXPECT_EQ(Read(QDir(folder).filePath(kTemplate)), QByteArray("moja koperta $(PIN)"));
    EXPECT_EQ(options.ReadString(u"PinPrinter", u"PrintProg", QString()), QStringLiteral("lp -d %p %f"));
    EXPECT_FALSE(QFileInfo::exists(Data() + QStringLiteral("/Templates/Pass")));
}

// The demo server with the run command's profiles; what the profile tool
// gives the user's data folder goes to a folder of the test's.
struct DemoWithProfiles {
    DemoWithProfiles()
    {
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        started = home.isValid() && server.Start(error);
        qputenv("XDG_DATA_HOME", dataHome);
    }
    QTemporaryDir home;
    shelltest::DemoProgramServer server;
    std::string error;
    bool started = false;
};

// The README's set-up: a profile for each demo account (the operator's
// "Demo", every other "Demo-<name>"), each trusting the test CA and the demo
// CA that issues account certificates, each logging in to the demo server
// (the blocked account's is refused there); and the log viewer's settings for
// the demo's registers.
TEST(DemoProfiles, EachDemoAccountHasAProfileThatLogsIn)
{
    DemoWithProfiles demo;
    ASSERT_TRUE(demo.started) << demo.error;
    shelltest::DemoProgramServer& server = demo.server;
    int profiles = 0;
    for (const gateway_demo::Credential& c : server.demo.Credentials()) {
        if (c.account_type == 9)
            continue;  // the terminal's: every profile's terminal
        const QString name =
            c.name == "operator" ? QStringLiteral("Demo") : QStringLiteral("Demo-") + QString::fromStdString(c.name);
        SCOPED_TRACE(name.toStdString());
        ++profiles;
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(ProfileKeyPath(name));
        EXPECT_EQ(reg.ReadString(u"ID", u"AccountCertId", QString()), QString::fromStdString(c.cert));
        EXPECT_EQ(reg.ReadString(u"ID", u"AccountKeyId", QString()), QString::fromStdString(c.key));
        EXPECT_EQ(reg.ReadString(u"SSL", u"ExtFile0", QString()), QString::fromStdString(server.demo.CaCertFile()));
        brixapi_conf_t* conf = nullptr;
        brixapi_t* api = nullptr;
        ASSERT_TRUE(InitBrixClient(name, &conf, &api));
        uint32_t user = 0, sess = 0;
        QString text;
        int code = 0;
        EXPECT_EQ(ConnectAndLogin(false, nullptr, api, &user, &sess, &text, &code), c.name != "blocked")
            << text.toStdString() << " " << code;
        CloseServerConnection(api, user, sess);
        FreeBrixClient(&conf, &api);
    }
    EXPECT_GE(profiles, 11);
    CRegistry viewer;
    viewer.SetRoot(win::HKEY_CURRENT_USER);
    viewer.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel Log Viewer"));
    const testpki::Pki& pki = testpki::Shared();
    EXPECT_EQ(viewer.ReadString(u"Settings", u"PKCS11LibPath", QString()), QString::fromStdString(pki.module));
    EXPECT_NE(viewer.ReadDword(u"Settings", u"SlotIndex", 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(viewer.ReadString(u"Settings", u"CaCert", QString()), QString::fromStdString(pki.ca_cert));
    const QString logServer = viewer.ReadString(u"Settings", u"LogServerCert", QString());
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", pki.ca_cert, logServer.toStdString()}), 0);
    // With them the viewer opens the demo server's register: its key file
    // with the token's key, its records verified, its log server trusted.
    {
        const testpki::TokenCopy token(pki);
        pkcs11_t* ctx = sevrin::OpenToken(
            viewer.ReadString(u"Settings", u"PKCS11LibPath", QString()),
            static_cast<int>(viewer.ReadDword(u"Settings", u"SlotIndex", 0)),
            [](pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* len, void*) {
                const std::string& p = testpki::Shared().user_pin;
                if (p.size() > size)
                    return 1;
                std::copy(p.begin(), p.end(), pin);
                *len = static_cast<uint32_t>(p.size());
                return 0;
            },
            nullptr);
        ASSERT_NE(ctx, nullptr);
        const QString served = server.store.filePath(QStringLiteral("demo.db.logs/1/1/0000000001.log"));
        sevrin::TnLog log(served, sevrin::KeyFilePath(served));
        EXPECT_EQ(log.LoadSessionKey(ctx, sevrin::KeyLabel(QString())), 0);
        EXPECT_EQ(log.LoadRecordsVerified(), 0);
        ASSERT_NE(log.header(), nullptr);
        EXPECT_EQ(sevrin::CheckHeaderCertificate(*log.header(), QString::fromStdString(pki.ca_cert), logServer),
                  sevrin::CertCheck::Passed);
        pkcs11_free(&ctx);
    }
    viewer.DeleteKey(u"");
    CRegistry tarnel;
    tarnel.SetRoot(win::HKEY_CURRENT_USER);
    tarnel.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel"));
    tarnel.DeleteKey(u"");
}

// A profile value a case writes: a text, or a number (isNumber).
struct ProfileValue {
    const char16_t* section;
    const char16_t* name;
    std::string text;
    uint32_t number = 0;
    bool isNumber = false;
};

struct RefusalCase {
    const char* what;
    std::vector<ProfileValue> values;
    QString text;
    uint16_t lang = 0x0415;
};

// The PKCS#12 password of the cases' file.
constexpr char kP12Password[] = "stary-demo";

// A certificate the profile's trusted CAs refuse is told with its reason and
// whose it is, not with the library's one code for all ("Certyfikat jest
// nieważny"): the user's own of an unknown issuer or expired, at login; the
// terminal's, or the user's own in a PKCS#12 file (an operator's file of an
// earlier demo CA), at connect; the server's of an unknown issuer; in
// English too.
TEST(DemoProfiles, ARefusedCertificateIsToldWithItsReason)
{
    DemoWithProfiles demo;
    ASSERT_TRUE(demo.started) << demo.error;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    std::string error;
    const testpki::Pki& pki = testpki::Shared();
    const auto at = [&](const char* name) { return scratch.filePath(QString::fromUtf8(name)).toStdString(); };
    ASSERT_TRUE(testpki::IssueCertificate(pki, "Tarnel Obcy", 9901, true, at("own.pem"), at("own-key.pem"), &error))
        << error;
    // The test CA's certificate for the same key, valid for a day in 2020.
    std::ofstream(at("ca.cnf")) << "[ca]\ndefault_ca = d\n[d]\ndatabase = " << at("index.txt")
                                << "\nnew_certs_dir = " << scratch.path().toStdString()
                                << "\nserial = " << at("serial") << "\ndefault_md = sha256\npolicy = p\n[p]\ncommonName = supplied\n";
    std::ofstream(at("index.txt")).close();
    std::ofstream(at("serial")) << "2A01\n";
    ASSERT_EQ(testpki::Openssl({"req", "-new", "-key", at("own-key.pem"), "-subj", "/CN=Tarnel Wygasly", "-out",
                                at("req.pem")}),
              0);
    ASSERT_EQ(testpki::Openssl({"ca", "-batch", "-config", at("ca.cnf"), "-cert", pki.ca_cert, "-keyfile", pki.ca_key,
                                "-in", at("req.pem"), "-out", at("expired.pem"), "-startdate", "20200101000000Z",
                                "-enddate", "20200102000000Z", "-notext"}),
              0);
    // A PKCS#12 file whose terminal credential the profile's CAs did not issue.
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-export", "-in", at("own.pem"), "-inkey", at("own-key.pem"), "-name",
                                pki.terminal_label, "-passout", std::string("pass:") + kP12Password, "-out",
                                at("old.p12")}),
              0);
    const auto text = [](const char16_t* section, const char16_t* name, std::string value) {
        return ProfileValue{section, name, std::move(value)};
    };
    const auto number = [](const char16_t* section, const char16_t* name, uint32_t value) {
        return ProfileValue{section, name, {}, value, true};
    };
    const RefusalCase cases[] = {
        {"own of an unknown issuer",
         {text(u"ID", u"AccountCertId", at("own.pem")), text(u"ID", u"AccountKeyId", at("own-key.pem"))},
         QStringLiteral("Certyfikat użytkownika został odrzucony: jego wystawcy nie ma wśród zaufanych certyfikatów CA")},
        {"own expired",
         {text(u"ID", u"AccountCertId", at("expired.pem")), text(u"ID", u"AccountKeyId", at("own-key.pem"))},
         QStringLiteral("Certyfikat użytkownika został odrzucony: jego ważność minęła")},
        {"the terminal's of an unknown issuer",
         {text(u"ID", u"TermCertId", at("own.pem")), text(u"ID", u"TermKeyId", at("own-key.pem"))},
         QStringLiteral("Certyfikat terminala został odrzucony: jego wystawcy nie ma wśród zaufanych certyfikatów CA")},
        {"a PKCS#12 file of another CA",
         {number(u"BRIX", u"LoginMethod", BRIXAPI_LOGIN_PKCS12), number(u"P12", u"P12Enabled", 1),
          text(u"P12", u"P12File", at("old.p12"))},
         QStringLiteral("Certyfikat użytkownika został odrzucony: jego wystawcy nie ma wśród zaufanych certyfikatów CA")},
        {"server's of an unknown issuer", {text(u"BRIX", u"CertFile", pki.other_server_cert)},
         QStringLiteral("Certyfikat serwera został odrzucony: jego wystawcy nie ma wśród zaufanych certyfikatów CA")},
        {"own of an unknown issuer, in English",
         {text(u"ID", u"AccountCertId", at("own.pem")), text(u"ID", u"AccountKeyId", at("own-key.pem"))},
         QStringLiteral("The user's certificate was refused: its issuer is not among the trusted CA certificates"),
         0x0409},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(ProfileKeyPath(QStringLiteral("Demo")));
        std::vector<ProfileValue> before;
        for (const ProfileValue& v : c.values) {
            if (v.isNumber) {
                before.push_back({v.section, v.name, {}, reg.ReadDword(v.section, v.name, 0), true});
                ASSERT_TRUE(reg.WriteDword(v.section, v.name, v.number));
            } else {
                before.push_back({v.section, v.name, reg.ReadString(v.section, v.name, QString()).toStdString()});
                ASSERT_TRUE(reg.WriteString(v.section, v.name, QString::fromStdString(v.text)));
            }
        }
        brixapi_conf_t* conf = nullptr;
        brixapi_t* api = nullptr;
        ASSERT_TRUE(InitBrixClient(QStringLiteral("Demo"), &conf, &api));
        conf->p12_password_cb = [](char* buf, uint32_t* size, brixapi_conf_t*) {
            const uint32_t length = sizeof kP12Password - 1;
            if (*size < length)
                return 1;
            std::copy_n(kP12Password, length, buf);
            *size = length;
            return 0;
        };
        uint32_t user = 0, sess = 0;
        QString shown;
        int code = 0;
        ASSERT_TRUE(gui::SetUiLanguage(c.lang));
        EXPECT_FALSE(ConnectAndLogin(false, nullptr, api, &user, &sess, &shown, &code));
        gui::SetUiLanguage(0x0415);
        EXPECT_EQ(shown.toStdString(), c.text.toStdString());
        CloseServerConnection(api, user, sess);
        FreeBrixClient(&conf, &api);
        for (const ProfileValue& v : before) {
            if (v.isNumber)
                reg.WriteDword(v.section, v.name, v.number);
            else
                reg.WriteString(v.section, v.name, QString::fromStdString(v.text));
        }
    }
}

} // namespace
