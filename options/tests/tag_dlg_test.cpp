// The tag editor: the tag sets by kind, the owner's own tags, the form and
// its keys, the rule and the restriction it hands back.
#include "options/TagDlg.h"

#include "../../session/tests/SessionFixture.h"

#include "core/ResString.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "vocabulary/Tables.h"
#include "vocabulary/X509Prof.h"

#include "SheetDriver.h"

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace options;
using sheet_driver::Find;

namespace {

// Tags added with AddClientTag outlive the editor and the test that added them, and TagRows puts
// them after the fixed rows. Clearing them on both sides of a test keeps row counts independent of
// the order in which tests run.
class TagDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ClearClientTags(); }
    void TearDown() override { ClearClientTags(); }
};

// Runs an editor under a script whose drive gets the shown dialog; the
// dialog's result.
int RunEditor(CTagDlg& dlg, std::function<int(QDialog&)> drive, bool shift = false)
{
    // DoModal returns only after the dialog has closed, so the script and its Shift state are set
    // before it. What the drive returns does not replace the result of a dialog it has already
    // closed: tests below click OK, return Rejected and still expect Accepted.
    gui_test::Script script;
    script.SetShift(shift);
    script.Dialog(QStringLiteral("CTagDlg"), std::move(drive));
    const int result = dlg.DoModal();
    script.CheckDone();
    return result;
}

QStringList Column(QDialog& d, int column)
{
    QStringList texts;
    auto* list = Find<QTreeWidget>(d, "tagList");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Gives the widget the keyboard focus in the shown dialog.
void Focus(QDialog& d, QWidget* w)
{
    // Activation and focus arrive as events, so these are processed before the check. Without the
    // focus in place the Enter tests would say nothing about the widget they mean.
    d.activateWindow();
    w->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w->hasFocus()) << w->objectName().toStdString();
}

TEST_F(TagDlgTest, EveryKindHasItsFixedSetWithDescriptions)
{
    // Giving the first and last tag as well as the size pins both ends of the order. Kinds
    // expected to be empty carry null instead of tags; besides TagsNone these are -1 and
    // TagsKindCount, so a kind outside the table must give an empty set.
    const struct {
        int kind;
        size_t rows;
        const char* first;
        const char* last;
    } cases[] = {
        {TagsNone, 0, nullptr, nullptr},
        {TagsUniqueness, 3, "$(cA)", "$(certSerial)"},
        {TagsUniquenessCv, 3, "$(cA)", "$(certSerial)"},
        {TagsOutputFile, 9, "$(CertPolicyName)", "$(subjectAltName/otherName:principalName)"},
        {TagsPublication, 57, "$(SerialNumber)", "$(subjectAltName/registeredID)"},
        {TagsTokenKeyName, 11, "$(hash)", "$(ClientDisplayName)"},
        {TagsTokenObject, 2, "BIN:<twój ciąg HEX>", "$(ClientDisplayName)"},
        {TagsNotification, 36, "$(TokenPolicyID)", "$(TokenPolicyValidTime)"},
        {TagsCertViewer, 1, "%f", "%f"},
        {TagsCrlViewer, 1, "%f", "%f"},
        {TagsRtfViewer, 1, "%f", "%f"},
        {TagsPrintFile, 8, "%d", "%T"},
        {TagsPrintCommand, 2, "%p", "%f"},
        {TagsClientFields, 51, "$(ClientID)", "$(TokenCSN)"},
        {TagsReportLine, 25, "$(Tab)", "$(PRINT_TIME_HMS)"},
        {TagsTokenUnique, 9, "$(TokenPolicyID)", "$(TokenMifareSerial)"},
        {TagsAutonumber, 10, "%2v", "%d"},
        {TagsCardProfile, 13, "$Serial", "$TokenSn;$Pin0;$Puk0;$Pin1;$Puk1;$Pin2;$Puk2;$Visual"},
        {TagsTokenValues, 44, "$(CURRENT_DATA)", "$(ClientDisplayName)"},
        {-1, 0, nullptr, nullptr},
        {TagsKindCount, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto set = TagSet(c.kind);
        // A wrong size ends the test here, because front() and back() on an empty set are
        // undefined. Empty kinds skip the rest for the same reason.
        ASSERT_EQ(set.size(), c.rows);
        if (c.rows == 0)
            continue;
        EXPECT_STREQ(set.front().tag, c.first);
        EXPECT_STREQ(set.back().tag, c.last);
        for (const TagEntry& t : set)
            EXPECT_FALSE(GetResString(t.description).isEmpty()) << t.tag;
    }
}

TEST_F(TagDlgTest, DescriptionsAreTheTextsOfTheirTags)
{
    // TagRows is asked here instead of TagSet, since it hands out descriptions already resolved to
    // text. For an indexed tag such as $(SOPIN[2]) the text has to name the same slot, 2.
    const struct {
        int kind;
        const char* tag;
        const char* description;
    } cases[] = {
        {TagsOutputFile, "$(CaseID)", "Identyfikator wniosku DASK"},
        {TagsPublication, "$(subject/givenName)", "Imię"},
        {TagsNotification, "$(SOPIN[2])", "SO-PIN dla slotu 2"},
        {TagsRtfViewer, "%f", "Nazwa pliku z dokumentem RTF"},
        {TagsClientFields, "$(ClientSocialNumber)", "PESEL"},
        {TagsClientFields, "$(ClientFirstName)", "Imię subskrybenta"},
        {TagsTokenValues, "$(TokenPersName)", "Nazwa profilu personalizacji tokenu"},
        {TagsTokenValues, "$(CERT_TOCERT[1])", "Certyfikat \"1\" ważny do"},
        {TagsTokenValues, "UNLOCKPASS[2]", "Kod odblokowujący dla slotu 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Without this flag a tag absent from the rows would pass unnoticed, because the
        // comparison runs only on a match.
        bool found = false;
        for (const auto& [tag, description] : TagRows(c.kind)) {
            if (tag == QString::fromUtf8(c.tag)) {
                EXPECT_EQ(description, QString::fromUtf8(c.description));
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(TagDlgTest, ObjectsComeBeforeTheTokenUniquenessTagsAndClientTagsStayUntilCleared)
{
    const std::vector<TagRow> objects{{QStringLiteral("Obj1"), QStringLiteral("pierwszy")},
                                      {QStringLiteral("Obj2"), QStringLiteral("drugi")}};
    // Objects are passed as bare names and come back in tag form, Obj1 as $(Obj1), ahead of the
    // fixed rows: 2 objects and 9 fixed tags make 11, and the first fixed tag moves to index 2.
    auto rows = TagRows(TagsTokenUnique, objects);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], TagRow("$(Obj1)", "pierwszy"));
    EXPECT_EQ(rows[1], TagRow("$(Obj2)", "drugi"));
    EXPECT_EQ(rows[2].first, "$(TokenPolicyID)");
    EXPECT_EQ(TagRows(TagsTokenUnique).size(), 9u);
    EXPECT_EQ(TagRows(TagsPrintCommand, objects).size(), 2u);  // objects belong to kind 15 only

    // One entry per tag, the last description wins, kept from one editor to the next.
    EXPECT_TRUE(AddClientTag(QStringLiteral("$(attr/a)"), QStringLiteral("stary")));
    // Adding a tag that is already there also returns true and replaces its description, so one
    // row with A is left, not two.
    EXPECT_TRUE(AddClientTag(QStringLiteral("$(attr/a)"), QStringLiteral("A")));
    rows = TagRows(TagsNone);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], TagRow("$(attr/a)", "A"));
    // Client tags are added to a kind's fixed ones, 2 + 1 = 3, while TagsNone above shows them
    // alone. An unknown kind gets not even those, though one is still held at this point.
    EXPECT_EQ(TagRows(TagsPrintCommand).size(), 3u);
    EXPECT_TRUE(TagRows(TagsKindCount).empty());  // an unknown kind lists nothing
    ClearClientTags();
    EXPECT_TRUE(TagRows(TagsNone).empty());
}

TEST_F(TagDlgTest, AnX509ProfileGivesTheSubjectTagsItCanFill)
{
    vocabulary::LoadTypeTables();
    const QString xml = QStringLiteral(
        "<x509Profile><version>3</version><signatureAlgorithm>sha256</signatureAlgorithm>"
        "<algorithm>RSA</algorithm><keyLength>2048</keyLength><subject>"
        "<relativeDistinguishedName name=\"commonName\" required=\"1\" editable=\"1\" hide=\"0\" label=\"A\" "
        "charset=\"utf8\"></relativeDistinguishedName>"
        "<relativeDistinguishedName name=\"commonName\" required=\"0\" editable=\"1\" hide=\"0\" label=\"B\" "
        "charset=\"utf8\"></relativeDistinguishedName>"
        "<relativeDistinguishedName name=\"title\" required=\"0\" editable=\"1\" hide=\"0\" label=\"C\" "
        "charset=\"utf8\"></relativeDistinguishedName>"
        "</subject><certificateExtensions><subjectAltName critical=\"0\">"
        "<generalName type=\"rfc822Name\" required=\"1\" editable=\"1\" hide=\"0\" label=\"E\">"
        "<rfc822Name></rfc822Name></generalName>"
        "<generalName type=\"otherName\" required=\"0\" editable=\"1\" hide=\"0\" label=\"UPN\">"
        "<otherName><principalName></principalName></otherName></generalName>"
        "<generalName type=\"otherName\" required=\"0\" editable=\"0\" hide=\"0\" label=\"DER\"><otherName>"
        "<name><name>N</name><objectId>1.3.6.1.4.1.99999.7</objectId><value>0C03313233</value></name>"
        "</otherName></generalName>"
        "</subjectAltName></certificateExtensions></x509Profile>");
    QString fetched;
    // The callback supplies the profile itself and returns 0 for success, so nothing is fetched
    // from a server. LoadProfileSubjectTags then finds the profile by the same number, 9901, in
    // the shared g_RovX509Prof.
    ASSERT_TRUE(vocabulary::g_RovX509Prof.Load(
        [&](int32_t, vocabulary::CRovX509Prof::Fetched& out) {
            out.xml = xml;
            out.type = 4;
            return 0;
        },
        9901, fetched))
        << vocabulary::g_RovX509Prof.GetLastError().toStdString();
    EXPECT_TRUE(LoadProfileSubjectTags(9901));
    // The tags are client tags by now, so giving up the shared profile does not touch the rows
    // checked next. Six names in the profile give three rows, in profile order.
    vocabulary::g_RovX509Prof.Invalidate(9901);
    // Two common-name rules give one tag; an e-mail name and a DER other name give none.
    EXPECT_EQ(TagRows(TagsNone), (std::vector<TagRow>{{"$(subject/commonName)", "Nazwa powszechna"},
                                                      {"$(subject/title)", "Tytuł"},
                                                      {"$(subjectAltName/otherName/principalName)", "Nazwa UPN"}}));
}

TEST_F(TagDlgTest, TheFormHasItsTextsAndOkTakesTheMultiLineRule)
{
    AddClientTag(QStringLiteral("$(attr/b)"), QStringLiteral("B"));
    // A restriction of -1 means there is none to ask for: the group stays hidden and -1 comes back
    // unchanged. The client tag added before is expected as the third row, after the two fixed
    // ones.
    CTagDlg dlg(QStringLiteral("Nazwa pliku"), TagsPrintCommand, QStringLiteral("print"), -1);
    EXPECT_EQ(RunEditor(dlg,
                        [](QDialog& d) {
                            EXPECT_EQ(d.windowTitle(), "Nazwa pliku");
                            auto* list = Find<QTreeWidget>(d, "tagList");
                            EXPECT_EQ(list->headerItem()->text(0), "Nazwa");
                            EXPECT_EQ(list->headerItem()->text(1), "Opis");
                            EXPECT_EQ(Column(d, 0), QStringList({"%p", "%f", "$(attr/b)"}));
                            EXPECT_EQ(Find<QPushButton>(d, "okButton")->text(), "Wstaw");
                            EXPECT_EQ(Find<QPushButton>(d, "cancelButton")->text(), "Anuluj");
                            EXPECT_FALSE(Find<QGroupBox>(d, "restrictionGroup")->isVisible());
                            auto* rule = Find<QPlainTextEdit>(d, "ruleEdit");
                            EXPECT_TRUE(rule->isEnabled());
                            // The caret after the given rule; a tag replaces the selection.
                            list->setCurrentItem(list->topLevelItem(1));
                            // The signal is emitted directly, so the insertion is tested apart
                            // from mouse and key handling. With the caret at the end of the given
                            // rule, %f turns print into print%f.
                            emit list->itemActivated(list->topLevelItem(1), 0);
                            EXPECT_EQ(rule->toPlainText(), "print%f");
                            rule->appendPlainText(QStringLiteral("druga linia"));
                            QTextCursor c = rule->textCursor();
                            c.setPosition(0);
                            // Positions 0 to 5 with KeepAnchor select the word print, so inserting
                            // %p replaces just those five characters and leaves %f and the second
                            // line alone.
                            c.setPosition(5, QTextCursor::KeepAnchor);
                            rule->setTextCursor(c);
                            list->setCurrentItem(list->topLevelItem(0));
                            emit list->itemActivated(list->topLevelItem(0), 0);
                            EXPECT_EQ(rule->toPlainText(), "%p%f\ndruga linia");
                            // One undo has to remove the tag and bring back the selected text
                            // together, so replacing a selection must count as a single edit.
                            rule->undo();
                            EXPECT_EQ(rule->toPlainText(), "print%f\ndruga linia");
                            gui_test::SaveShot(d.grab(), "tag_editor");
                            Find<QPushButton>(d, "okButton")->click();
                            return int(QDialog::Rejected);
                        }),
              QDialog::Accepted);
    EXPECT_EQ(dlg.GetText(), "print%f\ndruga linia");
    EXPECT_EQ(dlg.GetRestriction(), -1);
}

TEST_F(TagDlgTest, TheRestrictionIsShownCheckedAndTakenOnlyWithOk)
{
    // In the restriction 0 stands for allowed and 1 for forbidden. The last two cases make the
    // same choice and differ only in the closing button: starting from 0, forbidden gives 1 with
    // OK and stays 0 with Cancel.
    const struct {
        int given;
        const char* choose;  // radio clicked before closing, or none
        bool ok;
        int expected;
    } cases[] = {
        {1, nullptr, true, 1},
        {1, "allowedRadio", true, 0},
        {0, "forbiddenRadio", true, 1},
        {0, "forbiddenRadio", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given << " " << (c.choose ? c.choose : "-") << " " << c.ok);
        CTagDlg dlg(QStringLiteral("Mapowanie pola"), TagsNone, QStringLiteral("$(a)"), c.given);
        RunEditor(dlg, [&](QDialog& d) {
            EXPECT_TRUE(Find<QGroupBox>(d, "restrictionGroup")->isVisible());
            EXPECT_EQ(Find<QRadioButton>(d, "allowedRadio")->isChecked(), c.given == 0);
            EXPECT_EQ(Find<QRadioButton>(d, "forbiddenRadio")->isChecked(), c.given == 1);
            gui_test::SaveShot(d.grab(), "tag_editor_restriction");
            if (c.choose)
                Find<QRadioButton>(d, c.choose)->click();
            Find<QPlainTextEdit>(d, "ruleEdit")->setPlainText(QStringLiteral("$(b)"));
            Find<QPushButton>(d, c.ok ? "okButton" : "cancelButton")->click();
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(dlg.GetRestriction(), c.expected);
        EXPECT_EQ(dlg.GetText(), c.ok ? "$(b)" : "$(a)");
    }
}

TEST_F(TagDlgTest, ShiftAtOpeningStartsWithAnEmptyRule)
{
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        CTagDlg dlg(QStringLiteral("Format autonumeratora"), TagsAutonumber, QStringLiteral("A%4v"), -1);
        RunEditor(
            dlg,
            [&](QDialog& d) {
                auto* rule = Find<QPlainTextEdit>(d, "ruleEdit");
                EXPECT_EQ(rule->toPlainText(), shift ? "" : "A%4v");
                // The text goes in at the caret, which stands after the given rule: without Shift
                // A%4v becomes A%4v-%Y, and with Shift the rule started empty, so -%Y is all that
                // OK hands back.
                rule->insertPlainText(QStringLiteral("-%Y"));
                Find<QPushButton>(d, "okButton")->click();
                return int(QDialog::Rejected);
            },
            shift);
        EXPECT_EQ(dlg.GetText(), shift ? "-%Y" : "A%4v-%Y");
    }
}

TEST_F(TagDlgTest, EnterInTheListInsertsAndElsewhereClosesWithOk)
{
    // A restriction of 0 instead of -1 shows the radio buttons. The last step needs one of them as
    // a place outside the list and the rule that can take the focus, which a hidden widget cannot.
    CTagDlg dlg(QStringLiteral("Format raportu"), TagsReportLine, QString(), 0);
    EXPECT_EQ(RunEditor(dlg,
                        [](QDialog& d) {
                            auto* list = Find<QTreeWidget>(d, "tagList");
                            auto* rule = Find<QPlainTextEdit>(d, "ruleEdit");
                            Focus(d, list);
                            QTest::keyClick(list, Qt::Key_Return);  // nothing selected: nothing happens
                            EXPECT_TRUE(d.isVisible());
                            EXPECT_EQ(rule->toPlainText(), "");
                            list->setCurrentItem(list->topLevelItem(0));
                            // Return and the keypad's Enter are different key codes in Qt, so both
                            // are sent; each inserts the selected tag once, and the dialog must
                            // stay open.
                            QTest::keyClick(list, Qt::Key_Return);
                            QTest::keyClick(list, Qt::Key_Enter);
                            EXPECT_TRUE(d.isVisible());
                            EXPECT_EQ(rule->toPlainText(), "$(Tab)$(Tab)");
                            // Enter in the rule makes a new line.
                            Focus(d, rule);
                            QTest::keyClick(rule, Qt::Key_Return);
                            EXPECT_TRUE(d.isVisible());
                            EXPECT_EQ(rule->toPlainText(), "$(Tab)$(Tab)\n");
                            // Elsewhere Enter is OK.
                            auto* radio = Find<QRadioButton>(d, "forbiddenRadio");
                            Focus(d, radio);
                            // The key closes the dialog before keyClick returns, so visibility can
                            // be checked at once. Focus alone does not choose the radio button,
                            // which is why the restriction is still 0 at the end.
                            QTest::keyClick(radio, Qt::Key_Return);
                            EXPECT_FALSE(d.isVisible());
                            return int(QDialog::Rejected);
                        }),
              QDialog::Accepted);
    EXPECT_EQ(dlg.GetText(), "$(Tab)$(Tab)\n");
    EXPECT_EQ(dlg.GetRestriction(), 0);
}

TEST_F(TagDlgTest, TheTokenObjectRuleIsBuiltFromTagsOnly)
{
    // Of these three kinds only TagsTokenObject has a rule that cannot be typed into. TagsNone,
    // whose list is empty here, shows that an empty list does not disable the field.
    for (const int kind : {TagsTokenObject, TagsNotification, TagsNone}) {
        SCOPED_TRACE(kind);
        CTagDlg dlg(QStringLiteral("Nazwa obiektu tokenu"), kind, QString(), -1);
        RunEditor(dlg, [&](QDialog& d) {
            EXPECT_EQ(Find<QPlainTextEdit>(d, "ruleEdit")->isEnabled(), kind != TagsTokenObject);
            return int(QDialog::Rejected);
        });
    }
}

// SetUp stays that of the base class, so the test has to clear the client tags itself before it
// adds any.
class TagDlgSessionTest : public sessiontest::OpenSessionTest {
protected:
    void TearDown() override { ClearClientTags(); }
};

TEST_F(TagDlgSessionTest, ASubscriberProfileGivesItsAttributeTags)
{
    ClearClientTags();
    AddClientTag(QStringLiteral("$(earlier)"), QStringLiteral("E"));
    // Profile 1 adds four tags to the one put in before, 1 + 4 = 5. Rows are searched for and not
    // indexed, so their order is left open.
    ASSERT_TRUE(LoadClientTags(*doc, 1));
    const std::vector<TagRow> rows = TagRows(TagsNone);
    EXPECT_EQ(rows.size(), 5u);  // added to what was there
    EXPECT_NE(std::find(rows.begin(), rows.end(), TagRow("$(Nazwisko)", "Nazwisko")), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), TagRow("$(earlier)", "E")), rows.end());
    // A number without a profile returns false, and the failed load must neither clear the list
    // nor add to it.
    EXPECT_FALSE(LoadClientTags(*doc, 4242));
    EXPECT_EQ(TagRows(TagsNone).size(), 5u);
}

}  // namespace
