// The demo server's status names against the lists' enabling rules: a status
// from which a list offers activation is named as a new or an inactive
// object, one from which it offers blocking as an active one, a token's
// target statuses as their commands say; and every row the server lists
// shows its own status's name and one of its kind's statuses.
#include "ListTestKit.h"
#include "SessionFixture.h"

#include "lists/CommandState.h"
#include "lists/FormListBase.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace sessiontest;
using namespace lists;

namespace {

enum class Meaning { New, NotActive, Active, Other };

// What the enabling rule of the kind says about an object in this status.
Meaning MeaningOf(const CommandState& s)
{
    if (s.m_bCanActivate && (s.m_bEditNew || s.m_bCanDisable))
        return Meaning::New;
    if (s.m_bCanActivate)
        return Meaning::NotActive;
    if (s.m_bCanDisable)
        return Meaning::Active;
    return Meaning::Other;
}

bool Fits(Meaning meaning, const QString& name)
{
    static const QStringList kNew{QStringLiteral("Nowy"), QStringLiteral("Nowa"), QStringLiteral("Nowe")};
    static const QStringList kActive{QStringLiteral("Aktywny"), QStringLiteral("Aktywna"), QStringLiteral("Aktywne"),
                                     QStringLiteral("Ważny")};
    static const QStringList kInactive{QStringLiteral("Nieaktywny"), QStringLiteral("Nieaktywna"),
                                       QStringLiteral("Zablokowany"), QStringLiteral("Zablokowana"),
                                       QStringLiteral("Zablokowane")};
    switch (meaning) {
    case Meaning::New: return kNew.contains(name);
    case Meaning::NotActive: return kNew.contains(name) || kInactive.contains(name);
    case Meaning::Active: return kActive.contains(name);
    case Meaning::Other: return !name.isEmpty() && !kNew.contains(name) && !name.startsWith(QStringLiteral("Aktywn"));
    }
    return false;
}

const char* Text(Meaning m)
{
    constexpr const char* kTexts[] = {"new", "new or inactive", "active", "neither new nor active"};
    return kTexts[static_cast<int>(m)];
}

// The statuses each kind's objects take, and who reads its list; a token
// list offers target statuses instead of activation and blocking.
struct KindStatuses {
    ListKind kind;
    const char* login;
    std::vector<int> statuses;
    bool byTargets = false;
};

const KindStatuses kKinds[] = {
    {0x1000, "admin", {21, 22, 23, 24}},
    {0x1001, "admin", {31, 32, 33, 34}},
    {0x1002, "admin", {35, 36, 37, 38, 39}},
    {0x1003, "admin", {35, 36}},
    {0x1004, "admin", {41, 42, 43, 44}},
    {0x1005, "admin", {41, 42, 43, 44}},
    {0x1006, "admin", {41, 42, 43, 44}},
    {0x1007, "admin", {1, 2, 3}},
    {0x1008, "admin", {31, 32, 33, 34}},
    {0x1009, "admin", {11, 12, 13, 14, 15}},
    {0x100A, "admin", {11, 12, 13, 14, 15}},
    {0x100B, "admin", {121, 122}},
    {0x100F, "admin", {69, 70}},
    {0x1011, "admin", {131, 132}},
    {0x1012, "admin", {181, 182, 183}},
    {0x2000, "operator", {53, 56, 57}},
    {0x2003, "operator", {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 88}, true},
    {0x2005, "operator", {101, 102}},
    {0x2017, "operator", {191, 192, 193}},
    {0x2020, "operator", {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 88}, true},
    {0x2021, "operator", {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 88}, true},
};

class DemoStatuses : public ServerTest {
protected:
    std::unique_ptr<CRovDoc> OpenAs(const char* login)
    {
        const QString profile = QStringLiteral("statuses-%1").arg(QString::fromLatin1(login));
        WriteProfile(profile, server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred(login));
        return Open(profile);
    }
};

}  // namespace

TEST_F(DemoStatuses, EveryNameMeansWhatTheListOffersInIt)
{
    auto doc = OpenAs("admin");
    const CRovStatus& names = doc->Dictionaries().status;
    for (const KindStatuses& k : kKinds)
        for (int status : k.byTargets ? std::vector<int>{} : k.statuses) {
            CommandState state;
            ObjectInfo info;
            info.status = status;
            RecordCommandState(state, k.kind, 1, info, *doc);
            const Meaning meaning = MeaningOf(state);
            const QString name = names.GetName(status);
            EXPECT_TRUE(Fits(meaning, name))
                << "kind 0x" << std::hex << k.kind << std::dec << " status " << status << " is named \""
                << name.toStdString() << "\", the list treats it as " << Text(meaning);
        }
}

// The target statuses of the token commands, by the command's name.
TEST_F(DemoStatuses, TokenTargetsAreNamedAsTheirCommands)
{
    auto doc = OpenAs("operator");
    const struct {
        int from;
        bool CommandState::*target;
        int status;
        const char* name;
    } cases[] = {
        {71, &CommandState::m_bToActive, 73, "Spersonalizowany"},             // ID_TOKENUNIQUE_PERSONALIZED
        {71, &CommandState::m_bToFactoryInit, 88, "Zainicjowany"},            // ID_TOKENUNIQUE_FACTORYINIT
        {73, &CommandState::m_bToLocked, 75, "Zablokowany"},                  // ID_TOKENUNIQUE_LOCKED
        {73, &CommandState::m_bToReserved, 76, "Zastrzeżony"},                // ID_TOKENUNIQUE_RESERVED
        {73, &CommandState::m_bToLost, 77, "Zagubiony"},                      // ID_TOKENUNIQUE_LOST
        {73, &CommandState::m_bToBroken, 78, "Uszkodzony"},                   // ID_TOKENUNIQUE_BROKEN
        {78, &CommandState::m_bToDestroyed, 79, "Zniszczony"},                // ID_TOKENUNIQUE_DESTROYED
        {74, &CommandState::m_bCanRepair, 74, "Spersonalizowany z błędami"},  // repair is offered on a faulty card
    };
    for (const auto& c : cases) {
        CommandState state;
        RecordTokenTargets(state, c.from);
        EXPECT_TRUE(state.*c.target) << c.from << " -> " << c.status;
        EXPECT_EQ(doc->Dictionaries().status.GetName(c.status).toStdString(), c.name) << c.status;
    }
}

// Every row of every list shows the name of its status, one its kind takes.
TEST_F(DemoStatuses, RowsShowTheirStatusesNames)
{
    for (const char* login : {"admin", "operator"}) {
        auto doc = OpenAs(login);
        const CRovStatus& names = doc->Dictionaries().status;
        std::vector<ListQuery> queries;
        for (const KindStatuses& k : kKinds) {
            if (std::string(k.login) != login)
                continue;
            listtest::ClearListSettings();
            auto view = listtest::RecordingView(*doc, queries);
            view->resize(1400, 700);
            view->show();
            view->OnInitialUpdate(k.kind);
            view->SetVisibleRows(200);
            QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
            const CListPageModel& rows = view->Model();
            const int column = static_cast<int>(rows.Columns().indexOf(QStringLiteral("Status")));
            ASSERT_GE(column, 0) << "kind 0x" << std::hex << k.kind;
            EXPECT_GT(rows.rowCount(), 0) << "kind 0x" << std::hex << k.kind;
            for (int row = 0; row < rows.rowCount(); ++row) {
                const int status = rows.StatusOf(row);
                EXPECT_TRUE(std::ranges::find(k.statuses, status) != k.statuses.end())
                    << "kind 0x" << std::hex << k.kind << std::dec << " object " << rows.RowId(row) << " status "
                    << status;
                EXPECT_EQ(rows.CellText(row, column).toString().toStdString(), names.GetName(status).toStdString())
                    << "kind 0x" << std::hex << k.kind << std::dec << " object " << rows.RowId(row);
            }
        }
    }
}
