// The list extension editors offscreen with item dialogs answered in advance:
// rows, buttons, order, checks at OK, what Cancel keeps, and their pictures.
#include "editors/ExtDlgLists.h"
#include "editors/ExtDlgValues.h"
#include "editors/ExtEditors.h"
#include "editors/ItemEditors.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "vocabulary/Tables.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "DialogKit.h"

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through the selection model with whole rows, replacing the earlier selection, so that the
// dialog gets the usual change signals and updates its buttons.
void SelectRow(QDialog& d, int listId, int row)
{
    auto* list = Ctrl<CSortedListCtrl>(d, listId);
    list->selectionModel()->setCurrentIndex(list->Model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString Cell(QDialog& d, int listId, int row, int column)
{
    return Ctrl<CSortedListCtrl>(d, listId)->Model()->GetItemText(row, column);
}

int Rows(QDialog& d, int listId)
{
    return Ctrl<CSortedListCtrl>(d, listId)->Model()->rowCount();
}

class ListDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        LoadTypeTables();
        RegisterExtensionEditors();
    }
    void SetUp() override
    {
        ItemEditors() = {};
        // Each new access description is an URI numbered in order of adding.
        ItemEditors().accessDescription = [this](QWidget*, CDlgAD_DATA& ad, int mode) {
            // Records which editor asked: the authority list passes 0 and the subject list passes
            // 1, as the tests check at their ends.
            modes.push_back(mode);
            if (!ad.kindName.isEmpty())
                ad.accessMethod = u"ocsp"_s;
            else {
                ad.accessMethod = mode == 0 ? u"caIssuers"_s : u"timeStamp"_s;
                ad.kindName = u"uniformResourceIdentifier"_s;
                ad.value = u"http://x/%1"_s.arg(++added);
            }
            return true;
        };
    }
    // The function set in SetUp captures this, so it must be gone before the fixture object is
    // destroyed.
    void TearDown() override { ItemEditors() = {}; }

    std::vector<int> modes;
    int added = 0;
};

TEST_F(ListDialogs, AuthorityInformationAccessNeedsOneRowAndKeepsTheOrder)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgAIA"_s, [](QDialog& d) {
        // OK on the empty list brings up the message box queued below and leaves the dialog open.
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        // Adds x/1, x/2 and x/3. Moving the first row down gives x/2, x/1, x/3, and removing the
        // last row leaves x/2, x/1, the order checked in the record and in the XML.
        for (int i = 0; i < 3; ++i)
            Click(d, 22365);
        EXPECT_EQ(Rows(d, 22369), 3);
        EXPECT_FALSE(Ctrl<QPushButton>(d, 22366)->isEnabled());  // nothing selected after an add
        SelectRow(d, 22369, 0);
        EXPECT_FALSE(Ctrl<QPushButton>(d, 22367)->isEnabled());  // the first row does not move up
        Click(d, 22368);
        EXPECT_EQ(Cell(d, 22369, 1, 0), u"caIssuers"_s);
        SelectRow(d, 22369, 2);
        EXPECT_FALSE(Ctrl<QPushButton>(d, 22368)->isEnabled());
        Click(d, 22366);
        EXPECT_EQ(Rows(d, 22369), 2);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    // Queued after the dialog because it opens second, while that dialog is still running. All
    // answers must be in place before RunExtAdd starts.
    script.MessageBox(IDOK, u"Brak elementów na liście."_s, MB_OK | MB_ICONERROR);
    auto editor = CreateExtEditor(u"authorityInfoAccess"_s, nullptr);
    auto result = RunExtAdd(*editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    const auto& aia = dynamic_cast<CExtDlgAIA_DATA&>(*result->record);
    ASSERT_EQ(aia.accessDescriptions.size(), 2u);
    EXPECT_EQ(aia.accessDescriptions[0].value, u"http://x/2"_s);
    EXPECT_EQ(aia.accessDescriptions[1].value, u"http://x/1"_s);
    EXPECT_LT(result->xml.indexOf(u"http://x/2"_s), result->xml.indexOf(u"http://x/1"_s));
    EXPECT_EQ(modes, (std::vector<int>{0, 0, 0}));
}

TEST_F(ListDialogs, CancelKeepsTheRecordAndADoubleClickEdits)
{
    CExtDlgSIA_DATA stored;
    CDlgAD_DATA ad;
    ad.accessMethod = u"caRepository"_s;
    ad.kindName = u"dNSName"_s;
    ad.value = u"repo.example.pl"_s;
    stored.accessDescriptions = {ad, ad};
    // The row gets a copy of its own, so the checks below look at the row's record and not at the
    // local one.
    CExtension row(u"subjectInfoAccess"_s, {}, 12, stored.Clone(), true);
    gui_test::Script script;
    script.Dialog(u"CExtDlgSIA"_s, [](QDialog& d) {
        SelectRow(d, 22376, 0);
        // Removes one of the two rows in the dialog. The answer is a cancel, so the row's record
        // must still hold both afterwards.
        Click(d, 22378);
        EXPECT_EQ(Rows(d, 22376), 1);
        return QDialog::Rejected;
    });
    CExtDlgSIA editor(nullptr);
    EXPECT_FALSE(RunExtModify(editor, row));
    script.CheckDone();
    EXPECT_EQ(dynamic_cast<CExtDlgSIA_DATA&>(*row.m_record).accessDescriptions.size(), 2u);

    script.Dialog(u"CExtDlgSIA"_s, [](QDialog& d) {
        auto* list = Ctrl<CSortedListCtrl>(d, 22376);
        // Emits the signal directly, so the test needs no mouse position. The record of row 1
        // already has a kind, so the item function changes its method from caRepository to ocsp.
        emit list->doubleClicked(list->Model()->index(1, 0));
        EXPECT_EQ(Cell(d, 22376, 1, 0), u"ocsp"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgSIA again(nullptr);
    EXPECT_TRUE(RunExtModify(again, row));
    script.CheckDone();
    EXPECT_EQ(dynamic_cast<CExtDlgSIA_DATA&>(*row.m_record).accessDescriptions[1].accessMethod, u"ocsp"_s);
    // One call in all: the cancelled run removed a row without opening an item dialog.
    EXPECT_EQ(modes, (std::vector<int>{1}));
}

TEST_F(ListDialogs, DistributionPointsShowTheirColumns)
{
    // Has to be set before the dialog runs, since the Add button depends on it. It leaves the name
    // flag at its default and sets no reason, which gives the second row its three texts.
    ItemEditors().distributionPoint = [](QWidget*, CDlgDP_DATA& dp) {
        dp.hasReasons = 1;
        dp.hasCrlIssuer = 1;
        return true;
    };
    CExtDlgCDP_DATA stored;
    CDlgDP_DATA named;
    named.hasName = 1;
    named.nameKind = 1;
    // Gives the first row its texts: nameKind 1 shows as nameRelativeToCRLIssuer, and reasons 1
    // and 4 show as keyCompromise,superseded. Without an issuer the last column says Nie.
    named.hasReasons = 1;
    named.reasons[1] = named.reasons[4] = 1;
    stored.distributionPoints = {named};
    gui_test::Script script;
    script.Dialog(u"CExtDlgCDP"_s, [](QDialog& d) {
        EXPECT_EQ(Cell(d, 3501, 0, 0), u"nameRelativeToCRLIssuer"_s);
        EXPECT_EQ(Cell(d, 3501, 0, 1), u"keyCompromise,superseded"_s);
        EXPECT_EQ(Cell(d, 3501, 0, 2), u"Nie"_s);
        Click(d, 3502);
        EXPECT_EQ(Cell(d, 3501, 1, 0), u"Nie"_s);   // no name
        EXPECT_EQ(Cell(d, 3501, 1, 1), QString());  // reasons ticked, none set
        EXPECT_EQ(Cell(d, 3501, 1, 2), u"Tak"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtension row(u"cRLDistributionPoints"_s, {}, 7, stored.Clone(), true);
    CExtDlgCDP editor(nullptr);
    EXPECT_TRUE(RunExtModify(editor, row));
    script.CheckDone();
    EXPECT_EQ(dynamic_cast<CExtDlgCDP_DATA&>(*row.m_record).distributionPoints.size(), 2u);
    EXPECT_EQ(row.m_strXml.count(u"<distributionPoint>"_s), 2);

    // freshestCRL refuses an empty list, cRLDistributionPoints takes one.
    script.Dialog(u"CExtDlgfCRL"_s, [](QDialog& d) {
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        return QDialog::Rejected;
    });
    script.MessageBox(IDOK, u"Wymagany co najmniej jeden element DistributionPoint."_s);
    CExtDlgfCRL fresh(nullptr);
    EXPECT_FALSE(RunExtAdd(fresh));
    script.Dialog(u"CExtDlgCDP"_s, [](QDialog& d) {
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgCDP empty(nullptr);
    auto result = RunExtAdd(empty);
    script.CheckDone();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->xml, u"\t\t<cRLDistributionPoints critical=\"%d\">\n\t\t</cRLDistributionPoints>\n"_s);
}

// SetUp installs an item function for access descriptions alone, so this list has none and its Add
// button must be disabled.
TEST_F(ListDialogs, WithoutItsItemDialogAListOffersNoAdd)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgCDP"_s, [](QDialog& d) {
        EXPECT_FALSE(Ctrl<QPushButton>(d, 3502)->isEnabled());
        return QDialog::Rejected;
    });
    CExtDlgCDP editor(nullptr);
    EXPECT_FALSE(RunExtAdd(editor));
    script.CheckDone();
}

TEST_F(ListDialogs, APolicyWithAUserNotice)
{
    // The answers are queued in the order in which the windows open, although they are nested: the
    // list, the policy, its missing identifier message, the qualifier, its two messages, and the
    // two number inputs. A new check in one of these dialogs means a new entry at the matching
    // place.
    gui_test::Script script;
    script.Dialog(u"CExtDlgCP"_s, [](QDialog& d) {
        Click(d, 3202);
        EXPECT_EQ(Cell(d, 3201, 0, 0), u"1.2.616.1"_s);
        EXPECT_EQ(Cell(d, 3201, 0, 1), u"userNotice"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.Dialog(u"CExtDlgCPPI"_s, [](QDialog& d) {
        Click(d, IDOK);  // no identifier
        EXPECT_TRUE(d.isVisible());
        QTest::keyClicks(Ctrl<QLineEdit>(d, 3301), u"1.2.616.1"_s);
        Click(d, 3305);
        // The policy row sums up its qualifier as the organization and the explicit text, joined
        // by a comma.
        EXPECT_EQ(Cell(d, 3302, 0, 1), u"Org,Tekst"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.MessageBox(IDOK, u"Brak identyfikatora polityki"_s);
    script.Dialog(u"CExtDlgCPQU"_s, [](QDialog& d) {
        EXPECT_EQ(Ctrl<QComboBox>(d, 3407)->currentText(), u"utf8"_s);
        EXPECT_EQ(Ctrl<QComboBox>(d, 3415)->currentText(), u"utf8"_s);
        // A new qualifier starts as cPSuri, so OK asks for the pointer first. After the switch to
        // a user notice the pointer field is disabled and no longer required.
        Click(d, IDOK);  // cPSuri without a pointer
        Click(d, 3402);
        EXPECT_FALSE(Ctrl<QLineEdit>(d, 3403)->isEnabled());
        Click(d, 3404);
        QTest::keyClicks(Ctrl<QLineEdit>(d, 3406), u"Org"_s);
        // An organization alone is not enough: once the notice reference is ticked, OK insists on
        // at least one number.
        Click(d, IDOK);  // no notice numbers
        // Each click opens one number input, answered by the loop below with 1 and then 22. They
        // are joined in that order as 1,22 in the XML.
        Click(d, 3409);
        Click(d, 3409);
        EXPECT_EQ(Ctrl<QListWidget>(d, 3408)->count(), 2);
        Click(d, 3413);
        Ctrl<QPlainTextEdit>(d, 3414)->setPlainText(u"Tekst"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.MessageBox(IDOK, u"Brak określonej wartości cPSuri."_s);
    script.MessageBox(IDOK, u"Brak zadeklarowanych noticeNumbers."_s);
    // The answers run long after the loop has ended, so number is captured by value. It points to
    // a string literal, which lives as long as the program.
    for (const char* number : {"1", "22"})
        script.Dialog(u"CExtDlgInputInt"_s, [number](QDialog& d) {
            QTest::keyClicks(Ctrl<QLineEdit>(d, 4501), QLatin1String(number));
            Click(d, IDOK);
            return QDialog::Accepted;
        });
    CExtDlgCP editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    const auto& cp = dynamic_cast<CExtDlgCP_DATA&>(*result->record);
    ASSERT_EQ(cp.policies.size(), 1u);
    ASSERT_EQ(cp.policies[0].qualifiers.size(), 1u);
    const CExtDlgCPQU_DATA& q = cp.policies[0].qualifiers[0];
    EXPECT_EQ(q.noticeNumbers, (std::vector<QString>{u"1"_s, u"22"_s}));
    EXPECT_EQ(q.explicitTextCharset, u"utf8"_s);
    EXPECT_TRUE(result->xml.contains(u"<noticeNumbers>1,22</noticeNumbers>"_s));
}

TEST_F(ListDialogs, AStoredCharsetNoEntryBeginsWithIsRefused)
{
    CExtDlgCPQU_DATA q;
    q.kind = 1;
    q.hasExplicitText = 1;
    q.explicitText = u"t"_s;
    // None of the entries begins with bmp, so nothing is selected in the box. OK then reports the
    // missing charset instead of quietly saving another one.
    q.explicitTextCharset = u"bmp"_s;
    gui_test::Script script;
    script.Dialog(u"CExtDlgCPQU"_s, [](QDialog& d) {
        EXPECT_EQ(Ctrl<QComboBox>(d, 3415)->currentIndex(), -1);
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        return QDialog::Rejected;
    });
    script.MessageBox(IDOK, u"Brak wybranego rodzaju kodowania explicitText."_s);
    CExtDlgCPQU dialog(nullptr);
    dialog.Load(&q);
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

TEST_F(ListDialogs, EachStatementKindOnce)
{
    std::vector<PresentKinds> offered;
    ItemEditors().qcStatement = [&](QWidget*, CDlgQcS_DATA& s, const PresentKinds& used) {
        offered.push_back(used);
        // Takes the lowest kind not yet in use. The test is whether the key is present, whatever
        // value is stored with it.
        for (int kind = 1; kind <= 5; ++kind)
            if (!used.count(kind)) {
                s.kind = kind;
                s.kindName = g_RovQcStatement.GetName(kind);
                break;
            }
        return true;
    };
    gui_test::Script script;
    script.Dialog(u"CExtDlgQcStatement"_s, [](QDialog& d) {
        // The first add is offered no used kinds and takes 1; the second is told that 1 is used
        // and takes 2, qcLimitValue.
        Click(d, 22297);
        Click(d, 22297);
        EXPECT_EQ(Cell(d, 22301, 1, 0), u"qcLimitValue"_s);
        auto* list = Ctrl<CSortedListCtrl>(d, 22301);
        emit list->doubleClicked(list->Model()->index(0, 0));  // its own kind is offered again
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgQcStatement editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_TRUE(offered[0].empty());
    EXPECT_EQ(offered[1], (PresentKinds{{1, true}}));
    // When row 0 is edited, its own kind 1 is left out of the used ones and just 2 remains.
    // Otherwise a statement could not keep its kind on editing.
    EXPECT_EQ(offered[2], (PresentKinds{{2, true}}));
    EXPECT_TRUE(result->valid);
}

TEST_F(ListDialogs, SubjectDirectoryAttributesOfferUsedKindsOnce)
{
    std::vector<PresentKinds> offered;
    ItemEditors().directoryAttribute = [&](QWidget*, CDlgSdA_DATA& a, const PresentKinds& used) {
        offered.push_back(used);
        // Kind 1 stands for title here: the function picks title while 1 is free and email once it
        // is used.
        a.attributeName = used.count(1) ? u"email"_s : u"title"_s;
        a.value = u"v"_s;
        a.charset = u"utf8"_s;
        return true;
    };
    gui_test::Script script;
    script.Dialog(u"CExtDlgSDA"_s, [](QDialog& d) {
        Click(d, 22675);
        Click(d, 22675);
        EXPECT_EQ(Cell(d, 22673, 1, 0), u"email"_s);
        // Removing title frees its kind. The third add is therefore offered 1 again and puts title
        // behind email, in row 1.
        SelectRow(d, 22673, 0);
        Click(d, 22676);
        Click(d, 22675);
        EXPECT_EQ(Cell(d, 22673, 1, 0), u"title"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgSDA editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[1].count(1), 1u);
    EXPECT_EQ(offered[2].count(1), 0u);
    // The item function stored utf8, but email is written as ia5, its fixed charset.
    EXPECT_TRUE(result->xml.contains(u"<email charset=\"ia5\">v</email>"_s));
}

// Saves pictures of each editor in both languages for people to look at. The one thing the test
// itself asserts is that every listed extension has a registered editor.
TEST_F(ListDialogs, Pictures)
{
    const char* names[] = {"authorityInfoAccess", "subjectInfoAccess", "cRLDistributionPoints",     "freshestCRL",
                           "certificatePolicies", "qcStatements",      "subjectDirectoryAttributes"};
    CExtDlgCPQU_DATA q;
    q.kind = 1;
    q.hasNoticeRef = 1;
    q.organization = u"Tarnel Demo"_s;
    q.noticeNumbers = {u"1"_s, u"2"_s};
    CExtDlgCPPI_DATA pi{u"1.2.616.1.113527.2.5.1.1"_s, {q}, {}};
    for (uint16_t lang : {kLangPolish, kLangEnglish}) {
        // Set before the dialogs are created, so that each is built in the language its picture is
        // named after.
        gui::SetUiLanguage(lang);
        const std::string suffix = lang == kLangEnglish ? "_en" : "_pl";
        for (const char* name : names) {
            auto editor = CreateExtEditor(QLatin1String(name), nullptr);
            ASSERT_TRUE(editor) << name;
            editor->show();
            // The dialog is shown without an event loop of its own, so pending layout and paint
            // events are handled here before the picture is taken.
            QCoreApplication::processEvents();
            gui_test::SaveShot(editor->grab(), ("ext_" + std::string(name) + suffix).c_str());
            editor->reject();
        }
        CExtDlgCPPI policy(nullptr);
        policy.Load(&pi);
        policy.show();
        gui_test::SaveShot(policy.grab(), ("ext_policy" + suffix).c_str());
        policy.reject();
        CExtDlgCPQU qualifier(nullptr);
        qualifier.Load(&q);
        qualifier.show();
        gui_test::SaveShot(qualifier.grab(), ("ext_qualifier" + suffix).c_str());
    }
    // The language is shared by the whole process, and other tests compare Polish texts, so it has
    // to be put back.
    gui::SetUiLanguage(kLangPolish);
}

}  // namespace
