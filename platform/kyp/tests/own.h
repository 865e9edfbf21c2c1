// Buffers in tests: holders and their bytes.
#pragma once

#include "kyp/buffer.h"
#include "testpki/testkit.h"

#include <vector>

namespace kyptest {

using testpki::Own;

using Buffer = Own<buffer_t, buffer_free>;

inline std::vector<unsigned char> BytesOf(const buffer_t* buf)
{
    return {buffer_data(buf), buffer_data(buf) + buffer_size(buf)};
}

// A new buffer holding the bytes.
inline buffer_t* BufferOf(const std::vector<unsigned char>& bytes)
{
    return buffer_new_mem(bytes.data(), bytes.size());
}

} // namespace kyptest
