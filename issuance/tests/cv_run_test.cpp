// The CV certificate runs against the demo server, under a policy whose
// profile is a CV profile: a CV request made with the CV library, or its
// public key with the holder reference as the subject, comes back as a CV
// certificate of the demo CA for that key, written as the CV encoding; a
// request that cannot be read or that the server refuses is reported and
// nothing can be saved.
#include "CvTestKit.h"
#include "PolicyProfileData.h"
#include "RunTestKit.h"
#include "SessionFixture.h"
#include "ShotKit.h"

#include "issuance/DlgPersInfoCVReq.h"
#include "issuance/DlgPersInfoKeyCV.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/StatusLog.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include "kyp/attr.h"
#include "kyp/errors.h"
#include "kyp/oid.h"
#include "pexo/pexo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iostream>

using namespace sessiontest;
using issuance::CDlgPersInfoCVReq;
using issuance::P10RunOptions;
using issuance_test::kCvProfile;
using issuance_test::WaitFor;

namespace {

constexpr int kCvSaveAndPrint = 22627;

using issuance_test::Out;

class CvRun : public ServerTest {
protected:
    void SetUp() override
    {
        ResetDictionaries();
        std::filesystem::create_directory(scratch("data"));
        server = std::make_unique<Server>(scratch("server.db"), policy_data::SubjectProfileData(scratch("data"), kCvProfile));
        WriteProfile("cv", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("cv");
        key = scratch("holder.key");
        ASSERT_EQ(testpki::Openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", key}), 0);
        pub = scratch("holder.pub");
        ASSERT_EQ(testpki::Openssl({"pkey", "-in", key, "-pubout", "-out", pub}), 0);
        cvreq = scratch("holder.cvreq");
        ASSERT_TRUE(issuance_test::MakeCvRequest(key, "PLABCDE00001", cvreq));
        base = QString::fromStdString(scratch("out"));
        ASSERT_TRUE(QDir().mkpath(base));
    }

    P10RunOptions Options(const std::string& input, int sourceKind = 0) const
    {
        P10RunOptions o;
        o.policyName = QStringLiteral("Karty CV");
        o.policyId = 1;
        o.inputPath = QString::fromStdString(input);
        o.sourceKind = sourceKind;
        o.createDir = true;
        o.dirName = QStringLiteral("$(ClientDisplayName)");
        o.certName = QStringLiteral("cv_$(CertID)");
        o.savePem = o.saveDer = true;
        o.pemExt = QStringLiteral("cvcert");
        o.derExt = QStringLiteral("cvc");
        o.subscriberText = QStringLiteral("Jan Kowalski");
        return o;
    }

    // The builder of a public key: the holder reference as the subject.
    static void HolderBuilder(vocabulary::IdReqInterface& builder)
    {
        builder.m_iProfileKind = 2;
        builder.m_strCvcCommonName = QStringLiteral("PLABCDE00001");
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::string key, pub, cvreq;
    QString base;
};

QString Report(const issuance::CDlgPersInfoFrame& dlg)
{
    return dlg.ReportTexts().join(QLatin1Char('\n'));
}

TEST_F(CvRun, EachInputGivesACvCertificateOfTheKeyWrittenAsTheCvEncoding)
{
    struct Case {
        const char* name;
        int runKind, sourceKind;
        std::string input;
    };
    for (const Case& c : {Case{"request", 1, 0, cvreq}, Case{"key of a request", 0, 1, cvreq},
                          Case{"key file", 0, 2, pub}}) {
        SCOPED_TRACE(c.name);
        gui_test::StatusLog status;
        vocabulary::IdReqInterface builder;
        HolderBuilder(builder);
        CDlgPersInfoCVReq dlg(c.runKind, doc.get(), Options(c.input, c.sourceKind), &builder, nullptr);
        dlg.SetSubscriber(7, QStringLiteral("Jan Kowalski"));
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        ASSERT_EQ(dlg.Params().result, 0) << Report(dlg).toStdString();
        const int certId = dlg.Block().certId;
        ASSERT_GT(certId, 0);
        EXPECT_TRUE(Report(dlg).contains(FormatRes(IDS_CV_CERT_ISSUED, certId, dlg.Block().caseId)));
        // The run's own status texts: accepted, the reply read, its CV certificate taken.
        EXPECT_TRUE(status.ShownInOrder({IDS_REQUEST_ACCEPTED, IDS_CV_READING_REPLY, IDS_CV_TAKING_CERT}));
        const QString folder = base + QStringLiteral("/%1").arg(c.runKind * 10 + c.sourceKind);
        ASSERT_TRUE(QDir().mkpath(folder));
        gui::ctrl<QLineEdit>(&dlg, 22626)->setText(folder);
        auto* save = gui::ctrl<QPushButton>(&dlg, kCvSaveAndPrint);
        ASSERT_TRUE(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();

        const QDir out(folder + QStringLiteral("/Jan Kowalski"));
        const std::string first = out.filePath(QStringLiteral("cv_%1.cvcert").arg(certId)).toStdString();
        EXPECT_TRUE(Report(dlg).contains(FormatRes(IDS_CV_CERT_WRITTEN, QString::fromStdString(first))))
            << Report(dlg).toStdString();
        const std::string second = out.filePath(QStringLiteral("cv_%1.cvc").arg(certId)).toStdString();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(first))) << out.path().toStdString();
        EXPECT_EQ(policy_data::ReadAll(first), policy_data::ReadAll(second));
        // CV certificate, body, authority, public key, holder, dates, signature.
        const std::string parsed = Out({"asn1parse", "-inform", "DER", "-in", first});
        std::cout << c.name << ":\n" << parsed;
        size_t at = 0;
        for (const char* tag : {"appl [ 33 ]", "appl [ 78 ]", "appl [ 2 ]", "appl [ 73 ]", "appl [ 32 ]",
                                "appl [ 37 ]", "appl [ 36 ]", "appl [ 55 ]"}) {
            at = parsed.find(tag, at);
            ASSERT_NE(at, std::string::npos) << tag << "\n" << parsed;
        }
        // The holder's certificate, of the holder's key.
        cvcert_t* cert = nullptr;
        char chr[32] = {};
        ASSERT_EQ(cvcert_new_file(&cert, first.c_str()), 0);
        EXPECT_EQ(cvcert_get_chr(cert, chr, sizeof chr, nullptr), 0);
        cvcert_free(&cert);
        EXPECT_STREQ(chr, "PLABCDE00001");
        std::ofstream(scratch("held.der"), std::ios::binary) << issuance_test::CvCertKeyDer(first);
        EXPECT_EQ(Out({"pkey", "-pubin", "-inform", "DER", "-in", scratch("held.der"), "-text_pub", "-noout"}),
                  Out({"pkey", "-pubin", "-in", pub, "-text_pub", "-noout"}));
    }
    script.CheckDone();
}

// The CV request window prints the label and the documentation after a
// save and offers their reprints; the builder's template tags name the folder.
TEST_F(CvRun, TheLabelAndDocumentationArePrintedAndReprintedAfterASave)
{
    const QString log = QString::fromStdString(scratch("printed"));
    const auto document = [&](int kind, const char* name, const QByteArray& text) {
        issuance::DocumentPrint d;
        d.asked = true;
        d.kind = kind;
        QFile t(QString::fromStdString(scratch(name)));
        EXPECT_TRUE(t.open(QIODevice::WriteOnly) && t.write(text) == text.size());
        d.templatePath = t.fileName();
        d.outputFolder = base;
        d.filePattern = QStringLiteral("%i_$(GUID).txt");
        d.print = {QStringLiteral("/bin/sh"), QString(), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" >> \"$1\""),
                                                          QStringLiteral("%f"), log}, {}};
        return d;
    };
    P10RunOptions o = Options(cvreq);
    o.dirName = QStringLiteral("$(Karta)");
    o.label = document(issuance::kDocLabel, "etykieta.txt", "L=$(LabelID) $(OperType)\n");
    o.documentation = document(issuance::kDocDocumentation, "dokumentacja.txt", "D=$(DocID)\n");
    vocabulary::IdReqInterface builder;
    HolderBuilder(builder);
    builder.m_tags.SetRtfEscape(false);
    builder.m_tags.SetTag(QStringLiteral("$(Karta)"), QStringLiteral("karta-1"));
    CDlgPersInfoCVReq dlg(1, doc.get(), o, &builder, nullptr);
    dlg.SetSubscriber(7, QStringLiteral("Jan Kowalski"));
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_GT(dlg.Block().certId, 0) << Report(dlg).toStdString();
    auto* reprintLabel = gui::ctrl<QPushButton>(&dlg, 22620);
    auto* reprintDoc = gui::ctrl<QPushButton>(&dlg, 22621);
    EXPECT_NE(gui::ctrl<QPushButton>(&dlg, kCvSaveAndPrint)->text(), GetResString(IDS_RUN_SAVE_DATA));
    EXPECT_FALSE(reprintLabel->isEnabled());
    gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kCvSaveAndPrint), Qt::LeftButton);
    ASSERT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/karta-1")).isDir());
    EXPECT_TRUE(reprintLabel->isEnabled());
    EXPECT_TRUE(reprintDoc->isEnabled());
    const auto printed = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString label = QStringLiteral("L=$(LabelID) %1\n").arg(GetResString(IDS_RUN_OPER_P10));
    EXPECT_EQ(printed(), label + QStringLiteral("D=$(DocID)\n")) << Report(dlg).toStdString();
    EXPECT_TRUE(Report(dlg).contains(FormatRes(IDS_CV_LABEL_PRINT, QStringLiteral("etykieta.txt"))));
    QTest::mouseClick(reprintLabel, Qt::LeftButton);
    EXPECT_EQ(printed(), label + QStringLiteral("D=$(DocID)\n") + label);
    script.CheckDone();
}

// A certificate file whose name is invalid goes to the base folder under the
// default name; one whose folder is missing stays unwritten, and that is no
// save failure.
TEST_F(CvRun, OnlyAnInvalidFileNameFallsBackToTheDefaultName)
{
    struct Row {
        const char* what;
        QString name;
        bool defaulted;
    };
    for (const Row& row : {Row{"invalid name", QString(300, QLatin1Char('x')), true},
                           Row{"missing folder", QStringLiteral("brak/cv_$(CertID)"), false}}) {
        SCOPED_TRACE(row.what);
        P10RunOptions o = Options(cvreq);
        o.createDir = false;
        o.certName = row.name;
        o.saveDer = false;
        vocabulary::IdReqInterface builder;
        HolderBuilder(builder);
        CDlgPersInfoCVReq dlg(1, doc.get(), o, &builder, nullptr);
        dlg.SetSubscriber(7, QStringLiteral("Jan Kowalski"));
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        const int certId = dlg.Block().certId;
        ASSERT_GT(certId, 0) << Report(dlg).toStdString();
        const QString folder = base + QLatin1Char('/') + QString::fromUtf8(row.what);
        ASSERT_TRUE(QDir().mkpath(folder));
        gui::ctrl<QLineEdit>(&dlg, 22626)->setText(folder);
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kCvSaveAndPrint), Qt::LeftButton);
        EXPECT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();
        EXPECT_EQ(Report(dlg).contains(GetResString(IDS_CV_DEFAULT_FILE)), row.defaulted) << Report(dlg).toStdString();
        const QStringList written = QDir(folder).entryList(QDir::Files);
        EXPECT_EQ(written.size(), row.defaulted ? 1 : 0) << written.join(u' ').toStdString();
        if (row.defaulted && !written.isEmpty()) {
            EXPECT_TRUE(written[0].startsWith(QStringLiteral("%1_").arg(certId))) << written[0].toStdString();
        }
    }
    script.CheckDone();
}

// A reply that is no signed data ends the run with the run's own line,
// which names the content type found.
TEST_F(CvRun, AReplyOfTheWrongTypeIsReportedWithItsContentType)
{
    ASSERT_TRUE(issuance_test::AnswerCreateCertUnsigned(*server->gw, scratch.dir()));
    vocabulary::IdReqInterface builder;
    HolderBuilder(builder);
    CDlgPersInfoCVReq dlg(1, doc.get(), Options(cvreq), &builder, nullptr);
    dlg.SetSubscriber(7, QStringLiteral("Jan Kowalski"));
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_EQ(dlg.Params().result, carequest::kWrongReply);
    EXPECT_TRUE(Report(dlg).contains(FormatRes(IDS_CV_WRONG_P7_TYPE_LINE, static_cast<uint32_t>(KYP_OID_DATA))))
        << Report(dlg).toStdString();
    script.CheckDone();
}

// A subject directory attribute that the list does not take (it has no
// value) ends the public-key run with the run's line: its index and the code.
TEST_F(CvRun, ASubjectDirectoryAttributeThatCannotBeAddedEndsTheRun)
{
    vocabulary::IdReqInterface builder;
    HolderBuilder(builder);
    attrib_t* empty = nullptr;
    ASSERT_EQ(attrib_new(&empty, KYP_OID_DATE_OF_BIRTH), KYP_OK);
    builder.m_attributes.emplace_back(empty);
    CDlgPersInfoCVReq dlg(0, doc.get(), Options(pub, 2), &builder, nullptr);
    dlg.SetSubscriber(7, QStringLiteral("Jan Kowalski"));
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_EQ(dlg.Params().result, KYP_ERR_INVALID_ARG);
    EXPECT_TRUE(Report(dlg).contains(FormatRes(IDS_RUN_SDA_NOT_ADDED, 0, static_cast<uint32_t>(KYP_ERR_INVALID_ARG))))
        << Report(dlg).toStdString();
    EXPECT_EQ(server->gw->Calls("CreateCert"), 0);
    script.CheckDone();
}

TEST_F(CvRun, AnInputThatCannotBeReadOrARefusedRequestIsReportedAndNothingCanBeSaved)
{
    // A CV request whose self-signature does not hold.
    std::string bytes = policy_data::ReadAll(cvreq);
    bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
    const std::string forged = scratch("forged.cvreq");
    std::ofstream(forged, std::ios::binary) << bytes;
    const std::string p10 = scratch("plain.csr");
    ASSERT_EQ(testpki::Openssl({"req", "-new", "-key", key, "-subj", "/CN=Jan", "-outform", "DER", "-out", p10}), 0);
    struct Case {
        const char* name;
        int runKind, sourceKind;
        std::string input;
        QString line;
        QString box; // the message box the run shows first
    };
    // The server refuses with its reason, shown and reported.
    const QString reason = QStringLiteral("Podpis wniosku CV jest niepoprawny");
    const QString refusal = GetResString(IDS_CV_REJECTED).section(QStringLiteral("%X"), 0, 0);
    for (const Case& c : {Case{"no CV request", 1, 0, p10, GetResString(IDS_CV_REQUEST_NOT_READ).left(30), {}},
                          Case{"unknown input kind", 0, 9, pub, FormatRes(IDS_CV_KEY_NOT_READ, 0xFFFFFFFFu), {}},
                          Case{"refused", 1, 0, forged, refusal, reason}}) {
        SCOPED_TRACE(c.name);
        if (!c.box.isEmpty())
            script.MessageBox(IDOK, c.box);
        vocabulary::IdReqInterface builder;
        HolderBuilder(builder);
        CDlgPersInfoCVReq dlg(c.runKind, doc.get(), Options(c.input, c.sourceKind), &builder, nullptr);
        dlg.SetSubscriber(7, QStringLiteral("Jan Kowalski"));
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        EXPECT_NE(dlg.Params().result, 0);
        EXPECT_EQ(dlg.Block().certId, 0);
        EXPECT_TRUE(Report(dlg).contains(c.line)) << Report(dlg).toStdString();
        EXPECT_TRUE(Report(dlg).contains(GetResString(IDS_CV_ERRORS)));
        if (!c.box.isEmpty()) {
            EXPECT_TRUE(Report(dlg).contains(reason));
            EXPECT_TRUE(Report(dlg).contains(FormatRes(IDS_CV_CASE_REJECTED, dlg.Block().caseId)));
        }
        script.CheckDone();
        EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, kCvSaveAndPrint)->isEnabled());
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, IDOK), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    script.CheckDone();
}

// The key pair run: the private key encrypted under the run's random
// password in a file only its owner reads, the CV certificate of its public
// key, and the public key; the password is never in the report, only in the
// printed envelope, whose file is gone after; the label and the manual
// report line follow the save, without the password. The public key's name
// leaves the folder: it is written under the default name there instead.
// A second save writes the key file anew instead of adding to it.
TEST_F(CvRun, AKeyPairRunSavesTheEncryptedKeyTheCvCertificateOfItsPublicKeyAndThePublicKey)
{
    vocabulary::IdReqInterface builder;
    HolderBuilder(builder);
    issuance::KeyCvRunOptions o = issuance_test::KeyPairCvOptions();
    o.publicName = QStringLiteral("../pub_$(CertID).pem");
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        // The print stub appends the printed file's path and its contents.
        const QString args = base + QStringLiteral("/args_") + QString::fromUtf8(suffix);
        const QString printed = base + QStringLiteral("/printed_") + QString::fromUtf8(suffix);
        const issuance::PrintCommand stub{QStringLiteral("/bin/sh"), QStringLiteral("drukarka"),
                                          {QStringLiteral("-c"), QStringLiteral("echo \"$0\" >> \"$1\"; cat \"$0\" >> \"$2\""),
                                           QStringLiteral("%f"), args, printed},
                                          {}};
        const auto templ = [&](const char* name, const char* text) {
            const std::string path = scratch(std::string(name) + suffix);
            std::ofstream(path) << text;
            return QString::fromStdString(path);
        };
        o.envelopeTemplate = templ("koperta_", "PIN=$(PIN);CERT=$(CertID)\n");
        o.envelopePrint = stub;
        o.label.asked = true;
        o.label.templatePath = templ("etykieta_", "LABEL $(CertID) [$(PIN)] $(OperType)\n");
        o.label.outputFolder = base;
        o.label.filePattern = QStringLiteral("label_$(CertID).txt");
        o.label.print = stub;
        o.manualReport = true;
        o.reportsFolder = base + QLatin1Char('/') + QString::fromUtf8(suffix);
        o.reportFormat = QStringLiteral("$(CertID);$(PIN);$(ClientDisplayName)");
        issuance::CDlgPersInfoKeyCV dlg(doc.get(), 7, QStringLiteral("Jan Kowalski"), o, &builder, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        ASSERT_EQ(dlg.Params().result, 0) << Report(dlg).toStdString();
        const int certId = dlg.Block().certId;
        ASSERT_GT(certId, 0);
        const QString password = dlg.KeyPassword();
        ASSERT_EQ(password.size(), 20);
        const QString folder = base + QLatin1Char('/') + QString::fromUtf8(suffix);
        ASSERT_TRUE(QDir().mkpath(folder));
        gui::ctrl<QLineEdit>(&dlg, 22787)->setText(folder);
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22788), Qt::LeftButton);
        ASSERT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();
        Shot(dlg, (std::string("run_key_cv_") + suffix).c_str());
        EXPECT_FALSE(Report(dlg).contains(password));
        // Printed: the envelope with the password, then the label without it.
        const QString printedText = QString::fromUtf8(policy_data::ReadAll(printed.toStdString()));
        EXPECT_EQ(printedText, QStringLiteral("PIN=%1;CERT=%2\nLABEL %2 [] %3\n")
                                   .arg(password)
                                   .arg(certId)
                                   .arg(GetResString(IDS_KEYCERT_OPER_TYPE)));
        const QStringList printedFiles =
            QString::fromUtf8(policy_data::ReadAll(args.toStdString())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(printedFiles.size(), 2);
        EXPECT_FALSE(QFile::exists(printedFiles[0])) << printedFiles[0].toStdString();
        EXPECT_TRUE(gui::ctrl<QPushButton>(&dlg, 22791)->isEnabled());
        EXPECT_TRUE(gui::ctrl<QPushButton>(&dlg, 22789)->isEnabled());
        EXPECT_EQ(policy_data::ReadAll(folder.toStdString() + "/RaportManualny.txt"),
                  std::to_string(certId) + ";;Jan Kowalski\n");

        const QDir out(folder);
        const std::string keyFile = out.filePath(QStringLiteral("key_%1.pem").arg(certId)).toStdString();
        const std::string certFile = out.filePath(QStringLiteral("cv_%1.cvcert").arg(certId)).toStdString();
        EXPECT_FALSE(QFile::exists(base + QStringLiteral("/pub_%1.pem").arg(certId)));
        const QStringList defaults = out.entryList({QStringLiteral("%1_*.pem").arg(certId)}, QDir::Files);
        ASSERT_EQ(defaults.size(), 1) << Report(dlg).toStdString();
        const std::string pubFile = out.filePath(defaults[0]).toStdString();
        namespace fs = std::filesystem;
        ASSERT_TRUE(fs::exists(keyFile)) << Report(dlg).toStdString();
        EXPECT_EQ(fs::status(keyFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(policy_data::ReadAll(keyFile).rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----", 0), 0u);
        const std::string secret = scratch(std::string("pass_") + suffix);
        std::ofstream(secret) << password.toStdString();
        EXPECT_EQ(Out({"pkey", "-in", keyFile, "-passin", "file:" + secret, "-pubout"}), Out({"pkey", "-pubin", "-in", pubFile}));
        std::ofstream(scratch("wrong")) << "wrong";
        EXPECT_NE(testpki::Openssl({"pkey", "-in", keyFile, "-passin", "file:" + scratch("wrong"), "-noout"}), 0);
        // The CV certificate carries that public key.
        const std::string parsed = Out({"asn1parse", "-inform", "DER", "-in", certFile});
        EXPECT_NE(parsed.find("appl [ 33 ]"), std::string::npos) << parsed;
        std::ofstream(scratch("held_key.der"), std::ios::binary) << issuance_test::CvCertKeyDer(certFile);
        EXPECT_EQ(Out({"pkey", "-pubin", "-inform", "DER", "-in", scratch("held_key.der"), "-text_pub", "-noout"}),
                  Out({"pkey", "-pubin", "-in", pubFile, "-text_pub", "-noout"}));
        // Saved again: the files there are replaced once the operator says so.
        for (const std::string& there : {keyFile, certFile})
            script.MessageBox(IDYES, issuance_test::ReplaceQuestion(QString::fromStdString(there)));
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22788), Qt::LeftButton);
        script.CheckDone();
        ASSERT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();
        const std::string again = policy_data::ReadAll(keyFile);
        EXPECT_EQ(again.rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----"), 0u) << again;
    }
    gui::SetUiLanguage(kLangPolish);
    script.CheckDone();
}

// The names and base folder are kept from the last run: a file of an earlier
// run under them is replaced only when the operator says so, each on its
// own: the CV certificate of a request run in either encoding, and the key,
// the CV certificate and the public key of a key pair run.
TEST_F(CvRun, AnEarlierFileIsReplacedOnlyWhenTheOperatorSaysSo)
{
    const QString cvcert = base + QStringLiteral("/w12.cvcert"), cvc = base + QStringLiteral("/w12.cvc");
    const QString key = base + QStringLiteral("/w12-key.pem"), cert = base + QStringLiteral("/w12-cv.cvcert"),
                  pub = base + QStringLiteral("/w12-pub.pem");
    const struct {
        bool keyPair;
        QString there;
        uint32_t notWritten;
    } rows[] = {
        {false, cvcert, IDS_CV_CERT_WRITE_FAILED},
        {false, cvc, IDS_CV_CERT_WRITE_FAILED},
        {true, key, IDS_BATCH_KEY_NOT_SAVED},
        {true, cert, IDS_RUN_CERT_WRITE_FAILED},
        {true, pub, IDS_BATCH_PUBKEY_NOT_SAVED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.there.toStdString());
        for (const QString& path : {cvcert, cvc, key, cert, pub})
            QFile::remove(path);
        vocabulary::IdReqInterface builder;
        HolderBuilder(builder);
        std::unique_ptr<issuance::CDlgPersInfoFrame> dlg;
        QStringList all;
        if (row.keyPair) {
            issuance::KeyCvRunOptions o = issuance_test::KeyPairCvOptions();
            o.keyName = QStringLiteral("w12-key.pem");
            o.certName = QStringLiteral("w12-cv.cvcert");
            o.publicName = QStringLiteral("w12-pub.pem");
            o.envelopeTemplate = QString::fromStdString(scratch("koperta.txt"));
            std::ofstream(o.envelopeTemplate.toStdString()) << "PIN=$(PIN)\n";
            o.envelopePrint = {QStringLiteral("/bin/sh"), QStringLiteral("drukarka"), {QStringLiteral("-c"), QStringLiteral("true")}, {}};
            dlg = std::make_unique<issuance::CDlgPersInfoKeyCV>(doc.get(), 7, QStringLiteral("Jan Kowalski"), o, &builder,
                                                                nullptr);
            all = {key, cert, pub};
        } else {
            P10RunOptions o = Options(cvreq);
            o.createDir = false;
            o.certName = QStringLiteral("w12");
            auto request = std::make_unique<CDlgPersInfoCVReq>(1, doc.get(), o, &builder, nullptr);
            request->SetSubscriber(7, QStringLiteral("Jan Kowalski"));
            dlg = std::move(request);
            all = {cvcert, cvc};
        }
        dlg->show();
        ASSERT_TRUE(WaitFor([&] { return dlg->IsFinished(); }));
        ASSERT_EQ(dlg->Params().result, 0) << Report(*dlg).toStdString();
        gui::ctrl<QLineEdit>(dlg.get(), row.keyPair ? 22787 : 22626)->setText(base);
        issuance_test::ExpectReplacedOnlyOnYes(
            script, *dlg, gui::ctrl<QPushButton>(dlg.get(), row.keyPair ? 22788 : kCvSaveAndPrint), row.there,
            FormatRes(row.notWritten, QDir::toNativeSeparators(row.there), 0u, EEXIST), all);
        // The replaced CV certificate is this run's.
        const std::string parsed = Out({"asn1parse", "-inform", "DER", "-in", (row.keyPair ? cert : cvcert).toStdString()});
        EXPECT_NE(parsed.find("appl [ 33 ]"), std::string::npos) << parsed;
    }
    script.CheckDone();
}

// A link at an output's own name is not written through, wherever it points
// (also when the operator agrees to replace the file it leads to): its
// target keeps its contents and mode, the write is told as failed and the
// file goes under the default name.
TEST_F(CvRun, AKeyPairRunWritesNoOutputThroughALinkAtItsName)
{
    vocabulary::IdReqInterface builder;
    HolderBuilder(builder);
    issuance::CDlgPersInfoKeyCV dlg(doc.get(), 7, QStringLiteral("Jan Kowalski"), issuance_test::KeyPairCvOptions(),
                                    &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_EQ(dlg.Params().result, 0) << Report(dlg).toStdString();
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0);
    struct Row {
        const char* what;
        QString name;
        uint32_t failed;
        bool outside;
    };
    const Row rows[] = {
        {"key, to a file outside", QStringLiteral("key_%1.pem").arg(certId), IDS_BATCH_KEY_NOT_SAVED, true},
        {"key, to a file beside it", QStringLiteral("key_%1.pem").arg(certId), IDS_BATCH_KEY_NOT_SAVED, false},
        {"public key, to a file beside it", QStringLiteral("pub_%1.pem").arg(certId), IDS_BATCH_PUBKEY_NOT_SAVED, false},
    };
    namespace fs = std::filesystem;
    const auto kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = base + QStringLiteral("/links_%1").arg(++n);
        const QString elsewhere = base + QStringLiteral("/elsewhere_%1").arg(n);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const std::string target = ((row.outside ? elsewhere : folder) + QStringLiteral("/notes.txt")).toStdString();
        std::ofstream(target) << "notes\n";
        fs::permissions(target, kept);
        const QString link = folder + QLatin1Char('/') + row.name;
        fs::create_symlink(target, link.toStdString());
        gui::ctrl<QLineEdit>(&dlg, 22787)->setText(folder);
        // A link beside it leads to a file in the folder, which is asked about.
        if (!row.outside)
            script.MessageBox(IDYES, issuance_test::ReplaceQuestion(link));
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22788), Qt::LeftButton);
        script.CheckDone();
        EXPECT_EQ(policy_data::ReadAll(target), "notes\n");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, kept);
        EXPECT_TRUE(fs::is_symlink(link.toStdString()));
        EXPECT_TRUE(Report(dlg).contains(FormatRes(row.failed, QDir::toNativeSeparators(link), 0, 0)))
            << Report(dlg).toStdString();
        const QString suffix = QStringLiteral("%1_*.pem").arg(certId);
        EXPECT_EQ(QDir(folder).entryList({suffix}, QDir::Files).size(), 1) << Report(dlg).toStdString();
    }
    script.CheckDone();
}

// The run window after an issue, in Polish and English, for a person to look at.
TEST_F(CvRun, ShotsInBothLanguages)
{
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        CDlgPersInfoCVReq dlg(1, doc.get(), Options(cvreq), nullptr, nullptr);
        dlg.SetSubscriber(7, QStringLiteral("Jan Kowalski"));
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        Shot(dlg, (std::string("run_cv_") + suffix).c_str());
        dlg.Params().result = 1; // closes without the question
    }
    gui::SetUiLanguage(kLangPolish);
}

} // namespace
