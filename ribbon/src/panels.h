// Panel builders: each appends one whole panel (header, data, CR) to the
// command bytes.
#pragma once

#include "card.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <string_view>
#include <vector>

namespace tintra {

// Bytes that resize() leaves unset: every panel writes all it adds.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Bytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

// One bit a dot, most significant bit first, 81 bytes a line.
using DotPanel = std::vector<std::uint8_t>;

void Append(Bytes& out, std::string_view text);

// Colour panel of the top `bits` bits (5, 6 or 7) of each plane byte.
void AppendColourPanel(Bytes& out, char letter, int bits, const std::uint8_t* plane);
void AppendCompressedColourPanel(Bytes& out, char letter, int bits, const std::uint8_t* plane);

void AppendDotPanel(Bytes& out, char letter, const DotPanel& dots);
void AppendCompressedDotPanel(Bytes& out, char letter, const DotPanel& dots);

// Dots set where the plane byte is non-zero.
DotPanel DotsOf(const std::uint8_t* plane);
// Black dots from the grey plane: 0 threshold, 1 error diffusion, 2 ordered dither.
DotPanel BlackByMethod(const std::uint8_t* grey, int method);
// Every dot set, or with dots 440 to 579 of every line left clear.
DotPanel Overlay(bool windowed);

} // namespace tintra
