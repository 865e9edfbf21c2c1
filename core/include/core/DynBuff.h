// A block of bytes in kyp memory, owned by the buffer and released with
// kyp_rel_free when the buffer is emptied, refilled or destroyed.
//
// A call that allocates into the buffer gets the address of its data
// pointer (GetDataRef) while the buffer is empty; the caller then records
// the byte count with SetSizeIfUnset. Size -1 means no size is known yet;
// a text output is never given one, so its readers go by the allocation.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class CDynBuff {
public:
    CDynBuff() = default;
    CDynBuff(CDynBuff&& other) noexcept : m_data(other.m_data), m_size(other.m_size)
    {
        other.m_data = nullptr;
        other.m_size = -1;
    }
    CDynBuff& operator=(CDynBuff&& other) noexcept;
    CDynBuff(const CDynBuff&) = delete;
    CDynBuff& operator=(const CDynBuff&) = delete;
    virtual ~CDynBuff() { Free(); }

    // Releases the block; the buffer is empty with size -1.
    void Free();
    // The address of the data pointer, for a call that allocates the block.
    void** GetDataRef() { return &m_data; }
    void** GetDataAddress() { return &m_data; }
    // Stores the size only while it is still -1.
    void SetSizeIfUnset(int32_t size)
    {
        if (m_size == -1)
            m_size = size;
    }

    const char16_t* GetData() const { return static_cast<const char16_t*>(m_data); }
    const char16_t* GetString() const { return static_cast<const char16_t*>(m_data); }
    const char* GetCharData() const { return static_cast<const char*>(m_data); }
    const int32_t* GetIntData() const { return static_cast<const int32_t*>(m_data); }
    uint8_t* GetBytes() { return static_cast<uint8_t*>(m_data); }
    const uint8_t* GetBytes() const { return static_cast<const uint8_t*>(m_data); }
    // The size when data is held and its size is known, else 0.
    int32_t GetSize() const { return m_data && m_size > 0 ? m_size : 0; }
    // True once a size was recorded (Alloc, LoadFile, SetSizeIfUnset).
    bool IsSizeSet() const { return m_size != -1; }
    // The bytes that may be read: the size when it is set, else the whole
    // block as the allocator handed it out (0 without data).
    size_t GetReadableSize() const;

    // A new block of the size (out of memory is reported and leaves the buffer empty).
    bool Alloc(int32_t size);
    // Hands the block to the caller, who releases it with kyp_rel_free; the buffer is empty.
    void* Detach();
    // The whole file; false (and an empty buffer) when it cannot be read in full.
    bool LoadFile(const QString& path);
    // Writes the bytes; false when not all were written, and false without
    // touching the file while data is held but its size is unknown (the
    // buffer cannot tell a wide text from an 8-bit one).
    bool SaveFile(const QString& path) const;

private:
    void* m_data = nullptr;
    int32_t m_size = -1;
};
