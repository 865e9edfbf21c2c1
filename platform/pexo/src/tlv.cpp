/*
 * Splits a buffer into tag-length-value elements, appends such elements, and checks and copies
 * short reference texts. ParseAll calls ParseOne until the buffer is used up and fails at the
 * first malformed element. The results point into the caller's buffer, which must outlive them,
 * and nested content needs a ParseAll of its own.
 */
#include "cv_internal.h"

#include "kyp/errors.h"

#include <cctype>
#include <cstring>

namespace pexo {

namespace {

// One TLV at the start of [p, end); the bytes it takes, 0 when malformed.
size_t ParseOne(const unsigned char* p, const unsigned char* end, Tlv& out)
{
    const unsigned char* q = p;
    if (q >= end)
        return 0;
    unsigned tag = *q++;
    // Low five bits all set mean that more tag bytes follow: 7F 21 is read as 0x7F21, while 42 is
    // complete.
    if ((tag & 0x1F) == 0x1F) {
        // Subsequent tag bytes: bit 8 set on all but the last; three in all at most.
        for (int n = 1;; ++n) {
            if (q >= end || n > 2)
                return 0;
            tag = (tag << 8) | *q;
            if (!(*q++ & 0x80))
                break;
        }
    }
    if (q >= end)
        return 0;
    size_t len = *q++;
    if (len & 0x80) {
        // 82 01 2C means two length bytes, so 300. Zero count is the indefinite form.
        const size_t n = len & 0x7F;
        if (n == 0 || n > 3 || static_cast<size_t>(end - q) < n)
            return 0;
        len = 0;
        for (size_t i = 0; i < n; ++i)
            len = (len << 8) | *q++;
        if (len < 0x80)
            return 0; // not the shortest form
    }
    // Compares with the bytes left, so no pointer past end is formed.
    if (static_cast<size_t>(end - q) < len)
        return 0;
    out = {tag, q, len};
    return static_cast<size_t>(q + len - p);
}

} // namespace

bool ParseAll(const unsigned char* data, size_t len, std::vector<Tlv>& out)
{
    out.clear();
    // Null is refused even with len 0, while a non-null empty range succeeds with no elements.
    if (!data)
        return false;
    const unsigned char* end = data + len;
    for (const unsigned char* p = data; p < end;) {
        Tlv t;
        const size_t used = ParseOne(p, end, t);
        if (!used)
            return false;
        out.push_back(t);
        p += used;
    }
    return true;
}

void Put(Bytes& out, unsigned tag, const unsigned char* value, size_t len)
{
    if (tag > 0xFFFF)
        out.push_back(static_cast<unsigned char>(tag >> 16));
    if (tag > 0xFF)
        out.push_back(static_cast<unsigned char>(tag >> 8));
    out.push_back(static_cast<unsigned char>(tag));
    if (len < 0x80) {
        out.push_back(static_cast<unsigned char>(len));
    } else {
        // Collected lowest byte first and written in reverse: 300 becomes 82 01 2C. Four digits
        // hold lengths below 2^32.
        unsigned char digits[4];
        int n = 0;
        for (size_t v = len; v; v >>= 8)
            digits[n++] = static_cast<unsigned char>(v);
        out.push_back(static_cast<unsigned char>(0x80 | n));
        while (n)
            out.push_back(digits[--n]);
    }
    out.insert(out.end(), value, value + len);
}

bool IsReference(const char* text)
{
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    if (n == 0 || n > 16)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i])) && !std::strchr(" '()+,-./:=?", text[i]))
            return false;
    return true;
}

int CopyText(const std::string& text, char* out, uint32_t size, uint32_t* len)
{
    // Set before the size check, so a caller with too small a buffer learns the length, which
    // excludes the terminator.
    if (len)
        *len = static_cast<uint32_t>(text.size());
    if (!out || text.size() + 1 > size)
        return KYP_ERR_BUFFER_SMALL;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return KYP_OK;
}

} // namespace pexo
