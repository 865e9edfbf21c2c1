// The run's code prompts: a new PIN or SO-PIN is typed twice in the token
// PIN prompt, which says which of the two it asks for.
#include "personalization/CodePrompts.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "resources/string_ids.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Types the code and presses OK (a null code cancels); notes the caption
// and the group text the prompt showed.
std::function<int(QDialog&)> Type(const QString& code, QStringList& seen, std::string shot = {})
{
    // The code and the shot name are copied because the lambda runs later, when the prompt opens.
    // The list is held by reference and must outlive the script's dialogs.
    return [code, &seen, shot](QDialog& d) {
        // Noted before the cancel check, so a cancelled prompt counts in the list too.
        seen << d.windowTitle() + u" / "_s + gui::ctrl<QGroupBox>(&d, 23249)->title();
        if (!shot.empty())
            gui_test::SaveShot(d.grab(), shot.c_str());
        // Tests for null, not empty: an empty but non-null code would be typed and confirmed.
        if (code.isNull())
            return int(QDialog::Rejected);
        gui::ctrl<QLineEdit>(&d, 23248)->setText(code);
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
        // mouseClick delivers the click before it returns, so the result already reflects what OK
        // did.
        return d.result();
    };
}

} // namespace

TEST(CodePrompts, ANewCodeIsTypedTwiceUntilBothAgree)
{
    struct Case {
        const char* name;
        bool soPin;
        QStringList typed; // in pairs; a null entry cancels
        QString code;
    } cases[] = {
        {"PIN at once", false, {u"1234"_s, u"1234"_s}, u"1234"_s},
        {"SO-PIN after a mismatch", true, {u"87654321"_s, u"87654320"_s, u"11223344"_s, u"11223344"_s}, u"11223344"_s},
        {"cancelled first", false, {QString()}, QString()},
        {"cancelled repeat", true, {u"11223344"_s, QString()}, QString()},
    };
    // A fresh script and list for each case keep the prompts of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kind = c.soPin ? u"SO-PIN"_s : u"PIN"_s;
        gui_test::Script script;
        QStringList seen;
        // All answers are queued before the call that opens the prompts. An error box follows a
        // pair that differs: in the second case 87654320 at index 1 differs from 87654321 at index
        // 0, so a box is queued, while indexes 2 and 3 agree and add none. A cancelled repeat adds
        // none either.
        for (qsizetype i = 0; i < c.typed.size(); ++i) {
            script.Dialog(u"CDlgInputTokenPin"_s, Type(c.typed[i], seen));
            if (i % 2 == 1 && !c.typed[i].isNull() && c.typed[i] != c.typed[i - 1])
                script.MessageBox(IDOK, u"Drugi raz wpisany %1 różni się od pierwszego"_s.arg(kind),
                                  MB_OK | MB_ICONERROR);
        }
        // A cancelled case expects a null string, which QString compares equal to an empty one.
        EXPECT_EQ(personalization::AskNewCodeTwice(nullptr, c.soPin), c.code);
        script.CheckDone();
        const QString caption = GetResString(c.soPin ? IDS_TAG_SOPIN : IDS_TAG_PIN) + u" / "_s;
        // Must hold before the loop below, which picks the expected wording by index.
        ASSERT_EQ(seen.size(), c.typed.size());
        // Even prompts ask for the code, odd ones for its repeat; after a mismatch the third
        // prompt, index 2, is back to the first wording.
        for (qsizetype i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], caption + (i % 2 ? u"Wpisz nowy %1 jeszcze raz"_s : u"Wpisz nowy %1"_s).arg(kind));
    }
}

TEST(CodePrompts, TheNewCodePromptInBothLanguages)
{
    // The first prompt is answered and the repeat cancelled, so both get a picture in each
    // language and the call returns no code.
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        const std::string suffix = language == kLangPolish ? "pl" : "en";
        gui_test::Script script;
        QStringList seen;
        script.Dialog(u"CDlgInputTokenPin"_s, Type(u"11223344"_s, seen, "pers-new-so-pin-" + suffix));
        script.Dialog(u"CDlgInputTokenPin"_s, Type(QString(), seen, "pers-new-so-pin-again-" + suffix));
        EXPECT_TRUE(personalization::AskNewCodeTwice(nullptr, true).isEmpty());
        script.CheckDone();
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[1], language == kLangPolish ? u"SO-PIN dla tokenu / Wpisz nowy SO-PIN jeszcze raz"_s
                                                   : u"Token SO-PIN / Enter the new SO-PIN again"_s);
    }
    // The language outlasts the test, and the other test here compares Polish texts.
    gui::SetUiLanguage(kLangPolish);
}
