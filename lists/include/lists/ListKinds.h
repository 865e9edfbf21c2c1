// The list kinds: one row of data per server object list of every role, and
// the settings derived from it (registry keys, role, status styles).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace lists {

using ListKind = int32_t;

enum class ListRole : int { Admin = 1, Oper = 2, Audyt = 3, Secoff = 4 };

// Command identifiers the kind table names.
enum ListCommandId : int {
    ID_AU_PRZESTRZENIE = 1001, ID_AU_PUBLISHER = 1002, ID_AU_X509 = 1003, ID_AU_URZEDY_CA = 1004,
    ID_AU_POLITYKI_CRL = 1005, ID_AU_POLITYKI_CERT = 1006, ID_AU_POLITYKI_TOKEN = 1007,
    ID_AU_CERT_CA = 1008, ID_AU_CERT = 1009, ID_AU_CRL = 1010, ID_AU_TOKEN = 1011,
    ID_AU_CLIENT = 1013, ID_AU_KONTA = 1014, ID_AU_GRUPY = 1015, ID_AU_HSM = 1016,
    ID_AU_CERT_KA = 1017, ID_AU_INFO_BLEDY = 1018,
    ID_AD_ADM_KONTA = 1030, ID_AD_ADM_GRUPY = 1031, ID_AD_ADM_HSM = 1032, ID_AD_ADM_RA = 1033,
    ID_AD_ADM_PUBLISHER_PROTOCOL = 1034, ID_AD_ADM_INFO_BLEDY = 1035,
    ID_AD_ADM_TOKEN_VENDOR = 1036, ID_AD_ADM_PRZESTRZENIE = 1037, ID_AD_ADM_NUMBERS = 1038,
    ID_AD_CON_X509 = 1039, ID_AD_CON_CA = 1040, ID_AD_CON_POLITYKI_CRL = 1041,
    ID_AD_CON_POLITYKI_CERT = 1042, ID_AD_CON_CA_CERT = 1043, ID_AD_CON_POLITYKI_TOKEN = 1044,
    ID_AD_ARCH_KA_CERT = 1046,
    ID_OP_OK_CLIENT = 1051, ID_OP_OK_DOCUMENT = 1052, ID_OP_PKI_CERTYFIKATY = 1053,
    ID_OP_PKI_CACERT = 1054, ID_OP_PKI_LISTA_CRL = 1055, ID_OP_PKI_TOKENY_PKI = 1056,
    ID_OP_PKI_WNIOSKI = 1057, ID_OP_PKI_TOKENY_CHIP = 1058, ID_OP_OW_ID_WNIOSKI = 1061,
    ID_OP_ADM_BLEDY = 1067, ID_OP_OK_CLIENTPROFILE = 1069, ID_OP_OK_CLIENT_EXT = 1070,
    ID_OP_ADM_EMAIL = 1073,
    ID_CACERT_SHOW = 1117, ID_CACERT_EXPORT = 1118, ID_TOKENPOLICY_SHOW = 1160,
    ID_KACERT_SHOW = 1181, ID_KACERT_EXPORT = 1182, ID_ACCOUNT_MODIFY = 1202,
    ID_GROUP_MODIFY = 1221, ID_TOKEN_VENDOR_SHOW = 1237, ID_PUBPRTOT_MODIFY = 1246,
    ID_CLIENT_MODIFY = 1265, ID_CLIENT_SHOW = 1268, ID_DOCUMENT_SHOW = 1280,
    ID_CERT_SHOW = 1294, ID_CERT_EXPORT = 1295, ID_CRL_SHOW = 1311, ID_CRL_EXPORT = 1312,
    ID_REQUEST_SHOW = 1326, ID_TOKENUNIQUE_SHOW_EDITION = 1337, ID_TOKENCHIP_SHOW_EDITION = 1357,
    ID_CASE_SHOW = 1380, ID_VSPACE_SHOW = 1429, ID_PROFILE_EXPORT = 1437, ID_PROFILE_SHOW = 1438,
    ID_AD_PKI_WNIOSKI = 1486, ID_CLIENT_EXT_SHOW_EXT = 1489,
    ID_AU_TOKEN_CHIP = 1518, ID_AU_TOKEN_MIFARE = 1519, ID_EMAIL_SHOW = 1779,
    // The security inspector's list commands have no symbols; these names are ours.
    ID_SECOFF_X509 = 1074, ID_SECOFF_CA = 1075, ID_SECOFF_CACERT = 1076,
    ID_SECOFF_CRLPOLICY = 1077, ID_SECOFF_CERTPOLICY = 1078, ID_SECOFF_KACERT = 1079,
    ID_CONTEXT_CLEINT = 2001, ID_CONTEXT_CLEINT_EXT = 2003, ID_CONTEXT_CERT = 2004,
    ID_CONTEXT_CRL = 2005, ID_CONTEXT_DOCUMENT = 2006, ID_CONTEXT_EMAIL = 2007,
    ID_CONTEXT_IDREQUEST = 2008, ID_CONTEXT_STOCKTOKEN = 2009, ID_CONTEXT_TOKEN_UNIQUE = 2010,
    ID_CONTEXT_TOKEN_CHIP = 2011, ID_CONTEXT_TOKEN_MIFARE = 2012, ID_CONTEXT_CACERT = 2013,
    ID_CONTEXT_CASE = 2015, ID_CONTEXT_VSPACE = 2016, ID_CONTEXT_X509 = 2017, ID_CONTEXT_CA = 2018,
    ID_CONTEXT_CRLPOLICY = 2019, ID_CONTEXT_CERTPOLICY = 2020, ID_CONTEXT_TOKENPOLICY = 2021,
    ID_CONTEXT_KACERT = 2022, ID_CONTEXT_RA = 2023, ID_CONTEXT_TOKENMODEL = 2024,
    ID_CONTEXT_PUB = 2025, ID_CONTEXT_NUMBERS = 2026, ID_CONTEXT_PROFILES = 2027,
    ID_CONTEXT_ACCOUNT = 2028, ID_CONTEXT_GROUP = 2029,
};

// What a kind's list shows of one server object: its remote functions (the
// wrapper names without "brix_", null where there is none) and its status.
struct ListObject {
    const char* name;
    const char* header;
    const char* page;         // simple search
    const char* pageUnpaged;  // simple search of the unpaged view; null: same as page
    const char* pageCriteria; // extended search with criteria XML
    const char* info;         // properties of one object
    // Column of the status (-1: none); no value: the kind leaves it as it was.
    std::optional<int> statusColumn;
    std::span<const int> styledStatuses;
};

enum ListKindFlag : uint32_t {
    kExtendedSearch = 0x1,  // the extended-search button is shown and enabled
    kProfileCombo = 0x2,    // the subscriber-profile combo is shown
    kExternalView = 0x4,    // shown by the external subscriber list view
    kPerProfileKey = 0x8,   // the key word carries the subscriber profile
};

struct ListKindInfo {
    ListKind kind;
    const ListObject* object;
    const char16_t* keyWord;   // below the list key; "%d" is the subscriber profile
    uint32_t captionId;        // string-table number of the caption
    int navigationCommand;     // 0: none
    int ribbonContext;         // 0: none (the role's category)
    uint32_t flags;
    int doubleClick;           // 0: nothing
    int doubleClickShift;

    // The caption shown in the main window's title.
    QString Caption() const;
    ListRole Role() const { return static_cast<ListRole>(kind / 0x1000); }
    bool Has(ListKindFlag flag) const { return (flags & flag) != 0; }
};

constexpr char16_t kListKeyBase[] = u"Software\\Halvor\\Tarnel\\List\\";

// Every list kind, in kind order.
std::span<const ListKindInfo> ListKinds();
// Null when the number is not a list kind.
const ListKindInfo* FindListKind(ListKind kind);
// As FindListKind, but an unknown kind raises RovGUIException.
const ListKindInfo& GetListKind(ListKind kind);

// The registry word of a role ("Admin", "Oper", "Audyt", "Secoff").
QString RoleWord(ListRole role);
// The key of a kind's list state below HKEY_CURRENT_USER; clientProfileId
// fills the key words that carry the subscriber profile (-1: none chosen).
QString ListRegistryKey(const ListKindInfo& kind, int clientProfileId = -1);
// The key of the kind's search profiles.
QString ProfilesRegistryKey(const ListKindInfo& kind, int clientProfileId = -1);
// The double-click command, with or without Shift held; 0: nothing.
int DoubleClickCommand(const ListKindInfo& kind, bool shift);

} // namespace lists
