// Owning pointers for C objects released by a free function.
#pragma once

#include <memory>

namespace platform_base {

template <auto Free>
struct FreeWith {
    template <class T>
    void operator()(T* p) const { Free(p); }
};

// std::unique_ptr that releases its object with Free.
template <class T, auto Free>
using Unique = std::unique_ptr<T, FreeWith<Free>>;

} // namespace platform_base
