#include "lists/ContextMenus.h"

#include "core/ResString.h"
#include "resources/string_ids.h"

#include <algorithm>

namespace lists {
namespace {

constexpr MenuItem S{0, nullptr};

// clang-format off
constexpr MenuItem kAdmRa[] = {{1190, u"Nowy punkt rejestracji...\tCtrl-N"}, S, {1191, u"Modyfikuj punkt rejestracji...\tCtrl-M"}, S, {1192, u"Aktywuj punkt rejestracji\tCtrl-A"}, {1193, u"Zablokuj punkt rejestracji\tCtrl-Z"}, S, {1194, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminAccount[] = {{1200, u"Nowe konto...\tCtrl-N"}, S, {1202, u"Modyfikuj konto...\tCtrl-M"}, S, {1207, u"Personalizuj kartę..."}, {1209, u"Utwórz certyfikat na podstawie wniosku PKCS#10"}, {1210, u"Osadź certyfikat na tokenie"}, {1211, u"Eksportuj certyfikat do pliku"}, {1212, u"Pokaż certyfikat"}, {1214, u"Generuj klucz i certyfikat w pliku PKCS#12"}, S, {1203, u"Aktywuj konto(a)\tCtrl-A"}, {1204, u"Zablokuj konto(a)\tCtrl-Z"}, {1206, u"Trwale zablokuj konto(a)"}, {1475, u"Odnów certyfikat dla konta(a)"}, S, {1205, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminCa[] = {{1440, u"Nowy urząd...\tCtrl-N"}, {1442, u"Edytuj urząd..."}, {1443, u"Utwórz na podstawie wskazanego urzędu..."}, S, {1444, u"Aktywuj urząd\tCtrl-A"}, {1445, u"Zablokuj urząd\tCtrl-Z"}, S, {1448, u"Generuj autocertyfikat..."}, {1449, u"Generuj wniosek o certyfikat dla urzędu..."}, {1441, u"Importuj certyfikat urzędu dla wniosku ..."}, {1447, u"Importuj certyfikat i klucz urzędu..."}, S, {1446, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminCaCert[] = {{1120, u"Aktywuj certyfikat urzędu\tCtrl-A"}, {1113, u"Unieważnienie certyfikatu..."}, {1114, u"Cofnięcie zawieszenia certyfikatu"}, S, {1117, u"Pokaż certyfikat...\tCtrl-S"}, {1118, u"Eksportuj certyfikat..."}, S, {1111, u"Recertyfikacja klucza publicznego urzędu ROOT CA"}, {1112, u"Recertyfikacja klucza publicznego urzędu SUB CA"}, {1119, u"Generuj wniosek o certyfikat urzędu z użyciem aktualnej pary kluczy..."}, {1110, u"Generuj wniosek o certyfikat wzajemny z użyciem aktualnej pary kluczy..."}, S, {1115, u"Historia unieważnień..."}, {1116, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminGroup[] = {{1220, u"Nowa grupa...\tCtrl-N"}, S, {1221, u"Modyfikuj grupę...\tCtrl-M"}, {1222, u"Usuń grupę"}, S, {1223, u"Aktywuj grupę\tCtrl-A"}, {1224, u"Zablokuj grupę\tCtrl-Z"}, S, {1225, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminPolicyCert[] = {{1140, u"Nowa polityka wydawania certyfikatów...\tCtrl-N"}, {1141, u"Edytuj politykę..."}, {1142, u"Utwórz na podstawie wskazanej polityki..."}, S, {1143, u"Aktywuj politykę\tCtrl-A"}, {1144, u"Zablokuj politykę\tCtrl-Z"}, S, {1148, u"Powiadomienia o wygasaniu certyfikatów..."}, S, {1147, u"Kanały publikacji..."}, {1149, u"Reguły automatycznego uzupełniania pól certyfikatu..."}, {1150, u"Publikuj wszystkie certyfikaty z polityki"}, S, {1145, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminPolicyCrl[] = {{1130, u"Nowa polityka wydawania list CRL...\tCtrl-N"}, {1131, u"Edytuj politykę..."}, {1132, u"Utwórz na podstawie wskazanej polityki..."}, S, {1133, u"Aktywuj politykę\tCtrl-A"}, {1134, u"Zablokuj politykę\tCtrl-Z"}, S, {1137, u"Kanały publikacji"}, S, {1135, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminPolicyToken[] = {{1166, u"Nowy profil personalizacji tokenów...\tCtrl-N"}, {1167, u"Zmiana wzorców dokumentów..."}, {1168, u"Zmiana szaty graficznej..."}, {1471, u"Modyfikacja opcji...\tCtrl-M"}, S, {1164, u"Aktywuj profil\tCtrl-A"}, {1165, u"Zablokuj profil\tCtrl-Z"}, S, {1160, u"Pokaż informacje o profilu...\tCtrl-S"}, {1169, u"Pokaż szaty graficzne..."}, {1170, u"Eksportuj wzorce dokumentów..."}, S, {1163, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminPubProtocol[] = {{1240, u"Nowy kanał typu PLIK..."}, {1241, u"Nowy kanał typu FTP..."}, {1242, u"Nowy kanał typu SMTP..."}, {1243, u"Nowy kanał typu HTTP..."}, {1244, u"Nowy kanał typu LDAP..."}, {1245, u"Nowy kanał typu API..."}, S, {1246, u"Modyfikuj...\tCtrl-M"}, {1249, u"Usuń"}, S, {1247, u"Aktywuj kanał\tCtrl-A"}, {1248, u"Zablokuj kanał\tCtrl-Z"}, S, {1250, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminTokenVendor[] = {{1230, u"Nowy model tokenu...\tCtrl-N"}, {1231, u"Nowy model tokenów (PKCS#11)..."}, {1232, u"Nowy model tokenów (CSP)..."}, S, {1234, u"Aktywuj model tokenu\tCtrl-A"}, {1235, u"Zablokuj model tokenu\tCtrl-Z"}, S, {1238, u"Pokazuj model w portalu"}, {1239, u"Nie pokazuj modelu w portalu"}, S, {1237, u"Pokaż model tokenu...\tCtrl-S"}, {1236, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminVspace[] = {{1424, u"Nowa przestrzeń...\tCtrl-N"}, {1425, u"Modyfikuj przestrzeń...\tCtrl-M"}, S, {1426, u"Aktywuj przestrzeń\tCtrl-A"}, {1427, u"Zablokuj przestrzeń\tCtrl-Z"}, S, {1477, u"Eksportuj konta"}, {1478, u"Importuj konta"}, S, {1429, u"Pokaż przestrzeń\tCtrl-S"}, S, {1428, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminX509Prof[] = {{1430, u"Nowy profil..."}, {1431, u"Edytuj profil..."}, {1432, u"Utwórz na podstawie wskazanego profilu..."}, S, {1433, u"Aktywuj profil\tCtrl-A"}, {1434, u"Zablokuj profil\tCtrl-Z"}, S, {1438, u"Pokaż profil..."}, {1439, u"Pokaż XML profilu..."}, {1436, u"Importuj..."}, {1437, u"Eksportuj..."}, S, {1435, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminKaCert[] = {{1183, u"Dodaj nowy certyfikat KA\tCtrl-N"}, S, {1180, u"Aktywuj certyfikat KA\tCtrl-A"}, {1184, u"Zablokuj certyfikat KA\tCtrl-Z"}, S, {1181, u"Pokaż certyfikat...\tCtrl-S"}, {1182, u"Eksportuj certyfikat..."}, S, {1185, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAdminNumber[] = {{1384, u"Nowy autonumerator...\tCtrl-N"}, S, {1385, u"Aktywuj autonumerator\tCtrl-A"}, {1386, u"Zablokuj autonumerator\tCtrl-Z"}};
constexpr MenuItem kAdminClientProfile[] = {{1393, u"Nowy profil obiektu...\tCtrl-N"}, S, {1394, u"Modyfikuj profil obiektu...\tCtrl-M"}, S, {1776, u"Aktywuj profil\tCtrl-A"}, {1777, u"Zablokuj profil\tCtrl-Z"}};
constexpr MenuItem kAudytPolicyToken[] = {{1160, u"Pokaż profil..."}};
constexpr MenuItem kAudytKaCert[] = {{1181, u"Pokaż certyfikat KA..."}, {1182, u"Eksportuj certyfikat KA..."}, S, {1185, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAudytAccount[] = {{1208, u"Pokaż konto..."}};
constexpr MenuItem kAudytCa[] = {{1450, u"Pokaż urząd CA..."}};
constexpr MenuItem kAudytCaCert[] = {{1117, u"Pokaż certyfikat CA..."}, {1118, u"Eksportuj certyfikat CA..."}, S, {1116, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAudytCert[] = {{1294, u"Pokaż certyfikat subskrybenta..."}, {1295, u"Eksportuj certyfikat subskrybenta..."}};
constexpr MenuItem kAudytClients[] = {{1268, u"Pokaż subskrybenta..."}};
constexpr MenuItem kAudytCrl[] = {{1311, u"Pokaż listę CRL..."}, {1312, u"Eksportuj listę CRL..."}};
constexpr MenuItem kAudytGroup[] = {{1226, u"Pokaż grupę..."}};
constexpr MenuItem kAudytPolicyCrl[] = {{1136, u"Pokaż politykę..."}};
constexpr MenuItem kAudytVspace[] = {{1429, u"Pokaż przestrzeń..."}};
constexpr MenuItem kAudytX509Prof[] = {{1438, u"Pokaż profil..."}, {1439, u"Pokaż XML profilu..."}, {1437, u"Eksportuj..."}, S, {1435, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kAudytTokenUnique[] = {{1337, u"Pokaż zawartość tokenu...\tCtrl-S"}, S, {1340, u"Historia zmian statusu\tCtrl-H"}, {1342, u"Historia zdarzeń"}, S, {1341, u"Historia zmian statusu dystrybucji"}};
constexpr MenuItem kAudytTokenChip[] = {{1357, u"Pokaż edycje CHIPu...\tCtrl-S"}, S, {1358, u"Historia zmian statusu\tCtrl-H"}};
constexpr MenuItem kAudytTokenMifare[] = {{1377, u"Historia zmian statusu\tCtrl-H"}};
constexpr MenuItem kOperCaCert[] = {{1117, u"Pokaż certyfikat CA...\tCtrl-S"}, {1118, u"Eksportuj certyfikat CA...\tCtrl-E"}, S, {1116, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kOperCase[] = {{1380, u"Pokaż wniosek...\tCtrl-S"}};
constexpr MenuItem kOperCert[] = {{1294, u"Pokaż certyfikat...\tCtrl-S"}, {1295, u"Eksportuj certyfikat...\tCtrl-E"}, {1291, u"Publikuj certyfikat"}, S, {1290, u"Odnowienie certyfikatu..."}, {1302, u"Zeruj licznik prób odnowień"}, S, {1296, u"Unieważnienie certyfikatu..."}, {1297, u"Cofnięcie zawieszenia certyfikatu"}, {1293, u"Historia unieważnień"}, {1469, u"Pokaż kod do unieważnienia"}, {1476, u"Ustaw kod do unieważnienia"}, S, {1292, u"Historia zmian statusu...\tCtrl-H"}, {1301, u"Historia publikacji certyfikatu..."}};
constexpr MenuItem kOperClients[] = {{1264, u"Nowy subskrybent...\tCtrl-N"}, {1265, u"Modyfikuj subskrybenta...\tCtrl-M"}, {1268, u"Pokaż subskrybenta...\tCtrl-S"}, {1782, u"Ustaw pin uwierzytelniający"}, S, {1266, u"Aktywuj subskrybenta\tCtrl-Num+"}, {1267, u"Zablokuj subskrybenta\tCtrl-Num-"}, S, {1260, u"Wydaj certyfikat na podstawie wniosku PKCS#10\tCtrl-P"}, {1261, u"Wydaj certyfikat na podstawie klucza publicznego\tCtrl-K"}, {1262, u"Wygeneruj klucz i wydaj certyfikat\tCtrl-G"}, {1263, u"Personalizuj token\tCtrl-L"}, S, {1767, u"Personalizacja dodatkowych obiektów na tokenie\tCtrl-A"}, S, {1272, u"Wniosek o centralne wydanie tokenu\tCtrl-T"}, S, {1269, u"Historia zmian statusu...\tCtrl-H"}, {1273, u"Historia zmian danych subskrybenta"}, S, {1421, u"Eksportuj widok wyszukiwania"}, {1422, u"Eksportuj wynik wyszukiwania"}};
constexpr MenuItem kOperCrl[] = {{1311, u"Pokaż listę CRL...\tCtrl-S"}, {1312, u"Eksportuj listę CRL...\tCtrl-E"}, {1310, u"Publikuj listę CRL"}};
constexpr MenuItem kOperDocument[] = {{1280, u"Pokaż dokument...\tCtrl-S"}, {1281, u"Eksportuj dokument...\tCtrl-E"}};
constexpr MenuItem kOperTokenUnique[] = {{1331, u"Token aktywny"}, {1332, u"Token zablokowany"}, {1333, u"Token zastrzeżony"}, {1334, u"Token zagubiony"}, {1335, u"Token uszkodzony"}, {1336, u"Token zniszczony"}, S, {1337, u"Pokaż zawartość tokenu...\tCtrl-S"}, S, {1339, u"Unieważnij certyfikaty..."}, S, {1340, u"Historia zmian statusu\tCtrl-H"}, {1342, u"Historia zdarzeń"}, S, {1338, u"Status dystrybucji tokenu"}, {1341, u"Historia zmian statusu dystrybucji"}};
constexpr MenuItem kOperRequests[] = {{1326, u"Pokaż wniosek...\tCtrl-S"}, {1780, u"Pokaż obiekty subskrybenta"}, S, {1490, u"Zaakceptuj"}, {1491, u"Odrzuć"}, {1492, u"Wstrzymaj"}, {1493, u"Wznów obsługę"}, {1494, u"Anuluj"}, {1495, u"Przyjmnij do produkcji"}, {1496, u"Zwolnij po produkcji"}, S, {1497, u"Grupowe przyjmowanie do produkcji"}, {1498, u"Grupowe zwalnianie po produkcji"}, S, {1325, u"Historia zmian statusu...\tCtrl-H"}};
constexpr MenuItem kOperTokenChip[] = {{1350, u"CHIP zainicjowany"}, {1351, u"CHIP aktywny"}, {1352, u"CHIP zablokowany"}, {1353, u"CHIP zastrzeżony"}, {1354, u"CHIP zagubiony"}, {1355, u"CHIP uszkodzony"}, {1356, u"CHIP zniszczony"}, S, {1360, u"Napraw numer..."}, S, {1359, u"Drukuj kopertę z kodami..."}, {1357, u"Pokaż edycje CHIPu...\tCtrl-S"}, S, {1358, u"Historia zmian statusu\tCtrl-H"}};
constexpr MenuItem kOperTokenMifare[] = {{1370, u"MIFARE zainicjowany"}, {1371, u"MIFARE aktywny"}, {1372, u"MIFARE zablokowany"}, {1373, u"MIFARE zastrzeżony"}, {1374, u"MIFARE zagubiony"}, {1375, u"MIFARE uszkodzony"}, {1376, u"MIFARE zniszczony"}, S, {1377, u"Historia zmian statusu\tCtrl-H"}};
constexpr MenuItem kOperStockToken[] = {{1451, u"Dodaj do magazynu...\tCtrl-N"}, S, {1455, u"Towar zaimportowany"}, {1456, u"Towar przyjęty"}, {1457, u"Towar wydany"}, {1458, u"Towar przesunięty"}, {1459, u"Towar brak"}, {1460, u"Towar zniszczony"}, S, {1461, u"Token zaimportowany"}, {1462, u"Token sprawny"}, {1463, u"Token zablokowany"}, {1464, u"Token zastrzeżony"}, {1465, u"Token skradziony"}, {1466, u"Token zagubiony"}, {1467, u"Token uszkodzony"}, {1468, u"Token zniszczony"}, S, {1452, u"Historia zmian statusu towaru...\tCtrl-H"}, {1453, u"Historia zmian statusu tokena..."}, {1454, u"Historia zmian statusu kodów..."}};
constexpr MenuItem kOperEmail[] = {{1779, u"Pokaż wiadomość\tCtrl-S"}, S, {1482, u"Akceptuj"}, {1483, u"Odrzuć"}, {1765, u"Wyślij ponownie"}, S, {1766, u"Akceptowanie grupowe..."}};
constexpr MenuItem kShift[] = {{1472, u"Zaznacz wszystko"}, {1473, u"Odznacz wszystko"}, {1474, u"Odwróć zaznaczenie"}};
constexpr MenuItem kOperClientsExt[] = {{1761, u"Wniosek o certyfikat (z pliku)\tCtrl-P"}, {1762, u"Wniosek o certyfikat (klucz publiczny)\tCtrl-K"}, {1763, u"Wniosek o generację kluczy i certyfikatu\tCtrl-G"}, {1764, u"Personalizuj token\tCtrl-L"}, S, {1768, u"Personalizacja dodatkowych obiektów na tokenie\tCtrl-A"}, S, {1481, u"Wniosek o centralne wydanie tokenu\tCtrl-T"}, S, {1488, u"Pokaż subskrybenta...\tCtrl-S"}, {1781, u"Ustaw pin uwierzytelniający"}, S, {1489, u"Pokaż subskrybenta z danymi ładowanymi przez API"}};

const ContextMenu kMenus[] = {
    {504, "RMenu_AdmRa", kAdmRa}, {505, "RMenu_AdminAccount", kAdminAccount}, {506, "RMenu_AdminCa", kAdminCa},
    {507, "RMenu_AdminCaCert", kAdminCaCert}, {508, "RMenu_AdminGroup", kAdminGroup},
    {509, "RMenu_AdminPolicyCert", kAdminPolicyCert}, {510, "RMenu_AdminPolicyCrl", kAdminPolicyCrl},
    {511, "RMenu_AdminPolicyToken", kAdminPolicyToken}, {512, "RMenu_AdminPubProtocol", kAdminPubProtocol},
    {513, "RMenu_AdminTokenVendor", kAdminTokenVendor}, {514, "RMenu_AdminVspace", kAdminVspace},
    {515, "RMenu_AdminX509Prof", kAdminX509Prof}, {516, "RMenu_AdminKaCert", kAdminKaCert},
    {517, "RMenu_AdminNumber", kAdminNumber}, {518, "RMenu_AdminClientProfile", kAdminClientProfile},
    {520, "RMenu_AudytPolicyToken", kAudytPolicyToken}, {521, "RMenu_AudytCaCert", kAudytKaCert},
    {522, "RMenu_AudytAccount", kAudytAccount}, {523, "RMenu_AudytCa", kAudytCa},
    {524, "RMenu_AudytCaCert", kAudytCaCert}, {525, "RMenu_AudytCert", kAudytCert},
    {526, "RMenu_AudytClients", kAudytClients}, {527, "RMenu_AudytCrl", kAudytCrl},
    {528, "RMenu_AudytGroup", kAudytGroup}, {530, "RMenu_AudytPolicyCrl", kAudytPolicyCrl},
    {531, "RMenu_AudytVspace", kAudytVspace}, {532, "RMenu_AudytX509Prof", kAudytX509Prof},
    {533, "RMenu_AudytTokenUnique", kAudytTokenUnique}, {534, "RMenu_AudytTokenChip", kAudytTokenChip},
    {535, "RMenu_AudytTokenMifare", kAudytTokenMifare}, {540, "RMenu_OperCaCert", kOperCaCert},
    {541, "RMenu_OperCase", kOperCase}, {542, "RMenu_OperCert", kOperCert}, {543, "RMenu_OperClients", kOperClients},
    {544, "RMenu_OperCrl", kOperCrl}, {545, "RMenu_OperDocument", kOperDocument},
    {547, "RMenu_OperTokenUnique", kOperTokenUnique}, {549, "RMenu_OperCrl", kOperRequests},
    {550, "RMenu_OperTokenChip", kOperTokenChip}, {551, "RMenu_OperTokenMifare", kOperTokenMifare},
    {552, "RMenu_OperStockToken", kOperStockToken}, {555, "RMenu_OperCrl", kOperEmail},
    {577, "RMenu_Shift", kShift}, {579, "RMenu_OperClientsExt", kOperClientsExt},
};

struct KindMenu {
    ListKind kind;
    int menu;
    bool onEmptyList;
    bool underMainMenu;
};

constexpr KindMenu kKindMenus[] = {
    {0x1000, 515, true, true}, {0x1001, 506, true, true}, {0x1002, 507, false, true}, {0x1003, 516, true, true},
    {0x1004, 510, true, true}, {0x1005, 509, true, true}, {0x1006, 511, true, true}, {0x1007, 514, true, true},
    {0x1008, 504, true, true}, {0x1009, 505, true, true}, {0x100A, 508, true, true}, {0x100B, 512, true, true},
    {0x100F, 513, true, true}, {0x1010, 541, false, true}, {0x1011, 517, true, true}, {0x1012, 518, true, true},
    {0x2000, 542, false, true}, {0x2001, 540, false, true}, {0x2002, 544, false, true}, {0x2003, 547, false, true},
    {0x2004, 541, false, true}, {0x2005, 543, true, true}, {0x2006, 545, false, true}, {0x2015, 552, true, false},
    {0x2016, 579, false, true}, {0x2017, 555, true, true}, {0x2020, 550, false, true}, {0x2021, 551, false, true},
    {0x2022, 549, true, true}, {0x3002, 531, false, true}, {0x3003, 522, false, true}, {0x3004, 528, false, true},
    {0x3006, 532, false, true}, {0x3007, 523, false, true}, {0x3008, 530, false, false}, {0x300A, 520, false, false},
    {0x300B, 524, false, true}, {0x300C, 521, false, true}, {0x300D, 525, false, true}, {0x300E, 527, false, true},
    {0x300F, 533, false, false}, {0x3010, 526, false, true}, {0x3012, 534, false, false}, {0x3013, 535, false, true},
};

// The card-verifiable texts of the CA menu.
struct CvText {
    int command;
    uint32_t textId;
};
constexpr CvText kCvTexts[] = {
    {1449, IDS_CA_MENU_CVC_REQUEST}, {1441, IDS_CA_MENU_CVC_IMPORT_FOR_REQUEST}, {1447, IDS_CA_MENU_CVC_IMPORT_WITH_KEY}};
// clang-format on

const KindMenu* FindKindMenu(ListKind kind)
{
    auto it = std::ranges::find(kKindMenus, kind, &KindMenu::kind);
    return it != std::end(kKindMenus) ? &*it : nullptr;
}

} // namespace

const ContextMenu* FindContextMenu(int resourceId)
{
    auto it = std::ranges::find(kMenus, resourceId, &ContextMenu::resourceId);
    return it != std::end(kMenus) ? &*it : nullptr;
}

const ContextMenu* KindContextMenu(ListKind kind)
{
    const KindMenu* menu = FindKindMenu(kind);
    return menu ? FindContextMenu(menu->menu) : nullptr;
}

const ContextMenu* RightClickMenu(ListKind kind, bool shift, int rowCount, int row)
{
    if (shift)
        return FindContextMenu(kShiftMenuId);
    if (rowCount > 0 && row == -1)
        return nullptr;
    const KindMenu* menu = FindKindMenu(kind);
    if (!menu || (rowCount == 0 && !menu->onEmptyList))
        return nullptr;
    return FindContextMenu(menu->menu);
}

const ContextMenu* MainMenuSubmenu(ListKind kind)
{
    const KindMenu* menu = FindKindMenu(kind);
    return menu && menu->underMainMenu ? FindContextMenu(menu->menu) : nullptr;
}

QString MenuItemText(const MenuItem& item, ListKind kind, int caFormat)
{
    if (kind == 0x1001 && caFormat == 2)
        for (const CvText& cv : kCvTexts)
            if (cv.command == item.command)
                return GetResString(cv.textId);
    return item.text ? QString::fromUtf16(item.text) : QString();
}

} // namespace lists
