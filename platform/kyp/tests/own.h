// Owning holders of library objects in tests, and the bytes of buffers.
#pragma once

#include "kyp/buffer.h"

#include <vector>

namespace kyptest {

// Holds one library object and frees it with its x_free function.
template <class T, auto Free>
struct Own {
    T* p = nullptr;
    Own() = default;
    explicit Own(T* held) : p(held) {}
    ~Own() { Free(&p); }
    Own(Own&& other) noexcept : p(other.release()) {}
    Own(const Own&) = delete;
    Own& operator=(const Own&) = delete;
    T** operator&() { return &p; }
    operator T*() const { return p; }
    // Gives the object up (after a call took it over).
    T* release()
    {
        T* q = p;
        p = nullptr;
        return q;
    }
};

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
