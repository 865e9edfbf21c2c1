/*
 * Checks how commands find their handlers along a chain of view, application and main frame, how
 * actions get their enabled and checked state, and where exceptions from handlers end up. The
 * fixture links three targets into a router and puts a recording hook in place of the exception
 * routing. Tests register handlers on the targets, then route identifiers or trigger actions and
 * look at the calls or at what the hook kept.
 */
#include "core/ExceptionHook.h"
#include "core/RovException.h"
#include "gui/Commands.h"
#include "gui/Guard.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps what reached the exception routing.
class RecordingHook : public IExceptionHook {
public:
    // Copies the text and the site, because the exception is only lent for the duration of the
    // call.
    long Handle(const CException& e, const ExceptionSite& site) override
    {
        texts.push_back(e.GetErrorMessage());
        sites.push_back(site);
        return 0;
    }
    std::vector<QString> texts;
    std::vector<ExceptionSite> sites;
};

struct CommandTest : ::testing::Test {
    RecordingHook hook;
    // Declared after the hook it refers to, so it is destroyed first and the hook is never
    // installed after its own end.
    ScopedSeam<IExceptionHook> installed{hook};
    QObject viewWindow, frameWindow;
    gui::CCmdTarget view{&viewWindow}, app, mainFrame{&frameWindow};
    gui::CommandRouter router;
    CommandTest()
    {
        router.SetLink(gui::CommandRouter::ActiveView, &view);
        router.SetLink(gui::CommandRouter::Application, &app);
        router.SetLink(gui::CommandRouter::MainFrame, &mainFrame);
    }
};

TEST_F(CommandTest, RangesRouteAlongTheChainFirstMatchWins)
{
    std::vector<std::pair<const char*, int>> calls;
    // 105 lies in the view's range and stops there, although the application and the main frame
    // cover it too. 150 misses the view and reaches the application, and 4000 is left to the main
    // frame.
    view.OnCommandRange(100, 110, [&](int id) { calls.push_back({"view", id}); });
    view.OnCommand(105, [&](int id) { calls.push_back({"view-single", id}); });  // shadowed by the range
    app.OnCommandRange(100, 200, [&](int id) { calls.push_back({"app", id}); });
    mainFrame.OnCommandRange(0, 0xFFFF, [&](int id) { calls.push_back({"main", id}); });
    for (int id : {105, 150, 4000})
        EXPECT_TRUE(router.Route(id));
    const std::vector<std::pair<const char*, int>> expected = {{"view", 105}, {"app", 150}, {"main", 4000}};
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_STREQ(calls[i].first, expected[i].first);
        EXPECT_EQ(calls[i].second, expected[i].second);
    }
    // With the last link gone nothing covers 4000, and Route reports that by returning false.
    router.SetLink(gui::CommandRouter::MainFrame, nullptr);
    EXPECT_FALSE(router.Route(4000));
}

TEST_F(CommandTest, AnUpdaterEnablesAndChecksTheAction)
{
    bool on = false;
    view.OnCommandRange(300, 309, [](int) {});
    // The updater covers only part of the handled range, so 307 has a handler but no updater. It
    // reads the flag by reference at each update, which lets the test switch it later.
    view.OnUpdateRange(300, 304, [&](gui::CCmdUI& ui) {
        ui.Enable(on);
        ui.SetCheck(ui.m_nID == 302);
    });
    QAction* checked = router.Action(302);
    QAction* plain = router.Action(301);
    QAction* handledOnly = router.Action(307);
    QAction* orphan = router.Action(999);
    router.UpdateAll();
    EXPECT_FALSE(checked->isEnabled());
    EXPECT_TRUE(checked->isChecked());
    EXPECT_FALSE(plain->isChecked());
    EXPECT_TRUE(handledOnly->isEnabled());  // no updater, but a handler
    EXPECT_FALSE(orphan->isEnabled());      // nobody handles it
    on = true;
    router.RequestUpdate();
    // The requested update is not done inside the call, so the event loop must run before the
    // state is read.
    QTest::qWait(1);
    EXPECT_TRUE(checked->isEnabled());
}

TEST_F(CommandTest, AnExceptionInAHandlerReachesTheRoutingWithItsSite)
{
    view.OnCommand(500, [](int) { throw RovGUIException(); });
    // The exception must not come out of trigger(); it would end the test here instead of reaching
    // the hook.
    router.Action(500)->trigger();
    ASSERT_EQ(hook.sites.size(), 1u);
    EXPECT_EQ(hook.sites[0].message, ExceptionSite::Message::Command);
    EXPECT_EQ(hook.sites[0].window, &viewWindow);
}

TEST_F(CommandTest, AnExceptionInASlotReachesTheRouting)
{
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        // A plain standard exception is thrown here, yet the hook receives a CException that
        // carries its text. The widget given to Guarded becomes the window of the site.
        gui::Guarded(&button, ExceptionSite::Message::Command, [] { throw std::runtime_error("awaria"); });
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(hook.texts.size(), 1u);
    EXPECT_EQ(hook.texts[0], "awaria");
    EXPECT_EQ(hook.sites[0].window, &button);
}

}  // namespace
