// The list view against the demo server: an operator's list of CA
// certificates, 45 of them, in pages of 20.
#include "ListTestKit.h"
#include "SessionFixture.h"

#include "lists/FilterDates.h"
#include "lists/FormListBase.h"

#include "gateway_demo/DemoServer.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "session/SessionOptions.h"
#include "resources/string_ids.h"
#include "gui_test/Shots.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionHeader>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>

#include <filesystem>
#include <map>
#include <mutex>
#include <functional>
#include <fstream>
#include <sstream>

using namespace sessiontest;
using namespace lists;

namespace {

using listtest::kCaCerts;

// The demo data with 44 more CA certificates.
std::string DataWith45CaCerts(const std::string& dir)
{
    std::stringstream rows;
    for (int id = 2; id <= 45; ++id)
        rows << "row CACert " << id << " vspace=1 status=" << (id % 2 ? 35 : 36) << " second=1 | Ważny | Urząd "
             << (id < 10 ? "0" : "") << id << " | " << std::hex << id << std::dec << " | 2026-01-01 | 2036-01-01\n";
    return listtest::DemoDataWith(dir, "demo45.txt", rows.str());
}

// The sort arrow the list's header draws (the style draws SortUp as ▲).
struct ArrowProbe : QProxyStyle {
    mutable QStyleOptionHeader::SortIndicator drawn = QStyleOptionHeader::None;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorHeaderArrow)
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
                drawn = header->sortIndicator;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

class ListView : public ServerTest {
protected:
    QStyleOptionHeader::SortIndicator Arrow(CFormListBase& view)
    {
        QHeaderView* header = view.List()->header();
        header->setStyle(&probe);
        probe.drawn = QStyleOptionHeader::None;
        header->grab();
        return probe.drawn;
    }
    ArrowProbe probe;
    void SetUp() override
    {
        ResetDictionaries();
        server = std::make_unique<Server>(scratch("server.db"), DataWith45CaCerts(scratch.dir()));
        WriteProfile("lists", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("lists");
        ASSERT_TRUE(doc);
        listtest::ClearListSettings();
    }
    std::unique_ptr<CFormListBase> NewView()
    {
        auto view = listtest::RecordingView(*doc, queries);
        view->resize(1400, 700);
        view->show();
        view->OnInitialUpdate(kCaCerts);
        view->SetVisibleRows(21); // pages of 20
        return view;
    }
    template <class T>
    static T* Ctrl(QWidget* view, int id)
    {
        return gui::ctrl<T>(view, id);
    }
    void ClickHeader(CFormListBase& view, int column)
    {
        QHeaderView* h = view.List()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::vector<ListQuery> queries;
};

QString Label(CFormListBase& view)
{
    return view.PageInfoText();
}

} // namespace

TEST_F(ListView, SearchShowsPageOneAndTheLastPageItsRange)
{
    auto view = NewView();
    EXPECT_EQ(view->windowTitle(), QString::fromUtf8("Lista certyfikatów urzędów CA"));
    EXPECT_EQ(view->Model().Columns().size(), 6);
    QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back().start, 0);
    EXPECT_EQ(queries.back().count, 20);
    EXPECT_EQ(view->Model().rowCount(), 20);
    EXPECT_EQ(Label(*view), QString::fromUtf8("Elementy od 1 do 20 z 45"));
    QSpinBox* page = Ctrl<QSpinBox>(view.get(), 11807);
    EXPECT_EQ(page->value(), 1);
    EXPECT_EQ(page->maximum(), 3);
    EXPECT_TRUE(page->isEnabled());

    page->setValue(3);
    EXPECT_EQ(queries.back().start, 40);
    EXPECT_EQ(view->Model().rowCount(), 5);
    EXPECT_EQ(Label(*view), QString::fromUtf8("Elementy od 41 do 45 z 45"));
    std::set<int32_t> ids;
    for (int row = 0; row < view->Model().rowCount(); ++row)
        ids.insert(view->GetRowId(row));
    EXPECT_EQ(ids.size(), 5u);
    script.CheckDone();
}

// Widening the form moves and stretches only the anchored controls, by
// their share of the extra width; the others keep their design places.
TEST_F(ListView, WideningMovesAndStretchesOnlyTheAnchoredControls)
{
    for (const uint16_t language : {uint16_t(0x0415), uint16_t(0x0409)}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        const std::string suffix = language == 0x0415 ? "-pl" : "-en";
        auto view = NewView();
        QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        const auto rect = [&view](int id) {
            QWidget* w = Ctrl<QWidget>(view.get(), id);
            return w ? QRect(w->mapTo(view.get(), QPoint(0, 0)), w->size()) : QRect();
        };
        // Layout requests go up from the group to the form, one pass each.
        const auto settle = [&view] {
            for (int pass = 0; pass < 4; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                view->layout()->activate();
            }
        };
        struct Control {
            int id;
            int moved, wider, taller;
        };
        // Widened by 100 and heightened by 50, with the search by key (2) and by dates (1).
        const auto widen = [&](int choice, const std::vector<Control>& controls, const char* shot) {
            Ctrl<QComboBox>(view.get(), 11801)->setCurrentIndex(choice);
            settle();
            std::map<int, QRect> before;
            for (const auto& c : controls) {
                before[c.id] = rect(c.id);
                ASSERT_TRUE(Ctrl<QWidget>(view.get(), c.id)->isVisible()) << c.id;
            }
            view->resize(view->width() + 100, view->height() + 50);
            settle();
            gui_test::SaveShot(view->grab(), shot);
            for (const auto& c : controls) {
                const QRect now = rect(c.id);
                EXPECT_EQ(now.left() - before[c.id].left(), c.moved) << c.id;
                EXPECT_EQ(now.top(), before[c.id].top()) << c.id;
                EXPECT_EQ(now.width() - before[c.id].width(), c.wider) << c.id;
                EXPECT_EQ(now.height() - before[c.id].height(), c.taller) << c.id;
            }
        };
        widen(2,
              {
                  {21004, 0, 100, 0},  // basic criteria group
                  {11809, 0, 100, 0},  // page information
                  {11804, 0, 50, 0},   // key combo
                  {22334, 50, 0, 0},   // "Wartość:"
                  {11805, 50, 50, 0},  // value edit
                  {11806, 0, 100, 50}, // object list
                  {11801, 0, 0, 0},    // search kind
                  {11814, 0, 0, 0},    // search button
              },
              ("lists-anchors-key" + suffix).c_str());
        widen(1, {{11802, 0, 0, 0}, {11803, 0, 0, 0}, {11814, 0, 0, 0}, {11809, 0, 100, 0}}, ("lists-anchors-dates" + suffix).c_str());

        // Narrower than its design the group squeezes nothing: it keeps its
        // design width and every control its design place.
        Ctrl<QComboBox>(view.get(), 11801)->setCurrentIndex(2);
        settle();
        const QRect choice = rect(11801), search = rect(11814);
        view->resize(200, 200);
        settle();
        QWidget* group = Ctrl<QWidget>(view.get(), 21004);
        EXPECT_GE(group->width(), group->layout()->sizeHint().width());
        EXPECT_LT(rect(11804).right(), rect(22334).left());
        EXPECT_LT(rect(22334).right(), rect(11805).left());
        EXPECT_EQ(rect(11801), choice);
        EXPECT_EQ(rect(11814), search);
        script.CheckDone();
        queries.clear();
    }
    gui::SetUiLanguage(0x0415);
}

// A header click sends the sort to the server and shows page 1 again; a
// second click on it reverses the direction.
TEST_F(ListView, HeaderClicksSendTheSortToTheServer)
{
    auto view = NewView();
    QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    Ctrl<QSpinBox>(view.get(), 11807)->setValue(2);
    ASSERT_EQ(queries.back().sortColumn, 0);
    EXPECT_FALSE(queries.back().ascending);

    const size_t before = queries.size();
    ClickHeader(*view, 2);
    ASSERT_EQ(queries.size(), before + 1);
    EXPECT_EQ(queries.back().sortColumn, 2);
    EXPECT_FALSE(queries.back().ascending);
    EXPECT_EQ(queries.back().start, 0);
    EXPECT_EQ(Label(*view), QString::fromUtf8("Elementy od 1 do 20 z 45"));
    const QString firstDescending = view->Model().data(view->Model().index(0, 2), Qt::DisplayRole).toString();
    EXPECT_EQ(Arrow(*view), QStyleOptionHeader::SortDown) << "▼ over descending rows";

    ClickHeader(*view, 2);
    EXPECT_EQ(queries.back().sortColumn, 2);
    EXPECT_TRUE(queries.back().ascending);
    const QString firstAscending = view->Model().data(view->Model().index(0, 2), Qt::DisplayRole).toString();
    EXPECT_LT(firstAscending, firstDescending);
    EXPECT_EQ(Arrow(*view), QStyleOptionHeader::SortUp) << "▲ over ascending rows";
    gui_test::SaveShot(view->List()->header()->grab(), "lists-sort-ascending");
}

// A hidden column is left out of the next query; column 0, when shown,
// always goes first, so the rows keep their identifiers.
TEST_F(ListView, AHiddenColumnIsLeftOutOfTheNextQuery)
{
    auto view = NewView();
    QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    EXPECT_EQ(queries.back().columns, QStringLiteral("0\x1F" "1\x1F" "2\x1F" "3\x1F" "4\x1F" "5"));

    view->SetColumnVisible(3, false);
    EXPECT_EQ(queries.back().columns, QStringLiteral("0\x1F" "1\x1F" "2\x1F" "4\x1F" "5"));
    EXPECT_EQ(view->Model().rowCount(), 20);
    EXPECT_EQ(view->Model().data(view->Model().index(0, 3), Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(view->Model().data(view->Model().index(0, 4), Qt::DisplayRole).toString().isEmpty());

    view->SetColumnVisible(0, false);
    EXPECT_EQ(queries.back().columns, QStringLiteral("1\x1F" "2\x1F" "4\x1F" "5"));
    EXPECT_EQ(view->Model().rowCount(), 20);
    EXPECT_GT(view->GetRowId(0), 0);

    // Dragging column 0 away puts it back first.
    view->SetColumnVisible(0, true);
    QHeaderView* h = view->List()->header();
    h->moveSection(0, 3);
    EXPECT_EQ(h->visualIndex(0), 0);
    EXPECT_TRUE(queries.back().columns.startsWith(QStringLiteral("0\x1F")));
    script.CheckDone();
}

// The filter is saved under the kind's key and a fresh view restores it;
// selecting the kind on display again writes nothing.
TEST_F(ListView, FilterStateIsSavedAndRestored)
{
    {
        auto view = NewView();
        Ctrl<QComboBox>(view.get(), 11801)->setCurrentIndex(2);
        Ctrl<QComboBox>(view.get(), 11804)->setCurrentIndex(2);
        Ctrl<QLineEdit>(view.get(), 11805)->setText(QString::fromUtf8("Urząd*")); // keyClicks takes ASCII only
        QTest::keyClick(Ctrl<QLineEdit>(view.get(), 11805), Qt::Key_Return);
        EXPECT_EQ(queries.back().choice, 2);
        EXPECT_EQ(queries.back().key, 2);
        EXPECT_EQ(queries.back().value, QString::fromUtf8("Urząd*"));
        EXPECT_EQ(view->Paging().Total(), 44);
        Ctrl<QSpinBox>(view.get(), 11807)->setValue(2);
        view->SaveState();

        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(view->ListKey());
        EXPECT_EQ(view->ListKey(), QStringLiteral("Software\\Halvor\\Tarnel\\List\\CaCert\\Oper"));
        ASSERT_EQ(reg.ReadDword(u"", u"Page", 0), 2u);
        reg.DeleteValue(u"", u"Page");
        view->SwitchKind(kCaCerts);
        EXPECT_EQ(reg.ReadDword(u"", u"Page", 77), 77u);
        reg.WriteDword(u"", u"Page", 2);
    }
    queries.clear();
    auto fresh = NewView();
    EXPECT_EQ(Ctrl<QComboBox>(fresh.get(), 11801)->currentIndex(), 2);
    EXPECT_EQ(Ctrl<QComboBox>(fresh.get(), 11804)->currentIndex(), 2);
    EXPECT_EQ(Ctrl<QLineEdit>(fresh.get(), 11805)->text(), QString::fromUtf8("Urząd*"));
    EXPECT_EQ(fresh->FindType(), 1);
    ASSERT_FALSE(queries.empty()); // the restored search runs at once
    EXPECT_EQ(queries.front().value, QString::fromUtf8("Urząd*"));
    EXPECT_EQ(Ctrl<QSpinBox>(fresh.get(), 11807)->value(), 2);
}

// Exporting every page against the server, which answers with no rows past
// the last page: each object once, and the page on display shown again.
TEST_F(ListView, ExportOfAllPagesWritesEveryRowOnce)
{
    auto view = NewView();
    QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    Ctrl<QSpinBox>(view.get(), 11807)->setValue(2);
    const QString path = QString::fromStdString(scratch("all.txt"));
    script.SaveFile(path);
    view->ExportAll();
    script.CheckDone();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("View\nMaksymalnie stron 3, Wszystkich elementów 45")));
    std::map<QString, int> names;
    for (QStringView line : QStringView(text).split(u'\n'))
        for (QStringView cell : line.split(u'\t'))
            if (cell.startsWith(QString::fromUtf8("Urząd")) || cell == u"Demo CA")
                ++names[cell.toString()];
    EXPECT_EQ(names.size(), 45u);
    for (const auto& [name, count] : names)
        EXPECT_EQ(count, 1) << name.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Bieżąca strona")), 3);
    EXPECT_EQ(Label(*view), QString::fromUtf8("Elementy od 21 do 40 z 45"));
}

// A cancelled save dialog writes nothing and fetches nothing.
TEST_F(ListView, CancelledExportDoesNothing)
{
    auto view = NewView();
    const size_t before = queries.size();
    script.SaveFile(std::nullopt);
    view->OnExportPage();
    script.CheckDone();
    EXPECT_EQ(queries.size(), before);
}

// The column layout goes under the kind's key with the filter and a fresh
// view shows it again: order, widths, hidden columns and the sort. A stored
// layout that does not fit the columns is not taken.
TEST_F(ListView, ColumnLayoutIsStoredAndRestored)
{
    const auto saveLayout = [this] {
        auto view = NewView();
        QHeaderView* h = view->List()->header();
        h->moveSection(h->visualIndex(4), 1);
        h->resizeSection(2, 173);
        view->SetColumnVisible(3, false);
        ClickHeader(*view, 2);
        view->SaveState();
        return view->ListKey();
    };
    const QString key = saveLayout();
    {
        queries.clear();
        auto fresh = NewView();
        QHeaderView* h = fresh->List()->header();
        EXPECT_EQ(h->logicalIndex(0), 0);
        EXPECT_EQ(h->logicalIndex(1), 4);
        EXPECT_EQ(h->sectionSize(2), 173);
        EXPECT_TRUE(h->isSectionHidden(3));
        ASSERT_FALSE(queries.empty());
        EXPECT_EQ(queries.back().columns, QStringLiteral("0\x1F" "4\x1F" "1\x1F" "2\x1F" "5"));
        EXPECT_EQ(queries.back().sortColumn, 2);
    }

    const QString lang = QString::number(gui::UiLanguage());
    const int32_t five[] = {0, 1, 2, 3, 4};
    const int32_t twice[] = {0, 1, 2, 2, 4, 5};
    struct Misfit {
        const char* what;
        std::function<void(CRegistry&)> spoil;
    };
    const Misfit misfits[] = {
        {"other titles", [&](CRegistry& r) { r.WriteString(u"", QStringLiteral("Names_") + lang, QStringLiteral("A\tB\tC\tD\tE\tF")); }},
        {"other count", [&](CRegistry& r) { r.WriteDword(u"", u"Counts", 7); }},
        {"order too short", [&](CRegistry& r) { r.WriteData(u"", QStringLiteral("Order_") + lang, five, sizeof five); }},
        {"order repeats", [&](CRegistry& r) { r.WriteData(u"", QStringLiteral("Order_") + lang, twice, sizeof twice); }},
        {"widths too short", [&](CRegistry& r) { r.WriteData(u"", QStringLiteral("Width_") + lang, five, sizeof five); }},
        {"other version", [&](CRegistry& r) { r.WriteDword(u"", u"ver", 0x10000); }},
    };
    for (const Misfit& m : misfits) {
        saveLayout();
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(key);
        m.spoil(reg);
        auto fresh = NewView();
        QHeaderView* h = fresh->List()->header();
        EXPECT_EQ(h->logicalIndex(1), 1) << m.what;
        EXPECT_FALSE(h->isSectionHidden(3)) << m.what;
        EXPECT_NE(h->sectionSize(2), 173) << m.what;
    }
}

// "From" and "To" are the 12 bytes of a date-time; a stored value of another
// size gives the current date and time.
TEST_F(ListView, FromAndToAreTwelveBytes)
{
    const QDateTime from(QDate(2025, 3, 4), QTime(5, 6));
    QString key;
    {
        auto view = NewView();
        gui::ctrl<QDateEdit>(view.get(), 11802)->setDate(from.date());
        gui::ctrl<QTimeEdit>(view.get(), 11812)->setTime(from.time());
        view->SaveState();
        key = view->ListKey();
    }
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(key);
    char bytes[16];
    ASSERT_EQ(reg.ReadData(u"", u"From", bytes, sizeof bytes), 12u);
    EXPECT_EQ(QByteArray(bytes, 12), FilterDateBytes(from));
    // Without the text values the binary ones decide.
    for (const char16_t* name : {u"DataFrom", u"TimeFrom", u"DataTo", u"TimeTo"})
        reg.DeleteValue(u"", name);
    const QByteArray longer = FilterDateBytes(QDateTime(QDate(2001, 1, 1), QTime(1, 1))) + '\0';
    reg.WriteData(u"", u"To", longer.constData(), static_cast<uint32_t>(longer.size()));

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto fresh = NewView();
    EXPECT_EQ(fresh->Data().From, from);
    EXPECT_GE(fresh->Data().To, before);
}

// The server stopped: the first search after it fails on the link. The
// rows shown stay, the operator is told the connection failed, and the
// session window's connected flag drops at once.
TEST_F(ListView, ASearchOnABrokenLinkKeepsTheRowsAndSaysSo)
{
    auto view = NewView();
    QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    ASSERT_EQ(view->Model().rowCount(), 20);
    const QString label = Label(*view);
    QStringList status;
    QObject::connect(view.get(), &CFormListBase::StatusText, [&](const QString& text) { status << text; });

    server->gw->Stop();
    script.MessageBox(IDOK, GetResString(IDS_RECONNECT_FAILED));
    QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    script.CheckDone();
    EXPECT_EQ(view->Model().rowCount(), 20);
    EXPECT_EQ(Label(*view), label);
    EXPECT_TRUE(status.contains(GetResString(IDS_RECONNECT_FAILED)));
    QCoreApplication::processEvents();
    ASSERT_FALSE(frame.connected.empty());
    EXPECT_FALSE(frame.connected.back());
}

// What travels: an empty search value goes to the server as "*".
TEST_F(ListView, AnEmptySearchValueTravelsAsAStar)
{
    std::mutex mutex;
    std::vector<std::string> values;
    server->gw->On("CACertList", [&](const gateway::Call& call) {
        std::lock_guard lock(mutex);
        for (const gateway::Value& v : call.inputs)
            if (v.type == gateway::Type::String) {
                values.push_back(v.Text());
                break;
            }
        return gateway::Reply{1, {}};
    });
    auto view = NewView();
    Ctrl<QComboBox>(view.get(), 11801)->setCurrentIndex(0); // all
    Ctrl<QLineEdit>(view.get(), 11805)->clear();
    QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(values.empty());
    for (const std::string& value : values)
        EXPECT_EQ(value, "*");
}

// After a change the list is searched again from page 1, only with the
// option UpdateAfterAdd.
TEST_F(ListView, RefreshAfterChangeFollowsTheOption)
{
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update);
        CRovOption options = SessionOptions();
        options.SetUpdateAfterAdd(update);
        auto view = NewView();
        view->SetOptions(&options);
        QTest::mouseClick(Ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        Ctrl<QSpinBox>(view.get(), 11807)->setValue(2);
        const size_t before = queries.size();
        view->RefreshAfterChange();
        if (update) {
            ASSERT_EQ(queries.size(), before + 1);
            EXPECT_EQ(queries.back().start, 0);
            EXPECT_EQ(Label(*view), QString::fromUtf8("Elementy od 1 do 20 z 45"));
        } else {
            EXPECT_EQ(queries.size(), before);
            EXPECT_EQ(Label(*view), QString::fromUtf8("Elementy od 21 do 40 z 45"));
        }
    }
}

// The controls with a text of their number in the string table show it as
// their tooltip, in the language of the windows.
TEST_F(ListView, ControlsShowTheirTooltips)
{
    struct Case {
        uint16_t language;
        const char *search, *list;
    };
    for (const Case& c : {Case{0x0415, "Naciśnij przycisk, aby wyszukać", "Z listy wybierz element"},
                          Case{0x0409, "Press the button to search", "Choose an element from the list"}}) {
        ASSERT_TRUE(gui::SetUiLanguage(c.language));
        auto view = NewView();
        EXPECT_TRUE(Ctrl<QPushButton>(view.get(), 11814)->toolTip().contains(QString::fromUtf8(c.search)))
            << Ctrl<QPushButton>(view.get(), 11814)->toolTip().toStdString();
        EXPECT_TRUE(view->List()->toolTip().contains(QString::fromUtf8(c.list)));
        EXPECT_FALSE(Ctrl<QComboBox>(view.get(), 11801)->toolTip().isEmpty());
    }
    gui::SetUiLanguage(0x0415);
}
