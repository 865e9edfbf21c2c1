/*
 * Compares the table of list kinds with a second table of literal values, then checks rules that
 * hold across all its entries. A kind number is looked up with GetListKind, which throws for an
 * unknown one, or FindListKind, which returns null. The entry found leads to a ListObject with the
 * server function names, the status column and the styled statuses, while flags, caption and
 * commands belong to the kind itself. Registry keys and double-click commands are worked out from
 * the entry by free functions. The tests only read, so their order does not matter.
 */
#include "lists/ListKinds.h"

#include "core/RovException.h"
#include "remote/BrixCatalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace lists;

namespace {

// What one kind must look like, in literals, so that a change to the real table shows up here and
// has to be made in both places. The key's last word is not always the role in the number: 0x1012
// has role 1, yet its key ends in Oper.
struct Expected {
    ListKind kind;
    const char* key;      // below "Software\Halvor\Tarnel\List\", profile 7
    // -1 is a value the table really stores, as for the PubJob lists, so an unset column needs a
    // different mark. 0x2016 is the one kind without a value.
    int statusColumn;     // -99: left as it was
    // The test builds three names from it: Cert stands for CertListHeader, CertList and CertInfo.
    const char* object;   // function prefix; "" none
    const char* criteria; // extended-search function; "" none
    // Status numbers in the order the table holds them, parted by single spaces; a changed order
    // fails too.
    const char* styles;
    // Kept apart from criteria because neither implies the other: 0x2015 offers the search without
    // naming a function, while 0x300F and 0x400F name TokenUniqueListXml and do not offer it.
    bool extended;        // extended search offered
};

// The list kinds as the operator meets them: key, status column, functions and styles.
const Expected kExpected[] = {
    {0x1000, "X509Prof\\Admin", 12, "Prof", "", "21 22 23 24", false},
    {0x1001, "CA\\Admin", 15, "CA", "", "31 32 33 34", false},
    {0x1002, "CaCert\\Admin", 24, "CACert", "", "35 36 37 38", false},
    {0x1003, "KaCert\\Admin", 11, "KaCert", "", "35 36 37 38", false},
    {0x1004, "CrlPol\\Admin", 25, "CrlPolicy", "", "41 42 43 44", false},
    {0x1005, "CertPol\\Admin", 28, "CertPolicy", "", "41 42 43 44", false},
    {0x1006, "Token\\Admin", 26, "TokenPolicy", "", "41 42 43 44", false},
    {0x1007, "Vspace\\Admin", 33, "Vspace", "", "1 2 3", false},
    {0x1008, "Ra\\Admin", 34, "RA", "", "31 32 33 34", false},
    {0x1009, "Account\\Admin", 17, "Account", "", "11 12 13 14 15", false},
    {0x100A, "Group\\Admin", 17, "Group", "", "11 12 13 14 15", false},
    {0x100B, "PubProtocol\\Admin", 9, "PubConf", "", "121 122", false},
    {0x100C, "PubError\\Admin", -1, "PubJob", "", "91 92 93 94", false},
    {0x100E, "HSM\\Admin", 10, "Hsm", "", "111 112", false},
    {0x100F, "TokenVendor\\Admin", 19, "TokenModel", "", "69 70", false},
    {0x1010, "Case\\Admin", 5, "Case", "CaseListXml", "81 82 83 84 85 86 87", true},
    {0x1011, "CA\\Numbers", 16, "Number", "", "", false},
    {0x1012, "ClientProfile\\Oper", 10, "ClientProfile", "", "", false},
    {0x2000, "SubscrCert\\Oper", 27, "Cert", "CertListXml", "53 56 57", true},
    {0x2001, "CaCert\\Oper", 24, "CACert", "", "35 36 37 38", false},
    {0x2002, "CRL\\Oper", 17, "Crl", "", "61 62", false},
    {0x2003, "TokenUnique\\Oper", 13, "TokenUnique", "TokenUniqueListXml", "71 72 73 74 75 76 77 78 79 80 88", true},
    {0x2004, "Case\\Oper", 5, "Case", "CaseListXml", "81 82 83 84 85 86 87", true},
    {0x2005, "Client\\Oper\\Profile_7", 12, "Client", "ClientListXml", "101 102", true},
    {0x2006, "Document\\Oper", -1, "Doc", "", "", false},
    {0x2009, "PubError\\Oper", -1, "PubJob", "", "91 92 93 94", false},
    {0x2015, "StockToken\\Oper", 18, "", "", "", true},
    {0x2016, "ClientExt\\Oper\\Profile_7", -99, "", "", "", false},
    {0x2017, "Email\\Oper", 13, "Email", "", "191 192 193", false},
    {0x2020, "TokenChip\\Oper", 10, "Token", "TokenListXml", "71 72 73 74 75 76 77 78 79 80 88", true},
    {0x2021, "TokenMifare\\Oper", 8, "TokenMifare", "", "71 72 73 74 75 76 77 78 79 80 88", false},
    {0x2022, "TokenRequest\\Oper\\Profile_7", 57, "TokenRequest", "TokenRequestListXml", "", true},
    {0x3001, "HSM\\Audyt", 10, "Hsm", "", "111 112", false},
    {0x3002, "Vspace\\Audyt", 33, "Vspace", "", "1 2 3", false},
    {0x3003, "Account\\Audyt", 17, "Account", "", "11 12 13 14 15", false},
    {0x3004, "Group\\Audyt", 17, "Group", "", "11 12 13 14 15", false},
    {0x3005, "PubProtocol\\Audyt", 9, "PubConf", "", "121 122", false},
    {0x3006, "X509Prof\\Audyt", 12, "Prof", "", "21 22 23 24", false},
    {0x3007, "CA\\Audyt", 15, "CA", "", "31 32 33 34", false},
    {0x3008, "CrlPol\\Audyt", 25, "CrlPolicy", "", "41 42 43 44", false},
    {0x3009, "CertPol\\Audyt", 28, "CertPolicy", "", "41 42 43 44", false},
    {0x300A, "Token\\Audyt", 26, "TokenPolicy", "", "41 42 43 44", false},
    {0x300B, "CaCert\\Audyt", 24, "CACert", "", "35 36 37 38", false},
    {0x300C, "KaCert\\Audyt", 11, "KaCert", "", "35 36 37 38", false},
    {0x300D, "SubscrCert\\Audyt", 27, "Cert", "CertListXml", "53 56 57", true},
    {0x300E, "CRL\\Audyt", 17, "Crl", "", "61 62", false},
    {0x300F, "TokenUnique\\Audyt", 13, "TokenUnique", "TokenUniqueListXml", "71 72 73 74 75 76 77 78 79 80 88", false},
    {0x3010, "Client\\Audyt\\Profile_7", 12, "Client", "ClientListXml", "101 102", true},
    {0x3011, "PubError\\Audyt", -1, "PubJob", "", "91 92 93 94", false},
    {0x3012, "TokenChip\\Audyt", 10, "Token", "TokenListXml", "71 72 73 74 75 76 77 78 79 80 88", true},
    {0x3013, "TokenMifare\\Audyt", 8, "TokenMifare", "", "71 72 73 74 75 76 77 78 79 80 88", false},
    {0x4001, "HSM\\Secoff", 10, "Hsm", "", "111 112", false},
    {0x4002, "Vspace\\Secoff", 33, "Vspace", "", "1 2 3", false},
    {0x4003, "Account\\Secoff", 17, "Account", "", "11 12 13 14 15", false},
    {0x4004, "Group\\Secoff", 17, "Group", "", "11 12 13 14 15", false},
    {0x4005, "PubProtocol\\Secoff", 9, "PubConf", "", "121 122", false},
    {0x4006, "X509Prof\\Secoff", 12, "Prof", "", "21 22 23 24", false},
    {0x4007, "CA\\Secoff", 15, "CA", "", "31 32 33 34", false},
    {0x4008, "CrlPol\\Secoff", 25, "CrlPolicy", "", "41 42 43 44", false},
    {0x4009, "CertPol\\Secoff", 28, "CertPolicy", "", "41 42 43 44", false},
    {0x400A, "Token\\Secoff", 26, "TokenPolicy", "", "41 42 43 44", false},
    {0x400B, "CaCert\\Secoff", 24, "CACert", "", "35 36 37 38", false},
    {0x400C, "KaCert\\Secoff", 11, "KaCert", "", "35 36 37 38", false},
    {0x400D, "SubscrCert\\Secoff", 27, "Cert", "CertListXml", "53 56 57", true},
    {0x400E, "CRL\\Secoff", 17, "Crl", "", "61 62", false},
    {0x400F, "TokenUnique\\Secoff", 13, "TokenUnique", "TokenUniqueListXml", "71 72 73 74 75 76 77 78 79 80 88", false},
    {0x4010, "Client\\Secoff\\Profile_7", 12, "Client", "ClientListXml", "101 102", true},
    {0x4011, "PubError\\Secoff", -1, "PubJob", "", "91 92 93 94", false},
};

// A function the kind lacks is a null pointer in the table and "" in the expectations. A
// std::string must not be built from null, so it is mapped first.
std::string KindText(const char* name)
{
    return name ? name : "";
}

// The space goes before each number but the first, so 21 and 22 give "21 22" and no statuses give
// "".
std::string Styles(const ListObject& object)
{
    std::string text;
    for (int status : object.styledStatuses)
        text += (text.empty() ? "" : " ") + std::to_string(status);
    return text;
}

} // namespace

TEST(ListKinds, EveryKindAsTheOperatorMeetsIt)
{
    // The loop below starts from the expected rows and would not notice an extra kind in the
    // table; the equal counts do. Adding a kind means a new row here and raising both numbers.
    ASSERT_EQ(std::size(kExpected), 68u);
    ASSERT_EQ(ListKinds().size(), 68u);
    for (const Expected& e : kExpected) {
        // The checks are the same lines for each row, so a failure needs the kind number to be
        // traceable.
        SCOPED_TRACE(testing::Message() << std::hex << "kind 0x" << e.kind);
        const ListKindInfo& kind = GetListKind(e.kind);
        EXPECT_EQ(kind.kind, e.kind);
        const QString key = QStringLiteral("Software\\Halvor\\Tarnel\\List\\") + QString::fromUtf8(e.key);
        // Profile 7 goes to all kinds, but shows up just in the keys that have a Profile_ part.
        EXPECT_EQ(ListRegistryKey(kind, 7), key);
        EXPECT_EQ(ProfilesRegistryKey(kind, 7), key + QStringLiteral("\\ProfilesElems"));
        // Gives an unset column the value -99, so it cannot pass for a stored -1.
        EXPECT_EQ(kind.object->statusColumn.value_or(-99), e.statusColumn);
        const std::string prefix = e.object;
        // An empty prefix must mean no function at all; without the branch the test would look for
        // one called "ListHeader".
        EXPECT_EQ(KindText(kind.object->header), prefix.empty() ? "" : prefix + "ListHeader");
        EXPECT_EQ(KindText(kind.object->page), prefix.empty() ? "" : prefix + "List");
        EXPECT_EQ(KindText(kind.object->info), prefix.empty() ? "" : prefix + "Info");
        EXPECT_EQ(KindText(kind.object->pageCriteria), e.criteria);
        EXPECT_EQ(Styles(*kind.object), e.styles);
        EXPECT_EQ(kind.Has(kExtendedSearch), e.extended);
        // The role's enum values equal the number's leading hex digit: 0x2005 >> 12 is 2.
        // Renumbering the enum breaks this.
        EXPECT_EQ(static_cast<int>(kind.Role()), e.kind >> 12);
    }
}

// The names are plain strings, so a misspelt one compiles; looking each up in the catalogue finds
// it here.
TEST(ListKinds, NamesOnlyFunctionsOfTheCatalogue)
{
    // Null names are functions the list does without, and are skipped.
    for (const ListKindInfo& kind : ListKinds()) {
        const ListObject& o = *kind.object;
        for (const char* name : {o.header, o.page, o.pageUnpaged, o.pageCriteria, o.info}) {
            if (name) {
                EXPECT_NE(remote::FindBrixFunction(name), nullptr) << name;
            }
        }
    }
    // The table comparison above leaves pageUnpaged out, so its text is pinned here for the
    // operator's certificate list.
    EXPECT_STREQ(GetListKind(0x2000).object->pageUnpaged, "CertListV2");
}

// The numbers include gaps inside a role, such as 0x100D between 0x100C and 0x100E, and ones just
// past a role's last kind, such as 0x4012.
TEST(ListKinds, UnknownKindRaisesTheGuiException)
{
    // Other views of the shell and numbers outside every role.
    for (ListKind kind : {0x100D, 0x1013, 0x2007, 0x2008, 0x200A, 0x2014, 0x2018, 0x2023, 0x3000,
                          0x4012, 0x4013, 0x0, 0x5001, -1}) {
        // Callers that can do without the kind get null; GetListKind is for those that cannot go
        // on.
        EXPECT_EQ(FindListKind(kind), nullptr) << std::hex << kind;
        EXPECT_THROW(GetListKind(kind), RovGUIException) << std::hex << kind;
    }
}

TEST(ListKinds, SubscriberKeysFollowTheChosenProfile)
{
    // With no profile given the key still gets its own place, Profile_-1, rather than losing that
    // part.
    EXPECT_EQ(ListRegistryKey(GetListKind(0x2005)), QStringLiteral("Software\\Halvor\\Tarnel\\List\\Client\\Oper\\Profile_-1"));
    EXPECT_EQ(ListRegistryKey(GetListKind(0x2022), 12), QStringLiteral("Software\\Halvor\\Tarnel\\List\\TokenRequest\\Oper\\Profile_12"));
    // Keys without a profile ignore it.
    EXPECT_EQ(ListRegistryKey(GetListKind(0x1011), 12), QStringLiteral("Software\\Halvor\\Tarnel\\List\\CA\\Numbers"));
}

// Two lists with one key would overwrite each other's saved state. Lists of the same objects
// differ by role word, as CaCert\Admin and CaCert\Oper do.
TEST(ListKinds, EveryListKeepsItsStateUnderItsOwnKey)
{
    std::set<QString> keys;
    // Windows compares registry key names without regard to case, so the keys are folded before
    // they are compared. The insert reports false when the key is already there.
    for (const ListKindInfo& kind : ListKinds())
        EXPECT_TRUE(keys.insert(ListRegistryKey(kind).toCaseFolded()).second) << std::hex << kind.kind;
}

TEST(ListKinds, DoubleClickCommands)
{
    // The command for a double click without and with Shift; 0 means the list has none.
    struct Case {
        ListKind kind;
        int plain;
        int shift;
    };
    const Case cases[] = {
        {0x2002, ID_CRL_SHOW, ID_CRL_EXPORT},
        {0x100E, 0, 0},
        {0x1000, ID_PROFILE_SHOW, ID_PROFILE_EXPORT},
        {0x2005, ID_CLIENT_SHOW, ID_CLIENT_MODIFY},
        // Read-only roles never reach a modify dialog.
        {0x3010, ID_CLIENT_SHOW, ID_CLIENT_SHOW},
        {0x4010, ID_CLIENT_SHOW, ID_CLIENT_SHOW},
        {0x3012, ID_TOKENCHIP_SHOW_EDITION, ID_TOKENCHIP_SHOW_EDITION},
        {0x2016, ID_CLIENT_EXT_SHOW_EXT, ID_CLIENT_EXT_SHOW_EXT},
        {0x2021, 0, 0},
    };
    // Shift picks the second command where there is one: on 0x2005 it modifies the subscriber,
    // while 0x3010 and 0x4010 show the same objects and fall back to the plain command.
    for (const Case& c : cases) {
        const ListKindInfo& kind = GetListKind(c.kind);
        EXPECT_EQ(DoubleClickCommand(kind, false), c.plain) << std::hex << c.kind;
        EXPECT_EQ(DoubleClickCommand(kind, true), c.shift) << std::hex << c.kind;
    }
}

TEST(ListKinds, NavigationAndRibbon)
{
    // A command of 0 means the kind has no navigation item. That says nothing of the ribbon:
    // 0x2015 has a ribbon context without a command, and 0x400C a command without a context.
    EXPECT_EQ(GetListKind(0x1011).navigationCommand, ID_AD_ADM_NUMBERS);
    EXPECT_EQ(GetListKind(0x2015).navigationCommand, 0);
    EXPECT_EQ(GetListKind(0x2015).ribbonContext, ID_CONTEXT_STOCKTOKEN);
    EXPECT_EQ(GetListKind(0x3006).navigationCommand, ID_AU_X509);
    EXPECT_EQ(GetListKind(0x4006).navigationCommand, 1074);
    EXPECT_EQ(GetListKind(0x400C).navigationCommand, 1079);
    EXPECT_EQ(GetListKind(0x4001).navigationCommand, 0);
    EXPECT_EQ(GetListKind(0x400C).ribbonContext, 0);
    EXPECT_EQ(GetListKind(0x4010).captionId, 12531u);
    // Gathered as a set and compared whole, so a kind that wrongly gains the combo fails as well
    // as one that loses it.
    std::set<ListKind> combo;
    for (const ListKindInfo& kind : ListKinds())
        if (kind.Has(kProfileCombo))
            combo.insert(kind.kind);
    // These are the same five kinds whose registry key carries the profile; the flag and the key
    // have to change together.
    EXPECT_EQ(combo, (std::set<ListKind>{0x2005, 0x2016, 0x2022, 0x3010, 0x4010}));
    EXPECT_TRUE(GetListKind(0x2016).Has(kExternalView));
    // The role word is the one used in the keys, as in CRL\Secoff.
    EXPECT_EQ(RoleWord(GetListKind(0x400E).Role()), QStringLiteral("Secoff"));
}

// Every kind's caption comes from the string table.
TEST(ListKinds, CaptionsComeFromTheStringTable)
{
    // The range and the non-empty text catch an identifier outside the captions or absent from the
    // string table, but not one that points at another list's caption.
    for (const ListKindInfo& kind : ListKinds()) {
        EXPECT_TRUE((kind.captionId >= 12500 && kind.captionId <= 12548) || kind.captionId == 12910) << kind.kind;
        EXPECT_FALSE(kind.Caption().isEmpty()) << std::hex << kind.kind;
    }
    // Whole texts for a few kinds, which do catch a caption taken from the wrong list.
    const std::pair<ListKind, const char*> cases[] = {
        {0x1012, "Lista profili obiektów"},
        {0x2016, "Lista subskrybentów z danymi pobieranymi przez API"},
        {0x1007, "Tworzenie, modyfikacja i zarządzanie wirtualnymi przestrzeniami"},
        {0x3013, "Lista kart MIFARE"},
        {0x2022, "Lista wniosków"},
    };
    for (auto [kind, text] : cases)
        EXPECT_EQ(GetListKind(kind).Caption(), QString::fromUtf8(text)) << std::hex << kind;
}
