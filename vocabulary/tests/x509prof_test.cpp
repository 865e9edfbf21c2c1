// The X.509 profile element list and the issuingDistributionPoint reader.
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"
#include "vocabulary/X509Prof.h"

#include "Fixture.h"

#include <gtest/gtest.h>

using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// The default head carries a version, a signature algorithm and an RSA key length, which is enough
// for a profile to be accepted. Tests that need one of these missing or malformed pass a head of
// their own.
QString X509Profile(const QString& body, const QString& head = u"<version>3</version><signatureAlgorithm>sha256</signatureAlgorithm>"
                                                          "<algorithm>RSA</algorithm><keyLength>2048</keyLength>"_s)
{
    return u"<x509Profile>"_s + head + body + u"</x509Profile>"_s;
}

class X509ProfList : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadTypeTables(); }
    // A fetch that serves the text and counts its calls.
    CRovX509Prof::FetchCall Serve(const QString& xml)
    {
        // The text is copied into the callback, but calls is reached through this, so the callback
        // must not outlive the fixture. Returning 0 reports success; type and name travel beside
        // the XML rather than in it.
        return [this, xml](int32_t, CRovX509Prof::Fetched& out) {
            ++calls;
            out.xml = xml;
            out.type = 4;
            out.name = u"Osobisty"_s;
            return 0;
        };
    }
    CRovX509Prof prof;
    int calls = 0;
    QString xml;
};

// Follows one profile through its life in the list: the first Load fetches and parses it, a second
// finds it current, and Invalidate makes the next one fetch again. The call counter tells a real
// fetch from a reuse.
TEST_F(X509ProfList, TheRequestProfileInDocumentOrder)
{
    ASSERT_TRUE(prof.Load(Serve(Fixture(u"profiles/request.xml"_s)), 5, xml)) << prof.GetLastError().toStdString();
    X509Elem* e = prof.Get(5);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_iType, 4);
    EXPECT_EQ(e->m_iVersion, 3);
    EXPECT_EQ(e->m_iKeyLength, 2048);
    EXPECT_EQ(e->m_strName, u"Osobisty"_s);
    // Names, critical flags and records are parallel lists, so one index means the same extension
    // in all three. Repeated names such as DER keep their separate places.
    EXPECT_EQ(e->m_certExtensionNames, (std::vector<QString>{u"subjectAltName"_s, u"subjectDirectoryAttributes"_s,
                                                             u"qcStatements"_s, u"keyUsage"_s, u"DER"_s, u"DER"_s}));
    EXPECT_EQ(e->m_certExtensionCritical, (std::vector<uint8_t>{0, 0, 0, 1, 1, 0}));
    // subjectAltName holds its place in the lists with an empty record, so a record must be tested
    // before use; its rules are reached through GetGeneralName instead.
    EXPECT_FALSE(e->m_certExtensions[0]);
    EXPECT_EQ(e->m_certExtensions[1]->GetKind(), ExtSDA);
    // The static_cast checks nothing at run time, so the kind compared on the line before is what
    // justifies it.
    EXPECT_EQ(static_cast<CExtDlgSDA_DATA&>(*e->m_certExtensions[1]).attributes.size(), 6u);
    EXPECT_EQ(e->m_iKeyUsageBits, 0x03);
    // Tags do not match rules one to one. The four subject rules and the first three alternative
    // names give one tag each, the directoryName rule gives two, and the two otherName rules give
    // the same tag twice, eleven in all.
    EXPECT_EQ(e->m_tagNames,
              (std::vector<QString>{u"$(subject/countryName)"_s, u"$(subject/organizationName)"_s,
                                    u"$(subject/commonName)"_s, u"$(subject/title)"_s, u"$(subjectAltName/rfc822Name)"_s,
                                    u"$(subjectAltName/dNSName)"_s, u"$(subjectAltName/iPAddress)"_s,
                                    u"$(subjectAltName/directoryName/countryName)"_s,
                                    u"$(subjectAltName/directoryName/commonName)"_s, u"$(subjectAltName/otherName)"_s,
                                    u"$(subjectAltName/otherName)"_s}));
    // A current element is not fetched again.
    EXPECT_TRUE(prof.Load(Serve({}), 5, xml));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(prof.GetRdn(5, 4));
    // Rule numbers start at 1, so with four subject rules 4 is the last that exists and 5 yields
    // nothing.
    EXPECT_FALSE(prof.GetRdn(5, 5));
    EXPECT_EQ(prof.GetGeneralName(5, 4)->kindName, u"directoryName"_s);

    // Invalidating empties the rules but keeps the element, so Get still returns it; the Load that
    // follows raises the count to 2.
    prof.Invalidate(5);
    EXPECT_TRUE(prof.Get(5)->m_rdnRules.empty());
    EXPECT_TRUE(prof.Load(Serve(Fixture(u"profiles/request.xml"_s)), 5, xml));
    EXPECT_EQ(calls, 2);
}

TEST_F(X509ProfList, CrlGroupsAndUnknownChildren)
{
    const QString text = X509Profile(
        u"<certificateExtensions><somethingElse critical=\"0\"/><privateKeyUsagePeriod critical=\"0\"/></certificateExtensions>"
        "<cRLExtensions><cRLNumber critical=\"0\"/>"
        "<issuingDistributionPoint critical=\"1\"><distributionPointName type=\"fullName\"><fullName>"
        "<generalName type=\"uniformResourceIdentifier\"><uniformResourceIdentifier>http://crl.example.pl/a.crl"
        "</uniformResourceIdentifier></generalName></fullName></distributionPointName>"
        "<options>onlyContainsUserCerts indirectCRL</options><onlySomeReasons>keyCompromise,superseded</onlySomeReasons>"
        "</issuingDistributionPoint></cRLExtensions>"
        "<cRLEntryExtensions><holdInstructionCode critical=\"0\">reject</holdInstructionCode></cRLEntryExtensions>"_s);
    X509Elem e;
    ASSERT_TRUE(prof.ParseText(e, text)) << prof.GetLastError().toStdString();
    // The type comes from the fetch and not from the XML, so parsing a text directly leaves it at
    // 0.
    EXPECT_EQ(e.m_iType, 0);
    EXPECT_TRUE(e.m_bStale);  // a parsed text is the caller's to mark current
    // The unknown somethingElse is dropped without failing the parse, and it leaves no gap in the
    // list.
    EXPECT_EQ(e.m_certExtensionNames, (std::vector<QString>{u"privateKeyUsagePeriod"_s}));
    EXPECT_EQ(e.m_crlExtensionNames, (std::vector<QString>{u"cRLNumber"_s, u"issuingDistributionPoint"_s}));
    const auto& idp = static_cast<const CExtDlgIDP_DATA&>(*e.m_crlExtensions[1]);
    EXPECT_EQ(idp.hasName, 1);
    EXPECT_EQ(idp.nameKind, 0);
    ASSERT_EQ(idp.fullName.size(), 1u);
    EXPECT_EQ(idp.fullName[0].value, u"http://crl.example.pl/a.crl"_s);
    // Options are words parted by blanks: each one named sets its flag to 1, and
    // onlyContainsCACerts, which is not named, stays 0.
    EXPECT_EQ(idp.onlyContainsUserCerts, 1);
    EXPECT_EQ(idp.onlyContainsCACerts, 0);
    EXPECT_EQ(idp.indirectCRL, 1);
    EXPECT_EQ(idp.hasReasons, 1);
    // Reasons are parted by commas, and each sets the slot of its bit number in the X.509 reason
    // flags: keyCompromise is 1 and superseded is 4.
    EXPECT_EQ(idp.reasons, (std::array<int32_t, 9>{0, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(static_cast<const CExtDlgHIC_DATA&>(*e.m_crlEntryExtensions[0]).instruction, 2);
}

// Leaving out onlySomeReasons is accepted and recorded as hasReasons 0, whereas leaving out
// options makes the parse fail, as the table of refused profiles shows.
TEST_F(X509ProfList, AnIdpWithoutReasonsCoversEveryReason)
{
    X509Elem e;
    ASSERT_TRUE(prof.ParseText(e, X509Profile(u"<cRLExtensions><issuingDistributionPoint critical=\"1\"><options>indirectCRL"
                                          "</options></issuingDistributionPoint></cRLExtensions>"_s)))
        << prof.GetLastError().toStdString();
    ASSERT_EQ(e.m_crlExtensions.size(), 1u);
    const auto& idp = static_cast<const CExtDlgIDP_DATA&>(*e.m_crlExtensions[0]);
    EXPECT_EQ(idp.hasReasons, 0);
    EXPECT_EQ(idp.indirectCRL, 1);
}

TEST_F(X509ProfList, PurposesOfTheUserComeBack)
{
    X509Elem e;
    ASSERT_TRUE(prof.ParseText(e, X509Profile(u"<certificateExtensions><extKeyUsage critical=\"0\">serverAuth,Test=1.2.3"
                                          "</extKeyUsage></certificateExtensions>"_s)));
    const auto& eku = static_cast<const CExtDlgEKU_DATA&>(*e.m_certExtensions[0]);
    // The seven purposes of the table come first, at indexes 0 to 6, and the user's own is
    // appended at 7. Test=1.2.3 in the profile becomes Test(1.2.3) in the list, and the selection
    // holds indexes, so serverAuth is 0 and the new entry 7.
    ASSERT_EQ(eku.names.size(), 8u);
    EXPECT_EQ(eku.names[7], u"Test(1.2.3)"_s);
    EXPECT_EQ(eku.selected, (std::vector<int32_t>{0, 7}));
}

// Each row breaks one requirement, and the error must name the element or attribute at fault. The
// version 3a shows that the whole text has to be a number; reading just its leading digit would
// accept it as 3.
TEST_F(X509ProfList, APartlyReadProfileIsNeverCurrent)
{
    const struct Case {
        const char* what;
        QString text;
        const char* names;  // the element the error names
    } cases[] = {
        {"no version", X509Profile({}, u"<signatureAlgorithm>s</signatureAlgorithm>"_s), "version"},
        {"a version that is no number", X509Profile({}, u"<version>3a</version><signatureAlgorithm>s</signatureAlgorithm>"_s),
         "version"},
        {"RSA without a key length", X509Profile({}, u"<version>3</version><signatureAlgorithm>s</signatureAlgorithm><algorithm>RSA</algorithm>"_s),
         "keyLength"},
        {"ECDSA without a curve", X509Profile({}, u"<version>3</version><signatureAlgorithm>s</signatureAlgorithm><algorithm>ECDSA</algorithm>"_s),
         "namedCurve"},
        {"an extension without critical", X509Profile(u"<certificateExtensions><keyUsage>cRLSign</keyUsage></certificateExtensions>"_s),
         "critical"},
        {"basicConstraints without cA",
         X509Profile(u"<certificateExtensions><basicConstraints critical=\"1\"><pathLenConstraint>1</pathLenConstraint>"
                 "</basicConstraints></certificateExtensions>"_s),
         "cA"},
        {"an IDP without options",
         X509Profile(u"<cRLExtensions><issuingDistributionPoint critical=\"1\"><onlySomeReasons>superseded</onlySomeReasons>"
                 "</issuingDistributionPoint></cRLExtensions>"_s),
         "options"},
        {"an IDP name of another type",
         X509Profile(u"<cRLExtensions><issuingDistributionPoint critical=\"1\"><distributionPointName type=\"x\"/>"
                 "<options/><onlySomeReasons/></issuingDistributionPoint></cRLExtensions>"_s),
         "@type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each row, so neither an element nor an error text can carry over from
        // the row before.
        CRovX509Prof p;
        QString out;
        EXPECT_FALSE(p.Load(Serve(c.text), 9, out));
        EXPECT_TRUE(p.GetLastError().contains(QLatin1String(c.names))) << p.GetLastError().toStdString();
        // The fetch succeeded, so the element exists even though parsing failed. It stays stale
        // and holds no certificate extensions, not even those the parser had begun to read.
        ASSERT_TRUE(p.Get(9));
        EXPECT_TRUE(p.Get(9)->m_bStale);
        EXPECT_TRUE(p.Get(9)->m_certExtensions.empty());
    }
    CRovX509Prof p;
    QString out;
    // A nonzero result from the fetch ends the load before any element is made, so Get finds
    // nothing, unlike after a failed parse.
    EXPECT_FALSE(p.Load([](int32_t, CRovX509Prof::Fetched&) { return 5; }, 1, out));
    EXPECT_EQ(p.GetLastError(), u"Błąd pobrania profilu X.509."_s);
    EXPECT_FALSE(p.Get(1));
}

} // namespace

namespace {

// A record of any kind, for the defaults every extension record shows.
class AnyKind : public CExtDlgBase_DATA {
public:
    explicit AnyKind(int32_t kind) : CExtDlgBase_DATA(kind, false) {}
    // Clone is the one virtual function overridden here, so the texts checked below are those of
    // the base class. The copy constructor carries the kind along.
    std::unique_ptr<CExtDlgBase_DATA> Clone() const override { return std::make_unique<AnyKind>(*this); }
};

TEST(ExtensionRecord, DefaultTexts)
{
    // The short name follows from the kind number alone; 0 and 16 have no name of their own and
    // share the fallback text.
    const std::pair<int32_t, QString> cases[] = {{1, u"AIA"_s},  {6, u"DER"_s},        {8, u"FCRL"_s},
                                                 {15, u"SKI"_s}, {16, u"Nieznany"_s}, {0, u"Nieznany"_s}};
    for (const auto& [kind, name] : cases) {
        const AnyKind record(kind);
        EXPECT_EQ(record.GetShortName(), name) << kind;
        EXPECT_EQ(record.GetValueText(), u"Brak"_s);
        EXPECT_EQ(record.GetDescription(), u"Brak"_s);
        // Filled beforehand to show that GetDetails replaces the text even though it returns
        // false. Its default is in lower case, unlike the two texts above.
        QString details = u"x"_s;
        EXPECT_FALSE(record.GetDetails(details));
        EXPECT_EQ(details, u"brak"_s);
    }
}

}  // namespace
