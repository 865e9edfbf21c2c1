// The subscriber record against the test gateway: values by profile
// position, search, creation, merge, descriptions, placeholders and the rows
// of the history list; malformed answers spoil only the record they reach.
#include "GatewaySession.h"

#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "core/TypedValue.h"
#include "remote/UlvClient.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace {

using remote::SubscriberAttr;
using remote_gateway::On;
using remote_gateway::Reply;

// The pointers list refers into the object's own attrs vector, so a profile must not be copied or
// have attributes added once it is built. Changing an attribute in place is fine: later tests
// alter position, dataType and dictionary this way, and records see the change through the same
// pointers.
struct TestProfile : remote::ISubscriberProfile {
    TestProfile(int id, QString name, std::vector<SubscriberAttr> list) : id(id), name(std::move(name)), attrs(std::move(list))
    {
        for (const auto& a : attrs)
            pointers.push_back(&a);
    }
    int GetId() const override { return id; }
    QString GetName() const override { return name; }
    // The span borrows the pointers vector, so it is valid no longer than the profile itself.
    std::span<const SubscriberAttr* const> GetAttrs() const override { return pointers; }
    int id;
    QString name;
    std::vector<SubscriberAttr> attrs;
    std::vector<const SubscriberAttr*> pointers;
};

// Fills the fields by name, so flags such as required and inDisplayName keep their defaults until
// a caller sets them.
SubscriberAttr Attr(int type, int column, QString label, QString tag, int position)
{
    SubscriberAttr a;
    a.dataType = type;
    a.column = column;
    a.label = std::move(label);
    a.tag = std::move(tag);
    a.position = position;
    return a;
}

// Position and column differ on purpose: the last name has column 3 but position 2, and the
// picture has column 101 at position 3. Records read with GetValue(position) but write with
// SetValue(column), so a mix-up of the two shows in the tests.
std::shared_ptr<TestProfile> MakeProfile()
{
    std::vector<SubscriberAttr> attrs{
        Attr(1, 1, u"Imię"_qs, u"$(ClientFirstName)"_qs, 0), Attr(2, 2, u"Płeć"_qs, u"$(ClientSex)"_qs, 1),
        Attr(1, 3, u"Nazwisko"_qs, u"$(ClientLastName)"_qs, 2), Attr(9, 101, u"Zdjęcie"_qs, u"$(Photo)"_qs, 3),
        Attr(5, 4, u"Zgoda"_qs, u"$(Consent)"_qs, 4)};
    // The first name is the one attribute marked for the display name, which is why Find sends
    // text for column 1 and leaves the other columns empty.
    attrs[0].inDisplayName = true;
    attrs[0].required = true;
    // The first character of a dictionary is its separator, here a semicolon; the merge test swaps
    // in a list that begins with a bar.
    attrs[1].dictionary = u";Kobieta;Mężczyzna"_qs;
    return std::make_shared<TestProfile>(7, u"Osoba"_qs, std::move(attrs));
}

// The values text of a subscriber as the server sends it.
const std::string kValues = "1\x1FJan\x1E"
                            "2\x1FKobieta\x1E"
                            "3\x1FNULL\x1E"
                            "4\x1F"
                            "1\x1E";

// The fixture is itself the document handed to the records. Both maps are read at call time, so a
// test may change a profile or a stored subscriber after ServeLoads and the next load sees it.
class Subscriber : public GatewayDocument {
protected:
    // An identifier without a profile gives null, which the record must bear: it loads with result
    // 0 but holds no values.
    std::shared_ptr<const remote::ISubscriberProfile> GetSubscriberProfile(int id) override
    {
        auto it = profiles.find(id);
        return it == profiles.end() ? nullptr : it->second;
    }

    // The gateway's subscribers by identifier: display name, profile, linked
    // subscriber and values text.
    struct Stored {
        std::string name;
        int32_t profile = 7, linked = 0;
        std::string values = kValues;
        std::string photo = "PIC";
    };
    // Must run before a test loads a stored subscriber. Merge needs it too, since a successful
    // merge reads the subscriber back through the same function.
    void ServeLoads()
    {
        // An identifier absent from the map answers 41 with no outputs, which is how the tests
        // produce a failed load.
        On<brixfn::GetClientByID>(*gw, [this](const gateway::Call&, int32_t id, uint8_t) {
            Reply<brixfn::GetClientByID> r;
            auto it = stored.find(id);
            if (it == stored.end())
                return Reply<brixfn::GetClientByID>{41, {}};
            // The order is that of the function's outputs. The leading 3 and 4 come back as the
            // first two rows of FillValues, the picture has an output of its own apart from the
            // values text, and "1234" is what the $(ClientPin) tag later yields.
            r.outputs = {3, 4, it->second.linked, it->second.profile, 0, it->second.name, it->second.values,
                         it->second.photo, "", "", "", "", "1234", 101};
            return r;
        });
    }
    // A loaded subscriber with its values read.
    std::unique_ptr<CUlvClient> Loaded(int id, int vspace = 0)
    {
        // Load fetches the subscriber and its profile; the values can be asked for by position
        // after Reload. The virtual space defaults to 0, which by itself keeps Find from
        // searching, so the search test passes 5.
        auto client = std::make_unique<CUlvClient>(*this, vspace, 2, 1);
        client->Load(id);
        EXPECT_EQ(client->GetLastResult(), 0);
        EXPECT_TRUE(client->Reload());
        return client;
    }

    std::map<int, std::shared_ptr<TestProfile>> profiles{{7, MakeProfile()}};
    std::map<int32_t, Stored> stored{{42, {"Jan Nowak", 7, 0}}, {43, {"Ewa Kot", 7, 42}}};
};

// Makes an absent value visible as its own text, so that a comparison tells it from an empty
// string.
QString Text(const std::optional<QString>& v)
{
    return v.value_or(u"(unchanged)"_qs);
}

TEST_F(Subscriber, LoadTakesTheProfileAndReloadReadsValuesByPosition)
{
    ServeLoads();
    auto client = Loaded(42);
    ASSERT_NE(client->GetProfile(), nullptr);
    EXPECT_EQ(client->GetProfile()->GetId(), 7);
    EXPECT_EQ(*client->GetValue(0)->text, u"Jan"_qs);
    EXPECT_EQ(*client->GetValue(1)->text, u"Kobieta"_qs);
    // The attribute still has an entry, so the pointer may be followed; it is the entry that
    // reports no data. Position 5, past the five attributes, gives a null pointer instead.
    EXPECT_FALSE(client->GetValue(2)->HasData()) << "NULL is no value";
    EXPECT_EQ(client->GetValue(3)->bytes, QByteArray("PIC"));
    EXPECT_EQ(client->GetValue(5), nullptr);

    const auto labels = client->FillLabels();
    // Two fixed rows come before the five attributes, so the attribute at position p stands in row
    // p + 2: the picture, position 3, is row 5.
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels[0].label, u"Przestrzeń"_qs);
    EXPECT_EQ(labels[1].label, u"RA"_qs);
    // A fixed row carries -1 as item data, while an attribute row carries its column, 101 for the
    // picture.
    EXPECT_EQ(labels[1].itemData, -1);
    EXPECT_EQ(labels[5].label, u"Zdjęcie"_qs);
    EXPECT_EQ(labels[5].itemData, 101);
    const auto values = client->FillValues();
    // The NULL last name shows as an empty text, and the picture as its size in bytes, 3 for
    // "PIC".
    const QStringList expected{u"3"_qs, u"4"_qs, u"Jan"_qs, u"Kobieta"_qs, u""_qs, u"rozmiar: 3"_qs, u"1"_qs};
    ASSERT_EQ(values.size(), static_cast<size_t>(expected.size()));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(Text(values[i]), expected[static_cast<qsizetype>(i)]) << i;

    // A profile the cache cannot give leaves the record without values.
    stored[44] = {"Bez profilu", 99};
    CUlvClient orphan(*this, 5, 2, 1);
    orphan.Load(44);
    // Load reports the server's answer, so an unknown profile is no failure here; it shows in
    // GetProfile and HasValues.
    EXPECT_EQ(orphan.GetLastResult(), 0);
    EXPECT_EQ(orphan.GetProfile(), nullptr);
    orphan.Reload();
    EXPECT_FALSE(orphan.HasValues());
    EXPECT_EQ(orphan.Find(), 1);
}

// Malformed values texts: reading stops at the fault, the values before it
// stay, and the next subscriber loads as usual.
TEST_F(Subscriber, MalformedValuesSpoilOnlyThatRecord)
{
    ServeLoads();
    struct Case {
        const char* what;
        std::string values;
        bool firstKept;
    };
    // Literals are split after \x1E and \x1F where a hex digit follows, or the compiler would take
    // "2" as part of the escape. In the first case the record 1/Jan is whole and stays, and the
    // fault lies in the second; in the others the very first record is at fault, so nothing is
    // kept.
    const Case cases[] = {
        {"no separator", "1\x1FJan\x1E" "2Kobieta\x1E", true},
        {"two separators", "1\x1FJan\x1F" "x\x1E", false},
        {"column not a number", "x\x1FJan\x1E", false},
        {"negative column", "-1\x1FJan\x1E", false},
        {"column past int", "99999999999\x1FJan\x1E", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stored[50] = {"Zły", 7, 0, c.values};
        CUlvClient client(*this, 5, 2, 1);
        client.Load(50);
        EXPECT_EQ(client.GetLastResult(), 0);
        // Load has already returned 0: a fault in the values text is reported by Reload, not by
        // Load.
        EXPECT_FALSE(client.Reload());
        EXPECT_EQ(client.GetValue(0) != nullptr, c.firstKept);
        // Column 2 is absent or lies at the fault in these texts, so position 1 gets no entry.
        EXPECT_EQ(client.GetValue(1), nullptr);
        EXPECT_EQ(client.GetValue(3)->bytes, QByteArray("PIC")) << "the binary values are still read";
    }
    // An attribute whose position lies outside the profile takes no value.
    profiles[7]->attrs[2].position = 17;
    // Together with the 17 above this tries both ends of the range. The helper below still expects
    // Reload to return true: an attribute without a usable position is skipped and not treated as
    // a malformed text.
    profiles[7]->attrs[4].position = -1;
    auto client = Loaded(42);
    EXPECT_EQ(*client->GetValue(0)->text, u"Jan"_qs);
    EXPECT_EQ(client->GetValue(4), nullptr);
}

// Find returns 1 without calling the server when the record is not ready, otherwise the server's
// result. The refused records come first, so that the call counters can show that nothing was
// sent.
TEST_F(Subscriber, FindSendsTheDisplayNameValuesAndTakesTheIdentifier)
{
    ServeLoads();
    std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>> sent;
    On<brixfn::FindClient>(*gw, [&](const gateway::Call&, int32_t vspace, int32_t ra, int32_t profile, const std::string& text) {
        sent.emplace_back(vspace, ra, profile, text);
        // The first output is the identifier found, which the record takes as its own.
        return Reply<brixfn::FindClient>{0, {77, 0, 0}};
    });

    // Not ready: no virtual space, an identifier already held, no values.
    CUlvClient noSpace(*this, 0, 2, 1);
    noSpace.SetProfile(profiles[7]);
    // Reload without a Load, once a profile is set, gives a blank record ready to take values;
    // here the virtual space of 0 is the one thing that stops the search.
    noSpace.Reload();
    EXPECT_EQ(noSpace.Find(), 1);
    // Virtual space 5 is valid, so the identifier already held is what makes Find refuse.
    auto loaded = Loaded(42, 5);
    EXPECT_EQ(loaded->Find(), 1);
    CUlvClient noValues(*this, 5, 2, 1);
    EXPECT_EQ(noValues.Find(), 1);
    // A value the records cannot carry (a separator, a NUL) searches nothing.
    for (const QString& value : {u"Lis\u001E" "2\u001FKot"_qs, u"Li"_qs + QChar(0) + u"s"_qs}) {
        // The first value would otherwise end column 1 early and add a record for column 2. A
        // fresh record is used for each value, and Create is held to the same check.
        CUlvClient refused(*this, 5, 2, 0);
        refused.SetProfile(profiles[7]);
        refused.Reload();
        refused.SetValue(1, value);
        EXPECT_EQ(refused.Find(), 1);
        EXPECT_EQ(refused.Create(), 1);
    }
    EXPECT_EQ(gw->Calls("FindClient"), 0);
    EXPECT_EQ(gw->Calls("CreateClient"), 0);

    CUlvClient fresh(*this, 5, 2, 0);
    fresh.SetProfile(profiles[7]);
    fresh.Reload();
    fresh.SetValue(1, u"Anna"_qs);
    // The last name is set but does not belong to the display name, so the text expected below has
    // column 3 empty.
    fresh.SetValue(3, u"Lis"_qs);
    EXPECT_EQ(fresh.Find(), 0);
    EXPECT_EQ(fresh.GetId(), 77);
    EXPECT_EQ(fresh.GetProfileId(), 7) << "taken from the profile";
    ASSERT_EQ(sent.size(), 1u);
    // The four text columns are named, with "Anna" in column 1 alone, and the picture's column 101
    // is left out. The split before "Anna" keeps its A from being read as a hex digit of \x1F.
    EXPECT_EQ(sent[0], std::make_tuple(5, 2, 7, std::string("1\x1F" "Anna\x1E" "2\x1F\x1E" "3\x1F\x1E" "4\x1F\x1E")));
}

// Create makes two calls, first for the subscriber and then for its PIN, and returns the result of
// the second. The handlers keep what was sent in locals captured by reference.
TEST_F(Subscriber, CreateSendsValuedAttributesAndClearsThePin)
{
    std::string text, photo;
    int32_t parent = -1;
    On<brixfn::CreateClient>(*gw, [&](const gateway::Call&, int32_t, int32_t parentId, int32_t, const std::string& values,
                                      const std::string& c101, const std::string&, const std::string&, const std::string&,
                                      const std::string&) {
        text = values;
        photo = c101;
        parent = parentId;
        return Reply<brixfn::CreateClient>{0, {88}};
    });
    uint32_t pinResult = 0;
    std::vector<std::pair<int32_t, std::string>> pins;
    On<brixfn::ChangeClientPinCode>(*gw, [&](const gateway::Call&, int32_t id, const std::string& pin) {
        pins.emplace_back(id, pin);
        // The result is read at each call, so the loop below can let the PIN change succeed in one
        // round and fail in the next, while the creation itself succeeds in both.
        return Reply<brixfn::ChangeClientPinCode>{pinResult, {}};
    });
    for (uint32_t result : {0u, 41u}) {
        pinResult = result;
        CUlvClient client(*this, 5, 2, 0);
        client.SetProfile(profiles[7]);
        client.Reload();
        client.SetValue(1, u"Żaneta"_qs);
        // An attribute without a value is left out of the text, unlike in Find, which sends it
        // empty.
        client.SetValue(3, std::nullopt);
        client.SetBinaryValue(101, QByteArray("FOTO"));
        EXPECT_EQ(client.Create(), static_cast<int>(result)) << "the PIN call's result";
        EXPECT_EQ(client.GetId(), 88);
        EXPECT_EQ(text, "1\x1FŻaneta\x1E");
        EXPECT_EQ(photo, "FOTO") << "the picture goes with the new subscriber";
        EXPECT_EQ(parent, 0);
        // Created without its PIN: told apart, and a second Create on the record makes no duplicate.
        EXPECT_EQ(client.IsCreatedWithoutPin(), result != 0);
        // The record holds identifier 88 by now, whatever became of the PIN.
        EXPECT_EQ(client.Create(), 1);
    }
    // One creation for each of the two rounds: the repeated Create calls did not reach the server.
    EXPECT_EQ(gw->Calls("CreateClient"), 2);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0], std::make_pair(88, std::string()));
}

// Merge first runs the checks of Validate and returns 118 with a message if one fails; otherwise
// it sends the values and loads the subscriber the server names.
TEST_F(Subscriber, MergeChecksAttributesThenSendsAndReloads)
{
    ServeLoads();
    std::string text, photo;
    int32_t linked = -1;
    On<brixfn::MergeClient>(*gw, [&](const gateway::Call&, int32_t, int32_t parentId, int32_t, const std::string& values,
                                     const std::string& c101, const std::string&, const std::string&, const std::string&,
                                     const std::string&) {
        text = values;
        photo = c101;
        linked = parentId;
        // Identifier 42 is one the fixture stores, so the reload after the merge finds it.
        return Reply<brixfn::MergeClient>{0, {42}};
    });
    // Builds a fresh record for each use, because a successful merge replaces the record's
    // identifier and values. The linked identifier 9 is expected back as the parent sent to the
    // server.
    auto prepared = [&](std::optional<QString> first, QString sex) {
        auto client = std::make_unique<CUlvClient>(*this, 5, 2, 0);
        client->SetProfile(profiles[7]);
        client->Reload();
        client->SetLinkedId(9);
        client->SetValue(1, std::move(first));
        client->SetValue(2, std::move(sex));
        client->SetBinaryValue(101, QByteArray("FOTO"));
        return client;
    };
    struct Case {
        std::optional<QString> first;
        QString sex;
        QString message; // empty: merged
        int firstType = 1;
    };
    // The last case must stay the last one that merges, since the checks after the loop compare
    // the sent text with "Jan" and "Kobieta". Kob is tried because it is a part of a dictionary
    // value, which a plain text search would accept.
    const Case cases[] = {
        {std::nullopt, u"Kobieta"_qs, u"Brak wartości dla wymaganego atrybutu: Imię."_qs},
        {u""_qs, u"Kobieta"_qs, u"Brak wartości dla wymaganego atrybutu: Imię."_qs},
        {u"Jan"_qs, u"Kot"_qs, u"Brak wartości: Kot w atrybucie słownikowym: Płeć."_qs},
        // Only a whole dictionary value passes, in its own letter case.
        {u"Jan"_qs, u"Kob"_qs, u"Brak wartości: Kob w atrybucie słownikowym: Płeć."_qs},
        {u"Jan"_qs, u"kobieta"_qs, u"Brak wartości: kobieta w atrybucie słownikowym: Płeć."_qs},
        // A value from outside that would write another column or be cut.
        {u"Jan\u001E" "2\u001FKot"_qs, u"Kobieta"_qs, *TypedValueRefusal(u"Imię"_qs, u"Jan\u001E" "2\u001FKot")},
        {u"Jan"_qs, u"Kobi"_qs + QChar(0) + u"eta"_qs,
         *TypedValueRefusal(u"Płeć"_qs, u"Kobi"_qs + QChar(0) + u"eta"_qs)},
        // A line break: a multi-line text (type 3) holds it, one line does not.
        {u"Jan\nMaria"_qs, u"Kobieta"_qs, *TypedValueRefusal(u"Imię"_qs, u"Jan\nMaria")},
        {u"Jan\nMaria"_qs, u"Kobieta"_qs, {}, 3},
        {u"Jan"_qs, u"Kobieta"_qs, {}},
    };
    std::unique_ptr<CUlvClient> merged;
    for (const Case& c : cases) {
        // The profile is shared by all the records, so the type is set before the record is made
        // and put back to 1 after the loop.
        profiles[7]->attrs[0].dataType = c.firstType;
        auto client = prepared(c.first, c.sex);
        QString error;
        EXPECT_EQ(client->Validate(error), c.message.isEmpty());
        EXPECT_EQ(error, c.message);
        error.clear();
        // The same record is merged after Validate with the error emptied, so the message has to
        // come from Merge's own check.
        const int result = client->Merge(&error);
        EXPECT_EQ(result, c.message.isEmpty() ? 0 : 118);
        EXPECT_EQ(error, c.message);
        if (result == 0)
            merged = std::move(client);
    }
    profiles[7]->attrs[0].dataType = 1;
    // Counted from the table, two as it stands, so a new case needs no change here.
    const auto merges =
        std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.message.isEmpty(); });
    EXPECT_EQ(gw->Calls("MergeClient"), merges);
    EXPECT_EQ(text, "1\x1FJan\x1E" "2\x1FKobieta\x1E");
    EXPECT_EQ(photo, "FOTO");
    EXPECT_EQ(linked, 9);
    EXPECT_EQ(gw->LastInputs("GetClientByID")[1].Number(), 1) << "reloaded with byte 1";
    // The record now holds the subscriber as the server keeps it.
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->GetId(), 42);
    EXPECT_EQ(QString::fromUtf16(merged->GetName()), u"Jan Nowak"_qs);
    ASSERT_NE(merged->GetValue(3), nullptr);
    // "FOTO" was sent but "PIC" is held now, which shows that the values were read again and not
    // just kept.
    EXPECT_EQ(merged->GetValue(3)->bytes, QByteArray("PIC"));
    EXPECT_EQ(merged->GetBinary(101)->GetSize(), 3);

    // A dictionary with its own separator; an empty choice of an optional attribute passes.
    profiles[7]->attrs[1].dictionary = u"|Kobieta|Mężczyzna"_qs;
    QString error;
    EXPECT_TRUE(prepared(u"Jan"_qs, u"Mężczyzna"_qs)->Validate(error)) << error.toStdString();
    EXPECT_TRUE(prepared(u"Jan"_qs, u""_qs)->Validate(error)) << error.toStdString();
    // The text does occur in the dictionary, but it spans two entries and so is no single value.
    EXPECT_FALSE(prepared(u"Jan"_qs, u"Kobieta|Mężczyzna"_qs)->Validate(error));

    // Without an error text the message goes into a box.
    boxes.MessageBox(IDOK, u"Brak wartości dla wymaganego atrybutu: Imię."_qs, MB_OK);
    EXPECT_EQ(prepared(std::nullopt, u"Kobieta"_qs)->Merge(nullptr), 118);
    EXPECT_EQ(boxes.TakeMessages().size(), 1);
    EXPECT_EQ(gw->Calls("MergeClient"), merges);
}

TEST_F(Subscriber, DescriptionsAndPlaceholders)
{
    ServeLoads();
    // Filled beforehand so that a text left untouched can be told from one that was emptied.
    QString mine = u"(przed)"_qs, linked = u"(przed)"_qs;
    Loaded(42)->GetDescription(mine, linked);
    EXPECT_EQ(mine, u"ID:42 profil:Osoba Jan Nowak"_qs);
    EXPECT_EQ(linked, u"(przed)"_qs) << "no linked subscriber";

    Loaded(43)->GetDescription(mine, linked);
    // Subscriber 43 links to 42, whose name must come from a load of its own; its profile is not
    // named, unlike in the first text.
    EXPECT_EQ(linked, u"ID:42 Jan Nowak"_qs);
    // No subscriber 404 is stored, so the lookup of the linked one fails and its identifier
    // appears without a name.
    stored[43].linked = 404;
    Loaded(43)->GetDescription(mine, linked);
    EXPECT_EQ(linked, u"ID:404 (brak danych)"_qs);

    CUlvClient missing(*this, 0, 0, 1);
    missing.Load(500);
    missing.GetDescription(mine, linked);
    // The identifier asked for survives the failed load, so the description can still name it.
    EXPECT_EQ(mine, u"ID:500 (brak danych)"_qs);
    EXPECT_EQ(linked, u"brak danych"_qs);

    QString text = u"$(ClientID)/$(ClientDisplayName)/$(ClientProfileName)/$(ClientFirstName)/$(ClientSex)/$(Consent)/$(ClientPin)"_qs;
    Loaded(42)->AddTags(text);
    // AddTags leaves the consent (type 5) and the PIN as placeholders, though SetTags below
    // supplies both.
    EXPECT_EQ(text, u"42/Jan Nowak/Osoba/Jan/Kobieta/$(Consent)/$(ClientPin)"_qs);

    CSmartTag tags;
    Loaded(42)->SetTags(tags);
    std::map<QString, QString> seen;
    // The walk has to be rewound before the first GetNextTag; a null pointer marks its end.
    tags.ResetIterator();
    while (const CSmartTag::Tag* t = tags.GetNextTag())
        seen[t->name] = t->value;
    EXPECT_EQ(seen[u"$(Consent)"_qs], u"1"_qs) << "types up to 8";
    EXPECT_EQ(seen[u"$(ClientPin)"_qs], u"1234"_qs);
    // The picture is of type 9, so no tag is made for it.
    EXPECT_EQ(seen.count(u"$(Photo)"_qs), 0u);

    CSmartTag none;
    missing.SetTags(none);
    none.ResetIterator();
    EXPECT_EQ(none.GetNextTag(), nullptr) << "a failed load adds no tag";
}

TEST_F(Subscriber, HistoryVersionTakesItsProfileFromOutputFive)
{
    On<brixfn::GetClientByHistID>(*gw, [](const gateway::Call&, int32_t id) {
        if (id != 9)
            return Reply<brixfn::GetClientByHistID>{41, {}};
        // Profile 7 is the fifth output, counted from one. The numbers around it match no profile
        // of the fixture, so reading a neighbouring output would leave the record without a
        // profile.
        return Reply<brixfn::GetClientByHistID>{0, {1, 6, 8, 4, 7, 6, "1\x1FJanina\x1E", "", "", "", "", "", "x"}};
    });
    CUlvHistClient hist(*this);
    hist.Load(9);
    EXPECT_EQ(hist.GetResult(), 0);
    ASSERT_NE(hist.GetProfile(), nullptr);
    EXPECT_TRUE(hist.Reload());
    const auto rows = hist.FillValues();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(Text(rows[0]), u"6"_qs);
    EXPECT_EQ(Text(rows[1]), u"8"_qs);
    EXPECT_EQ(Text(rows[2]), u"Janina"_qs);
    // The text has no record for column 2, so the row has no value at all; a NULL sent by the
    // server gave an empty text in the load test.
    EXPECT_EQ(Text(rows[3]), u"(unchanged)"_qs);
    EXPECT_EQ(Text(rows[5]), u"brak"_qs);

    CUlvHistClient missing(*this);
    missing.Load(10);
    EXPECT_EQ(missing.GetResult(), 41);
    EXPECT_EQ(missing.GetProfile(), nullptr);
}

} // namespace
