// The report of cards not returned against the demo server.
#include "shell/DlgReportMT.h"
#include "shell/Reports.h"

#include "SessionFixture.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

using namespace shell;
using namespace sessiontest;

namespace {

// Logs a document in to the demo server and prepares a request that saves to a temporary folder.
// The script answers the dialogs and message boxes that the report routine opens.
class ReportMTTest : public ServerTest {
protected:
    void SetUp() override
    {
        // The base class starts the server, whose port the profile on the next line needs.
        ServerTest::SetUp();
        WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("demo");
        // A failure here skips the test body, but TearDown still runs; that is why it checks doc
        // before use.
        ASSERT_TRUE(doc);
        // The request gets a plain pointer, so doc has to stay alive for as long as the request is
        // used.
        request.doc = doc.get();
        request.reportsFolder = out.path();
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        doc.reset();
    }
    static void Click(QDialog& d, int id) { QTest::mouseClick(gui::ctrl<QPushButton>(&d, id), Qt::LeftButton); }
    static void SetDate(QDialog& d, int id, const QDate& date) { gui::ctrl<QDateEdit>(&d, id)->setDate(date); }
    // Gives "<missing>" for a file that can't be opened, so that a report never written is told
    // apart from an empty one.
    QByteArray Saved(const QString& name) const
    {
        QFile f(out.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    QTemporaryDir out;
    ReportRequest request;
};

}  // namespace

TEST_F(ReportMTTest, OpenPeriodIsRequestedAsZeroAndSaved)
{
    // The answers are queued first, because the dialog opens and ends inside the report call. The
    // handler plays the user and hands back the dialog's result.
    script
        .Dialog("CDlgReportMT",
                [](QDialog& d) {
                    auto* policy = gui::ctrl<QComboBox>(&d, 29413);
                    // Nothing is preselected: the user has to pick a policy.
                    EXPECT_EQ(policy->currentIndex(), -1);
                    EXPECT_EQ(policy->count(), 2);
                    EXPECT_EQ(policy->itemText(0), "(ID:1) Legitymacja pracownicza");
                    policy->setCurrentIndex(0);
                    // NoDate() in both fields leaves the period open at both ends, which the saved
                    // report shows as "Od: -" and "Do: -".
                    SetDate(d, 29414, CDlgReportMT::NoDate());
                    SetDate(d, 29416, CDlgReportMT::NoDate());
                    // Without a date its time, whole-day check and button are off.
                    EXPECT_FALSE(gui::ctrl<QTimeEdit>(&d, 29415)->isEnabled());
                    EXPECT_FALSE(gui::ctrl<QCheckBox>(&d, 29011)->isEnabled());
                    EXPECT_FALSE(gui::ctrl<QPushButton>(&d, 29418)->isEnabled());
                    Click(d, IDOK);
                    return d.result();
                })
        .SaveFile(out.filePath("r.txt"));
    RunCardsNotReturnedReport(request);
    EXPECT_EQ(QString::fromUtf8(Saved("r.txt")),
              "Raport z nieoddanych tokenów\nProfil: Legitymacja pracownicza\nOd: -\nDo: -\n");
}

TEST_F(ReportMTTest, MissingPolicyKeepsTheDialogAndBadRangeSavesNothing)
{
    script
        .Dialog("CDlgReportMT",
                [](QDialog& d) {
                    // The box for this click is the first MessageBox queued below; it is taken
                    // from the script while this handler is still running.
                    Click(d, IDOK);  // no policy: the message, the dialog stays
                    EXPECT_TRUE(d.isVisible());
                    gui::ctrl<QComboBox>(&d, 29413)->setCurrentIndex(1);
                    gui::ctrl<QCheckBox>(&d, 29011)->setChecked(true);
                    gui::ctrl<QCheckBox>(&d, 29419)->setChecked(true);
                    // With whole days on, the period runs from 2 May 00:00:00 to 1 May 23:59:59,
                    // so the end is just one second before the start.
                    SetDate(d, 29414, QDate(2026, 5, 2));
                    SetDate(d, 29416, QDate(2026, 5, 1));
                    Click(d, IDOK);
                    return d.result();
                })
        .MessageBox(IDOK, GetResString(IDS_REPORT_NO_TOKEN_MODEL), MB_OK | MB_ICONERROR)
        .MessageBox(IDOK, GetResString(IDS_REPORT_BAD_RANGE), MB_OK);
    RunCardsNotReturnedReport(request);
    // The script has no SaveFile answer and the folder stays empty: a refused range ends the run
    // before any file is written.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// Works on the dialog directly, without the report routine, to read the policy and the two times
// it hands over.
TEST_F(ReportMTTest, WholeDaysAndWeekBack)
{
    CDlgReportMT dlg(doc.get());
    dlg.show();
    gui::ctrl<QComboBox>(&dlg, 29413)->setCurrentIndex(0);
    SetDate(dlg, 29414, QDate(2026, 3, 20));
    gui::ctrl<QTimeEdit>(&dlg, 29415)->setTime(QTime(10, 30, 0));
    // "-W" twice moves the start back by 14 days.
    Click(dlg, 29421);
    Click(dlg, 29421);
    // 20 March less 7 days is 13 March, less 7 more is 6 March; the time of 10:30 stays as it was.
    EXPECT_EQ(gui::ctrl<QDateEdit>(&dlg, 29414)->date(), QDate(2026, 3, 6));
    EXPECT_EQ(gui::ctrl<QTimeEdit>(&dlg, 29415)->time(), QTime(10, 30, 0));
    SetDate(dlg, 29416, QDate(2026, 3, 6));
    // On the same day 08:00 lies before the start's 10:30, so the picker times would give a
    // reversed period. Only the whole-day checks make it a valid one.
    gui::ctrl<QTimeEdit>(&dlg, 29417)->setTime(QTime(8, 0, 0));
    gui::ctrl<QCheckBox>(&dlg, 29011)->setChecked(true);
    gui::ctrl<QCheckBox>(&dlg, 29419)->setChecked(true);
    EXPECT_FALSE(gui::ctrl<QTimeEdit>(&dlg, 29415)->isEnabled());
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The first entry carries id 1, as in "(ID:1) Legitymacja pracownicza", so the id is returned
    // and not the index 0.
    EXPECT_EQ(dlg.PolicyId(), 1);
    // The whole day whatever the pickers show.
    EXPECT_EQ(dlg.Start(), LocalCalendarTime(QDate(2026, 3, 6), QTime(0, 0, 0)));
    EXPECT_EQ(dlg.End(), LocalCalendarTime(QDate(2026, 3, 6), QTime(23, 59, 59)));
    // 23 * 3600 + 59 * 60 + 59 = 86399 seconds: the last second of the day is the end, not the
    // next midnight.
    EXPECT_EQ(dlg.End() - dlg.Start(), 86399);
}
