// The value extension editors offscreen: their checks at OK, what they
// write, and a picture of each in Polish and English.
#include "editors/ExtDlgValues.h"
#include "editors/ExtEditors.h"

#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core_test/InputFiles.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "vocabulary/Tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "DialogKit.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Shared fixture of the dialog tests. A test queues its answers in a gui_test::Script, runs an
// editor through RunExtAdd, RunExtModify or DoModal, and calls CheckDone before it looks at the
// result. The queue has to be filled before the editor starts, because the run call returns after
// the dialog has closed.
class ValueDialogs : public ::testing::Test {
protected:
    // gtest calls this once before the first test of the suite, so the tests share one set of
    // loaded tables and one registration of the editors. CreateExtEditor, which finds an editor by
    // its extension name, is used by the key usage and picture tests.
    static void SetUpTestSuite()
    {
        LoadTypeTables();
        RegisterExtensionEditors();
    }
};

TEST_F(ValueDialogs, KeyUsageNeedsOneFlag)
{
    gui_test::Script script;
    // The lambda plays the user while the dialog is open. A message box raised by a click inside
    // it comes up before the click returns, which is why the box is queued below, ahead of
    // RunExtAdd.
    script.Dialog(u"CExtDlgKU"_s, [](QDialog& d) {
        // No flag is ticked yet, so OK must raise the message and leave the dialog open for a
        // second try.
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        Click(d, 5098);
        Click(d, 5099);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.MessageBox(IDOK, u"Brak zaznaczonych opcji."_s, MB_OK | MB_ICONERROR);
    auto editor = CreateExtEditor(u"keyUsage"_s, nullptr);
    auto result = RunExtAdd(*editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->valid);
    // The writer leaves a literal %d in the critical attribute; the value is put in later, when
    // the whole profile is assembled.
    EXPECT_EQ(result->xml, u"\t\t<keyUsage critical=\"%d\">keyCertSign,cRLSign</keyUsage>\n"_s);
    // Flag i counts as bit 1 << i. The two ticked boxes are flags 5 and 6, so 0x20 + 0x40 = 0x60.
    EXPECT_EQ(dynamic_cast<CExtDlgKU_DATA&>(*result->record).GetBits(), 0x60);
}

TEST_F(ValueDialogs, AuthorityKeyIdentifierNeedsOneOption)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgAKI"_s, [](QDialog& d) {
        Click(d, IDOK);
        Click(d, 5116);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.MessageBox(IDOK, u"Conajmniej jedna opcja"_s);
    CExtDlgAKI editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    // One tick writes two names, since issuer and serial number go together. The > and < in the
    // searched text prove that nothing else stands in the element.
    EXPECT_TRUE(result->xml.contains(u">authorityCertIssuer,authorityCertSerialNumber<"_s));
}

TEST_F(ValueDialogs, BasicConstraintsRangeAndLeadingZeros)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgBC"_s, [](QDialog& d) {
        // The length field follows the box 3001: it is locked until the box is ticked.
        auto* edit = Ctrl<QLineEdit>(d, 3002);
        EXPECT_FALSE(edit->isEnabled());
        Click(d, 3001);
        EXPECT_TRUE(edit->isEnabled());
        // 101 is the first value above the allowed 0 to 100, so this OK must be refused.
        QTest::keyClicks(edit, u"101"_s);
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        // Emptied first, so that the second attempt does not depend on what the refused one left
        // in the field or on where the cursor stands.
        edit->clear();
        QTest::keyClicks(edit, u"007"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.MessageBox(IDOK, u"Wartość 101  jest poza dopuszczalnym zakresem od 0 do 100"_s);
    CExtDlgBC editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    // The length is written as the text that was typed. Turning it into a number on the way would
    // give 7 and lose the zeros.
    EXPECT_TRUE(result->xml.contains(u"<pathLenConstraint>007</pathLenConstraint>"_s));
}

TEST_F(ValueDialogs, HoldInstructionKeepsTheCodeNotThePosition)
{
    CExtDlgHIC_DATA stored;
    stored.instruction = 2;
    // The row starts with an empty XML text and its own copy of the record. RunExtModify must
    // replace both, and both are checked after the run.
    CExtension row(u"holdInstructionCode"_s, {}, 2, std::make_unique<CExtDlgHIC_DATA>(stored), true);
    gui_test::Script script;
    script.Dialog(u"CExtDlgHIC"_s, [](QDialog& d) {
        auto* combo = Ctrl<QComboBox>(d, 4901);
        // The stored code 2 must come up as its name, reject, and the choice of callissuer must go
        // back into the record as code 1.
        EXPECT_EQ(combo->currentText(), u"reject"_s);
        combo->setCurrentIndex(1);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgHIC editor(nullptr);
    ASSERT_TRUE(RunExtModify(editor, row));
    script.CheckDone();
    EXPECT_EQ(dynamic_cast<CExtDlgHIC_DATA&>(*row.m_record).instruction, 1);
    EXPECT_EQ(row.m_strXml, u"\t\t<holdInstructionCode critical=\"%d\">callissuer</holdInstructionCode>\n"_s);

    script.Dialog(u"CExtDlgHIC"_s, [](QDialog& d) {
        // A new record has no instruction, so the box starts with no entry chosen (index -1)
        // instead of offering the first one. OK is then refused, and leaving with Rejected makes
        // RunExtAdd return nothing.
        EXPECT_EQ(Ctrl<QComboBox>(d, 4901)->currentIndex(), -1);
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        return QDialog::Rejected;
    });
    script.MessageBox(IDOK, u"Brak wybranej wartości."_s);
    CExtDlgHIC fresh(nullptr);
    EXPECT_FALSE(RunExtAdd(fresh));
    script.CheckDone();
}

TEST_F(ValueDialogs, SubjectKeyIdentifierConvertsAndChecks)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgSKI"_s, [](QDialog& d) {
        auto* method = Ctrl<QComboBox>(d, 21076);
        auto* edit = Ctrl<QPlainTextEdit>(d, 22638);
        EXPECT_FALSE(edit->isEnabled());
        // The method is looked up by its text, so the test does not depend on the order of the
        // list. Choosing it unlocks the value field, while the convert button stays locked as long
        // as that field is empty.
        method->setCurrentIndex(method->findText(u"hex string"_s));
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_FALSE(Ctrl<QToolButton>(d, 22640)->isEnabled());
        edit->setPlainText(u"AB"_s);
        Click(d, 22640);  // already hexadecimal: asked, No
        EXPECT_EQ(edit->toPlainText(), u"AB"_s);
        // The z makes this text not hexadecimal, so it is converted without a question. Characters
        // become their codes, A to 41 and z to 7a, and the line break stays where it was.
        edit->setPlainText(u"A\nz"_s);
        Click(d, 22640);
        EXPECT_EQ(edit->toPlainText(), u"41\n7a"_s);
        // Three hex digits do not make whole bytes, so OK must refuse them.
        edit->setPlainText(u"ABC"_s);
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        // Line breaks are allowed in the field and dropped on writing: 0a1b and 2c become 0a1b2c
        // in the element.
        edit->setPlainText(u"0a1b\n2c"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    // The two boxes are queued in the order in which the clicks raise them: first the question of
    // the convert button, then the refusal at OK.
    script.MessageBox(IDNO, u"Ciąg jest już w postaci HEX"_s, MB_YESNO | MB_ICONQUESTION);
    script.MessageBox(IDOK, u"parzystej liczby"_s);
    CExtDlgSKI editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->valid);
    EXPECT_EQ(result->xml, u"\t\t<subjectKeyIdentifier critical=\"%d\">0a1b2c</subjectKeyIdentifier>\n"_s);
}

TEST_F(ValueDialogs, RawExtensionFromAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"ext.der"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A small valid DER value: 30 03 is a SEQUENCE of three bytes, which hold 02 01 05, the
    // INTEGER 5.
    f.write(QByteArray::fromHex("3003020105"));
    // Closing writes out the buffered bytes. The dialog opens the file by its path, and could
    // otherwise find it still empty.
    f.close();
    gui_test::Script script;
    script.Dialog(u"CExtDlgDER"_s, [](QDialog& d) {
        Ctrl<QLineEdit>(d, 22319)->setText(u"Własne"_s);
        // A single number is not enough for the identifier of a raw extension; it needs at least
        // two parts, as in 5.6.
        QTest::keyClicks(Ctrl<QLineEdit>(d, 22320), u"5"_s);
        Click(d, 22359);
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Ctrl<QLineEdit>(d, 22320)->selectedText(), u"5"_s);  // the refused identifier is selected
        // Typing replaces the selected text, so the field ends as 5.6 and not as 55.6.
        QTest::keyClicks(Ctrl<QLineEdit>(d, 22320), u"5.6"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.OpenFile(path);
    script.MessageBox(IDOK, u"Identyfikator musi"_s);
    CExtDlgDER editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    const auto& der = dynamic_cast<CExtDlgDER_DATA&>(*result->record);
    EXPECT_EQ(der.oid, u"5.6"_s);
    EXPECT_EQ(der.der, u"3003020105"_s);
    EXPECT_EQ(GetLabel(der), u"DER : 5.6"_s);
}

// A named pipe, a folder or a file longer than a value may be is refused
// with its message at once; the value stays as it was.
TEST_F(ValueDialogs, RawExtensionReadsOnlyARegularFileWithinTheBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The helper prepares the inputs in the temporary folder and gets the editor's own size limit,
    // so the test follows that limit when it changes.
    core_test::RefusedInputs refused(dir.path().toStdString(), CExtDlgDER::kMaxFileBytes);
    ASSERT_TRUE(refused.Ok());
    for (const core_test::RefusedInput& input : refused.Inputs()) {
        SCOPED_TRACE(input.kind);
        // A new script for each input, so that an unanswered step is reported under the kind named
        // in the trace and does not leak into the next round.
        gui_test::Script script;
        script.Dialog(u"CExtDlgDER"_s, [](QDialog& d) {
            // A known value placed before the file is chosen. It must still be there after the
            // refusal, neither cleared nor partly overwritten.
            Ctrl<QPlainTextEdit>(d, 21172)->setPlainText(u"0500"_s);
            Click(d, 22359);
            EXPECT_EQ(Ctrl<QPlainTextEdit>(d, 21172)->toPlainText(), u"0500"_s);
            return QDialog::Rejected;
        });
        script.OpenFile(input.path);
        script.MessageBox(IDOK, RegularFileMessage(input.result, input.path), MB_OK | MB_ICONERROR);
        CExtDlgDER editor(nullptr);
        EXPECT_FALSE(RunExtAdd(editor));
        script.CheckDone();
    }
}

TEST_F(ValueDialogs, ExtendedKeyUsageWithAPurposeOfTheUser)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgEKU"_s, [](QDialog& d) {
        auto* list = Ctrl<QListWidget>(d, 3101);
        EXPECT_EQ(list->count(), 7);
        Click(d, IDOK);  // nothing selected
        EXPECT_TRUE(d.isVisible());
        list->item(0)->setSelected(true);
        QTest::keyClicks(Ctrl<QLineEdit>(d, 22767), u"Test"_s);
        // The letter in the identifier must stop the purpose from being added, so the list still
        // has its seven entries after the click.
        QTest::keyClicks(Ctrl<QLineEdit>(d, 22320), u"1.2.x"_s);
        Click(d, 3104);
        EXPECT_EQ(list->count(), 7);
        Ctrl<QLineEdit>(d, 22320)->setText(u"1.2.3"_s);
        Click(d, 3104);
        EXPECT_EQ(list->count(), 8);
        Click(d, 3105);  // two selected: nothing
        EXPECT_EQ(list->count(), 8);
        list->item(7)->setSelected(true);
        // NoUpdate makes row 7 the current one without touching the selection. Rows 0 and 7 have
        // to stay selected, because both are expected in the written text.
        list->setCurrentRow(7, QItemSelectionModel::NoUpdate);
        Click(d, 3102);  // the purpose moves up, still selected
        EXPECT_EQ(list->item(6)->text(), u"Test(1.2.3)"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    // The refusal of the empty selection comes first, then the one for the bad identifier, as the
    // clicks above raise them.
    script.MessageBox(IDOK, u"Brak wybranych wartości."_s);
    script.MessageBox(IDOK, u"Identyfikator musi"_s);
    CExtDlgEKU editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    // The list shows a purpose of the user as Test(1.2.3), while the element holds Test=1.2.3.
    // Built-in purposes are written by name alone.
    EXPECT_EQ(result->xml.toStdString(), "\t\t<extKeyUsage critical=\"%d\">serverAuth,Test=1.2.3</extKeyUsage>\n");
    const auto& eku = dynamic_cast<CExtDlgEKU_DATA&>(*result->record);
    EXPECT_EQ(eku.names.at(6), u"Test(1.2.3)"_s);
    // A stored record shown without the dialog writes the same text.
    CExtDlgEKU shown(nullptr);
    EXPECT_EQ(RunExtShow(shown, eku).xml, result->xml);
}

TEST_F(ValueDialogs, TheNumberBoxWaitsForAChange)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgInputInt"_s, [](QDialog& d) {
        EXPECT_FALSE(Ctrl<QPushButton>(d, IDOK)->isEnabled());
        QTest::keyClicks(Ctrl<QLineEdit>(d, 4501), u"4x2"_s);
        EXPECT_TRUE(Ctrl<QPushButton>(d, IDOK)->isEnabled());
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgInputInt box(nullptr);
    // The starting text has to be set before DoModal. The typed 4 and 2 are added behind the 7 and
    // the x is dropped, which gives 742.
    box.m_strText = u"7"_s;
    EXPECT_EQ(box.DoModal(), QDialog::Accepted);
    EXPECT_EQ(box.m_strText, u"742"_s);
}

TEST_F(ValueDialogs, Pictures)
{
    const char* names[] = {"authorityKeyIdentifier",
                           "basicConstraints",
                           "holdInstructionCode",
                           "keyUsage",
                           "subjectKeyIdentifier",
                           "extKeyUsage",
                           "DER"};
    for (uint16_t lang : {kLangPolish, kLangEnglish}) {
        // The language is set before the editors are created, so that they are built with its
        // texts.
        gui::SetUiLanguage(lang);
        for (const char* name : names) {
            auto editor = CreateExtEditor(QLatin1String(name), nullptr);
            ASSERT_TRUE(editor) << name;
            editor->show();
            // Lets the pending layout and paint events run before the picture is taken.
            QCoreApplication::processEvents();
            gui_test::SaveShot(editor->grab(),
                               (std::string("ext_") + name + (lang == kLangEnglish ? "_en" : "_pl")).c_str());
            editor->reject();
        }
        CExtDlgInputInt box(nullptr);
        box.show();
        gui_test::SaveShot(box.grab(), lang == kLangEnglish ? "ext_number_en" : "ext_number_pl");
    }
    // The language outlives this test. The other tests compare Polish messages, so it must be set
    // back whatever order they run in.
    gui::SetUiLanguage(kLangPolish);
}

}  // namespace
