// The extension elements: written, read back by the profile reader, equal;
// the exact lines where the profile format fixes them.
#include "editors/ExtensionXml.h"

#include "editors/ExtDlgBase.h"

#include "vocabulary/Tables.h"
#include "vocabulary/X509Prof.h"

#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Texts the writer must carry through unharmed.
const QString kAwkward = u"Zakład \"A&B\" <x> 'q' Łódź"_s;

// For the kinds that are described by a single text. The kinds with more parts have builders of
// their own below.
CExtDlgGNBase_DATA XmlName(const QString& kind, const QString& value)
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = kind;
    gn.value = value;
    return gn;
}

// Two parts with different charsets, the second with the awkward text, so that order, charset and
// escaping are tested together wherever this name is used.
CExtDlgGNBase_DATA DirectoryName()
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = u"directoryName"_s;
    gn.directoryName = std::vector<CDlgRDNBase_DATA>{{u"countryName"_s, u"PL"_s, u"printable"_s},
                                                     {u"commonName"_s, kAwkward, u"utf8"_s}};
    return gn;
}

// Fills just the fields that the form uses. Form 2 adds an identifier as second value; form 3 adds
// an identifier and a DER value. Fields of another form would not be expected back from the reader
// and would spoil the comparison.
CExtDlgGNBase_DATA OtherNames(int form)
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = u"otherName"_s;
    gn.otherNameForm = form;
    gn.value = form == 3 ? u"Own"_s : u"Jan.Kowalski@Example.pl"_s;
    if (form == 2)
        gn.secondValue = u"1.2.616.1"_s;
    if (form == 3) {
        gn.secondValue = u"1.3.6.1.4.1.99999.7"_s;
        // A UTF8String in DER: tag 0C, length 03 and the bytes 31 32 33, which are the characters
        // 123.
        gn.derValue = u"0C03313233"_s;
    }
    return gn;
}

// The assigner is optional in a party name. Without it the flag is 0 and its text and charset stay
// empty, so both shapes can be compared after reading.
CExtDlgGNBase_DATA EdiName(bool assigner)
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = u"ediPartyName"_s;
    gn.nameAssignerPresent = assigner ? 1 : 0;
    if (assigner) {
        gn.nameAssigner = u"Urząd"_s;
        gn.nameAssignerCharset = u"utf8"_s;
    }
    gn.partyName = u"Party"_s;
    gn.partyNameCharset = u"printable"_s;
    return gn;
}

// One name of each simple kind, a directory name, the four forms of otherName, and the party name
// with and without its assigner: twelve records. The web address holds & and quotes, which the
// writer has to escape.
std::vector<CExtDlgGNBase_DATA> AllNames()
{
    return {XmlName(u"rfc822Name"_s, u"anna@example.pl"_s),
            XmlName(u"dNSName"_s, u"host.example.pl"_s),
            XmlName(u"uniformResourceIdentifier"_s, u"http://x.example.pl/a?b=1&c=\"2\""_s),
            XmlName(u"iPAddress"_s, u"192.0.2.7"_s),
            XmlName(u"registeredID"_s, u"1.2.3.4"_s),
            DirectoryName(),
            OtherNames(0),
            OtherNames(1),
            OtherNames(2),
            OtherNames(3),
            EdiName(true),
            EdiName(false)};
}

// Fixture for the round trip: a test builds records, turns them into XML fragments, passes these
// to Read and compares what Cert or elem gives back. Tests that check exact lines call the writers
// directly and need no Read.
class ExtensionXml : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadTypeTables(); }

    // The profile with the fragments in its three extension sections, as the
    // extensions page writes it; xmllint checks it, the reader reads it.
    void Read(const QString& cert, const QString& crl = {}, const QString& entry = {})
    {
        // The three fragments go into the certificate, CRL and CRL entry sections in that order.
        // They arrive with their own indentation and line ends, and an empty one leaves its
        // section empty.
        QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x509Profile>\n\t<version>3</version>\n"
                      "\t<signatureAlgorithm>sha256</signatureAlgorithm>\n\t<algorithm>RSA</algorithm>\n"
                      "\t<keyLength>2048</keyLength>\n\t<certificateExtensions>\n"_s
                      + cert + u"\t</certificateExtensions>\n\t<cRLExtensions>\n"_s + crl
                      + u"\t</cRLExtensions>\n\t<cRLEntryExtensions>\n"_s + entry
                      + u"\t</cRLEntryExtensions>\n</x509Profile>\n"_s;
        // Fills the %d that the writers leave in the critical attributes. Cert relies on the true
        // given here when it expects each extension to be marked with 1.
        xml = ApplyCritical(xml, true);
        QProcess lint;
        // The dash makes xmllint read standard input, and --noout keeps it from printing the
        // document. The program has to be installed where the tests run, or the next line fails.
        lint.start(u"xmllint"_s, {u"--noout"_s, u"-"_s});
        ASSERT_TRUE(lint.waitForStarted());
        lint.write(xml.toUtf8());
        // xmllint reads up to the end of its input. Without closing the channel it would go on
        // waiting, and waitForFinished would run into its time limit.
        lint.closeWriteChannel();
        ASSERT_TRUE(lint.waitForFinished());
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString() << xml.toStdString();
        // A test may call Read more than once. The reset drops the extensions of the previous
        // profile, so positions start again at 0.
        elem.Reset();
        // A failed ASSERT leaves Read and not the test that called it; the calling test goes on
        // with whatever elem holds.
        ASSERT_TRUE(reader.ParseText(elem, xml)) << reader.GetLastError().toStdString() << "\n" << xml.toStdString();
    }

    // Returns the extension at position n, counted in the order in which the fragments were
    // joined. A wrong position ends in an exception from at(), a wrong record type in one from the
    // cast. The reference points into elem, so it must not be used after the next Read.
    template <class Record>
    const Record& Cert(size_t n)
    {
        EXPECT_LT(n, elem.m_certExtensions.size());
        EXPECT_EQ(elem.m_certExtensionCritical.at(n), 1);
        return dynamic_cast<const Record&>(*elem.m_certExtensions.at(n));
    }

    // Members, so that a test can look at the parsed profile after Read has returned. gtest builds
    // a new fixture for each test, so nothing carries over.
    CRovX509Prof reader;
    X509Elem elem;
};

TEST_F(ExtensionXml, AccessDescriptionsOfEveryNameKindReadBack)
{
    std::vector<CDlgAD_DATA> aia, sia;
    const char* methods[] = {"caIssuers", "ocsp"};
    int i = 0;
    for (const CExtDlgGNBase_DATA& gn : AllNames()) {
        CDlgAD_DATA ad;
        // Assigns the general-name part alone. The cast picks the assignment of the base class,
        // and the access method, which belongs to the derived record, is set separately.
        static_cast<CExtDlgGNBase_DATA&>(ad) = gn;
        // Takes the two methods in turn: the first name gets caIssuers, the second ocsp, the third
        // caIssuers again.
        ad.accessMethod = QLatin1String(methods[i++ % 2]);
        aia.push_back(ad);
    }
    // The second list is empty on purpose. Its element must still be written and read back as an
    // extension with no entries, at position 1.
    Read(AccessInfoXml("authorityInfoAccess", aia) + AccessInfoXml("subjectInfoAccess", sia));
    EXPECT_EQ(Cert<CExtDlgAIA_DATA>(0).accessDescriptions, aia);
    EXPECT_TRUE(Cert<CExtDlgSIA_DATA>(1).accessDescriptions.empty());
    EXPECT_EQ(elem.m_certExtensionNames, (std::vector<QString>{u"authorityInfoAccess"_s, u"subjectInfoAccess"_s}));
}

TEST_F(ExtensionXml, AnEmptySubjectInfoAccessIsItsTwoLines)
{
    // With no descriptions, the opening and the closing tag still stand on lines of their own.
    EXPECT_EQ(AccessInfoXml("subjectInfoAccess", {}),
              u"\t\t<subjectInfoAccess critical=\"%d\">\n\t\t</subjectInfoAccess>\n"_s);
}

TEST_F(ExtensionXml, DistributionPointsReadBack)
{
    CDlgDP_DATA full;
    full.hasName = 1;
    full.nameKind = 0;
    full.fullName = {XmlName(u"uniformResourceIdentifier"_s, u"http://crl.example.pl/a.crl"_s), DirectoryName()};
    full.hasReasons = 1;
    // Positions 1, 4 and 8 are set; ReasonsText names them below as keyCompromise, superseded and
    // aACompromise.
    full.reasons = {0, 1, 0, 0, 1, 0, 0, 0, 1};
    // The other shape of a point: a name relative to the issuer, given by its parts alone, and a
    // CRL issuer in place of reasons.
    CDlgDP_DATA relative;
    relative.hasName = 1;
    relative.nameKind = 1;
    relative.relativeName = {{u"commonName"_s, kAwkward, u"utf8"_s}};
    relative.hasCrlIssuer = 1;
    relative.crlIssuer = {DirectoryName()};
    CDlgDP_DATA bare;  // no name, reasons ticked with none set
    bare.nameKind = 1;
    bare.hasReasons = 1;
    const std::vector<CDlgDP_DATA> points = {full, relative, bare};
    // The same writer serves two extensions in different sections, the certificate's distribution
    // points and the freshestCRL of the list, so one profile tests both.
    Read(DistributionPointsXml("cRLDistributionPoints", points), DistributionPointsXml("freshestCRL", {full}));
    EXPECT_EQ(Cert<CExtDlgCDP_DATA>(0).distributionPoints, points);
    ASSERT_EQ(elem.m_crlExtensions.size(), 1u);
    EXPECT_EQ(dynamic_cast<const CExtDlgfCRL_DATA&>(*elem.m_crlExtensions[0]).distributionPoints,
              std::vector<CDlgDP_DATA>{full});
    EXPECT_EQ(ReasonsText(full), u"keyCompromise,superseded,aACompromise"_s);
    // Reasons that are switched on with none chosen give an empty text.
    EXPECT_EQ(ReasonsText(bare), QString());
}

TEST_F(ExtensionXml, IssuingDistributionPointsReadBack)
{
    // Gathers the fields that must come back unchanged whatever the record holds. The two name
    // lists are left out, because just the one selected by nameKind is written; they are compared
    // separately in the loop.
    const auto fields = [](const CExtDlgIDP_DATA& r) {
        return std::tuple(r.hasName, r.nameKind, r.onlyContainsUserCerts, r.onlyContainsCACerts, r.hasReasons,
                          r.reasons, r.indirectCRL, r.onlyContainsAttributeCerts);
    };
    CExtDlgIDP_DATA empty;
    CExtDlgIDP_DATA full;
    full.hasName = 1;
    full.fullName = {XmlName(u"uniformResourceIdentifier"_s, u"http://crl.example.pl/a.crl"_s)};
    // nameKind still selects the full name, so this list stays in the record, as after a change of
    // mind in the dialog, and must not reach the XML.
    full.relativeName = {{u"commonName"_s, u"kept but not written"_s, u"utf8"_s}};
    full.onlyContainsUserCerts = full.onlyContainsCACerts = full.indirectCRL = full.onlyContainsAttributeCerts = 1;
    full.hasReasons = 1;  // ticked, no reason
    CExtDlgIDP_DATA relative;
    relative.hasName = 1;
    relative.nameKind = 1;
    relative.relativeName = {{u"commonName"_s, kAwkward, u"utf8"_s}};
    relative.hasReasons = 1;
    relative.reasons = {0, 1, 0, 0, 0, 0, 0, 0, 1};
    // Read resets elem, so the extension under test is the single one in the CRL section in each
    // round.
    for (const CExtDlgIDP_DATA* r : {&empty, &full, &relative}) {
        Read({}, IdpXml(*r));
        ASSERT_EQ(elem.m_crlExtensions.size(), 1u);
        const auto& back = dynamic_cast<const CExtDlgIDP_DATA&>(*elem.m_crlExtensions[0]);
        EXPECT_EQ(fields(back), fields(*r));
        // The expected list is the stored one if it was selected and an empty one if not, which
        // covers the record without a name as well.
        EXPECT_EQ(back.fullName, r->hasName && r->nameKind == 0 ? r->fullName : std::vector<CExtDlgGNBase_DATA>{});
        EXPECT_EQ(back.relativeName,
                  r->hasName && r->nameKind == 1 ? r->relativeName : std::vector<CDlgRDNBase_DATA>{});
    }
    // Even with nothing chosen the options element is written, with no text in it.
    EXPECT_EQ(IdpXml(empty), u"\t\t<issuingDistributionPoint critical=\"%d\">\n\t\t\t<options></options>\n"
                             "\t\t</issuingDistributionPoint>\n"_s);
    EXPECT_EQ(IdpOptionsText(full),
              u"onlyContainsUserCerts,onlyContainsCACerts,indirectCRL,onlyContainsAttributeCerts"_s);
    // An empty element keeps the ticked box: without it, hasReasons could not come back as 1.
    EXPECT_TRUE(IdpXml(full).contains(u"\t\t\t<onlySomeReasons></onlySomeReasons>\n"_s));
    EXPECT_FALSE(IdpXml(full).contains(u"kept but not written"_s));
}

TEST_F(ExtensionXml, CertificatePoliciesReadBack)
{
    CExtDlgCPQU_DATA cps;
    cps.cpsUri = u"http://cps.example.pl/?a=1&b=2"_s;
    CExtDlgCPQU_DATA notice;
    notice.kind = 1;
    // Belongs to the other kind of qualifier. The record may keep it, but the writer has to skip
    // it for a user notice.
    notice.cpsUri = u"kept, not written"_s;
    notice.hasNoticeRef = 1;
    notice.organization = kAwkward;
    notice.organizationCharset = u"utf8"_s;
    notice.noticeNumbers = {u"1"_s, u"22"_s, u"333"_s};
    notice.hasExplicitText = 1;
    // The line break is part of the text and must survive writing and reading.
    notice.explicitText = u"Pierwsza linia\nDruga linia"_s;
    notice.explicitTextCharset = u"ia5"_s;
    CExtDlgCPQU_DATA textOnly;
    textOnly.kind = 1;
    textOnly.hasExplicitText = 1;
    textOnly.explicitText = u"Tylko tekst"_s;
    textOnly.explicitTextCharset = u"utf8"_s;
    CExtDlgCPQU_DATA bare;
    bare.kind = 1;
    // The first policy has one qualifier of each shape, the second has none, so the comparison
    // also covers the order of qualifiers inside a policy.
    std::vector<CExtDlgCPPI_DATA> policies = {{u"1.2.616.1.113527.2.5.1.1"_s, {cps, notice, textOnly, bare}, {}},
                                              {u"2.5.29.32.0"_s, {}, {}}};
    Read(CertificatePoliciesXml(policies));
    // Cleared after writing and before comparing: the address was not written, so the record read
    // back has it empty. Clearing it earlier would take away the check that the writer skips it.
    policies[0].qualifiers[1].cpsUri.clear();
    EXPECT_EQ(Cert<CExtDlgCP_DATA>(0).policies, policies);

    const QString xml = CertificatePoliciesXml(policies);
    EXPECT_TRUE(xml.contains(u"\t\t\t\t\t\t\t<noticeNumbers>1,22,333</noticeNumbers>\n"_s));
    // A notice without parts still gets its opening and closing tag, which keeps the qualifier in
    // the list when the profile is read.
    EXPECT_TRUE(xml.contains(u"\t\t\t\t\t<userNotice>\n\t\t\t\t\t</userNotice>\n"_s));
    EXPECT_TRUE(xml.contains(u"\t\t\t<policyInformation>\n\t\t\t\t<policyIdentifier>2.5.29.32.0</policyIdentifier>\n"
                             "\t\t\t</policyInformation>\n"_s));
    EXPECT_EQ(CertificatePoliciesXml({}), u"\t\t<certificatePolicies critical=\"%d\">\n\t\t</certificatePolicies>\n"_s);
    CExtDlgCPQU_DATA unknown;
    // A kind that is neither 0 nor 1 writes nothing at all.
    unknown.kind = 2;
    EXPECT_EQ(PolicyQualifierXml(unknown), QString());
}

TEST_F(ExtensionXml, ValueExtensionsReadBack)
{
    CExtDlgAKI_DATA aki;
    aki.keyIdentifier = aki.issuerAndSerial = 1;
    CExtDlgBC_DATA bc;
    bc.cA = 1;
    bc.pathLength = u"007"_s;
    CExtDlgKU_DATA ku;
    // Flags 5 and 6 give the bits 0x20 and 0x40, together 0x60. The reader gives this number
    // twice, in the record and in elem.m_iKeyUsageBits.
    ku.flags[5] = ku.flags[6] = 1;
    CExtDlgSKI_DATA ski;
    ski.method = u"hex string"_s;
    ski.keyIdentifier = u"0A1b\n2C"_s;
    CExtDlgEKU_DATA eku;
    // The user's purpose is appended after the seven built-in ones, so it has index 7, and the
    // selection names the first purpose and this one.
    eku.names = g_RovEku.GetNames();
    eku.names.push_back(u"Test(1.2.3)"_s);
    eku.selected = {0, 7};
    // The value is an OCTET STRING in DER, tag 04 and length 03 followed by three bytes. The
    // awkward text serves as the name, to test escaping here too.
    CExtDlgDER_DATA der(kAwkward, u"1.3.6.1.4.1.99999.9"_s, u"0403010203"_s, true);
    // Start as false, so that the check below proves the writers set them to true.
    bool akiValid = false, kuValid = false, skiValid = false;
    // The order of this sum fixes the positions 0 to 5 used below; a fragment put in between moves
    // the ones after it.
    Read(AkiXml(aki, akiValid) + BcXml(bc) + KuXml(ku, kuValid) + SkiXml(ski, true, skiValid)
         + EkuXml(EkuPurposesText(eku)) + DerXml(der));
    EXPECT_TRUE(akiValid && kuValid && skiValid);
    const auto& a = Cert<CExtDlgAKI_DATA>(0);
    EXPECT_EQ(std::pair(a.keyIdentifier, a.issuerAndSerial), std::pair(1, 1));
    EXPECT_EQ(Cert<CExtDlgBC_DATA>(1).pathLength, u"007"_s);
    EXPECT_EQ(Cert<CExtDlgKU_DATA>(2).GetBits(), 0x60);
    // The line break inside the value is gone after writing, while the case of the digits is kept.
    EXPECT_EQ(Cert<CExtDlgSKI_DATA>(3).keyIdentifier, u"0A1b2C"_s);
    EXPECT_EQ(Cert<CExtDlgEKU_DATA>(4).names, eku.names);
    EXPECT_EQ(Cert<CExtDlgEKU_DATA>(4).selected, eku.selected);
    const auto& d = Cert<CExtDlgDER_DATA>(5);
    EXPECT_EQ(std::tuple(d.name, d.oid, d.der), std::tuple(der.name, der.oid, der.der));
    EXPECT_EQ(elem.m_iKeyUsageBits, 0x60);

    // The hold instruction belongs to a CRL entry, so its text goes in as the third fragment. Each
    // code is written as a name and must come back as the same number.
    for (int code : {0, 1, 2}) {
        CExtDlgHIC_DATA hic;
        hic.instruction = code;
        Read({}, {}, HicXml(hic));
        EXPECT_EQ(dynamic_cast<const CExtDlgHIC_DATA&>(*elem.m_crlEntryExtensions.at(0)).instruction, code);
    }
}

TEST_F(ExtensionXml, ValueElementsAsTheFormatFixesThem)
{
    // Starts as true, so the first call has to set it to false by itself.
    bool valid = true;
    CExtDlgAKI_DATA aki;
    // With no option chosen the element is still written, and the flag alone tells the caller that
    // it is not usable.
    EXPECT_EQ(AkiXml(aki, valid), u"\t\t<authorityKeyIdentifier critical=\"%d\"></authorityKeyIdentifier>\n"_s);
    EXPECT_FALSE(valid);
    aki.issuerAndSerial = 1;
    EXPECT_EQ(AkiXml(aki, valid), u"\t\t<authorityKeyIdentifier critical=\"%d\">authorityCertIssuer,"
                                  "authorityCertSerialNumber</authorityKeyIdentifier>\n"_s);
    EXPECT_TRUE(valid);

    CExtDlgBC_DATA bc;
    // The length is filled but the record is not a CA, so it must be left out. Setting cA to 1
    // below brings the same length into the element.
    bc.pathLength = u"5"_s;
    EXPECT_EQ(BcXml(bc), u"\t\t<basicConstraints critical=\"%d\">\n\t\t\t<cA>0</cA>\n\t\t</basicConstraints>\n"_s);
    bc.cA = 1;
    EXPECT_EQ(BcXml(bc), u"\t\t<basicConstraints critical=\"%d\">\n\t\t\t<cA>1</cA>\n"
                         "\t\t\t<pathLenConstraint>5</pathLenConstraint>\n\t\t</basicConstraints>\n"_s);

    CExtDlgKU_DATA ku;
    EXPECT_EQ(KuXml(ku, valid), u"\t\t<keyUsage critical=\"%d\"></keyUsage>\n"_s);
    EXPECT_FALSE(valid);
    // Nine flags, all set, give the nine low bits: 0x1FF.
    ku.flags.fill(1);
    EXPECT_EQ(ku.GetBits(), 0x1FF);

    CExtDlgSKI_DATA ski;
    ski.method = u"hash"_s;
    // With the hash method the element holds the name of the method and the value is ignored, so
    // even this text leaves it valid.
    ski.keyIdentifier = u"zz"_s;
    EXPECT_EQ(SkiXml(ski, true, valid), u"\t\t<subjectKeyIdentifier critical=\"%d\">hash</subjectKeyIdentifier>\n"_s);
    EXPECT_TRUE(valid);
    ski.method = u"hex string"_s;
    // Line ends alone leave no digits. Here the writer returns no text at all, unlike the two
    // writers above, which return an empty element together with the false flag.
    ski.keyIdentifier = u"\r\n\n"_s;
    EXPECT_EQ(SkiXml(ski, true, valid), QString());
    EXPECT_FALSE(valid);

    CExtDlgHIC_DATA hic;
    hic.instruction = 2;
    EXPECT_EQ(HicXml(hic), u"\t\t<holdInstructionCode critical=\"%d\">reject</holdInstructionCode>\n"_s);

    CExtDlgEKU_DATA eku;
    eku.names = {u"serverAuth"_s, u"Test(1.2.3)"_s};
    eku.selected = {0, 1};
    EXPECT_EQ(EkuXml(EkuPurposesText(eku)),
              u"\t\t<extKeyUsage critical=\"%d\">serverAuth,Test=1.2.3</extKeyUsage>\n"_s);

    // The value is written as it is held in the record, in an element called extension that
    // carries its name and identifier as children.
    EXPECT_EQ(DerXml(CExtDlgDER_DATA(u"n"_s, u"1.2.3.4"_s, u"0500"_s, false)),
              u"\t\t<extension critical=\"%d\">\n\t\t\t<name>n</name>\n\t\t\t<objectId>1.2.3.4</objectId>\n"
              "\t\t\t<value>0500</value>\n\t\t</extension>\n"_s);
}

TEST_F(ExtensionXml, QcStatementsReadBack)
{
    // Builds a statement with its kind number and name, which have to agree. The limit, the
    // retention period and the signature type get their own fields afterwards.
    auto statement = [](int kind, const char* name) {
        CDlgQcS_DATA s;
        s.kind = kind;
        s.kindName = QLatin1String(name);
        return s;
    };
    CDlgQcS_DATA limit = statement(2, "qcLimitValue");
    limit.currency = u"EUR"_s;
    limit.amount = u"1000"_s;
    limit.exponent = u"2"_s;
    CDlgQcS_DATA retention = statement(3, "qcRetentionPeriod");
    retention.retentionPeriod = u"10"_s;
    CDlgQcS_DATA signature = statement(5, "subjectSignatureType");
    signature.signatureType = u"qualifiedAgent"_s;
    // The five kinds in the order of their numbers. The list holds copies, so the later change to
    // limit does not affect it.
    const std::vector<CDlgQcS_DATA> all = {statement(1, "qcCompliance"), limit, retention, statement(4, "qcSSCD"),
                                           signature};
    Read(QcStatementsXml(all));
    EXPECT_EQ(Cert<CExtDlgQcStatement_DATA>(0).statements, all);

    const QString xml = QcStatementsXml(all);
    EXPECT_TRUE(
        xml.contains(u"\t\t\t\t\t<currency type=\"alphabetic\">\n\t\t\t\t\t\t<alphabetic>EUR</alphabetic>\n"_s));
    EXPECT_TRUE(xml.contains(u"\t\t\t\t<qcRetentionPeriod>10</qcRetentionPeriod>\n"_s));
    // The currency may be a code of letters or of digits. The writer tells them apart by the text,
    // and the type attribute has to change from alphabetic to numeric with it.
    limit.currency = u"978"_s;
    Read(QcStatementsXml({limit}));
    EXPECT_EQ(Cert<CExtDlgQcStatement_DATA>(0).statements.at(0).currency, u"978"_s);
    EXPECT_TRUE(QcStatementsXml({limit}).contains(u"<currency type=\"numeric\">"_s));
    EXPECT_EQ(QcStatementsXml({}), u"\t\t<qcStatements critical=\"%d\">\n\t\t</qcStatements>\n"_s);
}

TEST_F(ExtensionXml, SubjectDirectoryAttributesReadBack)
{
    auto attribute = [](const char* name) {
        CDlgSdA_DATA a;
        a.attributeName = QLatin1String(name);
        return a;
    };
    CDlgSdA_DATA title = attribute("title");
    title.value = kAwkward;
    title.charset = u"utf8"_s;
    CDlgSdA_DATA born = attribute("dateOfBirth");
    // Written as a full UTC time at midnight, 19700305000000Z, and read back as the date alone.
    born.dateOfBirth = QDate(1970, 3, 5);
    CDlgSdA_DATA place = attribute("placeOfBirth");
    place.value = u"Łódź"_s;
    place.charset = u"utf8"_s;
    CDlgSdA_DATA gender = attribute("gender");
    gender.genderCode = 'F';
    CDlgSdA_DATA citizen = attribute("countryOfCitizenship");
    citizen.country = u"PL"_s;
    CDlgSdA_DATA resident = attribute("countryOfResidence");
    resident.country = u"DE"_s;
    CDlgSdA_DATA role = attribute("role");
    // The authority is a list of general names inside the role. No role name is given, so the
    // writer must leave that element out and not write it empty.
    role.roleAuthority = {DirectoryName(), XmlName(u"uniformResourceIdentifier"_s, u"http://r.example.pl"_s)};
    CDlgSdA_DATA email = attribute("email");
    email.value = u"anna@example.pl"_s;
    CDlgSdA_DATA serial = attribute("serialNumber");
    serial.value = u"ABC123"_s;
    CDlgSdA_DATA clearance = attribute("clearance");
    clearance.policyId = u"1.2.3.4"_s;
    // Positions 2 and 4 are set, and they are written as the names Restricted and Secret.
    clearance.classList = {0, 0, 1, 0, 1, 0};
    CDlgSecurityCategory_DATA category;
    // The record holds the date and the time of a limit in two fields. Both get the same moment in
    // UTC, because they are written as one and compared after reading.
    category.validFromDate = category.validFromTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    category.validToDate = category.validToTime = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC);
    category.secretOfficeEmail = u"kancelaria@example.pl"_s;
    category.clearanceIssuer = {{u"commonName"_s, u"Biuro"_s, u"utf8"_s}};
    clearance.securityCategories = {category};
    CDlgSdA_DATA unsetGender = attribute("gender");
    // Means that no gender was chosen. The element is still written, with its charset and no text.
    unsetGender.genderCode = -1;
    // A date that was never set is an invalid QDate. It has to give an empty element and come back
    // invalid, not as some default day.
    CDlgSdA_DATA noDate = attribute("dateOfBirth");
    // The positions in this list are the ones used on the records read back: 0 is the title, 6 the
    // role, 9 the clearance and 11 the missing date.
    const std::vector<CDlgSdA_DATA> all = {title, born,  place,  gender,    citizen,     resident,
                                           role,  email, serial, clearance, unsetGender, noDate};
    const QString xml = SubjectDirectoryAttributesXml(all);
    Read(xml);
    const auto& back = Cert<CExtDlgSDA_DATA>(0).attributes;
    // Stops the test on a wrong count, before the lines below reach into the list by position.
    ASSERT_EQ(back.size(), all.size());
    // What the reader reads writes the same element again.
    EXPECT_EQ(SubjectDirectoryAttributesXml(back), xml);
    EXPECT_EQ(back[0].value, kAwkward);
    EXPECT_EQ(back[1].dateOfBirth, QDate(1970, 3, 5));
    EXPECT_EQ(back[3].genderCode, 'F');
    EXPECT_EQ(back[6].roleAuthority, role.roleAuthority);
    EXPECT_TRUE(back[6].roleName.empty());
    // Checked field by field, because writing the same text twice would not show a value lost in
    // both directions.
    EXPECT_EQ(back[9].classList, clearance.classList);
    EXPECT_EQ(back[9].securityCategories, clearance.securityCategories);
    EXPECT_FALSE(back[11].dateOfBirth.isValid());

    EXPECT_TRUE(xml.contains(u"\t\t\t<dateOfBirth>19700305000000Z</dateOfBirth>\n"_s));
    EXPECT_TRUE(xml.contains(u"\t\t\t<gender charset=\"printable\"></gender>\n"_s));
    EXPECT_TRUE(xml.contains(u"\t\t\t\t<classList>Restricted,Secret</classList>\n"_s));
    EXPECT_TRUE(xml.contains(u"\t\t\t<dateOfBirth></dateOfBirth>\n"_s));
    EXPECT_FALSE(xml.contains(u"<roleName>"_s));
    // Shows that a name inside a role goes through as a typed general name, two levels deeper than
    // the attribute itself.
    EXPECT_TRUE(xml.contains(u"\t\t\t\t\t<generalName type=\"directoryName\" "_s));
    EXPECT_EQ(SubjectDirectoryAttributesXml({}),
              u"\t\t<subjectDirectoryAttributes critical=\"%d\">\n\t\t</subjectDirectoryAttributes>\n"_s);
}

}  // namespace
