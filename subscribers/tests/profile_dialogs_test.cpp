// The subscriber profile dialogs against the demo server, as an
// administrator: a profile made with three attributes, reordered, changed
// and used for a subscriber; an attribute label with a control character refused.
#include "SessionFixture.h"

#include "AdminSession.h"

#include "subscribers/DlgClientExtBatchSel.h"
#include "subscribers/DlgClientHist.h"
#include "subscribers/DlgClientPass.h"
#include "subscribers/DlgFixCertAcc.h"
#include "subscribers/DlgNewClientExternal.h"
#include "subscribers/DlgNewNodeClient.h"
#include "subscribers/EventHist.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "subscribers/DlgClientProfile.h"
#include "subscribers/DlgNewClient.h"
#include "subscribers/DlgNewClientPin.h"

#include "core/ResString.h"
#include "core/XmlChars.h"
#include "gui/Language.h"
#include "gui/PropertyGridModel.h"
#include "ShotKit.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "vocabulary/Tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace sessiontest;

namespace {

// Exercises the subscriber profile dialogs in an administrator's session, from making a profile to
// using it. Attributes are entered through scripted dialogs, and the results are read from the
// profile cache, from the grid of the subscriber form and from the server's call counts. The main
// test runs as one chain: create, reload, change, grant, then add a subscriber with that profile.
// The others cover refused input, the wrapping of tags, the effect of the data type, and pictures
// of the windows in two languages. Scripted answers are consumed in the order they were queued.
class ProfileDialogs : public ServerTest {
protected:
    // The type tables are loaded before the session and the dialogs that come after it. The work
    // token message is announced before Open and awaited behind it.
    void SetUp() override
    {
        ServerTest::SetUp();
        vocabulary::LoadTypeTables();
        WriteProfile("profiles", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
        ExpectWorkTokenMessage(script);
        doc = Open("profiles");
        AwaitWorkTokenMessage(script);
    }

    // Types one attribute into the attribute dialog and accepts it.
    static std::function<int(QDialog&)> Attribute(int type, int column, const QString& label, const QString& tag,
                                                  bool required)
    {
        // Captures by value, because the lambda runs later, when the label and tag passed by
        // reference may be gone.
        return [=](QDialog& d) {
            auto* types = gui::ctrl<QComboBox>(&d, 22793);
            types->setCurrentIndex(types->findData(type));
            // The signal is emitted by hand, as setCurrentIndex does not do it in Qt. It has to
            // come before the column is looked up, because the type decides which columns are
            // offered.
            emit types->activated(types->currentIndex());
            auto* columns = gui::ctrl<QComboBox>(&d, 29529);
            columns->setCurrentIndex(columns->findData(column));
            // findData gives -1 for a column that is not offered, so a wrong pair of type and
            // column shows up here and not as a puzzling refusal at OK.
            EXPECT_GE(columns->currentIndex(), 0) << column;
            gui::ctrl<QLineEdit>(&d, 29530)->setText(label);
            gui::ctrl<QLineEdit>(&d, 29531)->setText(tag);
            gui::ctrl<QCheckBox>(&d, 29539)->setChecked(required);
            gui::ctrl<QPushButton>(&d, 1)->click();
            // The outcome comes from the dialog itself: if OK was refused, this is not Accepted
            // and the attribute is not added.
            return d.result();
        };
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

} // namespace

TEST_F(ProfileDialogs, AProfileOfThreeAttributesReorderedMakesASubscriber)
{
    CDlgNewClientProfile dlg(doc.get(), nullptr);
    dlg.show();
    auto* type = gui::ctrl<QComboBox>(&dlg, 29540);
    ASSERT_GT(type->count(), 0);
    type->setCurrentIndex(0);
    gui::ctrl<QLineEdit>(&dlg, 29541)->setText(QStringLiteral("Gość"));
    // Three attributes: two required texts in columns 1 and 2 and an optional picture in column
    // 101. The first tag is typed bare and the second already wrapped, to show that both forms are
    // taken; the picture has no tag.
    script.Dialog(QStringLiteral("CDlgClientProfileAttr"), Attribute(1, 1, QStringLiteral("Imię"), QStringLiteral("Imie"), true))
        .Dialog(QStringLiteral("CDlgClientProfileAttr"), Attribute(1, 2, QStringLiteral("Nazwisko"), QStringLiteral("$(Nazwisko)"), true))
        .Dialog(QStringLiteral("CDlgClientProfileAttr"), Attribute(9, 101, QStringLiteral("Zdjęcie"), QString(), false));
    // One click on the add button for each of the three queued dialogs.
    for (int i = 0; i < 3; ++i)
        gui::ctrl<QPushButton>(&dlg, 29543)->click();
    script.CheckDone();
    ASSERT_EQ(dlg.Rows().size(), 3u);
    // Typed as "Imie", held as "$(Imie)".
    EXPECT_EQ(dlg.Rows()[0]->tag, QStringLiteral("$(Imie)"));

    // The surname first.
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    // Moves the current row up, giving Nazwisko, Imię, Zdjęcie. This differs from the order of
    // entry and of the columns, so the check after saving can tell whether the order was really
    // kept.
    gui::ctrl<QPushButton>(&dlg, 29545)->click();
    EXPECT_EQ(dlg.Rows()[0]->label, QStringLiteral("Nazwisko"));
    // The uniqueness pattern from the tag editor, which offers the required text attributes.
    script.Dialog(QStringLiteral("CTagDlg"), [](QDialog& d) {
        auto* tags = gui::ctrl<QTreeWidget>(&d, 23158);
        QStringList offered;
        for (int i = 0; i < tags->topLevelItemCount(); ++i)
            offered << tags->topLevelItem(i)->text(0);
        // Sorted so that the test does not depend on the order of the tree. The picture must be
        // missing from the list.
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("$(Imie)"), QStringLiteral("$(Nazwisko)")}));
        gui::ctrl<QPlainTextEdit>(&d, 23159)->setPlainText(QStringLiteral("$(Imie)$(Nazwisko)"));
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    gui::ctrl<QAbstractButton>(&dlg, 29547)->click();
    script.CheckDone();
    // The pattern accepted in the tag editor is carried into the edit of the profile dialog.
    EXPECT_EQ(gui::ctrl<QLineEdit>(&dlg, 29542)->text(), QStringLiteral("$(Imie)$(Nazwisko)"));
    gui::ctrl<QLineEdit>(&dlg, 29548)->setText(QStringLiteral("$(Imie) $(Nazwisko)"));
    Shot(dlg, "profile_new");
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    script.CheckDone();
    const int id = dlg.GetNewProfileId();
    // An id above 0 shows that the server made the profile; all that follows uses it.
    ASSERT_GT(id, 0);

    // Reload is used so that the comparison is made with what was stored and not with an earlier
    // cached entry.
    const auto profile = ObjectCaches(*doc).clientProfile.Reload(*doc, id);
    ASSERT_TRUE(profile);
    std::vector<QString> labels;
    // The attribute list may hold null entries, which are skipped before the labels are compared.
    for (const auto& a : profile->Attributes())
        if (a)
            labels.push_back(a->label);
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("Nazwisko"), QStringLiteral("Imię"), QStringLiteral("Zdjęcie")}));
    EXPECT_EQ(profile->GetUniquenessPattern(), QStringLiteral("$(Imie)$(Nazwisko)"));
    EXPECT_EQ(profile->GetStatus(), 181);

    // A change: the stored attributes stay, their order is sent again.
    {
        CDlgModClientProfile mod(doc.get(), profile, nullptr);
        mod.show();
        // The stored attributes arrive in their saved order, so row 0 is Nazwisko and row 1 Imię.
        ASSERT_EQ(mod.Rows().size(), 3u);
        mod.List()->setCurrentItem(mod.List()->topLevelItem(0));
        EXPECT_FALSE(gui::ctrl<QPushButton>(&mod, 29571)->isEnabled()); // stored: not removable
        // Moves row 0 down, so the order becomes Imię, Nazwisko, Zdjęcie and the surname is now
        // row 1, the row edited below.
        gui::ctrl<QPushButton>(&mod, 29562)->click();
        gui::ctrl<QLineEdit>(&mod, 29559)->setText(QStringLiteral("Goście firmy"));
        // A renamed tag is renamed in both patterns; a stored attribute keeps its type, column and label.
        script.Dialog(QStringLiteral("CDlgClientProfileAttr"), [](QDialog& d) {
            EXPECT_FALSE(gui::ctrl<QComboBox>(&d, 22793)->isEnabled());
            EXPECT_FALSE(gui::ctrl<QComboBox>(&d, 29529)->isEnabled());
            EXPECT_FALSE(gui::ctrl<QLineEdit>(&d, 29530)->isEnabled());
            // The tag is the one field changed here. Typed as "Nazw" it replaces "$(Nazwisko)" by
            // "$(Nazw)", and the two patterns below must follow although nobody edits them.
            gui::ctrl<QLineEdit>(&d, 29531)->setText(QStringLiteral("Nazw"));
            gui::ctrl<QPushButton>(&d, 1)->click();
            return d.result();
        });
        // The row must be made current before the edit button is pressed, since the dialog opens
        // for the current row.
        mod.List()->setCurrentItem(mod.List()->topLevelItem(1));
        gui::ctrl<QPushButton>(&mod, 29569)->click();
        script.CheckDone();
        EXPECT_EQ(gui::ctrl<QLineEdit>(&mod, 29563)->text(), QStringLiteral("$(Imie)$(Nazw)"));
        EXPECT_EQ(gui::ctrl<QLineEdit>(&mod, 29567)->text(), QStringLiteral("$(Imie) $(Nazw)"));
        Shot(mod, "profile_modify");
        gui::ctrl<QPushButton>(&mod, 1)->click();
    }
    // Get is used in place of Reload, so the test also needs the cache to deliver the changed
    // profile after the dialog was accepted, not the one read before.
    const auto changed = ObjectCaches(*doc).clientProfile.Get(*doc, id);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetDescription(), QStringLiteral("Goście firmy"));
    // Emptied because the vector still holds the labels in the order before the change.
    labels.clear();
    for (const auto& a : changed->Attributes())
        if (a)
            labels.push_back(a->label);
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("Imię"), QStringLiteral("Nazwisko"), QStringLiteral("Zdjęcie")}));

    // A subscriber of the profile, which the administrator is given: its grid follows the new order.
    const BrixHandles h = doc->GetHandles();
    // The profile is new, so it is first granted to the operator's account, which then opens the
    // subscriber form with it.
    ASSERT_EQ(brix_AddAccountClientProfile(h.connection, h.userContext, h.sessionContext, doc->GetOperID(), id), 0);
    CDlgNewClient form(false, false, 0, doc->GetOperID(), id, 3, doc.get(), nullptr, false, -1);
    form.show();
    // The grid has one item per attribute in the changed order: 0 is Imię, 1 is Nazwisko, 2 is
    // Zdjęcie.
    ASSERT_EQ(form.Items().size(), 3u);
    auto* node = gui::ctrl<QComboBox>(&form, 29611);
    node->setCurrentIndex(0);
    // Turns off the box that goes with a generated PIN, so the form is tried here without one.
    gui::ctrl<QCheckBox>(&form, 29552)->setChecked(false);
    // The surname alone is filled in, so the refusal that follows must name the first name. The
    // picture is optional and stays empty throughout.
    form.Grid().SetItemText(form.Items()[1], QStringLiteral("Lis"));
    // The first name is required.
    script.MessageBox(IDOK, QStringLiteral("Imię"));
    gui::ctrl<QPushButton>(&form, 1)->click();
    script.CheckDone();
    form.Grid().SetItemText(form.Items()[0], QStringLiteral("Ewa"));
    script.MessageBox(IDOK, QStringLiteral("został utworzony"));
    gui::ctrl<QPushButton>(&form, 1)->click();
    script.CheckDone();
    // The form reports the id of the new subscriber, and a value above 0 shows that it was
    // created.
    EXPECT_GT(form.GetData().m_iNewClientId, 0);
}

// Tries U+001F, U+001E and NUL inside a label, one after another in the same dialog. Each refusal
// has to leave the dialog open, or the next round would have nothing to type into.
TEST_F(ProfileDialogs, AnAttributeLabelHoldingAControlCharacterIsRefused)
{
    // A local copy of the global column table, so that the dialog does not work on the shared one.
    vocabulary::CRovAClientColumnIdx free = vocabulary::g_RovAClientColumnIdx;
    CDlgClientProfileAttr dlg(doc.get(), false, false, free, nullptr);
    dlg.show();
    auto* types = gui::ctrl<QComboBox>(&dlg, 22793);
    types->setCurrentIndex(types->findData(1));
    emit types->activated(types->currentIndex());
    // A type and a column are chosen so that the label is the thing left to object to.
    gui::ctrl<QComboBox>(&dlg, 29529)->setCurrentIndex(0);
    for (const QString& label : {QStringLiteral("Imię\u001F1"), QStringLiteral("Imię\u001E1"),
                                 QStringLiteral("Imię") + QChar(0) + QStringLiteral("1")}) {
        SCOPED_TRACE(label.toStdString());
        gui::ctrl<QLineEdit>(&dlg, 29530)->setText(label);
        script.MessageBox(IDOK, QStringLiteral("„Etykieta” zawiera znak sterujący"), MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        script.CheckDone();
        EXPECT_TRUE(dlg.isVisible());
    }
    CDlgClientProfileAttr_DATA data;
    dlg.SaveTo(&data);
    // After three refusals the dialog has accepted no data, so SaveTo must hand out an empty label
    // and not the last one typed.
    EXPECT_TRUE(data.label.isEmpty());
}

// A profile's name or description holding a NUL (which would cut it) or a
// separator is told where it was typed and never sent, whether the profile
// is made or changed.
TEST_F(ProfileDialogs, AProfileNameOrDescriptionThatWouldBeCutOrSplitIsRefused)
{
    // The expected texts are built from the same resource string as the field names "Nazwa" and
    // "Opis", so they tell which of the two edits is blamed.
    const QString refusedName = GetResString(kMsgFieldNotStorable).arg(QStringLiteral("Nazwa"));
    const QString refusedDescription = GetResString(kMsgFieldNotStorable).arg(QStringLiteral("Opis"));
    // Each case spoils one field and leaves the other valid, so the message must name the spoilt
    // one.
    const struct {
        const char* what;
        QString name, description, message;
    } cases[] = {
        {"NUL in the name", QStringLiteral("Gość") + QChar(0) + QStringLiteral("x"), QString(), refusedName},
        {"separator in the name", QStringLiteral("Gość\u001E1"), QString(), refusedName},
        {"separator in the description", QStringLiteral("Gość"), QStringLiteral("Goście\u001F2"), refusedDescription},
    };
    CDlgNewClientProfile dlg(doc.get(), nullptr);
    dlg.show();
    // The rest of the form is filled in properly first: a type, one attribute and both patterns.
    // Otherwise OK could be refused for another reason than the name or the description.
    gui::ctrl<QComboBox>(&dlg, 29540)->setCurrentIndex(0);
    script.Dialog(QStringLiteral("CDlgClientProfileAttr"), Attribute(1, 1, QStringLiteral("Imię"), QStringLiteral("Imie"), true));
    gui::ctrl<QPushButton>(&dlg, 29543)->click();
    script.CheckDone();
    gui::ctrl<QLineEdit>(&dlg, 29542)->setText(QStringLiteral("$(Imie)"));
    gui::ctrl<QLineEdit>(&dlg, 29548)->setText(QStringLiteral("$(Imie)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both edits are set in every round, which also wipes the bad value of the round before.
        gui::ctrl<QLineEdit>(&dlg, 29541)->setText(c.name);
        gui::ctrl<QLineEdit>(&dlg, 29538)->setText(c.description);
        script.MessageBox(IDOK, c.message, MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        script.CheckDone();
        EXPECT_TRUE(dlg.isVisible());
        // Counted after each refusal: the profile must be stopped in the dialog and not by an
        // answer from the server.
        EXPECT_EQ(server->gw->Calls("CreateClientProfile"), 0);
    }

    // The change dialog gets the existing profile 1, and its description edit alone is spoilt.
    // Zero ModifyClientProfile calls at the end show that this way is guarded as well.
    CDlgModClientProfile mod(doc.get(), ObjectCaches(*doc).clientProfile.Get(*doc, 1), nullptr);
    mod.show();
    gui::ctrl<QLineEdit>(&mod, 29559)->setText(QStringLiteral("Pracownicy") + QChar(0) + QStringLiteral("x"));
    script.MessageBox(IDOK, refusedDescription, MB_OK | MB_ICONERROR);
    gui::ctrl<QPushButton>(&mod, 1)->click();
    script.CheckDone();
    EXPECT_TRUE(mod.isVisible());
    EXPECT_EQ(server->gw->Calls("ModifyClientProfile"), 0);
}

// Wrapping adds "$(" and ")" unless the tag already has them, so wrapping "$(Imie)" again changes
// nothing. An empty tag stays empty and does not become "$()".
TEST(ProfileTags, AreKeptWrapped)
{
    EXPECT_EQ(WrapProfileTag(QString()), QString());
    EXPECT_EQ(WrapProfileTag(QStringLiteral("Imie")), QStringLiteral("$(Imie)"));
    EXPECT_EQ(WrapProfileTag(QStringLiteral("$(Imie)")), QStringLiteral("$(Imie)"));
    // A wrapper with nothing inside does not count as wrapped; it is treated as plain text and
    // wrapped once more.
    EXPECT_EQ(WrapProfileTag(QStringLiteral("$()")), QStringLiteral("$($())"));
}

// Every window of the folder in Polish and English, for a person to look at.
TEST_F(ProfileDialogs, ShotsInBothLanguages)
{
    // The suffix goes into the picture names, such as client_new_pl and client_new_en, so the
    // second round does not overwrite the first.
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        // The language is set before the windows are made, and each window is built anew in both
        // rounds, so none keeps texts of the other language.
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        const std::string s = suffix;
        {
            // Each window lives in its own block and is destroyed before the next one opens.
            CDlgNewClient form(false, false, 0, doc->GetOperID(), 1, 3, doc.get(), nullptr, false, 0);
            form.show();
            Shot(form, ("client_new_" + s).c_str());
        }
        {
            // The same class as above, but with subscriber 1 given, so the picture shows an
            // existing subscriber and not an empty form.
            CDlgNewClient form(false, false, 1, 0, 0, 0, doc.get(), nullptr, false, -1);
            form.show();
            Shot(form, ("client_show_" + s).c_str());
        }
        {
            CDlgNewClientPin pin(doc.get(), 1, nullptr);
            pin.show();
            Shot(pin, ("client_pin_" + s).c_str());
        }
        {
            CDlgClientPass pass(QStringLiteral("12345678"), 4, nullptr);
            pass.show();
            Shot(pass, ("client_pass_" + s).c_str());
        }
        {
            CDlgNewClientProfile profile(doc.get(), nullptr);
            profile.show();
            Shot(profile, ("profile_new_" + s).c_str());
        }
        {
            CDlgModClientProfile profile(doc.get(), ObjectCaches(*doc).clientProfile.Get(*doc, 1), nullptr);
            profile.show();
            Shot(profile, ("profile_modify_" + s).c_str());
        }
        {
            vocabulary::CRovAClientColumnIdx free = vocabulary::g_RovAClientColumnIdx;
            CDlgClientProfileAttr attr(doc.get(), false, false, free, nullptr);
            attr.show();
            Shot(attr, ("profile_attr_" + s).c_str());
        }
        {
            CDlgNewNodeClient node(doc->GetOperID(), 5, 0, 2, doc.get(), nullptr, false);
            node.show();
            Shot(node, ("node_new_" + s).c_str());
        }
        {
            // The record has a profile id and is not loaded, so the picture shows the view of a
            // subscriber without a local copy.
            CUlvClient record(*doc, doc->GetVSpaceID(), doc->GetRaID(), 1);
            record.SetProfileId(1);
            CDlgNewClientExternal external(record, doc.get(), nullptr);
            external.show();
            Shot(external, ("client_external_" + s).c_str());
        }
        {
            CDlgClientExtBatchSel batch(doc.get(), nullptr);
            batch.show();
            Shot(batch, ("external_batch_" + s).c_str());
        }
        {
            // Kind 0 with id 1, so the history has a kind that loads events; kind 1 would show an
            // empty list.
            CEventHist events(0, 1, doc.get(), nullptr);
            events.show();
            Shot(events, ("event_history_" + s).c_str());
        }
        {
            // Shown and closed without a click on OK, so the repair of certificate 2 is not
            // carried out here.
            CDlgFixCertAcc fix(2, doc.get(), nullptr);
            fix.show();
            Shot(fix, ("fix_cert_unique_" + s).c_str());
        }
        {
            CDlgClientHist hist(1, doc.get(), nullptr);
            hist.show();
            Shot(hist, ("client_history_" + s).c_str());
        }
    }
    // The language is a setting of the whole process, and the other tests compare Polish texts, so
    // Polish is put back.
    gui::SetUiLanguage(kLangPolish);
}

// The data type decides the columns offered and whether the dictionary or
// the validation rule applies.
TEST_F(ProfileDialogs, TheDataTypeChoosesTheColumnsAndTheDictionary)
{
    vocabulary::CRovAClientColumnIdx free = vocabulary::g_RovAClientColumnIdx;
    // Takes column 101 out of the local copy, as if another attribute already used it. Type 9 must
    // then offer 102 to 105.
    free.Remove(101);
    CDlgClientProfileAttr dlg(doc.get(), false, false, free, nullptr);
    dlg.show();
    auto* types = gui::ctrl<QComboBox>(&dlg, 22793);
    auto* columns = gui::ctrl<QComboBox>(&dlg, 29529);
    // Choosing a type needs the signal as well as the index, because the columns and the enabled
    // fields follow the signal.
    const auto choose = [&](int type) {
        types->setCurrentIndex(types->findData(type));
        emit types->activated(types->currentIndex());
    };
    choose(1);
    EXPECT_EQ(columns->count(), 50);
    // A column is chosen for type 1 on purpose, to see it dropped when the type changes.
    columns->setCurrentIndex(0);
    choose(9);
    // The earlier choice is gone: a column for type 1 does not fit type 9, and none is chosen in
    // its place, so the user has to pick one.
    EXPECT_EQ(columns->currentIndex(), -1);
    QList<int> offered;
    for (int i = 0; i < columns->count(); ++i)
        offered << columns->itemData(i).toInt();
    EXPECT_EQ(offered, (QList<int>{102, 103, 104, 105}));
    // The two edits exclude each other: type 9 enables 29534 and disables 29535, and type 2 below
    // turns this round.
    EXPECT_FALSE(gui::ctrl<QLineEdit>(&dlg, 29535)->isEnabled());
    EXPECT_TRUE(gui::ctrl<QLineEdit>(&dlg, 29534)->isEnabled());
    choose(2);
    EXPECT_TRUE(gui::ctrl<QLineEdit>(&dlg, 29535)->isEnabled());
    EXPECT_FALSE(gui::ctrl<QLineEdit>(&dlg, 29534)->isEnabled());
    // No column chosen: refused.
    gui::ctrl<QLineEdit>(&dlg, 29530)->setText(QStringLiteral("Rodzaj"));
    // The last change of type left no column chosen, while the label has been filled in, so the
    // complaint must be about the column.
    script.MessageBox(IDOK, QStringLiteral("Brak wybranego indeksu kolumny"));
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    script.CheckDone();
}
