// The checks of the extension editors and the display texts of the general-name rules.
#include "editors/ExtensionChecks.h"

#include "core/ResString.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a rule that is optional, editable and visible unless told otherwise. The three flags are
// plain ints in the order required, editable, hidden, so a swapped pair would compile without a
// warning.
CExtDlgGN_DATA NameRule(const QString& kind, const QString& value, int required = 0, int editable = 1, int hidden = 0)
{
    CExtDlgGN_DATA gn;
    gn.kindName = kind;
    gn.value = value;
    gn.required = required;
    gn.editable = editable;
    gn.hidden = hidden;
    return gn;
}

// Gives an empty text when the check found nothing wrong. Text(0) gives the same, so a table row
// with message 0 expects the input to be accepted.
QString MessageOf(const Verdict& r)
{
    return r ? r->message : QString();
}

// The text of a message number; none for 0.
QString Text(uint32_t id)
{
    return id ? GetResString(id) : QString();
}

TEST(GeneralNameChecks, RulesInTheirOrder)
{
    // The assigner is present and named but has no charset, while the party name is complete. The
    // check must therefore stop at the assigner's charset, control 4407.
    CExtDlgGN_DATA edi = NameRule(u"ediPartyName"_s, {}, 1, 0);
    edi.nameAssignerPresent = 1;
    edi.nameAssigner = u"A"_s;
    edi.partyName = u"P"_s;
    edi.partyNameCharset = u"utf8"_s;
    // The value itself is filled and the second value, the assigner, is not. That moves the
    // expected focus from control 4411 to 4414.
    CExtDlgGN_DATA permanent = NameRule(u"otherName"_s, u"v"_s, 1, 1, 1);
    permanent.otherNameForm = 2;
    // Each row gives the expected message and the control that gets the focus, with 0 and 0 for an
    // accepted rule. An empty required value is refused when the user could not fill it in, being
    // hidden or locked, and accepted when the field is editable. An address is checked even when
    // it is optional.
    const struct Case {
        const char* what;
        CExtDlgGN_DATA gn;
        uint32_t message;
        int control;
    } cases[] = {
        {"no kind", NameRule({}, {}), IDS_GN_NO_KIND_CHOSEN, 4401},
        {"unknown kind", NameRule(u"x400Address"_s, u"x"_s), IDS_GN_UNKNOWN_KIND, 4401},
        {"directoryName without RDNs", NameRule(u"directoryName"_s, {}, 1, 0, 1), 0, 0},
        {"required, hidden, empty", NameRule(u"rfc822Name"_s, {}, 1, 0, 1), IDS_GN_REQUIRED_HIDDEN_EMPTY, 4411},
        {"required, locked, empty", NameRule(u"dNSName"_s, {}, 1, 0, 0), IDS_GN_REQUIRED_LOCKED_EMPTY, 4411},
        {"required, editable, empty", NameRule(u"dNSName"_s, {}, 1, 1, 0), 0, 0},
        {"iPAddress empty though optional", NameRule(u"iPAddress"_s, {}), IDS_GN_BAD_IP, 4411},
        {"iPAddress broadcast", NameRule(u"iPAddress"_s, u"255.255.255.255"_s), 0, 0},
        {"iPAddress short form", NameRule(u"iPAddress"_s, u"10.1"_s), IDS_GN_BAD_IP, 4411},
        {"iPAddress of six parts", NameRule(u"iPAddress"_s, u"2001:db8::1"_s), 0, 0},
        {"ediPartyName without assigner charset", edi, IDS_GN_NO_KIND, 4407},
        {"permanentIdentifier without assigner", permanent, IDS_GN_REQUIRED_HIDDEN_EMPTY, 4414},
    };
    // Messages are compared up to the first % of their pattern, because a finished message has the
    // value in that place. For a pattern without %, indexOf gives -1 and left(-1) keeps the whole
    // text, so the full message is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = CheckGeneralNameRule(c.gn);
        // Up to its first argument: a formatted message names the value.
        EXPECT_EQ(MessageOf(r).section(u'%', 0, 0).left(Text(c.message).indexOf(u'%')),
                  Text(c.message).section(u'%', 0, 0))
            << MessageOf(r).toStdString();
        EXPECT_EQ(r ? r->focus : 0, c.control);
    }
    // The table stops at the placeholder, so this line checks that the refused address really is
    // put into the message.
    EXPECT_EQ(CheckGeneralNameRule(NameRule(u"iPAddress"_s, u"1.2.3.x"_s))->message, u"Błędna wartości adresu IP: 1.2.3.x."_s);
}

TEST(GeneralNameModel, DisplayTextsAndMissingValues)
{
    // A directory name is missing its value in two ways: with no list of parts at all, or with a
    // part whose default value is empty. Filling in Jan ends both.
    CExtDlgGN_DATA dir = NameRule(u"directoryName"_s, {});
    EXPECT_TRUE(IsValueMissing(dir));
    dir.directoryName = std::vector<CDlgRDN_DATA>{{u"l"_s, u"commonName"_s, {}, u"utf8"_s, 1, 1, 0, false}};
    EXPECT_TRUE(IsValueMissing(dir));
    dir.directoryName->at(0).defaultValue = u"Jan"_s;
    EXPECT_FALSE(IsValueMissing(dir));
    EXPECT_FALSE(HasSingleValue(dir));
    // The number is the tag that X.509 gives directoryName among the general names. A kind this
    // code does not handle gives -1.
    EXPECT_EQ(GeneralNameTag(u"directoryName"_s), 4);
    EXPECT_EQ(GeneralNameTag(u"x400Address"_s), -1);

    CExtDlgGN_DATA other = NameRule(u"otherName"_s, u"v"_s);
    other.otherNameForm = 1;
    EXPECT_TRUE(HasSingleValue(other));
    EXPECT_EQ(GetOtherNameForm(other), u"ntdsReplicationGUID"_s);
    EXPECT_EQ(GetCharsetText(other), QString());
    // A form outside the known ones counts as missing although the value v is still there, and the
    // type text then says it is unknown.
    other.otherNameForm = 7;
    EXPECT_TRUE(IsValueMissing(other));
    EXPECT_EQ(other.GetTypeText(), u"otherName:nieznany"_s);

    // A party name has two charsets, shown assigner first. An e-mail address has none stored in
    // its record and still shows ia5.
    CExtDlgGN_DATA edi = NameRule(u"ediPartyName"_s, {});
    edi.nameAssignerCharset = u"utf8"_s;
    edi.partyNameCharset = u"ia5"_s;
    EXPECT_EQ(GetCharsetText(edi), u"utf8, ia5"_s);
    EXPECT_EQ(GetOtherNameForm(edi), u"partyName"_s);
    EXPECT_EQ(GetCharsetText(NameRule(u"rfc822Name"_s, {})), u"ia5"_s);

    // The second argument changes how an editable rule is described: false lists it as editable,
    // true says that the rule blocks editing. A rule that is not editable gets neither text, so
    // just the word for required is left.
    EXPECT_EQ(GetFlagsText(NameRule(u"dNSName"_s, {}, 1, 1), false), u"Edytowalne, Wymagane"_s);
    EXPECT_EQ(GetFlagsText(NameRule(u"dNSName"_s, {}, 0, 1), true), u"Edycja zablokowana przez regułę"_s);
    EXPECT_EQ(GetFlagsText(NameRule(u"dNSName"_s, {}, 1, 0), true), u"Wymagane"_s);
}

TEST(AddressAndNumbers, PurposeIdentifiers)
{
    // A single number passes here, though CheckDer below refuses the same 5 for a raw extension.
    // The two checks must not be merged.
    EXPECT_TRUE(IsPurposeOid(u"5"_s));
    EXPECT_FALSE(IsPurposeOid(u".5"_s));
    EXPECT_FALSE(IsPurposeOid(u"1.x"_s));
}

TEST(PolicyChecks, QualifiersInTheirOrder)
{
    // Left at its defaults, a qualifier is a CPS address with an empty text, which is the first
    // refusal in the table.
    CExtDlgCPQU_DATA cps;
    CExtDlgCPQU_DATA notice;
    // Kind 1 is a user notice. This one has an organization and its charset, so the missing notice
    // numbers are the first thing to be found.
    notice.kind = 1;
    notice.hasNoticeRef = 1;
    notice.organization = u"Org"_s;
    notice.organizationCharset = u"utf8"_s;
    CExtDlgCPQU_DATA text;
    text.kind = 1;
    text.hasExplicitText = 1;
    text.explicitText = u"t"_s;
    CExtDlgCPQU_DATA none;
    none.kind = -1;
    // A notice with neither a reference nor a text is accepted; the parts are checked when they
    // are switched on.
    CExtDlgCPQU_DATA bare;
    bare.kind = 1;
    const struct Case {
        const char* what;
        CExtDlgCPQU_DATA q;
        uint32_t message;
        int control;
    } cases[] = {
        {"cPSuri empty", cps, IDS_CP_NO_CPS_URI, 3403},
        {"notice numbers missing", notice, IDS_CP_NO_NOTICE_NUMBERS, 3408},
        {"explicit text charset missing", text, IDS_CP_NO_EXPLICIT_TEXT_CHARSET, 3415},
        {"no kind", none, IDS_CP_NO_QUALIFIER_KIND, 3401},
        {"user notice with neither part", bare, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = CheckPolicyQualifier(c.q);
        EXPECT_EQ(MessageOf(r), Text(c.message));
        EXPECT_EQ(r ? r->focus : 0, c.control);
    }
    // The description joins the organization and the text with a comma and leaves out an empty
    // part together with its comma. It goes by the texts themselves: the flag for the explicit
    // text was not set here.
    notice.explicitText = u"Tekst"_s;
    EXPECT_EQ(QualifierDescription(notice), u"Org,Tekst"_s);
    notice.organization.clear();
    EXPECT_EQ(QualifierDescription(notice), u"Tekst"_s);
    // The description of a policy lists the kinds of its qualifiers in their stored order, not
    // their contents.
    EXPECT_EQ(PolicyDescription({u"1.2"_s, {cps, notice}, {}}), u"cPSuri,userNotice"_s);
}

TEST(ValueChecks, PathLengthKeyIdentifierAndRawExtension)
{
    // An empty verdict means accepted, so EXPECT_FALSE stands for a good value. No length at all
    // is good, and so is the upper bound 100 itself.
    EXPECT_FALSE(CheckPathLength({}));
    EXPECT_FALSE(CheckPathLength(u"100"_s));
    const auto over = CheckPathLength(u"101"_s);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->message, u"Wartość 101  jest poza dopuszczalnym zakresem od 0 do 100"_s);

    // CheckSki works on the caller's string and takes the line ends out of it, so 0a, CR LF, 1B is
    // left as 0a1B with the case of its digits unchanged.
    QString value = u"0a\r\n1B"_s;
    EXPECT_FALSE(CheckSki(u"hex string"_s, value, true));
    EXPECT_EQ(value, u"0a1B"_s);
    QString odd = u"ABC"_s;
    EXPECT_EQ(MessageOf(CheckSki(u"hex string"_s, odd, true)), Text(IDS_HEX_EVEN));
    // Nothing remains once the line ends are gone, which is reported as a missing value and not as
    // an odd number of digits.
    QString ends = u"\n\r"_s;
    EXPECT_EQ(MessageOf(CheckSki(u"hex string"_s, ends, true)), Text(IDS_SKI_NO_HEX));
    // With the hash method the value is not looked at, so even zz passes. Without a method the
    // same text is refused.
    QString any = u"zz"_s;
    EXPECT_FALSE(CheckSki(u"hash"_s, any, true));
    EXPECT_EQ(MessageOf(CheckSki({}, any, true)), Text(IDS_SKI_NO_METHOD));
    EXPECT_EQ(ConvertToHex(u"A"_s), u"41"_s);
    EXPECT_EQ(ConvertToHex(u"A\nb"_s), u"41\n62"_s);

    // The first fault decides the message, in the order name, identifier, data. Among the data
    // rows, 30 04 02 01 05 promises four bytes and has three, 0500FF has one byte too many, and
    // 0500 0500 is two elements where one is allowed.
    const struct Case {
        const char* name;
        const char* oid;
        const char* value;
        uint32_t message;
    } cases[] = {
        {"", "1.2", "05 00", IDS_DER_NO_NAME}, {"n", "", "0500", IDS_DER_NO_OID},
        {"n", "5", "0500", IDS_CLEARANCE_BAD_POLICY},   {"n", "1.2.", "0500", IDS_CLEARANCE_BAD_POLICY},
        {"n", "1.2", "", IDS_DER_NO_DATA},     {"n", "1.2", "ABC", IDS_HEX_EVEN},
        {"n", "1.2", "30 03 02\r\n01 05", 0},
        // What the profile reader would refuse: exactly one DER element.
        {"n", "1.2", "ABCD", kMsgDerNotOneElement},  {"n", "1.2", "0500FF", kMsgDerNotOneElement},
        {"n", "1.2", "30", kMsgDerNotOneElement},    {"n", "1.2", "30 04 02 01 05", kMsgDerNotOneElement},
        {"n", "1.2", "0500 0500", kMsgDerNotOneElement}, {"n", "1.2", "0500", 0},
        // A constructed element holds whole elements: this INTEGER claims 5 bytes, 1 follows.
        {"n", "1.2", "30 03 02 05 00", kMsgDerNotOneElement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // CheckDer changes the string it is given, so each row is checked on a copy of its own.
        QString v = QString::fromLatin1(c.value);
        EXPECT_EQ(MessageOf(CheckDer(QLatin1String(c.name), QLatin1String(c.oid), v)), Text(c.message));
    }
    QString spaced = u"30 03 02\n01 05"_s;
    ASSERT_FALSE(CheckDer(u"n"_s, u"1.2"_s, spaced));
    // Spaces and line breaks are removed in place on success; the caller goes on with the compact
    // digits.
    EXPECT_EQ(spaced, u"3003020105"_s);
}

}  // namespace
