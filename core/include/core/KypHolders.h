// Holders of library buffers, XML documents, library texts, temporary files
// and open streams: each owns one resource and frees it with its holder.
#pragma once

#include "core/KypDynCreate.h"

#include "kyp/buffer.h"
#include "morva/ua_buffer.h"
#include "morva/ua_xpath.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A byte buffer of kyp. The library's buffer functions return the new
// buffer, so the wrapper creates and frees it itself; every Hook action
// shows "Trwa tworzenie nowego wniosku".
class Cbuffer : public KypDynCreateTemplate<kKypBuffer, buffer_t> {
public:
    ~Cbuffer() override;
    void Create() override;
    void Release() override;
    void Hook(int action) override;

    // Shows the text of the number first (0: none), then Create.
    void CreateWithStatus(uint32_t textId);
    // A new buffer with room for 4096 bytes in place of the held one.
    void NewDefault();
    // A new buffer holding the whole file; false when it cannot be read.
    bool NewFromFile(const QString& path);
    // A new buffer with room for size bytes in place of the held one.
    bool NewSize(size_t size);
    unsigned char* Data() const;
    size_t Size() const;
    void Clear();
    // The byte at the index, -1 past the end.
    int CharAt(size_t index) const;
};

// A byte buffer of morva; its object comes from ua_buffer_new_fl or
// ua_buffer_new_mem_fl into GetHandleRef.
class CUAbuffer : public KypDynCreateTemplate<kKypUaBuffer, ua_buffer_t> {
public:
    void Clear();
    char* Data() const;
    // 0 when nothing is held.
    long Size() const;
};

// A parsed XML document of morva, read with ua_xpath_new_mem_fl into GetHandleRef.
class CUAxpath : public KypDynCreateTemplate<kKypUaXpath, ua_xpath_t> {};

// A text of morva's allocator.
class CUaChar {
public:
    CUaChar() = default;
    ~CUaChar();
    CUaChar(const CUaChar&) = delete;
    CUaChar& operator=(const CUaChar&) = delete;

    void Free();
    // A new zeroed block of the size in place of the held text.
    void Alloc(size_t size);
    // Takes the text over; a text held before is not freed.
    CUaChar& Set(char* text);
    char* Get() const { return m_text; }
    char** GetAddress() { return &m_text; }
    bool HasText() const { return m_text != nullptr; }

private:
    char* m_text = nullptr;
    uint32_t m_word = 0;
};

// A text of kyp's allocator.
class CKypChar {
public:
    CKypChar() = default;
    ~CKypChar();
    CKypChar(const CKypChar&) = delete;
    CKypChar& operator=(const CKypChar&) = delete;

    void Free();
    // Frees the held text, then owns the given one.
    CKypChar& Attach(char* text);
    // The address of the character at the index, or the empty text when no
    // text is held or the index is not below its length.
    const char* CharPtr(size_t index) const;
    // "0x" and the hexadecimal digits of the bytes; false for no bytes or
    // when the text cannot be made.
    bool FromBinHex(const void* data, long length);
    // A zero-terminated copy of the bytes; their number, 0 when there are
    // none or the copy cannot be made.
    uint32_t CopyBytes(const void* data, uint32_t length);
    char* Get() const { return m_text; }
    char** GetAddress() { return &m_text; }
    bool operator==(const char* other) const { return m_text == other; }

private:
    char* m_text = nullptr;
    char m_empty = 0;
};

// A wide text of kyp's allocator.
class CKypTChar {
public:
    CKypTChar() = default;
    ~CKypTChar();
    CKypTChar(const CKypTChar&) = delete;
    CKypTChar& operator=(const CKypTChar&) = delete;

    void Free();
    char16_t* Get() const { return m_text; }
    char16_t** GetAddress() { return &m_text; }
    bool operator!=(const char16_t* other) const { return m_text != other; }

private:
    char16_t* m_text = nullptr;
    uint32_t m_word = 0;
};

// A temporary file, deleted with its holder. The owner writes its path into
// the name buffer.
class Cunlink {
public:
    Cunlink() = default;
    ~Cunlink();
    Cunlink(const Cunlink&) = delete;
    Cunlink& operator=(const Cunlink&) = delete;

    char* GetName() { return m_name; }
    static constexpr size_t GetSize() { return sizeof m_name; }

private:
    char m_name[260] = {};
};

// An open stream, closed with its holder.
class CFilePtr {
public:
    CFilePtr() = default;
    ~CFilePtr();
    CFilePtr(const CFilePtr&) = delete;
    CFilePtr& operator=(const CFilePtr&) = delete;

    FILE** GetAddress() { return &m_file; }
    FILE* Get() const { return m_file; }

private:
    FILE* m_file = nullptr;
};
