// The external subscriber list against the demo server, whose external
// system knows a few people per subscriber profile.
#include "ListTestKit.h"
#include "SessionFixture.h"

#include "lists/FormListExt.h"
#include "lists/ListContextMenu.h"
#include "lists/ListExtCommands.h"

#include "core/Registry.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "remote_gateway/CatalogueGateway.h"
#include "resources/string_ids.h"
#include "gui_test/Shots.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace sessiontest;
using namespace lists;
using listtest::Item;
using listtest::Items;

namespace {

// What the server answers when it knows no subscriber with those values.
constexpr uint32_t kNoSuchSubscriber = 41;

struct FindCall {
    int32_t vspace, ra, profile;
    QString text;
    bool operator==(const FindCall&) const = default;
};

// The demo data set, its operator and his group without the issuance
// privileges (26, 47, 68, 74 to 76), written into the folder with the files
// it names beside it.
std::string DataWithoutIssuance(const std::string& dir)
{
    const std::filesystem::path source = gateway_demo::DefaultDataFile();
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(source.parent_path()))
        if (entry.path() != source)
            std::filesystem::create_symlink(entry.path(), std::filesystem::path(dir) / entry.path().filename());
    std::ifstream in(source);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("priv 4 ") || line.starts_with("priv 101 ")) {
            std::istringstream words(line);
            line.clear();
            for (std::string w; words >> w;)
                if (w != "26" && w != "47" && w != "68" && w != "74" && w != "75" && w != "76")
                    line += (line.empty() ? "" : " ") + w;
        }
        out << line << '\n';
    }
    const std::string path = dir + "/demo.txt";
    std::ofstream(path) << out.str();
    return path;
}

class FormListExt : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server.reset();
        server = std::make_unique<Server>(scratch("ext.db"), DataWithoutIssuance(scratch("data")));
        WriteProfile("ext", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("ext");
        ASSERT_TRUE(doc);
        listtest::ClearListSettings();
        // The CA's subscribers, found by the values of their display name.
        remote_gateway::On<brixfn::FindClient>(
            *server->gw, [this](const gateway::Call&, int32_t vspace, int32_t ra, int32_t profile, const std::string& text) {
                finds.push_back({vspace, ra, profile, QString::fromStdString(text)});
                for (const auto& [name, id] : known)
                    if (finds.back().text.contains(name))
                        return remote_gateway::Reply<brixfn::FindClient>{0, {id, 0, 0}};
                return remote_gateway::Reply<brixfn::FindClient>{kNoSuchSubscriber, {}};
            });
    }
    std::unique_ptr<CFormListExt> NewView()
    {
        auto view = std::make_unique<CFormListExt>(doc.get());
        view->resize(1000, 500);
        view->show();
        view->OnInitialUpdate();
        return view;
    }
    static QComboBox* Combo(QWidget* view, int id) { return gui::ctrl<QComboBox>(view, id); }
    static QStringList Texts(QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
        return texts;
    }
    static QStringList Column(QTreeWidget* list, int column)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.append(list->topLevelItem(i)->text(column));
        return texts;
    }

    // The profile, key and value of a search, then "Wyszukaj".
    static void Search(CFormListExt& view, const char* profile, int key, const QString& value)
    {
        QComboBox* profiles = Combo(&view, 29599);
        profiles->setCurrentIndex(profiles->findText(profile));
        Combo(&view, 11804)->setCurrentIndex(key);
        gui::ctrl<QLineEdit>(&view, 11805)->setText(value);
        QTest::mouseClick(gui::ctrl<QPushButton>(&view, 11814), Qt::LeftButton);
    }
    static void SelectRow(CFormListExt& view, int row) { view.List()->setCurrentItem(view.List()->topLevelItem(row)); }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::map<QString, int32_t> known;
    std::vector<FindCall> finds;
};

} // namespace

TEST_F(FormListExt, SearchesTheExternalSystemThroughAProfile)
{
    auto view = NewView();
    QComboBox* profiles = Combo(view.get(), 29599);
    EXPECT_EQ(Texts(profiles), (QStringList{"Jednostka", "Pracownik"}));
    EXPECT_EQ(profiles->currentIndex(), -1);
    EXPECT_EQ(view->Profile(), nullptr);
    QPushButton* search = gui::ctrl<QPushButton>(view.get(), 11814);
    EXPECT_FALSE(search->isEnabled());

    profiles->setCurrentIndex(profiles->findText("Pracownik"));
    ASSERT_TRUE(view->Profile());
    QTreeWidget* list = view->List();
    const QStringList titles{QString::fromUtf8("Imię"), "Nazwisko", "PESEL", "E-mail"};
    ASSERT_EQ(list->columnCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->headerItem()->text(i), titles[i]);
    EXPECT_FALSE(list->header()->sectionsMovable());
    EXPECT_EQ(Texts(Combo(view.get(), 11804)), titles);

    Combo(view.get(), 11804)->setCurrentIndex(1);
    QTest::keyClicks(gui::ctrl<QLineEdit>(view.get(), 11805), "Kowal");
    EXPECT_TRUE(search->isEnabled());
    QTest::keyClick(gui::ctrl<QLineEdit>(view.get(), 11805), Qt::Key_Return);
    script.CheckDone();
    EXPECT_EQ(Column(list, 1), (QStringList{"Kowalski", "Kowalczyk"}));
    EXPECT_EQ(Column(list, 2), (QStringList{"80010112345", "88070712345"}));
    gui_test::SaveShot(view->grab(), "lists-ext-formlistext");

    // Kowalski is a subscriber of the CA too; Kowalczyk only external.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(view->SelectedItem(), 0);
    EXPECT_TRUE(view->IsLocalCopy());
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_FALSE(view->IsLocalCopy());

    // Another profile: its own columns, no rows.
    profiles->setCurrentIndex(profiles->findText("Jednostka"));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 2);
    view->SaveState();

    // A fresh view comes back to the last profile; the first keeps its key and value.
    auto again = NewView();
    EXPECT_EQ(Combo(again.get(), 29599)->currentText(), "Jednostka");
    Combo(again.get(), 29599)->setCurrentIndex(Combo(again.get(), 29599)->findText("Pracownik"));
    EXPECT_EQ(Combo(again.get(), 11804)->currentText(), "Nazwisko");
    EXPECT_EQ(gui::ctrl<QLineEdit>(again.get(), 11805)->text(), "Kowal");
    script.CheckDone();
}

TEST_F(FormListExt, AKeyInOtherLetterCaseOrNoMatch)
{
    auto view = NewView();
    QComboBox* profiles = Combo(view.get(), 29599);
    profiles->setCurrentIndex(profiles->findText("Pracownik"));
    struct Case {
        int key;
        const char* value;
        int rows;
    };
    // Imię "Ewa" finds one person; a PESEL nobody has finds none.
    for (const Case& c : {Case{0, "Ewa", 1}, Case{2, "000", 0}, Case{3, "lucja", 1}}) {
        Combo(view.get(), 11804)->setCurrentIndex(c.key);
        gui::ctrl<QLineEdit>(view.get(), 11805)->setText(QString::fromUtf8(c.value));
        view->OnSearchButton();
        EXPECT_EQ(view->List()->topLevelItemCount(), c.rows) << c.value;
    }
    script.CheckDone();
}

// A found subscriber without an identifier in the reply is looked up among
// the CA's subscribers by its display-name values; only then does its row
// count as a local copy.
TEST_F(FormListExt, ARowWithoutIdentifierIsLookedUpAmongTheCasSubscribers)
{
    known[QString::fromUtf8("Kowalczyk")] = 9;
    auto view = NewView();
    Search(*view, "Pracownik", 1, "Kowal");
    ASSERT_EQ(view->Clients().size(), 2u);
    // Kowalski came with his identifier and is not looked up.
    const FindCall kowalczyk{doc->GetVSpaceID(), doc->GetRaID(), 1,
                             QString::fromUtf8("1\x1F" "Łucja\x1E" "2\x1F" "Kowalczyk\x1E" "3\x1F\x1E" "4\x1F\x1E")};
    EXPECT_EQ(finds, std::vector<FindCall>{kowalczyk});
    EXPECT_EQ(view->Clients()[0].id, 1);
    EXPECT_EQ(view->Clients()[1].id, 9);
    SelectRow(*view, 1);
    EXPECT_TRUE(view->IsLocalCopy());

    // Nobody of that name in the CA: the row stays external, with no message.
    Search(*view, "Pracownik", 0, "Ewa");
    ASSERT_EQ(view->Clients().size(), 1u);
    EXPECT_EQ(finds.size(), 2u);
    EXPECT_EQ(view->Clients()[0].id, 0);
    SelectRow(*view, 0);
    EXPECT_FALSE(view->IsLocalCopy());
    script.CheckDone();
}

// The list's commands follow the enabling rules: the subscriber commands
// need a row whose subscriber has a local copy, the issuance commands the
// operator's privileges; the right click offers the list's menu and the
// double click its default command.
TEST_F(FormListExt, CommandsAndMenuFollowTheSelectedRow)
{
    auto view = NewView();
    CListExtCommands commands(*view, *doc);
    EXPECT_FALSE(commands.Commands().IsEnabled(1489));
    // No rows yet: a right click offers nothing.
    EXPECT_FALSE(commands.ContextMenu().BuildRightMenu(-1, false));

    Search(*view, "Pracownik", 1, "Kowal");
    ASSERT_EQ(view->List()->topLevelItemCount(), 2);
    // The operator holds none of the issuance privileges (26, 47, 68, 74 to 76).
    const std::vector<Item> unselected{{1761, false}, {1762, false}, {1763, false}, {1764, false}, {0, false},
                                       {1768, false}, {0, false},    {1481, false}, {0, false},    {1488, false},
                                       {1781, false}, {0, false},    {1489, false}};
    auto menu = commands.ContextMenu().BuildRightMenu(0, false);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Items(*menu), unselected);

    struct Case {
        int row;
        bool localCopy;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.row);
        SelectRow(*view, c.row);
        menu = commands.ContextMenu().BuildRightMenu(c.row, false);
        ASSERT_TRUE(menu);
        std::vector<Item> expected = unselected;
        expected[9].enabled = c.localCopy; // 1488 "Pokaż subskrybenta..."
        expected[12].enabled = true;       // 1489
        EXPECT_EQ(Items(*menu), expected);
        if (c.row == 0)
            gui_test::SaveShot(menu->grab(), "lists-x-ext-menu");
    }

    // The double click runs the default command, whose dialog is not built yet.
    script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
    const QPoint second = view->List()->visualItemRect(view->List()->topLevelItem(1)).center();
    // The view takes a double click after a press on the same row.
    QTest::mouseClick(view->List()->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(view->List()->viewport(), Qt::LeftButton, {}, second);
    script.CheckDone();
    // Ctrl+S stands for 1488: it runs for a local copy only.
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        SelectRow(*view, c.row);
        if (c.localCopy)
            script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
        QTest::keyClick(view->List(), Qt::Key_S, Qt::ControlModifier);
        script.CheckDone();
    }
}
