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

class NodeForm : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("nodes", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        ExpectWorkTokenMessage(script);
        doc = Open("nodes");
        AwaitWorkTokenMessage(script);
        const BrixHandles h = doc->GetHandles();
        ASSERT_EQ(brix_CreateClientProfile(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), 2,
                                           u"Oddział", u"", u"$(Nazwa)", u"$(Nazwa)", 0, 0, &profile),
                  0);
        ASSERT_EQ(brix_AddClientProfileAttr(h.connection, h.userContext, h.sessionContext, profile, 1, 2, u"Nazwa", u"",
                                            u"$(Nazwa)", u"", u"", u"", u"", 1, 0, 0, 0),
                  0);
        ASSERT_EQ(brix_AddClientProfileAttr(h.connection, h.userContext, h.sessionContext, profile, 9, 101, u"Logo",
                                            u"", u"", u"", u"", u"", u"", 0, 0, 0, 1),
                  0);
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QByteArray Picture(int id)
    {
        CUlvClient node(*doc, 0, 0, 1);
        node.Load(id);
        const CDynBuff* b = node.GetResult() == 0 ? node.GetBinary(101) : nullptr;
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
        CDlgNewNodeClient dlg(doc->GetOperID(), 0, 0, 1, doc.get(), nullptr, false);
        dlg.show();
        EXPECT_EQ(gui::ctrl<QLabel>(&dlg, 29578)->text(), QStringLiteral("Węzeł typu ROOT"));
        auto* profiles = gui::ctrl<QComboBox>(&dlg, 29587);
        profiles->setCurrentIndex(profiles->findData(profile));
        emit profiles->activated(profiles->currentIndex());
        ASSERT_EQ(dlg.Items().size(), 2u);
        dlg.Grid().SetItemText(dlg.Items()[0], QStringLiteral("Oddział Kraków"));
        auto* logo = dynamic_cast<CPictItem*>(dlg.Grid().GetCustomItem(dlg.Items()[1]));
        ASSERT_TRUE(logo);
        ASSERT_TRUE(logo->LoadPicture(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<int>(png.size())));
        Shot(dlg, "node_new");
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        root = dlg.GetNewNodeId();
    }
    ASSERT_GT(root, 0);
    EXPECT_EQ(Picture(root), png);

    {
        CDlgNewNodeClient child(doc->GetOperID(), root, 0, 2, doc.get(), nullptr, false);
        child.show();
        EXPECT_EQ(gui::ctrl<QLabel>(&child, 29578)->text(), QStringLiteral("Oddział Kraków"));
        auto* profiles = gui::ctrl<QComboBox>(&child, 29587);
        profiles->setCurrentIndex(profiles->findData(profile));
        emit profiles->activated(profiles->currentIndex());
        // The required name first.
        script.MessageBox(IDOK, QStringLiteral("Nazwa"));
        gui::ctrl<QPushButton>(&child, 1)->click();
        script.CheckDone();
        child.Grid().SetItemText(child.Items()[0], QStringLiteral("Dział kadr"));
        gui::ctrl<QPushButton>(&child, 1)->click();
        ASSERT_GT(child.GetNewNodeId(), 0);
        CUlvClient stored(*doc, 0, 0, 1);
        stored.Load(child.GetNewNodeId());
        EXPECT_EQ(stored.GetLinkedId(), root);
    }

    // A change of the name sends the stored picture again.
    CDlgNewNodeClient change(doc->GetOperID(), 0, root, 1, doc.get(), nullptr, true);
    change.show();
    EXPECT_FALSE(gui::ctrl<QComboBox>(&change, 29587)->isEnabled());
    ASSERT_EQ(change.Items().size(), 2u);
    change.Grid().SetItemText(change.Items()[0], QStringLiteral("Oddział Kraków-Południe"));
    Shot(change, "node_modify");
    script.MessageBox(IDOK, QStringLiteral("zmodyfikowane"));
    gui::ctrl<QPushButton>(&change, 1)->click();
    script.CheckDone();
    EXPECT_EQ(Picture(root), png);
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
    tree->setCurrentItem(tree->topLevelItem(0));
    const QString rootName = tree->topLevelItem(0)->text(0);
    script
        .Dialog(QStringLiteral("CDlgNewNodeClient"),
                [&](QDialog& d) {
                    EXPECT_EQ(gui::ctrl<QLabel>(&d, 29578)->text(), rootName);
                    EXPECT_TRUE(gui::ctrl<QComboBox>(&d, 29587)->isEnabled());
                    return QDialog::Rejected;
                })
        .Dialog(QStringLiteral("CDlgNewNodeClient"), [](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QLabel>(&d, 29578)->text(), QStringLiteral("Węzeł typu ROOT"));
            EXPECT_FALSE(gui::ctrl<QComboBox>(&d, 29587)->isEnabled());
            return QDialog::Rejected;
        });
    form.OnCommand(shell::CFormAdmStructure::kCreateNode);
    form.OnCommand(shell::CFormAdmStructure::kModify);
    script.CheckDone();
    shell::SetNodeDialogRunner({});
    lists::ClearListCommandHandlers();
}
