// The subscriber form against the demo server, as an administrator: a new
// subscriber with a picture and a file under a profile, its change, the
// history of the change, no second subscriber after a failed PIN call, and
// the values refused before anything is sent.
#include "SessionFixture.h"

#include "AdminSession.h"

#include "subscribers/DlgClientHist.h"
#include "subscribers/DlgNewClient.h"

#include "core/DynBuff.h"
#include "core/RegularFile.h"
#include "core_test/InputFiles.h"
#include "core/ResString.h"
#include "core/TypedValue.h"
#include "core/XmlChars.h"
#include "resources/string_ids.h"
#include "core/ListText.h"
#include "gui/PropertyGridItems.h"
#include "gui/PropertyGridModel.h"
#include "ShotKit.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <random>
#include <set>

using namespace sessiontest;

namespace {

class SubscriberForm : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The profile must be written before Open, which is given its name "subs" and logs in with
        // the files of caadmin.
        WriteProfile("subs", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
        // An administrator's session looks for the personalization token, which
        // this profile does not name.
        ExpectWorkTokenMessage(script);
        // The token message is expected before Open and awaited after it, so it is used up here
        // and cannot answer a message box that a test queues later.
        doc = Open("subs");
        AwaitWorkTokenMessage(script);
        const BrixHandles h = doc->GetHandles();
        ASSERT_EQ(brix_CreateClientProfile(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), 1,
                                           u"Osoba ze zdjęciem", u"", u"$(Nazwisko)", u"$(Nazwisko)", 0, 0, &profile),
                  0);
        struct A {
            int type, column;
            const char16_t *label, *tag;
            uint8_t required;
        };
        // The second number is the column under which a value is stored. Column 2 comes back as
        // the leading "2" of the value text, and columns 101 and 102 are what GetBinary is asked
        // for in the tests.
        const A attrs[] = {{1, 2, u"Nazwisko", u"$(Nazwisko)", 1}, {9, 101, u"Zdjęcie", u"", 0}, {10, 102, u"Wniosek", u"", 0}};
        // The order runs 0, 1, 2 with the array, and the tests rely on it: Items()[0] is the name,
        // [1] the picture and [2] the file. A new attribute placed between them would shift these
        // indexes.
        int order = 0;
        for (const A& a : attrs)
            ASSERT_EQ(brix_AddClientProfileAttr(h.connection, h.userContext, h.sessionContext, profile, a.type,
                                                a.column, a.label, u"", a.tag, u"", u"", u"", u"", a.required, 0, 0,
                                                order++),
                      0);
        // The administrator may use it.
        ASSERT_EQ(brix_AddAccountClientProfile(h.connection, h.userContext, h.sessionContext, doc->GetOperID(), profile), 0);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The buffer writes straight into the member png, so the encoded bytes stay available
        // after SetUp for filling the form and for comparing what the server returns.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        file = QString::fromStdString(scratch("wniosek.bin"));
        // The local QFile is closed when SetUp ends, which flushes the bytes to disk before a form
        // reads the path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the data starts with a NUL, at which a constructor without a
        // length would stop. It is 3 control bytes, 4 letters and \xff, so 8.
        fileBytes = QByteArray("\x00\x01\x02plik\xff", 8);
        f.write(fileBytes);
    }

    // A new subscriber typed into the form; its OK clicked.
    void FillNew(CDlgNewClient& dlg, const QString& name)
    {
        dlg.show();
        CPropertyGridModel& grid = dlg.Grid();
        const auto& items = dlg.Items();
        // A failed ASSERT here leaves only FillNew, not the test that called it; the caller goes
        // on with a form that is partly filled.
        ASSERT_EQ(items.size(), 3u);
        grid.SetItemText(items[0], name);
        auto* picture = dynamic_cast<CPictItem*>(grid.GetCustomItem(items[1]));
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->LoadPicture(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<int>(png.size())));
        auto* binary = dynamic_cast<CBinaryItem*>(grid.GetCustomItem(items[2]));
        ASSERT_TRUE(binary);
        // The path and the flag are set directly, in place of a choice in a file dialog. The form
        // reads the file only at OK, so a test may put another path here after FillNew.
        binary->m_path = file;
        binary->m_fileChosen = true;
        auto* node = gui::ctrl<QComboBox>(&dlg, 29611);
        ASSERT_GT(node->count(), 0);
        // findText gives -1 for a missing entry, which would leave the box with no choice; the
        // assertion above only proves that the list is not empty.
        node->setCurrentIndex(node->findText(QStringLiteral("Centrala")));
        // With this box ticked, OK also sets the PIN typed twice below, by a ChangeClientPinCode
        // call besides CreateClient. A test that wants a subscriber without a PIN unticks it after
        // FillNew.
        gui::ctrl<QCheckBox>(&dlg, 29552)->setChecked(true);
        gui::ctrl<QLineEdit>(&dlg, 29653)->setText(QStringLiteral("24681357"));
        gui::ctrl<QLineEdit>(&dlg, 29654)->setText(QStringLiteral("24681357"));
    }

    // Counts the events with exactly this name in the whole list the server returns. The number is
    // cumulative, so a check of a single step has to take it before the step and compare
    // afterwards.
    int Count(const std::string& event)
    {
        const auto events = server->Events();
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    int profile = 0;
    QByteArray png, fileBytes;
    QString file;
};

} // namespace

TEST_F(SubscriberForm, NewThenModifyKeepsTheBinaryValuesAndTheHistoryShowsTheChange)
{
    // The second flag and the id choose the form's mode: id 0 makes a new subscriber, true with an
    // id changes that one, and false with an id shows it. The profile is passed only for a new
    // one.
    CDlgNewClient dlg(false, false, 0, doc->GetOperID(), profile, 3, doc.get(), nullptr, false, -1);
    FillNew(dlg, QStringLiteral("Nowak"));
    Shot(dlg, "subscriber_new");
    // The answer must be queued before the click, since click() runs the OK handler at once and
    // the message box comes up inside it.
    script.MessageBox(IDOK, QStringLiteral("został utworzony"));
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    script.CheckDone();
    const int id = dlg.GetData().m_iNewClientId;
    ASSERT_GT(id, 0);

    // Found again with the same values.
    CUlvClient stored(*doc, 0, 0, 1);
    // The values are read through a separate record, so the checks see what the server kept and
    // not what the form still holds.
    stored.Load(id);
    ASSERT_EQ(stored.GetResult(), 0);
    // The value text is the column number, the separator \x1F and the value, so the name in column
    // 2 reads "2", \x1F, "Nowak". The binary values are not part of it.
    EXPECT_EQ(QString::fromUtf16(stored.GetValueText()), QStringLiteral("2\x1FNowak"));
    ASSERT_TRUE(stored.GetBinary(101));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored.GetBinary(101)->GetBytes()), stored.GetBinary(101)->GetSize()), png);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored.GetBinary(102)->GetBytes()), stored.GetBinary(102)->GetSize()), fileBytes);
    const BrixHandles h = doc->GetHandles();
    int found = 0, x = 0, y = 0;
    // The search takes the same pair of column and value, here closed by the record separator
    // \x1E, which the stored text of a single value does not carry.
    EXPECT_EQ(brix_FindClient(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), 0, profile,
                              u"2\x1FNowak\x1E", &found, &x, &y),
              0);
    EXPECT_EQ(found, id);

    // A change of the name keeps the picture and the file.
    {
        CDlgNewClient mod(false, true, id, 0, 0, 0, doc.get(), nullptr, false, -1);
        mod.show();
        ASSERT_EQ(mod.Items().size(), 3u);
        // The form for a change starts with the PIN box off and the PIN field empty, so the OK
        // below is pressed with nothing but the name altered.
        EXPECT_FALSE(gui::ctrl<QCheckBox>(&mod, 29552)->isChecked());
        EXPECT_TRUE(gui::ctrl<QLineEdit>(&mod, 29653)->text().isEmpty());
        // The picture and file items are left untouched on purpose: a save that sent them as empty
        // would lose them, which the size checks after the reload would notice.
        mod.Grid().SetItemText(mod.Items()[0], QStringLiteral("Nowak-Kowalska"));
        Shot(mod, "subscriber_modify");
        script.MessageBox(IDOK, QStringLiteral("zmodyfikowane"));
        gui::ctrl<QPushButton>(&mod, 1)->click();
        script.CheckDone();
    }
    CUlvClient changed(*doc, 0, 0, 1);
    changed.Load(id);
    EXPECT_EQ(QString::fromUtf16(changed.GetValueText()), QStringLiteral("2\x1FNowak-Kowalska"));
    EXPECT_EQ(changed.GetBinary(101)->GetSize(), png.size());
    EXPECT_EQ(changed.GetBinary(102)->GetSize(), fileBytes.size());

    // The history: the older version beside the current one.
    CDlgClientHist hist(id, doc.get(), nullptr);
    hist.show();
    ASSERT_GE(hist.Versions()->topLevelItemCount(), 2);
    // The versions run from newest to oldest, so the last row is the one from before the change,
    // whatever the number of rows.
    hist.ChooseVersion(hist.Versions()->topLevelItemCount() - 1);
    // Row 2 of the comparison holds the name. Column 1 shows the current version and column 2 the
    // chosen one, hence "Nowak-Kowalska" beside "Nowak".
    QTreeWidgetItem* nameRow = hist.Comparison()->topLevelItem(2);
    ASSERT_TRUE(nameRow);
    EXPECT_EQ(nameRow->text(1), QStringLiteral("Nowak-Kowalska"));
    EXPECT_EQ(nameRow->text(2), QStringLiteral("Nowak"));
    Shot(hist, "subscriber_history");

    // A version is shown however its row is chosen: a mouse click makes the
    // row current before it selects it, a key selects it first. Each choice
    // loads its version once.
    CDlgClientHist chosen(id, doc.get(), nullptr);
    chosen.show();
    QTreeWidget* versions = chosen.Versions();
    // One creation and one change make exactly two versions. The steps below need this, as they
    // address row 0 as the newer and row 1 as the older.
    ASSERT_EQ(versions->topLevelItemCount(), 2);
    // The click goes to the viewport because item views take their mouse events there, and
    // visualItemRect gives its rectangle in viewport coordinates.
    const auto click = [versions](int row) {
        QTest::mouseClick(versions->viewport(), Qt::LeftButton, {},
                          versions->visualItemRect(versions->topLevelItem(row)).center());
    };
    // The steps build on each other and must keep their order: Up reaches row 0 only because the
    // click before it left row 1 current.
    const struct {
        const char* how;
        std::function<void()> choose;
        QString shown;
    } steps[] = {
        {"a click on the older version", [&] { click(1); }, QStringLiteral("Nowak")},
        {"Up to the newer version", [&] { QTest::keyClick(versions, Qt::Key_Up); }, QStringLiteral("Nowak-Kowalska")},
        {"a click on the older version again", [&] { click(1); }, QStringLiteral("Nowak")},
        {"a click on the newer version", [&] { click(0); }, QStringLiteral("Nowak-Kowalska")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        // Taken anew for each step, as showing the dialog and the earlier steps may have loaded
        // versions already. A step that reacted to both the current row and the selection would
        // add 2 and fail.
        const int loads = Count("GetClientByHistID");
        step.choose();
        EXPECT_EQ(chosen.Comparison()->topLevelItem(2)->text(2), step.shown);
        EXPECT_EQ(Count("GetClientByHistID"), loads + 1);
    }
    Shot(chosen, "subscriber_history_clicked");
}

TEST_F(SubscriberForm, ASecondOkAfterAFailedPinCallMakesNoSecondSubscriber)
{
    CDlgNewClient dlg(false, false, 0, doc->GetOperID(), profile, 3, doc.get(), nullptr, false, -1);
    FillNew(dlg, QStringLiteral("Zieliński"));
    // The fault hits the PIN call, which comes after CreateClient has succeeded, so the first OK
    // reports an error although the subscriber already exists on the server.
    server->gw->Inject(gateway::Fault::WrongOperation, "ChangeClientPinCode");
    script.MessageBox(IDOK, QStringLiteral("Błąd utworzenia subskrybenta"));
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    script.CheckDone();
    // The form has to stay open after the error, because the second OK is pressed on the same
    // dialog, which must remember the subscriber it has made.
    EXPECT_TRUE(dlg.isVisible());
    script.MessageBox(IDOK, QStringLiteral("został utworzony"));
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    script.CheckDone();
    // The total covers both clicks: one CreateClient from the first, none from the second, which
    // only has to finish the PIN.
    EXPECT_EQ(Count("CreateClient"), 1);
    EXPECT_GT(dlg.GetData().m_iNewClientId, 0);
}

// A value the form refuses is told and never reaches the server: the
// separators that would change other values, any other control character, a
// NUL that would cut it, a value over the bound. The bound itself passes whole.
TEST_F(SubscriberForm, ARefusedValueIsToldAndNothingSent)
{
    const QString control = GetResString(kMsgFieldNotStorable).arg(QStringLiteral("Nazwisko"));
    const QString tooLong = QStringLiteral("Pole „Nazwisko” może mieć najwyżej 1024 znaki.");
    const struct {
        const char* what;
        QString name, message;
    } cases[] = {
        {"record separator", QStringLiteral("Nowak\u001E101"), control},
        {"field separator", QStringLiteral("Nowak\x1Fx"), control},
        {"control character", QStringLiteral("No\x01wak"), control},
        {"NUL", QStringLiteral("Nowak") + QChar(0) + QStringLiteral("Kowalski"), control},
        {"line feed in one line", QStringLiteral("Nowak\nKowalski"), control},
        {"100,000 characters", QString(100000, u'a'), tooLong},
        {"one over the bound", QString(kMaxTypedLine + 1, u'a'), tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgNewClient dlg(false, false, 0, doc->GetOperID(), profile, 3, doc.get(), nullptr, false, -1);
        FillNew(dlg, c.name);
        script.MessageBox(IDOK, c.message, MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        script.CheckDone();
        EXPECT_TRUE(dlg.isVisible());
        // Zero holds for every case only because nothing has been created in this test so far; the
        // accepted value must therefore stay after the loop.
        EXPECT_EQ(Count("CreateClient"), 0);
    }
    // The letter ż takes two bytes in UTF-8, so a bound counted in bytes instead of characters
    // would refuse or cut this value.
    const QString longest(kMaxTypedLine, u'ż');
    CDlgNewClient dlg(false, false, 0, doc->GetOperID(), profile, 3, doc.get(), nullptr, false, -1);
    FillNew(dlg, longest);
    script.MessageBox(IDOK, QStringLiteral("został utworzony"));
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    script.CheckDone();
    CUlvClient stored(*doc, 0, 0, 1);
    stored.Load(dlg.GetData().m_iNewClientId);
    ASSERT_EQ(stored.GetResult(), 0);
    EXPECT_EQ(QString::fromUtf16(stored.GetValueText()), QStringLiteral("2\x1F") + longest);
}

// A file chosen for a value that no longer reads at OK (gone, no regular
// file, over the bound) is told, its item takes the focus, nothing is sent:
// neither a new subscriber nor the change of one.
TEST_F(SubscriberForm, AChosenFileThatNoLongerReadsIsToldAndNothingSent)
{
    core_test::RefusedInputs refused(scratch.dir(), kMaxInputFileBytes);
    ASSERT_TRUE(refused.Ok());
    std::vector<core_test::RefusedInput> inputs = refused.Inputs();
    // This path is never created, so opening it fails, just as it would for a file removed between
    // its choice and OK.
    inputs.push_back({"removed", QString::fromStdString(scratch("usunięty.bin")), RegularFileResult::OpenFailed});
    // This subscriber is made with a readable file and serves as the one changed in the second
    // half of the loop. It also accounts for the single CreateClient counted there.
    int id = 0;
    {
        CDlgNewClient dlg(false, false, 0, doc->GetOperID(), profile, 3, doc.get(), nullptr, false, -1);
        FillNew(dlg, QStringLiteral("Kowal"));
        script.MessageBox(IDOK, QStringLiteral("został utworzony"));
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        script.CheckDone();
        id = dlg.GetData().m_iNewClientId;
    }
    ASSERT_GT(id, 0);
    for (const bool change : {false, true}) {
        for (const core_test::RefusedInput& input : inputs) {
            SCOPED_TRACE(std::string(change ? "change, " : "new, ") + input.kind);
            auto dlg = change ? std::make_unique<CDlgNewClient>(false, true, id, 0, 0, 0, doc.get(), nullptr, false, -1)
                              : std::make_unique<CDlgNewClient>(false, false, 0, doc->GetOperID(), profile, 3,
                                                                doc.get(), nullptr, false, -1);
            // The form for a change loads its values by the id and only needs showing, whereas a
            // new one must be complete, so that the file is the only thing left to refuse.
            if (change)
                dlg->show();
            else
                FillNew(*dlg, QStringLiteral("Nowak"));
            ASSERT_EQ(dlg->Items().size(), 3u);
            auto* binary = dynamic_cast<CBinaryItem*>(dlg->Grid().GetCustomItem(dlg->Items()[2]));
            ASSERT_TRUE(binary);
            // Replaces the readable path that FillNew has set. The flag matters for the change,
            // where no file has been chosen yet and the stored one would otherwise be kept.
            binary->m_path = input.path;
            binary->m_fileChosen = true;
            script.MessageBox(IDOK, RegularFileMessage(input.result, input.path), MB_OK | MB_ICONERROR);
            gui::ctrl<QPushButton>(dlg.get(), 1)->click();
            script.CheckDone();
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->Grid().GetFocusedItem(), dlg->Items()[2]);
            // Still 1 after each input, from the subscriber made above; a refused file must add
            // neither a creation nor a change.
            EXPECT_EQ(Count("CreateClient"), 1);
            EXPECT_EQ(Count("ModifyClient"), 0);
        }
    }
}

#include "subscribers/DlgClientPass.h"
#include "subscribers/DlgNewClientPin.h"

TEST_F(SubscriberForm, PinSetThenPositionsVerifiedRightAndWrong)
{
    CDlgNewClient dlg(false, false, 0, doc->GetOperID(), profile, 3, doc.get(), nullptr, false, -1);
    FillNew(dlg, QStringLiteral("Wiśniewska"));
    // Undoes the tick made by FillNew, so the subscriber is created without a PIN and the PIN
    // dialog below is what sets it.
    gui::ctrl<QCheckBox>(&dlg, 29552)->setChecked(false);
    script.MessageBox(IDOK, QStringLiteral("został utworzony"));
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    const int id = dlg.GetData().m_iNewClientId;
    ASSERT_GT(id, 0);

    // The eight characters all differ, so a character taken from a neighbouring position would not
    // pass by chance.
    const QString pin = QStringLiteral("Ab3dE6g8");
    CDlgNewClientPin set(doc.get(), id, nullptr);
    set.show();
    gui::ctrl<QLineEdit>(&set, 29653)->setText(pin);
    gui::ctrl<QLineEdit>(&set, 29654)->setText(pin);
    Shot(set, "subscriber_pin");
    script.MessageBox(IDOK, QStringLiteral("został nadany"));
    gui::ctrl<QPushButton>(&set, 1)->click();
    script.CheckDone();

    CDlgNewClient show(false, false, id, 0, 0, 0, doc.get(), nullptr, false, -1);
    show.show();
    auto* verify = gui::ctrl<QPushButton>(&show, 22350);
    ASSERT_TRUE(verify->isEnabled());
    EXPECT_EQ(show.findChild<QLineEdit*>()->text(), QString()); // the PIN is never shown
    Shot(show, "subscriber_show");
    int result = 0;
    // The dialog's handler and the two messages are queued together before the click, and in this
    // order: the message for the right characters comes before the one for the wrong ones.
    script
        .Dialog(QStringLiteral("CDlgClientPass"),
                [&](QDialog& d) {
                    auto& pass = static_cast<CDlgClientPass&>(d);
                    Shot(pass, "subscriber_pin_positions");
                    const auto& positions = pass.Positions();
                    // Positions count from 1 and mid() from 0, hence the -1: position 5 takes
                    // index 4, the "E".
                    for (int i = 0; i < 2; ++i)
                        pass.Edit(i)->setText(pin.mid(positions[static_cast<size_t>(i)] - 1, 1));
                    EXPECT_TRUE(pass.IsVerified());
                    // A lower-case letter for an upper-case one, or any other character, fails.
                    const QChar right = pin[positions[1] - 1];
                    // The replacement is "x" unless that is the right character, then "y", so it
                    // is wrong whatever PIN and position are in use.
                    pass.Edit(1)->setText(right == u'x' ? QStringLiteral("y") : QStringLiteral("x"));
                    EXPECT_FALSE(pass.IsVerified());
                    gui::ctrl<QPushButton>(&pass, 6620)->click();
                    // Copied out while the dialog still exists, to be checked after the script is
                    // done.
                    result = pass.result();
                    return pass.result();
                })
        .MessageBox(IDOK, QStringLiteral("prawidłowa"))
        .MessageBox(IDOK, QStringLiteral("nie powiodła"));
    verify->click();
    script.CheckDone();
    EXPECT_EQ(result, CDlgClientPass::kIdNo);
}

TEST(PinPositions, DistinctAndEveryPositionEquallyLikely)
{
    // A fixed seed repeats the same draws on each run with the same standard library, so the
    // tolerance below cannot fail now and then.
    std::mt19937 rng(7);
    // Nine counters, so that positions 1 to 8 index it directly; slot 0 stays unused.
    std::array<int, 9> seen{};
    // Each run picks 4 of 8 positions, so one position is expected 8000 * 4 / 8 = 4000 times. The
    // standard deviation is about 45, which leaves the allowed 300 far outside chance.
    for (int run = 0; run < 8000; ++run) {
        // The callback must return a number from 0 to k - 1, hence the upper bound k - 1 of the
        // distribution, which includes both ends.
        const auto p = subscribers::ChoosePinPositions(8, 4, [&](int k) {
            return std::uniform_int_distribution<int>(0, k - 1)(rng);
        });
        std::set<int> distinct(p.begin(), p.begin() + 4);
        ASSERT_EQ(distinct.size(), 4u);
        for (int i = 0; i < 4; ++i)
            ++seen[static_cast<size_t>(p[static_cast<size_t>(i)])];
        // Only the first four entries carry positions; the rest of the eight must stay 0.
        EXPECT_EQ(p[4] + p[5] + p[6] + p[7], 0);
    }
    // 4000 each on average; position 1 is not favoured.
    for (int pos = 1; pos <= 8; ++pos)
        EXPECT_NEAR(seen[static_cast<size_t>(pos)], 4000, 300) << pos;
}
