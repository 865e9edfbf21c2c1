// The role tables: which list opens first, and which lists an operator may open.
#include "SessionFixture.h"

#include "session/Navigation.h"

#include "core/ResString.h"
#include "core/RovException.h"
#include "resources/string_ids.h"

using namespace sessiontest;

TEST(Navigation, TheFirstListIsTheRememberedOneWhenItMayOpenFirst)
{
    struct Case {
        int accountType, wanted, raFlags, shown;
    };
    const Case cases[] = {
        {8, 0x2008, 1, 0x2005},     // never reopened at start: the table's first
        {7, 0x2001, -1, 0x2001},    // in the table
        {7, 0x4001, -1, 0x2007},    // another family's kind: the table's first
        {7, 0x2015, -1, 0x2007},    // never reopened
        {7, 0x2021, -1, 0x2007},
        {8, 0x2007, 0x100, 0x2005}, // request registration needs flags in the low 8 bits
        {8, 0x2007, 0x01, 0x2007},
        {1, 0x1000, -1, 0x1009},
        {3, 0x100C, -1, 0x100C},
        {5, 0x1012, -1, 0x1012},
        {5, 0x1003, -1, 0x1000},
        {2, 0x3004, -1, 0x3004},
        {4, 0x3005, -1, 0x3000},
        {6, 0x3001, -1, 0x3000},
        {6, 0x3010, -1, 0x3010},
        {21, 0x4011, -1, 0x4011},
        {21, 0x4012, -1, 0x4001},
        {9, 0x2005, -1, 0},         // refused account types have no table
        {0, 0x1000, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateListKind(c.accountType, c.wanted, c.raFlags), c.shown)
            << "type " << c.accountType << " kind 0x" << std::hex << c.wanted;
}

TEST(Navigation, RolesAndTheOperatorListRules)
{
    ASSERT_TRUE(RoleOf(21));
    EXPECT_EQ(RoleOf(21)->family, RovListFamily::SecOff);
    EXPECT_EQ(RoleOf(21)->firstList, 0x400B);
    EXPECT_EQ(RoleOf(6)->family, RovListFamily::Audit);
    EXPECT_EQ(RoleOf(3)->firstList, 0x1007);
    EXPECT_FALSE(RoleOf(9));
    EXPECT_FALSE(RoleOf(22));
    EXPECT_EQ(FirstListTable(21).size(), 17u);

    struct Case {
        int kind, privilege, command;
    };
    for (const Case& c : {Case{0x2000, 53, 1053}, Case{0x2003, 57, 1056}, Case{0x2004, 56, 1057},
                          Case{0x2016, 49, 1070}, Case{0x2022, 62, 1061}, Case{0x2023, 0, 1072}}) {
        const OperListRule* r = FindOperListRule(c.kind);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->privilege, c.privilege);
        EXPECT_EQ(r->navigationCommand, c.command);
    }
    EXPECT_EQ(FindOperListRule(0x200C), nullptr);
    EXPECT_EQ(RequiredParentList(0x200C), 0x2007);
    EXPECT_EQ(RequiredParentList(0x2019), 0x2000);
    EXPECT_EQ(RequiredParentList(0x201C), 0x2020);
    EXPECT_EQ(RequiredParentList(0x201F), 0x201D);
    EXPECT_EQ(RequiredParentList(0x2010), 0);

    const QHash<int32_t, QString> privileges{{53, QStringLiteral("x")}};
    EXPECT_TRUE(HasAccountPrivilege(53, 7, privileges));
    EXPECT_FALSE(HasAccountPrivilege(54, 8, privileges));
    EXPECT_TRUE(HasAccountPrivilege(54, 1, privileges));
    EXPECT_TRUE(HasAccountPrivilege(54, 21, {}));
}

namespace {

class Navigator : public ServerTest {
protected:
    std::unique_ptr<CRovDoc> OpenAs(const std::string& credential)
    {
        WriteProfile("nav", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred(credential));
        return Open("nav");
    }
    gui_test::Script script;
};

} // namespace

TEST_F(Navigator, AnOperatorWithoutThePrivilegeSeesTheInformationForm)
{
    auto doc = OpenAs("raoperator");  // privileges 50, 51, 53, 56 and 57
    EXPECT_EQ(doc->GetAccountType(), 8);
    EXPECT_EQ(doc->GetOperListKind(), 0x2005);
    main.navigation.clear();
    EXPECT_EQ(doc->ShowOperList(0x2001), 1);
    EXPECT_EQ(doc->GetOperListKind(), kOperatorInfoForm);
    EXPECT_EQ(frame.shown.back().second, kOperatorInfoForm);
    EXPECT_EQ(main.navigation, std::vector<int>{0});
    // With the role's ribbon; the form is not remembered as the last list.
    EXPECT_EQ(main.ribbons.back(), kOperatorInfoForm);
    EXPECT_EQ(doc->GetLastListKind(), 0x2005);
    EXPECT_EQ(doc->ShowOperList(0x2000), 1);
    EXPECT_EQ(doc->GetOperListKind(), 0x2000);
    EXPECT_EQ(main.navigation.back(), 1053);
    EXPECT_EQ(doc->GetLastListKind(), 0x2000);
    // The list already shown: 1, and the window is not asked again.
    const size_t shown = frame.shown.size();
    EXPECT_EQ(doc->ShowOperList(0x2000), 1);
    EXPECT_EQ(frame.shown.size(), shown);
    // Lists of another list only from that list.
    EXPECT_EQ(doc->ShowOperList(0x2018), 1);
    EXPECT_EQ(doc->ShowOperList(0x200C), 0);
    // Other families are refused.
    EXPECT_EQ(doc->ShowAdminList(0x1000), 0);
    EXPECT_EQ(doc->ShowAuditList(0x3000), 0);
    // The role is fixed once.
    EXPECT_THROW(doc->SetupRole(8), RovSecurityException);
}

TEST_F(Navigator, AnAdministratorRefusesOperatorAndAuditorListsAndRemembersHisLast)
{
    {
        // The administrator's session thread looks for the personalization
        // token, which this profile does not name.
        script.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
        auto doc = OpenAs("admin");
        EXPECT_EQ(doc->GetRole(), 1);
        EXPECT_EQ(doc->GetAdminListKind(), 0x1009);
        EXPECT_EQ(doc->ShowOperList(0x2005), 0);
        EXPECT_EQ(doc->ShowAuditList(0x3000), 0);
        EXPECT_EQ(doc->ShowAdminList(0x1002), 1);
        doc->OnCloseDocument();
    }
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CRovDoc"));
    EXPECT_EQ(reg.ReadDword(u"1", u"LastUserContext", 0), 0x1002u);
}
