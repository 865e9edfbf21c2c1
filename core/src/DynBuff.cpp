/*
 * Holds one block from the kyp allocator together with its size, and moves it to and from files.
 * Alloc, LoadFile and move assignment release the old block first, while Detach hands the block to
 * the caller, who must then free it. A size of -1 goes with an empty buffer or with a block whose
 * size is not recorded.
 */
#include "core/DynBuff.h"

#include "core/RovException.h"

#include "kyp/mem.h"

#include <QFile>

CDynBuff& CDynBuff::operator=(CDynBuff&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = -1;
    }
    return *this;
}

void CDynBuff::Free()
{
    kyp_rel_free(m_data);
    m_data = nullptr;
    m_size = -1;
}

bool CDynBuff::Alloc(int32_t size)
{
    Free();
    if (size < 0 || !(m_data = kyp_rel_new_mem(static_cast<size_t>(size)))) {
        ThrowMemoryException();
        return false;
    }
    m_size = size;
    return true;
}

void* CDynBuff::Detach()
{
    void* data = m_data;
    m_data = nullptr;
    m_size = -1;
    return data;
}

bool CDynBuff::LoadFile(const QString& path)
{
    // Released before the open, so a failed load leaves the buffer empty and not with its old
    // contents.
    Free();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 size = file.size();
    if (size < 0 || size > INT32_MAX || !Alloc(static_cast<int32_t>(size)))
        return false;
    if (file.read(static_cast<char*>(m_data), size) != size) {
        Free();
        return false;
    }
    return true;
}

size_t CDynBuff::GetReadableSize() const
{
    if (!m_data)
        return 0;
    // With no recorded size, the allocator's own figure for the block is used.
    return m_size >= 0 ? static_cast<size_t>(m_size) : kyp_rel_size(m_data);
}

bool CDynBuff::SaveFile(const QString& path) const
{
    if (m_data && m_size == -1)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 size = GetSize();
    return (size == 0 || file.write(static_cast<const char*>(m_data), size) == size) && file.flush();
}
