/*
 * Checks the text form of GUIDs, the version and variant bits of new ones, and that 1000 calls
 * give no repeats.
 */
#include "win/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace win;

TEST(Guid, TextHasTheRpcFormWithVersionAndVariantBits)
{
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    std::u16string text = UuidToString(g);
    ASSERT_EQ(text.size(), 36u);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(c, u'-') << i;
        else
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) << i;
    }
    // Index 14 is the top digit of Data3. Index 19 is the top digit of Data4, whose bits 10xx
    // allow only 8, 9, a or b.
    EXPECT_EQ(text[14], u'4');
    EXPECT_NE(std::u16string(u"89ab").find(text[19]), std::u16string::npos);
    EXPECT_EQ(CoCreateGuid(nullptr), E_FAIL);
}

TEST(Guid, FieldsAreWrittenInTheirOrder)
{
    GUID g{0x01234567, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    EXPECT_EQ(UuidToString(g), u"01234567-89ab-cdef-0123-456789abcdef");
}

TEST(Guid, EveryCallGivesANewOne)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 1000; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The second member is false if the text was already in the set.
        EXPECT_TRUE(seen.insert(UuidToString(g)).second);
    }
}
