// The catalogue as the program sees it at run time.
#include "remote/BrixCatalogue.h"
#include "remote/UlvRecord.h"

#include "resources/strings.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <set>

using remote::BrixNarrow;

TEST(Catalogue, CountsFunctionsRefusalsAndNarrowedOutputs)
{
    // Besides the totals, this test pins the link between local and remote names, on which both
    // lookups depend.
    const auto all = remote::BrixCatalogue();
    // The server offers 486 remote functions.
    EXPECT_EQ(all.size(), 486u);
    // More functions than refusal numbers: these 54 share the 30 numbers counted in the next test,
    // so a refusalId does not identify a function.
    EXPECT_EQ(std::ranges::count_if(all, [](const auto& f) { return f.refusalId != 0; }), 54);
    int counts = 0, flags = 0;
    for (const auto& f : all)
        for (const auto& p : f.outputs) {
            // Each comparison adds 0 or 1. The totals below leave 32 - 9 = 23 outputs narrowed as
            // counts.
            counts += p.narrow == BrixNarrow::Count;
            flags += p.narrow == BrixNarrow::Flag;
        }
    EXPECT_EQ(counts + flags, 32);
    EXPECT_EQ(flags, 9);

    std::set<std::string> names;
    for (const auto& f : all) {
        // insert() reports false in second for a name already present, so a duplicate local name
        // fails here and is printed.
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        // The name is held twice, in 8-bit and 16-bit form, and the two must spell the same text.
        EXPECT_EQ(QString::fromUtf16(f.remoteNameW), QString::fromLatin1(f.remoteName));
        // Only shows that no other function differs; that RaTypeList really does is settled by the
        // lookup below.
        if (std::string(f.name) != f.remoteName) {
            EXPECT_STREQ(f.name, "RaTypeList") << "only one wrapper sends another name";
        }
    }
    ASSERT_NE(remote::FindBrixFunction("RaTypeList"), nullptr);
    EXPECT_STREQ(remote::FindBrixFunction("RaTypeList")->remoteName, "RATypesList");
    // Compares pointers: both lookups must lead to the same catalogue entry, not just to equal
    // ones.
    EXPECT_EQ(remote::FindBrixRemoteFunction("RATypesList"), remote::FindBrixFunction("RaTypeList"));
    EXPECT_EQ(remote::FindBrixFunction("NoSuchFunction"), nullptr);
}

// Every refusal text is in the string table under its number, and the
// numbers are those reserved for these texts.
TEST(Catalogue, RefusalTextsAreStringTableEntries)
{
    struct Known {
        const char* function;
        uint32_t id;
        const char16_t* text;
    };
    // A sample of the functions with a refusal, with the exact Polish wording; the loop further
    // down covers the number range for all of them.
    const Known known[] = {
        {"RAList", 13511, u"pobrania listy wniosków"},
        {"ProfList", 13503, u"pobrania listy profili X.509"},
        {"HsmList", 13504, u"pobrania listy HSMów"},
        {"VspaceList", 13505, u"pobrania listy wirtualnych przestrzeni"},
        {"TokenPolicyList", 13506, u"pobrania listy profili personalizacji tokenów"},
        {"TokenList", 13524, u"pobrania listy tokenów"},
        {"TokenModelList", 13525, u"pobrania listy modeli tokenów"},
        {"CreateTokenModel", 13526, u"utworzenia modelu tokenu"},
        {"CreateToken", 13527, u"utworzenia tokenu"},
        {"UpdateTokenModelConfig", 13528, u"modyfikacji konfiguracji modelu tokenu"},
        {"GetLastTokenEditionPins", 13529, u"pobranie kodów edycji"},
    };
    for (const auto& k : known) {
        const auto* f = remote::FindBrixFunction(k.function);
        // ASSERT and not EXPECT, since the following lines dereference the pointer.
        ASSERT_NE(f, nullptr) << k.function;
        EXPECT_EQ(f->refusalId, k.id) << k.function;
        ASSERT_NE(resources::FindString(k.id), nullptr) << k.id;
        EXPECT_EQ(std::u16string(resources::FindString(k.id)->polish), k.text);
    }
    std::set<uint32_t> ids;
    for (const auto& f : remote::BrixCatalogue())
        if (f.refusalId != 0) {
            EXPECT_GE(f.refusalId, 13501u) << f.name;
            EXPECT_LE(f.refusalId, 13530u) << f.name;
            EXPECT_NE(resources::FindString(f.refusalId), nullptr) << f.name;
            ids.insert(f.refusalId);
        }
    // The range 13501 to 13530 holds exactly 30 numbers, so 30 distinct ids within it mean that
    // none is left unused. Adding or dropping a refusal text means changing the bounds and this
    // count together.
    EXPECT_EQ(ids.size(), 30u);
}

// The records read their outputs by the catalogue's names: a name finds its
// output number, a name the function lacks (or spelt in another case) none.
TEST(Catalogue, OutputNamesGiveOutputNumbers)
{
    EXPECT_EQ(remote::BrixCatalogue().size(), remote::kBrixFunctionCount);

    // Checked while compiling: a changed output number or name breaks the build of this test
    // instead of failing at run time.
    static_assert(remote::kOutputNumber<brixfn::GetClientByID, "vspaceId"> == 1);
    static_assert(remote::kOutputNumber<brixfn::GetClientByID, "profileId"> == 4);
    static_assert(remote::kOutputNumber<brixfn::GetClientByID, "clientStatus"> == 14);
    static_assert(remote::HasOutput<brixfn::GetRAByID, "additionalInfo">);
    static_assert(!remote::HasOutput<brixfn::GetClientByID, "profileID">);
    static_assert(!remote::HasOutput<brixfn::GetClientByID, "clientId">, "an input is no output");
    static_assert(!remote::HasOutput<brixfn::GetClientByID, "">);

    // The generated names are the descriptor table's, function by function.
    const auto& client = remote::BrixCatalogue()[brixfn::GetClientByID::kIndex];
    // Must stop the test on a mismatch, because the loop indexes kOutNames by the size of the
    // other table.
    ASSERT_EQ(client.outputs.size(), brixfn::GetClientByID::kOutNames.size());
    for (size_t i = 0; i < client.outputs.size(); ++i)
        EXPECT_EQ(client.outputs[i].name, brixfn::GetClientByID::kOutNames[i]);
}
