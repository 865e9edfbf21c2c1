// The date search of the list view against the demo server: the shortcut
// buttons beside the pickers at a fixed moment, the "=" box, and a date left
// empty kept empty through the registry.
#include "ListTestKit.h"
#include "SessionFixture.h"

#include "lists/FilterDates.h"
#include "lists/FormListBase.h"

#include "gui/Controls.h"
#include "gui_test/Shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace sessiontest;
using namespace lists;

namespace {

using listtest::kCaCerts;

// Half past midnight on the first of March: yesterday lies in February.
const QDateTime kNow(QDate(2026, 3, 1), QTime(0, 30, 15, 700));

class SearchDates : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("dates", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("dates");
        ASSERT_TRUE(doc);
        listtest::ClearListSettings();
    }
    std::unique_ptr<CFormListBase> NewView()
    {
        auto view = listtest::RecordingView(*doc, queries);
        view->SetClock([] { return kNow; });
        view->resize(1200, 600);
        view->show();
        view->OnInitialUpdate(kCaCerts);
        gui::ctrl<QComboBox>(view.get(), 11801)->setCurrentIndex(1); // by date
        return view;
    }
    static QCheckBox* Check(CFormListBase& view, const char* name) { return view.findChild<QCheckBox*>(name); }
    // Puts a range on the four pickers, a null date as an unchecked box.
    static void Show(CFormListBase& view, const DateRange& r)
    {
        Check(view, "fromCheck")->setChecked(!r.fromDate.isNull());
        if (!r.fromDate.isNull())
            gui::ctrl<QDateEdit>(&view, 11802)->setDate(r.fromDate);
        gui::ctrl<QTimeEdit>(&view, 11812)->setTime(r.fromTime);
        Check(view, "toCheck")->setChecked(!r.toDate.isNull());
        if (!r.toDate.isNull())
            gui::ctrl<QDateEdit>(&view, 11803)->setDate(r.toDate);
        gui::ctrl<QTimeEdit>(&view, 11815)->setTime(r.toTime);
    }
    static DateRange Shown(CFormListBase& view)
    {
        return {Check(view, "fromCheck")->isChecked() ? gui::ctrl<QDateEdit>(&view, 11802)->date() : QDate(),
                gui::ctrl<QTimeEdit>(&view, 11812)->time(),
                Check(view, "toCheck")->isChecked() ? gui::ctrl<QDateEdit>(&view, 11803)->date() : QDate(),
                gui::ctrl<QTimeEdit>(&view, 11815)->time()};
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::vector<ListQuery> queries;
};

} // namespace

namespace lists {
std::ostream& operator<<(std::ostream& os, const DateRange& r)
{
    return os << r.fromDate.toString(Qt::ISODate).toStdString() << ' ' << r.fromTime.toString().toStdString() << " .. "
              << r.toDate.toString(Qt::ISODate).toStdString() << ' ' << r.toTime.toString().toStdString();
}
} // namespace lists

TEST_F(SearchDates, ShortcutButtonsSetTheRange)
{
    auto view = NewView();
    const QTime t1(10, 0, 0), t2(12, 5, 9);
    const QTime end(23, 59, 59);
    const QDate feb28(2026, 2, 28), mar1(2026, 3, 1);
    struct Case {
        const char* what;
        int button;
        DateRange shown, expected;
    };
    const Case cases[] = {
        {"- moves both dates back, times stay", 22273,
         {mar1, t1, QDate(2026, 3, 5), t2}, {feb28, t1, QDate(2026, 3, 4), t2}},
        {"- leaves an empty date empty", 22273,
         {QDate(), t1, QDate(2026, 1, 1), t2}, {QDate(), t1, QDate(2025, 12, 31), t2}},
        {"+ moves forward into a leap day", 22277,
         {QDate(2024, 2, 28), t1, QDate(), t2}, {QDate(2024, 2, 29), t1, QDate(), t2}},
        {"Y: all of yesterday", 22274, {QDate(), t1, QDate(), t2}, {feb28, QTime(0, 0), feb28, end}},
        {"T: all of today", 22275, {QDate(2020, 1, 1), t1, QDate(), t2}, {mar1, QTime(0, 0), mar1, end}},
        {"F: from now to the end of today", 22276, {QDate(), t1, QDate(2030, 1, 1), t2}, {mar1, QTime(0, 30, 15), mar1, end}},
    };
    for (const Case& c : cases) {
        Show(*view, c.shown);
        QTest::mouseClick(gui::ctrl<QToolButton>(view.get(), c.button), Qt::LeftButton);
        EXPECT_EQ(Shown(*view), c.expected) << c.what;
        // A time is edited only with its date set.
        EXPECT_EQ(gui::ctrl<QTimeEdit>(view.get(), 11812)->isEnabled(), !c.expected.fromDate.isNull()) << c.what;
        EXPECT_EQ(gui::ctrl<QTimeEdit>(view.get(), 11815)->isEnabled(), !c.expected.toDate.isNull()) << c.what;
    }
    gui_test::SaveShot(view->grab(), "lists-dates-shortcuts");

    // The range reaches the server as it is shown; an empty date sends 0.
    Show(*view, {QDate(), t1, feb28, end});
    QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back().choice, 1);
    EXPECT_EQ(queries.back().from, 0);
    EXPECT_EQ(queries.back().to, QDateTime(feb28, end).toSecsSinceEpoch());
}

// "=" copies the from date to the to date when clicked on and when the from
// date loses the focus; unchecked it copies nothing.
TEST_F(SearchDates, EqualBoxCopiesTheFromDate)
{
    auto view = NewView();
    const QDate may5(2026, 5, 5), june1(2026, 6, 1);
    Show(*view, {may5, QTime(8, 0), june1, QTime(9, 0)});
    QCheckBox* equal = gui::ctrl<QCheckBox>(view.get(), 22642);
    QTest::mouseClick(equal, Qt::LeftButton);
    ASSERT_TRUE(equal->isChecked());
    EXPECT_EQ(Shown(*view), (DateRange{may5, QTime(8, 0), may5, QTime(9, 0)}));

    QDateEdit* from = gui::ctrl<QDateEdit>(view.get(), 11802);
    const auto leaveFrom = [from] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(from, &out);
    };
    from->setDate(june1);
    leaveFrom();
    EXPECT_EQ(Shown(*view).toDate, june1);
    // An empty from date empties the to date as well.
    Check(*view, "fromCheck")->setChecked(false);
    leaveFrom();
    EXPECT_TRUE(Shown(*view).toDate.isNull());

    QTest::mouseClick(equal, Qt::LeftButton);
    ASSERT_FALSE(equal->isChecked());
    Show(*view, {may5, QTime(8, 0), june1, QTime(9, 0)});
    leaveFrom();
    EXPECT_EQ(Shown(*view).toDate, june1);
}

// A date left empty is stored empty and a fresh view shows it empty again;
// the other date keeps its value.
TEST_F(SearchDates, EmptyDatesSurviveSaveAndRestore)
{
    const QDate d(2025, 7, 14);
    const QTime t(13, 14, 15);
    const DateRange cases[] = {
        {QDate(), QTime(0, 0), d, t},
        {d, t, QDate(), QTime(0, 0)},
        {QDate(), QTime(0, 0), QDate(), QTime(0, 0)},
    };
    for (const DateRange& c : cases) {
        {
            auto view = NewView();
            Show(*view, c);
            view->SaveState();
        }
        auto fresh = NewView();
        const DateRange back = Shown(*fresh);
        EXPECT_EQ(back.fromDate, c.fromDate) << c;
        EXPECT_EQ(back.toDate, c.toDate) << c;
        if (!c.fromDate.isNull()) {
            EXPECT_EQ(back.fromTime, c.fromTime) << c;
        }
        if (!c.toDate.isNull()) {
            EXPECT_EQ(back.toTime, c.toTime) << c;
        }
        EXPECT_EQ(fresh->Data().From.isValid(), !c.fromDate.isNull()) << c;
        EXPECT_EQ(fresh->Data().To.isValid(), !c.toDate.isNull()) << c;
        EXPECT_EQ(gui::ctrl<QTimeEdit>(fresh.get(), 11812)->isEnabled(), !c.fromDate.isNull()) << c;
        EXPECT_EQ(gui::ctrl<QTimeEdit>(fresh.get(), 11815)->isEnabled(), !c.toDate.isNull()) << c;
    }
}

// A time the spring clock change skips (02:30 on 29 March 2026 in Warsaw) is
// taken as the first time after it, both for the search and when stored.
TEST_F(SearchDates, ATimeInTheSpringGapIsTheFirstTimeAfterIt)
{
    struct Zone {
        std::optional<std::string> old;
        Zone()
        {
            if (const char* tz = std::getenv("TZ"))
                old = tz;
            setenv("TZ", "Europe/Warsaw", 1);
            tzset();
        }
        ~Zone()
        {
            if (old)
                setenv("TZ", old->c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
    } zone;
    const QDate change(2026, 3, 29);
    const QTime end(23, 59, 59);
    {
        auto view = NewView();
        Show(*view, {change, QTime(2, 30), change, end});
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        ASSERT_FALSE(queries.empty());
        EXPECT_EQ(queries.back().from, QDateTime(change, QTime(1, 0), Qt::UTC).toSecsSinceEpoch());
        EXPECT_EQ(queries.back().to, QDateTime(change, QTime(21, 59, 59), Qt::UTC).toSecsSinceEpoch());
        view->SaveState();
    }
    auto fresh = NewView();
    EXPECT_EQ(Shown(*fresh), (DateRange{change, QTime(3, 0), change, end}));
    EXPECT_TRUE(fresh->Data().From.isValid());
}
