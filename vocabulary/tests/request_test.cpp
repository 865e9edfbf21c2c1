// The request-content builder end to end: a policy profile and a demo
// subscriber give a PKCS#10 request that the openssl command line reads, and
// the demo CA issues a certificate from it.
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include "DemoCa.h"
#include "Fixture.h"

#include "core/KypKey.h"
#include "core/ReportSink.h"
#include "core/StrReplacer.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "kyp/pkey.h"
#include "testpki/request.h"
#include "testpki/testkit.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;
using testpki::Openssl;
using testpki::Scratch;

namespace {

// Items of request.xml: 4 RDNs, 6 names, 6 attributes, the QC statement, 3 extensions.
constexpr int kCn = 2, kEmail = 4, kUpn = 8;

// A version-2 element map with the templates of the common name, the e-mail
// address and the principal name; the other items have no entry.
QString ElementMap()
{
    // The map is built by position. The loop writes one element for each index from 0 to 8, so an
    // inactive item ahead of the principal name still takes its place with a "-" template, and the
    // three active ones land on their own item index. Skipping an inactive element would shift the
    // later templates to the wrong items.
    QString map = u"<ElementMap version=\"2\">"_s;
    for (int i = 0; i <= kUpn; ++i) {
        const bool active = i == kCn || i == kEmail || i == kUpn;
        const QString tmpl = i == kCn      ? u"$(ClientDisplayName)"_s
                             : i == kEmail ? u"$(ClientEmail)"_s
                             : i == kUpn   ? u"$(ClientLogin)@Example.PL"_s
                                           : u"-"_s;
        // The flag is filled in first and the template last, so text brought in by a template is
        // not scanned again for place markers. The template goes into the XML unescaped and must
        // not contain markup characters.
        map += u"<Elem activity=\"%1\" modify=\"1\">%2</Elem>"_s.arg(active ? 1 : 0).arg(tmpl);
    }
    return map + u"</ElementMap>"_s;
}

// Keeps the text of each report line and ignores the other arguments. The tests read it in two
// ways: as proof that a successful build reports nothing, and as the failure message when a key
// cannot be generated.
class Lines : public IReportSink {
public:
    void AddLine(int, const QString& text, bool, bool) override { lines.push_back(text); }
    std::vector<QString> lines;
};

// The helpers build on each other: Load fills the builder, WriteRequest turns it into a signed PEM
// file, and WriteExtensionValue cuts one extension out of that file. GoogleTest makes a new
// fixture object for each test, so store, builder and scratch directory start fresh.
class RequestBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadTypeTables(); }

    // A failed ASSERT in this helper, as in the two below, leaves only the helper. The calling
    // test goes on and may then report follow-up failures, so the first message is the one to
    // read.
    void Load(const QString& xml = Fixture(u"profiles/request.xml"_s))
    {
        // The policy number and name are not arguments of the load, so they are set on the builder
        // beforehand.
        req.m_iPolicyId = 11;
        req.m_strPolicyName = u"Kwalifikowany"_s;
        ASSERT_TRUE(req.LoadPolicyProfile(store, xml, ElementMap()))
            << req.GetLastError().toStdString();
        // 4 + 6 + 6 + 1 + 3 = 20. The RDNs take indexes 0 to 3 and the names 4 to 9, which is why
        // the e-mail address is item 4 and the principal name item 8. A change to the order in
        // request.xml must be followed in the constants above.
        ASSERT_EQ(req.m_items.size(), 20u);
        CStrReplacer subscriber;
        subscriber.Add(u"$(ClientDisplayName)"_s, u"Anna Wiśniewska"_s);
        subscriber.Add(u"$(ClientEmail)"_s, u"anna@example.pl"_s);
        subscriber.Add(u"$(ClientLogin)"_s, u"ANowak"_s);
        bool allValid = false;
        // The return value is compared with the item count, while allValid starts false so that a
        // true result must have been set by the call.
        EXPECT_EQ(req.AddSubjectAltNamesAndCheck(subscriber, allValid), 20);
        EXPECT_TRUE(allValid);
    }

    // Builds every part and signs the request with a new P-256 key.
    void WriteRequest(const std::string& path)
    {
        QString text, message;
        int row = 0;
        // The check runs before any encoding, and its two texts are printed on failure because
        // they say which item was refused.
        ASSERT_TRUE(req.CheckItems(text, row, message, true)) << text.toStdString() << message.toStdString();
        DistnamePtr subject;
        ExtensionsPtr extensions;
        Lines report;
        // The subject is an object of its own, whereas the four calls after it share one extension
        // list, which starts as an empty pointer and is passed from builder to builder.
        ASSERT_EQ(req.BuildSubject(subject, &report), 0);
        ASSERT_EQ(req.BuildSubjectAltName(extensions, &report), 0);
        ASSERT_EQ(req.BuildSubjectDirAttrs(extensions, &report), 0);
        ASSERT_EQ(req.BuildQcStatements(extensions, &report), 0);
        ASSERT_EQ(req.AddDerExtensions(extensions, &report), 0);
        EXPECT_TRUE(report.lines.empty());
        // Alternative name, directory attributes and QC statements give one extension each. The
        // DER step adds the other two seen in the openssl output, the private one and the
        // certificate policies.
        ASSERT_EQ(extensions_get_length(extensions.get()), 5);

        // The subject is only lent and is freed when this helper returns. release() gives up the
        // extension list, so ExtensionsPtr no longer frees it and the called function has to take
        // it over.
        ASSERT_EQ(testpki::WriteSignedRequest(subject.get(), extensions.release(), path), 0);
    }

    // The DER value of the extension with the number, written to a file.
    void WriteExtensionValue(const std::string& request, int id, const std::string& path)
    {
        testpki::Own<p10req_t, p10req_free> p10;
        ASSERT_EQ(p10req_new_file(&p10, KYP_FORMAT_PEM, request.c_str()), 0);
        void* value = nullptr;
        // A PKCS#10 request has no extension field of its own; the extensions travel inside the
        // extensionRequest attribute, so that attribute is fetched first and searched afterwards.
        ASSERT_EQ(p10req_get_attr_value_by_id(p10, KYP_OID_EXTENSION_REQUEST, &value), 0);
        // The untyped value is wrapped at once, so the list is freed even when one of the later
        // assertions returns early.
        ExtensionsPtr list(static_cast<extensions_t*>(value));
        extension_t* ext = nullptr;
        ASSERT_EQ(extensions_get_extension_by_id(list.get(), id, &ext), 0);
        asn1_str_t* octets = nullptr;
        ASSERT_EQ(extension_get_value(ext, &octets), 0);
        // The length is taken from the string object because DER may contain zero bytes. The bytes
        // are written while the list they were reached through is still alive.
        testpki::WriteBytes(path, testpki::Bytes(asn1_str_get_str(octets),
                                                 asn1_str_get_str(octets) + asn1_str_get_length(octets)));
    }

    // Members are destroyed in reverse order, so the store the builder loaded from outlives the
    // builder.
    CRovXmlCertPolicy store;
    IdReqInterface req;
    Scratch scratch;
};

// Looks for each fragment on its own, so one run lists all the missing ones. The order of the
// fragments in the output is not checked.
void ExpectAll(const std::string& out, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        EXPECT_NE(out.find(p), std::string::npos) << "missing: " << p << "\nin:\n" << out;
}

TEST_F(RequestBuild, OpensslReadsEveryPartOfTheRequest)
{
    Load();
    const std::string path = scratch("req.pem");
    WriteRequest(path);

    std::string out;
    // -verify checks the signature against the public key inside the request, and the utf8 name
    // option keeps Polish letters readable so they can be compared as text.
    ASSERT_EQ(Openssl({"req", "-in", path, "-noout", "-verify", "-text", "-nameopt", "utf8,sep_comma_plus_space"}, &out), 0);
    ExpectAll(out, {
        "Subject: C=PL, O=Zakład & Syn, CN=Anna Wiśniewska",
        "X509v3 Subject Alternative Name:",
        "email:anna@example.pl, DNS:host.example.pl, IP Address:192.0.2.7, DirName:/C=PL/CN=Dzia",
        "othername: UPN::anowak@example.pl, othername: 1.3.6.1.4.1.99999.7::123",
        "X509v3 Subject Directory Attributes:",
        "qcStatements:",
        "1.3.6.1.4.1.99999.9: critical",
        "X509v3 Certificate Policies:",
        "Policy: 1.3.6.1.4.1.99999.5.1",
    });
    // The empty optional title gives no RDN.
    EXPECT_EQ(out.find("title="), std::string::npos);

    const std::string sda = scratch("sda.der");
    WriteExtensionValue(path, KYP_OID_SUBJECT_DIRECTORY_ATTRIBUTES, sda);
    out.clear();
    // The plain dump shows the ASN.1 string types, which the text form of the request does not.
    // The date must be a GeneralizedTime, the gender and country PrintableStrings, and the place
    // of birth, having letters outside ASCII, a UTF8String.
    ASSERT_EQ(Openssl({"asn1parse", "-inform", "DER", "-in", sda}, &out), 0);
    ExpectAll(out, {":id-pda-dateOfBirth", "GENERALIZEDTIME   :19800315000000Z", ":id-pda-gender",
                    "PRINTABLESTRING   :F", ":id-pda-countryOfCitizenship", "PRINTABLESTRING   :PL",
                    ":id-pda-placeOfBirth", "UTF8STRING        :Łódź", ":role", "cont [ 6 ]",
                    ":2.5.4.55", ":1.3.6.1.4.1.99999.3", "BIT STRING"});

    const std::string qc = scratch("qc.der");
    WriteExtensionValue(path, KYP_OID_QC_STATEMENTS, qc);
    out.clear();
    // The last arc of the expected identifier does not fit in 64 bits, so this also covers the
    // encoding of very large arcs.
    ASSERT_EQ(Openssl({"asn1parse", "-inform", "DER", "-in", qc}, &out), 0);
    // qualifiedAgent is 2.
    ExpectAll(out, {"OBJECT            :2.25.27537041920770452820244589530640856004", "ENUMERATED        :02"});
}

TEST_F(RequestBuild, TheDemoCaIssuesFromTheRequest)
{
    Load();
    const std::string request = scratch("req.pem");
    WriteRequest(request);
    // The CA is created in the scratch directory before openssl runs, because the command below
    // takes its key from there by file name.
    const gateway_demo::DemoCa ca(scratch.dir());
    const std::string cert = scratch("cert.pem");
    // openssl leaves the extensions of a request out of the certificate unless told to copy them,
    // so without -copy_extensions the checks on the certificate text would fail.
    ASSERT_EQ(Openssl({"x509", "-req", "-in", request, "-CA", ca.CertFile(), "-CAkey", scratch("demo-ca-key.pem"),
                       "-set_serial", "4242", "-days", "30", "-copy_extensions", "copyall", "-out", cert}),
              0);
    std::string out;
    // The own extension is critical and unknown to openssl, which would refuse the chain for it alone.
    ASSERT_EQ(Openssl({"verify", "-ignore_critical", "-CAfile", ca.CertFile(), cert}, &out), 0);
    out.clear();
    ASSERT_EQ(Openssl({"x509", "-in", cert, "-noout", "-text", "-nameopt", "utf8,sep_comma_plus_space"}, &out), 0);
    ExpectAll(out, {"Issuer: C=PL, O=Tarnel Demo, CN=Tarnel Demo CA", "Subject: C=PL, O=Zakład & Syn, CN=Anna Wiśniewska",
                    "X509v3 Subject Alternative Name:", "othername: UPN::anowak@example.pl",
                    "X509v3 Subject Directory Attributes:", "qcStatements:", "1.3.6.1.4.1.99999.9: critical",
                    "Policy: 1.3.6.1.4.1.99999.5.1"});
    // Every extension parses: openssl marks none of them as broken.
    EXPECT_EQ(out.find("<unsupported>"), std::string::npos);
    EXPECT_EQ(out.find("error"), std::string::npos);
}

TEST_F(RequestBuild, EveryDemoProfileGivesASignedRequest)
{
    const QDir dir(QLatin1String(TARNEL_TEST_DATA "/") + kDemoProfiles);
    const QStringList names = dir.entryList({u"*.xml"_s}, QDir::Files, QDir::Name);
    // With an empty list the loop below would not run and the test would pass without having
    // checked a profile.
    ASSERT_FALSE(names.isEmpty()) << dir.path().toStdString();
    int32_t id = 100;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Store and builder are made anew in each round and the policy number goes up from 101, so
        // no profile can be answered from an earlier one.
        CRovXmlCertPolicy profiles;
        IdReqInterface r;
        r.m_iPolicyId = ++id;
        // No element map is given and no subscriber data is filled in, so the items have to pass
        // the check with what the profile itself contains.
        ASSERT_TRUE(r.LoadPolicyProfile(profiles, Fixture(kDemoProfiles + name), {})) << r.GetLastError().toStdString();
        QString text, message;
        int row = 0;
        ASSERT_TRUE(r.CheckItems(text, row, message, true)) << text.toStdString();
        DistnamePtr subject;
        ExtensionsPtr extensions;
        // The builders also accept a null report sink; here only their return codes count.
        ASSERT_EQ(r.BuildSubject(subject, nullptr), 0);
        ASSERT_EQ(r.BuildSubjectAltName(extensions, nullptr), 0);
        ASSERT_EQ(r.BuildSubjectDirAttrs(extensions, nullptr), 0);
        ASSERT_EQ(r.BuildQcStatements(extensions, nullptr), 0);
        ASSERT_EQ(r.AddDerExtensions(extensions, nullptr), 0);

        // The key the profile asks for, made as the wizards make it.
        Cpkey key;
        Lines report;
        ASSERT_TRUE(key.GenerateInSoftware(r.m_iKeyAlgorithm, r.m_iKeyLength, 65537, r.m_strNamedCurve, &report))
            << (report.lines.empty() ? std::string() : report.lines.back().toStdString());
        testpki::Own<p10req_t, p10req_free> p10;
        ASSERT_EQ(p10req_new(&p10), 0);
        // Subject and public key must be in place before signing, since the signature covers both.
        // The request carries just these two; the extensions above are built only to see each step
        // succeed.
        ASSERT_EQ(p10req_set_subject_obj(p10, subject.get()), 0);
        ASSERT_EQ(p10req_set_pubkey(p10, key.GetHandle()), 0);
        ASSERT_EQ(p10req_sign(p10, KYP_MD_SHA256, key.GetHandle()), 0);
        const std::string path = scratch(name.toStdString() + ".pem");
        ASSERT_EQ(p10req_write_file(p10, KYP_FORMAT_PEM, path.c_str()), 0);
        std::string out;
        EXPECT_EQ(Openssl({"req", "-in", path, "-noout", "-verify"}, &out), 0) << out;
    }
}

TEST_F(RequestBuild, ARoleWithoutItsNameIsRefusedBeforeTheBuild)
{
    // The reader keeps a role whose name list is empty; the check names it
    // instead of the encoder failing later without a word.
    QString xml = Fixture(u"profiles/request.xml"_s);
    const QString name = u"<roleName><generalName type=\"uniformResourceIdentifier\"><uniformResourceIdentifier>"
                         u"urn:role:operator</uniformResourceIdentifier></generalName></roleName>"_s;
    // The fragment must match the profile character for character. If the profile were
    // reformatted, replace() would change nothing and the test would run on a complete role.
    ASSERT_TRUE(xml.contains(name));
    // Load still expects 20 items, all valid, so the emptied role passes both reading and filling
    // in. Only CheckItems turns it down.
    Load(xml.replace(name, u"<roleName/>"_s));
    QString text, message;
    int row = 0;
    EXPECT_FALSE(req.CheckItems(text, row, message, true));
    EXPECT_TRUE(text.contains(u"roleName"_s)) << text.toStdString();
}

} // namespace
