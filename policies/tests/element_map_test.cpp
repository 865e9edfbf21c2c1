// The element map of a certificate policy: its text written and read back
// equal, the editor's rows from the policy's profile, the editor against
// the demo server, and the list command that opens it.
#include "AdminSession.h"

#include "policies/Commands.h"
#include "policies/DlgCertPolMapXml.h"
#include "policies/ElementMap.h"
#include "policies/ElementMapCommands.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace policies {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of ElementMapEntry, not in the unnamed one below. A failed comparison of entries, or of vectors
// of them, then shows readable fields in place of raw bytes.
void PrintTo(const ElementMapEntry& e, std::ostream* os)
{
    *os << "{" << e.active << ", " << e.restriction << ", \"" << e.rule.toStdString() << "\"}";
}
}  // namespace policies

namespace {

// Three subject elements and three alternative names: a fixed country, an
// editable organisation, a hidden common name; an editable e-mail, a
// directory name (no single value) and a hidden editable DNS name.
const QString kMapProfile = uR"(<?xml version="1.0" encoding="UTF-8"?>
<x509Profile>
  <header><type>1</type><name>Certyfikat osobisty</name></header>
  <version>3</version>
  <algorithm>RSA</algorithm>
  <keyLength>2048</keyLength>
  <subject>
    <relativeDistinguishedName name="countryName" required="1" editable="0" hide="0" label="Kraj" charset="printable">PL</relativeDistinguishedName>
    <relativeDistinguishedName name="organizationName" required="1" editable="1" hide="0" label="Organizacja" charset="utf8"></relativeDistinguishedName>
    <relativeDistinguishedName name="commonName" required="0" editable="1" hide="1" label="Nazwa" charset="utf8"></relativeDistinguishedName>
  </subject>
  <certificateExtensions>
    <subjectAltName critical="0">
      <generalName type="rfc822Name" required="0" editable="1" hide="0" label="E-mail"><rfc822Name></rfc822Name></generalName>
      <generalName type="directoryName" required="0" editable="1" hide="0" label="Katalog">
        <directoryName>
          <relativeDistinguishedName name="commonName" required="1" editable="0" hide="0" label="Nazwa" charset="utf8">Jan</relativeDistinguishedName>
        </directoryName>
      </generalName>
      <generalName type="dNSName" required="0" editable="1" hide="1" label="Serwer"><dNSName></dNSName></generalName>
    </subjectAltName>
    <keyUsage critical="1">digitalSignature</keyUsage>
  </certificateExtensions>
</x509Profile>
)"_s;

// A buffer whose GetString is null gives a null QString, so the list view is built only over a
// buffer that holds text.
QString TextOf(const CDynBuff& b)
{
    return b.GetString() ? ListTextView(b).toString() : QString();
}

// Whether xmllint takes the text as well-formed XML.
bool XmllintAccepts(const QString& text)
{
    // The directory and the file in it are removed when the function returns, whichever way it
    // leaves.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"map.xml"_s));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return false;
    // The text goes out as UTF-8, so a declaration in the text has to name that encoding. Closing
    // the file flushes it before the other process opens it.
    file.write(text.toUtf8());
    file.close();
    QProcess lint;
    lint.start(u"xmllint"_s, {u"--noout"_s, file.fileName()});
    // False has several causes besides malformed text: xmllint is not installed, it crashed, or it
    // outlasted the default wait of waitForFinished. The earlier return gives false as well when
    // the temporary file can't be made.
    return lint.waitForFinished() && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

// Pending events are handled first, so that outstanding layout and paint work is done before the
// widget is grabbed.
void ShotMap(QWidget& w, const char* name)
{
    QCoreApplication::processEvents();
    gui_test::SaveShot(w.grab(), name);
}

}  // namespace

TEST(ElementMapText, WrittenAndReadBackEqual)
{
    // Between them the entries take both values of the switch and of the restriction, an empty
    // rule, reserved characters beside Polish letters, and blanks at both ends, which have to
    // survive the reading.
    const std::vector<ElementMapEntry> entries = {
        {true, ModifyAllowed, u"$(Imie) $(Nazwisko)"_s},
        {false, ModifyForbidden, QString()},
        {true, ModifyForbidden, u"Zakład & Syn <Łódź> \"x\" 'y'"_s},
        {false, ModifyAllowed, u"  spacje  "_s},
    };
    const QString text = WriteElementMap(entries);
    EXPECT_TRUE(XmllintAccepts(text)) << text.toStdString();
    const auto read = ReadElementMap(text);
    // An assertion, since the next lines dereference the optional.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 2);
    EXPECT_EQ(read->entries, entries);
    // A rule holding what XML 1.0 cannot carry makes no map.
    for (const QChar c : {QChar(0x0), QChar(0x1), QChar(0x1F), QChar(0xFFFF)})
        EXPECT_TRUE(WriteElementMap({{true, ModifyAllowed, u"$(Imie)"_s + c}}).isEmpty()) << int(c.unicode());
    // A rule without the characters XML reserves keeps the stored form.
    EXPECT_EQ(WriteElementMap({{true, ModifyAllowed, u"$(Email)"_s}}),
              u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><ElementMap version=\"2\">\n"
              "\t<Elem activity=\"1\" modify=\"1\" >$(Email)</Elem>\n</ElementMap>\n"_s);
    // The request builder reads the same rules back.
    vocabulary::CRovXmlCertPolicy store;
    vocabulary::IdReqInterface builder;
    vocabulary::LoadTypeTables();
    // The profile has six elements and the map only four entries. The load still succeeds, and the
    // switch vectors compared below have four places, one for each entry of the map and in its
    // order.
    ASSERT_TRUE(builder.LoadPolicyProfile(store, kMapProfile, text)) << builder.GetLastError().toStdString();
    EXPECT_EQ(builder.m_templates[2], entries[2].rule);
    EXPECT_EQ(builder.m_activity, (std::vector<uint8_t>{1, 0, 1, 0}));
    // ModifyAllowed is stored as 1 and ModifyForbidden as 0, so the restrictions allowed,
    // forbidden, forbidden, allowed become 1, 0, 0, 1.
    EXPECT_EQ(builder.m_modify, (std::vector<uint8_t>{1, 0, 0, 1}));
}

TEST(ElementMapText, Reading)
{
    // In each case, map tells whether ReadElementMap returns a value at all. Where it is false,
    // the version and the entries are placeholders and are not compared. Note that the two flags
    // read differently: activity="7" counts as on, while modify="2" gives ModifyForbidden.
    const struct Case {
        const char* what;
        const char16_t* text;
        bool map;
        int version;
        std::vector<ElementMapEntry> entries;
    } cases[] = {
        {"no version is the older form",
         u"<ElementMap><Elem edit=\"1\">a</Elem><Elem edit=\"0\">b</Elem></ElementMap>",
         true,
         1,
         {{true, RestrictionNone, u"a"_s}, {false, RestrictionNone, u"b"_s}}},
        {"any switch but 0 is on",
         u"<ElementMap version=\"2\"><Elem activity=\"7\" modify=\"2\">a</Elem></ElementMap>",
         true,
         2,
         {{true, ModifyForbidden, u"a"_s}}},
        {"an entry without its modify flag ends the map",
         u"<ElementMap version=\"2\"><Elem activity=\"1\" modify=\"1\">a</Elem><Elem activity=\"1\">b</Elem>"
         u"<Elem activity=\"1\" modify=\"1\">c</Elem></ElementMap>",
         true,
         2,
         {{true, ModifyAllowed, u"a"_s}}},
        {"an older entry without its switch ends the map",
         u"<ElementMap version=\"1\"><Elem>a</Elem><Elem edit=\"1\">b</Elem></ElementMap>",
         true,
         1,
         {}},
        {"another version has no entries",
         u"<ElementMap version=\"3\"><Elem activity=\"1\" modify=\"1\">a</Elem></ElementMap>",
         true,
         3,
         {}},
        {"escaped text",
         u"<ElementMap version=\"2\"><Elem activity=\"0\" modify=\"0\" >a &amp;&lt; b</Elem></ElementMap>",
         true,
         2,
         {{false, ModifyForbidden, u"a &< b"_s}}},
        {"empty text", u"", false, 0, {}},
        {"no element map", u"<Map><Elem edit=\"1\">a</Elem></Map>", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = ReadElementMap(QString::fromUtf16(c.text));
        // A mismatch here ends the whole test, not just this case, so the cases after it are not
        // run.
        ASSERT_EQ(read.has_value(), c.map);
        // A case that expects no map is finished here; there is nothing to dereference.
        if (!read)
            continue;
        EXPECT_EQ(read->version, c.version);
        EXPECT_EQ(read->entries, c.entries);
    }
}

TEST(ElementMapRows, FromTheProfileInElementOrder)
{
    vocabulary::LoadTypeTables();
    vocabulary::CRovXmlCertPolicy store;
    CERT_POLICY builder;
    // The map text is left empty, so the rows come from the profile alone. The load has to accept
    // that, as a policy without rules is no error.
    ASSERT_TRUE(builder.LoadPolicyProfile(store, kMapProfile, {}));
    std::vector<ElementMapRow> rows = ElementMapRows(builder);
    // The flags of a row are independent of each other. A hidden subject element (commonName) is
    // greyed and opens no editor. The hidden dNSName is not greyed, has its tick and opens the
    // editor, yet mayCarryRule is false for it.
    const struct Expected {
        bool rdn, carries, tick, greyed, opens;
        const char* type;
    } expected[] = {
        {true, false, false, true, false, "countryName"},    {true, true, true, false, true, "organizationName"},
        {true, false, false, true, false, "commonName"},     {false, true, true, false, true, "rfc822Name"},
        {false, false, false, true, false, "directoryName"}, {false, false, true, false, true, "dNSName"},
    };
    // The sizes have to agree before the loop, which indexes expected by the row number.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        EXPECT_EQ(rows[i].rdn, e.rdn);
        EXPECT_EQ(rows[i].mayCarryRule, e.carries);
        EXPECT_EQ(rows[i].tick, e.tick);
        EXPECT_EQ(rows[i].greyed, e.greyed);
        EXPECT_EQ(rows[i].opensEditor, e.opens);
        EXPECT_EQ(rows[i].type, QString::fromLatin1(e.type));
        // The link runs both ways: a row names its item by index, and that item holds the number
        // of the row. The loop after this one also relies on the items with rows standing first in
        // m_items.
        EXPECT_EQ(builder.m_items[static_cast<size_t>(rows[i].item)].row, static_cast<int>(i));
    }
    // Items that are no RDN or general name have no row.
    for (size_t i = rows.size(); i < builder.m_items.size(); ++i)
        EXPECT_EQ(builder.m_items[i].row, -1);

    // The older form: no restriction, no text where no rule is used; the
    // newer keeps the text; entries past the last row are dropped.
    ElementMap older{1, {{true, RestrictionNone, u"PL"_s}, {true, RestrictionNone, u"$(Firma)"_s}}};
    // Both entries ask to be active. Row 0 is the fixed countryName, which may carry no rule, so
    // it loses the switch and the text "PL"; row 1 may carry one and keeps both.
    ApplyElementMap(rows, older);
    EXPECT_EQ(rows[0].entry, (ElementMapEntry{false, RestrictionNone, QString()}));
    EXPECT_EQ(rows[1].entry, (ElementMapEntry{true, RestrictionNone, u"$(Firma)"_s}));
    // Seven entries for six rows: the last has no row to go to, and ElementMapEntries gives back
    // six.
    ElementMap newer{2, std::vector<ElementMapEntry>(7, {true, ModifyAllowed, u"x"_s})};
    ApplyElementMap(rows, newer);
    // The switch is cleared here as in the older form, but the restriction and the text stay. Row
    // 3, an editable e-mail name, takes the same entry whole.
    EXPECT_EQ(rows[0].entry, (ElementMapEntry{false, ModifyAllowed, u"x"_s}));
    EXPECT_EQ(rows[3].entry, (ElementMapEntry{true, ModifyAllowed, u"x"_s}));
    EXPECT_EQ(ElementMapEntries(rows).size(), 6u);
}

// Each test gets its own policy on the demo server, made from kMapProfile and given a stored map,
// within the administrator's session that the base class opens. GoogleTest builds a new fixture
// for each test, so edits to one policy don't reach the next test's.
class ElementMaps : public policies_test::AdminSessionTest {
protected:
    void SetUp() override
    {
        // The base comes first, because CreatePolicy and doc depend on its session. A fatal
        // failure inside it only returns from that function, so it has to be asked for before
        // going on.
        AdminSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        policy = CreatePolicy(u"Polityka z regułami"_s, kMapProfile);
        // The calls below need a real policy id; this also stops on zero or a negative result.
        ASSERT_GT(policy, 3);
        // The rules of the demo's personal certificates.
        const QString map = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ElementMap version=\"2\">\n"
                            "<Elem activity=\"0\" modify=\"0\"></Elem><Elem activity=\"0\" modify=\"0\"></Elem>"
                            "<Elem activity=\"0\" modify=\"0\"></Elem><Elem activity=\"0\" modify=\"1\"></Elem>"
                            "<Elem activity=\"1\" modify=\"1\">clientAuth emailProtection</Elem></ElementMap>\n"_s;
        // The map has five entries while the profile gives six rows, so the last row, dNSName,
        // starts with no entry of its own. The tests below count on that gap.
        const BrixHandles h = doc->GetHandles();
        ASSERT_EQ(brix_ChangeCertPolicyMapXml(h.connection, h.userContext, h.sessionContext, policy,
                                              reinterpret_cast<const char16_t*>(map.utf16())),
                  0);
    }
    // Reads the map from the server through the administrator's handles, not through an editor, so
    // it shows what was really stored. The parameter hides the member of the same name. The checks
    // are EXPECT because ASSERT can't be used in a function that returns a value.
    QString StoredMap(int policy)
    {
        const BrixHandles h = doc->GetHandles();
        CDynBuff map;
        EXPECT_EQ(brix_GetCertPolicyMapXml(h.connection, h.userContext, h.sessionContext, policy,
                                           reinterpret_cast<char16_t**>(map.GetDataRef())),
                  0);
        return TextOf(map);
    }
    // Answers the next tag editor, which shows an empty rule and the
    // restriction preselected, with the rule and the restriction.
    void AnswerTags(const QString& rule, int restriction, int preselected)
    {
        // Call this before the action that opens the editor, as the answer has to be waiting by
        // then. The lambda captures by value because it runs after AnswerTags has returned. Since
        // it expects an empty rule, it suits only rows without text; row 4 of the fixture's map
        // would fail.
        script.Dialog(u"CTagDlg"_s, [rule, restriction, preselected](QDialog& d) {
            auto* edit = gui::ctrl<QPlainTextEdit>(&d, 23159);
            EXPECT_EQ(edit->toPlainText(), QString());
            EXPECT_TRUE(gui::ctrl<QRadioButton>(&d, preselected == ModifyAllowed ? 29613 : 29614)->isChecked());
            edit->setPlainText(rule);
            gui::ctrl<QRadioButton>(&d, restriction == ModifyAllowed ? 29613 : 29614)->click();
            gui::ctrl<QPushButton>(&d, 1)->click();
            return d.result();
        });
    }

    // Zero until SetUp has created the policy.
    int policy = 0;
};

TEST_F(ElementMaps, RulesEditedStoredAndReadBackEqual)
{
    // Declared outside the block, because the entries are compared after the first editor is
    // destroyed.
    std::vector<ElementMapEntry> entered;
    {
        CDlgCertPolMapXml dlg(policy, doc.get());
        dlg.show();
        QCoreApplication::processEvents();
        auto* list = gui::ctrl<QTreeWidget>(&dlg, 29108);
        auto* edit = gui::ctrl<QPushButton>(&dlg, 29201);
        // The lines below use items 0 to 5 without a null check, so a wrong count has to stop the
        // test here.
        ASSERT_EQ(list->topLevelItemCount(), 6);
        // The demo map's fourth entry (the first alternative name) allows
        // changes; the fifth holds a rule on an element that takes none.
        EXPECT_EQ(list->topLevelItem(3)->text(1), GetResString(IDS_RULE_MODIFY_ALLOWED));
        // The stored entry has activity="1", but a directory name may carry no rule, so the tick
        // is dropped. The text is kept, as in any map of version 2.
        EXPECT_EQ(list->topLevelItem(4)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(list->topLevelItem(4)->text(5), u"clientAuth emailProtection"_s);
        // No entry reached this row, so its restriction column is empty rather than showing
        // "forbidden".
        EXPECT_EQ(list->topLevelItem(5)->text(1), QString());
        EXPECT_EQ(list->topLevelItem(2)->text(2), u"Basic DN"_s);
        EXPECT_EQ(list->topLevelItem(3)->text(2), u"subjectAltName"_s);

        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_FALSE(edit->isEnabled());
        list->setCurrentItem(list->topLevelItem(1));
        ASSERT_TRUE(edit->isEnabled());
        // Enter in the list edits the selected rule.
        dlg.activateWindow();
        // Focus set in an inactive window takes effect only once that window is active, hence the
        // activation before it and the event processing after it.
        list->setFocus();
        QCoreApplication::processEvents();
        // The stored entry of this row has modify="0", so "forbidden" is expected as preselected.
        // For row 3 below it is modify="1", so "allowed" is.
        AnswerTags(u"$(Firma) & <Syn>"_s, ModifyForbidden, ModifyForbidden);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(gui::ctrl<QLineEdit>(&dlg, 29109)->text(), u"$(Firma) & <Syn>"_s);
        // The stored map has this row switched off, so the tick is set here to make the entry
        // active.
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        AnswerTags(u"$(Email)"_s, ModifyAllowed, ModifyAllowed);
        dlg.EditRule(3);
        list->topLevelItem(3)->setCheckState(0, Qt::Checked);
        // A hidden name that takes a single value opens the editor, though
        // its button stays off.
        list->setCurrentItem(list->topLevelItem(5));
        EXPECT_FALSE(edit->isEnabled());
        // No restriction shown yet: modification is forbidden.
        AnswerTags(u"www.example.pl"_s, ModifyForbidden, ModifyForbidden);
        // The signal is emitted directly, which reaches the connected slot without a mouse event
        // at the item's position.
        emit list->itemDoubleClicked(list->topLevelItem(5), 0);
        // A directory name takes no rule.
        dlg.EditRule(4);
        // No answer was queued for EditRule(4), so that call has to return without opening a tag
        // editor.
        script.CheckDone();
        ShotMap(dlg, "element_map_pl");

        // Copied before OK is pressed, so that the comparison below sets what the editor held
        // against what the server returns.
        for (const ElementMapRow& row : dlg.Rows())
            entered.push_back(row.entry);
        gui::ctrl<QPushButton>(&dlg, 29554)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    const QString stored = StoredMap(policy);
    EXPECT_TRUE(XmllintAccepts(stored)) << stored.toStdString();
    const auto read = ReadElementMap(stored);
    ASSERT_TRUE(read);
    // The stored map had five entries; now it has one for each row, including the sixth, which had
    // none before.
    EXPECT_EQ(read->entries, entered);
    EXPECT_EQ(entered[1], (ElementMapEntry{true, ModifyForbidden, u"$(Firma) & <Syn>"_s}));
    EXPECT_EQ(entered[3], (ElementMapEntry{true, ModifyAllowed, u"$(Email)"_s}));

    // A new editor shows what was stored, and OK without a change stores it again.
    CDlgCertPolMapXml again(policy, doc.get());
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ElementMapEntries(again.Rows()), entered);
    // The comparison is of the whole text, so writing the same rows again has to give the same
    // characters, not just equal entries.
    EXPECT_EQ(again.BuildMapXml(), stored);
}

TEST_F(ElementMaps, NothingStoredWhenThePolicyCannotBeRead)
{
    // No policy has this id, so the editor has no rows and nothing valid to store.
    CDlgCertPolMapXml dlg(999, doc.get());
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gui::ctrl<QTreeWidget>(&dlg, 29108)->topLevelItemCount(), 0);
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 29554)->isEnabled());
    // Called directly, because a click on a disabled button does nothing and would leave the
    // method's own check untested.
    dlg.OnButtonOk();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(StoredMap(policy).contains(u"clientAuth emailProtection"_s), true);
}

TEST_F(ElementMaps, InEnglish)
{
    // The language is set before the editor is constructed, so its texts are loaded in English.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    CDlgCertPolMapXml dlg(policy, doc.get());
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gui::ctrl<QTreeWidget>(&dlg, 29108)->headerItem()->text(0), u"Active"_s);
    ShotMap(dlg, "element_map_en");
}

TEST_F(ElementMaps, CommandRunsOnTheSelectedPolicy)
{
    // The handlers are registered through free functions and outlive a single test, so what an
    // earlier test registered is cleared first.
    lists::ClearListCommandHandlers();
    RegisterCommands();
    lists::CFormListBase view(doc.get(), true);
    view.resize(1000, 500);
    view.show();
    view.OnInitialUpdate(0x1005);
    QTest::mouseClick(gui::ctrl<QPushButton>(&view, 11814), Qt::LeftButton);
    lists::CListViewCommands commands(view, *doc);
    // Nothing is selected yet, so the command has no policy to run on and has to be off.
    EXPECT_FALSE(commands.Commands().IsEnabled(kCertPolicyMapXml));
    bool selected = false;
    for (int row = 0; row < view.Model().rowCount() && !selected; ++row)
        if (view.GetRowId(row) == policy) {
            // The old selection is replaced and the whole row taken, so that exactly this policy
            // is selected when the command runs.
            view.List()->selectionModel()->setCurrentIndex(
                view.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            selected = true;
        }
    // Without this a policy absent from the list would show up only as a disabled command.
    ASSERT_TRUE(selected);
    ASSERT_TRUE(commands.Commands().IsEnabled(kCertPolicyMapXml));
    // Queued before Run, which opens the editor. Six rows show that it opened with the fixture's
    // profile, and the rejected result leaves the stored map alone.
    script.Dialog(u"CDlgCertPolMapXml"_s, [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QTreeWidget>(&d, 29108)->topLevelItemCount(), 6);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Commands().Run(kCertPolicyMapXml));
}

// An operator reads a policy's rules but may not change them: the server's
// refusal is shown and the editor stays open.
TEST_F(ElementMaps, ARefusedChangeIsShown)
{
    sessiontest::WriteProfile(u"element-maps-operator"_s, server->gw->Port(), BRIXAPI_LOGIN_FILES, nullptr);
    // The operator has a document and session apart from the fixture's doc. It is declared before
    // the editor, which is given a plain pointer to it, so the editor is destroyed first.
    std::unique_ptr<CRovDoc> operatorDoc = Open(u"element-maps-operator"_s);
    ASSERT_TRUE(operatorDoc);
    CDlgCertPolMapXml dlg(policy, operatorDoc.get());
    dlg.show();
    QCoreApplication::processEvents();
    // All six rows appear, so the operator's right to read is enough to fill the editor.
    ASSERT_EQ(gui::ctrl<QTreeWidget>(&dlg, 29108)->topLevelItemCount(), 6);
    gui::ctrl<QTreeWidget>(&dlg, 29108)->topLevelItem(1)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(gui::ctrl<QPushButton>(&dlg, 29554)->isEnabled());
    // The message has to be expected before the click, since the refusal is shown while the click
    // is being handled.
    script.MessageBox(IDOK, GetResString(IDS_RULE_MAP_NOT_STORED), MB_OK);
    gui::ctrl<QPushButton>(&dlg, 29554)->click();

    script.CheckDone();
    EXPECT_TRUE(dlg.isVisible());
    // The refused edit stays in the editor's rows, so the user's work is not lost with the failed
    // store.
    EXPECT_EQ(dlg.Rows()[1].entry.active, true);
    // Read through the administrator's session, so the answer doesn't depend on the operator's
    // rights.
    EXPECT_EQ(StoredMap(policy).contains(u"clientAuth emailProtection"_s), true);
}
