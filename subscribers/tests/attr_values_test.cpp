// The attribute values of a subscriber form: the rule checks, the attribute
// text and the refusal of separators, on a grid built from a profile.
#include "subscribers/AttrValues.h"

#include "gui/PropertyGridModel.h"

#include <gtest/gtest.h>

using namespace subscribers;

namespace {

// A profile in memory, so the grid needs no session. attrs owns the attributes and views holds the
// pointers GetAttrs gives out; being held by unique_ptr, an attribute keeps its address when attrs
// grows. A span taken before a further Add may not stay valid, since views can move.
struct Profile : remote::ISubscriberProfile {
    int GetId() const override { return 7; }
    QString GetName() const override { return QStringLiteral("Próba"); }
    std::span<const remote::SubscriberAttr* const> GetAttrs() const override { return views; }
    void Add(int type, int column, const QString& label, const QString& rule = {}, bool required = false,
             const QString& dictionary = {})
    {
        remote::SubscriberAttr a;
        a.dataType = type;
        a.column = column;
        a.label = label;
        a.rule = rule;
        a.required = required;
        a.dictionary = dictionary;
        attrs.push_back(std::make_unique<remote::SubscriberAttr>(a));
        views.push_back(attrs.back().get());
    }
    std::vector<std::unique_ptr<remote::SubscriberAttr>> attrs;
    std::vector<const remote::SubscriberAttr*> views;
};

} // namespace

// The keyword is compared whether the value passes or not: it names the rule that was recognized,
// and is empty for DOWOLNA, which is no known rule and accepts the value.
TEST(AttrValues, RuleChecks)
{
    struct Case {
        const char* rule;
        QString value;
        bool valid;
        const char* keyword;
    };
    // The wrong numbers differ from the right ones in the last digit alone, so they fail on the
    // check digit. For PESEL 4405140135 the weights 1, 3, 7, 9 repeated give 101, and 10 - 1 = 9,
    // so the ending 9 passes and 8 does not. In "REGEX[A-Z]{2}" the seventh character is the A,
    // which leaves "A-Z]{2}", and AB does not match that. With "PESEL NIP" the PESEL rule decides.
    const Case cases[] = {
        {"PESEL", QStringLiteral("44051401359"), true, "PESEL"},
        {"PESEL", QStringLiteral("44051401358"), false, "PESEL"},
        {"NIP", QStringLiteral("5260250274"), true, "NIP"},
        {"NIP", QStringLiteral("5260250275"), false, "NIP"},
        {"REGON", QStringLiteral("123456785"), true, "REGON"},
        {"REGON", QStringLiteral("123456786"), false, "REGON"},
        {"EMAIL", QStringLiteral("jan.kowalski@example.pl"), true, "EMAIL"},
        {"EMAIL", QStringLiteral("jan.kowalski"), false, "EMAIL"},
        // A character the code page lacks is never checked as '?'.
        {"EMAIL", QString::fromUtf8("jaж@example.pl"), false, "EMAIL"},
        {"REGEX:[A-Z]{2}[0-9]+", QStringLiteral("AB12"), true, "REGEX"},
        {"REGEX:[A-Z]{2}[0-9]+", QStringLiteral("A12"), false, "REGEX"},
        // The expression starts at the seventh character.
        {"REGEX[A-Z]{2}", QStringLiteral("AB"), false, "REGEX"},
        {"REGEX:\\w+", QString::fromUtf8("żółw"), true, "REGEX"},
        {"REGEX:\\w+", QString::fromUtf8("жук"), true, "REGEX"},
        {"REGEX:[a-z]+", QString::fromUtf8("жук"), false, "REGEX"},
        {"PESEL NIP", QStringLiteral("44051401359"), true, "PESEL"},
        {"DOWOLNA", QStringLiteral("cokolwiek"), true, ""},
        // A control character fits no rule, not even after a valid number.
        {"PESEL", QStringLiteral("44051401359") + QChar(0), false, "PESEL"},
        {"EMAIL", QStringLiteral("jan@example.pl") + QChar(0x1), false, "EMAIL"},
        {"REGEX:.+", QStringLiteral("a") + QChar(0x1), false, "REGEX"},
    };
    for (const Case& c : cases) {
        // New in each round, so a keyword left by the case before cannot satisfy this one.
        QString keyword;
        EXPECT_EQ(CheckRule(QString::fromUtf8(c.rule), c.value, &keyword), c.valid) << c.rule << " " << c.value.toStdString();
        EXPECT_EQ(keyword, QString::fromUtf8(c.keyword)) << c.rule;
    }
}

TEST(AttrValues, TextRecordsAndSeparators)
{
    Profile profile;
    profile.Add(1, 1, QStringLiteral("Imię"), {}, true);
    profile.Add(2, 2, QStringLiteral("Rodzaj"), {}, false, QStringLiteral(";A;B"));
    profile.Add(1, 3, QStringLiteral("Uwagi"));
    profile.Add(5, 4, QStringLiteral("Zgoda"));
    profile.Add(9, 101, QStringLiteral("Zdjęcie"));
    profile.Add(1, 5, QStringLiteral("E-mail"), QStringLiteral("EMAIL"));
    CPropertyGridModel grid;
    CAttrItems items;
    items.BuildNew(grid, profile);
    ASSERT_EQ(items.Items().size(), 6u);
    // Items follow the order of the Add calls, not the column numbers: ids[4] is the picture in
    // column 101 and ids[5] the e-mail in column 5.
    const auto& ids = items.Items();
    grid.SetItemText(ids[0], QStringLiteral("Jan"));
    // The ticked box becomes "1" in column 4. In the text expected below a record is column, 0x1F,
    // value, 0x1E; the picture's column 101 is absent, its value being collected apart. The
    // literal is split before a digit because a hex escape would otherwise swallow it.
    grid.SetBoolValue(ids[3], true);

    // The list without a choice gives no record, the empty text an empty one.
    EXPECT_EQ(BuildAttributeText(grid, ids), QStringLiteral("1\x1FJan\x1E" "3\x1F\x1E" "4\x1F" "1\x1E" "5\x1F\x1E"));
    AttrFailure unread{};
    const auto binaries = CollectBinaryValues(grid, ids, unread);
    // Having no picture is not a failure: the collection succeeds and its arrays are empty.
    ASSERT_TRUE(binaries);
    for (const QByteArray& b : *binaries)
        EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(FindRefusedValue(grid, ids));
    // The e-mail is still empty here and not required, so its EMAIL rule raises no failure.
    EXPECT_FALSE(ValidateAttributeRules(grid, ids, RuleMode::NewSubscriber));

    grid.SetItemText(ids[5], QStringLiteral("zły adres"));
    const auto failure = ValidateAttributeRules(grid, ids, RuleMode::NewSubscriber);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->item, ids[5]);
    EXPECT_TRUE(failure->message.contains(QStringLiteral("zły adres")));

    // A value that would add a record or a field of another column is
    // refused, whichever separator it holds; a line takes no line break, a
    // text does.
    profile.Add(3, 6, QStringLiteral("Opis"));
    // Opis was added after the first grid was built, so a second grid and item set are made; Opis
    // is item 6 there, and Uwagi remains item 2.
    CPropertyGridModel withText;
    CAttrItems textItems;
    textItems.BuildNew(withText, profile);
    const auto& all = textItems.Items();
    const struct {
        size_t item;
        QString value;
        bool refused;
    } cases[] = {
        {2, QStringLiteral("x\u001E3"), true}, {2, QStringLiteral("x\x1Fy"), true},
        {2, QStringLiteral("x\ny"), true},     {6, QStringLiteral("x\r\ny\tz"), false},
        {6, QStringLiteral("x\x1Fy"), true},   {6, QStringLiteral("x") + QChar(0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // Both fields are cleared first, so a value from the round before cannot be the one
        // refused.
        withText.SetItemText(all[2], QString());
        withText.SetItemText(all[6], QString());
        withText.SetItemText(all[c.item], c.value);
        const auto refused = FindRefusedValue(withText, all);
        // An ASSERT, because refused is dereferenced below whenever the case expects a refusal.
        ASSERT_EQ(refused.has_value(), c.refused);
        if (!refused)
            continue;
        EXPECT_EQ(refused->item, all[c.item]);
        EXPECT_TRUE(refused->message.contains(c.item == 2 ? QStringLiteral("Uwagi") : QStringLiteral("Opis")));
    }
}
