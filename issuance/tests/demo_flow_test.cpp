// The flows of the demo data as an operator walks them on a fresh demo
// store, with nothing changed in the store first: a PKCS#10 request with a
// full subject is issued from the subscriber list for the policy's validity;
// the certificate, revoked, is in the next CRL with its reason, and the CRL
// has its number and the CA's key identifier. An operator the CA's
// administrator makes in the operators' group issues from a PKCS#10 request
// as the first one made.
#include "NewAccountKit.h"
#include "RunTestKit.h"
#include "WizardKit.h"
#include "SessionFixture.h"
#include "../../lists/tests/ShownList.h"

#include "issuance/Commands.h"
#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/DlgPersInfoP10.h"
#include "requests/CaRequests.h"

#include "core/DynBuff.h"
#include "gui/SmallControls.h"
#include "lists/CommandHandlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace sessiontest;
using namespace issuance_test;


namespace {

constexpr int kPersonalPolicy = 1; // two years
constexpr int kKeyCompromise = 1;


std::string Openssl(const std::vector<std::string>& args)
{
    std::string out;
    EXPECT_EQ(testpki::Openssl(args, &out), 0) << args.front();
    return out;
}

// A PKCS#10 request of a new key, both made by openssl in the test's folder
// under the name; the request's path, empty when openssl failed.
std::string NewRequest(testpki::Scratch& scratch, const std::string& name, const std::string& subject)
{
    const std::string csr = scratch(name + ".csr");
    if (testpki::Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch(name + ".key"), "-subj",
                          subject, "-out", csr}) != 0)
        return {};
    return csr;
}

// The subscriber's PKCS#10 request through the list's wizard, run by the
// session's operator: its options, the content the policy makes of it, the
// run and the save as PEM; the certificate's id.
int IssueFromTheList(CRovDoc& doc, gui_test::Script& script, int subscriber, const std::string& csr,
                     const QString& folder)
{
    ShownList list(doc, 0x2005);
    EXPECT_TRUE(list.Select(subscriber));
    int certId = 0;
    script
        .Dialog(QStringLiteral("CDlgReqP10Main"),
                [&](QDialog& d) {
                    auto* policies = Ctrl<QComboBox>(d, kPolicyCombo);
                    policies->setCurrentIndex(policies->findData(kPersonalPolicy));
                    auto* file = Ctrl<NewGui_FilenameEdit>(d, kFileEdit);
                    file->setText(QString::fromStdString(csr));
                    file->setModified(true);
                    emit file->editingFinished();
                    Ctrl<QLineEdit>(d, kCertName)->setText(QStringLiteral("cert_$(CertID)"));
                    Ctrl<QCheckBox>(d, kPem)->setChecked(true);
                    Ctrl<QLineEdit>(d, kPemExt)->setText(QStringLiteral("pem"));
                    return Click(d, kNext);
                })
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgPersInfoP10"), [&](QDialog& d) {
            certId = SaveP10Run(d, folder).certId;
            return int(QDialog::Accepted);
        });
    EXPECT_TRUE(list.Run(1260)) << "the command is not enabled";
    script.CheckDone();
    return certId;
}

// The issuance commands on the lists, with no wizard settings of an earlier
// test, for the test's time.
struct IssuanceCommands {
    IssuanceCommands()
    {
        issuance_test::ClearWizardSettings();
        lists::ClearListCommandHandlers();
        issuance::RegisterCommands();
    }
    ~IssuanceCommands()
    {
        lists::ClearListCommandHandlers();
        issuance_test::ClearWizardSettings();
    }
};

class DemoFlow : public OpenSessionTest {
protected:
    IssuanceCommands commands;

    std::string CertHash(int id)
    {
        const BrixHandles h = doc->GetHandles();
        const QString key = QString::number(id) + QChar(0x1F);
        CDynBuff out;
        if (brix_GetCertHash(h.connection, h.userContext, h.sessionContext,
                             reinterpret_cast<const char16_t*>(key.utf16()),
                             reinterpret_cast<char16_t**>(out.GetDataRef())) != 0 ||
            !out.GetString())
            return {};
        return QString::fromUtf16(out.GetString()).toStdString();
    }
};

TEST_F(DemoFlow, AFullSubjectIsIssuedForThePolicysValidityAndItsRevocationReachesTheCrl)
{
    const std::string csr = NewRequest(scratch, "jan", "/C=PL/O=Tarnel Demo/OU=Kadry/CN=Jan Kowalski");
    ASSERT_FALSE(csr.empty());
    const QString folder = QString::fromStdString(scratch("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const int certId = IssueFromTheList(*doc, script, 1, csr, folder);
    ASSERT_GT(certId, 0);
    const std::string pem = (folder + QStringLiteral("/cert_%1.pem").arg(certId)).toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pem))) << QDir(folder).entryList().join(' ').toStdString();
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), pem}), 0);
    EXPECT_EQ(Openssl({"x509", "-in", pem, "-noout", "-subject", "-nameopt", "RFC2253"}),
              "subject=CN=Jan Kowalski,OU=Kadry,O=Tarnel Demo,C=PL\n");
    // The policy's two years, as the wizard asked them (from the start of
    // the operator's day): valid 729 days from now, not 731.
    constexpr int kDay = 86400;
    EXPECT_EQ(testpki::Openssl({"x509", "-in", pem, "-noout", "-checkend", std::to_string(729 * kDay)}), 0)
        << Openssl({"x509", "-in", pem, "-noout", "-dates"});
    EXPECT_NE(testpki::Openssl({"x509", "-in", pem, "-noout", "-checkend", std::to_string(731 * kDay)}), 0)
        << Openssl({"x509", "-in", pem, "-noout", "-dates"});

    requests::Exchange ex;
    bool seen = false;
    QString error;
    ASSERT_EQ(ReqRevocation_Send(*doc, certId, nullptr, CertHash(certId).c_str(), nullptr, kKeyCompromise,
                                 "Utrata klucza", 0, ex),
              0);
    ASSERT_EQ(ReqRevocation_Reply(ex, seen, error), 0) << error.toStdString();
    int32_t crlId = 0;
    ASSERT_EQ(ReqCrl_Send(*doc, 1, 0, ex), 0);
    ASSERT_EQ(ReqCrl_Reply(ex, crlId, seen, error), 0) << error.toStdString();
    ASSERT_GT(crlId, 0);
    const BrixHandles h = doc->GetHandles();
    const std::string crl = scratch("crl.der");
    ASSERT_EQ(brix_CrlExport(h.connection, h.userContext, h.sessionContext, crlId, crl.c_str()), 0);
    const std::string text = Openssl({"crl", "-inform", "DER", "-in", crl, "-noout", "-text"});
    EXPECT_NE(text.find("X509v3 CRL Number: \n                " + std::to_string(crlId) + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("X509v3 Authority Key Identifier:"), std::string::npos) << text;
    std::string serial = Openssl({"x509", "-in", pem, "-noout", "-serial"});
    serial = serial.substr(serial.find('=') + 1);
    serial.pop_back();
    const size_t entry = text.find("Serial Number: " + serial + "\n");
    ASSERT_NE(entry, std::string::npos) << serial << "\n" << text;
    const std::string ownEntry = text.substr(entry, text.find("Serial Number:", entry + 1) - entry);
    EXPECT_NE(ownEntry.find("X509v3 CRL Reason Code: \n                Key Compromise"), std::string::npos) << text;
    EXPECT_EQ(testpki::Openssl({"crl", "-inform", "DER", "-in", crl, "-noout", "-CAfile", server->demo->CaCertFile()}),
              0);
}

// The key pair wizard from the subscriber list for the personal policy,
// which archives keys with the space's key-archive certificate: the pair is
// issued and saved as a PKCS#12 under a typed password, holding the
// subscriber's certificate from the demo CA and its key.
TEST_F(DemoFlow, AKeyPairOfThePersonalPolicyIsSavedAsAPkcs12)
{
    const QString password = issuance_test::kP12Password;
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    const QString folder = QString::fromStdString(scratch("keys"));
    ASSERT_TRUE(QDir().mkpath(folder));
    int certId = 0;
    script
        .Dialog(QStringLiteral("CDlgReqKeyCert"), issuance_test::KeyPairOptions)
        .Dialog(QStringLiteral("CDlgReqP10Policy"), [](QDialog& d) { return Click(d, IDOK); })
        .Dialog(QStringLiteral("CDlgPersInfoKeyCert"),
                [&](QDialog& d) {
                    auto& run = static_cast<issuance::CDlgPersInfoKeyCert&>(d);
                    EXPECT_TRUE(WaitFor([&] { return run.IsFinished(); }));
                    EXPECT_EQ(run.Params().result, 0) << run.ReportTexts().join(QLatin1Char('\n')).toStdString();
                    certId = run.Block().certId;
                    Ctrl<QLineEdit>(d, 22787)->setText(folder);
                    return Click(d, 22788);
                })
        .Dialog(QStringLiteral("CDlgInputP12Pass"), issuance_test::TypeP12Password);
    EXPECT_TRUE(list.Run(1262));
    script.CheckDone();
    ASSERT_GT(certId, 0);
    const std::string p12 = (folder + QStringLiteral("/%1.p12").arg(certId)).toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(p12))) << QDir(folder).entryList().join(' ').toStdString();
    const std::string pass = "pass:" + password.toStdString(), cert = scratch("pair.pem"), key = scratch("pair.key");
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-clcerts", "-nokeys", "-out", cert}), 0);
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-nocerts", "-nodes", "-out", key}), 0);
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), cert}), 0);
    EXPECT_EQ(Openssl({"x509", "-in", cert, "-noout", "-pubkey"}), Openssl({"pkey", "-in", key, "-pubout"}));
    EXPECT_NE(Openssl({"x509", "-in", cert, "-noout", "-subject"}).find("CN = Jan Kowalski"), std::string::npos);
}

// The CA's administrator makes an operator with the rights of the group
// "Operatorzy Centrum" by the program's new-account run; the operator logs
// in with his token.
class GroupOperatorFlow : public admintest::NewAccountTest {
protected:
    IssuanceCommands commands;
};

// As soon as he is made, the operator issues from a subscriber's PKCS#10
// request through the list's command, enabled by the program's own rules;
// the saved certificate is the demo CA's, for the request's key.
TEST_F(GroupOperatorFlow, IssuesFromAPkcs10RequestAtOnce)
{
    const std::string csr = NewRequest(scratch, "anna", "/C=PL/O=Tarnel Demo/CN=Anna Nowak");
    ASSERT_FALSE(csr.empty());
    const QString folder = QString::fromStdString(scratch("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    int account = 0;
    auto session = GroupOperatorLoggedIn(&account);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->GetOperID(), account);
    ASSERT_EQ(session->GetAccountType(), 7);

    const int certId = IssueFromTheList(*session, script, 2, csr, folder);
    ASSERT_GT(certId, 0);
    const std::string pem = (folder + QStringLiteral("/cert_%1.pem").arg(certId)).toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pem))) << QDir(folder).entryList().join(' ').toStdString();
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), pem}), 0);
    EXPECT_EQ(Openssl({"x509", "-in", pem, "-noout", "-pubkey"}), Openssl({"req", "-in", csr, "-noout", "-pubkey"}));
}

} // namespace
