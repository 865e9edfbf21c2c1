#include "ulv/ulv.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* value;
    int rc;
};

void Check(int (*verify)(const char*), std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(verify(c.value), c.rc) << c.value;
    EXPECT_EQ(verify(nullptr), ULV_ERR_ARG);
}

// Check digits worked out by hand: digits times 1 3 7 9 1 3 7 9 1 3, then 10 minus the sum mod 10.
TEST(UlvPesel, Numbers)
{
    Check(ulv_verify_pesel, {
        {"44051401359", ULV_OK},        // 1944-05-14
        {"99123104571", ULV_OK},        // 1999-12-31
        {"00123100009", ULV_OK},        // 1900-12-31
        {"00810100002", ULV_OK},        // month 81: 1800-01-01
        {"02810101236", ULV_OK},        // 1802-01-01
        {"80922901553", ULV_OK},        // month 92: 1880-12-29
        {"00222909817", ULV_OK},        // month 22: 2000-02-29, a leap year
        {"04222900007", ULV_OK},        // 2004-02-29
        {"00323101358", ULV_OK},        // month 32: 2000-12-31
        {"04022901781", ULV_OK},        // 1904-02-29
        {"24410100006", ULV_OK},        // month 41: 2124-01-01
        {"20522900464", ULV_OK},        // month 52: 2120-12-29
        {"99723100094", ULV_OK},        // month 72: 2299-12-31
        {"00022800006", ULV_OK},        // 1900-02-28
        {"00022912343", ULV_ERR_DATE},  // 1900-02-29: 1900 is no leap year
        {"81822901519", ULV_ERR_DATE},  // 1881-02-29
        {"00422900005", ULV_ERR_DATE},  // 2100-02-29
        {"00622911128", ULV_ERR_DATE},  // 2200-02-29
        {"99023000003", ULV_ERR_DATE},  // February 30
        {"99043100002", ULV_ERR_DATE},  // April 31
        {"99043000005", ULV_OK},        // April 30
        {"99010000005", ULV_ERR_DATE},  // day 0
        {"99000100001", ULV_ERR_DATE},  // month 0
        {"99130100007", ULV_ERR_DATE},  // month 13
        {"99330100003", ULV_ERR_DATE},  // month 33
        {"99800100005", ULV_ERR_DATE},  // month 80
        {"99930100001", ULV_ERR_DATE},  // month 93
        {"44051401358", ULV_ERR_CHECKSUM},
        {"44051401369", ULV_ERR_CHECKSUM},
        {"4405140135", ULV_ERR_LENGTH},
        {"440514013590", ULV_ERR_LENGTH},
        {"", ULV_ERR_LENGTH},
        {"4405140135X", ULV_ERR_DIGIT},
        {" 4405140135", ULV_ERR_DIGIT},
        {"4405140135\xB9", ULV_ERR_DIGIT},
    });
}

// Digits times 6 5 7 2 3 4 5 6 7, the sum mod 11 is the last digit; 10 is never issued.
TEST(UlvNip, Numbers)
{
    Check(ulv_verify_nip, {
        {"1234563218", ULV_OK},
        {"5260250274", ULV_OK},
        {"7790000008", ULV_OK},
        {"1060000903", ULV_OK},
        {"1234563219", ULV_ERR_CHECKSUM},
        {"1000000160", ULV_ERR_CHECKSUM}, // remainder 10
        {"1000000169", ULV_ERR_CHECKSUM},
        {"2134563218", ULV_ERR_CHECKSUM}, // two digits swapped
        {"123456321", ULV_ERR_LENGTH},
        {"12345632180", ULV_ERR_LENGTH},
        {"123-456-32-18", ULV_ERR_LENGTH},
        {"123-563218", ULV_ERR_DIGIT},
        {"PL12345632", ULV_ERR_DIGIT},
    });
}

// 9 digits: 8 9 2 3 4 5 6 7; 14 digits: 2 4 8 5 0 9 7 3 6 1 2 4 8; sum mod 11, 10 counts as 0.
TEST(UlvRegon, Numbers)
{
    Check(ulv_verify_regon, {
        {"123456785", ULV_OK},
        {"732096588", ULV_OK},
        {"630251020", ULV_OK},
        {"100000050", ULV_OK},       // remainder 10
        {"000000000", ULV_OK},
        {"12345678512347", ULV_OK},
        {"12345678599995", ULV_OK},
        {"12345678500010", ULV_OK},  // remainder 10
        {"123456786", ULV_ERR_CHECKSUM},
        {"100000051", ULV_ERR_CHECKSUM},
        {"12345678512348", ULV_ERR_CHECKSUM},
        {"12345678600015", ULV_ERR_CHECKSUM}, // its own check digit holds, its first nine do not
        {"12345678", ULV_ERR_LENGTH},
        {"1234567850", ULV_ERR_LENGTH},
        {"1234567851234", ULV_ERR_LENGTH},
        {"123456785123470", ULV_ERR_LENGTH},
        {"12345678O", ULV_ERR_DIGIT},
        {"1234567851234a", ULV_ERR_DIGIT},
    });
}

} // namespace
