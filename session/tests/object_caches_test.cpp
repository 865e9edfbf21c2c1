// Subscriber profiles, token models and token policies: their parsers, and
// their caches against the demo server.
#include "SessionFixture.h"

#include "session/ObjectCaches.h"

#include "core/SmartTag.h"
#include "gui/PropertyGridItems.h"
#include "gui/PropertyGridModel.h"
#include "remote/UlvClient.h"
#include "remote_gateway/CatalogueGateway.h"

#include <cstdint>

using namespace sessiontest;

namespace {

// A document for records that are parsed, never fetched.
struct NoServer : IBrixDocument {
    // There is no connection behind this document, so a test that uses it has to stay with the
    // parser and must not call anything that fetches.
    brixapi_t* GetConnection() override { return nullptr; }
    uint32_t GetUserContext() override { return 0; }
    uint32_t GetSessionContext() override { return 0; }
    bool HasPrivilege(int) override { return false; }
};

// A record of fourteen fields; field i replaced where given.
QString Attr(std::map<int, QString> change = {}, int extra = 0)
{
    // Positions matter here, because the tests replace fields by index: 1 is the type, 2 the
    // column, 3 the label, 5 the tag, 9 the choices and 10 the required flag.
    QStringList f = {"7", "2", "3", "Etykieta", "Opis", "$(Tag)", "c", "a", "", ";x;y", "1", "0", "0", "0"};
    // Keys must lie between 0 and 13; the list is indexed directly and does not grow for a larger
    // key.
    for (auto& [i, v] : change)
        f[i] = v;
    // Extra fields go at the end, so the first fourteen keep their positions and only the field
    // count becomes wrong.
    for (int i = 0; i < extra; ++i)
        f << "z";
    // 0x1F separates the fields of a record. Tests that need several records join the results with
    // 0x1E.
    return f.join(QChar(0x1F));
}

// The default pattern stands for a profile's display name and contains the tags $(Tag) and $(Abc).
// Whether an attribute gets inDisplayName depends on finding its tag in that pattern.
bool Parse(const QString& text, int count, std::vector<std::optional<CClientProfileAttr>>& attrs,
           const QString& pattern = QStringLiteral("$(Tag) $(Abc)"))
{
    // utf16() gives a zero-terminated pointer into the string's own buffer. It stays valid for the
    // call because the caller's string outlives it.
    return CClientProfile::ParseAttributes(reinterpret_cast<const char16_t*>(text.utf16()), count, pattern, attrs);
}

} // namespace

TEST(ClientProfileParse, RecordsAndFlags)
{
    // The same vector serves every parse below, so each check of a[0] relies on the asserted parse
    // just before it having refilled the slot.
    std::vector<std::optional<CClientProfileAttr>> a;
    EXPECT_FALSE(Parse(Attr({}, 1), 1, a));                    // fifteen fields
    EXPECT_FALSE(Parse(Attr().section(QChar(0x1F), 0, 12), 1, a));  // thirteen
    ASSERT_TRUE(Parse(Attr(), 1, a));
    ASSERT_TRUE(a[0]);
    EXPECT_EQ(a[0]->column, 3);
    EXPECT_EQ(a[0]->Choices(), (QStringList{"x", "y"}));
    EXPECT_TRUE(a[0]->inDisplayName);
    const struct {
        QString required;
        bool expected;
    } flags[] = {{"1", true}, {"2", false}, {"tak", false}, {"", false}};
    // The flag is an exact match with "1". It is not a test for a nonzero or nonempty value, as
    // "2" and "tak" both give false.
    for (const auto& c : flags) {
        ASSERT_TRUE(Parse(Attr({{10, c.required}}), 1, a));
        EXPECT_EQ(a[0]->required, c.expected) << c.required.toStdString();
    }
    const struct {
        QString tag;
        bool inName;
    } tags[] = {{"$(Tag)", true}, {"$(a", false}, {"$(tag)", false}, {"$(Abc)", true}, {"$(Inne)", false}};
    // Tags are compared with case: "$(tag)" is not found although the pattern holds "$(Tag)". A
    // fragment such as "$(a" does not count either.
    for (const auto& c : tags) {
        ASSERT_TRUE(Parse(Attr({{5, c.tag}}), 1, a));
        EXPECT_EQ(a[0]->inDisplayName, c.inName) << c.tag.toStdString();
    }
    // The choice list begins with its separator, and both ';' and '|' work. Splitting "|a|b||c" at
    // the bars leaves empty pieces at the start and in the middle; these are dropped, which gives
    // a, b, c.
    ASSERT_TRUE(Parse(Attr({{9, "|a|b||c"}}), 1, a));
    EXPECT_EQ(a[0]->Choices(), (QStringList{"a", "b", "c"}));
    // A separator with nothing after it is a valid, empty list and does not fail the record.
    ASSERT_TRUE(Parse(Attr({{9, "|"}}), 1, a));
    EXPECT_TRUE(a[0]->Choices().isEmpty());
}

TEST(ClientProfileParse, CountsAgainstTheText)
{
    std::vector<std::optional<CClientProfileAttr>> a;
    // Two well-formed records that differ in their column, 3 and 4, so that the announced count
    // can be set below, at or above the real number.
    const QString two = Attr() + QChar(0x1E) + Attr({{2, "4"}});
    EXPECT_TRUE(Parse(QStringLiteral("garbage"), 0, a));  // no attributes whatever the text
    EXPECT_TRUE(a.empty());
    // QString("") is empty but not null, so the parser receives a pointer to a terminator. That is
    // text with one bad record, unlike the null pointer in the next check, which means no text at
    // all and is accepted.
    EXPECT_FALSE(Parse(QString(""), 1, a));                // the empty record has no separator
    EXPECT_TRUE(CClientProfile::ParseAttributes(nullptr, 2, {}, a));  // no text: empty slots
    EXPECT_EQ(a.size(), 2u);
    EXPECT_FALSE(a[0]);
    // A count of 3 sizes the result to three slots; the two records fill the first two and the
    // third stays without a value. Code that walks the attributes must therefore test each slot.
    ASSERT_TRUE(Parse(two, 3, a));  // fewer records than announced
    EXPECT_TRUE(a[0] && a[1] && !a[2]);
    ASSERT_TRUE(Parse(two, 1, a));  // more: the rest is not read
    EXPECT_EQ(a.size(), 1u);
    // The trailing 0x1E opens a second record, and a count of 2 makes the parser read it. A record
    // that is absent is tolerated, but one that is present and empty fails the whole parse.
    EXPECT_FALSE(Parse(Attr() + QChar(0x1E), 2, a));  // an empty second record
    // A count out of range is refused rather than sizing anything.
    for (int count : {-1, CClientProfile::kMaxAttributes + 1, INT32_MAX})
        EXPECT_FALSE(Parse(two, count, a)) << count;
}

class ObjectCachesTest : public ServerTest {
protected:
    void SetUp() override
    {
        // The order is fixed: the profile needs the port of the running gateway, and the document
        // is then opened by that profile's name.
        ServerTest::SetUp();
        WriteProfile("objects", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("objects");
    }
    CRovObjectCaches& Caches() { return ObjectCaches(*doc); }
    gui_test::Script script;
    // Declared last, so it is destroyed first: the document goes away while the message script
    // still exists, and both go before the members of the base fixture.
    std::unique_ptr<CRovDoc> doc;
};

TEST_F(ObjectCachesTest, AProfileIsFoundByColumnTagAndLabel)
{
    std::shared_ptr<const CClientProfile> p = Caches().clientProfile.Get(*doc, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetName(), QStringLiteral("Pracownik"));
    ASSERT_EQ(p->Attributes().size(), 4u);
    // FindItem takes the attribute's column, not its position in the list, and gives null for a
    // column the profile lacks. The assertion guards the dereference that follows.
    ASSERT_TRUE(p->FindItem(3));
    EXPECT_EQ(p->FindItem(3)->label, QStringLiteral("PESEL"));
    EXPECT_EQ(p->FindItem(33), nullptr);
    ASSERT_TRUE(p->FindItemByTag(u"$(NAZWISKO)"));
    EXPECT_EQ(p->FindItemByTag(u"$(NAZWISKO)")->column, 2);
    // Labels are matched without regard to case, so "e-MAIL" finds "E-mail". A label that is not
    // there gives -1, because a column number has no null.
    EXPECT_EQ(p->GetColumnByLabel(u"e-MAIL"), 4);
    EXPECT_EQ(p->GetColumnByLabel(u"Telefon"), -1);
    // The two flags are independent: column 1 is part of the display name but not of the
    // uniqueness rule, and column 3 is the reverse.
    EXPECT_TRUE(p->FindItem(1)->inDisplayName);
    EXPECT_FALSE(p->FindItem(3)->inDisplayName);
    EXPECT_TRUE(p->FindItem(3)->inUniqueness) << "PESEL makes the subscriber unique";
    EXPECT_FALSE(p->FindItem(1)->inUniqueness);
    // The last literal is split because E is a hexadecimal digit: written together, \x1FE would be
    // read as one longer escape. N and P are not hexadecimal digits, so the other separators need
    // no split.
    EXPECT_EQ(p->GetLabelList(), QStringLiteral("Imię\x1FNazwisko\x1FPESEL\x1F" "E-mail"));
    // A second Get hands out the very same object, which the pointer comparison proves; equal
    // contents would not be enough.
    EXPECT_EQ(Caches().clientProfile.Get(*doc, 1), p);
    FlushCaches();
    EXPECT_EQ(Caches().clientProfile.Find(1), nullptr);
    EXPECT_EQ(p->GetColumnByLabel(u"PESEL"), 3);  // the holder's record outlives the flush
}

TEST_F(ObjectCachesTest, AProfileThatDoesNotParseIsAnErrorForItAlone)
{
    // The gateway's answer is replaced for this call. Outputs are set by position: 3 is the name,
    // 9 the attribute text and 10 the announced number of attributes.
    remote_gateway::On<brixfn::GetClientProfileByID>(*server->gw, [](const gateway::Call&, int32_t id) {
        remote_gateway::Reply<brixfn::GetClientProfileByID> r;
        std::get<3>(r.outputs) = "Zły";
        // Two fields instead of fourteen. Profile 9 announces one attribute and fails on this
        // record, while profile 8 fails on its count of 50000000.
        std::get<9>(r.outputs) = "1\x1F" "1";
        std::get<10>(r.outputs) = id == 8 ? 50000000 : 1;
        return r;
    });
    EXPECT_EQ(Caches().clientProfile.Get(*doc, 8), nullptr);  // count out of range
    EXPECT_EQ(Caches().clientProfile.Get(*doc, 9), nullptr);  // malformed record
    // Neither failure leaves an entry behind, so a later Get asks the server again instead of
    // returning a remembered null.
    EXPECT_EQ(Caches().clientProfile.Size(), 0u);
    EXPECT_TRUE(doc->Caches().certPolicy.Get(*doc, 1));  // the session still works
}

// A profile changed on the server is read again in place of the cached one;
// one that can no longer be read leaves nothing cached.
TEST_F(ObjectCachesTest, AReloadedProfileReplacesTheCachedOne)
{
    // The handler captures this by reference, so changing it between calls changes what the server
    // will say next. An empty name makes the server answer with error 41.
    std::string name = "Pierwszy";
    remote_gateway::On<brixfn::GetClientProfileByID>(*server->gw, [&](const gateway::Call&, int32_t) {
        remote_gateway::Reply<brixfn::GetClientProfileByID> r;
        if (name.empty())
            r.result = 41;
        std::get<3>(r.outputs) = name;
        return r;
    });
    CRovCacheClientProfile& cache = Caches().clientProfile;
    const auto first = cache.Get(*doc, 6);
    ASSERT_TRUE(first);
    name = "Drugi";
    // The server would already say "Drugi" here, but Get does not ask it while an entry is cached.
    // Only Reload brings in the new name.
    EXPECT_EQ(cache.Get(*doc, 6), first);
    const auto second = cache.Reload(*doc, 6);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetName(), QStringLiteral("Drugi"));
    EXPECT_EQ(cache.Get(*doc, 6), second);
    EXPECT_EQ(first->GetName(), QStringLiteral("Pierwszy"));  // its holder's record stays
    name.clear();
    // A failed reload also removes the old entry. Keeping it would let Get go on serving a profile
    // that the server no longer confirms.
    EXPECT_EQ(cache.Reload(*doc, 6), nullptr);
    EXPECT_EQ(cache.Find(6), nullptr);
}

TEST(TokenModelParse, BinaryBlocks)
{
    NoServer none;
    CTokenModel m(none);
    // Version 1, 2 slots, 2 mappings, PIN policy 1 (two records), SO-PIN policy 0.
    const QByteArray v1 = Block({0x0001FEDC, 21, 2, 2, 0, 1, 1, 0, 0, 0, 0,  //
                                 2, 0, 8, 1, 1, 1, 1, 65, 1, 0});
    // The block has 21 words: nine fixed ones, two for the mappings and five for each of the two
    // PIN records, so 9 + 2 + 10. Changing a count in it means changing the number of words as
    // well.
    ASSERT_TRUE(m.ParseModelData(v1));
    EXPECT_TRUE(m.IsPkcs11());
    EXPECT_EQ(m.GetVersion(), 1);
    EXPECT_EQ(m.GetSlotCount(), 2);
    std::map<int, int> slotMap;
    m.GetSlots(slotMap);
    EXPECT_EQ(slotMap, (std::map<int, int>{{0, 0}, {1, 1}}));
    ASSERT_EQ(m.GetPinCodes().size(), 2u);
    // A PIN length of 65 is out of range and does not fail the parse. It is replaced by 4, and the
    // model remembers through IsDamaged that something had to be corrected.
    EXPECT_EQ(m.GetPinCodes()[1].length, 4);  // 65 put right
    EXPECT_TRUE(m.IsDamaged());
    EXPECT_FALSE(m.IsAutomatic());  // the owner gives the second code
    EXPECT_TRUE(m.GetSoPinCodes().empty());
    // 20 words are 80 of the block's 84 bytes, so just the last word of the second PIN record is
    // missing. The block is refused as a whole; the first record is not salvaged.
    EXPECT_FALSE(m.ParseModelData(v1.left(20 * 4)));  // one word short
    EXPECT_FALSE(m.ParseModelData(v1.left(8)));
    // The counts come from the data and must be checked before they are used as sizes. 0xFFFFFFFF
    // is -1 as a signed number, and 0x7FFFFFFF mappings of four bytes each would overflow a 32-bit
    // size.
    const struct {
        const char* name;
        QByteArray data;
        bool accepted;
    } cases[] = {
        {"eight bytes", Block({0x0001FEDC, 9}), false},
        {"version 0: mapping count after the first word", Block({0x0000FEDC, 2, 1, 2, 0, 0, 0, 0, 0}), true},
        {"version 0 short", Block({0x0000FEDC, 2, 1, 2, 0, 0, 0, 0}), false},
        {"csp", Block({0x0001CDEF, 0, 0}), true},
        {"negative slot count", Block({0x0001FEDC, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0}), false},
        {"huge mapping count", Block({0x0001FEDC, 0, 1, 0x7FFFFFFF, 0, 0, 0, 0, 0}), false},
        {"neither block nor XML", QByteArray("plain text, not a model"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ParseModelData(c.data), c.accepted) << c.name;
    // The loop ended on a refused block, so the version 0 block is parsed again before its values
    // are read. It needs nine words, two of them for its mappings; the short case has eight.
    ASSERT_TRUE(m.ParseModelData(cases[1].data));
    EXPECT_EQ(m.GetSlotCount(), 3);
    // The map still holds the pairs of the first block, 0 to 0 and 1 to 1, so the new result also
    // shows that old pairs are replaced. Mapping to slots 1 and 2 agrees with a slot count of 3,
    // numbered from 0.
    m.GetSlots(slotMap);
    EXPECT_EQ(slotMap, (std::map<int, int>{{0, 1}, {1, 2}}));
}

TEST(TokenModelParse, XmlDescriptions)
{
    NoServer none;
    CTokenModel m(none);
    // Wraps the fragment in a vendor root with an XML declaration. The last case below is written
    // out by hand because it checks that a tokenmodel may itself be the root.
    auto xml = [](const std::string& body) {
        return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><vendor name=\"v\">" + body +
                                         "</vendor>");
    };
    // The tokenmodel element is left open on purpose, so each case that starts with this text has
    // to add its policy and PINs and then close the element.
    const std::string pkcs11Head =
        "<tokenmodel type=\"pkcs11\"><slots count=\"2\"/><handles count=\"1\"><handle index=\"1\" slot=\"0\"/></handles>";
    // The accepted and refused cases come in pairs. PIN policy 2 is content with one PIN, while
    // policy 1 needs two. A csp model must have both the provider and the pkcs11 element, but the
    // latter may be empty in either spelling.
    const struct {
        const char* name;
        QByteArray data;
        bool accepted;
    } cases[] = {
        {"no chip", xml("<tokenmodel type=\"brak\"/>"), true},
        {"no type", xml("<tokenlayout><front>1</front></tokenlayout>"), false},
        {"pkcs11 without slots", xml("<tokenmodel type=\"pkcs11\"><handles count=\"0\"/></tokenmodel>"), false},
        {"policy 2, one pin", xml(pkcs11Head + "<policy pin=\"2\" sopin=\"0\"/><pins><pin slot=\"all\" code=\"2\" "
                                               "type=\"0\" length=\"6\" save=\"1\" print=\"0\"/></pins></tokenmodel>"),
         true},
        {"policy 1, one pin of two", xml(pkcs11Head + "<policy pin=\"1\" sopin=\"0\"/><pins><pin slot=\"0\" code=\"2\" "
                                                       "type=\"0\" length=\"6\" save=\"1\" print=\"0\"/></pins></tokenmodel>"),
         false},
        {"csp without provider", xml("<tokenmodel type=\"csp\"><pkcs11>x.so</pkcs11></tokenmodel>"), false},
        {"csp without library element", xml("<tokenmodel type=\"csp\"><provider>P</provider></tokenmodel>"), false},
        {"csp with an empty library", xml("<tokenmodel type=\"csp\"><pkcs11></pkcs11><provider>P</provider></tokenmodel>"),
         true},
        {"csp with an empty library tag", xml("<tokenmodel type=\"csp\"><pkcs11/><provider>P</provider></tokenmodel>"),
         true},
        {"root without vendor", QByteArray("<?xml version=\"1.0\"?><tokenmodel type=\"brak\"/>"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ParseModelData(c.data), c.accepted) << c.name;

    // One description with several values that need correcting: a PIN length of 65 and a sopin
    // that gives nothing but its slot. It is accepted, and the checks below look at what the
    // parser put in their place.
    ASSERT_TRUE(m.ParseModelData(
        xml("<tokenlayout type=\"1\"><awers>1</awers><revers>0</revers></tokenlayout><tokenmifare typ=\"0\"/>" +
            pkcs11Head + "<policy pin=\"2\" sopin=\"2\"/><pins><pin slot=\"0\" code=\"1\" length=\"65\" type=\"0\" "
                         "save=\"1\" print=\"1\"/></pins><sopins><sopin slot=\"0\"/></sopins></tokenmodel>")));
    EXPECT_EQ(m.GetKind(), CTokenModel::kXml);
    EXPECT_TRUE(m.CanPrintObverse());
    EXPECT_FALSE(m.CanPrintReverse());
    // A typ of "0" is treated as no Mifare type and gives an empty string, not the text "0".
    EXPECT_TRUE(m.GetMifareType().isEmpty());
    EXPECT_FALSE(m.HasProfiler());
    EXPECT_FALSE(m.MatchSlotsBySubstring());
    std::map<int, int> slotMap;
    m.GetSlots(slotMap);
    // The handle's index becomes the key and its slot the value, here 1 to 0. The declared slot
    // count of 2 adds no pair for the slot that no handle names.
    EXPECT_EQ(slotMap, (std::map<int, int>{{1, 0}}));
    ASSERT_EQ(m.GetPinCodes().size(), 1u);
    EXPECT_EQ(m.GetPinCodes()[0].length, 4);
    EXPECT_FALSE(m.IsAutomatic());
    ASSERT_EQ(m.GetSoPinCodes().size(), 1u);
    EXPECT_EQ(m.GetSoPinCodes()[0].source, 2);  // omitted values are put right
    EXPECT_TRUE(m.IsDamaged());
    // The virtualReaders attribute switches slot matching to substrings. The description parsed
    // before it has no such attribute, and there the answer was false.
    ASSERT_TRUE(m.ParseModelData(xml("<tokenmodel type=\"brak\" virtualReaders=\"7\"/>")));
    EXPECT_TRUE(m.MatchSlotsBySubstring());
}

namespace {

remote_gateway::Reply<brixfn::GetTokenModelByID> Model(const std::string& name, const std::string& library,
                                                       const QByteArray& data)
{
    remote_gateway::Reply<brixfn::GetTokenModelByID> r;
    // Outputs are set by position: 3 is the name, 9 the library, 12 the transport PIN, 16 the
    // profiler description and 17 the model data.
    std::get<3>(r.outputs) = name;
    std::get<6>(r.outputs) = 1;
    std::get<9>(r.outputs) = library;
    std::get<12>(r.outputs) = "12345678";
    // The description starts with a UTF-8 byte order mark, so reading the profiler's name and type
    // has to cope with those three bytes ahead of the XML declaration.
    std::get<16>(r.outputs) = "\xEF\xBB\xBF<?xml version=\"1.0\"?><profiler_data><name>Mifare</name><type>1K</type></profiler_data>";
    // The conversion keeps the array's full length. Binary blocks are full of zero bytes and would
    // be cut at the first one if they were passed as a C string.
    std::get<17>(r.outputs) = data.toStdString();
    return r;
}

} // namespace

TEST_F(ObjectCachesTest, AModelIsFetchedAgainOnlyWhenAskedToReload)
{
    int fetched = 0;
    remote_gateway::On<brixfn::GetTokenModelByID>(*server->gw, [&](const gateway::Call&, int32_t id) {
        ++fetched;
        // Model 2 carries eight bytes that are neither a block nor XML, so the fetch succeeds and
        // the parse fails.
        if (id == 2)
            return Model("Zły", "", QByteArray("12345678"));
        return Model("Model " + std::to_string(fetched), "", Block({0x0001CDEF, 0, 0}));
    });
    CRovCacheTokenModel& cache = Caches().tokenModel;
    const auto first = cache.Get(*doc, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), QStringLiteral("Model 1"));
    EXPECT_TRUE(first->HasMapBlock());
    QString name, type;
    ASSERT_TRUE(first->GetProfilerInfo(name, type));
    EXPECT_EQ(name + type, QStringLiteral("Mifare1K"));
    EXPECT_EQ(QString::fromUtf16(first->GetTransportPin()), QStringLiteral("12345678"));
    // Served from the cache: the counter stays at 1, which is why the reload that follows receives
    // the name "Model 2".
    EXPECT_EQ(cache.Get(*doc, 1), first);
    const auto again = cache.Get(*doc, 1, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetName(), QStringLiteral("Model 2"));
    EXPECT_EQ(first->GetName(), QStringLiteral("Model 1"));  // still valid for its holder
    EXPECT_TRUE(cache.Get(*doc, 5, true));                   // uncached: as without reload
    EXPECT_EQ(cache.Get(*doc, 2), nullptr);                   // eight bytes of model data
    EXPECT_EQ(cache.Find(2), nullptr);
    // The four fetches are model 1, its reload, model 5 and the refused model 2. The repeated Get
    // of model 1 adds none.
    EXPECT_EQ(fetched, 4);
}

TEST_F(ObjectCachesTest, TheModuleAModelNamesLoadsOnlyWhenThisStationAllowsIt)
{
    const testpki::TokenCopy token(Pki());
    const std::string softhsm = Pki().module;
    // The same library under another path. Its contents match the allowed module byte for byte, so
    // a refusal can come only from where it lies.
    const std::string copy = scratch("libother.so");
    std::filesystem::copy_file(softhsm, copy);
    remote_gateway::On<brixfn::GetTokenModelByID>(*server->gw, [&](const gateway::Call&, int32_t id) {
        // Model 1 names the allowed module by its full path, 2 by its bare file name, 3 names the
        // copy, and the rest get a path on a network share.
        const std::string lib = id == 1 ? softhsm : id == 2 ? "libsofthsm2.so" : id == 3 ? copy : "\\\\host\\share\\x.dll";
        return Model("M", lib, Block({0x0001FEDC, 0, 1, 0, 0, 0, 0, 0, 0}));
    });
    // The profile names no list: the modules it uses itself are allowed.
    ProfileKey reg("objects");
    reg.WriteString(u"HSM", u"WorkPkcs11", Q(softhsm));
    const QStringList allowed = AllowedPkcs11Modules("objects");
    EXPECT_EQ(allowed, QStringList{Q(softhsm)});
    // A bare file name is enough when an allowed module has that name; it resolves to a path that
    // can be loaded just like the full one.
    for (int id : {1, 2}) {
        QString path, message;
        ASSERT_TRUE(Caches().tokenModel.Get(*doc, id)->ResolvePkcs11Module(allowed, path, message)) << id;
        // What it resolves to is the token module itself.
        pkcs11_t* ctx = nullptr;
        const int slot = testpki::FindSlot(path.toStdString(), Pki().token_label);
        // A negative slot means that the token was not found, and it must not reach pkcs11_new.
        ASSERT_GE(slot, 0);
        EXPECT_EQ(pkcs11_new(&ctx, 1, path.toUtf8().constData(), slot), 0);
        pkcs11_free(&ctx);
    }
    for (int id : {3, 4}) {
        QString path, message;
        EXPECT_FALSE(Caches().tokenModel.Get(*doc, id)->ResolvePkcs11Module(allowed, path, message)) << id;
        // On refusal the path stays empty, so a caller that ignored the result would have nothing
        // to load. The reason is given in the message.
        EXPECT_TRUE(path.isEmpty());
        EXPECT_TRUE(message.contains(u"nie dopuszcza")) << message.toStdString();
    }
    // A list in the profile replaces the default.
    reg.WriteString(u"HSM", u"AllowedPkcs11", Q(copy) + QStringLiteral(";/nonexistent.so"));
    // Entries are separated by semicolons. One that does not exist on disk does not spoil the
    // list: the copy is now allowed, and the module allowed by default before is not.
    const QStringList listed = AllowedPkcs11Modules("objects");
    QString path, message;
    EXPECT_TRUE(Caches().tokenModel.Get(*doc, 3)->ResolvePkcs11Module(listed, path, message));
    EXPECT_FALSE(Caches().tokenModel.Get(*doc, 1)->ResolvePkcs11Module(listed, path, message));
}

namespace {

std::string CacheIds(std::initializer_list<uint32_t> ids, int extra = 0)
{
    std::string out;
    // Each id becomes four bytes, the highest first: 11 is 00 00 00 0B. With ids 11 and 12 and two
    // extra bytes the text is ten bytes long, which is not a whole number of ids.
    for (uint32_t id : ids)
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<char>(id >> (8 * i)));
    out.append(static_cast<size_t>(extra), '\x7F');
    return out;
}

// A policy with no entries and no certificate policies, until a test says otherwise.
void NoEntries(gateway::Gateway& gw)
{
    // The policy record itself is not replaced, so its name still comes from the demo server.
    // Tests call this first and then register their own handlers, which take over from the ones
    // set here.
    remote_gateway::On<brixfn::GetTokenPolicyCertID>(gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyCertID>{};
    });
    remote_gateway::On<brixfn::GetTokenPolicyObjID>(gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyObjID>{};
    });
    remote_gateway::On<brixfn::GetTokenPolicyNumberID>(gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyNumberID>{};
    });
    remote_gateway::On<brixfn::GetTokenPolicyLayoutID>(gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyLayoutID>{};
    });
    remote_gateway::On<brixfn::TokenPolicyCertPolicyList>(gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::TokenPolicyCertPolicyList>{};
    });
    remote_gateway::On<brixfn::GetTokenPolicyNumber>(gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyNumber>{};
    });
}

} // namespace

TEST_F(ObjectCachesTest, APolicyLoadsItsEntriesAndCertificatePolicies)
{
    NoEntries(*server->gw);
    remote_gateway::On<brixfn::GetTokenPolicyCertID>(*server->gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyCertID>{0, {CacheIds({11, 12}, 2)}};
    });
    remote_gateway::On<brixfn::GetTokenPolicyCert>(*server->gw, [](const gateway::Call&, int32_t id) {
        remote_gateway::Reply<brixfn::GetTokenPolicyCert> r;
        std::get<1>(r.outputs) = 1;  // the demo CA
        // Gives entry 11 the handle 1 and entry 12 the handle 2, so the check on entry 12 below
        // can tell the two apart.
        std::get<3>(r.outputs) = id - 10;
        return r;
    });
    remote_gateway::On<brixfn::GetTokenPolicyLayoutID>(*server->gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyLayoutID>{0, {CacheIds({31, 32})}};
    });
    remote_gateway::On<brixfn::GetTokenPolicyLayout>(*server->gw, [](const gateway::Call&, int32_t id) {
        remote_gateway::Reply<brixfn::GetTokenPolicyLayout> r;
        // The layout's own id and the number it is looked up by differ: layout 31 is found under 5
        // and layout 32 under 6.
        std::get<1>(r.outputs) = id == 31 ? 5 : 6;
        std::get<3>(r.outputs) = "<front/>";
        return r;
    });
    remote_gateway::On<brixfn::TokenPolicyCertPolicyList>(*server->gw, [](const gateway::Call&, int32_t) {
        // The count of 3 covers the first three records. The second has a space before its number
        // and still gives 2, the third has no field separator and gives nothing, and the fourth
        // lies beyond the count, which leaves policies 1 and 2.
        return remote_gateway::Reply<brixfn::TokenPolicyCertPolicyList>{0, {"1\x1FOsobiste\x1E 2\x1FSerwery\x1E" "bez pola\x1E" "3\x1FX", 3}};
    });
    const auto p = Caches().tokenPolicy.Get(*doc, 1);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsComplete());
    EXPECT_EQ(p->GetName(), QStringLiteral("Legitymacja pracownicza"));
    EXPECT_EQ(p->GetCertIds(), (std::vector<int>{11, 12}));  // the two stray bytes ignored
    EXPECT_TRUE(p->GetObjectIds().empty());
    EXPECT_TRUE(p->HasTokenContents());
    EXPECT_TRUE(p->HasLayouts());
    EXPECT_EQ(p->GetCertPolicyIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(p->GetCertPolicyNames(), (QStringList{"Osobiste", "Serwery"}));
    ASSERT_TRUE(Caches().tokenPolicyCert.Find(12));
    EXPECT_EQ(Caches().tokenPolicyCert.Find(12)->GetHandleId(), 2);
    EXPECT_FALSE(Caches().tokenPolicyCert.Find(12)->GetCaName().isEmpty());
    // Both start with the opposite of what is expected, so the check passes only if the call
    // writes both of them.
    bool front = false, back = true;
    EXPECT_TRUE(p->GetLayoutSides(6, front, back));
    EXPECT_TRUE(front);
    EXPECT_FALSE(back);
    EXPECT_FALSE(p->GetLayoutSides(7, front, back));
    // The layouts stay with the policy when their cache is emptied.
    Caches().tokenPolicyLayout.Clear();
    ASSERT_TRUE(p->FindLayout(5));
    EXPECT_EQ(p->FindLayout(5)->GetId(), 31);
    CSmartTag tags;
    p->SetTags(tags);
    QMap<QString, QString> set;
    tags.ForEach([&](const QString& name, const QString& value) { set[name] = value; });
    EXPECT_EQ(set.value("$(TokenPolicyID)"), QStringLiteral("1"));
    EXPECT_EQ(set.value("$(TokenPolicyName)"), QStringLiteral("Legitymacja pracownicza"));
    EXPECT_TRUE(set.contains("$(TokenPolicyValidTime)"));
    // A policy whose entries all loaded is cached, so the same object comes back.
    EXPECT_EQ(Caches().tokenPolicy.Get(*doc, 1), p);
}

TEST_F(ObjectCachesTest, APolicyWithAnEntryThatFailsIsNotKeptAsComplete)
{
    NoEntries(*server->gw);
    remote_gateway::On<brixfn::GetTokenPolicyCertID>(*server->gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyCertID>{0, {CacheIds({11, 12, 13, 14})}};
    });
    remote_gateway::On<brixfn::GetTokenPolicyCert>(*server->gw, [](const gateway::Call&, int32_t id) {
        remote_gateway::Reply<brixfn::GetTokenPolicyCert> r;
        // Entry 13 fails while 14 would succeed. The expected list is 11 and 12, so loading this
        // kind stops at the first failure and does not skip over it.
        r.result = id == 13 ? 68 : 0;
        std::get<1>(r.outputs) = 1;
        return r;
    });
    remote_gateway::On<brixfn::GetTokenPolicyNumberID>(*server->gw, [](const gateway::Call&, int32_t) {
        return remote_gateway::Reply<brixfn::GetTokenPolicyNumberID>{0, {CacheIds({21})}};
    });
    const auto p = Caches().tokenPolicy.Get(*doc, 1);
    // The caller still gets the policy with what could be loaded. Code that needs all entries has
    // to ask IsComplete, as a non-null result does not promise them.
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->IsComplete());
    EXPECT_EQ(p->GetCertIds(), (std::vector<int>{11, 12}));
    EXPECT_EQ(p->GetNumberIds(), (std::vector<int>{21}));  // the other kinds load as usual
    EXPECT_EQ(Caches().tokenPolicy.Find(1), nullptr);      // asked for again next time
    const int calls = server->gw->Calls("GetTokenPolicyByID");
    EXPECT_TRUE(Caches().tokenPolicy.Get(*doc, 1));
    // The incomplete policy was not cached, so this Get costs exactly one more request for the
    // policy record.
    EXPECT_EQ(server->gw->Calls("GetTokenPolicyByID"), calls + 1);
    EXPECT_EQ(Caches().tokenPolicy.Get(*doc, 999), nullptr);
}

TEST_F(ObjectCachesTest, TwoServersKeepTheirObjectsApart)
{
    Server second(scratch("b.db"));
    remote_gateway::On<brixfn::GetTokenModelByID>(*server->gw, [](const gateway::Call&, int32_t) {
        return Model("Karta demonstracyjna", "", Block({0x0001CDEF, 0, 0}));
    });
    remote_gateway::On<brixfn::GetTokenModelByID>(*second.gw, [](const gateway::Call&, int32_t) {
        return Model("Drugi", "", Block({0x0001CDEF, 0, 0}));
    });
    WriteProfile("second", second.gw->Port(), BRIXAPI_LOGIN_FILES);
    // Declared before the document that is given its address, so it is destroyed after it.
    FakeFrame otherFrame;
    auto b = std::make_unique<CRovDoc>(&main);
    b->SetChildFrame(&otherFrame);
    ASSERT_TRUE(b->OnOpenDocument("second"));
    const auto a1 = Caches().tokenModel.Get(*doc, 1);
    // The id is 1 on both servers. A cache shared between sessions and keyed by the id alone would
    // return the first server's model here.
    const auto b1 = ObjectCaches(*b).tokenModel.Get(*b, 1);
    ASSERT_TRUE(a1 && b1);
    EXPECT_EQ(a1->GetName(), QStringLiteral("Karta demonstracyjna"));
    EXPECT_EQ(b1->GetName(), QStringLiteral("Drugi"));
}

TEST_F(ObjectCachesTest, TheAttributeEditorHasOneRowPerKnownTypeAndLabel)
{
    remote_gateway::On<brixfn::GetClientProfileByID>(*server->gw, [](const gateway::Call&, int32_t) {
        remote_gateway::Reply<brixfn::GetClientProfileByID> r;
        QStringList records;
        // Types 1 to 11 once each, then type 1 again. The last record also repeats the label "Typ
        // 1", while its column, 11, is its own.
        const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1};
        for (int i = 0; i < 12; ++i) {
            const QString label = i == 11 ? QStringLiteral("Typ 1") : QStringLiteral("Typ %1").arg(types[i]);
            records << Attr({{1, QString::number(types[i])}, {2, QString::number(i)}, {3, label}, {9, ";a;;b"}});
        }
        std::get<9>(r.outputs) = records.join(QChar(0x1E)).toStdString();
        std::get<10>(r.outputs) = 12;
        return r;
    });
    const auto p = Caches().clientProfile.Get(*doc, 3);
    ASSERT_TRUE(p);
    CPropertyGridModel grid;
    std::vector<int32_t> rows;
    std::vector<std::unique_ptr<ICustomItem>> custom;
    // Of twelve records, type 11 gets no entry at all, and the repeated label gets an entry of -1
    // without a grid row. That leaves eleven entries in rows but ten items in the grid.
    EXPECT_EQ(p->FillPropertyGrid(grid, rows, custom), 11);  // type 11 gets no row
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.back(), -1);  // a second "Typ 1"
    EXPECT_EQ(grid.GetItemCount(0), 10);
    EXPECT_EQ(custom.size(), 2u);
    // The vector owns the custom items and the grid refers to them by plain pointer, so the vector
    // has to be kept for as long as the grid is used. Entry 8 belongs to type 9.
    EXPECT_EQ(grid.GetCustomItem(rows[8]), custom[0].get());
    // The value kept with a row is an untyped pointer to its attribute, so this cast is right only
    // for rows that FillPropertyGrid made.
    EXPECT_EQ(static_cast<const CClientProfileAttr*>(grid.GetItemValue(rows[1]))->column, 1);
}

// A subscriber record loaded through the session takes its profile from the
// server's profile cache (fetched once) and labels its rows with it.
TEST_F(ObjectCachesTest, ASubscriberTakesItsProfileThroughTheSession)
{
    // Counts requests that reached the server, so a profile served from the cache does not show
    // up.
    auto countProfileCalls = [&] {
        const auto events = server->Events();
        return std::count(events.begin(), events.end(), std::string("GetClientProfileByID"));
    };
    for (int id : {1, 2}) {
        CUlvClient client(*doc, 1, 1, 1);
        client.Load(id);
        ASSERT_EQ(client.GetLastResult(), 0) << id;
        ASSERT_NE(client.GetProfile(), nullptr) << id;
        // The client holds the cache's own object and not a copy, hence the comparison of
        // addresses.
        EXPECT_EQ(client.GetProfile(), Caches().clientProfile.Find(1).get());
        EXPECT_EQ(client.GetProfile()->GetName(), QStringLiteral("Pracownik"));
        ASSERT_TRUE(client.Reload());
        const auto labels = client.FillLabels();
        const QStringList names{"Imię", "Nazwisko", "PESEL", "E-mail"};
        // Two rows come before the four attributes, so attribute i is in row i + 2. Its itemData
        // is the profile column, which counts from 1: "PESEL" is i = 2, row 4, column 3.
        ASSERT_EQ(labels.size(), 6u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(labels[i + 2].label, names[i]);
            EXPECT_EQ(labels[i + 2].itemData, i + 1);
        }
        const auto values = client.FillValues();
        ASSERT_EQ(values.size(), 6u);
        // A row's value is optional, and value_or turns a missing one into an empty string so that
        // the comparison fails instead of reading nothing.
        EXPECT_EQ(values[2].value_or(QString()), id == 1 ? QStringLiteral("Jan") : QStringLiteral("Anna"));
        EXPECT_EQ(values[5].value_or(QString()), id == 1 ? QStringLiteral("jan.kowalski@example.pl")
                                                         : QStringLiteral("anna.nowak@example.pl"));
    }
    // Two subscribers were loaded and reloaded, yet the profile was requested once, by the first
    // of them.
    EXPECT_EQ(countProfileCalls(), 1);
    // A profile the server does not know gives none, and the record no values.
    EXPECT_EQ(doc->GetSubscriberProfile(404), nullptr);
}
