// The profile, policy, number and subscriber-profile commands of the lists
// against the demo server: import and export keep the file's bytes, a cut
// file reaches no server, the enabling follows the rows, and every command
// registered here runs.
#include "../../lists/tests/ShownList.h"
#include "ProfileSession.h"
#include "../../testing/gateway/demo/src/Store.h"

#include "editors/Commands.h"
#include "editors/DlgImportX509.h"
#include "editors/ProfileCommands.h"

#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "resources/string_ids.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core_test/InputFiles.h"
#include "vocabulary/ProfileXml.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include <set>

using namespace Qt::Literals::StringLiterals;
using namespace editors;
using namespace editorstest;

namespace {

// The name holds two-byte characters and the description an escaped ampersand and a three-byte
// euro sign, so decoded text (Opis & €) can be told from the stored bytes. Other tests cut or
// replace pieces of this document by searching for them (the type, keyLength and closing tags).
// Keep those substrings spelled as they are: QByteArray::replace changes nothing when it finds no
// match, and the altered case would then be the good profile.
const QByteArray kProfileBytes =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<x509Profile>\n\t<header>\n\t\t<type>1</type>\n"
    "\t\t<name>Zaimportowany \xC5\x82\xC3\xB3\xC5\xBC\xC5\xBA</name>\n\t\t<description>Opis &amp; \xE2\x82\xAC</description>\n"
    "\t</header>\n\t<version>3</version>\n\t<signatureAlgorithm>sha256</signatureAlgorithm>\n"
    "\t<algorithm>RSA</algorithm>\n\t<keyLength>3072</keyLength>\n</x509Profile>\n";

class ProfileCommands : public ProfileServerTest {
protected:
    // Clearing before registering leaves exactly the commands of RegisterCommands in the table.
    // EveryCommandRunsOnce compares the whole table with its own set, so a handler left behind by
    // another test would make it fail.
    void SetUp() override
    {
        ProfileServerTest::SetUp();
        lists::ClearListCommandHandlers();
        RegisterCommands();
    }
    // Handlers and interface language are reached through free functions and outlive the fixture.
    // ImportPromptInEnglish switches to English, while the other tests compare Polish messages, so
    // Polish is set again here.
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        gui::SetUiLanguage(kLangPolish);
    }

    // Puts the bytes under the test's scratch path and returns that path for the scripted file
    // dialog. The QFile closes when the function returns, which flushes the bytes before a command
    // opens the file.
    QString WriteFile(const char* name, const QByteArray& bytes)
    {
        const QString path = QString::fromStdString(scratch(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as an empty array, so a missing export shows up as a
    // mismatch with the expected bytes.
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Answers to windows are queued here before the command that opens them, in the order the
    // windows appear. CheckDone follows the command, and only then are the stored results looked
    // at.
    gui_test::Script script;
};

} // namespace

// Reads the same document from two files, then imports both through command 1436 and exports the
// second through 1437. The bytes are compared at every stop: after reading, in the server and in
// the exported file.
TEST_F(ProfileCommands, FileWithAndWithoutByteOrderMarkGivesTheSameProfile)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    const QString plain = WriteFile("plain.xml", kProfileBytes);
    // EF BB BF is the UTF-8 byte order mark. The reader has to drop it, because both files must
    // give kProfileBytes and the same text.
    const QString marked = WriteFile("marked.xml", "\xEF\xBB\xBF" + kProfileBytes);
    ProfileFile a, b;
    uint32_t message = 0;
    ASSERT_TRUE(ReadProfileFile(plain, a, message));
    ASSERT_TRUE(ReadProfileFile(marked, b, message));
    EXPECT_EQ(a.bytes, kProfileBytes);
    EXPECT_EQ(b.bytes, kProfileBytes);
    EXPECT_EQ(a.text, b.text);
    // The name shows that the bytes were decoded as UTF-8, and the description below that &amp;
    // was turned back into a plain ampersand.
    EXPECT_EQ(a.name, u"Zaimportowany łóżź"_s);
    EXPECT_EQ(b.description, u"Opis & €"_s);
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(b.kind, 1);

    ShownList s(*doc, 0x1000);
    // Ids are expected in sequence: the plain file becomes kNewProfile and the marked one
    // kNewProfile + 1. The name typed in the dialog, the fetch and the export further down all
    // rely on this.
    int next = kNewProfile;
    for (const QString& path : {plain, marked}) {
        script.OpenFile(path)
            .Dialog(u"CDlgImportX509"_s,
                    [&](QDialog& d) {
                        // The name field starts with the name from the file's header, before the
                        // test types its own.
                        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 22555)->text(), u"Zaimportowany łóżź"_s);
                        Shot(d, "profile_import_pl");
                        // The server takes one profile of a name per space.
                        gui::ctrl<QLineEdit>(&d, 22555)->setText(u"Import %1"_s.arg(next));
                        gui::ctrl<QPushButton>(&d, 1)->click();
                        // The dialog's own result is passed on instead of a fixed Accepted, so the
                        // outcome is what its button really did.
                        return d.result();
                    })
            .MessageBox(IDOK, u"Profil X509 zostal utworzony."_s);
        ASSERT_TRUE(s.commands->Commands().Run(1436));
        script.CheckDone();
        const auto stored = Fetch(*doc, next);
        ASSERT_TRUE(stored) << next;
        // Typing another name does not rewrite the document: the stored XML still carries the
        // header name from the file, while the profile itself is called "Import" and its id. For
        // the marked file this also shows that no byte order mark was stored.
        EXPECT_EQ(stored->xml.toUtf8(), kProfileBytes);
        EXPECT_EQ(stored->name, u"Import %1"_s.arg(next));
        ++next;
    }

    // The export writes the stored document's bytes as they are.
    s.view->Search();
    // Both imports happened after the list was first shown, so the search above comes before the
    // selection. The second import is the one chosen, which also shows that the mark of its source
    // file does not come back in the export.
    ASSERT_TRUE(s.Select(kNewProfile + 1));
    const QString out = QString::fromStdString(scratch("export.xml"));
    script.SaveFile(out).MessageBox(IDOK, u"Profil X.509 o ID = %1 został zapisany w pliku"_s.arg(kNewProfile + 1));
    ASSERT_TRUE(s.commands->Commands().Run(1437));
    script.CheckDone();
    EXPECT_EQ(ReadFile(out), kProfileBytes);
}

// Each bad input goes through the whole import command and must end in a message with id
// kNewProfile still unused. As no case may create a profile, the same id serves for all of them.
TEST_F(ProfileCommands, CutOrForeignFileSendsNothing)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    ShownList s(*doc, 0x1000);
    // The letter ł is the two bytes C5 82. Adding 1 to the position of the first keeps C5 and
    // drops 82, so the file ends in an incomplete UTF-8 sequence.
    const int cutAt = kProfileBytes.indexOf("\xC5\x82") + 1;  // inside a character
    struct Case {
        const char* file;
        QByteArray bytes;
        QString message;
    };
    // The cases fail at different stages. The first three are not complete XML: the closing root
    // tag is gone, a character is halved, or there is nothing at all. The fourth is well-formed
    // but has another root element, and the last is a proper profile whose type 300 is out of
    // range, so these two have messages of their own.
    const Case cases[] = {
        {"cut-element.xml", kProfileBytes.left(kProfileBytes.indexOf("</x509Profile>")), u"Błąd parsowania XMLa profilu."_s},
        {"cut-character.xml", kProfileBytes.left(cutAt), u"Błąd parsowania XMLa profilu."_s},
        {"empty.xml", QByteArray(), u"Błąd parsowania XMLa profilu."_s},
        {"other.xml", "<?xml version=\"1.0\"?>\n<other><header><name>x</name></header></other>\n",
         u"nie zawiera profilu X.509"_s},
        {"type300.xml", QByteArray(kProfileBytes).replace("<type>1</type>", "<type>300</type>"), u"spoza zakresu"_s},
    };
    for (const Case& c : cases) {
        script.OpenFile(WriteFile(c.file, c.bytes)).MessageBox(IDOK, c.message);
        // Run gives true for a refused file as well: it tells that the command was carried out,
        // not that a profile was imported.
        ASSERT_TRUE(s.commands->Commands().Run(1436)) << c.file;
        script.CheckDone();
        EXPECT_FALSE(Fetch(*doc, kNewProfile)) << c.file;
    }

    // A named pipe, a folder or a file longer than a profile is refused at
    // once, by its name.
    core_test::RefusedInputs refused(scratch("refused"), vocabulary::kMaxProfileDocument);
    ASSERT_TRUE(refused.Ok());
    for (const core_test::RefusedInput& input : refused.Inputs()) {
        SCOPED_TRACE(input.kind);
        // The expected text is built from the refusal result and the path, and the flags ask for
        // an error box with OK as its one button. No import dialog is queued, because the refusal
        // comes before it.
        script.OpenFile(input.path)
            .MessageBox(IDOK, RegularFileMessage(input.result, input.path), MB_OK | MB_ICONERROR);
        ASSERT_TRUE(s.commands->Commands().Run(1436));
        script.CheckDone();
        EXPECT_FALSE(Fetch(*doc, kNewProfile));
    }
}

// A profile the reader refuses says why, naming the element; a CVC profile
// is refused after its dialog: neither reaches the server.
TEST_F(ProfileCommands, RefusedProfilesSayWhyAndSendNothing)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    ShownList s(*doc, 0x1000);
    // ABCD is proper hexadecimal but not DER: after the tag byte AB, the length byte CD announces
    // 77 further length bytes (CD is 80 plus 4D in hexadecimal), and none follow.
    const QByteArray badDer =
        QByteArray(kProfileBytes)
            .replace("</keyLength>\n", "</keyLength>\n\t<certificateExtensions>\n\t\t<extension critical=\"0\">"
                                       "<name>x</name><objectId>1.2.3</objectId><value>ABCD</value></extension>\n"
                                       "\t</certificateExtensions>\n");
    // XML 1.0 does not allow the character U+0001, not even written as the reference &#1;, so the
    // fault lies inside keyLength and the problem text must name that element.
    const QByteArray control = QByteArray(kProfileBytes).replace("<keyLength>3072", "<keyLength>&#1;3072");
    const struct Case {
        const char* file;
        QByteArray bytes;
        QString element;
    } cases[] = {
        {"bad-der.xml", badDer, u"value: not hexadecimal DER"_s},
        {"control.xml", control, u"keyLength"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProfileFile file;
        uint32_t message = 0;
        const QString path = WriteFile(c.file, c.bytes);
        // The reader is called directly first, to check its message id and to get the problem
        // text. That text then serves as the second line of the message expected from the command.
        EXPECT_FALSE(ReadProfileFile(path, file, message));
        EXPECT_EQ(message, IDS_PROFILE_XML_PARSE_FAILED);
        EXPECT_TRUE(file.problem.contains(c.element)) << file.problem.toStdString();
        script.OpenFile(path).MessageBox(IDOK, u"Błąd parsowania XMLa profilu.\n"_s + file.problem);
        ASSERT_TRUE(s.commands->Commands().Run(1436));
        script.CheckDone();
        EXPECT_FALSE(Fetch(*doc, kNewProfile));
    }

    const QByteArray cvc = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<cvcProfile>\n\t<header>\n\t\t<type>0</type>\n"
                           "\t\t<name>CVC</name>\n\t\t<description></description>\n\t</header>\n"
                           "\t<profileIdentifier>0</profileIdentifier>\n\t<type>cwa14890</type>\n"
                           "\t<holderReference>\n\t\t<value>DEMO</value>\n\t</holderReference>\n</cvcProfile>\n";
    script.OpenFile(WriteFile("cvc.xml", cvc))
        .Dialog(u"CDlgImportX509"_s,
                [&](QDialog& d) {
                    gui::ctrl<QPushButton>(&d, 1)->click();
                    return d.result();
                })
        .MessageBox(IDOK, GetResString(IDS_CVC_PROFILE_CREATE_FAILED));
    ASSERT_TRUE(s.commands->Commands().Run(1436));
    script.CheckDone();
    EXPECT_FALSE(Fetch(*doc, kNewProfile)) << "a CVC profile reached the server";
}

// Opens a session and a list for each case and asks only whether commands are enabled; none is
// run.
TEST_F(ProfileCommands, EnablingFollowsTheRowAndTheRole)
{
    struct Case {
        const char* credential;
        lists::ListKind kind;
        int row;  // object id to select, 0: none
        // Only the ids in these two lists are checked. A command in neither, such as 1432 for
        // profile 3, is left open.
        std::vector<int> enabled, disabled;
    };
    // Without a row only 1430 and 1436 are enabled of those checked, as they need no existing
    // profile. Modifying (1431) and activating (1433) stay disabled on profiles 1 and 3:
    // EveryCommandRunsOnce first has to make the one new and block the other. The auditor keeps
    // export and the two information windows but loses whatever creates or changes a profile.
    const Case cases[] = {
        {"admin", 0x1000, 0, {1430, 1436}, {1431, 1432, 1433, 1434, 1437, 1438}},
        {"admin", 0x1000, 1, {1430, 1432, 1434, 1436, 1437, 1438, 1439, 1435}, {1431, 1433}},
        {"admin", 0x1000, 3, {1434, 1437}, {1431, 1433}},
        {"auditor", 0x3006, 1, {1437, 1438, 1439, 1435}, {1430, 1431, 1432, 1433, 1434, 1436}},
        {"admin", 0x1004, 1, {1130, 1132, 1137}, {}},
        {"admin", 0x1005, 1, {1140, 1142, 1147}, {}},
    };
    for (const Case& c : cases) {
        auto doc = OpenAs(c.credential);
        ASSERT_TRUE(doc) << c.credential;
        ShownList s(*doc, c.kind);
        if (c.row) {
            ASSERT_TRUE(s.Select(c.row)) << c.credential << " " << c.kind;
        }
        for (int id : c.enabled)
            EXPECT_TRUE(s.commands->Commands().IsEnabled(id)) << c.credential << " " << c.kind << " " << id;
        for (int id : c.disabled)
            EXPECT_FALSE(s.commands->Commands().IsEnabled(id)) << c.credential << " " << c.kind << " " << id;
        // The commands and the view work on the session, so they are released before doc is reset
        // at the end of each case.
        s.commands.reset();
        s.view.reset();
        doc.reset();
    }
}

TEST_F(ProfileCommands, EveryCommandRunsOnce)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    // Only a new profile is modified: the demo's first one made new again.
    ASSERT_TRUE(server->demo->store().SetStatus("Prof", 1, 21));
    {
        ShownList s(*doc, 0x1000);
        ASSERT_TRUE(s.Select(1));
        // Rejecting the editor window proves that the command opens it while storing nothing, so
        // the ids and names in the server stay as they were.
        const auto reject = [](QDialog&) { return int(QDialog::Rejected); };
        script.Dialog(u"CSheetNewX509"_s, reject);
        ASSERT_TRUE(s.commands->Commands().Run(1430));
        script.Dialog(u"CSheetNewX509"_s, [](QDialog& d) {
            // A modified profile keeps its name: the server does not take a new one.
            EXPECT_TRUE(d.findChild<QLineEdit*>(u"nameEdit"_s)->isReadOnly());
            // The stored "sha256WithRSAEncryption" is the hash entry "sha256".
            EXPECT_EQ(d.findChild<QComboBox*>(u"hashCombo"_s)->currentText(), u"sha256"_s);
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(s.commands->Commands().Run(1431));
        script.Dialog(u"CSheetNewX509"_s, [](QDialog& d) {
            EXPECT_FALSE(d.findChild<QLineEdit*>(u"nameEdit"_s)->isReadOnly());
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(s.commands->Commands().Run(1432));
        script.Dialog(u"CTreeInfo"_s, [](QDialog& d) {
            Shot(d, "profile_show_tree_pl");
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(s.commands->Commands().Run(1438));
        script.Dialog(u"CEditInfo"_s, [](QDialog& d) {
            const auto* text = d.findChild<QPlainTextEdit*>();
            if (text) {
                EXPECT_TRUE(text->toPlainText().contains(u"<x509Profile>"_s));
            }
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(s.commands->Commands().Run(1439));
        script.CheckDone();
        // The demo's CVC profile shows as the X.509 ones do.
        ASSERT_TRUE(s.Select(3));
        script.Dialog(u"CTreeInfo"_s, [](QDialog&) { return int(QDialog::Accepted); });
        ASSERT_TRUE(s.commands->Commands().Run(1438));
        script.CheckDone();
        // The CVC profile is active: blocked, then activated again.
        ASSERT_TRUE(s.Select(3));
        // Blocking has to come first, because activating is disabled on an active profile. The
        // pair leaves profile 3 active, as it was found.
        script.MessageBox(IDOK, u"Profil X.509 o ID = 3 został zablokowany."_s);
        ASSERT_TRUE(s.commands->Commands().Run(1434));
        script.CheckDone();
        ASSERT_TRUE(s.Select(3));
        script.MessageBox(IDOK, u"Profil X.509 o ID = 3 został uaktywniony."_s);
        ASSERT_TRUE(s.commands->Commands().Run(1433));
        script.CheckDone();
    }
    // The status changes and information of the other lists, run by their
    // handlers: the whole message the change gives, and the status the
    // server then holds (the list read again).
    struct Case {
        lists::ListKind kind;
        int command;
        QString expected;  // a message, or the class of the dialog shown
        bool dialog;
        // Null for the information windows, which change no status; the second reading is then
        // skipped.
        const char* stored = nullptr;  // the status cell read from the server again
    };
    // In each list the blocking command stands before the activating one. Both act on object 1, so
    // the second finds a blocked object and leaves it active again. Reordering the rows would
    // break that.
    const Case cases[] = {
        {0x1004, 1134, FormatRes(IDS_CRL_POLICY_DISABLED, 1), false, "Zablokowana"},
        {0x1004, 1133, FormatRes(IDS_CRL_POLICY_ACTIVATED, 1), false, "Aktywna"},
        {0x1004, 1136, u"CListInfo"_s, true},
        {0x1005, 1144, FormatRes(IDS_CERT_POLICY_DISABLED, 1), false, "Zablokowana"},
        {0x1005, 1143, FormatRes(IDS_CERT_POLICY_ACTIVATED, 1), false, "Aktywna"},
        {0x1005, 1146, u"CListInfo"_s, true},
        {0x1011, 1386, FormatRes(IDS_NUMBER_DISABLED, 1), false, "Zablokowany"},
        {0x1011, 1385, FormatRes(IDS_NUMBER_ACTIVATED, 1), false, "Aktywny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        {
            ShownList s(*doc, c.kind);
            ASSERT_TRUE(s.Select(1)) << c.command;
            if (c.dialog)
                script.Dialog(c.expected, [](QDialog&) { return int(QDialog::Accepted); });
            else
                script.MessageBox(IDOK, c.expected);
            lists::ListCommandContext ctx{*s.view, *doc, *s.commands, c.command};
            // The handler is called with a context built by hand, so the enabling rules are not
            // asked. The at() call throws for a command that is not registered, instead of adding
            // an empty handler as operator[] would.
            lists::ListCommandHandlers().at(c.command)(ctx);
            script.CheckDone();
        }
        if (c.stored) {
            // The first list has gone out of scope, so this one reads the server anew. A status
            // changed only in the old view would not be seen here.
            ShownList again(*doc, c.kind);
            const int status = int(again.view->Model().Columns().indexOf(u"Status"_s));
            ASSERT_GE(status, 0);
            // The row is found by its id, since the order of the rows is not fixed by the test. It
            // stays -1 when object 1 is missing, which the assertion below catches.
            int row = -1;
            for (int r = 0; r < again.view->Model().rowCount(); ++r)
                if (again.view->GetRowId(r) == 1)
                    row = r;
            ASSERT_GE(row, 0);
            EXPECT_EQ(again.view->Model().CellText(row, status).toString(), QString::fromUtf8(c.stored));
        }
    }
    // The dialogs of other folders are not this folder's.
    for (int command : {1130, 1131, 1132, 1137, 1140, 1141, 1142, 1147, 1148, 1149, 1150, 1384, 1393, 1394, 1776, 1777})
        EXPECT_EQ(lists::ListCommandHandlers().count(command), 0u) << command;
    // Every command this folder registers is one run here (import and export by the tests above).
    std::set<int> run = {1430, 1431, 1432, 1433, 1434, 1436, 1437, 1438, 1439};
    for (const Case& c : cases)
        run.insert(c.command);
    std::set<int> registered;
    for (const auto& [command, handler] : lists::ListCommandHandlers())
        registered.insert(command);
    // The sets must be equal both ways: a newly registered command that is not run here fails the
    // test, and so does one listed here but no longer registered.
    EXPECT_EQ(registered, run);
}

TEST_F(ProfileCommands, ImportPromptInEnglish)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    // The language is switched before the dialog is built, so that its texts are loaded in
    // English.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    // The document passed in is an X.509 one, yet the title speaks of CVC: it follows the other
    // arguments and not the root element of the text.
    CDlgImportX509 dlg(1, 2, u"CVC"_s, u"Opis"_s, QString::fromUtf8(kProfileBytes), doc.get());
    dlg.resize(700, 500);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), u"CVC profile import"_s);
    Shot(dlg, "profile_import_en");
}

// Calls the remote functions directly, past the editor's own checks, to pin down the demo server's
// answers: 0 for a stored profile, 41 for a refused one and 54 for the auditor's attempt.
TEST_F(ProfileCommands, ServerStoresProfilesByItsRules)
{
    const QString cvc = u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<cvcProfile>\n\t<header>\n\t\t<type>0</type>\n"
                        u"\t\t<name>CVC</name>\n\t\t<description></description>\n\t</header>\n"
                        u"\t<profileIdentifier>0</profileIdentifier>\n\t<type>cwa14890</type>\n</cvcProfile>\n"_s;
    // The strings are taken by reference and outlive the call, so the utf16() pointers into them
    // stay valid while it runs.
    const auto create = [](CRovDoc& doc, const QString& name, const QString& xml, int type = 0) {
        const BrixHandles h = doc.GetHandles();
        return brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, 1, type, u"{guid}",
                                   reinterpret_cast<const char16_t*>(name.utf16()), u"",
                                   reinterpret_cast<const char16_t*>(xml.utf16()));
    };
    {
        auto auditor = OpenAs("auditor");
        ASSERT_TRUE(auditor);
        // The admin stores this same name and document with result 0 further down, so the role
        // alone makes the difference.
        EXPECT_EQ(create(*auditor, u"CVC"_s, cvc), 54);
    }
    auto admin = OpenAs("admin");
    ASSERT_TRUE(admin);
    // Dropping five characters from the end leaves the closing tag as </cvcProf, so the root
    // element is never closed.
    EXPECT_EQ(create(*admin, u"CVC"_s, cvc.left(cvc.size() - 5)), 41);  // cut
    EXPECT_EQ(create(*admin, u"CVC"_s, cvc, 7), 41);                    // no such type
    EXPECT_EQ(create(*admin, u"Certyfikat osobisty"_s, cvc), 41);       // name taken
    // The three refused calls above must use up no id: this first stored profile is read back
    // below as kNewProfile.
    ASSERT_EQ(create(*admin, u"CVC"_s, cvc), 0);
    CDynBuff xml;
    const BrixHandles h = admin->GetHandles();
    ASSERT_EQ(brix_GetX509ProfXml(h.connection, h.userContext, h.sessionContext, kNewProfile,
                                  reinterpret_cast<char16_t**>(xml.GetDataRef())),
              0);
    EXPECT_EQ(ListTextView(xml).toString(), cvc);
    EXPECT_EQ(brix_ModifyX509Prof(h.connection, h.userContext, h.sessionContext, 99, 0, u"", u"<cvcProfile></cvcProfile>"),
              41);
}
