// A new number generator: the form's checks in order with their messages
// and focus, the generator stored as entered, Enter acting on the field
// being edited, and the number list's command.
#include "AdminSession.h"

#include "policies/Commands.h"
#include "policies/DlgNewNumber.h"
#include "policies/ElementMapCommands.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "gui/Controls.h"
#include "gui_test/Shots.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace {

// Control ids of the form, passed to gui::ctrl to find the widgets. They follow no numeric order,
// so each must be matched to its control by hand when the form changes.
constexpr int kName = 29223, kDescription = 29224, kFormat = 29229, kMinimum = 11410, kMaximum = 29226, kStart = 11412,
              kCheckName = 29225, kOk = 29228;

// Callers use the result without a null check, so the id must belong to a line edit of the dialog.
QLineEdit* Edit(QWidget* d, int id)
{
    return gui::ctrl<QLineEdit>(d, id);
}

// The stored generator's properties by their column names; empty when none has the name.
std::map<QString, QString> StoredNumber(CRovDoc& doc, const QString& name)
{
    const BrixHandles h = doc.GetHandles();
    // Ids are probed one by one from 1 to 49, so a generator stored under 50 or higher would count
    // as not found.
    for (int id = 1; id < 50; ++id) {
        int status = 0;
        // A fresh buffer for each id keeps the text of one generator from being read as that of
        // the next.
        CDynBuff text;
        // A nonzero result skips only this id. A gap in the numbering, or an id that can't be
        // read, therefore doesn't end the search.
        if (brix_NumberInfo(h.connection, h.userContext, h.sessionContext, id, &status,
                            reinterpret_cast<char16_t**>(text.GetDataRef()))
            != 0)
            continue;
        std::map<QString, QString> values;
        // Records are separated by 0x1E, and a record's column name and value by 0x1F. Nazwa,
        // 0x1F, Karty, 0x1E, Minimum, 0x1F, 1 gives two entries. A piece that doesn't split into
        // exactly two parts, such as the empty one after a closing separator, is dropped.
        for (const QString& record : ListTextView(text).toString().split(QChar(0x1E))) {
            const QStringList pair = record.split(QChar(0x1F));
            if (pair.size() == 2)
                values[pair[0]] = pair[1];
        }
        // Indexing adds an empty Nazwa when the column is missing, so such a generator matches
        // only a search for an empty name.
        if (values[u"Nazwa"_s] == name) {
            // The status arrives beside the text, not in it. It joins the map under its own key so
            // that callers can compare it like a column.
            values[u"status"_s] = QString::number(status);
            return values;
        }
    }
    return {};
}

}  // namespace

class NewNumber : public policies_test::AdminSessionTest {};

// Each row is refused by one check, and the form must name that check's message and put the focus
// on its field.
TEST_F(NewNumber, FormChecksInOrder)
{
    // The first two rows leave later fields wrong too, so their messages prove the order of the
    // checks. In 12abc, reading only the leading 12 would give a valid 12 to 100 with start 20, so
    // the whole text must be a number. The long start exceeds 18446744073709551615, the largest
    // unsigned 64-bit value. Starts of 11 against a maximum of 10 and -6 against a minimum of -5
    // miss by one, and the latter shows that negative numbers are accepted.
    const struct Case {
        const char* what;
        const char16_t *name, *format, *minimum, *maximum, *start;
        uint32_t message;
        int focus;
    } cases[] = {
        {"no name", u"", u"", u"x", u"0", u"0", IDS_NUMBER_NO_NAME, kName},
        {"no format", u"Karty", u"", u"x", u"0", u"0", IDS_NUMBER_NO_FORMAT, kFormat},
        {"a minimum of letters", u"Karty", u"K$(number)", u"abc", u"10", u"1", IDS_NUMBER_NOT_A_NUMBER, kMinimum},
        {"digits followed by letters", u"Karty", u"K$(number)", u"12abc", u"100", u"20", IDS_NUMBER_NOT_A_NUMBER,
         kMinimum},
        {"an empty maximum", u"Karty", u"K$(number)", u"1", u"", u"1", IDS_NUMBER_NOT_A_NUMBER, kMaximum},
        {"a start beyond 64 bits", u"Karty", u"K$(number)", u"1", u"10", u"99999999999999999999",
         IDS_NUMBER_NOT_A_NUMBER, kStart},
        {"a maximum below the minimum", u"Karty", u"K$(number)", u"10", u"5", u"7", IDS_NUMBER_OUT_OF_RANGE, kMaximum},
        {"a start above the maximum", u"Karty", u"K$(number)", u"1", u"10", u"11", IDS_NUMBER_OUT_OF_RANGE, kStart},
        {"a start below the minimum", u"Karty", u"K$(number)", u"-5", u"10", u"-6", IDS_NUMBER_OUT_OF_RANGE, kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each row keeps the text and focus left by the previous refusal out of
        // the result.
        CDlgNewNumber dlg(doc.get(), nullptr, -1);
        dlg.show();
        QCoreApplication::processEvents();
        Edit(&dlg, kName)->setText(QString::fromUtf16(c.name));
        Edit(&dlg, kFormat)->setText(QString::fromUtf16(c.format));
        Edit(&dlg, kMinimum)->setText(QString::fromUtf16(c.minimum));
        Edit(&dlg, kMaximum)->setText(QString::fromUtf16(c.maximum));
        Edit(&dlg, kStart)->setText(QString::fromUtf16(c.start));
        // The answer is queued before the click because the message box opens and closes inside
        // it.
        script.MessageBox(IDOK, GetResString(c.message), MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&dlg, kOk)->click();
        script.CheckDone();
        EXPECT_TRUE(dlg.isVisible());
        // The dialog's own focusWidget() names the child last given the focus, even if the window
        // system hasn't made the window active.
        EXPECT_EQ(dlg.focusWidget(), gui::ctrl<QWidget>(&dlg, c.focus));
    }
    // Nothing was sent.
    EXPECT_TRUE(StoredNumber(*doc, u"Karty"_s).empty());
}

TEST_F(NewNumber, StoredAsEntered)
{
    // The Polish letters must survive the way to the server and back, as both the lookup and the
    // comparison use the exact name.
    const QString name = u"Numer karty łódzkiej"_s;
    {
        CDlgNewNumber dlg(doc.get(), nullptr, -1);
        dlg.show();
        QCoreApplication::processEvents();
        // With an empty name there is nothing to ask the server about; the button comes on once a
        // name is set.
        EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, kCheckName)->isEnabled());
        EXPECT_EQ(Edit(&dlg, kMaximum)->text(), u"99999"_s);
        Edit(&dlg, kName)->setText(name);
        EXPECT_TRUE(gui::ctrl<QPushButton>(&dlg, kCheckName)->isEnabled());
        Edit(&dlg, kDescription)->setText(u"Karty & legitymacje"_s);
        Edit(&dlg, kFormat)->setText(u"KART/$(number)"_s);
        // The numbers are entered in forms that must be normalised: the leading space and the plus
        // sign are gone in the stored values. 5000000000 doesn't fit in 32 bits and 4000000000
        // doesn't fit in a signed 32-bit number, so a narrower type on the way would change them.
        Edit(&dlg, kMinimum)->setText(u" 100"_s);
        Edit(&dlg, kMaximum)->setText(u"5000000000"_s);
        Edit(&dlg, kStart)->setText(u"+4000000000"_s);
        // This box is expected back as Zawijanie = Tak, and the radio button after it as Zerowanie
        // = Co miesiąc.
        gui::ctrl<QCheckBox>(&dlg, 29010)->setChecked(true);
        gui::ctrl<QRadioButton>(&dlg, 29012)->setChecked(true);
        gui_test::SaveShot(dlg.grab(), "new_number_pl");
        script.MessageBox(IDOK, FormatRes(IDS_NUMBER_CREATED, name), MB_OK | MB_ICONINFORMATION);
        gui::ctrl<QPushButton>(&dlg, kOk)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    const auto stored = StoredNumber(*doc, name);
    ASSERT_FALSE(stored.empty());
    const std::map<QString, QString> expected = {
        {u"Nazwa"_s, name},         {u"Opis"_s, u"Karty & legitymacje"_s}, {u"Format"_s, u"KART/$(number)"_s},
        {u"Minimum"_s, u"100"_s},   {u"Maksimum"_s, u"5000000000"_s},      {u"Następna wartość"_s, u"4000000000"_s},
        {u"Zawijanie"_s, u"Tak"_s}, {u"Zerowanie"_s, u"Co miesiąc"_s},     {u"status"_s, u"131"_s},
    };
    // at() throws on a missing column, which fails the test instead of comparing with an empty
    // value.
    for (const auto& [column, value] : expected)
        EXPECT_EQ(stored.at(column), value) << column.toStdString();

    // A second generator of the name is refused, and the server says why.
    CDlgNewNumber again(doc.get(), nullptr, -1);
    again.show();
    QCoreApplication::processEvents();
    Edit(&again, kName)->setText(name);
    // The format is filled only to get past the form's own checks, so that the refusal comes from
    // the server. The numbers keep a new form's defaults.
    Edit(&again, kFormat)->setText(u"X"_s);
    script.MessageBox(IDOK, FormatRes(IDS_NUMBER_NAME_EXISTS, name), MB_OK | MB_ICONWARNING);
    gui::ctrl<QPushButton>(&again, kOk)->click();
    EXPECT_TRUE(again.isVisible());
}

TEST_F(NewNumber, EnterActsOnTheFieldBeingEdited)
{
    CDlgNewNumber dlg(doc.get(), nullptr, -1);
    dlg.show();
    // Focus set in an inactive window is only remembered, so the window is activated before the
    // keys are sent.
    dlg.activateWindow();
    QCoreApplication::processEvents();
    QLineEdit* name = Edit(&dlg, kName);
    name->setFocus();
    // Typed keys emit textEdited as a user's do, which setText would not.
    QTest::keyClicks(name, u"Nowy numer"_s);
    // Enter in the name asks the server about the name.
    script.MessageBox(IDOK, FormatRes(IDS_NUMBER_NAME_FREE, u"Nowy numer"_s), MB_OK | MB_ICONINFORMATION);
    QTest::keyClick(name, Qt::Key_Return);
    script.CheckDone();
    // Enter in the description does nothing.
    QLineEdit* description = Edit(&dlg, kDescription);
    // No answer is queued for this key press, so neither a name check nor a creation is expected
    // here.
    description->setFocus();
    QTest::keyClick(description, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    // Enter elsewhere creates: here the format is missing.
    QLineEdit* format = Edit(&dlg, kFormat);
    format->setFocus();
    script.MessageBox(IDOK, GetResString(IDS_NUMBER_NO_FORMAT), MB_OK | MB_ICONERROR);
    QTest::keyClick(format, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    // Cancel after a change asks first.
    script.MessageBox(IDNO, GetResString(IDS_CANCEL_CHANGED_QUESTION));
    // The queued IDNO declines to leave, so the form must stay open.
    gui::ctrl<QPushButton>(&dlg, 2)->click();
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(NewNumber, InEnglish)
{
    // The language is switched before the dialog is built, so that the form is made in English
    // from the start.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    CDlgNewNumber dlg(doc.get(), nullptr, -1);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gui::ctrl<QCheckBox>(&dlg, 29010)->text(), u"Wrap around"_s);
    gui_test::SaveShot(dlg.grab(), "new_number_en");
}

TEST_F(NewNumber, CommandRunsFromTheNumberList)
{
    // The policies' commands are registered before the list's command object is made and asked
    // about them.
    RegisterCommands();
    lists::CFormListBase view(doc.get(), true);
    view.resize(1000, 500);
    view.show();
    view.OnInitialUpdate(0x1011);
    lists::CListViewCommands commands(view, *doc);
    ASSERT_TRUE(commands.Commands().IsEnabled(kNumberNew));
    // The function runs while Run is still inside the modal dialog. Its OK click finishes the
    // creation, so d.result() already holds the outcome it returns.
    script.Dialog(u"CDlgNewNumber"_s, [](QDialog& d) {
        Edit(&d, kName)->setText(u"Z listy"_s);
        Edit(&d, kFormat)->setText(u"L$(number)"_s);
        gui::ctrl<QPushButton>(&d, kOk)->click();
        return d.result();
    });
    // This box appears during the OK click in the function above, so it too must be queued before
    // Run.
    script.MessageBox(IDOK, FormatRes(IDS_NUMBER_CREATED, u"Z listy"_s));
    ASSERT_TRUE(commands.Commands().Run(kNumberNew));
    EXPECT_FALSE(StoredNumber(*doc, u"Z listy"_s).empty());
}
