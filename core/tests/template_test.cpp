/*
 * Tests the filling of text and RTF templates from the pairs to the finished file. CSmartTag
 * stores tag values, escaped for RTF if its flag is set, and exports them to a CStrReplacer, which
 * puts them into text in a single pass. CTextFile reads a Windows-1250 template into lines, has
 * tags and copy numbers replaced in them, and writes or joins the result. Values come from outside
 * the template, so many cases check that they cannot act as placeholders, path parts or RTF
 * commands. The last test runs the whole chain and has unrtf display the output.
 */
#include "TestSupport.h"

#include "core/DynBuff.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "core/TextFile.h"

#include "morva/ua_keyval.h"
#include "testpki/process.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Adds the pairs in the given order and keeps duplicates, which matters because the first pair of
// a tag wins.
void Fill(CStrReplacer& r, const Pairs& pairs)
{
    for (const auto& [tag, value] : pairs)
        r.Add(tag, value);
}

// A file that cannot be opened gives the same empty result as an empty file, so a caller that
// needs content has to check for it.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncating lets tests reuse one file name for several cases, and the size comparison turns a
// short write into a failure.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The form of a random GUID: the third group starts with 4 and the fourth with 8, 9, a or b. The
// pattern has no anchors and would match inside longer text, so the length of 36 is checked
// separately.
const QRegularExpression kGuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));

} // namespace

TEST(StrReplacer, ReplacesInOnePassWithoutRescanningValues)
{
    // Inserted values are skipped by the scan. With ClientName set to Jan $(PIN), the PIN inside
    // the name stays as text while the one written in the template becomes 1234, whichever pair
    // was added first.
    struct Case {
        const char* name;
        Pairs pairs;
        QString text;
        QString result;
    } cases[] = {
        {"no placeholders", {{"$(A)", "1"}, {"$(B)", "2"}}, "plain", "plain"},
        {"a value cannot pull in a later placeholder",
         {{"$(ClientName)", "Jan $(PIN)"}, {"$(PIN)", "1234"}},
         "Name: $(ClientName) PIN: $(PIN)",
         "Name: Jan $(PIN) PIN: 1234"},
        {"nor an earlier one",
         {{"$(PIN)", "1234"}, {"$(ClientName)", "Jan $(PIN)"}},
         "Name: $(ClientName) PIN: $(PIN)",
         "Name: Jan $(PIN) PIN: 1234"},
        {"the first pair of a placeholder wins", {{"$(A)", "1"}, {"$(A)", "2"}}, "$(A)$(A)", "11"},
        {"a value holding its own placeholder", {{"$(A)", "x$(A)"}}, "$(A)-$(A)", "x$(A)-x$(A)"},
        {"case-sensitive", {{"$(Pin)", "1"}}, "$(PIN) $(pin)", "$(PIN) $(pin)"},
        {"an empty placeholder replaces nothing", {{"", "x"}}, "abc", "abc"},
        {"other forms", {{"%d", "20240229"}, {"BIN:<twój ciąg HEX>", "00FF"}}, "%d-BIN:<twój ciąg HEX>", "20240229-00FF"},
        {"unknown placeholders stay", {{"$(A)", "1"}}, "$(B)$(A)$(", "$(B)1$("},
        {"empty text", {{"$(A)", "1"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStrReplacer r;
        Fill(r, c.pairs);
        QString text = c.text;
        // The result counts the pairs held, not the replacements made: the first row returns 2
        // although its text does not change.
        EXPECT_EQ(r.Replace(text), static_cast<int>(c.pairs.size()));
        EXPECT_EQ(text, c.result);
    }
}

TEST(StrReplacer, PathPatternsTakeCleanedValues)
{
    CStrReplacer r;
    Fill(r, {{"$(ClientName)", "../x/y"}, {"$(PIN)", "1234"}});
    QString path = QStringLiteral("out/$(ClientName)_$(PIN).txt");
    r.ReplaceInPath(path);
    // In the value ../x/y the two dots and the slashes turn into underscores, giving __x_y, so a
    // value cannot lead to another folder. The slash that belongs to the pattern itself stays.
    EXPECT_EQ(path, QStringLiteral("out/__x_y_1234.txt"));
}

TEST(StrReplacer, AllTagsListsOnlyWhatTheCallerListedAndNoUnlockSecrets)
{
    CStrReplacer r;
    Fill(r, {{"$(PIN)", "1234"},
             {"$(SOPIN)", "87654321"},
             {"$(ClientName)", "Jan $(AllTags)"},
             {"$(UNLOCKPASS[0])", "ABCDEF"},
             {"$(Cert[0])$(SOPIN[1])", "1111"},
             {"$(PIN)", "9999"},
             {"$(TokenSn)", "42"}});
    // The list deliberately names the unlock secrets as well. They must be left out even when
    // asked for, and a prefix or an index does not hide them: $(Cert[0])$(SOPIN[1]) is dropped
    // too.
    const QStringList listed = {"$(ClientName)", "$(PIN)", "$(SOPIN)", "$(UNLOCKPASS[0])", "$(Cert[0])$(SOPIN[1])"};
    // Pairs appear in the order they were added, not in the order of the list, each ending with a
    // line feed. Both PIN pairs are printed, and the $(AllTags) inside the client's name is not
    // expanded again.
    struct Case {
        QString text;
        QStringList listed;
        QString result;
    } cases[] = {
        {"Kody:\n$(AllTags)--", listed, "Kody:\n$(PIN)=1234\n$(ClientName)=Jan $(AllTags)\n$(PIN)=9999\n--"},
        {"$(AllTags)|$(AllTags)", {"$(TokenSn)"}, "$(TokenSn)=42\n|$(TokenSn)=42\n"},
        {"[$(AllTags)]", {}, "[]"},
        {"no listing", listed, "no listing"},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        r.ReplaceAllTags(text, c.listed);
        EXPECT_EQ(text, c.result) << c.text.toStdString();
    }
}

TEST(StrReplacer, OneGuidPerTextAndANewOneForTheNext)
{
    CStrReplacer r;
    // Both places in one text get the same GUID, so a template can refer to it twice. No pair has
    // to be added for this tag, and its case must match, as the third text shows.
    QString a = QStringLiteral("$(GUID)/$(GUID)");
    QString b = QStringLiteral("$(GUID)");
    QString none = QStringLiteral("$(Guid)");
    r.ReplaceGuid(a);
    r.ReplaceGuid(b);
    r.ReplaceGuid(none);
    const QStringList parts = a.split(u'/');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(kGuid.match(parts[0]).hasMatch()) << a.toStdString();
    EXPECT_EQ(parts[0].size(), 36);
    EXPECT_EQ(parts[0], parts[1]);
    EXPECT_TRUE(kGuid.match(b).hasMatch());
    EXPECT_NE(b, parts[0]);
    EXPECT_EQ(none, QStringLiteral("$(Guid)"));
}

TEST(StrReplacer, KeyValueListHoldsTheCurrentPairsInUtf8)
{
    CStrReplacer r;
    Fill(r, {{"$(ClientName)", "Zażółć"}, {"$(PIN)", "1234"}});
    ua_keyval_t* list = r.GetKeyValueList();
    ASSERT_NE(list, nullptr);
    r.Add(QStringLiteral("$(Later)"), QStringLiteral("x"));
    EXPECT_EQ(ua_keyval_size(list), 2);  // not refilled until asked again
    // The second request refills the list in place and returns the same pointer, so a caller that
    // kept the earlier pointer now sees three entries instead of two.
    EXPECT_EQ(r.GetKeyValueList(), list);
    ASSERT_EQ(ua_keyval_size(list), 3);
    EXPECT_STREQ(ua_keyval_key_at(list, 0), "$(ClientName)");
    EXPECT_EQ(QString::fromUtf8(ua_keyval_value_at(list, 0)), QStringLiteral("Zażółć"));
    EXPECT_STREQ(ua_keyval_value_at(list, 2), "x");
    r.RemoveAll();
    EXPECT_EQ(r.GetCount(), 0);
    // After RemoveAll the list has to be requested again to become empty; it is still a valid
    // list, not null.
    EXPECT_EQ(ua_keyval_size(r.GetKeyValueList()), 0);
}

TEST(SmartTag, EscapesForRtfEveryCharacterThatCouldBreakOrInjectIt)
{
    // Letters in Windows-1250 become byte escapes, and others become a decimal number with ? as
    // the fallback for old readers. That number is a signed 16-bit value in RTF, so U+AC00, which
    // is 44032, is written as 44032 - 65536 = -21504.
    struct Case {
        const char16_t* value;
        const char* escaped;
    } cases[] = {
        {u"Zażółć gęślą jaźń", "Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1"},
        {u"{\\rtf1 evil}", "\\{\\\\rtf1 evil\\}"},
        {u"Ж€", "\\u1046?\\'80"},
        {u"\uAC00", "\\u-21504?"},
        {u"plain ASCII 123", "plain ASCII 123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeRtf(QStringView(c.value)), QString::fromLatin1(c.escaped)) << c.escaped;

    // Every Polish letter becomes the escape of its Windows-1250 byte as iconv gives it.
    const QString letters = QStringLiteral("ąĄęĘśŚżŻźŹćĆóÓłŁńŃ");
    const QByteArray bytes = Iconv("UTF-8", "CP1250", letters.toUtf8());
    // Holds only if each letter takes exactly one byte, which lets the loop below pair letter i
    // with byte i.
    ASSERT_EQ(bytes.size(), letters.size());
    for (qsizetype i = 0; i < letters.size(); ++i)
        EXPECT_EQ(EscapeRtf(letters.mid(i, 1)), QStringLiteral("\\'") + QString::fromLatin1(bytes.mid(i, 1).toHex()));
}

TEST(SmartTag, FirstValueWinsAndEscapingFollowsTheFlag)
{
    CSmartTag store;
    EXPECT_TRUE(store.SetTag(QStringLiteral("$(PIN)"), QStringLiteral("1234")));
    EXPECT_FALSE(store.SetTag(QStringLiteral("$(PIN)"), QStringLiteral("9999")));
    // The name is put together at run time, so it lies at another address than the first one; tags
    // are compared by their text.
    EXPECT_FALSE(store.SetTagOwned(QStringLiteral("$(P") + QStringLiteral("IN)"), QStringLiteral("8888")));
    EXPECT_TRUE(store.SetTag(QStringLiteral("$(City)"), QStringLiteral("Łódź")));
    // The flag acts when a tag is set and does not touch tags already stored, so City stays
    // escaped while Plain keeps its letters and braces.
    store.SetRtfEscape(false);
    EXPECT_TRUE(store.SetTag(QStringLiteral("$(Plain)"), QStringLiteral("Łódź {x}")));

    std::map<QString, QString> seen;
    store.ResetIterator();
    // The map refuses a second entry with the same name, so a tag listed twice would fail here
    // instead of being merged unseen.
    while (const CSmartTag::Tag* t = store.GetNextTag())
        EXPECT_TRUE(seen.emplace(t->name, t->value).second);
    // At the end the iterator keeps returning null and does not start over; a new round needs
    // ResetIterator.
    EXPECT_EQ(store.GetNextTag(), nullptr);
    const std::map<QString, QString> want = {{"$(PIN)", "1234"}, {"$(City)", "\\'a3\\'f3d\\'9f"}, {"$(Plain)", "Łódź {x}"}};
    EXPECT_EQ(seen, want);

    store.RemoveAll();
    EXPECT_FALSE(store.GetRtfEscape());  // the flag survives
    EXPECT_EQ(store.GetNextTag(), nullptr);
    store.ResetIterator();
    EXPECT_EQ(store.GetNextTag(), nullptr);
}

TEST(SmartTag, CopyNeverEscapesTwiceAndExportsWithPrefixes)
{
    CSmartTag rtf;
    // A new store escapes by default, so what is copied from here is already in RTF form.
    rtf.SetTag(QStringLiteral("$(Name)"), QStringLiteral("Żaneta {\\}"));
    struct Case {
        bool escape;
        QString name;
    } cases[] = {
        {true, QStringLiteral("\\'afaneta \\{\\\\\\}")},
        {false, QStringLiteral("Żaneta {\\}")},
    };
    for (const Case& c : cases) {
        CSmartTag target;
        // The target's flag decides the form of a copied value. With the flag off the plain text
        // comes back, and with it on the backslashes are not escaped a second time.
        target.SetRtfEscape(c.escape);
        target.SetTag(QStringLiteral("$(Kept)"), QStringLiteral("mine"));
        CSmartTag other;
        other.SetTag(QStringLiteral("$(Kept)"), QStringLiteral("theirs"));
        // A tag the target already has keeps its value, so Kept stays mine, yet the copy still
        // counts as successful.
        EXPECT_TRUE(target.CopyFrom(rtf));
        EXPECT_TRUE(target.CopyFrom(other));
        CStrReplacer r;
        // The prefix goes in front of each name, making $(Cert[1])$(Name). Both exports fill the
        // same replacer and do not collide, since the full names differ.
        EXPECT_TRUE(target.ExportToPrefixed(QStringLiteral("$(Cert[1])"), r));
        EXPECT_TRUE(target.ExportTo(r));
        QString text = QStringLiteral("$(Name)|$(Cert[1])$(Name)|$(Kept)|$(Cert[1])$(Kept)");
        r.Replace(text);
        EXPECT_EQ(text, c.name + u'|' + c.name + QStringLiteral("|mine|mine")) << c.escape;
    }
}

TEST(SmartTag, TokenValidityInTwoForms)
{
    CSmartTag store;
    // Days and months are padded to two digits: 5 March 2024 gives 05.03.2024 and, in the MR form,
    // 03/2024.
    store.SetTokenValidityTags(QDate(2024, 3, 5), QDate(2027, 11, 9));
    CStrReplacer r;
    store.ExportTo(r);
    QString text = QStringLiteral("$(TokenValidFrom) $(TokenValidTo) $(TokenValidFromMR) $(TokenValidToMR)");
    r.Replace(text);
    EXPECT_EQ(text, QStringLiteral("05.03.2024 09.11.2027 03/2024 11/2027"));
}

class TextFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(TextFileTest, ReadsLinesAndJoinsThemWithLineFeeds)
{
    // Reading folds a carriage return and line feed into one line feed and keeps it in the line,
    // while a lone carriage return is ordinary text. Join adds another line feed after every line
    // and one zero byte at the end, so the second row takes 3 + 3 + 5 + 1 = 12 bytes. The lengths
    // are explicit because a plain literal would stop at the zero.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
        QByteArray joined;
    } cases[] = {
        {"empty", "", {}, QByteArray(1, '\0')},
        {"crlf and no last feed", "a\r\nb\nlast", {"a\n", "b\n", "last"}, QByteArray("a\n\nb\n\nlast\n\0", 12)},
        {"Windows-1250", "Za\xbf\xf3\xb3\xe6\r\n", {"Zażółć\n"}, QByteArray("Za\xbf\xf3\xb3\xe6\n\n\0", 9)},
        {"lone carriage return", "a\rb\n", {"a\rb\n"}, QByteArray("a\rb\n\n\0", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(Path("in.txt"), c.bytes));
        CTextFile file;
        EXPECT_EQ(file.Read(Path("in.txt")), c.lines.size());
        EXPECT_EQ(file.GetLines(), c.lines);
        CDynBuff joined;
        ASSERT_TRUE(file.Join(joined));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(joined.GetBytes()), joined.GetSize()), c.joined);
    }
}

TEST_F(TextFileTest, LongLinesAreReadInPiecesAndMissingFilesKeepTheLines)
{
    ASSERT_TRUE(WriteAll(Path("long.txt"), QByteArray(5000, 'x') + "\n"));
    CTextFile file;
    ASSERT_EQ(file.Read(Path("long.txt")), 3);
    // A line is cut after 2047 characters: 5000 is 2047 + 2047 + 906, and the last piece keeps the
    // line feed. A tag that crosses such a cut is not found, as replacement works within one line.
    EXPECT_EQ(file.GetLines()[0], QString(2047, u'x'));
    EXPECT_EQ(file.GetLines()[1], QString(2047, u'x'));
    EXPECT_EQ(file.GetLines()[2], QString(906, u'x') + u'\n');

    // A failed read returns 0 but leaves the earlier lines in place, so the return value is the
    // only sign that they are old.
    EXPECT_EQ(file.Read(Path("missing.txt")), 0);
    EXPECT_EQ(file.GetLines().size(), 3);
    EXPECT_EQ(file.Write(dir.filePath(QStringLiteral("no/such/folder.txt"))), 0);
    // Loading from memory also needs a path that can be written; without one it fails although the
    // bytes are at hand.
    EXPECT_EQ(file.LoadFromBuffer("x\ny", 3, dir.filePath(QStringLiteral("no/such/folder.txt"))), 0);
    EXPECT_EQ(file.LoadFromBuffer("x\ny", 3, Path("server.txt")), 2);
    EXPECT_EQ(file.GetLines(), QStringList({"x\n", "y"}));
}

TEST_F(TextFileTest, WriteAndJoinEncodeAsIconvDoes)
{
    const QString text = QStringLiteral("Zażółć gęślą jaźń\nŻÓŁTY ŹREBIĘ\n");
    ASSERT_TRUE(WriteAll(Path("in.txt"), Iconv("UTF-8", "CP1250", text.toUtf8())));
    CTextFile file;
    ASSERT_EQ(file.Read(Path("in.txt")), 2);
    ASSERT_EQ(file.Write(Path("out.txt")), 2);
    QString crlf = text;
    // Lines end in a plain line feed in memory and get the carriage return back when written, so
    // the file differs from the text by one byte per line.
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(ReadAll(Path("out.txt")), Iconv("UTF-8", "CP1250", crlf.toUtf8()));

    // A value beyond the code page becomes "?", never a corrupted byte.
    file.ReplaceInLines(QStringLiteral("ŹREBIĘ"), QStringLiteral("Жук"));
    CDynBuff joined;
    ASSERT_TRUE(file.Join(joined));
    // Each of the three Cyrillic letters gives one question mark. The doubled line feeds come from
    // Join, and its closing zero is appended separately.
    QByteArray expected = Iconv("UTF-8", "CP1250", QStringLiteral("Zażółć gęślą jaźń\n\nŻÓŁTY ???\n\n").toUtf8());
    expected += '\0';
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(joined.GetBytes()), joined.GetSize()), expected);
}

TEST_F(TextFileTest, CopiesAreNumberedInPlace)
{
    ASSERT_TRUE(WriteAll(Path("t.txt"), "$(DocID) kopia $(CopyNum) z $(CopyAll)\ndruga $(CopyNum)\n"));
    CTextFile file;
    ASSERT_EQ(file.Read(Path("t.txt")), 2);
    // The steps run in order on the same lines. The placeholder is gone after the first call, so
    // later calls must find the earlier number by its remembered place and length: going from 9 to
    // 10 makes it longer.
    struct Step {
        int copy, copies;
        const char* docId;  // replaced before this copy, when given
        const char* first;
    } steps[] = {
        {1, 12, nullptr, "$(DocID) kopia 1 z 12\n"},
        {2, 12, "12345", "12345 kopia 2 z 12\n"},  // the number's place follows the replacement
        {9, 12, nullptr, "12345 kopia 9 z 12\n"},
        {10, 12, nullptr, "12345 kopia 10 z 12\n"},
        {11, 12, nullptr, "12345 kopia 11 z 12\n"},
    };
    for (const Step& s : steps) {
        if (s.docId) {
            // Replacing the eight characters of $(DocID) with five moves the number three places
            // to the left, and the remembered place has to move with it.
            EXPECT_TRUE(file.ReplaceInLines(QStringLiteral("$(DocID)"), QString::fromLatin1(s.docId)));
        }
        EXPECT_TRUE(file.SetCopyNumber(s.copy, s.copies));
        EXPECT_EQ(file.GetLines()[0], QString::fromLatin1(s.first));
        // The copy number goes into the first $(CopyNum) of the file; a second one stays as it is.
        EXPECT_EQ(file.GetLines()[1], QStringLiteral("druga $(CopyNum)\n"));
    }

    ASSERT_TRUE(WriteAll(Path("n.txt"), "bez numeru $(CopyAll)\n"));
    ASSERT_EQ(file.Read(Path("n.txt")), 1);
    // Reading a new file drops the place remembered from the old one. With no number to set the
    // result is false, although $(CopyAll) has still been replaced by 3.
    EXPECT_FALSE(file.SetCopyNumber(1, 3));
    EXPECT_EQ(file.GetLines()[0], QStringLiteral("bez numeru 3\n"));
}

TEST_F(TextFileTest, TagsAreReplacedInOnePassPerLine)
{
    // The last tag is broken by a line feed, so neither of its two lines contains it whole and
    // both stay as they are.
    ASSERT_TRUE(WriteAll(Path("t.txt"), "Dla $(ClientName): $(PIN) $(Unknown) $(Cert[0])$(Serial)\n$(PI\nN)\n"));
    CTextFile file;
    ASSERT_EQ(file.Read(Path("t.txt")), 3);
    CSmartTag store;
    store.SetTag(QStringLiteral("$(ClientName)"), QStringLiteral("Jan $(PIN)"));
    store.SetTag(QStringLiteral("$(PIN)"), QStringLiteral("1234"));
    CSmartTag cert;
    cert.SetTag(QStringLiteral("$(Serial)"), QStringLiteral("0A1B"));
    // The PIN brought in by the client's name is left alone within this one pass. A second pass
    // with the same store would replace it, so each store should be applied once.
    EXPECT_TRUE(file.ReplaceTags(store));
    EXPECT_TRUE(file.ReplaceTagsPrefixed(cert, QStringLiteral("$(Cert[0])")));
    EXPECT_EQ(file.GetLines(), QStringList({"Dla Jan $(PIN): 1234 $(Unknown) 0A1B\n", "$(PI\n", "N)\n"}));
    // An empty search text and one that is not found both give false and change nothing.
    EXPECT_FALSE(file.ReplaceInLines(QString(), QStringLiteral("x")));
    EXPECT_FALSE(file.ReplaceInLines(QStringLiteral("$(Missing)"), QStringLiteral("x")));
}

namespace {

// The text unrtf shows for an RTF file, with every non-ASCII character as the
// character it decoded (its text output writes them as numeric references
// under this configuration).
QString UnrtfText(const QString& rtfPath, const QString& configDir)
{
    std::string out, err;
    // A failure is recorded without leaving the function, because gtest's ASSERT macros return
    // nothing and cannot be used where a QString is returned.
    EXPECT_EQ(testpki::Run({"unrtf", "-P", configDir.toStdString(), "--text", rtfPath.toStdString()}, &out, &err), 0)
        << err;
    QString text = QString::fromUtf8(QByteArray::fromStdString(out));
    static const QRegularExpression kRef(QStringLiteral("&#(\\d+);"));
    QString decoded;
    qsizetype last = 0;
    // Copies the text between the references unchanged and puts the character in place of each
    // one: a&#380;b becomes ażb. The position last marks the end of the previous reference, and
    // whatever follows the final one is added on return.
    for (auto it = kRef.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += text.mid(last, m.capturedStart() - last);
        decoded += QString::fromUcs4(std::u32string(1, m.captured(1).toUInt()).c_str(), 1);
        last = m.capturedEnd();
    }
    return decoded + text.mid(last);
}

} // namespace

TEST_F(TextFileTest, FilledRtfTemplateShowsTheLettersAndBracesInUnrtf)
{
    // unrtf's text output with Unicode characters written as numeric references.
    QByteArray config = ReadAll(QStringLiteral("/usr/share/unrtf/text.conf"));
    // The test extends the configuration installed with unrtf, so it stops here if that file is
    // absent or empty.
    ASSERT_FALSE(config.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("unrtf")));
    // The setting is added to a copy in the test's own folder, which is later passed to unrtf, so
    // the installed configuration is not changed.
    ASSERT_TRUE(WriteAll(Path("unrtf/text.conf"), config + "\nunisymbol_print\n\t&#%;\n"));

    // The city stands inside a group of its own, so an unescaped closing brace in the value would
    // end that group early and spoil the rest of the document.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\n"
                           "\\f0 Subskrybent: $(ClientName)\\par\n"
                           "Miasto: {\\b $(City)}\\par\n"
                           "Kopia $(CopyNum) z $(CopyAll)\\par\n"
                           "}\n";
    ASSERT_TRUE(WriteAll(Path("template.rtf"), rtf));
    const QString name = QStringLiteral("Zażółć {gęślą} jaźń \\ ĄĘŚŹŻĆŃÓŁ");
    // Begins by closing a group and then holds braces and commands; all of it has to appear as
    // readable text. It also mixes a letter outside the code page with one that is in it.
    const QString city = QStringLiteral("}{\\rtf1 Ж €}\\par{");

    CTextFile file;
    ASSERT_EQ(file.Read(Path("template.rtf")), 5);
    CSmartTag store;
    store.SetTag(QStringLiteral("$(ClientName)"), name);
    store.SetTag(QStringLiteral("$(City)"), city);
    file.ReplaceTags(store);
    ASSERT_TRUE(file.SetCopyNumber(1, 2));
    ASSERT_EQ(file.Write(Path("filled.rtf")), 5);
    CDynBuff joined;
    ASSERT_TRUE(file.Join(joined));
    // Leaves out the zero byte that Join puts at the end. Its extra line feeds do no harm, because
    // RTF ignores raw line breaks.
    ASSERT_TRUE(WriteAll(Path("joined.rtf"), QByteArray(reinterpret_cast<const char*>(joined.GetBytes()), joined.GetSize() - 1)));

    // Both ways of producing output have to show the same text, with every value exactly as it was
    // before escaping.
    for (const char* output : {"filled.rtf", "joined.rtf"}) {
        SCOPED_TRACE(output);
        const QString shown = UnrtfText(Path(output), Path("unrtf"));
        EXPECT_TRUE(shown.contains(QStringLiteral("Subskrybent: ") + name)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Miasto: ") + city)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Kopia 1 z 2"))) << shown.toStdString();
    }
}
