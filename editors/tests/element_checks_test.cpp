// The checks of the element editors' OK, case by case, without windows.
#include "editors/DlgInputClearance.h"
#include "editors/DlgRDN.h"
#include "editors/DlgRDNBase.h"
#include "editors/DlgRdnList.h"
#include "editors/DlgSdA.h"
#include "editors/ExtDlgGNBase.h"
#include "editors/GeneralNamePanel.h"

#include "vocabulary/Tables.h"

#include "resources/string_ids.h"

#include <gtest/gtest.h>

using namespace editors;
using namespace Qt::Literals::StringLiterals;

namespace {

// The tests share nothing but the vocabulary tables. The checks are static functions that take a
// filled record and return either nothing or a refusal with a message and the control to focus.
class ElementChecks : public ::testing::Test {
protected:
    // Loaded once for the suite, before the first test, as the checks deal with attribute and type
    // names.
    static void SetUpTestSuite() { vocabulary::LoadTypeTables(); }
};

// The focus of the refusal, 0 when the value passes; the message must hold text.
int Focus(const Verdict& v, const char16_t* text, const std::string& name)
{
    // The text is compared only when there is a refusal and the case names one. A value that
    // passes although a refusal was expected is caught by the caller's comparison of the focus,
    // not here.
    if (v && text) {
        EXPECT_TRUE(v->message.contains(QString::fromUtf16(text))) << name << ": " << v->message.toStdString();
    }
    // Zero can mean "passes" because no expected refusal in the tables uses 0 as its control.
    return v ? v->focus : 0;
}

TEST_F(ElementChecks, RdnRule)
{
    // Each row is a whole rule with the control that should get the focus and a literal fragment
    // of the message, whose spelling has to match the string resources. A null text leaves the
    // message unchecked. An empty value is accepted when the rule is required, editable and
    // visible, since it can still be filled in later. "$(ClientLastName)" fails under printable,
    // which has no "$", but passes under ia5 and utf8.
    const struct {
        const char16_t *attribute, *value, *charset;
        int required, editable, hidden;
        int focus;
        const char16_t* text;
    } cases[] = {
        {u"", u"x", u"utf8", 0, 1, 0, 4702, u"Brak wybranego typu elementu"},
        {u"surname", u"x", u"", 0, 1, 0, 4704, u"Brak wybranego typu daych"},
        {u"surname", u"", u"utf8", 1, 1, 1, 4703, u"wymagany i niewidoczny"},
        {u"surname", u"", u"utf8", 1, 0, 0, 4703, u"wymagany i nieedytowalny"},
        {u"surname", u"", u"utf8", 0, 0, 1, 4703, u"nie będzie generowany"},
        {u"surname", u"", u"utf8", 1, 1, 0, 0, nullptr},
        {u"surname", u"$(ClientLastName)", u"printable", 0, 1, 0, 4703, u"zestawem znaków: printable"},
        {u"surname", u"$(ClientLastName)", u"utf8", 0, 1, 0, 0, nullptr},
        {u"surname", u"$(ClientLastName)", u"ia5", 0, 1, 0, 0, nullptr},
        {u"surname", u"A&B", u"other", 0, 1, 0, 4703, u"zestawem znaków: other"},
        {u"surname", u"Łuk", u"ia5", 0, 1, 0, 4703, nullptr},
        {u"countryName", u"POL", u"printable", 0, 1, 0, 4703, u"Niewłaściwy kod kraju \"POL\", nciśnij F11"},
        {u"countryName", u"PL", u"printable", 0, 1, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        CDlgRDN_DATA r;
        r.attributeName = QString::fromUtf16(c.attribute);
        r.defaultValue = QString::fromUtf16(c.value);
        r.charset = QString::fromUtf16(c.charset);
        r.required = c.required;
        r.editable = c.editable;
        r.hidden = c.hidden;
        // The value and charset identify the row in a failure, because the loop gives no index.
        const std::string name = r.defaultValue.toStdString() + "/" + r.charset.toStdString();
        EXPECT_EQ(Focus(CDlgRDN::Check(r), c.text, name), c.focus) << name;
    }
}

TEST_F(ElementChecks, PlainRdn)
{
    // Here "required" is an argument of the check and not part of the record. An optional empty
    // value passes, but a missing charset is refused even then: the fourth row has no value, is
    // not required and still ends at 4803.
    const struct {
        const char16_t *attribute, *value, *charset;
        bool required;
        int focus;
        const char16_t* text;
    } cases[] = {
        {u"", u"x", u"utf8", true, 4801, u"Brak wybranego typu elementu"},
        {u"surname", u"", u"utf8", true, 4802, u"Brak domyslnej wartości"},
        {u"surname", u"", u"utf8", false, 0, nullptr},
        {u"surname", u"", u"", false, 4803, u"Brak wybranego typu daych"},
        {u"countryName", u"DE1", u"printable", true, 4802, u"nciśnij F11"},
        {u"countryName", u"DE", u"printable", true, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The record is an aggregate, so the order matters: attribute, value, charset.
        const CDlgRDNBase_DATA r{QString::fromUtf16(c.attribute), QString::fromUtf16(c.value), QString::fromUtf16(c.charset)};
        EXPECT_EQ(Focus(CDlgRDNBase::Check(r, c.required), c.text, r.value.toStdString()), c.focus) << r.value.toStdString();
    }
}

TEST_F(ElementChecks, RuleListFlagToggles)
{
    // Columns 4, 5 and 6 toggle required, editable and hidden. A refused toggle leaves all three
    // flags as they were, which is why the "after" numbers of those rows repeat the starting ones.
    // An accepted one may change a second flag: "x" with 0, 1, 0 and column 6 becomes 0, 0, 1,
    // because hiding also clears editable. Turning hidden off does not bring editable back, as the
    // last row shows.
    const struct {
        const char16_t* value;
        int required, editable, hidden, column;
        bool refused;
        int requiredAfter, editableAfter, hiddenAfter;
    } cases[] = {
        {u"", 0, 0, 0, 4, true, 0, 0, 0},      // required and not editable
        {u"", 0, 1, 1, 4, true, 0, 1, 1},      // required and hidden
        {u"", 0, 1, 0, 4, false, 1, 1, 0},
        {u"", 1, 1, 0, 5, true, 1, 1, 0},      // would lock a required empty value
        {u"x", 0, 0, 1, 5, false, 0, 1, 0},    // editable clears hidden
        {u"", 0, 1, 0, 6, true, 0, 1, 0},      // hidden without a value
        {u"x", 0, 1, 0, 6, false, 0, 0, 1},    // hidden clears editable
        {u"x", 1, 0, 1, 6, false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        CDlgRDN_DATA r;
        r.defaultValue = QString::fromUtf16(c.value);
        r.required = c.required;
        r.editable = c.editable;
        r.hidden = c.hidden;
        // ToggleFlag changes the record it is given, so it is called once per row and the flags
        // are compared afterwards.
        EXPECT_EQ(CDlgRdnList::ToggleFlag(r, c.column).has_value(), c.refused) << c.column;
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // braced lists at their commas into extra macro arguments.
        EXPECT_EQ((std::array{r.required, r.editable, r.hidden}), (std::array{c.requiredAfter, c.editableAfter, c.hiddenAfter}))
            << c.column;
    }
    CDlgRDN_DATA r;
    // The cells from index 4 on are the same three columns that ToggleFlag takes; a fresh record
    // shows "Nie" in each, so all its flags start cleared.
    EXPECT_EQ(CDlgRdnList::Cells(r).mid(4), (QStringList{u"Nie"_s, u"Nie"_s, u"Nie"_s}));
}

// Fills the side fields and both charsets with acceptable values, so that a refusal can come only
// from the kind, the value or a field that the test changes later.
CExtDlgGNBase_DATA NameOf(const char16_t* kind, const char16_t* value = u"")
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = QString::fromUtf16(kind);
    gn.value = QString::fromUtf16(value);
    gn.partyNameCharset = gn.nameAssignerCharset = u"utf8"_s;
    gn.partyName = gn.nameAssigner = gn.secondValue = gn.derValue = u"x"_s;
    return gn;
}

TEST_F(ElementChecks, GeneralName)
{
    const struct {
        CExtDlgGNBase_DATA gn;
        bool required;
        int focus;
        const char16_t* text;
    } cases[] = {
        {NameOf(u""), false, 4401, u"Brak typu."},
        {NameOf(u"rfc822Name"), false, 0, nullptr},
        {NameOf(u"rfc822Name"), true, 4411, u"Brak wartości"},
        {NameOf(u"iPAddress", u"10.0.0.1"), true, 0, nullptr},
        {NameOf(u"iPAddress", u"2001:db8::1"), true, 0, nullptr},
        {NameOf(u"iPAddress", u"255.255.255.255"), true, 0, nullptr},
        {NameOf(u"iPAddress", u"10.1"), true, 4411, u"Błędna wartość adresu 10.1."},
        {NameOf(u"iPAddress", u"010.0.0.1"), true, 4411, u"010.0.0.1"},
        {NameOf(u"iPAddress", u"300.1.1.1"), false, 4411, u"300.1.1.1"},
        {NameOf(u"iPAddress", u"serwer"), false, 4411, u"serwer"},
        {NameOf(u"iPAddress"), false, 0, nullptr},
        {NameOf(u"directoryName"), true, 0, nullptr},
        {NameOf(u"otherName"), true, 4411, u"Brak principalName"},
        {NameOf(u"Other"), true, 4401, u"Nierozpoznany typ."},
    };
    for (const auto& c : cases) {
        const std::string name = c.gn.kindName.toStdString() + ":" + c.gn.value.toStdString();
        EXPECT_EQ(Focus(CGeneralNamePanel::Check(c.gn, c.required, true, IDS_GN_NO_KIND, IDS_GN_UNKNOWN_KIND), c.text, name),
                  c.focus)
            << name;
    }

    // The name assigner counts only while its flag is set. With the flag at 0 its empty value and
    // charset are ignored; setting the flag to 1 on the same record moves the result to a refusal
    // at 4406.
    CExtDlgGNBase_DATA edi = NameOf(u"ediPartyName");
    edi.nameAssignerPresent = 0;
    edi.nameAssigner.clear();
    edi.nameAssignerCharset.clear();
    EXPECT_FALSE(CGeneralNamePanel::Check(edi, true, true, IDS_GN_NO_KIND, IDS_GN_UNKNOWN_KIND));
    edi.nameAssignerPresent = 1;
    EXPECT_EQ(Focus(CGeneralNamePanel::Check(edi, true, true, IDS_GN_NO_KIND, IDS_GN_UNKNOWN_KIND), u"Brak wartości", "edi"),
              4406);
    // The assigner is switched off again so that the party charset is the only thing left to
    // refuse.
    edi.nameAssignerPresent = 0;
    edi.partyNameCharset.clear();
    // An empty party charset is refused even when nothing is required.
    EXPECT_EQ(Focus(CGeneralNamePanel::Check(edi, false, false, IDS_GN_NO_KIND, IDS_GN_UNKNOWN_KIND), u"Brak typu", "edi"),
              4410);

    // The value is present and the DER field is empty in every round, so the loop shows which form
    // reads which field: forms 0, 1 and 2 pass, and form 3 is refused at 22866.
    for (int form : {0, 1, 2, 3}) {
        CExtDlgGNBase_DATA other = NameOf(u"otherName", u"x");
        other.otherNameForm = form;
        other.derValue.clear();
        const int expected = form == 3 ? 22866 : 0;
        EXPECT_EQ(Focus(CGeneralNamePanel::Check(other, true, true, IDS_GN_NO_KIND, IDS_GN_UNKNOWN_KIND), u"DER", "der"),
                  expected)
            << form;
        // With messages off a missing value passes.
        EXPECT_FALSE(CGeneralNamePanel::Check(other, true, false, IDS_GN_NO_KIND, IDS_GN_UNKNOWN_KIND));
    }
    // The canonical text has lower-case digits and the shortest run of zeros: the explicit 0 in
    // "2001:DB8:0::1" is absorbed by the "::".
    EXPECT_EQ(CGeneralNamePanel::Canonical(NameOf(u"iPAddress", u"2001:DB8:0::1")).value, u"2001:db8::1"_s);
}

TEST_F(ElementChecks, AccessDescription)
{
    // The argument selects the list of methods: 0 and 1 give two different pairs, and 2 gives an
    // empty list.
    EXPECT_EQ(CDlgAD::AccessMethods(0), (QStringList{u"caIssuers"_s, u"ocsp"_s}));
    EXPECT_EQ(CDlgAD::AccessMethods(1), (QStringList{u"caRepository"_s, u"timeStamp"_s}));
    EXPECT_TRUE(CDlgAD::AccessMethods(2).isEmpty());
    CDlgAD_DATA ad;
    // Only the general name part is assigned, so the access method is still empty and is the first
    // thing refused, at 22370.
    static_cast<CExtDlgGNBase_DATA&>(ad) = NameOf(u"uniformResourceIdentifier", u"http://ocsp.example");
    EXPECT_EQ(Focus(CDlgAD::Check(ad, true), u"accessMethod", "no method"), 22370);
    ad.accessMethod = u"ocsp"_s;
    EXPECT_FALSE(CDlgAD::Check(ad, true));
    // A missing kind and an unknown kind both put the focus on 4401, so the message text is what
    // tells these two cases apart.
    ad.kindName.clear();
    EXPECT_EQ(Focus(CDlgAD::Check(ad, true), u"Brak wybranego typu.", "no kind"), 4401);
    ad.kindName = u"x400Address"_s;
    EXPECT_EQ(Focus(CDlgAD::Check(ad, true), u"Nierozpoznany typ.", "x400"), 4401);
}

TEST_F(ElementChecks, ClearancePolicyIdentifier)
{
    // With messages on, the id may hold only digits and dots, needs at least one dot and may
    // neither start nor end with one; "1..2" passes by these rules. With messages off "1.2a"
    // passes, but an empty id is still refused.
    const struct {
        const char16_t* id;
        bool messages;
        bool refused;
    } cases[] = {
        {u"1.2.3", true, false}, {u"1..2", true, false}, {u".1.2", true, true}, {u"1.2.", true, true},
        {u"12", true, true},     {u"1.2a", true, true},  {u"", true, true},     {u"", false, true},
        {u"1.2a", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgInputClearance::CheckPolicyId(QString::fromUtf16(c.id), c.messages).has_value(), c.refused)
            << QString::fromUtf16(c.id).toStdString() << c.messages;
    // An empty id and one without a dot are both refused, each with a message of its own.
    EXPECT_TRUE(CDlgInputClearance::CheckPolicyId(u""_s, true)->message.contains(u"Brak identyfikatora polityki"_s));
    EXPECT_TRUE(CDlgInputClearance::CheckPolicyId(u"12"_s, true)->message.contains(u"(kropka)"_s));

    CDlgSecurityCategory_DATA category;
    // The three elements separate two situations: the empty commonName at index 1 is accepted,
    // while "Ł" at index 2 does not fit ia5.
    category.clearanceIssuer = {{u"countryName"_s, u"PL"_s, u"printable"_s}, {u"commonName"_s, u""_s, u"ia5"_s},
                                {u"organizationName"_s, u"Kancelaria Tajna Ł"_s, u"ia5"_s}};
    const auto bad = CDlgInputSecurityCategory::CheckIssuer(category);
    ASSERT_TRUE(bad);
    // The refusal carries the position of the offending element in the list, counted from zero,
    // followed by the message.
    EXPECT_EQ(bad->first, 2);
    EXPECT_TRUE(bad->second.contains(u"ia5"_s));
    // Only the charset changes, so a pass now proves that the refusal came from the pairing of
    // value and charset.
    category.clearanceIssuer[2].charset = u"utf8"_s;
    EXPECT_FALSE(CDlgInputSecurityCategory::CheckIssuer(category));
}

TEST_F(ElementChecks, SubjectDirectoryAttribute)
{
    // Which field is checked depends on the kind: gender looks at the code, where -1 is refused,
    // the country kinds look at the country, and the others at the value. The email is held to IA5
    // and the serial number to PRINTABLE although their rows give no charset. With messages off a
    // title without a charset and the country "de" pass, but a missing kind is still refused.
    const struct {
        const char16_t *kind, *value, *charset, *country;
        int gender;
        bool messages;
        int focus;
        const char16_t* text;
    } cases[] = {
        {u"", u"", u"", u"", -1, true, 22681, u"Brak wybranego typu"},
        {u"", u"", u"", u"", -1, false, 22681, nullptr},
        {u"title", u"Kierownik", u"", u"", -1, true, 22682, u"Brak wybranego typu kodowania"},
        {u"title", u"Kierownik", u"", u"", -1, false, 0, nullptr},
        {u"title", u"Główny", u"printable", u"", -1, true, 22688, u"Główny nie jest zgodna z określonym zestawem znaków: printable"},
        {u"title", u"Główny", u"utf8", u"", -1, true, 0, nullptr},
        {u"placeOfBirth", u"Łódź", u"ia5", u"", -1, true, 22682, u"Niewspierany zestaw znaków: ia5."},
        {u"gender", u"", u"", u"", -1, true, 22684, nullptr},
        {u"gender", u"", u"", u"", 77, true, 0, nullptr},
        {u"countryOfCitizenship", u"", u"", u"de", -1, true, 22690, u"\"de\""},
        {u"countryOfCitizenship", u"", u"", u"DE", -1, true, 0, nullptr},
        {u"countryOfResidence", u"", u"", u"de", -1, false, 0, nullptr},
        {u"email", u"jan@łódź.pl", u"", u"", -1, true, 22688, u"IA5"},
        {u"serialNumber", u"AB'1", u"", u"", -1, true, 22688, u"PRINTABLE"},
        {u"serialNumber", u"AB 1", u"", u"", -1, true, 0, nullptr},
        {u"role", u"", u"", u"", -1, true, 0, nullptr},
    };
    for (const auto& c : cases) {
        CDlgSdA_DATA d;
        d.attributeName = QString::fromUtf16(c.kind);
        d.value = QString::fromUtf16(c.value);
        d.charset = QString::fromUtf16(c.charset);
        d.country = QString::fromUtf16(c.country);
        d.genderCode = c.gender;
        const std::string name = d.attributeName.toStdString() + ":" + d.value.toStdString();
        const Verdict v = CDlgSdA::Check(d, c.messages);
        EXPECT_EQ(Focus(v, c.text, name), c.focus) << name;
        // A refusal for which the row gives no text has to come without a message. The missing
        // kind is exempt, as it may carry one even with messages off. Comparing with a string_view
        // compares the characters, not the pointers.
        if (v && !c.text) {
            EXPECT_TRUE(v->message.isEmpty() || c.kind == std::u16string_view(u"")) << name;
        }
    }
}

} // namespace
