/*
 * Compares the global vocabulary tables with lists written out by hand, then checks lookups by
 * identifier, name, keyword and letter, the filtered lists and the selection index. The small
 * builder functions produce the expected pairs, and Entries walks a table with GetNext so that
 * order and end position are checked along with the content. The fixture loads the tables once per
 * suite and its tests share them, so a test that removes or clears entries works on an object of
 * its own. The last part covers the subscriber column index, whose iteration follows slightly
 * different rules from those of the other tables.
 */
#include "vocabulary/ClientColumnIdx.h"
#include "vocabulary/Tables.h"

#include "core/X509Ecdsa.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Ties a label for the failure trace to a table and its expected pairs. The table is a global and
// is not owned here. The pairs are in a vector because their order is compared too.
struct TableCase {
    const char* name;
    const VocabTable* table;
    std::vector<std::pair<int32_t, QString>> entries;  // fill order
};

// Numbers the names consecutively from first. With first = 41 the six hash names get 41 to 46, so
// the fourth, sha256, is 44, the number used again in the GetName test. Tables with gaps need
// their pairs written out.
std::vector<std::pair<int32_t, QString>> Seq(std::initializer_list<const char16_t*> names, int32_t first = 1)
{
    std::vector<std::pair<int32_t, QString>> out;
    for (const char16_t* n : names)
        out.emplace_back(first++, QString::fromUtf16(n));
    return out;
}

// Reads a table through its iteration interface alone, and checks on the way how the iteration
// ends. A table of three entries must stop at position 4.
std::vector<std::pair<int32_t, QString>> Entries(const VocabTable& t)
{
    std::vector<std::pair<int32_t, QString>> out;
    int pos = 0;
    VocabTable::ResetPosition(pos);
    // The outputs are declared outside the loop, so that after the failing last call they can be
    // compared with the last entry. For an empty table there is nothing to compare, hence the
    // check on out below.
    int32_t id = -7;
    QString name;
    while (t.GetNext(pos, id, name))
        out.emplace_back(id, name);
    // Past the end: false, outputs unchanged, position n + 1.
    EXPECT_EQ(pos, int(out.size()) + 1);
    if (!out.empty()) {
        EXPECT_EQ(id, out.back().first);
        EXPECT_EQ(name, out.back().second);
    }
    return out;
}

// The curve numbers have gaps, so Seq cannot produce them. The same 25 entries are expected from
// the X.509 table and the CVC table.
std::vector<std::pair<int32_t, QString>> Curves()
{
    const std::pair<int32_t, const char16_t*> c[] = {
        {9, u"secp192r1"}, {11, u"secp224r1"}, {13, u"secp256r1"}, {14, u"secp384r1"},
        {15, u"secp521r1"}, {16, u"prime192v2"}, {17, u"prime192v3"}, {18, u"prime239v1"},
        {19, u"prime239v2"}, {20, u"prime239v3"}, {26, u"sect163r1"}, {27, u"sect163r2"},
        {28, u"sect193r1"}, {29, u"sect193r2"}, {31, u"sect233r1"}, {34, u"sect283r1"},
        {36, u"sect409r1"}, {38, u"sect571r1"}, {54, u"brainpoolP160r1"}, {56, u"brainpoolP192r1"},
        {58, u"brainpoolP224r1"}, {60, u"brainpoolP256r1"}, {62, u"brainpoolP320r1"},
        {64, u"brainpoolP384r1"}, {66, u"brainpoolP512r1"}};
    std::vector<std::pair<int32_t, QString>> out;
    for (auto [id, n] : c)
        out.emplace_back(id, QString::fromUtf16(n));
    return out;
}

// The identifier is the length itself, so 2048 is stored as the pair 2048 and "2048".
std::vector<std::pair<int32_t, QString>> Lengths()
{
    std::vector<std::pair<int32_t, QString>> out;
    for (int l : {1024, 1280, 1536, 2048, 3072, 4096, 8192})
        out.emplace_back(l, QString::number(l));
    return out;
}

// Builds 35 entries in three blocks: nine named rights at 0 to 8, the read rights of dg1 to dg21
// at 9 to 29, and the write rights of dg17 to dg21 at 30 to 34. The read right of dg17 therefore
// has number 9 + 16 = 25.
std::vector<std::pair<int32_t, QString>> AccessAT()
{
    std::vector<std::pair<int32_t, QString>> out =
        Seq({u"ageVerification", u"communityIDVerification", u"restrictedIdentification",
             u"privilegedTerminal", u"canAllowed", u"dg4Iris", u"pinManagement",
             u"installCertificate", u"installQualifiedCertificate"},
            0);
    // The names are added with a dummy number 0 first. Number 17 is spelled out separately because
    // the table holds it as dg1R7ead, and the list must match the stored text.
    for (int i = 1; i <= 21; ++i)
        if (i != 17)
            out.emplace_back(0, QStringLiteral("dg%1Read").arg(i));
        else
            out.emplace_back(0, QStringLiteral("dg1R7ead"));
    for (int i = 17; i <= 21; ++i)
        out.emplace_back(0, QStringLiteral("dg%1Write").arg(i));
    // The position becomes the identifier once all blocks are in place, so an entry inserted in
    // the middle renumbers those after it.
    for (size_t i = 0; i < out.size(); ++i)
        out[i].first = int32_t(i);
    return out;
}

// Loads the tables before the first test of the suite. Derived fixtures inherit this step.
class Tables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadTypeTables(); }
};

TEST_F(Tables, EveryTableHoldsItsEntriesInFillOrder)
{
    // The numbering differs from table to table: some start at 0, some at 1, one at 41. The two
    // CVC hash tables even disagree on the same number, since 3 is sha512 for RSA but sha384 for
    // ECDSA. An identifier therefore means something only together with its table.
    const std::vector<TableCase> cases = {
        {"X509SigAlg", &g_RovX509SigAlg, Seq({u"RSA", u"DSA", u"ECDSA"})},
        {"X509KeyLength", &g_RovX509KeyLength, Lengths()},
        {"X509Ecdsa", &g_RovX509Ecdsa, Curves()},
        {"X509KeyType", &g_RovX509KeyType, Seq({u"md5", u"sha1", u"sha224", u"sha256", u"sha384", u"sha512"})},
        {"X509CertVer", &g_RovX509CertVer, Seq({u"1", u"2", u"3"})},
        {"X509CrlVer", &g_RovX509CrlVer, Seq({u"1", u"2"})},
        {"OidHash", &g_RovOidHash, Seq({u"md5", u"sha1", u"sha224", u"sha256", u"sha384", u"sha512"}, 41)},
        {"X509Charset", &g_RovX509Charset, Seq({u"utf8", u"printable", u"ia5"})},
        {"DisplayCharset", &g_RovDisplayCharset, Seq({u"utf8", u"ia5"})},
        {"SDACharset", &g_RovSDACharset, Seq({u"utf8", u"printable"})},
        {"SDASex", &g_RovSDASex, {{70, u"Kobieta"_s}, {77, u"Mężczyzna"_s}}},
        {"CASort", &g_CASort, Seq({u"malejąco", u"rosnąco"}, 0)},
        {"CrlType", &g_RovCrlType, Seq({u"Pełna lista CRL", u"Pełna i przyrostowa lista CRL"})},
        {"CspType", &g_RovCspType, Seq({u"AT_KEYEXCHANGE", u"AT_SIGNATURE"}, 0)},
        {"P12KeyType", &g_RovP12KeyType, {{3, u"Klucz generowany w HSM CA (serwer)"_s}}},
        {"LoginMethod", &g_RovLoginMethod,
         {{1, u"Karta"_s}, {3, u"PKCS#12"_s}, {10, u"Ostatnio używana"_s}, {11, u"Wybieraj metodę logowania"_s}}},
        {"OrganizationType", &g_RovOrganizationType, Seq({u"Inny", u"Szpital", u"ZOZ", u"Gabinet prywatny"}, 0)},
        {"CVCType", &g_RovCVCType, Seq({u"inspectionSystems", u"autenticationTerminals", u"signatureTerminals"})},
        {"CVCRoleIS", &g_RovCVCRoleIS, Seq({u"cvCA", u"dvOfficialDomestic", u"dvOfficialForeign", u"inspectionSystem"}, 0)},
        {"CVCRoleAT", &g_RovCVCRoleAT, Seq({u"cvCA", u"dvOfficialDomestic", u"dvNonOfficialOrForeign", u"autenticationTerminal"}, 0)},
        {"CVCRoleST", &g_RovCVCRoleST, Seq({u"cvCA", u"dvAccreditationBody", u"dvCertificationServiceProvider", u"signatureTerminal"}, 0)},
        {"CVCAccessIS", &g_RovCVCAccessIS, Seq({u"dg3Fingerprint", u"dg4Iris"}, 0)},
        {"CVCAccessAT", &g_RovCVCAccessAT, AccessAT()},
        {"CVCAccessST", &g_RovCVCAccessST, Seq({u"generateSignature", u"generateQualifiedSignature"}, 0)},
        {"CVCCertVer", &g_RovCVCCertVer, {{0, u"0"_s}}},
        {"CVCSigAlg", &g_RovCVCSigAlg, {{1, u"RSA"_s}, {3, u"ECDSA"_s}}},
        {"CVCKeyLength", &g_RovCVCKeyLength, Lengths()},
        {"CVCEcdsa", &g_RovCVCEcdsa, Curves()},
        {"CVCRsaPadd", &g_RovCVCRsaPadd, Seq({u"pkcs1v15", u"pkcs1pss"}, 0)},
        {"CVCKeyTypeRsa", &g_RovCVCKeyTypeRsa, {{1, u"sha1"_s}, {2, u"sha256"_s}, {3, u"sha512"_s}}},
        {"CVCKeyTypeEcdsa", &g_RovCVCKeyTypeEcdsa, Seq({u"sha1", u"sha224", u"sha256", u"sha384", u"sha512"}, 0)},
        {"Rdn", &g_RovRdn,
         Seq({u"commonName", u"surname", u"serialNumber", u"countryName", u"localityName",
              u"stateOrProvinceName", u"streetAddress", u"organizationName", u"organizationalUnitName",
              u"title", u"description", u"postalAddress", u"postalCode", u"postOfficeBox",
              u"physicalDeliveryOfficeName", u"telephoneNumber", u"telexNumber",
              u"teletexTerminalIdentifier", u"facsimileTelephoneNumber", u"internationalISDNNumber",
              u"registeredAddress", u"presentationAddress", u"member", u"owner", u"name", u"givenName",
              u"initials", u"pseudonym", u"userid", u"rfc822Mailbox", u"domainComponent", u"emailAddress"})},
        {"GeneralName", &g_RovGeneralName,
         Seq({u"otherName", u"rfc822Name", u"dNSName", u"directoryName", u"ediPartyName",
              u"uniformResourceIdentifier", u"iPAddress", u"registeredID"})},
        {"SubjectDirAttr", &g_RovSubjectDirAttr,
         Seq({u"title", u"dateOfBirth", u"placeOfBirth", u"gender", u"countryOfCitizenship",
              u"countryOfResidence", u"role", u"email", u"serialNumber", u"clearance"})},
        {"SubjestSignatureType", &g_RovSubjestSignatureType,
         Seq({u"inPerson", u"qualifiedAgent", u"organsMember", u"organOfGovernment"})},
        {"ExtCert", &g_RovExtCert,
         Seq({u"subjectKeyIdentifier", u"basicConstraints", u"privateKeyUsagePeriod",
              u"authorityKeyIdentifier", u"keyUsage", u"extKeyUsage", u"cRLDistributionPoints",
              u"certificatePolicies", u"subjectAltName", u"qcStatements", u"authorityInfoAccess",
              u"subjectInfoAccess", u"subjectDirectoryAttributes", u"DER"})},
        {"ExtCrl", &g_RovExtCrl,
         Seq({u"authorityKeyIdentifier", u"cRLNumber", u"deltaCRLIndicator", u"issuingDistributionPoint",
              u"freshestCRL", u"DER"})},
        {"ExtEntryCrl", &g_RovExtEntryCrl, Seq({u"cRLReason", u"holdInstructionCode", u"invalidityDate", u"DER"})},
        {"Eku", &g_RovEku,
         Seq({u"serverAuth", u"clientAuth", u"codeSigning", u"emailProtection", u"timeStamping",
              u"OCSPSigning", u"smartCardLogon"})},
        {"QcStatement", &g_RovQcStatement,
         Seq({u"qcCompliance", u"qcLimitValue", u"qcRetentionPeriod", u"qcSSCD", u"subjectSignatureType"})},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared at once, so a missing, additional or reordered entry fails
        // here.
        EXPECT_EQ(Entries(*c.table), c.entries);
        EXPECT_EQ(c.table->GetCount(), int(c.entries.size()));
        // The combo fillers get the same items, identifier as item data.
        Items items = c.table->GetItems();
        // The sizes must agree before the loop, which indexes the expected entries by the position
        // in items.
        ASSERT_EQ(items.size(), c.entries.size());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i], (Item{c.entries[i].first, c.entries[i].second}));
    }
}

// An unknown identifier is not an error; the answer is an empty text. The cases lie just outside
// the ranges, such as 33 in the 32 RDN names, or 0 in the RSA hash table, which starts at 1.
TEST_F(Tables, GetNameAnswersTheEntryOrTheEmptyText)
{
    struct Case {
        const NamedTable* table;
        int32_t id;
        const char16_t* name;
    } cases[] = {
        {&g_RovX509KeyType, 1, u"md5"},   {&g_RovOidHash, 1, u""},        {&g_RovOidHash, 44, u"sha256"},
        {&g_RovCspType, 2, u""},          {&g_RovRdn, 4, u"countryName"}, {&g_RovRdn, -1, u""},
        {&g_RovRdn, 33, u""},             {&g_RovCVCAccessAT, 25, u"dg1R7ead"},
        {&g_RovCVCAccessAT, 5, u"dg4Iris"}, {&g_RovCVCKeyTypeRsa, 0, u""},
        {&g_RovCVCKeyTypeEcdsa, 0, u"sha1"}, {&g_RovX509SigAlg, -1, u""},
    };
    // An empty and a null QString compare equal, so this does not tell which of the two an unknown
    // identifier gives.
    for (const Case& c : cases)
        EXPECT_EQ(c.table->GetName(c.id), QString::fromUtf16(c.name)) << c.id;
}

TEST_F(Tables, LookupsByName)
{
    // The tables have different types, so each lookup is wrapped in a function with one common
    // signature and all cases fit in one list.
    struct Case {
        std::function<int32_t(const QString&)> lookup;
        const char16_t* name;
        int32_t id;
    };
    // The inner lambda refers to the global table passed in, not to a local copy, so it stays
    // usable after the outer lambda has returned.
    auto curve = [](const CurveTable& t) { return [&t](const QString& n) { return t.GetIdByName(n); }; };
    auto lookup = [](const LookupTable& t) { return [&t](const QString& n) { return t.GetIdByName(n); }; };
    const auto sda = [](const QString& n) { return g_RovSubjectDirAttr.GetIdByName(n); };
    const auto qc = [](const QString& n) { return g_RovQcStatement.GetIdByName(n); };
    // A miss is 0 for the curve tables but -1 for the others, so callers must test for the right
    // value. Names are case-sensitive: SECP256R1 is not found. The same name can have several
    // numbers, as authorityKeyIdentifier is 4 among the certificate extensions and 1 among the CRL
    // extensions. The attribute clearance answers -1 although the table lists it as 10.
    const Case cases[] = {
        {curve(g_RovX509Ecdsa), u"brainpoolP512r1", 66}, {curve(g_RovX509Ecdsa), u"secp256r1", 13},
        {curve(g_RovX509Ecdsa), u"SECP256R1", 0},        {curve(g_RovX509Ecdsa), u"", 0},
        {curve(g_RovCVCEcdsa), u"sect571r1", 38},
        {lookup(g_RovExtCert), u"subjectAltName", 9},     {lookup(g_RovExtCert), u"DER", 14},
        {lookup(g_RovExtCert), u"", -1},                  {lookup(g_RovExtCert), u"authorityKeyIdentifier", 4},
        {lookup(g_RovExtCrl), u"authorityKeyIdentifier", 1}, {lookup(g_RovExtCrl), u"DER", 6},
        {lookup(g_RovExtEntryCrl), u"DER", 4},
        {sda, u"role", 7}, {sda, u"clearance", -1}, {sda, u"Title", -1}, {sda, u"serialNumber", 9},
        {qc, u"qcCompliance", 1}, {qc, u"subjectSignatureType", 5}, {qc, u"", -1}, {qc, u"QcSSCD", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(QString::fromUtf16(c.name)), c.id) << QString::fromUtf16(c.name).toStdString();
}

TEST_F(Tables, CvcKeywordsAndTheirCorrectSpellings)
{
    // For the names that the tables store in an unusual spelling, the lookup takes the regular one
    // as well and gives the same number: dg1R7ead and dg17Read are both 25. Case still counts, so
    // dg17read is not found. The write right of dg17 is the first after the 21 read rights, at 30.
    const struct Case {
        std::function<int32_t(const QString&)> lookup;
        const char16_t* keyword;
        int32_t id;
    } cases[] = {
        {[](const QString& k) { return g_RovCVCAccessAT.GetIdByKeyword(k); }, u"dg1R7ead", 25},
        {[](const QString& k) { return g_RovCVCAccessAT.GetIdByKeyword(k); }, u"dg17Read", 25},
        {[](const QString& k) { return g_RovCVCAccessAT.GetIdByKeyword(k); }, u"dg17Write", 30},
        {[](const QString& k) { return g_RovCVCAccessAT.GetIdByKeyword(k); }, u"dg17read", -1},
        {[](const QString& k) { return g_RovCVCType.GetIdByKeyword(k); }, u"autenticationTerminals", 2},
        {[](const QString& k) { return g_RovCVCType.GetIdByKeyword(k); }, u"authenticationTerminals", 2},
        {[](const QString& k) { return g_RovCVCRoleAT.GetIdByKeyword(k); }, u"authenticationTerminal", 3},
        {[](const QString& k) { return g_RovCVCRoleAT.GetIdByKeyword(k); }, u"autenticationTerminal", 3},
        {[](const QString& k) { return g_RovCVCRoleAT.GetIdByKeyword(k); }, u"cvCA", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(QString::fromUtf16(c.keyword)), c.id) << QString::fromUtf16(c.keyword).toStdString();
}

TEST_F(Tables, CurveNumbersAgreeWithTheKeyGeneration)
{
    // The leading :: selects the class in the global namespace, whose numbers must match those
    // offered here. The check runs in one direction only: a curve that core knows but this table
    // lacks would go unnoticed.
    for (const Item& item : g_RovX509Ecdsa.GetItems())
        EXPECT_EQ(::CRovX509Ecdsa::GetIdByName(item.name), item.id) << item.name.toStdString();
}

TEST_F(Tables, GenderByLetter)
{
    // The table stores the character codes of F and M, 70 and 77, as identifiers. K is accepted as
    // a second letter for Kobieta, and lower case works like upper case. A byte outside ASCII,
    // which is negative where char is signed, and the zero character must give an empty text.
    const std::pair<char, const char16_t*> cases[] = {
        {'F', u"Kobieta"}, {'K', u"Kobieta"}, {'f', u"Kobieta"}, {'k', u"Kobieta"},
        {'M', u"Mężczyzna"}, {'m', u"Mężczyzna"}, {'X', u""}, {'\xC4', u""}, {'\0', u""}};
    // The letter is printed as a number, because two of the cases are not printable.
    for (auto [letter, name] : cases)
        EXPECT_EQ(g_RovSDASex.GetNameByChar(letter), QString::fromUtf16(name)) << int(letter);
}

TEST_F(Tables, FilteredOffers)
{
    // Reduces a list to its identifiers, so the expected result shows at a glance which entries
    // were left out and that the order was kept.
    auto ids = [](const Items& items) {
        std::vector<int32_t> out;
        for (const Item& i : items)
            out.push_back(i.id);
        return out;
    };
    // With true, the entries 10 and 11 are dropped and only the two real methods, card and
    // PKCS#12, remain.
    EXPECT_EQ(ids(g_RovLoginMethod.GetItems(true)), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ids(g_RovLoginMethod.GetItems(false)), (std::vector<int32_t>{1, 3, 10, 11}));

    // Both title and role are marked as present, but only title disappears from the offer. Role
    // stays and can be offered again.
    const PresentKinds titleAndRole{{1, true}, {7, true}};
    EXPECT_EQ(ids(g_RovSubjectDirAttr.GetItems(&titleAndRole)), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ids(g_RovSubjectDirAttr.GetItems(nullptr)), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The flag counts, not the key: a kind listed with false is treated as absent, so all ten
    // entries are offered.
    const PresentKinds titleFalse{{1, false}};
    EXPECT_EQ(ids(g_RovSubjectDirAttr.GetItems(&titleFalse)).size(), 10u);

    // For the QC statements each kind marked here is left out: with 2 and 4 in use, 1, 3 and 5
    // remain. A null pointer means no filter.
    const PresentKinds used{{2, true}, {4, true}};
    EXPECT_EQ(ids(g_RovQcStatement.GetItems(&used)), (std::vector<int32_t>{1, 3, 5}));
    const PresentKinds unused{{2, false}};
    EXPECT_EQ(ids(g_RovQcStatement.GetItems(&unused)), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids(g_RovQcStatement.GetItems(nullptr)), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(Tables, SelectionIsTheIndexOfTheIdentifier)
{
    // The result is a list index, not an identifier: number 2 is the second entry and gives index
    // 1. An unknown number gives -1, which means no selection.
    EXPECT_EQ(g_RovCrlType.GetSelection(2).selected, 1);
    EXPECT_EQ(g_RovCrlType.GetSelection(3).selected, -1);
    EXPECT_EQ(g_RovCrlType.GetSelection(-1).selected, -1);
    // The items are delivered even when nothing is selected, so a list can still be filled.
    EXPECT_EQ(g_RovCrlType.GetSelection(-1).items.size(), 2u);
    // The only entry has identifier 3 but index 0, which shows that the two are not mixed up.
    EXPECT_EQ(g_RovP12KeyType.GetSelection(3).selected, 0);
}

TEST_F(Tables, EkuNamesByPosition)
{
    // The names come without identifiers, so the position has to carry the meaning: index 0 is
    // entry 1 and index 6 is entry 7.
    const std::vector<QString> names = g_RovEku.GetNames();
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.front(), u"serverAuth"_s);
    EXPECT_EQ(names.back(), u"smartCardLogon"_s);
}

TEST_F(Tables, ASecondFillChangesNothing)
{
    // Fill answers true for a table that is already loaded. If it added its entries again, the
    // count checked below would be 64 and not 32.
    EXPECT_TRUE(g_RovRdn.Fill());
    EXPECT_TRUE(g_RovCVCKeyTypeRsa.Fill(3));  // a filled object ignores the new argument
    EXPECT_EQ(g_RovRdn.GetCount(), 32);
    EXPECT_EQ(g_RovCVCKeyTypeRsa.GetName(1), u"sha1"_s);
    EXPECT_EQ(g_RovCVCKeyTypeRsa.GetCount(), 3);
    EXPECT_TRUE(g_RovAClientColumnIdx.Fill());
    // The copy must hold the 50 value columns and the 5 date columns once each, although the
    // source was filled twice.
    CRovAClientColumnIdx copy(g_RovAClientColumnIdx);
    EXPECT_EQ(copy.GetSelection(CRovAClientColumnIdx::AnyColumn, -1)->items.size(), 55u);
}

// Works on a local table and so needs no fixture. The RSA and ECDSA entries of the CVC algorithms
// are 1 and 3, and 2 lies between them. Loaded and non-empty are separate states: a caller that
// needs entries must check the count, not the result of Fill.
TEST(CVCKeyType, AnUnknownAlgorithmLeavesTheTableEmptyButLoaded)
{
    CRovCVCKeyType table;
    EXPECT_TRUE(table.Fill(2));
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_TRUE(table.GetItems().empty());
}

// The subscriber data column index.
class ColumnIdx : public Tables {};

TEST_F(ColumnIdx, DefaultTitlesByIdentifier)
{
    // The identifiers form two ranges, 1 to 50 for values and 101 to 105 for dates. The numbers 51
    // and 100 sit at the edges of the gap and must give an empty title.
    const std::pair<int32_t, const char16_t*> cases[] = {
        {1, u"wartość-1"}, {50, u"wartość-50"}, {101, u"data-101"}, {105, u"data-105"}, {51, u""}, {100, u""}};
    for (auto [id, title] : cases)
        EXPECT_EQ(g_RovAClientColumnIdx.GetName(id), QString::fromUtf16(title)) << id;
}

TEST_F(ColumnIdx, SelectionByKind)
{
    auto dates = g_RovAClientColumnIdx.GetSelection(CRovAClientColumnIdx::DateColumn, -1);
    // The result can be missing altogether, so it is tested before it is used.
    ASSERT_TRUE(dates);
    ASSERT_EQ(dates->items.size(), 5u);
    EXPECT_EQ(dates->items.front().id, 101);
    EXPECT_EQ(dates->items.back().id, 105);
    EXPECT_EQ(dates->selected, -1);
    auto all = g_RovAClientColumnIdx.GetSelection(CRovAClientColumnIdx::AnyColumn, 103);
    ASSERT_EQ(all->items.size(), 55u);
    // Identifier 103 is the third date column and follows the 50 value columns, so its index is 50
    // + 2 = 52.
    EXPECT_EQ(all->selected, 52);
    // The requested column is a date and is filtered out of this list. The 50 items are still
    // returned, with no selection.
    auto values = g_RovAClientColumnIdx.GetSelection(CRovAClientColumnIdx::ValueColumn, 103);
    EXPECT_EQ(values->items.size(), 50u);
    EXPECT_EQ(values->selected, -1);
}

TEST_F(ColumnIdx, RemoveKeepsTheOrderAndAssignRestores)
{
    // Works on its own object filled from the global index, so the removal does not reach the
    // other tests.
    CRovAClientColumnIdx idx;
    idx.Assign(g_RovAClientColumnIdx);
    EXPECT_TRUE(idx.Remove(3));
    auto items = idx.GetSelection(CRovAClientColumnIdx::AnyColumn, -1)->items;
    ASSERT_EQ(items.size(), 54u);
    // The entries after the removed one move up: index 2 held identifier 3 and now holds 4.
    EXPECT_EQ(items[2].id, 4);
    // Removing an identifier that is already gone also answers true and leaves the size at 54, so
    // the result does not tell whether something was removed.
    EXPECT_TRUE(idx.Remove(3));
    EXPECT_EQ(idx.GetSelection(CRovAClientColumnIdx::AnyColumn, -1)->items.size(), 54u);
    EXPECT_EQ(g_RovAClientColumnIdx.GetName(3), u"wartość-3"_s);  // the default index keeps it
    idx.Clear();
    // A new assignment after Clear brings back all 55 entries, including the one removed before.
    idx.Assign(g_RovAClientColumnIdx);
    EXPECT_EQ(idx.GetSelection(CRovAClientColumnIdx::AnyColumn, -1)->items.size(), 55u);
}

TEST_F(ColumnIdx, AnUnassignedIndexAnswersNothing)
{
    // An index without data must answer each query without failing: an empty name, no selection
    // and no list, which is different from a selection with zero items.
    CRovAClientColumnIdx idx;
    idx.Clear();
    EXPECT_EQ(idx.GetName(1), QString());
    EXPECT_FALSE(idx.GetSelection(CRovAClientColumnIdx::AnyColumn, -1));
    EXPECT_FALSE(idx.GetListItems({}, nullptr));
    int pos = 0;
    int32_t id = 0;
    QString title;
    CRovAClientColumnIdx::COLUMN_TYPE kind{};
    EXPECT_FALSE(idx.GetNext(pos, id, title, kind));
    // The position stays at 0, whereas the iteration checked in Entries moves one step beyond the
    // end.
    EXPECT_EQ(pos, 0);
}

TEST_F(ColumnIdx, ListTextsTakeTheSuffixAndTheNumbers)
{
    // The numbers are keyed by list position, not by identifier, so key 0 belongs to the first
    // column. A value of -1 and a missing key have the same effect: the suffix is added without a
    // number.
    const std::map<int, int> numbers{{0, 7}, {1, -1}};
    auto items = g_RovAClientColumnIdx.GetListItems(u" / "_s, &numbers);
    ASSERT_TRUE(items);
    EXPECT_EQ((*items)[0].name, u"wartość-1 / 7"_s);
    EXPECT_EQ((*items)[1].name, u"wartość-2 / "_s);
    // Position 54 has no key in the map and still gets the suffix.
    EXPECT_EQ((*items)[54].name, u"data-105 / "_s);
    EXPECT_EQ((*items)[54].id, 105);
}

TEST_F(ColumnIdx, GetNextPastTheEndLeavesThePosition)
{
    // There are 55 entries at positions 0 to 54, so 55 is the first position past the end. The
    // failing call leaves it there, and calling again gives the same answer.
    int pos = 55;
    int32_t id = 0;
    QString title;
    CRovAClientColumnIdx::COLUMN_TYPE kind{};
    EXPECT_FALSE(g_RovAClientColumnIdx.GetNext(pos, id, title, kind));
    EXPECT_EQ(pos, 55);
    // The last valid position returns the fifth date column together with its kind.
    pos = 54;
    EXPECT_TRUE(g_RovAClientColumnIdx.GetNext(pos, id, title, kind));
    EXPECT_EQ(id, 105);
    EXPECT_EQ(kind, CRovAClientColumnIdx::DateColumn);
}

} // namespace
