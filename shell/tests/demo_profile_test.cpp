// What tarnel-demo-profile gives the user beside the connection profile: the
// demo's envelope template in the user's template folder and a print
// program for envelopes, each only where the user has none of his own.
#include "core/Registry.h"
#include "testpki/testpki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
