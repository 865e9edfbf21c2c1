#include "ulv/ulv.h"

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <span>

namespace {

constexpr size_t kMaxDigits = 14;

struct Digits {
    int d[kMaxDigits] = {};
    size_t count = 0;
};

// The value must be one of the allowed lengths and all digits.
int ReadDigits(const char* value, std::initializer_list<size_t> lengths, Digits& out)
{
    if (!value)
        return ULV_ERR_ARG;
    size_t n = std::strlen(value);
    bool length_ok = false;
    for (size_t len : lengths)
        length_ok |= n == len;
    if (!length_ok)
        return ULV_ERR_LENGTH;
    for (size_t i = 0; i < n; ++i) {
        if (value[i] < '0' || value[i] > '9')
            return ULV_ERR_DIGIT;
        out.d[i] = value[i] - '0';
    }
    out.count = n;
    return ULV_OK;
}

int WeightedSum(const int* digits, std::span<const int> weights)
{
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += digits[i] * weights[i];
    return sum;
}

// Check digit of the mod-11 schemes in which a remainder of 10 stands for 0.
int Mod11Zero(const int* digits, std::span<const int> weights)
{
    int r = WeightedSum(digits, weights) % 11;
    return r == 10 ? 0 : r;
}

constexpr int kPeselWeights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
constexpr int kNipWeights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
constexpr int kRegon9Weights[] = {8, 9, 2, 3, 4, 5, 6, 7};
constexpr int kRegon14Weights[] = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};

// The month field carries the century: +80 for the 1800s, +0 for the 1900s,
// +20, +40 and +60 for the three centuries after.
bool PeselDateExists(const int* d)
{
    int yy = d[0] * 10 + d[1], mm = d[2] * 10 + d[3], dd = d[4] * 10 + d[5];
    struct Century {
        int offset, year;
    };
    constexpr Century kCenturies[] = {{80, 1800}, {0, 1900}, {20, 2000}, {40, 2100}, {60, 2200}};
    for (const Century& c : kCenturies) {
        int m = mm - c.offset;
        if (m >= 1 && m <= 12) {
            using namespace std::chrono;
            return year_month_day(year(c.year + yy), month(static_cast<unsigned>(m)),
                                  day(static_cast<unsigned>(dd)))
                .ok();
        }
    }
    return false;
}

} // namespace

extern "C" int ulv_verify_pesel(const char* value)
{
    Digits v;
    if (int rc = ReadDigits(value, {11}, v))
        return rc;
    if ((10 - WeightedSum(v.d, kPeselWeights) % 10) % 10 != v.d[10])
        return ULV_ERR_CHECKSUM;
    return PeselDateExists(v.d) ? ULV_OK : ULV_ERR_DATE;
}

extern "C" int ulv_verify_nip(const char* value)
{
    Digits v;
    if (int rc = ReadDigits(value, {10}, v))
        return rc;
    // A remainder of 10 is never issued.
    int r = WeightedSum(v.d, kNipWeights) % 11;
    return r == v.d[9] ? ULV_OK : ULV_ERR_CHECKSUM;
}

extern "C" int ulv_verify_regon(const char* value)
{
    Digits v;
    if (int rc = ReadDigits(value, {9, 14}, v))
        return rc;
    // A 14-digit number is a local unit of the 9-digit number it begins with.
    if (Mod11Zero(v.d, kRegon9Weights) != v.d[8])
        return ULV_ERR_CHECKSUM;
    if (v.count == 14 && Mod11Zero(v.d, kRegon14Weights) != v.d[13])
        return ULV_ERR_CHECKSUM;
    return ULV_OK;
}
