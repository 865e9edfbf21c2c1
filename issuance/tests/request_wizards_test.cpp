// The certificate wizards of the subscriber lists: the options step, the
// request content, then the run; Back returns to the options as they were
// left, Cancel at any step runs nothing, and the external list merges first.
#include "NewSubscriberKit.h"
#include "RunTestKit.h"
#include "WizardKit.h"
#include "SessionFixture.h"
#include "ExternalListKit.h"
#include "../../lists/tests/ShownList.h"
#include "../../requests/tests/PolicyProfileData.h"

#include "issuance/Commands.h"
#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/DlgPersInfoP10.h"
#include "issuance/DlgPersInfoP12Batch.h"

#include "core/Registry.h"
#include "core/RovOption.h"
#include "core/ResString.h"
#include "resources/string_ids.h"
#include "gui/SmallControls.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListExt.h"
#include "lists/ListExtCommands.h"
#include "requests/DlgReqBatchConfig.h"
#include "session/RequestWizards.h"
#include "session/SessionOptions.h"
#include "tarnel_paths.h"
#include "vocabulary/ProfileXml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>

using namespace sessiontest;
using namespace issuance_test;


namespace {



void ClearSettings()
{
    issuance_test::ClearWizardSettings();
}



// Policy 1's profile with a subject of a country, an optional organisation
// and a name (no unit), which the tests' request and batch files fit.
std::string SubjectProfile()
{
    std::string profile = policy_data::PersonalProfileWithoutNames();
    profile.insert(profile.find("<certificateExtensions>"),
                   "<subject>"
                   "<relativeDistinguishedName name=\"countryName\" required=\"1\" editable=\"0\" hide=\"0\" "
                   "label=\"Kraj\" charset=\"printable\">PL</relativeDistinguishedName>"
                   "<relativeDistinguishedName name=\"organizationName\" required=\"0\" editable=\"1\" hide=\"0\" "
                   "label=\"Organizacja\" charset=\"utf8\">Demo</relativeDistinguishedName>"
                   "<relativeDistinguishedName name=\"commonName\" required=\"1\" editable=\"1\" hide=\"0\" "
                   "label=\"Nazwa\" charset=\"utf8\">Jan Kowalski</relativeDistinguishedName>"
                   "</subject>");
    return profile;
}

class RequestWizards : public ServerTest {
protected:
    void SetUp() override
    {
        ResetDictionaries();
        vocabulary::ClearProfileStores();
        std::filesystem::create_directory(scratch("data"));
        ASSERT_NO_THROW(server = std::make_unique<Server>(
                            scratch("server.db"), policy_data::SubjectProfileData(scratch("data"), SubjectProfile())));
        WriteProfile("wizard", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        ASSERT_NO_THROW(doc = Open("wizard"));
        ClearSettings();
        lists::ClearListCommandHandlers();
        issuance::RegisterCommands();
        csr = scratch("request.csr");
        ASSERT_EQ(testpki::Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch("request.key"),
                                    "-subj", "/C=PL/O=Demo/CN=Jan Kowalski", "-out", csr}),
                  0);
    }
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        ClearSettings();
        doc.reset();
        vocabulary::ClearProfileStores();
    }

    // The key pair wizard saved certId's PKCS#12 under folder: it opens with
    // the typed password, and its key is the key of its certificate, which
    // the demo CA made.
    void ExpectSavedPair(const QString& folder, int certId)
    {
        ASSERT_GT(certId, 0);
        QStringList found;
        for (QDirIterator it(folder, {QStringLiteral("%1.p12").arg(certId)}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            found << it.next();
        ASSERT_EQ(found.size(), 1) << folder.toStdString();
        const std::string p12 = found[0].toStdString(), cert = scratch("w3.pem"), key = scratch("w3.key");
        const std::string pass = "pass:" + kP12Password.toStdString();
        ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-clcerts", "-nokeys", "-out", cert}), 0);
        ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-nocerts", "-nodes", "-out", key}), 0);
        EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), cert}), 0);
        const std::string certKey = scratch("w3-cert.pub"), pairKey = scratch("w3-pair.pub");
        ASSERT_EQ(testpki::Openssl({"x509", "-in", cert, "-noout", "-pubkey", "-out", certKey}), 0);
        ASSERT_EQ(testpki::Openssl({"pkey", "-in", key, "-pubout", "-out", pairKey}), 0);
        QFile a(QString::fromStdString(certKey)), b(QString::fromStdString(pairKey));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }

    // The options step filled for policy 1 and the request file; how it ends
    // is the caller's.
    void FillOptions(QDialog& d, const QString& certName)
    {
        auto* policies = Ctrl<QComboBox>(d, kPolicyCombo);
        policies->setCurrentIndex(policies->findData(1));
        // Typed, so that a public-key source is read as well.
        auto* file = Ctrl<NewGui_FilenameEdit>(d, kFileEdit);
        file->setText(QString::fromStdString(csr));
        file->setModified(true);
        emit file->editingFinished();
        Ctrl<QLineEdit>(d, kCertName)->setText(certName);
        Ctrl<QCheckBox>(d, kPem)->setChecked(true);
        Ctrl<QLineEdit>(d, kPemExt)->setText(QStringLiteral("pem"));
    }
    std::function<int(QDialog&)> OptionsThenNext(const QString& certName = QStringLiteral("cert_$(CertID)"))
    {
        return [this, certName](QDialog& d) {
            FillOptions(d, certName);
            return Click(d, kNext);
        };
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::string csr;
};

// Cancel, as the operator gives it.
int Leave(QDialog& d)
{
    d.reject();
    return d.result();
}

// From the request itself, and from its public key with the content the
// policy prescribes: the certificate is for the request's key and verifies.
TEST_F(RequestWizards, TheCertificateCarriesTheRequestsKeyAndVerifies)
{
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    for (int command : {1260, 1261}) {
        SCOPED_TRACE(command);
        const QString base = QString::fromStdString(scratch("out" + std::to_string(command)));
        ASSERT_TRUE(QDir().mkpath(base));
        int certId = 0;
        script.Dialog(QStringLiteral("CDlgReqP10Main"), OptionsThenNext())
            .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); })
            .Dialog(QStringLiteral("CDlgPersInfoP10"), [&](QDialog& d) {
                const auto& block = SaveP10Run(d, base);
                EXPECT_EQ(block.clientId, 1);
                EXPECT_EQ(block.policyId, 1);
                certId = block.certId;
                return int(QDialog::Accepted);
            });
        EXPECT_TRUE(list.Run(command));
        script.CheckDone();
        ASSERT_GT(certId, 0);
        const std::string pem = (base + QStringLiteral("/cert_%1.pem").arg(certId)).toStdString();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(pem))) << QDir(base).entryList().join(' ').toStdString();
        std::string certKey, requestKey;
        ASSERT_EQ(testpki::Openssl({"x509", "-in", pem, "-pubkey", "-noout"}, &certKey), 0);
        ASSERT_EQ(testpki::Openssl({"req", "-in", csr, "-pubkey", "-noout"}, &requestKey), 0);
        EXPECT_EQ(certKey, requestKey);
        EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), pem}), 0);
    }
}

TEST_F(RequestWizards, BackFromTheContentShowsTheOptionsAsTheyWereLeft)
{
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    script.Dialog(QStringLiteral("CDlgReqP10Main"), OptionsThenNext(QStringLiteral("kept_$(CertID)")))
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, kBack); })
        .Dialog(QStringLiteral("CDlgReqP10Main"), [&](QDialog& d) {
            EXPECT_EQ(Ctrl<QLineEdit>(d, kCertName)->text(), QStringLiteral("kept_$(CertID)"));
            EXPECT_EQ(Ctrl<NewGui_FilenameEdit>(d, kFileEdit)->GetPathName(), QString::fromStdString(csr));
            EXPECT_EQ(Ctrl<QComboBox>(d, kPolicyCombo)->currentData().toInt(), 1);
            EXPECT_TRUE(Ctrl<QCheckBox>(d, kPem)->isChecked());
            return int(QDialog::Rejected);
        });
    EXPECT_TRUE(list.Run(1260));
    script.CheckDone();
}

// The strict script fails the test on any run window: Cancel at either step
// of either wizard ends it there.
TEST_F(RequestWizards, CancelAtEachStepRunsNothing)
{
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    for (int command : {1260, 1261}) {
        SCOPED_TRACE(command);
        script.Dialog(QStringLiteral("CDlgReqP10Main"), Leave);
        EXPECT_TRUE(list.Run(command));
        script.CheckDone();
        script.Dialog(QStringLiteral("CDlgReqP10Main"), OptionsThenNext())
            .Dialog(QStringLiteral("CDlgReqP10Policy"), Leave);
        EXPECT_TRUE(list.Run(command));
        script.CheckDone();
    }
}

// The key pair wizard: options, content, then the key pair run for the
// chosen policy and subscriber. Policy 1 archives keys and the demo space has
// no key-archive certificate to give, so the run sends nothing and fails.
TEST_F(RequestWizards, TheKeyPairWizardRunsTheKeyPairRunOfThePolicy)
{
    server->demo->WithoutKaCertificate();
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    script
        .Dialog(QStringLiteral("CDlgReqKeyCert"),
                KeyPairOptions)
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgPersInfoKeyCert"), [&](QDialog& d) {
            auto& run = static_cast<issuance::CDlgPersInfoKeyCert&>(d);
            EXPECT_TRUE(WaitFor([&] { return run.IsFinished(); }));
            EXPECT_EQ(run.Block().clientId, 1);
            EXPECT_EQ(run.Block().policyId, 1);
            EXPECT_EQ(run.Block().options.p12Name, QStringLiteral("$(CertID).p12"));
            EXPECT_NE(run.Params().result, 0);
            const QString report = run.ReportTexts().join(QLatin1Char('\n'));
            EXPECT_TRUE(report.contains(GetResString(IDS_KA_CERT_NOT_FETCHED))) << report.toStdString();
            EXPECT_FALSE(Ctrl<QPushButton>(d, 22788)->isEnabled());
            return int(QDialog::Accepted);
        });
    EXPECT_TRUE(list.Run(1262));
    script.CheckDone();
}

// The key pair wizard for a policy that archives no keys, to the end: the run
// issues, the save asks for the password, and the PKCS#12 holds a key and
// the certificate the demo CA made for it.
TEST_F(RequestWizards, TheKeyPairWizardSavesTheIssuedPairAsAPkcs12)
{
    // The same server, but its policy 1 keeps no keys.
    doc.reset();
    server.reset();
    const std::string data = scratch("data") + "/demo.txt";
    std::string text = policy_data::ReadAll(data);
    const std::string archived = "load GetCertPolicyPublishAndArch 1 | out1=1 | archiveKey=1";
    const size_t at = text.find(archived);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, archived.size(), "load GetCertPolicyPublishAndArch 1 | out1=1 | archiveKey=0");
    std::ofstream(data, std::ios::trunc) << text;
    ASSERT_NO_THROW(server = std::make_unique<Server>(scratch("server2.db"), data));
    WriteProfile("wizard", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    ASSERT_NO_THROW(doc = Open("wizard"));
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    const QString folder = QString::fromStdString(scratch("keys"));
    ASSERT_TRUE(QDir().mkpath(folder));
    int certId = 0;
    script
        .Dialog(QStringLiteral("CDlgReqKeyCert"),
                KeyPairOptions)
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgPersInfoKeyCert"), [&](QDialog& d) {
            auto& run = static_cast<issuance::CDlgPersInfoKeyCert&>(d);
            EXPECT_TRUE(WaitFor([&] { return run.IsFinished(); }));
            EXPECT_EQ(run.Block().policyId, 1);
            EXPECT_EQ(run.Params().result, 0) << run.ReportTexts().join(QLatin1Char('\n')).toStdString();
            certId = run.Block().certId;
            Ctrl<QLineEdit>(d, 22787)->setText(folder);
            return Click(d, 22788);
        })
        .Dialog(QStringLiteral("CDlgInputP12Pass"), TypeP12Password);
    EXPECT_TRUE(list.Run(1262));
    script.CheckDone();
    ExpectSavedPair(folder, certId);
}

TEST_F(RequestWizards, AnExternalSubscriberIsMergedFirst)
{
    ExpectMergedBefore(*doc, *server, script, QStringLiteral("CDlgReqP10Main"), 1761);
}

TEST_F(RequestWizards, AnExternalSubscriberIsMergedBeforeThePublicKeyWizard)
{
    ExpectMergedBefore(*doc, *server, script, QStringLiteral("CDlgReqP10Main"), 1762);
}

TEST_F(RequestWizards, AnExternalSubscriberIsMergedBeforeTheKeyPairWizard)
{
    ExpectMergedBefore(*doc, *server, script, QStringLiteral("CDlgReqKeyCert"), 1763);
}

class TaskDrivers : public RequestWizards {
protected:
    void TearDown() override
    {
        for (int kind = kCrlRequest; kind <= kTokenRequestBatch; ++kind)
            RegisterRequestDriver(kind, nullptr);
        SetSessionOptions(nullptr);
        RequestWizards::TearDown();
    }
};

// The task form's PKCS#10 wizard: a new subscriber, the options, the
// content, then the run; the certificate verifies against the demo CA.
TEST_F(TaskDrivers, ThePkcs10TaskIssuesACertificateForANewSubscriber)
{
    const QString base = QString::fromStdString(scratch("zadanie"));
    ASSERT_TRUE(QDir().mkpath(base));
    int certId = 0, clientId = 0;
    script.Dialog(QStringLiteral("CDlgNewClient"), NewEmployee)
        .MessageBox(IDOK, QStringLiteral("został utworzony"))
        .Dialog(QStringLiteral("CDlgReqP10Main"), OptionsThenNext())
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgPersInfoP10"), [&](QDialog& d) {
            const auto& block = SaveP10Run(d, base);
            certId = block.certId;
            clientId = block.clientId;
            return int(QDialog::Accepted);
        });
    doc->RunP10Request();
    script.CheckDone();
    ASSERT_GT(certId, 0);
    EXPECT_GT(clientId, 1) << "the new subscriber, not one of the list";
    const std::string pem = (base + QStringLiteral("/cert_%1.pem").arg(certId)).toStdString();
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), pem}), 0);
}

// The task form's key pair wizard: a new subscriber, the key pair options,
// the content, then the run, whose pair is saved as a PKCS#12.
TEST_F(TaskDrivers, TheKeyPairTaskSavesAPairForANewSubscriber)
{
    const QString folder = QString::fromStdString(scratch("zadanie-klucze"));
    ASSERT_TRUE(QDir().mkpath(folder));
    int certId = 0, clientId = 0;
    script.Dialog(QStringLiteral("CDlgNewClient"), NewEmployee)
        .MessageBox(IDOK, QStringLiteral("został utworzony"))
        .Dialog(QStringLiteral("CDlgReqKeyCert"), KeyPairOptions)
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgPersInfoKeyCert"), [&](QDialog& d) {
            auto& run = static_cast<issuance::CDlgPersInfoKeyCert&>(d);
            EXPECT_TRUE(WaitFor([&] { return run.IsFinished(); }));
            EXPECT_EQ(run.Params().result, 0) << run.ReportTexts().join(QLatin1Char('\n')).toStdString();
            certId = run.Block().certId;
            clientId = run.Block().clientId;
            Ctrl<QLineEdit>(d, 22787)->setText(folder);
            return Click(d, 22788);
        })
        .Dialog(QStringLiteral("CDlgInputP12Pass"), TypeP12Password);
    doc->RunKeyCertRequest();
    script.CheckDone();
    EXPECT_GT(clientId, 1) << "the new subscriber, not one of the list";
    ExpectSavedPair(folder, certId);
}

// Back on the content shows the options as they were left; Back there
// shows the subscriber dialog again.
TEST_F(TaskDrivers, BackGoesToTheOptionsAndThenToTheSubscriber)
{
    script.Dialog(QStringLiteral("CDlgNewClient"), NewEmployee)
        .MessageBox(IDOK, QStringLiteral("został utworzony"))
        .Dialog(QStringLiteral("CDlgReqP10Main"), OptionsThenNext(QStringLiteral("kept_$(CertID)")))
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, kBack); })
        .Dialog(QStringLiteral("CDlgReqP10Main"), [&](QDialog& d) {
            EXPECT_EQ(Ctrl<QLineEdit>(d, kCertName)->text(), QStringLiteral("kept_$(CertID)"));
            EXPECT_EQ(Ctrl<NewGui_FilenameEdit>(d, kFileEdit)->GetPathName(), QString::fromStdString(csr));
            EXPECT_EQ(Ctrl<QComboBox>(d, kPolicyCombo)->currentData().toInt(), 1);
            return Click(d, kBack);
        })
        .Dialog(QStringLiteral("CDlgNewClient"), Leave);
    doc->RunP10Request();
    script.CheckDone();
}

// A policy of a format this program does not issue runs no run window (the
// strict script fails on any).
TEST_F(TaskDrivers, AnUnknownPolicyFormatRunsNothing)
{
    server->gw->On("GetCertPolicyFormat", [](const gateway::Call&) {
        return gateway::Reply{0, {gateway::Value::I32(3)}};
    });
    script.Dialog(QStringLiteral("CDlgNewClient"), NewEmployee)
        .MessageBox(IDOK, QStringLiteral("został utworzony"))
        .Dialog(QStringLiteral("CDlgReqP10Main"), OptionsThenNext())
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); });
    doc->RunPublicKeyRequest();
    script.CheckDone();
}

// The task form's PKCS#12 batch: the key pair options of policy 1 under a
// typed password, the request content, the batch file of two employees,
// then the batch window, which writes a PKCS#12 file for each.
TEST_F(TaskDrivers, TheP12BatchEndsInTheBatchWindowWithAFileForEachRecord)
{
    const QString folder = QString::fromStdString(scratch("wsad_wyniki"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto options = std::make_shared<CRovOption>();
    options->SetBatchConversion(26);
    options->SetSaveDefDir(folder);
    SetSessionOptions(options);
    const QString batch = QString::fromStdString(scratch("wsad.txt"));
    {
        QFile f(batch);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("parentNodeName\tparentNodeProfileName\tclientProfileName\tImię\tNazwisko\tPESEL\tE-mail\t"
                "Cert_1_Kraj\tCert_1_Organizacja\tCert_1_Nazwa\r\n"
                "Centrala\tJednostka\tPracownik\tOla\tDruga\t02070803628\tola@example.pl\tPL\tDemo\tOla Druga\r\n"
                "Centrala\tJednostka\tPracownik\tIza\tTrzecia\t90090515836\tiza@example.pl\tPL\tDemo\tIza Trzecia\r\n");
    }
    const std::string password = "Wsad-2026";
    bool finished = false;
    script
        .Dialog(QStringLiteral("CDlgReqKeyCert"),
                KeyPairOptions)
        .Dialog(QStringLiteral("CDlgReqP10PolicyBatch"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgReqBatchConfig"),
                [&](QDialog& d) {
                    QCoreApplication::processEvents();
                    Ctrl<QToolButton>(d, 22847)->click();
                    EXPECT_EQ(Ctrl<QLabel>(d, 22843)->text(), QStringLiteral("2"));
                    EXPECT_TRUE(static_cast<requests::CDlgReqBatchConfig&>(d).ValidateBatch());
                    return Click(d, IDOK);
                })
        .OpenFile(batch)
        .MessageBox(IDOK, GetResString(IDS_BATCH_CHECK_OK))
        .Dialog(QStringLiteral("CDlgPersInfoP12Batch"), [&](QDialog& d) {
            auto& run = static_cast<issuance::CDlgPersInfoP12Batch&>(d);
            finished = WaitFor([&] { return run.HasEnded(); });
            EXPECT_TRUE(run.ErrorTexts().isEmpty()) << run.ErrorTexts().join(QLatin1Char('\n')).toStdString();
            return int(QDialog::Accepted);
        })
        .Prompt(QString::fromStdString(password));
    doc->RunP12Batch();
    script.CheckDone();
    ASSERT_TRUE(finished);
    // One file per record, named by its certificate, under the typed password.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.p12")}, QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : files)
        EXPECT_EQ(testpki::Openssl({"pkcs12", "-in", (folder + QLatin1Char('/') + name).toStdString(), "-passin",
                                    "pass:" + password, "-nokeys", "-noout"}),
                  0)
            << name.toStdString();
}

// The public-key batch ends after its configuration: no run window (the
// strict script fails on any).
TEST_F(TaskDrivers, ThePublicKeyBatchEndsAfterItsConfiguration)
{
    script
        .Dialog(QStringLiteral("CDlgReqP10Main"),
                [](QDialog& d) {
                    auto* policies = Ctrl<QComboBox>(d, kPolicyCombo);
                    policies->setCurrentIndex(policies->findData(1));
                    Ctrl<QLineEdit>(d, kCertName)->setText(QStringLiteral("cert_$(CertID)"));
                    Ctrl<QCheckBox>(d, kPem)->setChecked(true);
                    Ctrl<QLineEdit>(d, kPemExt)->setText(QStringLiteral("pem"));
                    return Click(d, kNext);
                })
        .Dialog(QStringLiteral("CDlgReqP10PolicyBatch"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgReqBatchConfig"), [](QDialog&) { return int(requests::CDlgReqBatchConfig::kStart); });
    doc->RunPublicKeyBatch();
    script.CheckDone();
}

} // namespace
