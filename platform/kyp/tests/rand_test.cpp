/*
 * Checks which argument combinations the seeding and drawing calls of the random generator accept,
 * and that a draw differs from the one before and fills just the range it was given.
 */
#include "kyp/errors.h"
#include "kyp/rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

TEST(KypRand, InitAcceptsNoSeedOrASeed)
{
    EXPECT_EQ(rand_init(nullptr, 0, 0), KYP_OK);
    const unsigned char seed[] = "terminal tick count";
    EXPECT_EQ(rand_init(seed, sizeof seed, 0), KYP_OK);
    EXPECT_EQ(rand_init(nullptr, 4, 0), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(rand_init(nullptr, 0, 1), KYP_ERR_INVALID_ARG);
}

TEST(KypRand, DrawsDifferAndKeepToTheirLength)
{
    std::array<unsigned char, 48> a{}, b{};
    a.fill(0xA5);
    b.fill(0xA5);
    ASSERT_EQ(rand_bytes(a.data() + 8, 32), KYP_OK);
    ASSERT_EQ(rand_bytes(b.data() + 8, 32), KYP_OK);
    EXPECT_FALSE(std::equal(a.begin() + 8, a.begin() + 40, b.begin() + 8));
    // The draw covers bytes 8 to 39 of 48, so the eight bytes on either side must still hold 0xA5.
    for (auto* buf : {&a, &b}) {
        EXPECT_TRUE(std::all_of(buf->begin(), buf->begin() + 8, [](unsigned char c) { return c == 0xA5; }));
        EXPECT_TRUE(std::all_of(buf->begin() + 40, buf->end(), [](unsigned char c) { return c == 0xA5; }));
    }
    EXPECT_EQ(rand_bytes(nullptr, 0), KYP_OK);
    EXPECT_EQ(rand_bytes(nullptr, 1), KYP_ERR_INVALID_ARG);
}

} // namespace
