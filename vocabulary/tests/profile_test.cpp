/*
 * Takes profile XML through the store from text to typed records: Load files a document under an
 * integer id, Parse reads it, and getters then hand out entries by positions that count from 1.
 * Malformed profiles are assembled from small snippets and go through one shared check, which
 * wants the whole profile turned down with the faulty element's path in the error text. Other
 * tests bypass the store and call the static parse functions on an XmlDocument, where a bad
 * element throws and a position past the end gives an empty result. Record types are also tested
 * alone, for what a copy keeps and how word lists become flags.
 */
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include "Fixture.h"

#include <gtest/gtest.h>

using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Both arguments go in as raw markup, so callers must pass escaped, well-formed XML. Passing {}
// for the subject still leaves an empty subject element in place.
QString Wrap(const QString& subject, const QString& extensions = {})
{
    return u"<x509Profile><subject>"_s + subject + u"</subject><certificateExtensions>"_s + extensions +
           u"</certificateExtensions></x509Profile>"_s;
}

// The attributes are pasted verbatim into the start tag, which lets a test leave out or spoil a
// single one. The text needs escaping by the caller too.
QString RdnText(const QString& attrs, const QString& text = u"v"_s)
{
    return u"<relativeDistinguishedName "_s + attrs + u">"_s + text + u"</relativeDistinguishedName>"_s;
}

// A complete attribute set that parses. The malformed RDN cases differ from it by a missing,
// misspelt or out-of-range attribute, so the refusal can be pinned on that attribute.
const QString kRdnAttrs = uR"(name="commonName" required="1" editable="0" hide="0" label="L" charset="utf8")"_s;

// GoogleTest builds a new fixture object for each test, so the store starts empty and tests can
// reuse the same ids without seeing each other's documents.
class Profile : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite. Tests in the ProfileRecords suite do not get
    // it and must load the tables themselves when they look up words.
    static void SetUpTestSuite() { LoadTypeTables(); }

    // The profile is refused with a message naming the element, and hands out nothing.
    void ExpectRefused(const QString& xml, const char* where)
    {
        // Load keeps the first document under an id, and callers run many cases through id 9.
        // Without the Clear, the second case would parse the first case's XML again.
        store.Clear();
        // Load accepts malformed profiles; the refusal comes from Parse. A failed ASSERT here
        // leaves only this helper, so the caller's loop goes on to its next case.
        ASSERT_TRUE(store.Load(9, xml));
        EXPECT_FALSE(store.Parse(9));
        // A substring match, so a case may give just the tail of the path, such as "@required",
        // when the position of the element is not the point.
        EXPECT_TRUE(store.GetLastError().contains(QLatin1String(where))) << store.GetLastError().toStdString();
        // Position 1 is asked for on purpose. In the "rdn without hide" case the first RDN is
        // sound and the second is broken, so an empty answer here shows that entries read before
        // the failure are not handed out.
        EXPECT_FALSE(store.GetRdn(9, 1));
        EXPECT_FALSE(store.GetGeneralName(9, 1));
        EXPECT_FALSE(store.GetSda(9, 1));
        EXPECT_FALSE(store.GetExtension(9, 1));
        EXPECT_EQ(store.GetCvcType(9), QString());
        // A second Parse of the same id must fail as well; asking again must not turn a refused
        // profile into an accepted one.
        EXPECT_FALSE(store.Parse(9));
    }

    CRovXmlCertPolicy store;
};

// Positions and values below mirror profiles/names.xml, so adding or reordering an element in that
// file shifts the numbers used here.
TEST_F(Profile, ReadsTheNamesFixture)
{
    ASSERT_TRUE(store.Load(7, Fixture(u"profiles/names.xml"_s)));
    ASSERT_TRUE(store.Parse(7)) << store.GetLastError().toStdString();
    EXPECT_EQ(store.GetKind(7), ProfileX509);

    auto org = store.GetRdn(7, 2);
    ASSERT_TRUE(org);
    // A bare ampersand or less-than sign cannot stand in XML text, so this value also shows that
    // entities are decoded and that Polish letters survive.
    EXPECT_EQ(org->defaultValue, u"Zakład & Syn <Łódź>"_s);
    EXPECT_EQ(org->charset, u"utf8"_s);
    EXPECT_EQ(org->editable, 1);
    auto title = store.GetRdn(7, 4);
    ASSERT_TRUE(title);
    // QString compares null and empty as equal, so this says the default is blank without saying
    // which of the two it is.
    EXPECT_EQ(title->defaultValue, QString());
    EXPECT_EQ(title->hidden, 1);
    // The fixture has four RDNs. One past the end and position 0 both give an empty result, which
    // is how a caller can find the end of the list.
    EXPECT_FALSE(store.GetRdn(7, 5));
    EXPECT_FALSE(store.GetRdn(7, 0));

    auto mail = store.GetGeneralName(7, 1);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->kindName, u"rfc822Name"_s);
    EXPECT_EQ(mail->value, u"$(Email)"_s);
    auto dir = store.GetGeneralName(7, 2);
    // directoryName is optional inside the record, so both levels are tested before the size is
    // read through them.
    ASSERT_TRUE(dir && dir->directoryName);
    ASSERT_EQ(dir->directoryName->size(), 2u);
    EXPECT_EQ((*dir->directoryName)[1].defaultValue, u"Jan"_s);
    auto upn = store.GetGeneralName(7, 3);
    EXPECT_EQ(upn->otherNameForm, 0);  // principalName wins over the GUID
    EXPECT_EQ(upn->value, u"jan@example.pl"_s);
    auto der = store.GetGeneralName(7, 4);
    EXPECT_EQ(der->otherNameForm, 3);
    // In this form the type OID sits in secondValue and the hex text in derValue, while the
    // principalName form above puts its text in value.
    EXPECT_EQ(der->secondValue, u"1.3.6.1.4.1.99999.7"_s);
    EXPECT_EQ(der->derValue, u"0C03313233"_s);  // line breaks dropped
    auto edi = store.GetGeneralName(7, 5);
    // The flag is what records absence, since an empty nameAssigner string would look the same for
    // a missing one. The assigner of a permanentIdentifier, by contrast, is required, as the
    // malformed cases show.
    EXPECT_EQ(edi->nameAssignerPresent, 0);
    EXPECT_EQ(edi->nameAssigner, QString());
    EXPECT_EQ(edi->partyName, u"Strona"_s);
    EXPECT_FALSE(store.GetGeneralName(7, 6));

    EXPECT_EQ(store.GetQcSignatureType(7), u"inPerson"_s);

    // Extensions in reading order: SKI, BC, KU, EKU, then the DER ones.
    std::vector<int32_t> kinds;
    // The loop ends at the first empty pointer, so it relies on positions running from 1 without
    // gaps.
    for (int pos = 1; auto e = store.GetExtension(7, pos); ++pos)
        kinds.push_back(e->GetKind());
    // The general names and the QC signature type read above are absent from this list: they are
    // reached through their own getters and take no extension position.
    EXPECT_EQ(kinds, (std::vector<int32_t>{ExtSKI, ExtBC, ExtKU, ExtEKU, ExtDER}));
    auto ski = store.GetExtension(7, 1);
    // These downcasts have no runtime check. They hold only as long as each position has the kind
    // listed just above, so a change of reading order means changing the casts too.
    EXPECT_EQ(static_cast<CExtDlgSKI_DATA&>(*ski).method, u"hex string"_s);
    EXPECT_EQ(static_cast<CExtDlgSKI_DATA&>(*ski).keyIdentifier, u"0A1B2C"_s);
    auto bc = store.GetExtension(7, 2);
    EXPECT_EQ(static_cast<CExtDlgBC_DATA&>(*bc).cA, 1);
    // The path length is kept as text, which keeps a limit of "0" distinct from an empty string.
    EXPECT_EQ(static_cast<CExtDlgBC_DATA&>(*bc).pathLength, u"0"_s);
    auto ku = store.GetExtension(7, 3);
    // Slots 5 and 6 are keyCertSign and cRLSign; the WordLists test gets the same array from those
    // two words.
    EXPECT_EQ(static_cast<CExtDlgKU_DATA&>(*ku).flags, (std::array<int32_t, 9>{0, 0, 0, 0, 0, 1, 1, 0, 0}));
    auto eku = store.GetExtension(7, 4);
    // Unlike key usage, which has one flag per slot, extended key usage stores the numbers of the
    // chosen purposes, counted from 0.
    EXPECT_EQ(static_cast<CExtDlgEKU_DATA&>(*eku).selected, (std::vector<int32_t>{1, 6}));
    auto ext = store.GetExtension(7, 5);
    EXPECT_TRUE(ext->IsCritical());
    EXPECT_EQ(static_cast<CExtDlgDER_DATA&>(*ext).name, u"Własne"_s);
}

// A broad check on the demo profiles: they must parse and reach at least five extensions, but
// their contents are not compared.
TEST_F(Profile, TheDemoProfilesParse)
{
    const QString dir = kDemoProfiles;
    int id = 1;
    for (const char* name : {"personal.xml", "tls-server.xml"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(store.Load(id, Fixture(dir + QLatin1String(name))));
        EXPECT_TRUE(store.Parse(id)) << store.GetLastError().toStdString();
        EXPECT_TRUE(store.GetExtension(id, 5));
        // Each file needs an id of its own, because a second Load under the same id would leave
        // the first document in place.
        ++id;
    }
}

// Load also returns true when the id is already taken and the new text is ignored. True therefore
// means that a document is held under the id, not that it is this one; replacing it takes a Clear
// first.
TEST_F(Profile, LoadKeepsTheFirstDocument)
{
    EXPECT_TRUE(store.Load(1, Wrap(RdnText(kRdnAttrs, u"first"_s))));
    EXPECT_TRUE(store.Load(1, Wrap(RdnText(kRdnAttrs, u"second"_s))));
    ASSERT_TRUE(store.Parse(1));
    EXPECT_EQ(store.GetRdn(1, 1)->defaultValue, u"first"_s);
}

// Empty text, text that is no XML and an unknown root element are not errors. Parse succeeds with
// kind ProfileNone and the getters stay empty, whereas a malformed profile of a known kind makes
// Parse return false.
TEST_F(Profile, DocumentsOfNoKnownKind)
{
    for (const QString& text : {QString(), u"plain text"_s, u"<other><a/></other>"_s}) {
        store.Clear();
        ASSERT_TRUE(store.Load(3, text));
        // A document object exists even when the text could not be read as XML, so a non-null
        // result says nothing about its content.
        EXPECT_TRUE(store.GetDocument(3));
        EXPECT_TRUE(store.Parse(3));
        EXPECT_EQ(store.GetKind(3), ProfileNone);
        EXPECT_FALSE(store.GetRdn(3, 1));
        EXPECT_FALSE(store.GetExtension(3, 1));
    }
    EXPECT_FALSE(store.Parse(4));  // never loaded
}

// These three stores are globals shared by the whole process, separate from the fixture's own
// store. All three are filled first, since a flush that missed one would go unnoticed if that one
// had been empty.
TEST_F(Profile, TheCacheFlushEmptiesTheThreeStores)
{
    // Loading does not check the content, so an empty cvcProfile is enough here although it is
    // never parsed.
    ASSERT_TRUE(g_RovXmlCa.Load(1, u"<cvcProfile/>"_s));
    ASSERT_TRUE(g_RovXmlCertPolicy.Load(1, Wrap({})));
    ASSERT_TRUE(g_RovXmlX509Prof.Load(1, Wrap({})));
    ClearProfileStores();
    EXPECT_FALSE(g_RovXmlCa.GetDocument(1));
    EXPECT_FALSE(g_RovXmlCertPolicy.GetDocument(1));
    EXPECT_FALSE(g_RovXmlX509Prof.GetDocument(1));
}

TEST_F(Profile, ClearForgetsEverything)
{
    ASSERT_TRUE(store.Load(5, Wrap(RdnText(kRdnAttrs))));
    ASSERT_TRUE(store.Parse(5));
    store.Clear();
    EXPECT_FALSE(store.GetDocument(5));
    // An unknown id reports the same kind as a parsed document of no known kind. GetDocument tells
    // them apart: it is null here and set in the other case.
    EXPECT_EQ(store.GetKind(5), ProfileNone);
    EXPECT_FALSE(store.GetRdn(5, 1));
}

// A malformed element refuses the whole profile and names the element.
TEST_F(Profile, MalformedElementsRefuseTheProfile)
{
    // Complete flags for a general name under subjectAltName, leaving out the type so that each
    // case can supply its own.
    const QString gnFlags = uR"(required="0" editable="0" hide="0" label="L")"_s;
    // Positions in the expected paths count from 1 within the parent. In the first case the second
    // of three RDNs lacks hide, giving relativeDistinguishedName[2]/@hide; the directoryName case
    // counts inside its own directoryName and gives [3]. Flags must be 0 or 1, so both "yes" and
    // "2" are refused.
    const struct Case {
        const char* what;
        QString xml;
        const char* where;
    } cases[] = {
        {"rdn without hide",
         Wrap(RdnText(kRdnAttrs) + RdnText(uR"(name="surname" required="1" editable="0" label="L" charset="utf8")"_s) +
              RdnText(kRdnAttrs)),
         "relativeDistinguishedName[2]/@hide"},
        {"rdn without label", Wrap(RdnText(uR"(name="surname" required="1" editable="0" hide="0" charset="utf8")"_s)),
         "relativeDistinguishedName[1]/@label"},
        {"flag that is a word", Wrap(RdnText(uR"(name="surname" required="yes" editable="0" hide="0" label="L" charset="utf8")"_s)),
         "@required"},
        {"flag out of range", Wrap(RdnText(uR"(name="surname" required="2" editable="0" hide="0" label="L" charset="utf8")"_s)),
         "@required"},
        {"unknown rdn attribute", Wrap(RdnText(uR"(name="favouriteColour" required="1" editable="0" hide="0" label="L" charset="utf8")"_s)),
         "@name"},
        {"san without type", Wrap({}, u"<subjectAltName><generalName "_s + gnFlags + u"/></subjectAltName>"_s),
         "generalName[1]/@type"},
        {"san without hide",
         Wrap({}, uR"(<subjectAltName><generalName type="dNSName" required="0" editable="0" label="L"><dNSName>a</dNSName></generalName></subjectAltName>)"_s),
         "generalName[1]/@hide"},
        {"unknown general name kind",
         Wrap({}, u"<subjectAltName><generalName type=\"x400Address\" "_s + gnFlags + u"/></subjectAltName>"_s),
         "@type"},
        {"directoryName rdn without charset",
         Wrap({}, u"<subjectAltName><generalName type=\"directoryName\" "_s + gnFlags + u"><directoryName>"_s +
                      RdnText(kRdnAttrs) + RdnText(kRdnAttrs) +
                      RdnText(uR"(name="surname" required="1" editable="0" hide="0" label="L")"_s) +
                      u"</directoryName></generalName></subjectAltName>"_s),
         "relativeDistinguishedName[3]/@charset"},
        {"permanentIdentifier without assigner",
         Wrap({}, u"<subjectAltName><generalName type=\"otherName\" "_s + gnFlags +
                      u"><otherName><permanentIdentifier><value>1</value></permanentIdentifier></otherName></generalName></subjectAltName>"_s),
         "permanentIdentifier/assigner"},
        {"otherName of no form",
         Wrap({}, u"<subjectAltName><generalName type=\"otherName\" "_s + gnFlags +
                      u"><otherName><x/></otherName></generalName></subjectAltName>"_s),
         "otherName"},
        {"registeredID that is no OID",
         Wrap({}, u"<subjectAltName><generalName type=\"registeredID\" "_s + gnFlags +
                      u"><registeredID>1.2.abc</registeredID></generalName></subjectAltName>"_s),
         "registeredID"},
        {"DER extension with a bad OID",
         Wrap({}, uR"(<extension critical="0"><name>n</name><objectId>9.1</objectId><value>0500</value></extension>)"_s),
         "extension[1]/objectId"},
        {"DER extension with a bad value",
         Wrap({}, uR"(<extension critical="0"><name>n</name><objectId>1.2.3</objectId><value>05G0</value></extension>)"_s),
         "extension[1]/value"},
        {"critical out of range",
         Wrap({}, uR"(<extension critical="2"><name>n</name><objectId>1.2.3</objectId><value>0500</value></extension>)"_s),
         "@critical"},
        {"DER extension without value",
         Wrap({}, uR"(<extension critical="0"><name>n</name><objectId>1.2.3</objectId></extension>)"_s),
         "extension[1]/value"},
        {"basicConstraints without cA", Wrap({}, u"<basicConstraints><pathLenConstraint>1</pathLenConstraint></basicConstraints>"_s),
         "basicConstraints/cA"},
        {"path length that is no number",
         Wrap({}, u"<basicConstraints><cA>1</cA><pathLenConstraint>1.5</pathLenConstraint></basicConstraints>"_s),
         "pathLenConstraint"},
    };
    for (const Case& c : cases) {
        // The checks sit in a helper, so a failure would point at the helper's line for every
        // case; the trace adds which case was running.
        SCOPED_TRACE(c.what);
        ExpectRefused(c.xml, c.where);
    }
}

TEST_F(Profile, QcSignatureTypeOfTheFirstStatementThatHasOne)
{
    // The first two statements carry no signature type and are passed over without error. The
    // third supplies organsMember, so the search does not stop at the first statement.
    ASSERT_TRUE(store.Load(2, Wrap({}, u"<qcStatements><qcStatement type=\"qcCompliance\"/><qcStatement type=\"qcSSCD\"/>"
                                        "<qcStatement type=\"subjectSignatureType\"><subjectSignatureType>organsMember</subjectSignatureType></qcStatement>"
                                        "</qcStatements>"_s)));
    ASSERT_TRUE(store.Parse(2));
    EXPECT_EQ(store.GetQcSignatureType(2), u"organsMember"_s);
}

// Copying is not uniform across the records: some fields travel with a copy and others are reset
// on purpose, so adding a field means deciding which group it belongs to.
TEST(ProfileRecords, CopiesAreDeepAndKeepWhatTheyShould)
{
    CDlgRDN_DATA rdn;
    rdn.mark = true;
    EXPECT_TRUE(CDlgRDN_DATA(rdn).mark);

    CExtDlgGN_DATA gn;
    // A copied general name starts again with mark 0, while a copied RDN keeps its mark, as
    // checked just above.
    gn.mark = 1;
    gn.directoryName = std::vector<CDlgRDN_DATA>{rdn};
    CExtDlgGN_DATA copy(gn);
    EXPECT_EQ(copy.mark, 0);
    (*copy.directoryName)[0].defaultValue = u"changed"_s;
    // The nested RDN list is duplicated rather than shared: the text written into the copy must
    // not show up in the original.
    EXPECT_EQ((*gn.directoryName)[0].defaultValue, QString());
    gn.SetDerValue(u"0C\r\n03\n31"_s);
    EXPECT_EQ(gn.derValue, u"0C0331"_s);

    CExtDlgBC_DATA bc;
    bc.SetCritical(true);
    EXPECT_TRUE(bc.Clone()->IsCritical());  // copies keep the critical flag
    CExtDlgDER_DATA der(u"n"_s, u"1.2.3"_s, u"0500"_s, true);
    // Set to something non-empty so that the reset can be seen: Clone carries the critical flag
    // over but leaves editorText behind.
    der.editorText = u"edited"_s;
    auto derCopy = der.Clone();
    EXPECT_TRUE(derCopy->IsCritical());
    EXPECT_EQ(static_cast<CExtDlgDER_DATA&>(*derCopy).editorText, QString());
}

TEST(ProfileRecords, WordLists)
{
    // The Profile suite's setup does not run for this suite, so the word tables have to be loaded
    // here for the test to pass when it is run alone.
    LoadTypeTables();
    CExtDlgKU_DATA ku;
    ku.SetFromText(u"keyCertSign cRLSign"_s);
    EXPECT_EQ(ku.flags, (std::array<int32_t, 9>{0, 0, 0, 0, 0, 1, 1, 0, 0}));
    // The text contains digitalSignature, the word for slot 0, so a plain substring search would
    // set that flag.
    ku.SetFromText(u"xdigitalSignature"_s);  // whole words only
    EXPECT_EQ(ku.flags[0], 0);

    CExtDlgAKI_DATA aki;
    // The serial number word is enough by itself to set issuerAndSerial, and it leaves
    // keyIdentifier untouched at 0.
    aki.SetFromText(u"authorityCertSerialNumber"_s);
    EXPECT_EQ(aki.keyIdentifier, 0);
    EXPECT_EQ(aki.issuerAndSerial, 1);
    // Empty text clears the flag set by the previous call, so SetFromText replaces the state
    // instead of adding to it.
    aki.SetFromText({});
    EXPECT_EQ(aki.issuerAndSerial, 0);

    // Matching is case-sensitive: "callissuer" gives 1 but "callIssuer" gives 0. The value 0
    // serves both for an unknown word and for empty text.
    const std::pair<const char16_t*, int32_t> hic[] = {{u"callissuer", 1}, {u"reject", 2}, {u"callIssuer", 0}, {u"", 0}};
    for (auto [text, value] : hic) {
        CExtDlgHIC_DATA r;
        r.SetFromText(QString::fromUtf16(text));
        EXPECT_EQ(r.instruction, value);
    }

    CExtDlgSKI_DATA ski;
    // The method "hash" comes with no identifier, unlike the "hex string" method of the names
    // fixture, which carries the identifier itself.
    ski.SetFromText(u"hash"_s);
    EXPECT_EQ(ski.method, u"hash"_s);
    EXPECT_EQ(ski.keyIdentifier, QString());

    CExtDlgEKU_DATA eku;
    // The words come in reverse table order, yet the result is ascending: OCSPSigning is 5 and
    // serverAuth is 0, giving {0, 5}.
    eku.SetFromText(u"OCSPSigning serverAuth"_s);
    EXPECT_EQ(eku.selected, (std::vector<int32_t>{0, 5}));
    // The list of names is complete whatever was chosen: seven entries here with two selected.
    EXPECT_EQ(eku.names.size(), 7u);
}

TEST(ProfileRecords, ObjectIdentifiers)
{
    // The rules behind the answers: at least two arcs ("1" fails), a first arc of at most 2 ("3.1"
    // fails), no empty arc in the middle or at the end, no leading zero ("1.02" fails), and no
    // surrounding space.
    const std::pair<const char*, bool> cases[] = {
        {"1.2.840.113549", true}, {"2.5.29.19", true}, {"0.9", true}, {"1", false}, {"3.1", false},
        {"1..2", false}, {"1.2.", false}, {"1.02", false}, {" 1.2", false}, {"", false}};
    for (auto [text, ok] : cases)
        EXPECT_EQ(IsOidText(QString::fromLatin1(text)), ok) << text;
}

} // namespace

namespace {

// The two CVC types fill separate sets of getters. With tr03110 the holder comes as country code,
// mnemonic and sequence number; with cwa14890 it is one value. The getters of the other type
// return empty text rather than failing.
TEST_F(Profile, CvcProfiles)
{
    ASSERT_TRUE(store.Load(1, Fixture(u"profiles/cvc-tr03110.xml"_s)));
    ASSERT_TRUE(store.Parse(1)) << store.GetLastError().toStdString();
    EXPECT_EQ(store.GetKind(1), ProfileCvc);
    EXPECT_EQ(store.GetCvcType(1), u"tr03110"_s);  // the default
    EXPECT_EQ(store.GetCvcCountryCode(1), u"PL"_s);
    EXPECT_EQ(store.GetCvcHolderMnemonic(1), u"TARNELCA"_s);
    // The sequence number is text, so its leading zeros are kept.
    EXPECT_EQ(store.GetCvcSequenceNumber(1), u"00001"_s);
    EXPECT_EQ(store.GetCvcHolderValue(1), QString());
    EXPECT_FALSE(store.GetRdn(1, 1));

    ASSERT_TRUE(store.Load(2, Fixture(u"profiles/cvc-cwa14890.xml"_s)));
    ASSERT_TRUE(store.Parse(2));
    EXPECT_EQ(store.GetCvcType(2), u"cwa14890"_s);
    EXPECT_EQ(store.GetCvcCountryCode(2), QString());
    EXPECT_EQ(store.GetCvcHolderMnemonic(2), QString());
    EXPECT_EQ(store.GetCvcSequenceNumber(2), QString());
    EXPECT_EQ(store.GetCvcHolderValue(2), u"PLTARNEL0000001"_s);

    // An X.509 profile can sit in the same store beside the CVC ones, and CVC getters simply
    // return empty text for it.
    ASSERT_TRUE(store.Load(3, Fixture(u"profiles/names.xml"_s)));
    ASSERT_TRUE(store.Parse(3));
    EXPECT_EQ(store.GetCvcCountryCode(3), QString());
}

TEST_F(Profile, MalformedCvcProfilesAreRefused)
{
    // With no type given, the tr03110 rules apply and the country code is required. The type is
    // matched by case, so "TR03110" is unknown although "tr03110" is accepted. For cwa14890 the
    // holder value is required.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"<cvcProfile><holderReference><holderMnemonic>M</holderMnemonic><sequenceNumber>1</sequenceNumber>"
         u"</holderReference></cvcProfile>", "countryCode"},
        {u"<cvcProfile><type>TR03110</type></cvcProfile>", "/cvcProfile/type"},
        {u"<cvcProfile><type>cwa14890</type><holderReference/></cvcProfile>", "holderReference/value"},
    };
    for (auto [xml, where] : cases)
        ExpectRefused(QString::fromUtf16(xml), where);
}

} // namespace

namespace {

// As with the names fixture, the positions follow the element order in profiles/directory.xml.
TEST_F(Profile, ReadsTheDirectoryAttributesFixture)
{
    ASSERT_TRUE(store.Load(1, Fixture(u"profiles/directory.xml"_s)));
    ASSERT_TRUE(store.Parse(1)) << store.GetLastError().toStdString();
    auto title = store.GetSda(1, 1);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->attributeName, u"Title"_s);  // as written
    EXPECT_EQ(title->value, u"Kierownik"_s);
    // The empty braces stand for six zeros: an attribute that is no clearance leaves these flags
    // unset.
    EXPECT_EQ(title->classList, (std::array<int32_t, 6>{}));
    EXPECT_EQ(title->attributeNumber, -1);
    // The date of birth is a calendar date whatever the zone.
    EXPECT_EQ(store.GetSda(1, 2)->dateOfBirth, QDate(1980, 3, 15));
    auto gender = store.GetSda(1, 3);
    EXPECT_EQ(gender->genderCode, 'M');
    EXPECT_EQ(gender->genderText, u"Mężczyzna"_s);
    EXPECT_EQ(store.GetSda(1, 4)->country, u"PL"_s);
    auto role = store.GetSda(1, 5);
    EXPECT_TRUE(role->roleAuthority.empty());
    ASSERT_EQ(role->roleName.size(), 1u);
    EXPECT_EQ(role->roleName[0].value, u"urn:role:operator"_s);
    auto clearance = store.GetSda(1, 6);
    EXPECT_EQ(clearance->policyId, u"1.3.6.1.4.1.99999.3"_s);
    // Whole words: TopSecret does not set Secret.
    EXPECT_EQ(clearance->classList, (std::array<int32_t, 6>{0, 0, 0, 1, 0, 1}));
    ASSERT_EQ(clearance->securityCategories.size(), 1u);
    const auto& cat = clearance->securityCategories[0];
    EXPECT_EQ(cat.validFromDate, QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
    // Despite the two names, both fields hold the full date and time; neither is a date-only or
    // time-only half.
    EXPECT_EQ(cat.validFromTime, cat.validFromDate);
    EXPECT_EQ(cat.validToDate, QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // at() throws on an empty list, so a missing issuer fails the test instead of reading past the
    // end.
    EXPECT_EQ(cat.clearanceIssuer.at(0).value, u"Urząd"_s);
    auto noGender = store.GetSda(1, 7);
    // X marks a gender that was not given. It cannot come from the profile text, because a gender
    // element containing X is refused in the malformed cases.
    EXPECT_EQ(noGender->genderCode, 'X');
    EXPECT_EQ(noGender->genderText, QString());
    // An empty date of birth means not set, never today.
    EXPECT_TRUE(store.GetSda(1, 8)->dateOfBirth.isNull());
    EXPECT_FALSE(store.GetSda(1, 9));
}

// The static parser needs no store: it takes the document, the path of the containing element and
// a position that counts from 1.
TEST_F(Profile, QcStatementsOneByOne)
{
    auto doc = XmlDocument::FromText(Fixture(u"profiles/directory.xml"_s));
    const std::string base = "/x509Profile/certificateExtensions/qcStatements";
    auto limit = CRovXmlParseInterface::ParseQcStatements(*doc, base, 1);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->kind, 2);
    EXPECT_EQ(limit->currency, u"PLN"_s);
    // Amount and exponent are returned separately as text; the parser does not combine them into
    // one number.
    EXPECT_EQ(limit->amount, u"5000"_s);
    EXPECT_EQ(limit->exponent, u"2"_s);
    auto retention = CRovXmlParseInterface::ParseQcStatements(*doc, base, 2);
    EXPECT_EQ(retention->retentionPeriod, u"20"_s);
    // The fixture has two statements, and asking for a third gives an empty result rather than an
    // exception, so a caller can loop until nothing comes back.
    EXPECT_FALSE(CRovXmlParseInterface::ParseQcStatements(*doc, base, 3));
}

TEST_F(Profile, MalformedDirectoryAttributesAndStatementsAreRefused)
{
    auto sda = [](const QString& inner) {
        return Wrap({}, u"<subjectDirectoryAttributes>"_s + inner + u"</subjectDirectoryAttributes>"_s);
    };
    auto qc = [](const QString& inner) { return Wrap({}, u"<qcStatements>"_s + inner + u"</qcStatements>"_s); };
    // Dates need the long form with time and Z, so eight digits fail, and so does month 13. The
    // bracketed position counts all children of the container, which puts the stray statement
    // element at [2]. The currency type must be a known form: "../amount", if used as a child
    // name, would lead to the sibling amount element.
    const struct Case {
        const char* what;
        QString xml;
        const char* where;
    } cases[] = {
        {"date of birth of eight digits", sda(u"<dateOfBirth>19800315</dateOfBirth>"_s), "[1]"},
        {"date of birth out of range", sda(u"<dateOfBirth>19801315000000Z</dateOfBirth>"_s), "[1]"},
        {"gender of another letter", sda(u"<gender charset=\"printable\">X</gender>"_s), "[1]"},
        {"title without charset", sda(u"<title>T</title>"_s), "@charset"},
        {"unknown attribute", sda(u"<shoeSize charset=\"utf8\">44</shoeSize>"_s), "[1]"},
        {"clearance policy that is no OID", sda(u"<clearance><policyId>x</policyId><classList/></clearance>"_s), "policyId"},
        {"security category without charset",
         sda(u"<clearance><policyId>1.2.3</policyId><classList>Secret</classList><securityCategories><securityCategory>"
             "<clearanceValidFrom>20250101000000Z</clearanceValidFrom><clearanceValidTo>20260101000000Z</clearanceValidTo>"
             "<secretOfficeEmail>a@b</secretOfficeEmail></securityCategory></securityCategories></clearance>"_s),
         "secretOfficeEmail/@charset"},
        {"amount with a fraction",
         qc(u"<qcStatement type=\"qcLimitValue\"><qcLimitValue><currency type=\"alphabetic\"><alphabetic>EUR</alphabetic>"
            "</currency><amount>12.5</amount><exponent>0</exponent></qcLimitValue></qcStatement>"_s),
         "amount"},
        {"exponent of letters",
         qc(u"<qcStatement type=\"qcLimitValue\"><qcLimitValue><currency type=\"numeric\"><numeric>978</numeric>"
            "</currency><amount>1</amount><exponent>abc</exponent></qcLimitValue></qcStatement>"_s),
         "exponent"},
        {"a child that is no qcStatement", qc(u"<qcStatement type=\"qcSSCD\"/><statement type=\"qcSSCD\"/>"_s), "[2]"},
        {"unknown statement kind", qc(u"<qcStatement type=\"qcPDS\"/>"_s), "@type"},
        {"currency form that is a path",
         qc(u"<qcStatement type=\"qcLimitValue\"><qcLimitValue><currency type=\"../amount\"><alphabetic>EUR</alphabetic>"
            "</currency><amount>1</amount><exponent>0</exponent></qcLimitValue></qcStatement>"_s),
         "currency/@type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.xml, c.where);
    }
}

TEST_F(Profile, AccessDescriptions)
{
    // Of the four descriptions only the first is valid. Its general name has just a type, with
    // none of the required, editable, hide and label flags that are demanded under subjectAltName.
    auto doc = XmlDocument::FromText(
        u"<x509Profile><certificateExtensions><authorityInfoAccess>"
        "<accessDescription><accessMethod>ocsp</accessMethod><accessLocation><generalName type=\"uniformResourceIdentifier\">"
        "<uniformResourceIdentifier>http://ocsp.example/?a=1&amp;b=2</uniformResourceIdentifier></generalName></accessLocation></accessDescription>"
        "<accessDescription><accessMethod>OCSP</accessMethod><accessLocation><generalName type=\"dNSName\"><dNSName>x</dNSName>"
        "</generalName></accessLocation></accessDescription>"
        "<accessDescription><accessMethod></accessMethod></accessDescription>"
        "<accessDescription><accessMethod>caIssuers</accessMethod></accessDescription>"
        "</authorityInfoAccess></certificateExtensions></x509Profile>"_s);
    const std::string base = "/x509Profile/certificateExtensions/authorityInfoAccess";
    auto ocsp = CRovXmlParseInterface::ParseAccessDescription(*doc, base, 1);
    ASSERT_TRUE(ocsp);
    EXPECT_EQ(ocsp->accessMethod, u"ocsp"_s);
    // The escaped ampersand in the query string comes back as a single plain one.
    EXPECT_EQ(ocsp->value, u"http://ocsp.example/?a=1&b=2"_s);
    // A method in capitals, an empty method and a missing location are refused.
    for (int n : {2, 3, 4})
        EXPECT_THROW(CRovXmlParseInterface::ParseAccessDescription(*doc, base, n), ProfileError) << n;
    // Empty and thrown results mean different things: positions 2 to 4 exist but are malformed,
    // while 5 is past the end.
    EXPECT_FALSE(CRovXmlParseInterface::ParseAccessDescription(*doc, base, 5));

    CExtDlgAIA_DATA aia;
    aia.SetCritical(true);
    aia.accessDescriptions.push_back(*ocsp);
    auto copy = aia.Clone();
    EXPECT_TRUE(copy->IsCritical());
    // Compares the whole lists element by element, so a field lost in cloning shows up if the
    // record's equality covers it.
    EXPECT_EQ(static_cast<CExtDlgAIA_DATA&>(*copy).accessDescriptions, aia.accessDescriptions);
}

TEST_F(Profile, DistributionPoints)
{
    // Five points: a full name with two URIs, a name relative to the issuer, an empty point, and
    // two whose name has an unknown or missing type.
    auto doc = XmlDocument::FromText(
        u"<x509Profile><certificateExtensions><cRLDistributionPoints>"
        "<distributionPoint><distributionPointName type=\"fullName\"><fullName>"
        "<generalName type=\"uniformResourceIdentifier\"><uniformResourceIdentifier>http://crl.example/ca.crl</uniformResourceIdentifier></generalName>"
        "<generalName type=\"uniformResourceIdentifier\"><uniformResourceIdentifier>ldap://crl.example/</uniformResourceIdentifier></generalName>"
        "</fullName></distributionPointName><reasons>keyCompromise,cACompromise</reasons></distributionPoint>"
        "<distributionPoint><distributionPointName type=\"nameRelativeToCRLIssuer\"><nameRelativeToCRLIssuer>"
        "<relativeDistinguishedName name=\"commonName\" charset=\"utf8\">CRL1</relativeDistinguishedName>"
        "</nameRelativeToCRLIssuer></distributionPointName><cRLIssuer><generalName type=\"dNSName\"><dNSName>ca.example</dNSName>"
        "</generalName></cRLIssuer></distributionPoint>"
        "<distributionPoint/>"
        "<distributionPoint><distributionPointName type=\"other\"/></distributionPoint>"
        "<distributionPoint><distributionPointName/></distributionPoint>"
        "</cRLDistributionPoints></certificateExtensions></x509Profile>"_s);
    const std::string base = "/x509Profile/certificateExtensions/cRLDistributionPoints";
    auto full = CRovXmlParseInterface::ParseDistributionPoint(*doc, base, 1);
    ASSERT_TRUE(full);
    // Kind 0 goes with the fullName list and kind 1 with relativeName, so a caller must look at
    // the kind before choosing a list.
    EXPECT_EQ(full->nameKind, 0);
    ASSERT_EQ(full->fullName.size(), 2u);
    EXPECT_EQ(full->fullName[1].value, u"ldap://crl.example/"_s);
    EXPECT_EQ(full->hasReasons, 1);
    // The comma-separated words keyCompromise and cACompromise set slots 1 and 2; slot 0 belongs
    // to neither.
    EXPECT_EQ(full->reasons, (std::array<int32_t, 9>{0, 1, 1, 0, 0, 0, 0, 0, 0}));
    auto relative = CRovXmlParseInterface::ParseDistributionPoint(*doc, base, 2);
    EXPECT_EQ(relative->nameKind, 1);
    EXPECT_EQ(relative->relativeName.at(0).value, u"CRL1"_s);
    EXPECT_EQ(relative->hasCrlIssuer, 1);
    EXPECT_EQ(relative->crlIssuer.at(0).value, u"ca.example"_s);
    auto empty = CRovXmlParseInterface::ParseDistributionPoint(*doc, base, 3);
    // A point without any name is valid, but its nameKind still reads 1, the value for a relative
    // name. The kind means something only when hasName is set.
    EXPECT_EQ(empty->hasName, 0);
    EXPECT_EQ(empty->nameKind, 1);
    EXPECT_EQ(empty->hasReasons, 0);
    for (int n : {4, 5})  // an unknown or missing name type
        EXPECT_THROW(CRovXmlParseInterface::ParseDistributionPoint(*doc, base, n), ProfileError) << n;
    EXPECT_FALSE(CRovXmlParseInterface::ParseDistributionPoint(*doc, base, 6));

    CDlgDP_DATA dp;
    // Spaces separate words here as commas do in the document above. aACompromise sets slot 8,
    // while xkeyCompromise contains keyCompromise but must not set slot 1.
    dp.SetReasons(u"aACompromise xkeyCompromise"_s);
    EXPECT_EQ(dp.reasons, (std::array<int32_t, 9>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(Profile, PolicyInformations)
{
    // The first two policies are valid, the second without qualifiers; the remaining three are
    // each broken in a different place.
    auto doc = XmlDocument::FromText(
        u"<x509Profile><certificateExtensions><certificatePolicies>"
        "<policyInformation><policyIdentifier>1.3.6.1.4.1.99999.1.1</policyIdentifier>"
        "<policyQualifierInfo type=\"cPSuri\"><cPSuri>http://cps.example/</cPSuri></policyQualifierInfo>"
        "<policyQualifierInfo type=\"userNotice\"><userNotice><noticeRef><organization charset=\"utf8\">Urząd &amp; Co</organization>"
        "<noticeNumbers>1,,2, 3</noticeNumbers></noticeRef><explicitText charset=\"ia5\">Tekst</explicitText></userNotice>"
        "</policyQualifierInfo></policyInformation>"
        "<policyInformation><policyIdentifier>2.5.29.32.0</policyIdentifier></policyInformation>"
        "<policyInformation><policyIdentifier>any</policyIdentifier></policyInformation>"
        "<policyInformation><policyIdentifier>1.2.3</policyIdentifier><policyQualifierInfo type=\"CPS\"/></policyInformation>"
        "<policyInformation><policyIdentifier>1.2.3</policyIdentifier><policyQualifierInfo type=\"userNotice\"><userNotice>"
        "<noticeRef><organization charset=\"utf8\">O</organization><noticeNumbers>1,x</noticeNumbers></noticeRef></userNotice>"
        "</policyQualifierInfo></policyInformation>"
        "</certificatePolicies></certificateExtensions></x509Profile>"_s);
    const std::string base = "/x509Profile/certificateExtensions/certificatePolicies";
    auto first = CRovXmlParseInterface::ParsePolicyInformation(*doc, base, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->policyIdentifier, u"1.3.6.1.4.1.99999.1.1"_s);
    // Qualifiers keep the document's order, so the URI is at index 0 and the user notice at index
    // 1.
    ASSERT_EQ(first->qualifiers.size(), 2u);
    EXPECT_EQ(first->qualifiers[0].cpsUri, u"http://cps.example/"_s);
    const CExtDlgCPQU_DATA& notice = first->qualifiers[1];
    EXPECT_EQ(notice.kind, 1);
    EXPECT_EQ(notice.organization, u"Urząd & Co"_s);
    // From "1,,2, 3" the empty piece is dropped and the space before 3 is trimmed, leaving three
    // numbers kept as text. A piece that is no number, as in "1,x", refuses the policy.
    EXPECT_EQ(notice.noticeNumbers, (std::vector<QString>{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(notice.explicitTextCharset, u"ia5"_s);
    EXPECT_EQ(notice.explicitText, u"Tekst"_s);
    EXPECT_TRUE(CRovXmlParseInterface::ParsePolicyInformation(*doc, base, 2)->qualifiers.empty());
    // A policy that is no OID, an unknown qualifier and a notice number that is none are refused.
    for (int n : {3, 4, 5})
        EXPECT_THROW(CRovXmlParseInterface::ParsePolicyInformation(*doc, base, n), ProfileError) << n;
    EXPECT_FALSE(CRovXmlParseInterface::ParsePolicyInformation(*doc, base, 6));
}

TEST(ProfileRecords, ClassListWords)
{
    // Words match whole and by case: "unmarked" sets nothing while "unMarked" sets slot 0, and
    // TopSecret sets slot 5 without also setting the slot for Secret. Commas and spaces both work
    // as separators.
    const std::pair<const char16_t*, std::array<int32_t, 6>> cases[] = {
        {u"TopSecret", {0, 0, 0, 0, 0, 1}},
        {u"Confidential,Secret", {0, 0, 0, 1, 1, 0}},
        {u"unmarked", {0, 0, 0, 0, 0, 0}},
        {u"unMarked Unclassified Restricted", {1, 1, 1, 0, 0, 0}},
        {u"", {0, 0, 0, 0, 0, 0}},
    };
    for (auto [text, flags] : cases) {
        // A new record for each row, so flags from the previous text cannot carry over into the
        // next comparison.
        CDlgSdA_DATA r;
        r.SetClassList(QString::fromUtf16(text));
        EXPECT_EQ(r.classList, flags) << QString::fromUtf16(text).toStdString();
    }
}

} // namespace
