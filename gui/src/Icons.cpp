#include "gui/Icons.h"

#include <QStandardPaths>

#include <vector>

namespace gui {
namespace {

struct IconEntry {
    int id;
    const char* name;
};

// Icon number -> theme name.
constexpr IconEntry kIcons[] = {
    {501, "help-about"},           // about box
    {721, "document-properties"},  // dialogs' big icon
    {734, "preferences-system"},   // options sheet
    {709, "dialog-information"},        // information dialogs
    {730, "accessories-text-editor"},   // certificate field editors
    {731, "insert-text"},               // tag editor
    {735, "x-office-spreadsheet"},      // reports
    {736, "x-office-address-book"},     // structure node
    {739, "document-print-preview"},    // read-only sheet
    {740, "accessories-text-editor"},   // editable sheet
    {741, "user-info"},                 // connection and user information
    {751, "network-transmit-receive"},  // connection statistics
    {809, "folder-open"},               // choose a file or folder
    {811, "folder-open"},
    {839, "system-file-manager"},       // open the folder
    {820, "insert-text"},               // insert a tag
    {814, "edit-find-replace"},         // extended search
    {821, "edit-find"},                 // simple search
    {822, "view-refresh"},
    {815, "accessories-character-map"}, // currency picker
    {728, "emblem-ok-symbolic"},        // a request value that passes its check
    {729, "dialog-error-symbolic"},     // one that does not
    // Log viewer: a register's integrity (passed, failed, not checked) and
    // the record list's images (strip 156: image n is 1560 + n).
    {143, "security-high-symbolic"},
    {144, "dialog-error-symbolic"},
    {146, "dialog-question-symbolic"},
    {1560, "emblem-ok-symbolic"},           // record verified
    {1561, "dialog-error-symbolic"},        // record failed
    {1562, "dialog-question-symbolic"},     // record not verified
    {1563, "dialog-information-symbolic"},  // record types 0 to 5
    {1564, "dialog-warning-symbolic"},
    {1565, "emblem-important-symbolic"},
    {1566, "security-high-symbolic"},
    {1567, "security-low-symbolic"},
    {1568, "emblem-system-symbolic"},
    {841, "changes-allow-symbolic"},    // structure node: active
    {842, "changes-prevent-symbolic"},  // structure node: blocked
    {843, "user-idle-symbolic"},        // structure node: active below a blocked node
};

// Command -> theme name: the picture of what the command does or shows.
struct CommandIcons {
    const char* name;
    std::vector<int> commands;
};

// clang-format off
const CommandIcons kCommandIcons[] = {
    {"network-wired", {57600}},
    {"network-wired-disconnected", {57602}},
    {"help-about", {57664}},
    {"network-server", {1400, 1137, 1147}},
    {"preferences-system", {1401}},
    {"document-properties", {1516}},
    {"open-menu-symbolic", {1799}},
    {"document-print", {1411, 1412, 1413, 1359}},
    {"preferences-desktop-theme", {1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510}},
    {"preferences-desktop-locale", {1750, 1751, 1752, 1753, 1754, 1755, 1756, 1757, 1758, 1759, 1760}},
    {"system-users", {1030, 1014, 1031, 1015}},
    {"drive-multidisk", {1037, 1001}},
    {"drive-harddisk", {1032, 1016}},
    {"text-x-generic-template", {1039, 1003, 1074, 1069}},
    {"security-high", {1040, 1004, 1075}},
    {"application-certificate", {1043, 1008, 1076, 1046, 1017, 1079, 1009, 1053, 1054, 1260, 1261, 1262, 1761, 1762, 1763, 1209, 1214, 1448, 1449}},
    {"x-office-spreadsheet", {1041, 1005, 1077, 1010, 1055}},
    {"x-office-document-template", {1042, 1006, 1078, 1044, 1007}},
    {"media-flash", {1036, 1011, 1056, 1518, 1519, 1058, 1059, 1263, 1764, 1207, 1210}},
    {"network-workgroup", {1034, 1002}},
    {"dialog-information", {1035, 1018, 1067}},
    {"view-sort-ascending", {1038}},
    {"x-office-document", {1486, 1057, 1060, 1080, 1061, 1050, 1272, 1481}},
    {"x-office-address-book", {1033, 1071, 1013, 1051, 1244}},
    {"x-office-presentation", {1045, 1065}},
    {"document-save-as", {1000, 1118, 1170, 1182, 1211, 1281, 1295, 1312, 1437, 1477, 1421, 1422}},
    {"folder-download", {1070}},
    {"folder-documents", {1052}},
    {"mail-read", {1073, 1779}},
    {"system-run", {1063}},
    {"package-x-generic", {1068, 1338, 1451}},
    {"document-new", {1231, 1232, 1130, 1140, 1166, 1190, 1200, 1201, 1220, 1230, 1264, 1384, 1393, 1424, 1430, 1440}},
    {"accessories-text-editor", {1131, 1141, 1167, 1168, 1191, 1202, 1221, 1233, 1246, 1265, 1394, 1425, 1431, 1442, 1471}},
    {"edit-copy", {1517, 1132, 1142, 1432, 1443}},
    {"document-print-preview", {1136, 1117, 1160, 1169, 1181, 1208, 1212, 1226, 1237, 1268, 1280, 1294, 1311, 1326, 1337, 1357, 1380, 1429, 1438, 1439, 1450, 1488, 1489, 1780}},
    {"document-open", {1183, 1436, 1441, 1447, 1478}},
    {"emblem-default", {1120, 1133, 1143, 1164, 1180, 1192, 1203, 1223, 1234, 1247, 1266, 1385, 1426, 1433, 1444, 1776, 1331, 1351, 1371, 1456, 1462, 1482, 1490}},
    {"changes-prevent", {1134, 1144, 1165, 1184, 1193, 1204, 1224, 1235, 1248, 1267, 1386, 1427, 1434, 1445, 1777, 1332, 1352, 1372, 1463}},
    {"system-lock-screen", {1206}},
    {"emblem-new", {1330, 1350, 1370}},
    {"emblem-downloads", {1455, 1461}},
    {"emblem-important", {1333, 1353, 1373, 1464}},
    {"dialog-question", {1334, 1354, 1374, 1459, 1466}},
    {"dialog-warning", {1465}},
    {"emblem-unreadable", {1335, 1355, 1375, 1467}},
    {"user-trash-full", {1336, 1356, 1376, 1460, 1468}},
    {"edit-delete", {1222, 1249}},
    {"go-next", {1457}},
    {"go-jump", {1458}},
    {"document-open-recent", {1115, 1116, 1135, 1145, 1163, 1185, 1194, 1205, 1225, 1236, 1250, 1269, 1273, 1292, 1293, 1301, 1325, 1340, 1341, 1358, 1377, 1428, 1435, 1446, 1452, 1453, 1454}},
    {"x-office-calendar", {1342}},
    {"document-send", {1291, 1310, 1150}},
    {"text-x-generic", {1240}},
    {"folder-remote", {1241}},
    {"mail-send", {1242, 1765}},
    {"web-browser", {1243, 1238}},
    {"application-x-addon", {1245}},
    {"view-refresh", {1290, 1475}},
    {"edit-clear", {1302, 1473}},
    {"process-stop", {1113, 1296, 1339}},
    {"edit-undo", {1114, 1297}},
    {"dialog-password", {1469, 1476, 1781, 1782}},
    {"list-add", {1767, 1768}},
    {"preferences-system-notifications", {1148}},
    {"preferences-other", {1149}},
    {"window-close", {1483, 1491, 1494, 1239}},
    {"edit-select-all", {1472, 1766, 1497, 1498}},
    {"object-flip-vertical", {1474}},
    {"media-playback-pause", {1492}},
    {"media-playback-start", {1493}},
    {"go-down", {1495}},
    {"go-up", {1496}},
    {"edit-find-replace", {1360}},
    {"security-medium", {1110, 1111, 1112, 1119}},
};
// clang-format on

}  // namespace

const char* IconName(int id)
{
    for (const IconEntry& e : kIcons) {
        if (e.id == id)
            return e.name;
    }
    return "";
}

namespace {

// The theme and the system's icon folders, also where the platform names none.
void UseIconTheme()
{
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
            if (!paths.contains(dir))
                paths << dir;
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

}  // namespace

const char* CommandIconName(int command)
{
    for (const CommandIcons& e : kCommandIcons)
        for (int id : e.commands)
            if (id == command)
                return e.name;
    return "";
}

QIcon ThemeIcon(const char* name)
{
    UseIconTheme();
    const QString theme = QLatin1String(name);
    if (theme.isEmpty() || QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    // The same picture in the theme's other style.
    static const QString symbolic = QStringLiteral("-symbolic");
    return QIcon::fromTheme(theme.endsWith(symbolic) ? theme.chopped(symbolic.size()) : theme + symbolic);
}

QIcon CommandIcon(int command)
{
    return ThemeIcon(CommandIconName(command));
}

QIcon TarnelIcon(int id)
{
    UseIconTheme();
    const char* name = IconName(id);
    // A number without a picture of its own shows the program's.
    return ThemeIcon(*name ? name : "application-certificate");
}

}  // namespace gui
