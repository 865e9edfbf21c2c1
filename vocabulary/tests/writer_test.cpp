/*
 * Round-trip tests for the XML writer: rule records become XML fragments, Read wraps them in a
 * whole profile, has xmllint check it and parses it into the store, and the tests compare what the
 * store returns with the records they began with. The store numbers rules from 1, so record i is
 * asked for as i + 1. A separate test pins the escaping functions on their own.
 */
#include "vocabulary/ProfileXml.h"
#include "vocabulary/ProfileXmlWriter.h"
#include "vocabulary/Tables.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Texts that break unescaped XML or that the reader would change.
const QString kAwkward[] = {
    u"Zakład & Syn"_s, u"<b>bold</b>"_s, u"a \"quoted\" 'word'"_s, u"  leading blanks"_s,
    u"trailing blanks  "_s, u"line\nbreak"_s, u"carriage\r\nreturn"_s, u"tab\there"_s,
    u"]]> and &amp; literally"_s, u"Żółć gęślą jaźń"_s, u"&#65; not a reference"_s, u""_s,
};

class Writer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadTypeTables(); }

    // Writes the profile, reads it back, and checks that it parses.
    void Read(const QString& subject, const QString& san)
    {
        // The fragments land two and three levels deep, which matches the 2 and 3 that the tests
        // pass to the writer functions.
        const QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x509Profile>\n\t<subject>\n"_s + subject +
                            u"\t</subject>\n\t<certificateExtensions>\n\t\t<subjectAltName>\n"_s + san +
                            u"\t\t</subjectAltName>\n\t</certificateExtensions>\n</x509Profile>\n"_s;
        // xmllint checks that the document is well-formed.
        QProcess lint;
        lint.start(u"xmllint"_s, {u"--noout"_s, u"-"_s});
        ASSERT_TRUE(lint.waitForStarted());
        lint.write(xml.toUtf8());
        // Ends the standard input of xmllint; without this it would wait for more text and
        // waitForFinished would time out.
        lint.closeWriteChannel();
        ASSERT_TRUE(lint.waitForFinished());
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        store.Clear();
        ASSERT_TRUE(store.Load(1, xml));
        ASSERT_TRUE(store.Parse(1)) << store.GetLastError().toStdString() << "\n" << xml.toStdString();
    }

    CRovXmlX509Prof store;
};

TEST_F(Writer, RdnRulesReadBackAsWritten)
{
    std::vector<CDlgRDN_DATA> rules;
    QString subject;
    for (const QString& text : kAwkward) {
        // One text fills two fields of the rule. CR LF shows why exact equality matters: an XML
        // parser turns a raw CR LF into a single LF, so the carriage return survives only as a
        // character reference.
        CDlgRDN_DATA r{text, u"organizationName"_s, text, u"utf8"_s, 1, 0, 1, false};
        rules.push_back(r);
        subject += RdnRuleXml(r, 2);
    }
    Read(subject, {});
    for (size_t i = 0; i < rules.size(); ++i) {
        auto back = store.GetRdn(1, int(i) + 1);
        ASSERT_TRUE(back) << i;
        EXPECT_EQ(*back, rules[i]) << rules[i].defaultValue.toStdString();
    }
}

TEST_F(Writer, GeneralNameRulesReadBackAsWritten)
{
    std::vector<CExtDlgGN_DATA> rules;
    auto add = [&](auto fill) {
        CExtDlgGN_DATA gn;
        // The size is read before the push, so the twelve URI rules take each label once and the
        // four later ones, at sizes 12 to 15, wrap round to entries 0 to 3.
        gn.label = kAwkward[rules.size() % std::size(kAwkward)];
        gn.required = 1;
        fill(gn);
        rules.push_back(gn);
    };
    for (const QString& text : kAwkward)
        add([&](CExtDlgGN_DATA& gn) {
            gn.kindName = u"uniformResourceIdentifier"_s;
            gn.value = text;
        });
    add([](CExtDlgGN_DATA& gn) {
        gn.kindName = u"directoryName"_s;
        // The markup characters sit inside a nested name rule, so escaping has to reach that level
        // too.
        gn.directoryName = std::vector<CDlgRDN_DATA>{{u"L<"_s, u"commonName"_s, u"a&b"_s, u"utf8"_s, 1, 1, 0, false}};
    });
    add([](CExtDlgGN_DATA& gn) {
        gn.kindName = u"ediPartyName"_s;
        gn.nameAssignerPresent = 1;
        gn.nameAssigner = u"\"Urząd\""_s;
        gn.nameAssignerCharset = u"utf8"_s;
        gn.partyName = u" x"_s;
        gn.partyNameCharset = u"utf8"_s;
    });
    add([](CExtDlgGN_DATA& gn) {
        gn.kindName = u"otherName"_s;
        gn.otherNameForm = 2;
        gn.value = u"PESEL & co"_s;
        gn.secondValue = u"<assigner>"_s;
    });
    add([](CExtDlgGN_DATA& gn) {
        gn.kindName = u"otherName"_s;
        gn.otherNameForm = 3;
        gn.value = u"name"_s;
        gn.secondValue = u"1.2.3.4"_s;
        gn.derValue = u"0C0141"_s;
    });
    QString san;
    for (const auto& gn : rules)
        san += GeneralNameRuleXml(gn, 3);
    Read({}, san);
    for (size_t i = 0; i < rules.size(); ++i) {
        auto back = store.GetGeneralName(1, int(i) + 1);
        ASSERT_TRUE(back) << i;
        // The casts limit the comparison to the shared base fields; label and required are checked
        // separately below.
        EXPECT_EQ(static_cast<const GeneralNameFields<CDlgRDN_DATA>&>(*back),
                  static_cast<const GeneralNameFields<CDlgRDN_DATA>&>(rules[i]))
            << i;
        EXPECT_EQ(back->label, rules[i].label);
        EXPECT_EQ(back->required, 1);
    }
}

TEST(XmlEscape, TextsAndAttributes)
{
    EXPECT_EQ(EscapeXmlText(u"a&b<c>\"d\""_s), u"a&amp;b&lt;c&gt;\"d\""_s);
    // The leading blank and tab become references, while the blank between x and y stays as it is.
    EXPECT_EQ(EscapeXmlText(u" \tx y"_s), u"&#32;&#9;x y"_s);
    // A parser turns raw tabs and line breaks in an attribute value into spaces, so they are
    // written as references even in mid-text. Quotes are escaped here but not in element text.
    EXPECT_EQ(EscapeXmlAttribute(u"\"a\"\tb\nc"_s), u"&quot;a&quot;&#9;b&#10;c"_s);
}

} // namespace
