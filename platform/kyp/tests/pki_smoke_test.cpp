/*
 * Checks that the shared test PKI names a non-empty folder.
 */
#include "testpki/testpki.h"
#include <gtest/gtest.h>
TEST(Smoke, Shared) { EXPECT_FALSE(testpki::Shared().dir.empty()); }
