// The card face viewer: a policy's layout rendered on the spot, and nothing
// shown for what the server or the cache does not have.
#include "AdminSession.h"
#include "SessionFixture.h"

#include "personalization/DlgTokenLayout.h"

#include "core/ResString.h"
#include "gui/ControlHelpers.h"
#include "gui/Language.h"
#include "gui/PictureCtrl.h"
#include "gui_test/Shots.h"
#include "remote/BrixFunctions.h"
#include "session/ObjectCaches.h"
#include "session/TokenPolicy.h"
#include "tarnel_paths.h"

#include <QFile>

#include <filesystem>

using namespace sessiontest;
using personalization::CDlgTokenLayout;

namespace {

bool Shown(QWidget* d, int id)
{
    return gui::ctrl<NewGui_PictureCtrl>(d, id)->HasPicture();
}

// An administrator adds the policy's layout.
class TokenLayout : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("layout", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        ExpectWorkTokenMessage(script);
        doc = Open("layout");
        AwaitWorkTokenMessage(script);
    }
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

} // namespace

TEST_F(TokenLayout, ThePolicysLayoutIsRenderedAndAnUnknownOneShowsNothing)
{
    // A policy layout with an obverse only: the renderer's own sample.
    QFile sample(QString::fromStdString((std::filesystem::path(TARNEL_DEMO_DATA_FILE).parent_path() /
                                         "../../../../card_layout/tests/data/golden_landscape.xml")
                                            .string()));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray front = sample.readAll();
    const BrixHandles h = doc->GetHandles();
    int shownId = 0;
    ASSERT_EQ(brix_AddTokenPolicyLayout(h.connection, h.userContext, h.sessionContext, 1, 1, front.constData(),
                                        int(front.size()), nullptr, 0, &shownId),
              0);
    ASSERT_TRUE(ObjectCaches(*doc).tokenPolicy.Get(*doc, 1));
    ASSERT_TRUE(ObjectCaches(*doc).tokenPolicyLayout.Find(shownId));
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        CDlgTokenLayout dlg(doc.get(), shownId, CDlgTokenLayout::kPolicyLayout, nullptr);
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(Shown(&dlg, 29315));
        EXPECT_FALSE(Shown(&dlg, 29316));
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "token_layout_pl" : "token_layout_en");
    }
    gui::SetUiLanguage(kLangPolish);

    // Neither a layout the cache lacks nor an edition the server lacks shows a picture.
    for (const int mode : {CDlgTokenLayout::kPolicyLayout, CDlgTokenLayout::kLayoutEdition}) {
        CDlgTokenLayout dlg(doc.get(), 999999, mode, nullptr);
        dlg.show();
        EXPECT_FALSE(Shown(&dlg, 29315) || Shown(&dlg, 29316)) << mode;
    }
}
