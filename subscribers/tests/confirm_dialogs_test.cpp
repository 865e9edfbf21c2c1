// The event history of a unique token and the confirmation of a
// uniqueness-binding repair, against the demo server.
#include "SessionFixture.h"

#include "ShotKit.h"

#include "subscribers/Commands.h"
#include "subscribers/DlgFixCertAcc.h"
#include "subscribers/EventHist.h"

#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>

using namespace sessiontest;

// Drives dialogs through a script of queued answers and compares what they show with the demo
// server's state. A test puts the expected dialogs and message boxes in the script, starts the
// action that opens them, then calls CheckDone. The event history is reached through a list
// command on the selected row. The repair tests count server events to show that cancelling sends
// nothing. The PIN tests change the session options, which are shared by the whole process, so
// they put the former ones back.
TEST_F(OpenSessionTest, TheEventsOfAUniqueTokenOpenFromItsList)
{
    // The command handlers are registered globally, so they are cleared before registering and
    // again once the command has run; the registration then does not reach other tests.
    lists::ClearListCommandHandlers();
    subscribers::RegisterCommands();
    lists::CFormListBase view(doc.get(), true);
    view.resize(1000, 500);
    view.show();
    view.OnInitialUpdate(0x2003);
    // The list gets its rows from this click, and the assertion after it guards the uses of row 0
    // below.
    QTest::mouseClick(gui::ctrl<QPushButton>(&view, 11814), Qt::LeftButton);
    ASSERT_GT(view.Model().rowCount(), 0);
    lists::CListViewCommands commands(view, *doc);
    // The command works on the list's selection, so row 0 must be current and selected before
    // Run(1342). The id of the same row is what the history window has to show in its label.
    view.List()->selectionModel()->setCurrentIndex(view.Model().index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
    const int id = view.GetRowId(0);
    // The dialog's checks are queued before the command runs, because the dialog opens inside Run
    // and is answered there.
    script.Dialog(QStringLiteral("CEventHist"), [&](QDialog& d) {
        auto& events = static_cast<CEventHist&>(d);
        Shot(events, "event_history");
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 29373)->text(), QStringLiteral(": ID:%1").arg(id));
        EXPECT_EQ(events.Events()->topLevelItemCount(), 1);
        EXPECT_EQ(events.Events()->headerItem()->text(1), QStringLiteral("Zdarzenie"));
        return QDialog::Accepted;
    });
    EXPECT_TRUE(commands.Commands().Run(1342));
    script.CheckDone();
    lists::ClearListCommandHandlers();

    // Another kind loads nothing.
    CEventHist other(1, id, doc.get(), nullptr);
    // The kind is the first constructor argument. With 1 here and the same id as before, the list
    // stays without rows and the label stays empty, so the id alone does not decide what is
    // loaded.
    other.show();
    EXPECT_EQ(other.Events()->topLevelItemCount(), 0);
    EXPECT_TRUE(gui::ctrl<QLabel>(&other, 29373)->text().isEmpty());
}

// Codes are made per dialog: the second one must show a code other than the first, so a code noted
// earlier cannot be reused. The first dialog goes through three clicks on OK and closes on the
// third.
TEST_F(OpenSessionTest, AUniquenessRepairNeedsTheShownCodeRetyped)
{
    QString first;
    int round = 0;
    // Revoked certificate 2: empty, wrong and right code, then a second repair refused.
    script
        .Dialog(QStringLiteral("CDlgFixCertAcc"),
                [&](QDialog& d) {
                    auto& dlg = static_cast<CDlgFixCertAcc&>(d);
                    Shot(dlg, "fix_cert_unique");
                    // Kept outside the lambda because the second dialog's code is compared with
                    // it.
                    first = dlg.GetExpectedCode();
                    EXPECT_EQ(first.size(), 8);
                    EXPECT_EQ(gui::ctrl<QLabel>(&d, 29113)->text(), QStringLiteral("2"));
                    auto* edit = gui::ctrl<QLineEdit>(&d, 29115);
                    auto* ok = gui::ctrl<QPushButton>(&d, 1);
                    // The edit is still empty, so this click meets the first queued message box,
                    // the one about a missing code.
                    ok->click();
                    QString wrong = first;
                    // Changes the first character to one that surely differs: a leading 1 becomes
                    // 2, and whatever else stands there becomes 1. The length stays the same, so
                    // the code is refused for its content and not for its size.
                    wrong[0] = wrong[0] == u'1' ? u'2' : u'1';
                    edit->setText(wrong);
                    ok->click();
                    // Two refusals have passed by now and the dialog must still be open for
                    // another try.
                    EXPECT_TRUE(d.isVisible());
                    edit->setText(first);
                    ok->click();
                    ++round;
                    return d.result();
                })
        .MessageBox(IDOK, QStringLiteral("Brak kodu potwierdzającego"))
        .MessageBox(IDOK, QStringLiteral("Nieprawidłowy kod potwierdzający"))
        .MessageBox(IDOK, QStringLiteral("zostały naprawione"))
        .Dialog(QStringLiteral("CDlgFixCertAcc"),
                [&](QDialog& d) {
                    auto& dlg = static_cast<CDlgFixCertAcc&>(d);
                    EXPECT_NE(dlg.GetExpectedCode(), first);
                    gui::ctrl<QLineEdit>(&d, 29115)->setText(dlg.GetExpectedCode());
                    gui::ctrl<QPushButton>(&d, 1)->click();
                    return d.result();
                })
        .MessageBox(IDOK, QStringLiteral("już naprawiona"))
        .Dialog(QStringLiteral("CDlgFixCertAcc"), [](QDialog&) { return QDialog::Rejected; });
    // The first call uses up the first dialog and three message boxes. The second call gets a
    // right code too, but ends in the "już naprawiona" box and returns false, as certificate 2 was
    // repaired a moment ago.
    EXPECT_TRUE(subscribers::FixCertUniqueness(*doc, 2, nullptr));
    EXPECT_FALSE(subscribers::FixCertUniqueness(*doc, 2, nullptr));
    // Cancelled: nothing is sent.
    const auto before = server->Events().size();
    EXPECT_FALSE(subscribers::FixCertUniqueness(*doc, 1, nullptr));
    // The event count was taken just before the cancelled call, so events of the two earlier
    // repairs do not disturb the comparison.
    EXPECT_EQ(server->Events().size(), before);
    script.CheckDone();
    EXPECT_EQ(round, 1);
}

#include "subscribers/DlgNewClientPin.h"

#include "session/SessionOptions.h"

// "Generuj PIN" gives one digit string of the configured length in both
// edits, and nothing for a length of 3 or less.
TEST_F(OpenSessionTest, GeneratedPinsFollowTheConfiguredLength)
{
    // A copy of the present options. It is the base for each changed set in the loop and is what
    // the test puts back at its end.
    const std::shared_ptr<const CRovOption> previous = std::make_shared<CRovOption>(SessionOptions());
    // Pairs of configured length and expected PIN size: 8 gives 8 digits, 12 gives 12, and 3 gives
    // none.
    for (const auto& [length, expected] : {std::pair{8, 8}, std::pair{12, 12}, std::pair{3, 0}}) {
        auto options = std::make_shared<CRovOption>(*previous);
        options->SetClientPinLength(length);
        SetSessionOptions(options);
        CDlgNewClientPin dlg(doc.get(), 1, nullptr);
        dlg.show();
        auto* pin = gui::ctrl<QLineEdit>(&dlg, 29653);
        // Text typed beforehand shows that the button replaces it. For length 3 the edit must go
        // from three characters to none, which an edit left untouched would not do.
        pin->setText(QStringLiteral("old"));
        gui::ctrl<QPushButton>(&dlg, 29655)->click();
        EXPECT_EQ(pin->text().size(), expected) << length;
        EXPECT_EQ(pin->text(), gui::ctrl<QLineEdit>(&dlg, 29654)->text());
        for (QChar c : pin->text())
            EXPECT_TRUE(c.isDigit());
    }
    SetSessionOptions(previous);
}

#include "subscribers/DlgNewClient.h"

#include <QCheckBox>

// With AutoGenerClientPin a new subscriber starts with a generated PIN.
TEST_F(OpenSessionTest, ANewSubscriberStartsWithAGeneratedPinWhenAsked)
{
    const std::shared_ptr<const CRovOption> previous = std::make_shared<CRovOption>(SessionOptions());
    auto options = std::make_shared<CRovOption>(*previous);
    options->SetAutoGenerClientPin(true);
    options->SetClientPinLength(8);
    SetSessionOptions(options);
    CDlgNewClient dlg(false, false, 0, doc->GetOperID(), 1, 3, doc.get(), nullptr, false, -1);
    dlg.show();
    // The former options are back before the checks, so the PIN tested below must have been
    // generated while the form was made and shown.
    SetSessionOptions(previous);
    EXPECT_TRUE(gui::ctrl<QCheckBox>(&dlg, 29552)->isChecked());
    const QString pin = gui::ctrl<QLineEdit>(&dlg, 29653)->text();
    EXPECT_EQ(pin.size(), 8);
    EXPECT_EQ(gui::ctrl<QLineEdit>(&dlg, 29654)->text(), pin);
}
