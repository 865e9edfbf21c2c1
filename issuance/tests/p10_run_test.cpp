// The PKCS#10 run against the demo server: a request made by `openssl req`
// comes back as a certificate of the demo CA for the request's key, saved as
// PEM and DER; a request the server refuses is reported and nothing can be
// saved.
#include "ContentKit.h"
#include "RunTestKit.h"
#include "SessionFixture.h"
#include "ShotKit.h"

#include "issuance/DlgPersInfoP10.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/ResString.h"
#include "dask/dask.h"
#include "gateway_demo/DemoServer.h"
#include "gui/Language.h"
#include "gui/VersionInfo.h"
#include "gui_test/StatusLog.h"
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/oid.h"
#include "kyp/x509.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

using namespace sessiontest;
using issuance::CDlgPersInfoP10;
using issuance::P10RunOptions;
using issuance_test::WaitFor;

namespace {

constexpr int kP10SaveAndPrint = 22627;
constexpr int kUnknownPolicy = 987654;

class P10Run : public OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        csr = scratch("request.csr");
        ASSERT_EQ(testpki::Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch("request.key"),
                                    "-subj", "/CN=Jan Kowalski/O=Demo/C=PL", "-out", csr}),
                  0);
        base = QString::fromStdString(scratch("out"));
        ASSERT_TRUE(QDir().mkpath(base));
    }

    P10RunOptions Options(int policy) const
    {
        P10RunOptions o;
        o.policyName = QStringLiteral("Demo");
        o.policyId = policy;
        o.inputPath = QString::fromStdString(csr);
        o.createDir = true;
        o.dirName = QStringLiteral("$(ClientDisplayName)");
        o.certName = QStringLiteral("cert_$(CertID)");
        o.savePem = o.saveDer = true;
        o.subscriberText = QStringLiteral("Jan Kowalski");
        return o;
    }

    std::string csr;
    QString base;
};

using issuance_test::Out;

TEST_F(P10Run, TheIssuedCertificateIsSavedAsEqualPemAndDerForTheRequestsKeyAndVerifies)
{
    // A display name that climbs out of the base folder stays one folder below it.
    gui_test::StatusLog status;
    CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("../escaped"), Options(0), nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_EQ(dlg.Params().result, 0) << dlg.ReportTexts().join(QLatin1Char('\n')).toStdString();
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0);
    // The status bar follows the reply: accepted, read, its certificate taken.
    EXPECT_TRUE(status.ShownInOrder({IDS_REQUEST_ACCEPTED, IDS_RUN_READING_REPLY, IDS_RUN_TAKING_CERT}));
    EXPECT_TRUE(dlg.ReportTexts().join(QLatin1Char('\n')).contains(GetResString(IDS_RUN_SUCCEEDED)));
    auto* save = gui::ctrl<QPushButton>(&dlg, kP10SaveAndPrint);
    ASSERT_TRUE(save->isEnabled());
    gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(dlg.ResultsSaved());

    EXPECT_FALSE(QFile::exists(QString::fromStdString(scratch("escaped"))));
    const QStringList folders = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(folders[0].contains(QStringLiteral("escaped"))) << folders[0].toStdString();
    const QString folder = base + QLatin1Char('/') + folders[0];
    const std::string pem = (folder + QStringLiteral("/cert_%1.pem").arg(certId)).toStdString();
    const std::string der = (folder + QStringLiteral("/cert_%1.der").arg(certId)).toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pem))) << folder.toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(der)));
    EXPECT_EQ(Out({"x509", "-in", pem, "-outform", "DER"}), Out({"x509", "-inform", "DER", "-in", der, "-outform", "DER"}));
    EXPECT_EQ(Out({"x509", "-in", pem, "-pubkey", "-noout"}), Out({"req", "-in", csr, "-pubkey", "-noout"}));
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), pem}), 0);
    script.CheckDone();
}

TEST_F(P10Run, ARefusedRequestIsReportedAndNothingCanBeSaved)
{
    CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan Kowalski"), Options(kUnknownPolicy), nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_NE(dlg.Params().result, 0);
    EXPECT_EQ(dlg.Block().certId, 0);
    const QString report = dlg.ReportTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(QStringLiteral("Wniosek został odrzucony"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("brix_CreateCert")));
    EXPECT_TRUE(report.contains(GetResString(IDS_RUN_ERRORS)));
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, kP10SaveAndPrint)->isEnabled());
    // Close does not ask: there is nothing to lose.
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    script.CheckDone();
}

// What the server received and what it answered: the publication consent
// goes as the options give it, and a certificate that does not carry the
// request's key is refused and cannot be saved.
TEST_F(P10Run, TheConsentGoesAsGivenAndACertificateForAnotherKeyIsRefused)
{
    // The demo CA's own certificate stands for one issued to another key.
    const std::string caDer = scratch("ca.der");
    ASSERT_EQ(testpki::Openssl({"x509", "-in", server->demo->CaCertFile(), "-outform", "DER", "-out", caDer}), 0);
    QFile caFile(QString::fromStdString(caDer));
    ASSERT_TRUE(caFile.open(QIODevice::ReadOnly));
    const QByteArray foreign = caFile.readAll();
    const struct Row {
        const char* name;
        bool publish, foreignCert;
    } rows[] = {{"consent", true, false}, {"no consent", false, false}, {"another key", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> consent{-1};
        server->demo->SetRequestSeen([&](const std::string& function, const dask_req_st* req) {
            int32_t flag = -1;
            if (function == "CreateCert" && dask_req_get_int(req, DASK_F_PUBLISH_ACCEPT, &flag) == KYP_OK)
                consent = flag;
        });
        server->demo->SetResponseChange([&](const std::string& function, dask_res_st* res) {
            x509cert_t* cert = nullptr;
            if (function != "CreateCert" || !row.foreignCert || dask_res_get_cert(res, &cert) != KYP_OK)
                return;
            dask_res_unlink_cert(res);
            x509cert_free(&cert);
            if (x509cert_new_mem(&cert, KYP_FORMAT_DER, foreign.constData(), uint32_t(foreign.size())) == KYP_OK &&
                dask_res_set_cert(res, cert) != KYP_OK)
                x509cert_free(&cert);
        });
        P10RunOptions o = Options(0);
        o.publish = row.publish;
        CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan Kowalski"), o, nullptr, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        const std::string report = dlg.ReportTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(consent, row.publish ? 1 : 0);
        if (row.foreignCert) {
            EXPECT_NE(dlg.Params().result, 0) << report;
            EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, kP10SaveAndPrint)->isEnabled());
        } else {
            EXPECT_EQ(dlg.Params().result, 0) << report;
        }
        server->demo->SetRequestSeen(nullptr);
        server->demo->SetResponseChange(nullptr);
    }
}

TEST_F(P10Run, CloseAsksWhileTheCertificateIsNotSaved)
{
    CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan"), Options(0), nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    script.MessageBox(IDNO, GetResString(IDS_RUN_CERT_NOT_SAVED));
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, IDOK), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    script.CheckDone();
    script.MessageBox(IDYES, GetResString(IDS_RUN_CERT_NOT_SAVED));
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, IDOK), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    script.CheckDone();
}

// The certificate's name and base folder are kept from the last run: a file
// of an earlier run under them is replaced only when the operator says so,
// each file of the run on its own, from a request or from a public key.
TEST_F(P10Run, AnEarlierCertificateFileIsReplacedOnlyWhenTheOperatorSaysSo)
{
    P10RunOptions o = Options(0);
    o.createDir = false;
    o.certName = QStringLiteral("w12-p10");
    const QString pem = base + QStringLiteral("/w12-p10.pem"), der = base + QStringLiteral("/w12-p10.der");
    const struct {
        int runKind; // 1 from the request, 0 from its public key
        QString there;
    } rows[] = {{1, pem}, {1, der}, {0, pem}, {0, der}};
    for (const auto& row : rows) {
        const QString& there = row.there;
        SCOPED_TRACE(there.toStdString() + (row.runKind ? " from the request" : " from the public key"));
        for (const QString& path : {pem, der})
            QFile::remove(path);
        vocabulary::IdReqInterface builder;
        const QString unfilled = issuance_test::FillDemoContent(builder, doc.get());
        ASSERT_TRUE(unfilled.isEmpty()) << unfilled.toStdString();
        o.sourceKind = row.runKind ? 0 : 1;
        CDlgPersInfoP10 dlg(row.runKind, doc.get(), 7, QStringLiteral("Jan"), o, row.runKind ? nullptr : &builder,
                            nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        ASSERT_GT(dlg.Block().certId, 0) << dlg.ReportTexts().join(QLatin1Char('\n')).toStdString();
        gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
        issuance_test::ExpectReplacedOnlyOnYes(
            script, dlg, gui::ctrl<QPushButton>(&dlg, kP10SaveAndPrint), there,
            FormatRes(IDS_RUN_CERT_WRITE_FAILED, QDir::toNativeSeparators(there), 0u, EEXIST), {pem, der});
        EXPECT_EQ(Out({"x509", "-in", pem.toStdString(), "-outform", "DER"}),
                  Out({"x509", "-inform", "DER", "-in", der.toStdString(), "-outform", "DER"}));
        EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), pem.toStdString()}), 0);
        if (there == pem && row.runKind == 1)
            Shot(dlg, "run_p10_file_kept_then_replaced");
    }
}

// The report opens with the program and its version.
TEST_F(P10Run, TheReportBeginsWithTheProgramAndItsVersion)
{
    NewGui_VersionInfo version;
    ASSERT_TRUE(version.Load());
    CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan"), Options(0), nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const QStringList report = dlg.ReportTexts();
    ASSERT_GE(report.size(), 2);
    EXPECT_EQ(report[0], QStringLiteral("Tarnel [%1]").arg(version.GetValue(QStringLiteral("ProductVersion"))));
    EXPECT_EQ(report[1], GetResString(IDS_RUN_KIND_P10));
    dlg.Params().result = 1; // closes without the question
}

// A certificate file whose folder is missing: its line gives the library's
// code and the system's error, then the system's text; the file goes to the
// base folder under the default name.
TEST_F(P10Run, AFileThatCannotBeWrittenIsReportedWithItsCodesAndWrittenUnderTheDefaultName)
{
    P10RunOptions o = Options(0);
    o.createDir = false;
    o.certName = QStringLiteral("brak/cert_$(CertID)");
    o.saveDer = false;
    CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan"), o, nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_GT(dlg.Block().certId, 0) << dlg.ReportTexts().join(QLatin1Char('\n')).toStdString();
    gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kP10SaveAndPrint), Qt::LeftButton);
    EXPECT_TRUE(dlg.ResultsSaved());
    const QStringList report = dlg.ReportTexts();
    const QString missing = QDir::toNativeSeparators(base + QStringLiteral("/brak/cert_%1.pem").arg(dlg.Block().certId));
    const QString failed = FormatRes(IDS_RUN_CERT_WRITE_FAILED, missing, static_cast<unsigned>(KYP_ERR_FILE_OPEN), ENOENT);
    const auto at = std::find_if(report.begin(), report.end(), [&](const QString& line) { return line.endsWith(failed); });
    ASSERT_NE(at, report.end()) << report.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(at + 1, report.end());
    EXPECT_EQ(*(at + 1), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE((at + 2)->endsWith(GetResString(IDS_RUN_DEFAULT_FILE)));
    const QStringList written =
        QDir(base).entryList({QStringLiteral("%1_*.pem").arg(dlg.Block().certId)}, QDir::Files);
    EXPECT_EQ(written.size(), 1) << report.join(QLatin1Char('\n')).toStdString();
}

// A certificate name whose tags, dots or links (one at the file's own name)
// climb out of the target folder is not written there, nor anywhere outside
// it: the file goes to the base folder under the default name, as does one
// whose folder part runs through a file.
TEST(P10RunFiles, ANameThatLeavesTheTargetFolderGoesToTheDefaultName)
{
    testpki::Scratch scratch;
    // Two folders above the base, so that no escape leaves the scratch folder.
    const QString top = QString::fromStdString(scratch("top")), base = top + QStringLiteral("/base"),
                  folder = base + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkpath(folder));
    // "link/.." is the parent of the link's target.
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/away/deeper")));
    ASSERT_TRUE(QFile::link(top + QStringLiteral("/away/deeper"), folder + QStringLiteral("/link")));
    // A link at the file's own name, and a file where a folder would be.
    const QString victim = top + QStringLiteral("/away/victim.pem");
    for (const QString& name : {victim, folder + QStringLiteral("/plik")}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ofiara");
    }
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/ofiara.pem")));
    issuance::CTokenPersParams params;
    params.certId = 7;
    params.caseId = 3;
    struct Row {
        const char* name;
        const char* written; // below the base folder; empty: the default name
    };
    for (const Row& row :
         {Row{"cert", "target/cert.pem"}, Row{"./cert2", "target/cert2.pem"}, Row{"../cert", ""}, Row{"../../cert", ""},
          Row{"a/../../../cert", ""}, Row{"link/../cert", ""}, Row{"ofiara", ""}, Row{"plik/cert", ""}}) {
        SCOPED_TRACE(row.name);
        const QStringList before = QDir(base).entryList({QStringLiteral("7_3_*.pem")}, QDir::Files);
        ASSERT_TRUE(issuance::WriteRunCertificate(
            params, folder, QString::fromUtf8(row.name), QStringLiteral("pem"), base,
            issuance::DefaultNameFor::InvalidNameOrMissingFolder, [](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) ? 0 : int(KYP_ERR_FILE_OPEN);
            }));
        const QStringList defaults = QDir(base).entryList({QStringLiteral("7_3_*.pem")}, QDir::Files);
        if (*row.written) {
            EXPECT_TRUE(QFile::exists(base + QLatin1Char('/') + QString::fromUtf8(row.written)));
            EXPECT_EQ(defaults, before);
        } else {
            EXPECT_EQ(defaults.size(), before.size() + 1);
        }
    }
    // Nothing came out of the target folder but the default files.
    for (const QString& outside : {base, top, top + QStringLiteral("/away"), QString::fromStdString(scratch.dir())})
        EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/cert.pem"))) << outside.toStdString();
    QFile written(victim);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "ofiara");
}

// A reply that is no signed data ends the run with the run's line, which
// names the content type found.
TEST_F(P10Run, AReplyOfTheWrongTypeIsReportedWithItsContentType)
{
    ASSERT_TRUE(issuance_test::AnswerCreateCertUnsigned(*server->gw, scratch.dir()));
    CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan"), Options(0), nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_EQ(dlg.Params().result, carequest::kWrongReply);
    EXPECT_EQ(dlg.Block().certId, 0);
    const QString report = dlg.ReportTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(FormatRes(IDS_RUN_WRONG_P7_TYPE_LINE, static_cast<uint32_t>(KYP_OID_DATA))))
        << report.toStdString();
    script.CheckDone();
}

// The CA's refusal is shown in a message box with the run's own text, the
// server's code and reason, and is reported the same way.
TEST_F(P10Run, ARefusalOfTheCaIsShownAndReportedWithItsCodeAndReason)
{
    const QByteArray reason = QStringLiteral("Polityka wyłączona").toUtf8();
    server->demo->SetResponseChange([&](const std::string& function, dask_res_st* res) {
        if (function == "CreateCert") {
            dask_res_set_result(res, 0x2A);
            dask_res_set_error_descr(res, reason.constData(), uint32_t(reason.size()));
        }
    });
    const QString text = FormatText(GetResString(IDS_RUN_P10_REJECTED), 0x2Au, QString::fromUtf8(reason));
    script.MessageBox(IDOK, text);
    CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan"), Options(0), nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    server->demo->SetResponseChange(nullptr);
    EXPECT_EQ(dlg.Params().result, 0x2A);
    const QString report = dlg.ReportTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(text)) << report.toStdString();
    EXPECT_TRUE(report.contains(GetResString(IDS_RUN_ERRORS)));
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, kP10SaveAndPrint)->isEnabled());
    script.CheckDone();
}

// The run window after an issue, in Polish and English, for a person to look at.
TEST_F(P10Run, ShotsInBothLanguages)
{
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        CDlgPersInfoP10 dlg(1, doc.get(), 7, QStringLiteral("Jan Kowalski"), Options(0), nullptr, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        Shot(dlg, (std::string("run_p10_") + suffix).c_str());
        dlg.Params().result = 1; // closes without the question
    }
    gui::SetUiLanguage(kLangPolish);
}

} // namespace

#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileRecords.h"

namespace {

// A public key from each kind of file, with the subject and extensions of a
// policy's request content, comes back certified for that key; the request
// carries the profile's own DER extension.
TEST_F(P10Run, APublicKeyFromEachKindOfFileIsCertifiedWithTheBuildersSubject)
{
    // 1.2.3.4, its value NULL, as the profile gives it.
    const QByteArray ownOid("\x06\x03\x2A\x03\x04", 5);
    std::atomic<int> carried{-1};
    server->demo->SetRequestSeen([&](const std::string& function, const dask_req_st* req) {
        if (function != "CreateCert")
            return;
        buffer_t* extensions = buffer_new();
        carried = extensions && dask_req_get_der(req, DASK_F_EXTENSIONS, extensions) == KYP_OK &&
                  QByteArray(reinterpret_cast<const char*>(buffer_data(extensions)), qsizetype(buffer_size(extensions)))
                      .contains(ownOid);
        buffer_free(&extensions);
    });
    const std::string pub = scratch("pub.pem"), cert = scratch("own.pem");
    ASSERT_EQ(testpki::Openssl({"pkey", "-in", scratch("request.key"), "-pubout", "-out", pub}), 0);
    ASSERT_EQ(testpki::Openssl({"req", "-x509", "-key", scratch("request.key"), "-subj", "/CN=Self", "-days", "2",
                                "-out", cert}),
              0);
    struct Case {
        int source;
        std::string path;
    };
    for (const Case& c : {Case{1, csr}, Case{2, pub}, Case{3, cert}}) {
        SCOPED_TRACE(c.source);
        vocabulary::IdReqInterface builder;
        const QString error = issuance_test::FillDemoContent(builder, doc.get());
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        builder.m_items.push_back(vocabulary::ReqItem{
            -1, std::make_unique<vocabulary::CExtDlgDER_DATA>(QStringLiteral("Własne"), QStringLiteral("1.2.3.4"), QStringLiteral("0500"), false)});
        QString text, message;
        int row = 0;
        ASSERT_TRUE(builder.CheckItems(text, row, message, true)) << message.toStdString();
        carried = -1;
        P10RunOptions o = Options(0);
        o.inputPath = QString::fromStdString(c.path);
        o.sourceKind = c.source;
        CDlgPersInfoP10 dlg(0, doc.get(), 7, QStringLiteral("Jan"), o, &builder, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        ASSERT_EQ(dlg.Params().result, 0) << dlg.ReportTexts().join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(dlg.Block().certId, 0);
        const QString folder = base + QStringLiteral("/k%1").arg(c.source);
        ASSERT_TRUE(QDir().mkpath(folder));
        gui::ctrl<QLineEdit>(&dlg, 22626)->setText(folder);
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kP10SaveAndPrint), Qt::LeftButton);
        ASSERT_TRUE(dlg.ResultsSaved());
        QDir out(folder + QLatin1Char('/') + QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0));
        const std::string pem = out.filePath(QStringLiteral("cert_%1.pem").arg(dlg.Block().certId)).toStdString();
        EXPECT_EQ(Out({"x509", "-in", pem, "-pubkey", "-noout"}), Out({"pkey", "-in", pub, "-pubin"}));
        EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), pem}), 0);
        EXPECT_NE(Out({"x509", "-in", pem, "-subject", "-noout"}).find("Jan Kowalski"), std::string::npos);
        // A PKCS#10 request carries its own extensions.
        if (c.source != 1) {
            EXPECT_EQ(carried, 1);
        }
    }
    server->demo->SetRequestSeen(nullptr);
    script.CheckDone();
}

// An input that gives no key: a request whose key cannot be taken is
// reported with the library's code, which ends the run; any other input
// with the common line and -1.
TEST_F(P10Run, AnInputWithoutAKeyIsReportedAndEndsTheRun)
{
    const std::string pub = scratch("pub.pem");
    ASSERT_EQ(testpki::Openssl({"pkey", "-in", scratch("request.key"), "-pubout", "-out", pub}), 0);
    const QString taken = GetResString(IDS_RUN_P10_KEY_NOT_TAKEN).section(QStringLiteral("0x"), 0, 0);
    struct Case {
        const char* what;
        int source;
        std::string path;
        bool fromRequest;
    };
    for (const Case& c : {Case{"a key file as the request", 1, pub, true}, Case{"a request as the key file", 2, csr, false}}) {
        SCOPED_TRACE(c.what);
        P10RunOptions o = Options(0);
        o.inputPath = QString::fromStdString(c.path);
        o.sourceKind = c.source;
        CDlgPersInfoP10 dlg(0, doc.get(), 7, QStringLiteral("Jan"), o, nullptr, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        const QStringList report = dlg.ReportTexts();
        const QString all = report.join(QLatin1Char('\n'));
        EXPECT_EQ(all.contains(GetResString(IDS_RUN_KEY_NOT_READ)), !c.fromRequest) << all.toStdString();
        const auto line = std::find_if(report.begin(), report.end(), [&](const QString& l) { return l.contains(taken); });
        ASSERT_EQ(line != report.end(), c.fromRequest) << all.toStdString();
        if (c.fromRequest) {
            bool ok = false;
            const QString shown = line->mid(line->indexOf(taken) + taken.size() + 2);
            const int code = int(shown.section(QLatin1Char('.'), 0, 0).toUInt(&ok, 16));
            ASSERT_TRUE(ok) << line->toStdString();
            EXPECT_NE(code, 0);
            EXPECT_EQ(dlg.Params().result, code);
        } else {
            EXPECT_EQ(dlg.Params().result, -1);
        }
        EXPECT_EQ(dlg.Block().certId, 0);
    }
    script.CheckDone();
}

} // namespace
