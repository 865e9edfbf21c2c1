// What the editors show and write of the element records: list texts,
// profile XML that the profile reader reads back equal, and the library
// objects of names and attributes as openssl decodes them.
#include "editors/ElementRecords.h"

#include "vocabulary/KypPtr.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include "core/ResString.h"
#include "kyp/attr.h"
#include "kyp/buffer.h"
#include "kyp/gname.h"
#include "resources/string_ids.h"
#include "testpki/testkit.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

class ElementRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadTypeTables(); }
};

// Fills just the kind and the value. A directoryName keeps its content in a separate field, so a
// test that needs one sets that field afterwards.
CExtDlgGNBase_DATA RecordName(const QString& kind, const QString& value)
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = kind;
    gn.value = value;
    return gn;
}

// The text as the openssl command line decodes the DER in the buffer.
std::string Asn1Parse(const buffer_t* buf)
{
    testpki::Scratch scratch;
    const std::string path = scratch("value.der");
    QFile file(QString::fromStdString(path));
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and so
    // does not compile in a function that returns a string. After a failure the helper runs on and
    // the caller sees text that does not match.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(buffer_data(buf)), qint64(buffer_size(buf)));
    // Closing flushes Qt's write buffer. Without it the openssl process could read an empty or
    // partial file.
    file.close();
    std::string out;
    EXPECT_EQ(testpki::Openssl({"asn1parse", "-inform", "DER", "-in", path}, &out), 0);
    return out;
}

// What openssl x509 -text says of a certificate with the extension of the DER value.
std::string CertificateText(const char* extension, const buffer_t* value)
{
    testpki::Scratch scratch;
    // The DER: form of -addext takes the raw extension value as hex digits, so the bytes reach the
    // certificate just as the buffer holds them.
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(buffer_data(value)), qsizetype(buffer_size(value))).toHex();
    const std::string cert = scratch("cert.pem");
    // Makes a self-signed certificate that lives one day. The -nodes option leaves the key
    // unencrypted, so openssl does not stop to ask for a passphrase.
    EXPECT_EQ(testpki::Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                "-keyout", scratch("key.pem"), "-subj", "/CN=test", "-days", "1", "-addext",
                                std::string(extension) + "=DER:" + hex.toStdString(), "-out", cert}),
              0);
    std::string out;
    EXPECT_EQ(testpki::Openssl({"x509", "-in", cert, "-noout", "-text"}, &out), 0);
    return out;
}

// The flag words come in a fixed order: hidden, editable, required. With locked set, the word for
// editable gives way to the longer text saying that the rule blocks editing, while the other two
// words stay.
TEST_F(ElementRecords, RuleFlagsText)
{
    const struct {
        int hidden, editable, required;
        bool locked;
        QString text;
    } cases[] = {
        {0, 0, 0, false, u""_s},
        {0, 0, 1, false, u"Wymagane"_s},
        {1, 1, 1, false, u"Ukryte, Edytowalne, Wymagane"_s},
        {1, 1, 1, true, u"Ukryte, Edycja zablokowana przez regułę, Wymagane"_s},
        {2, 0, 0, false, u""_s},  // only 1 counts as set
    };
    for (const auto& c : cases) {
        CDlgRDN_DATA rule;
        rule.hidden = c.hidden;
        rule.editable = c.editable;
        rule.required = c.required;
        EXPECT_EQ(GetFlagsText(rule, c.locked), c.text) << c.text.toStdString();
    }
}

// A name found in the type tables is shortened, so countryName becomes C. A name the tables don't
// know is printed as it stands, and for a rule the default value takes the place of the value.
TEST_F(ElementRecords, OneLineTextsUseTheShortName)
{
    EXPECT_EQ(GetText(CDlgRDNBase_DATA{u"countryName"_s, u"PL"_s, u"printable"_s}), u"C=PL(printable)"_s);
    CDlgRDN_DATA rule;
    rule.attributeName = u"noSuchAttribute"_s;
    rule.defaultValue = u"x"_s;
    rule.charset = u"utf8"_s;
    EXPECT_EQ(GetText(rule), u"noSuchAttribute=x(utf8)"_s);
}

TEST_F(ElementRecords, AccessDescriptionReadsBackEqual)
{
    CDlgAD_DATA ad;
    // The cast assigns the general name part alone and leaves the rest of the access description
    // untouched. The value holds & and < so that it can come back equal only if the writer escapes
    // them and the reader undoes it.
    static_cast<CExtDlgGNBase_DATA&>(ad) = RecordName(u"uniformResourceIdentifier"_s, u"http://ocsp.example/?a=1&b=<2>"_s);
    ad.accessMethod = u"ocsp"_s;
    QString xml;
    ASSERT_TRUE(AppendXml(ad, xml));
    EXPECT_TRUE(xml.startsWith(u"\t\t\t<accessDescription>\n\t\t\t\t<accessMethod>ocsp</accessMethod>\n"_s));
    EXPECT_TRUE(xml.contains(u"\t\t\t\t\t<generalName type=\"uniformResourceIdentifier\">\n"_s)) << xml.toStdString();
    EXPECT_FALSE(xml.contains(u"label="_s));
    // The writer gives a fragment without a root, so the test wraps it in elements of its own. The
    // reader gets the path of the parent and the position of the element in it, counted from 1.
    auto doc = XmlDocument::FromText(u"<x509Profile><a>"_s + xml + u"</a></x509Profile>"_s);
    ASSERT_TRUE(doc);
    auto back = CRovXmlParseInterface::ParseAccessDescription(*doc, "/x509Profile/a", 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, ad);
}

// The has... flags and nameKind decide what is written, whatever else the record holds. A default
// record therefore gives an empty distributionPoint element.
TEST_F(ElementRecords, DistributionPointPartsFollowTheirFlags)
{
    CDlgDP_DATA dp;
    QString xml;
    AppendXml(dp, xml);
    EXPECT_EQ(xml, u"\t\t\t<distributionPoint>\n\t\t\t</distributionPoint>\n"_s);

    dp.fullName = {RecordName(u"uniformResourceIdentifier"_s, u"http://crl.example/ca.crl"_s)};
    dp.relativeName = {{u"commonName"_s, u"CRL & 1"_s, u"utf8"_s}};
    dp.crlIssuer = {RecordName(u"dNSName"_s, u"ca.example"_s)};
    // Both name forms are filled here, and nameKind 1 selects relativeName. The fullName entry
    // stays in the record but must not show up in the XML.
    dp.hasName = 1;
    dp.nameKind = 1;
    dp.hasReasons = 1;
    // Reasons are addressed by position: 1 is shown as keyCompromise and 6 as certificateHold,
    // joined by a comma in that order.
    dp.reasons[1] = dp.reasons[6] = 1;
    dp.hasCrlIssuer = 1;
    EXPECT_EQ(GetReasonsText(dp), u"keyCompromise,certificateHold"_s);
    // AppendXml adds to the end of the string, so the text of the earlier call has to go first.
    xml.clear();
    AppendXml(dp, xml);
    EXPECT_TRUE(xml.contains(u"\n\t\t\t\t\t\t<relativeDistinguishedName name=\"commonName\""_s)) << xml.toStdString();
    EXPECT_FALSE(xml.contains(u"fullName>"_s));
    auto doc = XmlDocument::FromText(u"<x509Profile><c>"_s + xml + u"</c></x509Profile>"_s);
    ASSERT_TRUE(doc);
    auto back = CRovXmlParseInterface::ParseDistributionPoint(*doc, "/x509Profile/c", 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->relativeName, dp.relativeName);
    EXPECT_EQ(back->reasons, dp.reasons);
    EXPECT_EQ(back->crlIssuer, dp.crlIssuer);

    // The two reasons are still set in the array. Clearing the flag alone is enough to empty the
    // text, and to make the record read back without reasons.
    dp.hasReasons = 0;
    EXPECT_EQ(GetReasonsText(dp), QString());
    dp.nameKind = 0;
    xml.clear();
    AppendXml(dp, xml);
    // The root is called p this time, which shows that the reader follows the path it is given and
    // does not insist on x509Profile. The temporary document lives until the end of the full
    // expression, long enough for the parse.
    back = CRovXmlParseInterface::ParseDistributionPoint(*XmlDocument::FromText(u"<p><c>"_s + xml + u"</c></p>"_s),
                                                         "/p/c", 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fullName, dp.fullName);
    EXPECT_EQ(back->hasReasons, 0);
}

TEST_F(ElementRecords, SecurityCategoryBoundsAreWrittenInUtc)
{
    // A fixed offset of 3600 seconds keeps the expected UTC texts independent of the time zone of
    // the machine that runs the test.
    const QTimeZone plusOne(3600);
    CDlgSecurityCategory_DATA c;
    // Each bound is put together from two fields: the day from the date field and the clock time
    // from the time field. Here 2024-03-31 and 23:30 at +1 hour give 20240331223000Z, while the
    // 08:00 and the year 2000 play no part.
    c.validFromDate = QDateTime(QDate(2024, 3, 31), QTime(8, 0), plusOne);
    c.validFromTime = QDateTime(QDate(2000, 1, 1), QTime(23, 30), plusOne);
    c.validToDate = c.validToTime = QDateTime(QDate(2025, 1, 2), QTime(10, 0, 5), plusOne);
    c.clearanceIssuer = {{u"countryName"_s, u"PL"_s, u"printable"_s}, {u"organizationName"_s, u"A\"B"_s, u"utf8"_s}};
    QString xml;
    AppendXml(c, xml);
    EXPECT_TRUE(xml.contains(u"<clearanceValidFrom>20240331223000Z</clearanceValidFrom>"_s)) << xml.toStdString();
    EXPECT_TRUE(xml.contains(u"<clearanceValidTo>20250102090005Z</clearanceValidTo>"_s));
    EXPECT_TRUE(xml.contains(u"<secretOfficeEmail charset=\"ia5\"></secretOfficeEmail>"_s));
    auto doc = XmlDocument::FromText(u"<x><s>"_s + xml + u"</s></x>"_s);
    auto back = CRovXmlParseInterface::ParseSecurityCategory(*doc, "/x/s/securityCategory");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clearanceIssuer, c.clearanceIssuer);
    // The bounds are compared through ValidFrom and ValidTo, not field by field, since the unused
    // halves of the fields, such as the 08:00 above, are not in the XML and cannot come back.
    EXPECT_EQ(ValidFrom(*back), ValidFrom(c));
    EXPECT_EQ(ValidTo(*back), ValidTo(c));

    const QString text = GetText(c);
    EXPECT_TRUE(text.startsWith(u"countryName,organizationName;;Od: "_s)) << text.toStdString();
    // The list text shows local time although the XML holds UTC. The expected text goes through
    // toLocalTime as well, so the check holds in any zone.
    EXPECT_TRUE(text.contains(ValidFrom(c).toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
    EXPECT_FALSE(text.contains(u"Email"_s));
    // Without an issuer the text begins right at the semicolon before Od, and the Email part
    // appears once an address is set.
    c.clearanceIssuer.clear();
    c.secretOfficeEmail = u"tajne@example.pl"_s;
    EXPECT_TRUE(GetText(c).startsWith(u";Od: "_s));
    EXPECT_TRUE(GetText(c).endsWith(u";Email: tajne@example.pl"_s));
}

// Each row uses the same filled record and changes only the attribute name, so a row shows which
// field that name selects. Names are matched by case: Title is not title and gives empty texts.
TEST_F(ElementRecords, AttributeTexts)
{
    const struct {
        const char16_t* kind;
        const char16_t* display;
        const char16_t* charset;
    } cases[] = {
        {u"title", u"Kierownik (utf8)", u"utf8"},
        {u"email", u"Kierownik", u"ia5"},
        {u"serialNumber", u"Kierownik", u"printable"},
        {u"countryOfResidence", u"PL (Polska)", u"printable"},
        {u"gender", u"Kobieta", u"printable"},
        {u"dateOfBirth", u"1970.03.05", u""},
        {u"clearance", u"ID=1.2.3,Class=US", u""},
        {u"Title", u"", u""},
    };
    for (const auto& c : cases) {
        CDlgSdA_DATA sda;
        sda.attributeName = QString::fromUtf16(c.kind);
        sda.value = u"Kierownik"_s;
        // The stored charset counts for title, which shows it in brackets. For email and
        // serialNumber the charset column gives ia5 and printable in spite of the utf8 set here.
        sda.charset = u"utf8"_s;
        sda.country = u"PL"_s;
        sda.genderCode = 70;
        sda.dateOfBirth = QDate(1970, 3, 5);
        sda.policyId = u"1.2.3"_s;
        // Positions 1 and 4 are set, which the clearance text shows as Class=US.
        sda.classList = {0, 1, 0, 0, 1, 0};
        EXPECT_EQ(GetDisplayText(sda), QString::fromUtf16(c.display)) << sda.attributeName.toStdString();
        EXPECT_EQ(GetCharsetText(sda), QString::fromUtf16(c.charset)) << sda.attributeName.toStdString();
        // A new attribute record starts as required and editable. The words come in the opposite
        // order to those of the RDN rule flags, so the two texts are not interchangeable.
        EXPECT_EQ(GetFlagsText(sda), u"Wymagane, Edytowalne"_s);
    }
    CDlgSdA_DATA unset;
    unset.attributeName = u"gender"_s;
    unset.genderCode = -1;
    EXPECT_EQ(GetDisplayText(unset), u"brak domyślnej wartości"_s);
    unset.attributeName = u"dateOfBirth"_s;
    EXPECT_EQ(GetDisplayText(unset), u"Data nie ustawiona"_s);
}

TEST_F(ElementRecords, IpAddressesAreStrictAndCanonical)
{
    const struct {
        const char16_t* text;
        const char16_t* canonical;  // null: refused
    } cases[] = {
        {u"10.0.0.1", u"10.0.0.1"},
        {u"255.255.255.255", u"255.255.255.255"},
        {u"2001:DB8:0:0::1", u"2001:db8::1"},
        {u"10.1", nullptr},
        {u"010.0.0.1", nullptr},
        {u"0x0a.0.0.1", nullptr},
        {u"300.1.1.1", nullptr},
        {u"host", nullptr},
        {u"", nullptr},
        {u"10.0.0.1 ", nullptr},
    };
    for (const auto& c : cases) {
        const auto canonical = CanonicalIpAddress(QString::fromUtf16(c.text));
        // Comparing the optional with a plain string also fails when the optional is empty, so no
        // separate check for a value is needed.
        if (c.canonical)
            EXPECT_EQ(canonical, QString::fromUtf16(c.canonical)) << QString::fromUtf16(c.text).toStdString();
        else
            EXPECT_FALSE(canonical) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(ElementRecords, GeneralNamesAsOpensslDecodesThem)
{
    // The value stays empty for this kind. The name is the list of RDNs in directoryName, and
    // their order is the order in which openssl prints them.
    CExtDlgGNBase_DATA dir = RecordName(u"directoryName"_s, {});
    dir.directoryName = std::vector<CDlgRDNBase_DATA>{{u"countryName"_s, u"PL"_s, u"printable"_s},
                                                      {u"commonName"_s, u"Zażółć"_s, u"utf8"_s}};
    const CExtDlgGNBase_DATA names[] = {RecordName(u"iPAddress"_s, *CanonicalIpAddress(u"2001:DB8::1"_s)),
                                        RecordName(u"registeredID"_s, u"1.2.3.4"_s),
                                        RecordName(u"rfc822Name"_s, u"a@example.pl"_s), dir};
    GnamesPtr list;
    gnames_t* raw = nullptr;
    ASSERT_EQ(gnames_new(&raw), 0);
    list.reset(raw);
    for (const auto& gn : names) {
        GnamePtr g = gn.ToGname();
        ASSERT_TRUE(g) << gn.kindName.toStdString();
        ASSERT_EQ(gnames_add_name(list.get(), g.get()), 0);
        // After a successful add the list owns the name, so g must let go of it or it would be
        // freed twice. If the add fails, the ASSERT returns first and g still frees it.
        g.release();
    }
    BufferPtr buf(buffer_new());
    ASSERT_EQ(gnames_write_buf(list.get(), buf.get()), 0);
    const std::string out = CertificateText("subjectAltName", buf.get());
    // These are openssl's own spellings: IPv6 in upper case without shortening, and bytes outside
    // ASCII as escapes. The letter ż is C5 BC in UTF-8, hence the end of the last text.
    for (const char* expected : {"IP Address:2001:DB8:0:0:0:0:0:1", "Registered ID:1.2.3.4", "email:a@example.pl",
                                 "DirName:/C=PL/CN=Za\\xC5\\xBC"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

TEST_F(ElementRecords, ClearanceAttributeCarriesTheConfirmedTimes)
{
    CDlgSdA_DATA sda;
    sda.attributeName = u"clearance"_s;
    sda.policyId = u"1.2.3"_s;
    sda.classList = {0, 1, 0, 0, 1, 0};
    CDlgSecurityCategory_DATA c;
    c.validFromDate = c.validFromTime = QDateTime(QDate(2024, 3, 31), QTime(23, 30), QTimeZone(3600));
    c.validToDate = c.validToTime = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone(0));
    c.clearanceIssuer = {{u"countryName"_s, u"PL"_s, u"printable"_s}};
    c.secretOfficeEmail = u"kancelaria@example.pl"_s;
    // The same category twice, so the summary must carry its heading two times and neither copy
    // may be dropped as a duplicate.
    sda.securityCategories = {c, c};
    QString summary;
    ASSERT_TRUE(sda.GetSummaryLine(summary)) << summary.toStdString();
    EXPECT_EQ(summary.count(u"  securityCategories \\par\n"_s), 2);
    AttribPtr attr = sda.ToAttrib();
    ASSERT_TRUE(attr);
    SubdirPtr list;
    subdir_t* raw = nullptr;
    ASSERT_EQ(subdir_new(&raw), 0);
    list.reset(raw);
    ASSERT_EQ(subdir_add_attr(list.get(), attr.get()), 0);
    attr.release();
    BufferPtr buf(buffer_new());
    ASSERT_EQ(subdir_write_buf(list.get(), buf.get()), 0);
    const std::string out = Asn1Parse(buf.get());
    for (const char* expected : {":2.5.4.55", ":1.2.3", "GENERALIZEDTIME   :20240331223000Z",
                                 "GENERALIZEDTIME   :20260101120000Z", "l=  21 prim: cont [ 3 ]"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

// GetSummaryLine doubles as the check: it returns false and puts the reason in place of the
// summary. ToAttrib applies the same limit by itself and gives an empty pointer for a second role
// name.
TEST_F(ElementRecords, RoleTakesOneRoleName)
{
    CDlgSdA_DATA role;
    role.attributeName = u"role"_s;
    role.roleAuthority = {RecordName(u"dNSName"_s, u"ca.example"_s)};
    role.roleName = {RecordName(u"uniformResourceIdentifier"_s, u"urn:role:a"_s)};
    QString text;
    EXPECT_TRUE(role.GetSummaryLine(text)) << text.toStdString();
    EXPECT_TRUE(role.ToAttrib());
    role.roleName.push_back(RecordName(u"uniformResourceIdentifier"_s, u"urn:role:b"_s));
    EXPECT_FALSE(role.GetSummaryLine(text));
    EXPECT_EQ(text, u"Rola może mieć tylko jedną nazwę roli (roleName)"_s);
    EXPECT_FALSE(role.ToAttrib());
}

} // namespace
