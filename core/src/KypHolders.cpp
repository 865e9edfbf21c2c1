/*
 * Holds library buffers, library-allocated strings, a file name to delete and an open file, and
 * gives each back in its destructor. Strings are freed by the library that allocated them: CUaChar
 * uses the ua functions, CKypChar and CKypTChar the kyp ones, so a pointer must not move between
 * the two families.
 */
#include "core/KypHolders.h"

#include "core/RovException.h"

#include "kyp/mem.h"
#include "morva/ua_codec.h"
#include "morva/ua_mem.h"
#include "resources/string_ids.h"

#include <QFile>

#include <cstring>

namespace {
constexpr uint32_t kNewRequestText = IDS_CREATING_REQUEST;
}

Cbuffer::~Cbuffer()
{
    // The type table has no free function for buffers, so the handle has to be freed here, while
    // this class's part of the object still exists.
    Cbuffer::Release();
}

void Cbuffer::Hook(int)
{
    kypwrap::ShowStatus(kNewRequestText);
}

void Cbuffer::Create()
{
    Hook(kKypHookCreate);
    *GetHandleRef() = buffer_new();
    if (!IsSet())
        ThrowMemoryException();
}

void Cbuffer::Release()
{
    // A handle that belongs to someone else is neither freed nor cleared.
    if (IsNotOwned())
        return;
    Hook(kKypHookRelease);
    buffer_free(GetHandleRef());
}

void Cbuffer::CreateWithStatus(uint32_t textId)
{
    kypwrap::ShowStatus(textId);
    Create();
}

void Cbuffer::NewDefault()
{
    NewSize(4096);
}

// The old buffer is gone even when the file cannot be loaded. Failure is returned as false here,
// whereas NewSize throws.
bool Cbuffer::NewFromFile(const QString& path)
{
    Release();
    *GetHandleRef() = buffer_new_file(QFile::encodeName(path).constData());
    return IsSet();
}

bool Cbuffer::NewSize(size_t size)
{
    Hook(kKypHookCreate);
    Release();
    *GetHandleRef() = buffer_new_size(size);
    if (!IsSet())
        ThrowMemoryException();
    return true;
}

unsigned char* Cbuffer::Data() const
{
    return buffer_data(GetHandle());
}

size_t Cbuffer::Size() const
{
    return buffer_size(GetHandle());
}

void Cbuffer::Clear()
{
    if (IsSet())
        buffer_clear(GetHandle());
}

int Cbuffer::CharAt(size_t index) const
{
    return buffer_char_at(GetHandle(), index);
}

void CUAbuffer::Clear()
{
    if (IsSet())
        ua_buffer_clear(GetHandle());
}

char* CUAbuffer::Data() const
{
    return ua_buffer_data(GetHandle());
}

long CUAbuffer::Size() const
{
    return IsSet() ? ua_buffer_size(GetHandle()) : 0;
}

CUaChar::~CUaChar()
{
    ua_rel_free(m_text);
}

void CUaChar::Free()
{
    ua_rel_free(m_text);
    m_text = nullptr;
}

void CUaChar::Alloc(size_t size)
{
    Free();
    m_text = static_cast<char*>(ua_rel_new_mem(size));
}

CUaChar& CUaChar::Set(char* text)
{
    m_text = text;
    return *this;
}

CKypChar::~CKypChar()
{
    kyp_rel_free(m_text);
}

void CKypChar::Free()
{
    kyp_rel_free(m_text);
    m_text = nullptr;
}

CKypChar& CKypChar::Attach(char* text)
{
    Free();
    m_text = text;
    return *this;
}

// Does not return null: a missing text, or an index at or past the terminator, gives the address
// of the empty member instead.
const char* CKypChar::CharPtr(size_t index) const
{
    if (m_text && index < std::strlen(m_text))
        return m_text + index;
    return &m_empty;
}

bool CKypChar::FromBinHex(const void* data, long length)
{
    Free();
    if (!data || length <= 0)
        return false;
    // For 20 bytes this allocates 45: two for the prefix, 40 for the digits, one for the
    // terminator and two spare. The encoder writes behind the prefix and is told it has 41.
    m_text = static_cast<char*>(kyp_rel_new_mem(static_cast<size_t>(2 * length + 5)));
    if (!m_text)
        return false;
    m_text[0] = '0';
    m_text[1] = 'x';
    return ua_binhex_encode(data, length, m_text + 2, 2 * length + 1) == 0;
}

// The data must not lie in the text already held, because that is freed first. A return of 0 can
// mean null data, a failed allocation or a length of 0.
uint32_t CKypChar::CopyBytes(const void* data, uint32_t length)
{
    Free();
    if (!data)
        return 0;
    m_text = static_cast<char*>(kyp_rel_new_mem(size_t{length} + 1));
    if (!m_text)
        return 0;
    std::memcpy(m_text, data, length);
    return length;
}

CKypTChar::~CKypTChar()
{
    kyp_rel_free(m_text);
}

void CKypTChar::Free()
{
    kyp_rel_free(m_text);
    m_text = nullptr;
}

Cunlink::~Cunlink()
{
    // An empty name means that there is no file to delete.
    if (m_name[0])
        std::remove(m_name);
    m_name[0] = 0;
}

CFilePtr::~CFilePtr()
{
    if (m_file)
        std::fclose(m_file);
}
