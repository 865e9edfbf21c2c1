// What the extension editors write reaches a certificate: raw extensions
// made by openssl are loaded through the DER editor, the QC statements and
// subject directory attributes are written by their editors, the profile
// reader and the request builder make a PKCS#10 request of it, and openssl
// issues and decodes the certificate.
#include "editors/ExtDlgValues.h"
#include "editors/ExtEditors.h"
#include "editors/ExtensionXml.h"

#include "core/MessageBox.h"
#include "core/ReportSink.h"
#include "core/StrReplacer.h"
#include "gui_test/Script.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "kyp/pkey.h"
#include "testpki/request.h"
#include "testpki/testkit.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/ProfileXmlWriter.h"
#include "vocabulary/Tables.h"

#include <QLineEdit>

#include <fstream>

#include <gtest/gtest.h>

#include "DialogKit.h"
#include "RequestContent.h"

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;
using testpki::Openssl;
using testpki::Scratch;

namespace {

// The names after @ refer to the sections below, and [ext] is picked by -reqexts when the request
// is made. ia5org has openssl store the organization as an IA5String. The checks on the finished
// certificate look for these same values, so a change here needs one there.
const char kConfig[] = R"([req]
distinguished_name = dn
[dn]
[ext]
crlDistributionPoints = URI:http://crl.example.pl/a.crl
authorityInfoAccess = OCSP;URI:http://ocsp.example.pl,caIssuers;URI:http://ca.example.pl/ca.crt
certificatePolicies = ia5org,@policy
nameConstraints = permitted;DNS:.example.pl,excluded;IP:192.168.0.0/255.255.0.0
[policy]
policyIdentifier = 1.2.616.1.113527.2.5.1.1
CPS.1 = http://cps.example.pl
userNotice.1 = @notice
[notice]
explicitText = "Zasady wydawania"
organization = "Tarnel Demo"
noticeNumbers = 1, 22
)";

// Looks for each part on its own, wherever it stands in the output, and reports every missing one
// together with the whole text.
void ExpectAll(const std::string& out, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        EXPECT_NE(out.find(p), std::string::npos) << "missing: " << p << "\nin:\n" << out;
}

// Holds the way from openssl to the profile and back. MakeValues leaves DER files in the scratch
// folder, RawExtension feeds them to the DER editor, and WriteValue later takes values out of the
// finished request. The helpers share file names in that folder, so their order counts.
class ProfileCertificate : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        LoadTypeTables();
        RegisterExtensionEditors();
    }

    // openssl's value of each extension of the request it made, one DER file each.
    void MakeValues()
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before openssl reads it.
        std::ofstream(scratch("ext.cnf")) << kConfig;
        // Only the extensions of this request matter; its key and subject go no further. The
        // subject comes from -subj, which is why the section [dn] can be empty.
        ASSERT_EQ(Openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
                           "/CN=x", "-keyout", scratch("x.key"), "-config", scratch("ext.cnf"), "-reqexts", "ext",
                           "-out", scratch("x.csr")}),
                  0);
        testpki::Own<p10req_t, p10req_free> p10;
        ASSERT_EQ(p10req_new_file(&p10, KYP_FORMAT_PEM, scratch("x.csr").c_str()), 0);
        void* value = nullptr;
        ASSERT_EQ(p10req_get_attr_value_by_id(p10, KYP_OID_EXTENSION_REQUEST, &value), 0);
        // Takes over the list that was returned through the void pointer and frees it at the end
        // of the method.
        ExtensionsPtr list(static_cast<extensions_t*>(value));
        for (const auto& [id, file] : kValues)
            WriteValueOf(list, id, file);
    }

    // The value of the request's extension with the number, written to a file.
    void WriteValue(int id, const std::string& file)
    {
        // Reads req.pem, the request built from the profile, not the x.csr that openssl made. It
        // can therefore run only after the signed request has been written.
        testpki::Own<p10req_t, p10req_free> p10;
        ASSERT_EQ(p10req_new_file(&p10, KYP_FORMAT_PEM, scratch("req.pem").c_str()), 0);
        void* value = nullptr;
        ASSERT_EQ(p10req_get_attr_value_by_id(p10, KYP_OID_EXTENSION_REQUEST, &value), 0);
        ExtensionsPtr list(static_cast<extensions_t*>(value));
        WriteValueOf(list, id, file);
    }
    // Writes what is inside the extension's OCTET STRING, without the extension's number, critical
    // flag or the string's own header. That is the form the DER editor is given and asn1parse is
    // run on.
    void WriteValueOf(const ExtensionsPtr& list, int id, const std::string& file)
    {
        extension_t* ext = nullptr;
        ASSERT_EQ(extensions_get_extension_by_id(list.get(), id, &ext), 0) << file;
        asn1_str_t* octets = nullptr;
        ASSERT_EQ(extension_get_value(ext, &octets), 0);
        // The length is passed explicitly because DER may contain zero bytes, which would end a C
        // string early.
        testpki::WriteBytes(scratch(file), testpki::Bytes(asn1_str_get_str(octets),
                                                          asn1_str_get_str(octets) + asn1_str_get_length(octets)));
    }

    // The raw extension as the DER editor makes it from the file.
    QString RawExtension(const char* name, const char* oid, const std::string& file)
    {
        // The steps must be queued before RunExtAdd, which blocks while the dialog is open. Inside
        // the dialog the click on 22359 asks for a file, and the path queued with OpenFile answers
        // it.
        gui_test::Script script;
        script.Dialog(u"CExtDlgDER"_s, [&](QDialog& d) {
            Ctrl<QLineEdit>(d, 22319)->setText(QLatin1String(name));
            Ctrl<QLineEdit>(d, 22320)->setText(QLatin1String(oid));
            Click(d, 22359);
            Click(d, IDOK);
            return QDialog::Accepted;
        });
        script.OpenFile(QString::fromStdString(scratch(file)));
        CExtDlgDER editor(nullptr);
        auto result = RunExtAdd(editor);
        script.CheckDone();
        // An expectation, not an assertion, because an ASSERT can only leave a function that
        // returns void. On failure an empty string goes back, and the count of extensions in the
        // test then falls short.
        EXPECT_TRUE(result);
        return result ? result->xml : QString();
    }

    // Ties each extension number to the file that holds its value. The RawExtension calls in the
    // test use the same file names, so the two lists must be kept in step.
    const std::vector<std::pair<int, std::string>> kValues = {{KYP_OID_CRL_DISTRIBUTION_POINTS, "cdp.der"},
                                                              {KYP_OID_AUTHORITY_INFO_ACCESS, "aia.der"},
                                                              {KYP_OID_CERTIFICATE_POLICIES, "cp.der"},
                                                              {KYP_OID_NAME_CONSTRAINTS, "nc.der"}};
    Scratch scratch;
};

TEST_F(ProfileCertificate, TheEditorsExtensionsReachTheCertificate)
{
    ASSERT_FALSE(scratch.dir().empty());
    MakeValues();
    // An ASSERT inside a helper leaves only that helper, so the test has to stop itself here;
    // without the files the DER editor would have nothing to load.
    if (HasFatalFailure())
        return;

    // Three extensions come from their own writers and four through the DER editor, which gives
    // the seven counted below.
    QString extensions = u"\t\t<subjectAltName critical=\"0\">\n"_s
                         + GeneralNameRuleXml(editors_test::EnteredEmailRule(), 3) + u"\t\t</subjectAltName>\n"_s
                         + SubjectDirectoryAttributesXml(editors_test::EnteredAttributes())
                         + QcStatementsXml(editors_test::EnteredStatements())
                         + RawExtension("cRLDistributionPoints", "2.5.29.31", "cdp.der")
                         + RawExtension("authorityInfoAccess", "1.3.6.1.5.5.7.1.1", "aia.der")
                         + RawExtension("certificatePolicies", "2.5.29.32", "cp.der")
                         + RawExtension("nameConstraints", "2.5.29.30", "nc.der");
    // Works on the joined text, so it must come before the text is set into the profile.
    extensions = ApplyCritical(extensions, false);
    const QString profile =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x509Profile>\n\t<version>3</version>\n"
        "\t<signatureAlgorithm>sha256WithRSAEncryption</signatureAlgorithm>\n\t<algorithm>RSA</algorithm>\n"
        "\t<keyLength>2048</keyLength>\n\t<subject>\n"_s
        + RdnRuleXml({u"Kraj"_s, u"countryName"_s, u"PL"_s, u"printable"_s, 1, 0, 0, false}, 2)
        + RdnRuleXml({u"Nazwa"_s, u"commonName"_s, u"Anna Wiśniewska"_s, u"utf8"_s, 1, 1, 0, false}, 2)
        + u"\t</subject>\n\t<certificateExtensions>\n"_s + extensions
        + u"\t</certificateExtensions>\n</x509Profile>\n"_s;

    editors_test::RequestContent content;
    editors_test::BuildRequestContent(profile, 11, u"Kwalifikowany"_s, content);
    if (HasFatalFailure())
        return;
    // Counted while content still owns the list; the next step hands it over.
    ASSERT_EQ(extensions_get_length(content.extensions.get()), 7);

    // release() gives up ownership of the extensions, so content.extensions is empty from here on.
    // The finished request is read back from the file instead.
    ASSERT_EQ(testpki::WriteSignedRequest(content.subject.get(), content.extensions.release(), scratch("req.pem")), 0);

    // A throwaway CA with a key that has no passphrase, so that the issuing step can run without a
    // prompt.
    ASSERT_EQ(Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
                       "/CN=Test CA", "-keyout", scratch("ca.key"), "-out", scratch("ca.pem"), "-days", "2"}),
              0);
    // Without -copy_extensions openssl would leave the request's extensions out of the
    // certificate, and the checks below would find none of them.
    ASSERT_EQ(Openssl({"x509", "-req", "-in", scratch("req.pem"), "-CA", scratch("ca.pem"), "-CAkey", scratch("ca.key"),
                       "-set_serial", "77", "-days", "2", "-copy_extensions", "copyall", "-out", scratch("cert.pem")}),
              0);
    std::string out;
    // The utf8 option keeps the ś in the subject readable, and sep_comma_plus_space gives the form
    // "C=PL, CN=..." that is compared below.
    ASSERT_EQ(
        Openssl({"x509", "-in", scratch("cert.pem"), "-noout", "-text", "-nameopt", "utf8,sep_comma_plus_space"}, &out),
        0);
    ExpectAll(out, {"Subject: C=PL, CN=Anna Wiśniewska", "email:anna@example.pl",
                    "X509v3 CRL Distribution Points:", "URI:http://crl.example.pl/a.crl",
                    "Authority Information Access:", "OCSP - URI:http://ocsp.example.pl",
                    "CA Issuers - URI:http://ca.example.pl/ca.crt", "X509v3 Certificate Policies:",
                    "Policy: 1.2.616.1.113527.2.5.1.1", "CPS: http://cps.example.pl", "Organization: Tarnel Demo",
                    "Numbers: 1, 22", "Explicit Text: Zasady wydawania", "X509v3 Name Constraints:", "DNS:.example.pl",
                    "IP:192.168.0.0/255.255.0.0", "X509v3 Subject Directory Attributes:", "qcStatements:"});
    // openssl prints this in place of a name form it cannot show, so its absence means that the
    // general names were encoded in forms it knows.
    EXPECT_EQ(out.find("<unsupported>"), std::string::npos);

    // The subject directory attributes and the QC statement as DER.
    WriteValue(KYP_OID_SUBJECT_DIRECTORY_ATTRIBUTES, "sda.der");
    // The text output above is only searched for the title of this extension, so its content is
    // examined here. The date of birth has to be a GeneralizedTime: 19700305000000Z is midnight
    // UTC on 5 March 1970.
    ASSERT_EQ(Openssl({"asn1parse", "-inform", "DER", "-in", scratch("sda.der")}, &out), 0);
    ExpectAll(out, {":id-pda-dateOfBirth", "GENERALIZEDTIME   :19700305000000Z", ":id-pda-countryOfCitizenship",
                    "PRINTABLESTRING   :PL"});
    WriteValue(KYP_OID_QC_STATEMENTS, "qc.der");
    ASSERT_EQ(Openssl({"asn1parse", "-inform", "DER", "-in", scratch("qc.der")}, &out), 0);
    // asn1parse prints an ENUMERATED in hexadecimal, so 02 is the value 2 as it was stored by the
    // editor's XML and the request builder.
    ExpectAll(out, {"ENUMERATED        :02"});
}

}  // namespace
