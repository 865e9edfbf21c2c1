#include "shell/CommandEnabling.h"

#include "core/ListText.h"

namespace shell {
namespace {

constexpr AccountTypes kOperators = Types({7, 8});

constexpr RoleCommand kRoleCommands[] = {
    // Administrator ("Administracja").
    {1030, u"Konta", Role::Administrator, Types({1, 3, 5}), 0},
    {1037, u"Przestrzenie", Role::Administrator, Types({3}), 0},
    {1032, u"HSM", Role::Administrator, Types({3}), 0},
    {1039, u"Profile X.509 i CVC", Role::Administrator, Types({5}), 0},
    {1040, u"Urzędy CA", Role::Administrator, Types({5}), 0},
    {1043, u"Certyfikaty CA", Role::Administrator, Types({5}), 0},
    {1041, u"Polityki wydawania CRL", Role::Administrator, Types({5}), 0},
    {1042, u"Polityki wydawania certyfikatów", Role::Administrator, Types({5}), 0},
    {1044, u"Profile personalizacji tokenów", Role::Administrator, Types({5}), 0},
    {1031, u"Grupy", Role::Administrator, Types({5}), 0},
    {1036, u"Modele tokenów", Role::Administrator, Types({5}), 0},
    {1034, u"Kanały publikacji", Role::Administrator, Types({5}), 0},
    {1035, u"Komunikaty systemowe", Role::Administrator, Types({5}), 0},
    {1046, u"Certyfikaty KA", Role::Administrator, Types({5}), 0},
    {1038, u"Autonumeratory", Role::Administrator, Types({5}), 0},
    {1486, u"Wnioski CA/RA", Role::Administrator, Types({5}), 0},
    {1069, u"Profile obiektów struktury", Role::Administrator, Types({5}), 0},
    {1071, u"Struktura organizacji", Role::Administrator, Types({5}), 0},
    {1033, u"Punkty rejestracji", Role::Administrator, 0, 0},
    {1045, u"Statystyki i raporty", Role::Administrator, 0, 0},
    // Auditor ("Audyt").
    {1000, u"Eksportuj", Role::Auditor, Types({1, 2, 4, 6}), 0},
    {1014, u"Konta", Role::Auditor, Types({2, 4, 6}), 0},
    {1001, u"Przestrzenie", Role::Auditor, Types({2, 4}), 0},
    {1016, u"HSM", Role::Auditor, Types({2, 4}), 0},
    {1015, u"Grupy", Role::Auditor, Types({6}), 0},
    {1002, u"Kanały publikacji", Role::Auditor, Types({6}), 0},
    {1003, u"Profile X.509 i CVC", Role::Auditor, Types({6}), 0},
    {1004, u"Urzędy CA", Role::Auditor, Types({6}), 0},
    {1005, u"Polityki wydawania CRL", Role::Auditor, Types({6}), 0},
    {1006, u"Polityki wydawania certyfikatów", Role::Auditor, Types({6}), 0},
    {1007, u"Profile personalizacji tokenów", Role::Auditor, Types({6}), 0},
    {1008, u"Certyfikaty CA", Role::Auditor, Types({6}), 0},
    {1017, u"Certyfikaty KA", Role::Auditor, Types({6}), 0},
    {1009, u"Certyfikaty subskrybentów", Role::Auditor, Types({6}), 0},
    {1010, u"Listy CRL", Role::Auditor, Types({6}), 0},
    {1011, u"Tokeny", Role::Auditor, Types({6}), 0},
    {1518, u"CHIP", Role::Auditor, Types({6}), 0},
    {1519, u"MIFARE", Role::Auditor, Types({6}), 0},
    {1013, u"Subskrybenci", Role::Auditor, Types({6}), 0},
    {1018, u"Komunikaty systemowe", Role::Auditor, Types({6}), 0},
    // Operator ("Eksploatacja"), by privilege.
    {1050, u"Rejestruj wniosek", Role::Operator, kOperators, 48},
    {1070, u"Pobierz dane subskrybentów", Role::Operator, kOperators, 49},
    {1051, u"Subskrybenci", Role::Operator, kOperators, 50},
    {1052, u"Dokumenty", Role::Operator, kOperators, 51},
    {1073, u"Wiadomości e-mail", Role::Operator, kOperators, 52},
    {1053, u"Certyfikaty subskrybentów", Role::Operator, kOperators, 53},
    {1054, u"Certyfikaty CA", Role::Operator, kOperators, 54},
    {1055, u"Listy CRL", Role::Operator, kOperators, 55},
    {1057, u"Wnioski CA/RA", Role::Operator, kOperators, 56},
    {1056, u"Tokeny", Role::Operator, kOperators, 57},
    {1058, u"CHIP", Role::Operator, kOperators, 58},
    {1060, u"Obsługa wniosków CA/RA", Role::Operator, Types({7}), 61},
    {1061, u"Wnioski o wydanie tokenu", Role::Operator, kOperators, 62},
    {1067, u"Komunikaty systemowe", Role::Operator, kOperators, 66},
    {1059, u"MIFARE", Role::Operator, 0, 0},
    {1063, u"Obsługa procesów masowych", Role::Operator, 0, 0},
    {1068, u"Magazyn kart", Role::Operator, 0, 0},
    {1065, u"Raporty", Role::Operator, 0, 0},
    // Security officer ("Oficer"); 1074-1079 have no ribbon button.
    {1074, u"Profile X.509 i CVC", Role::SecurityOfficer, Types({21}), 0},
    {1075, u"Urzędy CA", Role::SecurityOfficer, Types({21}), 0},
    {1076, u"Certyfikaty CA", Role::SecurityOfficer, Types({21}), 0},
    {1077, u"Polityki wydawania CRL", Role::SecurityOfficer, Types({21}), 0},
    {1078, u"Polityki wydawania certyfikatów", Role::SecurityOfficer, Types({21}), 0},
    {1079, u"Certyfikaty KA", Role::SecurityOfficer, Types({21}), 0},
    {1080, u"Obsługa wniosków CA/RA", Role::SecurityOfficer, Types({21}), 0},
};

bool InTypes(AccountTypes types, int accountType)
{
    return accountType > 0 && accountType < 32 && (types & (AccountTypes{1} << accountType)) != 0;
}

}  // namespace

Role RoleOfAccountType(int accountType)
{
    switch (accountType) {
    case 1:
    case 3:
    case 5:
        return Role::Administrator;
    case 2:
    case 4:
    case 6:
        return Role::Auditor;
    case 7:
    case 8:
        return Role::Operator;
    case 21:
        return Role::SecurityOfficer;
    default:
        return Role::None;
    }
}

std::span<const RoleCommand> RoleCommands()
{
    return kRoleCommands;
}

const RoleCommand* FindRoleCommand(int id)
{
    for (const RoleCommand& c : kRoleCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

bool HasAccountPrivilege(int accountType, const std::set<int>& privileges, int privilegeId)
{
    switch (RoleOfAccountType(accountType)) {
    case Role::Operator:
        return privileges.count(privilegeId) != 0;
    case Role::None:
        return false;
    default:
        return true;
    }
}

std::set<int> ParsePrivilegeList(QStringView text)
{
    IdNameMap map;
    ParseListToMap(text, 0, &map);
    std::set<int> ids;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

void CCommandFlags::Update(int accountType, const std::set<int>& privileges)
{
    m_enabled.clear();
    for (const RoleCommand& c : kRoleCommands) {
        if (!InTypes(c.types, accountType))
            continue;
        if (c.role == Role::Operator && (c.privilege == 0 || !HasAccountPrivilege(accountType, privileges, c.privilege)))
            continue;
        m_enabled.insert(c.id);
    }
}

bool IsTokenPinCommandEnabled(int accountType)
{
    return RoleOfAccountType(accountType) == Role::Operator;
}

}  // namespace shell
