// The run window's frame with a run of the test's own: report lines from the
// worker reach the window in order, prompts run on the window thread, pause,
// resume and abort are answered while the worker runs, and no way of closing
// the window leaves the worker behind or hangs.
#include "RunTestKit.h"

#include "core/ResString.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace issuance;
using issuance_test::CDlgTestRun;
using issuance_test::WaitFor;

namespace {

// Finds a button of the run window by its control id, for the standard OK and Cancel as well as
// the numbered ones.
QPushButton* FrameButton(QWidget& w, int id)
{
    return gui::ctrl<QPushButton>(&w, id);
}

TEST(RunFrame, WorkerLinesReachTheWindowInOrderWithStatesAndTheRunEnds)
{
    CDlgTestRun dlg([](CTokenPersParams& p) {
        p.GetReport()->StartClock();
        p.GetReport()->SetProgressRange(1, 0, 4, 0);
        // The states run through 0 to 3 and repeat, and the number in each text makes a lost or
        // swapped line visible.
        for (int i = 0; i < 200; ++i)
            p.Report(i % 4, QStringLiteral("linia %1").arg(i), i % 50 == 0, false);
        // A tab is shown as 16 spaces, which the check on line texts[200] expects.
        p.Report(0, QStringLiteral("a\tb"), false, false);
        p.GetReport()->OnRunFinished();
        return 0;
    });
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const QStringList texts = dlg.ReportTexts();
    // The 200 numbered lines and the one with the tab. They are read as soon as the run counts as
    // finished, so no line may still be on its way at that point.
    ASSERT_EQ(texts.size(), 201);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(texts[i], QStringLiteral("linia %1").arg(i));
    EXPECT_EQ(texts[200], QStringLiteral("a") + QString(16, QLatin1Char(' ')) + QStringLiteral("b"));
    EXPECT_EQ(dlg.ReportStates()[3], 3);
    // The end of the run swaps the buttons: OK closes the window now, and Cancel has nothing left
    // to abort.
    EXPECT_TRUE(FrameButton(dlg, IDOK)->isEnabled());
    EXPECT_FALSE(FrameButton(dlg, IDCANCEL)->isEnabled());
    // No certificate: nothing to save, and Close does not ask.
    EXPECT_FALSE(FrameButton(dlg, 22627)->isEnabled());
    gui_test::Script script;
    QTest::mouseClick(FrameButton(dlg, IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    script.CheckDone();
}

TEST(RunFrame, APromptOfTheWorkerIsAnsweredOnTheWindowThread)
{
    std::atomic<bool> onWindow{false};
    // A plain int is enough because the worker reads it after OnWindowThread has returned. If that
    // call came back before the prompt had run, the line could say 0 instead of 42.
    int answer = 0;
    CDlgTestRun dlg([&](CTokenPersParams& p) {
        const bool ran = p.GetReport()->OnWindowThread([&] {
            onWindow = QThread::currentThread() == qApp->thread();
            answer = 42;
        });
        p.Report(ran ? 2 : 1, QStringLiteral("odpowiedź %1").arg(answer), false, false);
        return 0;
    });
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_TRUE(onWindow);
    // value(0) gives an empty string when there is no line, so a lost report fails the comparison
    // without reading past the list.
    EXPECT_EQ(dlg.ReportTexts().value(0), QStringLiteral("odpowiedź 42"));
}

// A worker that writes a line each step until it is told to stop.
int Steps(CTokenPersParams& p, std::atomic<int>& steps)
{
    while (!p.CheckAbort()) {
        // A bound in case the abort never arrives: a million steps of at least 100 microseconds
        // each take 100 seconds or more, and then the worker ends with 1, which is not the result
        // of an abort.
        if (++steps > 1000000)
            return 1;
        if (steps % 100 == 0)
            p.Report(0, QStringLiteral("krok"), false, false);
        QThread::usleep(100);
    }
    // Tells a run stopped by the operator from one that failed; the window's parameters carry this
    // value as the result.
    return kRunAborted;
}

TEST(RunFrame, PauseHoldsTheWorkerResumeFreesItAndAbortEndsTheRun)
{
    std::atomic<int> steps{0};
    CDlgTestRun dlg([&](CTokenPersParams& p) { return Steps(p, steps); });
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return steps > 10; }));
    dlg.OnPause();
    EXPECT_TRUE(dlg.Params().Paused());
    // The window goes on working while the worker waits.
    QApplication::processEvents();
    dlg.OnResume();
    // Counted from after the resume, so ten further steps can only come from a worker that is
    // running again.
    const int before = steps;
    ASSERT_TRUE(WaitFor([&] { return steps > before + 10; }));
    dlg.OnPause();
    // Abort is pressed while the run is paused. It has to release the worker as well as stop it,
    // or the wait for the end below would time out.
    QTest::mouseClick(FrameButton(dlg, IDCANCEL), Qt::LeftButton);
    // The first line is written at once, while the worker is paused.
    EXPECT_TRUE(dlg.ReportTexts().last().endsWith(GetResString(IDS_RUN_ABORTING)));
    EXPECT_FALSE(FrameButton(dlg, IDCANCEL)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const QStringList texts = dlg.ReportTexts();
    // At least the aborting line and the two closing ones. "krok" lines may stand among the
    // earlier ones, so only the last two are checked by position.
    ASSERT_GE(texts.size(), 3);
    // endsWith allows for text the window may put in front of the message.
    EXPECT_TRUE(texts[texts.size() - 2].endsWith(GetResString(IDS_RUN_ABORTED_BY_OPERATOR)));
    EXPECT_TRUE(texts.last().endsWith(GetResString(IDS_RUN_ABORTED)));
    EXPECT_EQ(dlg.Params().result, kRunAborted);
    EXPECT_TRUE(FrameButton(dlg, IDOK)->isEnabled());
}

TEST(RunFrame, ClosingOrDestroyingTheWindowNeverLeavesTheWorkerOrHangs)
{
    struct Case {
        const char* name;
        bool prompt; // the worker waits in a prompt the window never answers
    };
    for (const Case& c : {Case{"steps", false}, Case{"prompt", true}}) {
        SCOPED_TRACE(c.name);
        // These three are declared outside the inner block because the worker writes to them by
        // reference and they must outlive the window that owns it.
        std::atomic<int> steps{0};
        // Starts as true, so the check at the end passes only if OnWindowThread really returned
        // false.
        std::atomic<bool> promptAnswered{true};
        std::atomic<bool> asking{false};
        {
            CDlgTestRun dlg([&](CTokenPersParams& p) {
                if (c.prompt) {
                    asking = true;
                    promptAnswered = p.GetReport()->OnWindowThread([] {});
                    return 0;
                }
                return Steps(p, steps);
            });
            dlg.show();
            if (c.prompt) {
                // The window thread takes no event until the window goes.
                for (int i = 0; i < 6000 && !asking; ++i)
                    QThread::msleep(5);
                // The loop above gives the worker up to 6000 times 5 ms, or 30 seconds, to get
                // here. The flag is set just before the prompt is requested, so the window may go
                // before or during the request; both must return false to the worker.
                ASSERT_TRUE(asking);
            } else {
                ASSERT_TRUE(WaitFor([&] { return steps > 5; }));
            }
        }
        // The window's prompt was never run: closing wakes the worker unanswered.
        if (c.prompt) {
            EXPECT_FALSE(promptAnswered);
        }
    }
}

TEST(RunFrame, EscDuringTheRunAbortsAndAfterItCloses)
{
    std::atomic<int> steps{0};
    CDlgTestRun dlg([&](CTokenPersParams& p) { return Steps(p, steps); });
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return steps > 5; }));
    // While the worker runs, Esc is a request to abort and the window stays open to show how the
    // run ends. The same call after the end closes it.
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(RunFrame, AnExceptionOfTheWorkerIsAFailedLineAndAFailedRun)
{
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit a run that returns int.
    CDlgTestRun dlg([](CTokenPersParams&) -> int { throw std::runtime_error("zepsuty"); });
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    // The exception must be caught on the worker's side: one that left the thread's function would
    // end the whole process.
    EXPECT_NE(dlg.Params().result, 0);
    ASSERT_FALSE(dlg.ReportTexts().isEmpty());
    EXPECT_TRUE(dlg.ReportTexts().last().contains(QStringLiteral("zepsuty")));
    EXPECT_EQ(dlg.ReportStates().back(), 1);
}

TEST(RunFrame, ElapsedAndSpanTexts)
{
    struct Case {
        int64_t seconds;
        const char* elapsed;
        const char* span;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The elapsed text pads each part to two
    // digits; the span pads the seconds once minutes stand before them. One day more puts "1 dni"
    // into the elapsed text, while the span leaves the day out.
    const Case cases[] = {
        {0, "Upłyneło: 00:00:00", "0 sec"},
        {59, "Upłyneło: 00:00:59", "59 sec"},
        {61, "Upłyneło: 00:01:01", "1 min 01 sec"},
        {3725, "Upłyneło: 01:02:05", "1 h 2 min 05 sec"},
        {86399, "Upłyneło: 23:59:59", "23 h 59 min 59 sec"},
        {86400 + 3725, "Upłyneło: 1 dni 01:02:05", "1 h 2 min 05 sec"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDlgPersInfoFrame::FormatElapsed(c.seconds), QString::fromUtf8(c.elapsed)) << c.seconds;
        EXPECT_EQ(CDlgPersInfoFrame::FormatTimespan(c.seconds), QString::fromUtf8(c.span)) << c.seconds;
    }
}

TEST(RunFrame, APathOutsideItsFolderIsNotInside)
{
    struct Case {
        const char* path;
        bool inside;
    };
    // The path is judged after its dots are resolved: "/base/a/../../x" is "/x" and outside,
    // "/base/./x" is "/base/x" and inside. "/base2/x" shows that comparing the beginning of the
    // string is not enough, and the folder itself does not count as inside.
    for (const Case& c : {Case{"/base/a/b.pem", true}, Case{"/base/../etc/x", false}, Case{"/base", false},
                          Case{"/base2/x", false}, Case{"/base/a/../../x", false}, Case{"/base/./x", true}})
        EXPECT_EQ(CDlgPersInfoFrame::IsInside(QStringLiteral("/base"), QString::fromUtf8(c.path)), c.inside) << c.path;
}

} // namespace
