// A CRL profile made on the editor's pages is saved to the demo server, a
// CRL policy names it, the demo CA makes a CRL of that policy, and openssl
// decodes the CRL's extensions with the values entered.
#include "ProfileSession.h"

#include "DialogKit.h"

#include "editors/ExtEditors.h"
#include "editors/PageX509Ext.h"

#include "core/CaRequest.h"
#include "core/DynBuff.h"
#include "core/KypDask.h"
#include "core/KypP7.h"
#include "dask/dask.h"
#include "testpki/testkit.h"
#include "vocabulary/Tables.h"

#include <QUuid>

#include <sstream>

using namespace Qt::Literals::StringLiterals;
using namespace editors;
using namespace editorstest;
using testpki::Openssl;

namespace {

// The ids the server gives the new profile and the new CRL policy (after
// those of the demo data).
constexpr int32_t kCrlProfile = kNewProfile;
constexpr int32_t kCrlPolicy = 3;

// The value lines of an extension in openssl's text (those below its
// heading, indented further), trimmed.
std::string OpensslExtensionValue(const std::string& text, const std::string& heading)
{
    std::istringstream in(text);
    std::string line, value;
    size_t indent = std::string::npos;
    while (std::getline(in, line)) {
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos)
            break;
        if (indent == std::string::npos) {
            if (line.compare(at, heading.size(), heading) == 0)
                indent = at;
            continue;
        }
        if (at <= indent)
            break;
        value += line.substr(at, line.find_last_not_of(' ') + 1 - at) + "\n";
    }
    return value;
}

class DemoCrlProfile : public ProfileServerTest {
protected:
    static void SetUpTestSuite()
    {
        vocabulary::LoadTypeTables();
        RegisterExtensionEditors();
    }
    void TearDown() override { vocabulary::g_RovX509Prof.Clear(); }

    // A CRL profile with its number, the CA's key identifier and an issuing
    // distribution point entered on its editor, and the hold instruction
    // of its entries.
    void MakeProfile(CRovDoc& admin)
    {
        CSheetNewX509 sheet(-1, true, &admin, u"Nowy profil"_s);
        sheet.resize(900, 700);
        sheet.show();
        CPageX509New* basic = sheet.BasicPage();
        Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Lista CRL"_s);
        basic->OnTypeChanged();
        gui::ctrl<QLineEdit>(basic, 18403)->setText(u"CRL z edytora"_s);
        Choose(gui::ctrl<QComboBox>(basic, 18407), u"2"_s);
        basic->OnVersionChanged();
        Choose(gui::ctrl<QComboBox>(basic, 18410), u"sha256"_s);
        gui::ctrl<QCheckBox>(basic, 21104)->click();
        gui::ctrl<QCheckBox>(basic, 21106)->click();

        script.Dialog(u"CExtDlgAKI"_s, [](QDialog& d) {
            d.findChild<QCheckBox*>(u"keyIdentifierCheck"_s)->setChecked(true);
            d.findChild<QPushButton*>(u"okButton"_s)->click();
            return d.result();
        });
        script.Dialog(u"CExtDlgIDP"_s, [](QDialog& d) {
            for (const char* box : {"pointCheck", "userCertsCheck", "someReasonsCheck", "keyCompromiseCheck",
                                    "cACompromiseCheck"})
                d.findChild<QAbstractButton*>(QLatin1String(box))->click();
            d.findChild<QAbstractButton*>(u"fullNameRadio"_s)->click();
            d.findChild<QPushButton*>(u"fullNameAddButton"_s)->click();
            Shot(d, "demo_crl_profile_idp_pl");
            d.findChild<QPushButton*>(u"okButton"_s)->click();
            return d.result();
        });
        script.Dialog(u"CExtDlgGNBase"_s, [](QDialog& d) {
            auto* kind = Ctrl<QComboBox>(d, 4401);
            kind->setCurrentIndex(kind->findText(u"uniformResourceIdentifier"_s));
            QTest::keyClicks(Ctrl<QLineEdit>(d, 4411), u"http://crl.example.pl/demo.crl"_s);
            Click(d, IDOK);
            return int(QDialog::Accepted);
        });
        script.Dialog(u"CExtDlgHIC"_s, [](QDialog& d) {
            auto* code = d.findChild<QComboBox*>(u"codeCombo"_s);
            code->setCurrentIndex(code->findData(2));  // callissuer
            d.findChild<QPushButton*>(u"okButton"_s)->click();
            return d.result();
        });
        CPageX509Ext* crl = sheet.CrlExtPage();
        for (const int id : {1, 2, 4})  // authorityKeyIdentifier, cRLNumber, issuingDistributionPoint
            crl->AddById(id);
        CPageX509Ext* entry = sheet.CrlEntryExtPage();
        for (const int id : {1, 2})  // cRLReason, holdInstructionCode
            entry->AddById(id);
        sheet.ActivatePage(crl);
        Shot(sheet, "demo_crl_profile_extensions_pl");
        script.MessageBox(IDOK, u"Profil X509 zostal utworzony."_s);
        EXPECT_TRUE(sheet.CheckAndCommit());
        script.CheckDone();
    }

    // The CRL the demo CA makes under the policy, as openssl prints it.
    std::string CrlOfPolicy(CRovDoc& doc, int32_t policy, bool delta, int* result)
    {
        Cdask_req request;
        request.dask_req_new(DASK_REQ_CREATE_CRL);
        request.dask_req_set_policy_id(policy);
        request.dask_req_set_delta_crl(delta ? 1 : 0);
        carequest::Bytes sent;
        EXPECT_EQ(carequest::SignRequest(request, doc.GetOperatorCert(), doc.GetOperatorKey(), sent), 0);
        const BrixHandles h = doc.GetHandles();
        CDynBuff reply;
        int length = 0;
        *result = brix_CreateCrl(h.connection, h.userContext, h.sessionContext, sent.data(),
                                 static_cast<int>(sent.size()), reply.GetDataRef(), &length);
        if (*result != 0)
            return {};
        reply.SetSizeIfUnset(length);
        Cp7cinfo cinfo;
        Cdask_res res;
        bool seen = true;
        QString error;
        EXPECT_EQ(Request_CheckReply(reply.GetBytes(), static_cast<uint32_t>(reply.GetSize()), cinfo, res,
                                     DASK_REQ_CREATE_CRL, u"generacji listy CRL"_s, seen, error,
                                     {doc.GetSystemCert(), sent}),
                  0)
            << error.toStdString();
        int32_t crl = 0;
        EXPECT_EQ(dask_res_get_crl_id(res.GetHandle(), &crl), KYP_OK);
        const std::string file = scratch("crl-" + std::to_string(crl) + ".der");
        EXPECT_EQ(brix_CrlExport(h.connection, h.userContext, h.sessionContext, crl, file.c_str()), 0);
        std::string text;
        EXPECT_EQ(Openssl({"crl", "-inform", "DER", "-in", file, "-noout", "-text"}, &text), 0);
        return text;
    }

    gui_test::Script script;
};

TEST_F(DemoCrlProfile, TheCrlOfAPolicyCarriesItsProfilesExtensions)
{
    std::unique_ptr<CRovDoc> admin = OpenAs("admin");
    ASSERT_TRUE(admin);
    MakeProfile(*admin);
    ASSERT_FALSE(HasFailure());
    const auto stored = Fetch(*admin, kCrlProfile);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->type, 5);

    const BrixHandles h = admin->GetHandles();
    const QString guid = QUuid::createUuid().toString();
    ASSERT_EQ(brix_CreateCrlPolicy(h.connection, h.userContext, h.sessionContext, admin->GetVSpaceID(),
                                   reinterpret_cast<const char16_t*>(guid.utf16()), 1, kCrlProfile, 0, u"CRL z profilu",
                                   u"", 1, 1, 0, 1, 86400, 0, 1, 1, u"", 0, 0, u"", 0),
              0);

    std::unique_ptr<CRovDoc> oper = OpenAs("operator");
    ASSERT_TRUE(oper);
    int result = -1;
    const std::string text = CrlOfPolicy(*oper, kCrlPolicy, false, &result);
    ASSERT_EQ(result, 0);
    for (const char* part :
         {"X509v3 Issuing Distribution Point:", "Full Name:", "URI:http://crl.example.pl/demo.crl",
          "Only User Certificates", "Only Some Reasons:", "Key Compromise, CA Compromise",
          "X509v3 Authority Key Identifier:", "X509v3 CRL Number:", "Hold Instruction Code:",
          "Hold Instruction Call Issuer", "X509v3 CRL Reason Code:"})
        EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << text;
    // The key identifier the profile asks for is the CA certificate's own
    // (an issuer and serial would print its name and number instead).
    std::string ca;
    ASSERT_EQ(Openssl({"x509", "-in", server->demo->CaCertFile(), "-noout", "-ext", "subjectKeyIdentifier"}, &ca), 0);
    const std::string keyId = OpensslExtensionValue(ca, "X509v3 Subject Key Identifier:");
    EXPECT_EQ(keyId.size(), 60u) << ca;
    EXPECT_EQ(OpensslExtensionValue(text, "X509v3 Authority Key Identifier:"), keyId) << text;
    EXPECT_EQ(text.find("Delta CRL Indicator"), std::string::npos) << text;
    EXPECT_EQ(text.find("<unsupported>"), std::string::npos) << text;

    // The policy has no delta profile: a delta CRL of it is refused.
    CrlOfPolicy(*oper, kCrlPolicy, true, &result);
    EXPECT_NE(result, 0);
}

} // namespace
