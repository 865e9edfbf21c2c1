// A profile made on the editor's pages is saved to the demo server, the
// request builder makes a certificate request under a policy naming it, the
// demo CA issues the certificate, and openssl decodes every extension with
// the values entered.
#include "ProfileSession.h"

#include "DialogKit.h"
#include "RequestContent.h"

#include "editors/ExtEditors.h"
#include "editors/ExtDlgLists.h"
#include "editors/PageX509Ext.h"
#include "editors/PageX509Subject.h"

#include "core/CaRequest.h"
#include "core/DynBuff.h"
#include "core/KypDask.h"
#include "core/KypP7.h"
#include "dask/dask.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"
#include "testpki/testkit.h"
#include "vocabulary/Tables.h"

#include <openssl/x509.h>

#include <fstream>

using namespace Qt::Literals::StringLiterals;
using namespace editors;
using namespace editorstest;
using namespace vocabulary;
using testpki::Openssl;
using namespace editors_test;

namespace {

// The policy of the server's copy of the demo data that names the profile the test makes.
constexpr int32_t kPolicy = 4;
// The id is fixed before the profile exists. SetUp loads a policy that already names it, and
// MakeProfile fetches the saved profile by it, so the first profile saved in the test has to
// receive exactly this id.
constexpr int32_t kProfile = kNewProfile;
// The policy id 4 is written out in both lines and has to change together with kPolicy, while the
// profile id is joined in from kProfile. The policy is loaded before the profile it points to has
// been made.
const std::string kPolicyLoad = "row CertPolicy 4 vspace=1 status=43 created=2026-01-05 | Aktywna | Profil z edytora | "
                                "Profil z edytora | 365\n"
                                "load GetCertPolicyByID 4 | clientProfileId=1 | x509ProfileId="
                                + std::to_string(kProfile)
                                + " | caId=1 | crlPolicyId=1 | name=Profil z edytora | certValidity=31536000 "
                                  "| keyUsagePeriod=31536000\n";

// NameConstraints: DNS .example.pl permitted, 192.168.0.0/16 excluded.
const char kNameConstraints[] = R"(asn1 = SEQUENCE:nc
[nc]
permitted = IMPLICIT:0,SEQUENCE:permitted
excluded = IMPLICIT:1,SEQUENCE:excluded
[permitted]
s = SEQUENCE:dns
[dns]
base = IMPLICIT:2,IA5STRING:.example.pl
[excluded]
s = SEQUENCE:ip
[ip]
base = IMPLICIT:7,FORMAT:HEX,OCTETSTRING:C0A80000FFFF0000
)";

// Fills only the kind and the value; the other fields keep their defaults. The result serves as a
// distribution point's name and as the base part of an access description.
CExtDlgGNBase_DATA Uri(const QString& value)
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = u"uniformResourceIdentifier"_s;
    gn.value = value;
    return gn;
}

// Each rule is required and editable and has a value, and the hidden flag is left at its default.
// The charset has to be able to hold the value: "Wiśniewska" needs utf8, while "PL" fits
// printable.
CDlgRDN_DATA Rule(const QString& label, const QString& name, const QString& value, const QString& charset)
{
    CDlgRDN_DATA r;
    r.label = label;
    r.attributeName = name;
    r.defaultValue = value;
    r.charset = charset;
    r.required = 1;
    r.editable = 1;
    return r;
}

// The list editor of the record type takes the record as entered and is accepted.
template <class Editor>
void Accepting(gui_test::Script& script, const QString& name, std::function<void(Editor&)> fill)
{
    // The handler runs only when the dialog opens, after Accepting has returned, so fill is
    // captured by value. A reference to the parameter would dangle by then.
    script.Dialog(name, [fill](QDialog& d) {
        // A dialog of another type gives a null pointer. The failure is recorded with EXPECT,
        // because ASSERT cannot be used in a lambda that returns int, and the dialog is then
        // rejected before the pointer is used.
        auto* editor = dynamic_cast<Editor*>(&d);
        EXPECT_TRUE(editor) << "not the expected editor";
        if (!editor)
            return int(QDialog::Rejected);
        // The record goes straight into the editor's Data(), without typing into its controls.
        // What this test covers is the way from the record to the certificate.
        fill(*editor);
        return int(QDialog::Accepted);
    });
}

// Gives the test its own server, loaded with the extra policy, and an open administrator session.
// MakeProfile drives the editor's pages through scripted dialogs and returns the stored document.
class DemoCaProfile : public ProfileServerTest {
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first test of the suite. The type tables and the extension editors
        // are registered here because the pages use them as soon as a sheet is filled.
        LoadTypeTables();
        RegisterExtensionEditors();
    }
    void SetUp() override
    {
        ProfileServerTest::SetUp();
        // The server made by the base SetUp is destroyed first. Assignment alone would build the
        // new server while the old one was still alive, since the right-hand side is evaluated
        // before the old object is released.
        server.reset();
        // The callback that could edit the demo text does nothing; the only addition to the data
        // is kPolicyLoad.
        server = std::make_unique<sessiontest::Server>(
            scratch("editor-profile.db"),
            shelltest::DemoDataCopy(scratch.dir(), "demo-editor-profile.txt", [](std::string&) {}, kPolicyLoad));
        admin = OpenAs("admin");
        // A fatal failure in SetUp keeps googletest from running the test body, so MakeProfile can
        // dereference admin without a check.
        ASSERT_TRUE(admin);
    }
    // g_RovX509Prof is a global and outlives the fixture, so it is emptied to keep this server's
    // entries from reaching a later test.
    void TearDown() override { g_RovX509Prof.Clear(); }

    // The profile entered on the pages and saved; its stored document.
    QString MakeProfile()
    {
        // The sheet works on the administrator's session through a plain pointer, so admin has to
        // outlive it. All dialogs are scripted below before the page action that opens them.
        CSheetNewX509 sheet(-1, true, admin.get(), u"Nowy profil"_s);
        sheet.resize(900, 700);
        sheet.show();
        FillCertificateBasics(sheet, u"Kwalifikowany z edytora"_s);
        CPageX509Subject* subject = sheet.SubjectPage();
        subject->AddSubjectRule(Rule(u"Kraj"_s, u"countryName"_s, u"PL"_s, u"printable"_s));
        subject->AddSubjectRule(Rule(u"Nazwa"_s, u"commonName"_s, u"Anna Wiśniewska"_s, u"utf8"_s));
        subject->AddNameRule(EnteredEmailRule());

        CDlgDP_DATA dp;
        dp.hasName = 1;
        dp.fullName = {Uri(u"http://crl.example.pl/a.crl"_s)};
        dp.hasReasons = 1;
        dp.reasons[1] = 1;  // keyCompromise
        Accepting<CExtDlgCDP>(script, u"CExtDlgCDP"_s, [dp](CExtDlgCDP& e) { e.Data().distributionPoints = {dp}; });

        CExtDlgCPQU_DATA cps;
        cps.kind = 0;
        cps.cpsUri = u"http://cps.example.pl"_s;
        // The second qualifier is a user notice. Its numbers are entered as separate texts, "1"
        // and "22", and openssl later prints them together as "Numbers: 1, 22".
        CExtDlgCPQU_DATA notice;
        notice.kind = 1;
        notice.hasNoticeRef = 1;
        notice.organization = u"Tarnel Demo"_s;
        notice.organizationCharset = u"ia5"_s;
        notice.noticeNumbers = {u"1"_s, u"22"_s};
        notice.hasExplicitText = 1;
        notice.explicitText = u"Zasady wydawania"_s;
        notice.explicitTextCharset = u"utf8"_s;
        Accepting<CExtDlgCP>(script, u"CExtDlgCP"_s, [=](CExtDlgCP& e) {
            e.Data().policies = {{u"1.2.616.1.113527.2.5.1.1"_s, {cps, notice}, {}}};
        });

        Accepting<CExtDlgQcStatement>(script, u"CExtDlgQcStatement"_s,
                                      [](CExtDlgQcStatement& e) { e.Data().statements = EnteredStatements(); });

        CDlgAD_DATA ocsp;
        // The cast assigns only the general name part of the record. The access method belongs to
        // the derived part, which the assignment does not touch, so it is set separately.
        static_cast<CExtDlgGNBase_DATA&>(ocsp) = Uri(u"http://ocsp.example.pl"_s);
        ocsp.accessMethod = u"ocsp"_s;
        CDlgAD_DATA issuers;
        static_cast<CExtDlgGNBase_DATA&>(issuers) = Uri(u"http://ca.example.pl/ca.crt"_s);
        issuers.accessMethod = u"caIssuers"_s;
        Accepting<CExtDlgAIA>(script, u"CExtDlgAIA"_s,
                              [=](CExtDlgAIA& e) { e.Data().accessDescriptions = {ocsp, issuers}; });

        Accepting<CExtDlgSDA>(script, u"CExtDlgSDA"_s, [](CExtDlgSDA& e) { e.Data().attributes = EnteredAttributes(); });

        // nameConstraints through the DER editor, its value read from a file.
        std::ofstream(scratch("nc.cnf")) << kNameConstraints;
        // The temporary stream above is destroyed at the end of its statement, which flushes and
        // closes nc.cnf before openssl reads it. The DER result is the file that the DER editor
        // loads.
        EXPECT_EQ(Openssl({"asn1parse", "-genconf", scratch("nc.cnf"), "-out", scratch("nc.der"), "-noout"}), 0);
        script.Dialog(u"CExtDlgDER"_s, [](QDialog& d) {
            Ctrl<QLineEdit>(d, 22319)->setText(u"nameConstraints"_s);
            Ctrl<QLineEdit>(d, 22320)->setText(u"2.5.29.30"_s);
            // This button asks for the value's file, and the OpenFile answer scripted below
            // supplies nc.der. It comes before OK so that the value is there when the editor is
            // accepted.
            Click(d, 22359);
            Click(d, IDOK);
            return int(QDialog::Accepted);
        });
        script.OpenFile(QString::fromStdString(scratch("nc.der")));

        CPageX509Ext* ext = sheet.CertExtPage();
        // Each id opens an editor, answered by one of the six handlers scripted above. The six
        // rows added here and subjectAltName, which is not in this list, make the seven expected.
        for (const int id : {7, 8, 10, 11, 13, 14})
            ext->AddById(id);
        EXPECT_EQ(ext->RowCount(), 7);  // with subjectAltName
        sheet.ActivatePage(ext);
        Shot(sheet, "demo_ca_profile_extensions_pl");
        // Finish shows this message while it runs, so the answer has to be scripted before the
        // call.
        script.MessageBox(IDOK, u"Profil X509 zostal utworzony."_s);
        EXPECT_TRUE(sheet.Finish());
        script.CheckDone();
        // A profile that cannot be fetched becomes an empty string, which the test turns into a
        // fatal failure.
        const auto stored = Fetch(*admin, kProfile);
        return stored ? stored->xml : QString();
    }

    gui_test::Script script;
    // Members of the derived fixture are destroyed before those of its base, so this session goes
    // away before the server it is connected to.
    std::unique_ptr<CRovDoc> admin;
};

TEST_F(DemoCaProfile, TheDemoCaIssuesTheEditorsProfileWithEveryValue)
{
    const QString profile = MakeProfile();
    ASSERT_FALSE(profile.isEmpty());
    // MakeProfile and the dialog handlers report with EXPECT, which does not stop them. This check
    // keeps an incompletely entered profile from being sent to the CA.
    ASSERT_FALSE(HasFailure()) << profile.toStdString();

    // The request content as the request builder makes it of the profile.
    RequestContent content;
    BuildRequestContent(profile, kPolicy, u"Profil z edytora"_s, content);
    // A fatal assertion inside a called function ends only that function, so the test has to look
    // for it and return by itself.
    if (HasFatalFailure())
        return;

    // The operator's signed request to the demo CA.
    std::unique_ptr<CRovDoc> oper = OpenAs("operator");
    ASSERT_TRUE(oper);
    Cdask_req request;
    request.dask_req_new(DASK_REQ_CREATE_CERT);
    request.dask_req_set_policy_id(kPolicy);
    // After release() content no longer owns the subject, nor the extensions on the next line, so
    // neither may be taken from content again.
    ASSERT_EQ(dask_req_set_subject(request.GetHandle(), content.subject.release()), KYP_OK);
    ASSERT_EQ(dask_req_set_extensions(request.GetHandle(), content.extensions.release()), KYP_OK);
    pkey_t* key = nullptr;
    ASSERT_EQ(pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, testpki::Shared().terminal_key.c_str()), KYP_OK);
    // The request links the key; the test keeps it.
    struct KeepKey {
        pkey_t* key;
        // Every ASSERT below can leave the test early; the destructor frees the test's own
        // reference on each of those paths.
        ~KeepKey() { pkey_free(&key); }
    } keep{key};
    ASSERT_EQ(dask_req_set_pubkey(request.GetHandle(), key), KYP_OK);
    carequest::Bytes sent;
    // Signing comes after all the setters, so that the signature covers the finished request. The
    // signed bytes are kept in sent because the reply is checked against them as well.
    ASSERT_EQ(carequest::SignRequest(request, oper->GetOperatorCert(), oper->GetOperatorKey(), sent), 0);
    const BrixHandles h = oper->GetHandles();
    CDynBuff reply;
    int length = 0, certId = 0;
    ASSERT_EQ(brix_CreateCert(h.connection, h.userContext, h.sessionContext, 0, sent.data(),
                              static_cast<int>(sent.size()), reply.GetDataRef(), &length, &certId),
              0);
    // The call wrote through the buffer's pointer and returned the length separately, so the
    // buffer is told its size before GetSize is used.
    reply.SetSizeIfUnset(length);
    Cp7cinfo cinfo;
    Cdask_res res;
    bool seen = true;
    QString error;
    ASSERT_EQ(Request_CheckReply(reply.GetBytes(), static_cast<uint32_t>(reply.GetSize()), cinfo, res,
                                 DASK_REQ_CREATE_CERT, u"wystawienia certyfikatu"_s, seen, error,
                                 {oper->GetSystemCert(), sent}),
              0)
        << error.toStdString();
    // The certificate belongs to res: it is not freed here, and res has to live until the file is
    // written.
    x509cert_t* cert = nullptr;  // the reply's
    ASSERT_EQ(dask_res_get_cert(res.GetHandle(), &cert), KYP_OK);
    ASSERT_EQ(x509cert_write_file(cert, KYP_FORMAT_DER, scratch("cert.der").c_str()), KYP_OK);

    std::string out;
    // The utf8 name option prints "ś" as it is instead of escaping it, and sep_comma_plus_space
    // gives the ", " between name parts that the expected strings contain.
    ASSERT_EQ(Openssl({"x509", "-inform", "DER", "-in", scratch("cert.der"), "-noout", "-text", "-nameopt",
                       "utf8,sep_comma_plus_space", "-certopt", "ext_dump"},
                      &out),
              0);
    for (const char* part :
         {"Issuer: C=PL, O=Tarnel Demo, CN=Tarnel Demo CA", "Subject: C=PL, CN=Anna Wiśniewska",
          "email:anna@example.pl", "X509v3 CRL Distribution Points:", "URI:http://crl.example.pl/a.crl",
          "Key Compromise", "Authority Information Access:", "OCSP - URI:http://ocsp.example.pl",
          "CA Issuers - URI:http://ca.example.pl/ca.crt", "X509v3 Certificate Policies:",
          "Policy: 1.2.616.1.113527.2.5.1.1", "CPS: http://cps.example.pl", "Organization: Tarnel Demo",
          "Numbers: 1, 22", "Explicit Text: Zasady wydawania", "X509v3 Name Constraints:", "DNS:.example.pl",
          "IP:192.168.0.0/255.255.0.0", "X509v3 Subject Directory Attributes:", "qcStatements:"})
        EXPECT_NE(out.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << out;
    // openssl prints this marker in place of a general name form it cannot show, such as
    // x400Address, so finding it would mean that a name was encoded as another kind than entered.
    EXPECT_EQ(out.find("<unsupported>"), std::string::npos) << out;

    // The values openssl shows only as DER: the directory attributes and the QC statements.
    const struct {
        int nid;
        // These are fragments of asn1parse output, including its column spacing. Integers appear
        // there in hexadecimal, so 03E8 stands for 1000.
        std::vector<const char*> parts;
    } values[] = {{NID_subject_directory_attributes,
                   {":id-pda-dateOfBirth", "GENERALIZEDTIME   :19700305000000Z", ":id-pda-countryOfCitizenship",
                    "PRINTABLESTRING   :PL"}},
                  {NID_qcStatements,
                   {"OBJECT            :0.4.0.1862.1.1", "OBJECT            :0.4.0.1862.1.2",
                    "PRINTABLESTRING   :EUR", "INTEGER           :03E8", "ENUMERATED        :02"}}};
    const testpki::Bytes der = testpki::ReadBytes(scratch("cert.der"));
    // d2i_X509 moves the pointer it is given past the parsed data, so it gets a copy and der keeps
    // its own start.
    const unsigned char* p = der.data();
    std::unique_ptr<X509, decltype(&X509_free)> issued(d2i_X509(nullptr, &p, static_cast<long>(der.size())),
                                                       X509_free);
    ASSERT_TRUE(issued);
    for (const auto& v : values) {
        // A missing extension gives index -1, for which X509_get_ext returns null, and the
        // assertion below reports it by name. The pointer belongs to issued and is not freed.
        X509_EXTENSION* ext = X509_get_ext(issued.get(), X509_get_ext_by_NID(issued.get(), v.nid, -1));
        ASSERT_TRUE(ext) << OBJ_nid2sn(v.nid);
        const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(ext);
        const std::string file = scratch(std::string(OBJ_nid2sn(v.nid)) + ".der");
        // The octet string's content is itself DER. Written to a file of its own, it is parsed
        // from its outer structure instead of appearing as one hex string inside the certificate.
        // The length is taken from the string because the bytes may contain zeros.
        testpki::WriteBytes(file, testpki::Bytes(ASN1_STRING_get0_data(value),
                                                 ASN1_STRING_get0_data(value) + ASN1_STRING_length(value)));
        ASSERT_EQ(Openssl({"asn1parse", "-inform", "DER", "-in", file}, &out), 0);
        for (const char* part : v.parts)
            EXPECT_NE(out.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << out;
    }
}

} // namespace
