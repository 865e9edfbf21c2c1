/*
 * Turns delimited list text into identifier maps and compares the results with tables of expected
 * maps. In the tables | and # stand for the field and record separators, which the raw buffers
 * hold as 0x1F and 0x1E. The first tests feed such texts to the parsers; the later ones check how
 * ListTextView finds the end of the text in a buffer, by recorded size, terminator or block size,
 * and then join both steps.
 */
#include "TestSupport.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/TextHelpers.h"

#include "kyp/mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

TEST(ListText, IdentifierReadsLikeTheDecimalConversion)
{
    // Leading white space and one sign are accepted, reading stops at the first character that is
    // no digit, and no digits give 0. Numbers beyond 32 bits stop at the nearest limit; the lower
    // one is written as a subtraction because 2147483648 does not fit a 32-bit int.
    struct Case {
        const char* field;
        int32_t value;
    } cases[] = {
        {"12", 12},        {"  -7", -7},   {"+5x", 5},     {"abc", 0},      {"", 0},
        {"\t\n 42 ", 42},  {"1 2", 1},     {"-", 0},       {"2147483647", 2147483647},
        {"99999999999", 2147483647},       {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListTextId(QString::fromUtf8(c.field)), c.value) << c.field;
}

TEST(ListText, DictionariesFillNamesAndServerOrder)
{
    // The two-field form cuts a record at its first separator, so 5|Alpha|A|B has the name
    // Alpha|A|B; the three-field form cuts twice and gives Alpha and A|B. Without a third field
    // the second name repeats the name. A malformed record gives 0, but the records before it stay
    // in the maps.
    struct Case {
        const char* text;
        int result;
        IdNameMap names;       // two-field form
        IdNameMap names3;      // three-field form: name
        IdNameMap second3;     // three-field form: second name
        IdOrderMap order;
    } cases[] = {
        {"5|Alpha#7|Beta", 1, {{5, "Alpha"}, {7, "Beta"}}, {{5, "Alpha"}, {7, "Beta"}}, {{5, "Alpha"}, {7, "Beta"}},
         {{0, 5}, {1, 7}}},
        {"5|Alpha|A", 1, {{5, ListTextOf("Alpha|A")}}, {{5, "Alpha"}}, {{5, "A"}}, {{0, 5}}},
        {"5|Alpha|A|B", 1, {{5, ListTextOf("Alpha|A|B")}}, {{5, "Alpha"}}, {{5, ListTextOf("A|B")}}, {{0, 5}}},
        // A trailing record separator ends the list harmlessly.
        {"5|Alpha#", 1, {{5, "Alpha"}}, {{5, "Alpha"}}, {{5, "Alpha"}}, {{0, 5}}},
        {"", 1, {}, {}, {}, {}},
        // Empty fields are kept.
        {"5|#6||x", 1, {{5, ""}, {6, ListTextOf("|x")}}, {{5, ""}, {6, ""}}, {{5, ""}, {6, "x"}}, {{0, 5}, {1, 6}}},
        {"abc|Zero", 1, {{0, "Zero"}}, {{0, "Zero"}}, {{0, "Zero"}}, {{0, 0}}},
        // The later of two records with one identifier replaces the name; both keep their place.
        {"5|A#5|B", 1, {{5, "B"}}, {{5, "B"}}, {{5, "B"}}, {{0, 5}, {1, 5}}},
        // Malformed: a record without a field separator stops the reading with an error.
        {"5|Alpha#broken#7|Beta", 0, {{5, "Alpha"}}, {{5, "Alpha"}}, {{5, "Alpha"}}, {{0, 5}}},
        {"5|Alpha##7|Beta", 0, {{5, "Alpha"}}, {{5, "Alpha"}}, {{5, "Alpha"}}, {{0, 5}}},
        {"5|Alpha#7", 0, {{5, "Alpha"}}, {{5, "Alpha"}}, {{5, "Alpha"}}, {{0, 5}}},
        {"#5|Alpha", 0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IdNameMap names, names3, second3;
        IdOrderMap order, order3;
        EXPECT_EQ(ParseDictionary2(names, order, ListTextOf(c.text)), c.result);
        EXPECT_EQ(ParseDictionary3(names3, second3, order3, ListTextOf(c.text)), c.result);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(names3, c.names3);
        EXPECT_EQ(second3, c.second3);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(order3, c.order);
    }
}

TEST(ListText, ListToMapCountsTheRecordsTaken)
{
    // The result is the expected count minus the records added. An identifier already in the map
    // keeps its old name and is not counted: three expected, 7 and 8 added, gives 1. Where a
    // malformed text would come out at 0 the result is -1, and without a map it is 0.
    struct Case {
        const char* text;
        int expected;
        bool withMap;
        int result;
        IdNameMap after;  // the map held {5: "Old"} before
    } cases[] = {
        {"5|Alpha#7|Beta#8|Gamma", 3, true, 1, {{5, "Old"}, {7, "Beta"}, {8, "Gamma"}}},
        {"5|Alpha#7|Beta#8|Gamma", 3, false, 0, {{5, "Old"}}},
        {"7|Beta#8|Gamma", 2, true, 0, {{5, "Old"}, {7, "Beta"}, {8, "Gamma"}}},
        {"", 0, true, 0, {{5, "Old"}}},
        // Malformed texts never look complete.
        {"7|Beta#junk", 2, true, 1, {{5, "Old"}, {7, "Beta"}}},
        {"7|Beta#junk", 1, true, -1, {{5, "Old"}, {7, "Beta"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IdNameMap map{{5, "Old"}};
        EXPECT_EQ(ParseListToMap(ListTextOf(c.text), c.expected, c.withMap ? &map : nullptr), c.result);
        EXPECT_EQ(map, c.after);
    }
}

TEST(ListText, BufferViewStopsAtItsSizeOrTerminator)
{
    // Seven units are 14 bytes; with 8 bytes recorded the view ends after four units, at Al. The
    // literals are split after \x1F because a hex escape would take the A that follows as another
    // digit.
    struct Case {
        const char16_t* units;
        int32_t bytes;  // the size the buffer records
        const char16_t* seen;
    } cases[] = {
        {u"5\x1F" u"Alpha", 14, u"5\x1F" u"Alpha"},  // no terminator: bounded by the size
        {u"5\x1F" u"Alpha", 8, u"5\x1F" u"Al"},
        {u"5\x1F" u"A\0lpha", 14, u"5\x1F" u"A"},
        {u"", 0, u""},
    };
    for (const Case& c : cases) {
        CDynBuff buffer;
        ASSERT_TRUE(buffer.Alloc(c.bytes));
        if (c.bytes)
            std::memcpy(buffer.GetBytes(), c.units, static_cast<size_t>(c.bytes));
        EXPECT_EQ(ListTextView(buffer).toString(), QString::fromUtf16(c.seen));
    }
    CDynBuff empty;
    EXPECT_TRUE(ListTextView(empty).isEmpty());
}

TEST(ListText, TextOutputWithoutASizeReadsToItsTerminatorWithinTheBlock)
{
    // A wide-text output of a remote call: a zero-filled block of 4 * n + 2
    // bytes for n bytes on the wire, the text at its start, and no size.
    struct Case {
        const char16_t* units;
        size_t block;  // bytes allocated
        const char16_t* seen;
    } cases[] = {
        {u"5\x1F" u"Alpha\x1E" u"7\x1F" u"Beta", 4 * 13 + 2, u"5\x1F" u"Alpha\x1E" u"7\x1F" u"Beta"},
        {u"5\x1F" u"A\0lpha", 4 * 8 + 2, u"5\x1F" u"A"},
        {u"5\x1F" u"Alpha", 15, u"5\x1F" u"Alpha"},  // full block, no terminator: the block ends it
        {u"", 2, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.seen).toStdString());
        CDynBuff buffer;
        auto* block = static_cast<char16_t*>(kyp_rel_new_mem(c.block));
        ASSERT_NE(block, nullptr);
        // Limits the copy to whole units within the block: in the 15-byte case min(15, 7 * 2 + 2)
        // is 15, and clearing the low bit leaves 14, so no terminator is copied.
        std::memcpy(block, c.units, std::min(c.block, std::char_traits<char16_t>::length(c.units) * 2 + 2) & ~size_t{1});
        *buffer.GetDataRef() = block;
        // Storing the pointer directly records no size, which makes ListTextView rely on the
        // block's own size instead.
        ASSERT_EQ(buffer.GetSize(), 0);
        EXPECT_EQ(ListTextView(buffer).toString(), QString::fromUtf16(c.seen));
    }

    // A dictionary read from such a buffer.
    CDynBuff buffer;
    const char16_t text[] = u"3\x1F" u"Wydany\x1E" u"4\x1F" u"Zawieszony\x1E";
    auto* block = static_cast<char16_t*>(kyp_rel_new_mem(4 * std::size(text) + 2));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, text, sizeof text);
    *buffer.GetDataRef() = block;
    IdNameMap names;
    IdOrderMap order;
    EXPECT_EQ(ParseDictionary2(names, order, ListTextView(buffer)), 1);
    EXPECT_EQ(names, (IdNameMap{{3, QStringLiteral("Wydany")}, {4, QStringLiteral("Zawieszony")}}));
    EXPECT_EQ(order, (IdOrderMap{{0, 3}, {1, 4}}));
    QString tabs;
    // Only the field separators become tabs; the record separators stay.
    EXPECT_EQ(FieldsToTabs(tabs, buffer), QStringLiteral("3\tWydany\x1E" "4\tZawieszony\x1E"));
}
