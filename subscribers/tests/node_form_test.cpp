// The structure-tree node form against the demo server, as an
// administrator: a root node with a picture, a child, and a change that
// keeps the node's picture.
#include "SessionFixture.h"

#include "AdminSession.h"

#include "ShotKit.h"

#include "subscribers/DlgNewNodeClient.h"

#include "core/ResString.h"
#include "gui/PropertyGridItems.h"
#include "gui/PropertyGridModel.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>

using namespace sessiontest;

namespace {

// Runs the node form in an administrator's session, with node profiles that the tests create on
// the server themselves. SetUp opens the session, makes a profile with a name and a picture, and
// keeps a small PNG as bytes. The tests fill the form through its property grid, press OK, and
// read the node back through a fresh record to compare it. Others check that an unreadable file
// stops the sending and that the structure form opens this dialog. Message boxes must be scripted
// before the click that raises them.
class NodeForm : public ServerTest {
protected:
    // The order matters: the message about the work token is announced to the script before the
    // session opens and awaited after it. The profile can be made only afterwards, because it
    // needs the handles of the open document.
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("nodes", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        ExpectWorkTokenMessage(script);
        doc = Open("nodes");
        AwaitWorkTokenMessage(script);
        profile = MakeProfile(u"Oddział", 9, 101, u"Logo");
        ASSERT_GT(profile, 0);
        // The picture is encoded once into png, and these bytes are later compared with those read
        // from the server. A picture that was encoded again on the way could therefore fail the
        // test.
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // A node profile of a required name and one value of the type in the
    // storage column; its id, 0 when the server refuses it.
    int MakeProfile(const char16_t* name, int type, int column, const char16_t* label)
    {
        const BrixHandles h = doc->GetHandles();
        int id = 0;
        // The calls run in order and stop at the first that returns something other than 0. The id
        // filled in by the first call is handed to the two that add attributes: the required name
        // in column 2, then the optional value in the given column.
        const bool made =
            brix_CreateClientProfile(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), 2, name, u"",
                                     u"$(Nazwa)", u"$(Nazwa)", 0, 0, &id) == 0 &&
            brix_AddClientProfileAttr(h.connection, h.userContext, h.sessionContext, id, 1, 2, u"Nazwa", u"",
                                      u"$(Nazwa)", u"", u"", u"", u"", 1, 0, 0, 0) == 0 &&
            brix_AddClientProfileAttr(h.connection, h.userContext, h.sessionContext, id, type, column, label, u"",
                                      u"", u"", u"", u"", u"", 0, 0, 0, 1) == 0;
        return made ? id : 0;
    }
    // Selects a profile as a user would. In Qt, setCurrentIndex does not emit activated, so the
    // signal is emitted here to make the form build its items for the profile.
    static void ChooseProfile(QDialog& dlg, int id)
    {
        auto* profiles = gui::ctrl<QComboBox>(&dlg, 29587);
        profiles->setCurrentIndex(profiles->findData(id));
        emit profiles->activated(profiles->currentIndex());
    }
    // The picture of a node as stored on the server, read through a new record. The result is
    // empty when the load fails or when column 101 holds nothing, so a comparison with png fails
    // instead of reading a null pointer.
    QByteArray Picture(int id)
    {
        CUlvClient node(*doc, 0, 0, 1);
        node.Load(id);
        const CDynBuff* b = node.GetResult() == 0 ? node.GetBinary(101) : nullptr;
        // QByteArray copies the bytes, which is needed because the record that supplied them ends
        // with this function.
        return b && b->GetSize() > 0 ? QByteArray(reinterpret_cast<const char*>(b->GetBytes()), b->GetSize()) : QByteArray();
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    int profile = 0;
    QByteArray png;
};

} // namespace

TEST_F(NodeForm, ARootWithAPictureAChildAndAChangeThatKeepsThePicture)
{
    int root = 0;
    {
        // With 0 as the parent and 0 as the node to change, the form makes a root, and its parent
        // label says so.
        CDlgNewNodeClient dlg(doc->GetOperID(), 0, 0, 1, doc.get(), nullptr, false);
        dlg.show();
        EXPECT_EQ(gui::ctrl<QLabel>(&dlg, 29578)->text(), QStringLiteral("Węzeł typu ROOT"));
        auto* profiles = gui::ctrl<QComboBox>(&dlg, 29587);
        profiles->setCurrentIndex(profiles->findData(profile));
        emit profiles->activated(profiles->currentIndex());
        // One item per attribute in the order they were added: item 0 is the name and item 1 the
        // picture.
        ASSERT_EQ(dlg.Items().size(), 2u);
        dlg.Grid().SetItemText(dlg.Items()[0], QStringLiteral("Oddział Kraków"));
        auto* logo = dynamic_cast<CPictItem*>(dlg.Grid().GetCustomItem(dlg.Items()[1]));
        ASSERT_TRUE(logo);
        // The bytes are loaded straight into the item, so no file dialog is involved.
        ASSERT_TRUE(logo->LoadPicture(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<int>(png.size())));
        Shot(dlg, "node_new");
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        // The new id is read while the dialog still exists; the child and the change below both
        // build on it.
        root = dlg.GetNewNodeId();
    }
    ASSERT_GT(root, 0);
    EXPECT_EQ(Picture(root), png);

    {
        // The same form with the new root as parent: the label now shows that node's name.
        CDlgNewNodeClient child(doc->GetOperID(), root, 0, 2, doc.get(), nullptr, false);
        child.show();
        EXPECT_EQ(gui::ctrl<QLabel>(&child, 29578)->text(), QStringLiteral("Oddział Kraków"));
        auto* profiles = gui::ctrl<QComboBox>(&child, 29587);
        profiles->setCurrentIndex(profiles->findData(profile));
        emit profiles->activated(profiles->currentIndex());
        // The required name first.
        script.MessageBox(IDOK, QStringLiteral("Nazwa"));
        // The name is still empty, so this click is refused with a message naming "Nazwa", and the
        // form stays usable for the second click.
        gui::ctrl<QPushButton>(&child, 1)->click();
        script.CheckDone();
        child.Grid().SetItemText(child.Items()[0], QStringLiteral("Dział kadr"));
        gui::ctrl<QPushButton>(&child, 1)->click();
        ASSERT_GT(child.GetNewNodeId(), 0);
        CUlvClient stored(*doc, 0, 0, 1);
        stored.Load(child.GetNewNodeId());
        // The link to the parent is checked on a record loaded anew, not on the form's own data.
        EXPECT_EQ(stored.GetLinkedId(), root);
    }

    // A change of the name sends the stored picture again.
    CDlgNewNodeClient change(doc->GetOperID(), 0, root, 1, doc.get(), nullptr, true);
    change.show();
    // The profile cannot be switched when an existing node is changed, which is why the items are
    // there without a profile being chosen.
    EXPECT_FALSE(gui::ctrl<QComboBox>(&change, 29587)->isEnabled());
    ASSERT_EQ(change.Items().size(), 2u);
    change.Grid().SetItemText(change.Items()[0], QStringLiteral("Oddział Kraków-Południe"));
    Shot(change, "node_modify");
    script.MessageBox(IDOK, QStringLiteral("zmodyfikowane"));
    gui::ctrl<QPushButton>(&change, 1)->click();
    script.CheckDone();
    // The picture item was not touched in the change form, yet the stored bytes must equal those
    // loaded when the root was made.
    EXPECT_EQ(Picture(root), png);
}

#include "core/RegularFile.h"

// A file chosen for a node's value that no longer reads at OK is told, its
// item takes the focus, and neither a new node nor the change is sent.
TEST_F(NodeForm, AChosenFileThatNoLongerReadsIsToldAndNothingSent)
{
    // A second profile whose optional value has type 10 in column 102; its grid item is a
    // CBinaryItem, while type 9 above gives a CPictItem.
    const int withFile = MakeProfile(u"Oddział z plikiem", 10, 102, u"Statut");
    ASSERT_GT(withFile, 0);
    int node = 0;
    {
        CDlgNewNodeClient dlg(doc->GetOperID(), 0, 0, 1, doc.get(), nullptr, false);
        dlg.show();
        ChooseProfile(dlg, withFile);
        ASSERT_EQ(dlg.Items().size(), 2u);
        dlg.Grid().SetItemText(dlg.Items()[0], QStringLiteral("Oddział Opole"));
        // The file is optional, so the node is created without one. This is the one CreateClient
        // call that the counts in the loop below allow for.
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        node = dlg.GetNewNodeId();
    }
    ASSERT_GT(node, 0);
    const QString gone = QString::fromStdString(scratch("usunięty.bin"));
    // Both ways through the form are tried: false makes a new node, true changes the node just
    // made.
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "change" : "new");
        CDlgNewNodeClient dlg(doc->GetOperID(), 0, change ? node : 0, 1, doc.get(), nullptr, change);
        dlg.show();
        // The change form takes the profile from its node, so a profile is chosen for the new node
        // alone.
        if (!change)
            ChooseProfile(dlg, withFile);
        ASSERT_EQ(dlg.Items().size(), 2u);
        dlg.Grid().SetItemText(dlg.Items()[0], QStringLiteral("Oddział Nysa"));
        auto* file = dynamic_cast<CBinaryItem*>(dlg.Grid().GetCustomItem(dlg.Items()[1]));
        ASSERT_TRUE(file);
        // The path and the flag are set directly, as if the user had picked the file and it had
        // become unreadable before OK.
        file->m_path = gone;
        file->m_fileChosen = true;
        script.MessageBox(IDOK, RegularFileMessage(RegularFileResult::OpenFailed, gone), MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        script.CheckDone();
        EXPECT_TRUE(dlg.isVisible());
        // The item with the faulty file is focused, not the name at index 0, so the user is led to
        // the value to correct.
        EXPECT_EQ(dlg.Grid().GetFocusedItem(), dlg.Items()[1]);
        // Still 1 in both rounds: the call that made the node above. With no ModifyClient call
        // either, the refusal came before anything was sent.
        EXPECT_EQ(server->gw->Calls("CreateClient"), 1);
        EXPECT_EQ(server->gw->Calls("ModifyClient"), 0);
    }
}

#include "subscribers/Commands.h"

#include "gui/TreeCtrl.h"
#include "lists/CommandHandlers.h"
#include "shell/FormAdmStructure.h"

// The structure form opens the node form for a new child and for a change.
TEST_F(NodeForm, TheStructureFormOpensIt)
{
    subscribers::RegisterCommands();
    shell::CFormAdmStructure form(doc.get());
    form.OnInitialUpdate();
    form.show();
    auto* tree = gui::ctrl<NewGui_TreeCtrl>(&form, 29583);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    // Both commands act on the current tree item, so a top unit is selected before they run.
    tree->setCurrentItem(tree->topLevelItem(0));
    const QString rootName = tree->topLevelItem(0)->text(0);
    script
        .Dialog(QStringLiteral("CDlgNewNodeClient"),
                [&](QDialog& d) {
                    // For a new child the label shows the selected unit, since that is the parent,
                    // and the profile can be chosen.
                    EXPECT_EQ(gui::ctrl<QLabel>(&d, 29578)->text(), rootName);
                    EXPECT_TRUE(gui::ctrl<QComboBox>(&d, 29587)->isEnabled());
                    return QDialog::Rejected;
                })
        .Dialog(QStringLiteral("CDlgNewNodeClient"), [](QDialog& d) {
            // For a change the label describes the parent of the selected unit. A top unit has
            // none, so the root text appears, and the profile is locked.
            EXPECT_EQ(gui::ctrl<QLabel>(&d, 29578)->text(), QStringLiteral("Węzeł typu ROOT"));
            EXPECT_FALSE(gui::ctrl<QComboBox>(&d, 29587)->isEnabled());
            return QDialog::Rejected;
        });
    // The order of the two commands must follow the order of the queued dialogs: create first,
    // then modify. Both dialogs are rejected, so the tree is not altered.
    form.OnCommand(shell::CFormAdmStructure::kCreateNode);
    form.OnCommand(shell::CFormAdmStructure::kModify);
    script.CheckDone();
    // The dialog runner and the list handlers are global, so both are emptied to keep this test's
    // registration from later ones.
    shell::SetNodeDialogRunner({});
    lists::ClearListCommandHandlers();
}
