// Every subscriber of the demo data, modified in his space's operator's
// subscriber form with nothing changed, is saved and keeps his node: the
// form offers his present node, the top of the space for a top unit.
#include "SessionFixture.h"

#include "subscribers/DlgNewClient.h"

#include "remote/UlvClient.h"

#include <QComboBox>

using namespace sessiontest;

namespace {

class ModifyUnchanged : public ServerTest {};

TEST_F(ModifyUnchanged, EveryDemoSubscriberIsSavedWhereHeIs)
{
    const struct {
        const char* credential;
        std::vector<int> subscribers;
    } spaces[] = {{"operator", {1, 2, 3, 4, 5}}, {"trainer", {6}}};
    gui_test::Script script;
    for (const auto& space : spaces) {
        SCOPED_TRACE(space.credential);
        const QString profile = QString::fromUtf8(space.credential);
        WriteProfile(profile, server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred(space.credential));
        auto doc = Open(profile);
        for (const int id : space.subscribers) {
            SCOPED_TRACE(id);
            CUlvClient before(*doc, 0, 0, 1);
            before.Load(id);
            ASSERT_EQ(before.GetResult(), 0);
            CDlgNewClient mod(false, true, id, 0, 0, 0, doc.get(), nullptr, false, -1);
            mod.show();
            auto* node = gui::ctrl<QComboBox>(&mod, 29611);
            ASSERT_GE(node->currentIndex(), 0) << "his node is not offered";
            EXPECT_EQ(node->currentData().toInt(), before.GetLinkedId());
            script.MessageBox(IDOK, QStringLiteral("Dane subskrybenta zostały zmodyfikowane."));
            gui::ctrl<QPushButton>(&mod, 1)->click();
            script.CheckDone();
            EXPECT_FALSE(mod.isVisible());
            CUlvClient after(*doc, 0, 0, 1);
            after.Load(id);
            ASSERT_EQ(after.GetResult(), 0);
            EXPECT_EQ(after.GetLinkedId(), before.GetLinkedId());
        }
    }
}

} // namespace
