// The key pair run against the demo server: the key pair made for the
// certificate and the certificate the demo CA issues for it are saved as a
// PKCS#12 file that openssl opens with the generated password; the password
// reaches only the printed envelope, whose file is gone after printing.
#include "ContentKit.h"
#include "RunTestKit.h"
#include "SessionFixture.h"
#include "ShotKit.h"
#include "TokenLoginKit.h"

#include "issuance/DlgPersInfoKeyCert.h"
#include "requests/WrappedKey.h"

#include "core/KypDask.h"
#include "core/KypKey.h"
#include "dask/dask.h"
#include "kyp/formats.h"
#include "kyp/p7.h"
#include "kyp/pkey.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <filesystem>
#include <map>
#include <string>

using namespace sessiontest;
using namespace Qt::Literals::StringLiterals;
using issuance::CDlgPersInfoKeyCert;
using issuance::KeyCertRunOptions;
using issuance_test::WaitFor;

namespace {

constexpr int kKeyCertSaveAndPrint = 22788, kKeyCertFolderEdit = 22787, kClose = 22792;

using issuance_test::Out;

QByteArray ReadRunFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The request content of policy 2; a fatal failure when it does not check.
void FillRequest(vocabulary::IdReqInterface& b, CRovDoc* doc)
{
    const QString error = issuance_test::FillDemoContent(b, doc);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

class KeyCertRun : public OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        Fill(builder);
        if (HasFatalFailure())
            return;
        base = file("out");
        ASSERT_TRUE(QDir().mkpath(base));
    }

    void Fill(vocabulary::IdReqInterface& b) { FillRequest(b, doc.get()); }

    QString file(const char* name) { return QString::fromStdString(scratch(name)); }

    // Writes a template; the print stub appends each printed file's path
    // (its argument) to args and its contents to printed.
    QString Template(const char* name, const QByteArray& text)
    {
        QFile t(file(name));
        EXPECT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(text);
        return t.fileName();
    }
    issuance::PrintCommand Stub()
    {
        return {u"/bin/sh"_s, u"drukarka"_s,
                {u"-c"_s, u"echo \"$0 $1\" >> \"$2\"; cat \"$0\" >> \"$3\""_s, u"%f"_s, u"%p"_s, file("args.txt"),
                 file("printed.txt")},
                {}};
    }

    KeyCertRunOptions Options()
    {
        KeyCertRunOptions o;
        o.policyName = u"Demo"_s;
        o.policyId = 0;
        o.subscriberText = u"Jan Kowalski"_s;
        o.createDir = true;
        o.dirName = u"$(ClientDisplayName)"_s;
        o.p12Name = u"$(CertID).p12"_s;
        o.friendlyName = u"$(ClientDisplayName) $(CertID)"_s;
        o.passwordMode = 2;
        o.passwordType = 1;
        o.passwordLength = 8;
        o.addCerts = true;
        o.trustedNames = {u"CA"_s};
        o.trustedPaths = {QString::fromStdString(server->demo->CaCertFile())};
        o.envelopeTemplate = Template("koperta.txt", "PIN=$(PIN);CERT=$(CertID)\n");
        o.envelopePrint = Stub();
        return o;
    }

    void Save(CDlgPersInfoKeyCert& dlg)
    {
        gui::ctrl<QLineEdit>(&dlg, kKeyCertFolderEdit)->setText(base);
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kKeyCertSaveAndPrint), Qt::LeftButton);
    }

    vocabulary::IdReqInterface builder;
    QString base;
};

TEST_F(KeyCertRun, ThePkcs12OpensWithTheEnvelopesPasswordAndHoldsKeyCertificateChainAndName)
{
    KeyCertRunOptions o = Options();
    o.label.asked = true;
    o.label.templatePath = Template("etykieta.txt", "LABEL $(CertID) [$(PIN)]\n");
    o.label.copies = 2;
    o.label.outputFolder = file("labels");
    o.label.filePattern = u"label_%i_$(CertID).txt"_s;
    o.label.print = Stub();
    ASSERT_TRUE(QDir().mkpath(o.label.outputFolder));
    o.manualReport = true;
    o.reportsFolder = base;
    o.reportFormat = u"$(CertID);$(PIN);$(ClientDisplayName)"_s;
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan Kowalski"_s, o, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_EQ(dlg.Params().result, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0);
    // The reprints follow a save.
    auto* reprintEnvelope = gui::ctrl<QPushButton>(&dlg, 22791);
    auto* reprintLabel = gui::ctrl<QPushButton>(&dlg, 22789);
    EXPECT_FALSE(reprintEnvelope->isEnabled());
    EXPECT_FALSE(reprintLabel->isEnabled());
    Save(dlg);
    ASSERT_TRUE(dlg.ResultsSaved()) << dlg.ReportTexts().join(u'\n').toStdString();
    EXPECT_TRUE(reprintEnvelope->isEnabled());
    EXPECT_TRUE(reprintLabel->isEnabled());
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 22790)->isEnabled());

    // The envelope: the generated password, eight capital letters.
    const QString printed = QString::fromUtf8(ReadRunFile(file("printed.txt")));
    const QRegularExpressionMatch m =
        QRegularExpression(u"PIN=([A-Z]{8});CERT=%1\n"_s.arg(certId)).match(printed);
    ASSERT_TRUE(m.hasMatch()) << printed.toStdString();
    const std::string password = "pass:" + m.captured(1).toStdString();
    for (const QString& line : dlg.ReportTexts())
        EXPECT_FALSE(line.contains(m.captured(1))) << line.toStdString();
    // Printed: the envelope, then the label twice, without the password.
    const QStringList args = QString::fromUtf8(ReadRunFile(file("args.txt"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 3) << printed.toStdString();
    EXPECT_TRUE(args[0].endsWith(u" drukarka"_s));
    EXPECT_FALSE(QFile::exists(args[0].section(u' ', 0, 0))) << args[0].toStdString();
    EXPECT_EQ(printed.count(u"LABEL %1 []"_s.arg(certId)), 2) << printed.toStdString();
    // The label's files are their owner's alone, as every output of the run.
    const QDir labels(o.label.outputFolder);
    ASSERT_EQ(labels.entryList(QDir::Files).size(), 2);
    for (const QString& name : labels.entryList(QDir::Files))
        EXPECT_EQ(QFile::permissions(labels.filePath(name)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions())
            << name.toStdString();
    // The manual report's line, without the password.
    EXPECT_EQ(QString::fromUtf8(ReadRunFile(base + u"/RaportManualny.txt"_s)), u"%1;;Jan Kowalski\n"_s.arg(certId));

    const QString p12 = base + u"/Jan Kowalski/%1.p12"_s.arg(certId);
    ASSERT_TRUE(QFile::exists(p12)) << dlg.ReportTexts().join(u'\n').toStdString();
    EXPECT_EQ(QFile::permissions(p12) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const std::string path = p12.toStdString();
    const std::string info = Out({"pkcs12", "-info", "-in", path, "-passin", password, "-nokeys"});
    EXPECT_NE(info.find("friendlyName: Jan Kowalski " + std::to_string(certId)), std::string::npos) << info;
    EXPECT_EQ(Out({"pkcs12", "-in", path, "-passin", "pass:WRONGPWD", "-nokeys"}), "(failed)");
    // The chain: the CA's certificate beside the subscriber's.
    const std::string caSubject = Out({"x509", "-in", server->demo->CaCertFile(), "-noout", "-subject"});
    EXPECT_NE(info.find(caSubject.substr(caSubject.find('=') + 1, 20)), std::string::npos) << info;
    const std::string certPem = scratch("cert.pem"), keyPem = scratch("key.pem");
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", path, "-passin", password, "-clcerts", "-nokeys", "-out", certPem}), 0);
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", path, "-passin", password, "-nocerts", "-nodes", "-out", keyPem}), 0);
    EXPECT_EQ(Out({"x509", "-in", certPem, "-noout", "-pubkey"}), Out({"pkey", "-in", keyPem, "-pubout"}));
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), certPem}), 0);
    script.CheckDone();
}

TEST_F(KeyCertRun, AFailedSaveIsNoIssuePrintsNothingAndCloseAsks)
{
    KeyCertRunOptions o = Options();
    o.createDir = false;
    o.p12Name = u"taken.p12"_s;
    // Another subscriber's file is never overwritten nor merged.
    QFile other(base + u"/taken.p12"_s);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("other");
    other.close();
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, o, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_GT(dlg.Block().certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    script.MessageBox(IDNO, issuance_test::ReplaceQuestion(other.fileName()));
    Save(dlg);
    script.CheckDone();
    EXPECT_FALSE(dlg.ResultsSaved());
    EXPECT_EQ(ReadRunFile(other.fileName()), "other");
    EXPECT_FALSE(QFile::exists(file("printed.txt")));
    script.MessageBox(IDNO, GetResString(IDS_RUN_KEYS_NOT_SAVED));
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kClose), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    script.CheckDone();
    script.MessageBox(IDYES, GetResString(IDS_RUN_KEYS_NOT_SAVED));
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kClose), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    script.CheckDone();
}

// The names and base folder are kept from the last run: a file of an
// earlier run under them (the key, the certificate, the public key or the
// PKCS#12) is replaced only when the operator says so, each on its own; the
// file that replaces it is its owner's alone.
TEST_F(KeyCertRun, AnEarlierFileIsReplacedOnlyWhenTheOperatorSaysSo)
{
    const QString key = base + u"/w12.key"_s, cert = base + u"/w12.crt"_s, pub = base + u"/w12.pub"_s,
                  p12 = base + u"/w12.p12"_s;
    const struct {
        QString there;
        uint32_t notWritten;
    } rows[] = {{key, IDS_BATCH_KEY_NOT_SAVED},
                {cert, IDS_BATCH_CERT_NOT_SAVED},
                {pub, IDS_BATCH_PUBKEY_NOT_SAVED},
                {p12, IDS_BATCH_P12_NOT_SAVED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.there.toStdString());
        for (const QString& path : {key, cert, pub, p12})
            QFile::remove(path);
        KeyCertRunOptions o = Options();
        o.createDir = false;
        o.p12File = row.there == p12 ? 0 : 1;
        o.writePublicKey = true;
        o.keyName = u"w12.key"_s;
        o.certName = u"w12.crt"_s;
        o.pubName = u"w12.pub"_s;
        o.p12Name = u"w12.p12"_s;
        vocabulary::IdReqInterface request;
        const QString unfilled = issuance_test::FillDemoContent(request, doc.get());
        ASSERT_TRUE(unfilled.isEmpty()) << unfilled.toStdString();
        CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, o, &request, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        ASSERT_GT(dlg.Block().certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();
        gui::ctrl<QLineEdit>(&dlg, kKeyCertFolderEdit)->setText(base);
        issuance_test::ExpectReplacedOnlyOnYes(
            script, dlg, gui::ctrl<QPushButton>(&dlg, kKeyCertSaveAndPrint), row.there,
            FormatRes(row.notWritten, QDir::toNativeSeparators(row.there), 0u, EEXIST),
            o.p12File == 0 ? QStringList{p12} : QStringList{key, cert, pub});
        EXPECT_EQ(QFile::permissions(row.there) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::Permissions());
        if (o.p12File == 0)
            continue;
        const std::string certKey = Out({"x509", "-in", cert.toStdString(), "-noout", "-pubkey"});
        EXPECT_EQ(certKey, Out({"pkey", "-in", key.toStdString(), "-pubout"}));
        EXPECT_EQ(certKey, Out({"pkey", "-pubin", "-in", pub.toStdString()}));
    }
    script.CheckDone();
}

// Separate files: the private key owner-only, the certificate in DER and
// the public key, all of one key pair; no password, no envelope. A name
// that leaves the result folder is not written there but under the
// default name in the base folder.
TEST_F(KeyCertRun, SeparateFilesHoldOneKeyPairAndItsCertificate)
{
    KeyCertRunOptions o = Options();
    o.p12File = 1;
    o.certFormat = 1;
    o.writePublicKey = true;
    o.pubName = u"../$(CertID).pub"_s;
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, o, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    Save(dlg);
    ASSERT_TRUE(dlg.ResultsSaved()) << dlg.ReportTexts().join(u'\n').toStdString();
    const QString stem = base + u"/Jan/%1"_s.arg(certId);
    EXPECT_FALSE(QFile::exists(base + u"/%1.pub"_s.arg(certId)));
    const QStringList defaults = QDir(base).entryList({u"%1_*"_s.arg(certId)}, QDir::Files);
    ASSERT_EQ(defaults.size(), 1) << dlg.ReportTexts().join(u'\n').toStdString();
    const std::string key = (stem + u".key"_s).toStdString(), cert = (stem + u".crt"_s).toStdString(),
                      pub = QDir(base).filePath(defaults[0]).toStdString();
    EXPECT_EQ(QFile::permissions(QString::fromStdString(key)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const std::string certKey = Out({"x509", "-inform", "DER", "-in", cert, "-noout", "-pubkey"});
    EXPECT_EQ(certKey, Out({"pkey", "-in", key, "-pubout"}));
    EXPECT_EQ(certKey, Out({"pkey", "-pubin", "-in", pub}));
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 22791)->isEnabled());
    EXPECT_FALSE(QFile::exists(file("printed.txt")));
}

// Every entry below a folder, links as they stand: its path, type, mode and
// a file's contents or a link's target.
std::map<std::string, std::string> Entries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const fs::file_status st = e.symlink_status();
        std::string& what = entries[fs::relative(e.path(), folder).string()];
        what = std::to_string(int(st.type())) + " " + std::to_string(int(st.permissions())) + " ";
        if (fs::is_symlink(st))
            what += fs::read_symlink(e.path()).string();
        else if (fs::is_regular_file(st))
            what += ReadRunFile(QString::fromStdString(e.path().string())).toStdString();
    }
    return entries;
}

// Links in the base folder lead no output of a run out of it: a link below
// a missing folder of the folder pattern gives the default folder, links at
// the outputs' names (one dangling) the default file names, a default folder
// that is a link saves nothing, and a label and the manual report at a link
// are not written; outside (a folder whose name begins with the base A's),
// nothing changes. The base folder reached through the user's own link takes
// every file.
TEST_F(KeyCertRun, LinksInTheBaseFolderLeadNoOutputOutOfIt)
{
    const QString root = file("linki"), outside = root + u"/A-old"_s, labels = root + u"/labels"_s;
    const QString victim = outside + u"/victim"_s;
    for (const QString& folder : {outside, labels, root + u"/A"_s, root + u"/B/a/new/deeper"_s, root + u"/C-real"_s})
        ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ofiara");
    }
    ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
    for (const auto& [link, target] :
         {std::pair{u"/A/a"_s, outside}, std::pair{u"/B/a/new/deeper/final.cer"_s, victim},
          std::pair{u"/B/a/new/deeper/final.key"_s, outside + u"/nowy"_s}, std::pair{u"/C"_s, root + u"/C-real"_s},
          std::pair{u"/labels/etykieta.txt"_s, victim}, std::pair{u"/labels/RaportManualny.txt"_s, victim}})
        ASSERT_TRUE(QFile::link(target, root + link)) << link.toStdString();
    const auto before = Entries(outside.toStdString());

    KeyCertRunOptions o = Options();
    o.p12File = 1;
    o.dirName = u"a/new/deeper"_s;
    o.certName = u"final.cer"_s;
    o.keyName = u"final.key"_s;
    o.label.asked = true;
    o.label.templatePath = Template("etykieta-szablon.txt", "LABEL $(CertID)\n");
    o.label.outputFolder = labels;
    o.label.filePattern = u"etykieta.txt"_s;
    o.label.print = Stub();
    o.manualReport = true;
    o.reportsFolder = labels;
    o.reportFormat = u"$(CertID)"_s;
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, o, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();

    // In D the default folder's name is a link out of the base too.
    const QString defaultFolder = u"7_0_%1"_s.arg(certId);
    ASSERT_TRUE(QDir().mkpath(root + u"/D"_s));
    ASSERT_TRUE(QFile::link(outside, root + u"/D/a"_s));
    ASSERT_TRUE(QFile::link(outside, root + u"/D/"_s + defaultFolder));
    struct Row {
        const char* base;
        const char* cert; // below the base (%1: the default folder); empty: the default name; none: nothing
    };
    for (const Row& row :
         {Row{"A", "%1/final.cer"}, Row{"B", ""}, Row{"C", "a/new/deeper/final.cer"}, Row{"D", nullptr}}) {
        SCOPED_TRACE(row.base);
        base = root + u'/' + QString::fromLatin1(row.base);
        Save(dlg);
        const QString report = dlg.ReportTexts().join(u'\n');
        EXPECT_EQ(Entries(outside.toStdString()), before) << report.toStdString();
        if (!row.cert) {
            EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 2);
        } else if (*row.cert) {
            const QString cert = base + u'/' + QString::fromLatin1(row.cert).replace(u"%1"_s, defaultFolder);
            EXPECT_TRUE(QFileInfo(cert).isFile() && !QFileInfo(cert).isSymLink()) << report.toStdString();
        } else {
            EXPECT_EQ(QDir(base).entryList({u"%1_*"_s.arg(certId)}, QDir::Files).size(), 2) << report.toStdString();
        }
    }
    // The user's own link to the base stays one; what it leads to holds the files.
    EXPECT_TRUE(QFileInfo(root + u"/C"_s).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(root + u"/C-real/a/new/deeper/final.key"_s));
}

// A typed password: cancelling its prompt saves nothing; the PKCS#12 then
// opens with the password the operator typed, and no envelope is printed.
// The prompt's friendly name is the run's, not to be changed there, and may
// be empty.
TEST_F(KeyCertRun, ATypedPasswordProtectsThePkcs12)
{
    KeyCertRunOptions o = Options();
    o.passwordMode = 1;
    o.friendlyName.clear();
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, o, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    script.Dialog(u"CDlgInputP12Pass"_s, [](QDialog& d) {
        d.reject();
        return d.result();
    });
    Save(dlg);
    script.CheckDone();
    EXPECT_FALSE(dlg.ResultsSaved());
    EXPECT_TRUE(dlg.ReportTexts().join(u'\n').contains(GetResString(IDS_KEYCERT_PASSWORD_NOT_GIVEN)));
    const QString p12 = base + u"/Jan/%1.p12"_s.arg(certId);
    EXPECT_FALSE(QFile::exists(p12));

    script.Dialog(u"CDlgInputP12Pass"_s, [](QDialog& d) {
        EXPECT_FALSE(gui::ctrl<QLineEdit>(&d, 5303)->isEnabled());
        for (int id : {5301, 5302})
            gui::ctrl<QLineEdit>(&d, id)->setText(u"Tajne-Haslo-123"_s);
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
        return d.result();
    });
    Save(dlg);
    script.CheckDone();
    EXPECT_TRUE(dlg.ResultsSaved()) << dlg.ReportTexts().join(u'\n').toStdString();
    const std::string keyPem = scratch("typed.pem");
    EXPECT_EQ(testpki::Openssl({"pkcs12", "-in", p12.toStdString(), "-passin", "pass:Tajne-Haslo-123", "-nocerts",
                                "-nodes", "-out", keyPem}),
              0);
    // No name, no friendly-name attribute.
    const std::string info =
        Out({"pkcs12", "-info", "-in", p12.toStdString(), "-passin", "pass:Tajne-Haslo-123", "-nokeys"});
    EXPECT_NE(info.find("localKeyID"), std::string::npos) << info;
    EXPECT_EQ(info.find("friendlyName"), std::string::npos) << info;
    EXPECT_FALSE(QFile::exists(file("printed.txt")));
}

// A policy that archives keys, and the demo space has no key-archive
// certificate to give: no request goes out and the run ends as failed,
// without Abort.
TEST_F(KeyCertRun, AKeyThatCannotBeArchivedIsNotCertified)
{
    server->demo->WithoutKaCertificate();
    builder.m_bArchive = true;
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, Options(), &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_NE(dlg.Params().result, 0);
    EXPECT_EQ(dlg.Block().certId, 0);
    const QString report = dlg.ReportTexts().join(u'\n');
    EXPECT_TRUE(report.contains(GetResString(IDS_KA_CERT_NOT_FETCHED))) << report.toStdString();
    EXPECT_FALSE(report.contains(GetResString(IDS_RUN_SENDING))) << report.toStdString();
    EXPECT_TRUE(report.contains(GetResString(IDS_RUN_ERRORS))) << report.toStdString();
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, kKeyCertSaveAndPrint)->isEnabled());
    script.CheckDone();
}

// Under a policy that archives keys the CA gets the private key enveloped
// for the space's key-archive certificate and keeps it: the archive's key,
// and no other, opens it to the very key the PKCS#12 holds.
TEST_F(KeyCertRun, TheArchivedKeyIsTheSavedKeyForTheArchivesKeyOnly)
{
    builder.m_bArchive = true;
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, Options(), &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_EQ(dlg.Params().result, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0);
    Save(dlg);
    ASSERT_TRUE(dlg.ResultsSaved()) << dlg.ReportTexts().join(u'\n').toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(u"PIN=([A-Z]{8});"_s).match(QString::fromUtf8(ReadRunFile(file("printed.txt"))));
    ASSERT_TRUE(m.hasMatch());
    const std::string keyPem = scratch("saved-key.pem");
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", (base + u"/Jan/%1.p12"_s.arg(certId)).toStdString(), "-passin",
                                "pass:" + m.captured(1).toStdString(), "-nocerts", "-nodes", "-out", keyPem}),
              0);

    const std::string archived = server->demo->ArchivedKey(certId);
    ASSERT_FALSE(archived.empty());
    const std::string envelope = scratch("archived.der"), opened = scratch("opened.der");
    testpki::WriteBytes(envelope, testpki::Bytes(archived.begin(), archived.end()));
    EXPECT_NE(testpki::Openssl({"cms", "-decrypt", "-binary", "-inform", "DER", "-in", envelope, "-recip",
                                Pki().operator_cert, "-inkey", Pki().operator_key, "-out", scratch("other.der")}),
              0);
    ASSERT_EQ(testpki::Openssl({"cms", "-decrypt", "-binary", "-inform", "DER", "-in", envelope, "-recip",
                                server->demo->KaCertFile(), "-inkey", server->demo->KaKeyFile(), "-out", opened}),
              0);
    const std::string key = Out({"pkey", "-in", keyPem});
    EXPECT_NE(key, "(failed)");
    EXPECT_EQ(Out({"pkey", "-inform", "DER", "-in", opened}), key);
}

// The CA makes the pair: the request carries no public key, and the PKCS#12
// holds the CA's key, decrypted with the operator's, beside its certificate.
TEST_F(KeyCertRun, TheCasKeyPairIsSavedWithItsCertificate)
{
    KeyCertRunOptions o = Options();
    o.keySource = kKeyGenCa;
    // The CA makes the pair its policy's profile names.
    o.policyId = builder.m_iPolicyId;
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, o, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_EQ(dlg.Params().result, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0);
    EXPECT_TRUE(dlg.ReportTexts().join(u'\n').contains(GetResString(IDS_REQUEST_CA_KEYS).trimmed()));
    Save(dlg);
    ASSERT_TRUE(dlg.ResultsSaved()) << dlg.ReportTexts().join(u'\n').toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(u"PIN=([A-Z]{8});"_s).match(QString::fromUtf8(ReadRunFile(file("printed.txt"))));
    ASSERT_TRUE(m.hasMatch());
    const std::string password = "pass:" + m.captured(1).toStdString();
    const QString p12 = base + u"/Jan/%1.p12"_s.arg(certId);
    EXPECT_EQ(QFile::permissions(p12) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const std::string certPem = scratch("ca-cert.pem"), keyPem = scratch("ca-key.pem");
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12.toStdString(), "-passin", password, "-clcerts", "-nokeys", "-out",
                                certPem}),
              0);
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12.toStdString(), "-passin", password, "-nocerts", "-nodes", "-out",
                                keyPem}),
              0);
    EXPECT_EQ(Out({"x509", "-in", certPem, "-noout", "-pubkey"}), Out({"pkey", "-in", keyPem, "-pubout"}));
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), certPem}), 0);
}

// A response without the CA's key, or with one the operator cannot open, is
// no key at all.
TEST_F(KeyCertRun, AWrappedKeyIsTakenOnlyWhenTheOperatorCanOpenIt)
{
    // A key enveloped for the demo CA, not for the operator.
    const std::string plain = scratch("plain.der"), env = scratch("env.der");
    ASSERT_EQ(testpki::Openssl({"genpkey", "-algorithm", "RSA", "-outform", "DER", "-out", plain}), 0);
    ASSERT_EQ(testpki::Openssl({"cms", "-encrypt", "-binary", "-aes256", "-in", plain, "-outform", "DER", "-out", env,
                                server->demo->CaCertFile()}),
              0);
    const QByteArray foreign = ReadRunFile(QString::fromStdString(env));
    ASSERT_FALSE(foreign.isEmpty());
    struct Case {
        const char* name;
        QByteArray envelope;
        int expected;
    };
    for (const Case& c : {Case{"none", {}, requests::kWrappedKeyAbsent}, Case{"foreign", foreign, -1}}) {
        SCOPED_TRACE(c.name);
        Cdask_res res;
        res.Create();
        if (!c.envelope.isEmpty()) {
            p7cinfo_t* cinfo = nullptr;
            ASSERT_EQ(p7cinfo_new_mem(&cinfo, KYP_FORMAT_DER, c.envelope.constData(), uint32_t(c.envelope.size())), 0);
            ASSERT_EQ(dask_res_set_wrapped_key(res.GetHandle(), cinfo), 0);
        }
        KeyGenParams gen;
        gen.place = kKeyGenCa;
        gen.algorithm = kKeyAlgRsa;
        Cpkey key;
        ASSERT_TRUE(key.GenerateOnToken(gen));
        QStringList lines;
        const int rc = requests::TakeWrappedKey(*doc, [&](const QString& t) { lines << t; }, res, key);
        if (c.expected >= 0)
            EXPECT_EQ(rc, c.expected);
        else
            EXPECT_NE(rc, 0);
        EXPECT_EQ(pkey_get_rsa(key.GetHandle()), nullptr);
    }
}

// The run window after an issue, in Polish and English, for a person to look at.
TEST_F(KeyCertRun, ShotsInBothLanguages)
{
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        // Every run has a wizard pass and a request content of its own.
        vocabulary::IdReqInterface content;
        Fill(content);
        ASSERT_FALSE(HasFatalFailure());
        CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan Kowalski"_s, Options(), &content, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        Shot(dlg, (std::string("run_keycert_") + suffix).c_str());
        dlg.Params().result = 1; // closes without the question
    }
    gui::SetUiLanguage(kLangPolish);
}


// A session logged in with a token: the run makes the pair on the token,
// which asks its PIN, takes it out whole and leaves nothing on the token;
// the PKCS#12 holds that pair with the certificate the demo CA issued.
class KeyCertDevice : public issuance_test::TokenLoginTest {};

TEST_F(KeyCertDevice, TheKeyPairIsMadeOnTheSessionsTokenAndSavedWithItsCertificate)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string before = TokenObjects();
    vocabulary::IdReqInterface builder;
    ASSERT_NO_FATAL_FAILURE(FillRequest(builder, doc.get()));
    KeyCertRunOptions o;
    o.policyName = u"Demo"_s;
    o.subscriberText = u"Jan Kowalski"_s;
    o.friendlyName = u"$(ClientDisplayName)"_s;
    o.passwordMode = 1;
    prompts.Answer(1, Pki().user_pin);
    CDlgPersInfoKeyCert dlg(doc.get(), 7, u"Jan"_s, o, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const QString report = Report(dlg);
    EXPECT_EQ(prompts.asked.size(), 3u);
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(GetResString(IDS_KEY_IN_ROV_HSM).trimmed())) << report.toStdString();

    script.Dialog(u"CDlgInputP12Pass"_s, [](QDialog& d) {
        for (int id : {5301, 5302})
            gui::ctrl<QLineEdit>(&d, id)->setText(u"Tajne-Haslo-123"_s);
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
        return d.result();
    });
    gui::ctrl<QLineEdit>(&dlg, kKeyCertFolderEdit)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kKeyCertSaveAndPrint), Qt::LeftButton);
    script.CheckDone();
    ASSERT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();
    const std::string p12 = (base + u"/%1.p12"_s.arg(certId)).toStdString();
    const std::string certPem = scratch("cert.pem"), keyPem = scratch("key.pem"), pubDer = scratch("pub.der");
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", "pass:Tajne-Haslo-123", "-clcerts", "-nokeys", "-out",
                                certPem}),
              0);
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", "pass:Tajne-Haslo-123", "-nocerts", "-nodes", "-out",
                                keyPem}),
              0);
    EXPECT_EQ(Out({"x509", "-in", certPem, "-noout", "-pubkey"}), Out({"pkey", "-in", keyPem, "-pubout"}));
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), certPem}), 0);
    // The success line names the id the token gave the pair: its key identifier.
    ASSERT_EQ(testpki::Openssl({"pkey", "-in", keyPem, "-pubout", "-outform", "DER", "-out", pubDer}), 0);
    const QByteArray spki = ReadRunFile(QString::fromStdString(pubDer));
    const std::string keyId =
        testpki::KeyIdentifierHex(reinterpret_cast<const unsigned char*>(spki.constData()), size_t(spki.size()));
    ASSERT_FALSE(keyId.empty());
    EXPECT_TRUE(report.toLower().contains(u"hash id = 0x"_s + QString::fromStdString(keyId))) << report.toStdString();
    EXPECT_EQ(TokenObjects(), before);
}

} // namespace
