// The validity step of a batch issue: the dates proposed by a policy's
// rule, the UTC bounds, the summary and tags, and the step itself against
// the demo server.
#include "../../core/tests/TestSupport.h"
#include "SessionFixture.h"

#include "requests/BatchValidity.h"
#include "requests/DlgReqP10PolicyBatch.h"
#include "requests/DlgReqTokenPolicy.h"
#include "requests/ReqP10Content.h"

#include "core/DateTime.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>

using namespace sessiontest;
using requests::CDlgReqP10PolicyBatch;
using requests::POLICY_P10_BATCH;
using requests::TokenTimeRule;

namespace {

// A fixed present moment, so that the expected dates below can be written out.
const QDateTime kNow(QDate(2026, 12, 12), QTime(8, 30, 15));

// Positions in the array that BuilderValues returns; the stored values of a TokenTimeRule use the
// same order. Each end of a period has two full date-times, one for the date picker and one for
// the time picker.
enum { KeyFromDate, KeyFromTime, KeyToDate, KeyToTime, CertFromDate, CertFromTime, CertToDate, CertToTime };

// Runs the proposal on a new builder and returns its eight values. The periods are the policy's
// own, in seconds; the tests give them only where there is no rule, because a rule brings its own
// lengths.
std::array<QDateTime, 8> Proposed(const std::optional<TokenTimeRule>& rule, int certPeriod = 0, int keyPeriod = 0)
{
    POLICY_P10_BATCH b;
    b.m_iCertPeriod = certPeriod;
    b.m_iKeyPeriod = keyPeriod;
    requests::ProposeValidity(b, rule, kNow);
    return requests::BuilderValues(b);
}

// Finds a tag by going through them all. The name includes the "$(" and ")"; a name that is not
// there gives a null string, and of several equal names the last one counts.
QString Tag(const CSmartTag& tags, const QString& name)
{
    QString value;
    tags.ForEach([&](const QString& n, const QString& v) {
        if (n == name)
            value = v;
    });
    return value;
}

// Stores a rule for the policy in the registry place the wizards read it from. The key is deleted
// first, so a value left out here is really missing and not a leftover of an earlier rule.
void WriteRule(int policyId, std::initializer_list<std::pair<const char16_t*, QString>> texts,
               std::initializer_list<std::pair<const char16_t*, int>> numbers)
{
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CDlgReqTokenTime"));
    const QString k = QString::number(policyId);
    reg.DeleteKey(k);
    for (const auto& [name, value] : texts)
        reg.WriteString(k, name, value);
    for (const auto& [name, value] : numbers)
        reg.WriteDword(k, name, uint32_t(value));
}

} // namespace

// The same stored rule gives the same dates in every wizard: a year is the
// period's 365 days, also over a 29 February.
TEST(BatchDates, EveryWizardReadsAStoredRuleAlike)
{
    // A number of its own, apart from policy 1, whose stored rule the dialog tests below clear and
    // write.
    constexpr int kPolicy = 9027;
    WriteRule(kPolicy, {{u"m_strEdCertValue", "1"}, {u"m_strEdKeyValue", "2"}},
              {{u"saved", 1}, {u"m_iBtnFRA", TokenTimeRule::kRelative}, {u"m_iBtnFullDay", 1},
               {u"m_iCbxCertType", kPeriodYears}, {u"m_iCbxKeyType", kPeriodYears}});
    const QDateTime now(QDate(2027, 2, 28), QTime(10, 0));
    // Whole days start at the next midnight, 2027-03-01 00:00. 365 days later is 2028-02-29 00:00,
    // and one second less gives 2028-02-28 23:59:59. For the key, 730 days end at 2029-02-27
    // 23:59:59. Calendar years would end one day later in both cases.
    const QDateTime certTo(QDate(2028, 2, 28), QTime(23, 59, 59)), keyTo(QDate(2029, 2, 27), QTime(23, 59, 59));
    // Joins the date of one value with the time of the other, because only these halves of the two
    // pickers' values count. It takes the request interface, so one function serves all three
    // wizards.
    auto ends = [](const vocabulary::IdReqInterface& b) {
        return std::pair{QDateTime(b.m_certToDate.date(), b.m_certToTime.time()),
                         QDateTime(b.m_keyToDate.date(), b.m_keyToTime.time())};
    };
    POLICY_P10_BATCH batch;
    requests::ProposeValidity(batch, requests::LoadTokenTimeRule(kPolicy, now), now);
    EXPECT_EQ(ends(batch), std::pair(certTo, keyTo)) << "batch wizard";

    // This wizard reads the rule through a registry object whose base path the caller sets; the
    // other two find the place from the policy number alone.
    vocabulary::IdReqInterface fromFile;
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CDlgReqTokenTime"));
    requests::ComputeRequestValidity(requests::LoadValidityRule(reg, kPolicy), now, fromFile);
    EXPECT_EQ(ends(fromFile), std::pair(certTo, keyTo)) << "request-from-file wizard";

    requests::POLICY_TOKEN token;
    token.m_iPolicyId = kPolicy;
    requests::ApplyValidityRule(token, now);
    EXPECT_EQ(ends(token), std::pair(certTo, keyTo)) << "token wizard";
    // The checks above are EXPECTs, which do not leave the test, so the stored rule is removed
    // even when one fails.
    reg.DeleteKey(QString::number(kPolicy));
}

TEST(BatchDates, RulesProposeTheirDates)
{
    // No rule: the policy's full periods from now.
    {
        // Two days for the certificate and three for the key, counted from 12 December 08:30:15.
        // Without a rule no second is taken off the end, unlike in the relative rules below.
        const auto v = Proposed(std::nullopt, 2 * 86400, 3 * 86400);
        EXPECT_EQ(v[KeyFromDate], kNow);
        EXPECT_EQ(v[CertFromTime], kNow);
        EXPECT_EQ(v[KeyToDate], QDateTime(QDate(2026, 12, 15), QTime(8, 30, 15)));
        EXPECT_EQ(v[KeyToTime], v[KeyToDate]);
        EXPECT_EQ(v[CertToDate], QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
    }
    // From the next day, whole days, a certificate of one year.
    {
        TokenTimeRule r;
        r.mode = TokenTimeRule::kRelative;
        r.fullDays = 1;
        r.certValue = "1";
        r.certUnit = kPeriodYears;
        r.keyValue = "2";
        r.keyUnit = kPeriodDays;
        const auto v = Proposed(r);
        const QDateTime tomorrow(QDate(2026, 12, 13), QTime(0, 0));
        EXPECT_EQ(v[CertFromDate], tomorrow);
        EXPECT_EQ(v[CertFromTime], tomorrow);
        EXPECT_EQ(v[KeyFromDate], tomorrow);
        // 2026-12-13 00:00 plus 365 days is 2027-12-13 00:00; less one second, the last day is
        // 2027-12-12. The two days of the key end on 14 December in the same way.
        EXPECT_EQ(v[CertToDate].date(), QDate(2027, 12, 12));
        EXPECT_EQ(v[CertToTime], QDateTime(QDate(2027, 12, 12), QTime(23, 59, 59)));
        EXPECT_EQ(v[KeyToTime], QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    }
    // A shift of two hours without whole days: the start times keep the time of now.
    {
        TokenTimeRule r;
        r.mode = TokenTimeRule::kRelative;
        r.shiftFromNow = 1;
        r.shiftValue = "2";
        r.shiftUnit = kPeriodHours;
        r.certValue = "10";
        r.certUnit = kPeriodDays;
        r.keyValue = "10";
        r.keyUnit = kPeriodDays;
        const auto v = Proposed(r);
        // The start date value moves to 10:30:15 while the start time value stays at 08:30:15, so
        // the two no longer describe the same moment.
        EXPECT_EQ(v[KeyFromDate], kNow.addSecs(2 * 3600));
        EXPECT_EQ(v[KeyFromTime], kNow);
        // The end is counted from the shifted start: 12 December 10:30:15 plus ten days less one
        // second is 22 December 10:30:14. Here date and time agree again.
        EXPECT_EQ(v[CertToDate], kNow.addSecs(2 * 3600 + 10 * 86400 - 1));
        EXPECT_EQ(v[CertToTime], v[CertToDate]);
    }
    // Absolute: exactly the stored values.
    {
        TokenTimeRule r;
        r.mode = TokenTimeRule::kAbsolute;
        // Each of the eight places gets a different day and time, from 1 January 00:00:00 to 8
        // January 07:07:07, so two swapped values would show.
        for (int i = 0; i < 8; ++i)
            r.values[size_t(i)] = QDateTime(QDate(2027, 1, 1 + i), QTime(i, i, i));
        EXPECT_EQ(Proposed(r), r.values);
    }
}

TEST(BatchDates, ValidityTextsSummaryAndTags)
{
    POLICY_P10_BATCH b;
    // The braces are control characters in RTF, the format of the summary, and must come out
    // escaped.
    b.m_strPolicyName = QStringLiteral("Osobiste {test}");
    b.m_keyFromDate = QDateTime(QDate(2026, 12, 13), QTime(0, 0));
    // The date of this value, in the year 2000, must be ignored: SetUtcValidity takes the day from
    // the date field and only the time from here, then writes the joined moment into both.
    b.m_keyFromTime = QDateTime(QDate(2000, 1, 1), QTime(10, 20, 30));
    b.m_keyToDate = b.m_keyToTime = QDateTime(QDate(2027, 1, 13), QTime(23, 59, 59));
    b.m_certFromDate = b.m_certFromTime = QDateTime(QDate(2026, 12, 14), QTime(6, 0, 0));
    b.m_certToDate = b.m_certToTime = QDateTime(QDate(2027, 12, 14), QTime(5, 59, 59));
    ASSERT_TRUE(requests::SetUtcValidity(b));
    EXPECT_EQ(b.m_keyFromDate, QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)));
    EXPECT_EQ(b.m_keyFromTime, b.m_keyFromDate);
    // The expected text is converted from the local time too, so the check holds in whatever time
    // zone the test runs.
    EXPECT_EQ(b.m_strKeyValidFrom, b.m_keyFromDate.toUTC().toString("yyyyMMddHHmmss'Z'"));
    EXPECT_EQ(b.m_strCertValidTo, b.m_certToDate.toUTC().toString("yyyyMMddHHmmss'Z'"));

    // Both states of the consent are tried, since a missing consent must give a blank between the
    // brackets and not an empty text.
    for (const bool consent : {true, false}) {
        b.m_bPublish = consent;
        const QString summary = requests::BatchValiditySummary(b);
        const QString mark = consent ? "x" : " ";
        EXPECT_TRUE(summary.startsWith("Polityka wydawania certyfikatów [Osobiste \\{test\\}] \\par\n")) << summary.toStdString();
        EXPECT_TRUE(summary.contains("Od 2026-12-13 10:20:30 Do 2027-01-13 23:59:59 \\par\n")) << summary.toStdString();
        EXPECT_TRUE(summary.contains("[" + mark + "]Subskrybent")) << summary.toStdString();
        CSmartTag tags;
        requests::SetBatchValidityTags(b, summary, tags);
        EXPECT_EQ(Tag(tags, "$(CERT_REQ)"), summary) << "the summary is escaped once only";
        EXPECT_EQ(Tag(tags, "$(CERT_PUBLISH_MARK)"), mark);
        EXPECT_EQ(Tag(tags, "$(CERT_POLICYNAME)"), "Osobiste \\{test\\}");
        EXPECT_EQ(Tag(tags, "$(CERT_FROMCERT)"), "2026-12-14 06:00:00");
        // The same moments in other notations: the end of the certificate as day, month and year,
        // the start of the key as month and year only.
        EXPECT_EQ(Tag(tags, "$(CERT_TOCERT_DMR)"), "14.12.2027");
        EXPECT_EQ(Tag(tags, "$(CERT_FROMKEY_MR)"), "12/2026");
    }
}

// The validity dialog on an open session. The tests use policy 1, so its stored rule is removed
// before each of them; this also clears the rule that the test of the absolute dates leaves
// behind.
class BatchValidityStep : public OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        CRegistry reg;
        reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CDlgReqTokenTime"));
        reg.DeleteKey(u"1");
    }
    const QString title = QStringLiteral("Proces masowej personalizacji");
};

TEST_F(BatchValidityStep, NextHandsOnTheBuilderAndBackShowsTheRecordAgain)
{
    CDlgReqP10PolicyBatch dlg(1, QStringLiteral("Certyfikaty osobiste"), title, doc.get(), nullptr);
    // The policy is loaded when the dialog is shown, not when it is made, so the builder is asked
    // for only after the events have run.
    dlg.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg.isVisible());
    POLICY_P10_BATCH* b = dlg.Builder();
    ASSERT_TRUE(b);
    // 63072000 seconds are 730 days of 86400 seconds.
    EXPECT_EQ(b->m_iCertPeriod, 63072000);
    EXPECT_FALSE(b->m_items.empty()) << "the policy's profile was loaded";
    ASSERT_EQ(dlg.Data().m_builders.size(), 1u);
    // No rule saved: the key ends after the key period.
    const QDate from = gui::ctrl<QDateEdit>(&dlg, 22999)->date();
    // The right side comes to 730, the key period in days.
    EXPECT_EQ(from.daysTo(gui::ctrl<QDateEdit>(&dlg, 23002)->date()), from.daysTo(from.addDays(730)));

    gui::ctrl<QCheckBox>(&dlg, 23011)->setChecked(true);
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_TRUE(b->m_bPublish);
    // Fourteen digits from year to second and the closing Z.
    EXPECT_EQ(b->m_strKeyValidFrom.size(), 15);
    EXPECT_EQ(Tag(dlg.Data().m_tags, "$(CERT_PUBLISH_MARK)"), "x");

    // Back from the next step: the same builder, the record as accepted.
    dlg.show();
    QCoreApplication::processEvents();
    // Showing the dialog again must not load a second builder, as the pointer taken before is
    // still in use.
    EXPECT_EQ(dlg.Builder(), b);
    EXPECT_EQ(dlg.Data().m_builders.size(), 1u);
    EXPECT_TRUE(gui::ctrl<QCheckBox>(&dlg, 23011)->isChecked());
    // The box is cleared but not accepted: Back leaves the stored consent at 1, and the next
    // showing ticks the box again from the data.
    gui::ctrl<QCheckBox>(&dlg, 23011)->setChecked(false);
    gui::ctrl<QPushButton>(&dlg, CDlgReqP10PolicyBatch::kBack)->click();
    EXPECT_EQ(dlg.result(), CDlgReqP10PolicyBatch::kBack);
    EXPECT_EQ(dlg.Data().m_bBtnPublish, 1) << "Back reads nothing";
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(gui::ctrl<QCheckBox>(&dlg, 23011)->isChecked());
    dlg.SetChanged(false);
    dlg.done(IDCANCEL);
}

// A start in the hour the clock skips in spring has no UTC form: Next refuses
// it and hands on no dates.
TEST_F(BatchValidityStep, AStartInTheSkippedHourIsRefused)
{
    // In this zone the clock goes from 2:00 to 3:00 on 2027-03-28, so 2:30 does not exist on that
    // day. The zone is set before the dialog is made, so that all its dates are formed in it.
    ScopedTimeZone zone("Europe/Warsaw");
    CDlgReqP10PolicyBatch dlg(1, QStringLiteral("Certyfikaty osobiste"), title, doc.get(), nullptr);
    dlg.show();
    QCoreApplication::processEvents();
    POLICY_P10_BATCH* b = dlg.Builder();
    ASSERT_TRUE(b);
    gui::ctrl<QDateEdit>(&dlg, 23006)->setDate(QDate(2027, 3, 28));
    gui::ctrl<QTimeEdit>(&dlg, 23007)->setTime(QTime(2, 30));
    script.MessageBox(IDOK, GetResString(IDS_TOKEN_VALIDITY_NOT_CONVERTED), MB_OK | MB_ICONERROR);
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    script.CheckDone();
    EXPECT_NE(dlg.result(), IDOK);
    // The refused attempt leaves no text in the builder that a later step could take for a valid
    // date.
    EXPECT_TRUE(b->m_strCertValidFrom.isEmpty());
    gui::ctrl<QTimeEdit>(&dlg, 23007)->setTime(QTime(3, 30));
    gui::ctrl<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), IDOK);
    // 3:30 is already summer time, two hours ahead of UTC, which gives 01:30:00Z.
    EXPECT_EQ(b->m_strCertValidFrom, QStringLiteral("20270328013000Z"));
}

// The loading stages show the wait cursor and a bar that advances after each
// stage; both are gone when the step is ready.
TEST_F(BatchValidityStep, TheLoadingStagesShowTheWaitCursorAndTheirProgress)
{
    CDlgReqP10PolicyBatch dlg(1, QStringLiteral("Certyfikaty osobiste"), title, doc.get(), nullptr);
    // The bar exists once the dialog is made and the loading starts only on show, so connecting in
    // between catches every step, the first 0 included.
    auto* bar = dlg.findChild<QProgressBar*>(QStringLiteral("loadingProgress"));
    ASSERT_NE(bar, nullptr);
    std::vector<int> steps;
    bool waiting = true, shown = true;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        steps.push_back(value);
        // The result is joined with the earlier ones, so a single step without the wait cursor
        // turns the flag false for good.
        waiting = waiting && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // isVisibleTo tells whether the bar itself is hidden, whether or not the dialog is on the
        // screen yet.
        shown = shown && bar->isVisibleTo(&dlg);
    });
    dlg.show();
    QCoreApplication::processEvents();
    // 0 at the start, then one step after each of the four stages.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(bar->maximum(), 4);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(bar->isVisibleTo(&dlg));
    // Override cursors form a stack for the whole application; one not taken back would keep the
    // wait cursor over every window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dlg.done(IDCANCEL);
}

TEST_F(BatchValidityStep, AnAbsoluteRuleFillsThePickers)
{
    // Dates are stored as year, month and day and times as hour, minute and second, with spaces
    // between. Only four of the eight values are written, so the others show what a missing value
    // becomes.
    WriteRule(1, {{u"m_tmKeyDateFrom", "2027 2 3"}, {u"m_tmKeyTimeFrom", "4 5 6"}, {u"m_tmCertDateTo", "2028 7 8"},
                  {u"m_tmCertTimeTo", "9 10 11"}},
              {{u"saved", 1}, {u"m_iBtnFRA", TokenTimeRule::kAbsolute}});
    CDlgReqP10PolicyBatch dlg(1, QStringLiteral("Certyfikaty osobiste"), title, doc.get(), nullptr);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gui::ctrl<QDateEdit>(&dlg, 22999)->date(), QDate(2027, 2, 3));
    EXPECT_EQ(gui::ctrl<QTimeEdit>(&dlg, 23000)->time(), QTime(4, 5, 6));
    EXPECT_EQ(gui::ctrl<QDateEdit>(&dlg, 23009)->date(), QDate(2028, 7, 8));
    EXPECT_EQ(gui::ctrl<QTimeEdit>(&dlg, 23010)->time(), QTime(9, 10, 11));
    EXPECT_EQ(gui::ctrl<QDateEdit>(&dlg, 23006)->date(), QDate::currentDate()) << "a value not stored is now";
    dlg.done(IDCANCEL);
}

TEST_F(BatchValidityStep, APolicyThatCannotBeReadEndsTheStep)
{
    CDlgReqP10PolicyBatch dlg(999, QStringLiteral("?"), title, doc.get(), nullptr);
    // The answer is scripted before show, because the failed loading brings up its message while
    // the events run.
    script.MessageBox(IDOK, GetResString(IDS_BATCH_POLICY_INFO_FAILED), MB_OK | MB_ICONERROR);
    dlg.show();
    QCoreApplication::processEvents();
    // A second round serves whatever the first one left in the queue, so that the dialog has ended
    // before it is checked.
    QCoreApplication::processEvents();
    script.CheckDone();
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_FALSE(dlg.Builder());
    // The failed policy leaves no half-filled builder in the list.
    EXPECT_TRUE(dlg.Data().m_builders.empty());
}

TEST_F(BatchValidityStep, Shots)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        // The language is set before the dialog is made, so each shot shows a dialog built in its
        // own language.
        gui::SetUiLanguage(language);
        CDlgReqP10PolicyBatch dlg(1, QStringLiteral("Certyfikaty osobiste"), title, doc.get(), nullptr);
        dlg.show();
        QCoreApplication::processEvents();
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "DlgReqP10PolicyBatch_pl" : "DlgReqP10PolicyBatch_en");
        dlg.done(IDCANCEL);
    }
    gui::SetUiLanguage(kLangPolish);
}
