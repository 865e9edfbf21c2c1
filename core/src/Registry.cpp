/*
 * Reads and writes typed registry values and handles keys below a root and a base path held by the
 * object. The typed readers go through Read and the writers through Write, and both build the full
 * path with KeyPath. Readers report a missing or unfit value by a default or 0, while the changing
 * calls return a bool and pass the system's code out through Done. EnumSubKey alone keeps state
 * between calls, in m_enumKey.
 */
#include "core/Registry.h"

#include <algorithm>
#include <cstring>

namespace {

std::u16string_view View(QStringView s)
{
    return {s.utf16(), static_cast<size_t>(s.size())};
}

// The code is stored on failure only, so after a success the caller's variable still holds what it
// held before.
bool Done(win::LSTATUS rc, int32_t* error)
{
    if (rc != win::ERROR_SUCCESS && error)
        *error = rc;
    return rc == win::ERROR_SUCCESS;
}

} // namespace

QString CRegistry::KeyPath(QStringView subkey) const
{
    if (subkey.isEmpty())
        return m_basePath;
    // A subkey may bring its own leading backslash; a second one is not added.
    if (subkey.startsWith(u'\\'))
        return m_basePath + subkey.toString();
    return m_basePath + u'\\' + subkey.toString();
}

std::optional<win::RegValue> CRegistry::Read(QStringView subkey, QStringView name, uint32_t type) const
{
    win::RegValue v;
    // A value of another type counts as missing, so the callers need not check the type again.
    if (win::RegGetValue(m_root, View(KeyPath(subkey)), View(name), v) != win::ERROR_SUCCESS || v.type != type)
        return std::nullopt;
    return v;
}

bool CRegistry::Write(QStringView subkey, QStringView name, uint32_t type, const void* data, size_t size,
                      int32_t* error)
{
    std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size);
    return Done(win::RegSetKeyValue(m_root, View(KeyPath(subkey)), View(name), type, bytes), error);
}

uint32_t CRegistry::ReadDword(QStringView subkey, QStringView name, uint32_t def) const
{
    auto v = Read(subkey, name, win::REG_DWORD);
    if (!v || v->data.size() != 4)
        return def;
    uint32_t value;
    std::memcpy(&value, v->data.data(), 4);
    return value;
}

bool CRegistry::WriteDword(QStringView subkey, QStringView name, uint32_t value, int32_t* error)
{
    return Write(subkey, name, win::REG_DWORD, &value, 4, error);
}

QString CRegistry::ReadString(QStringView subkey, QStringView name, const std::optional<QString>& def,
                              uint32_t maxBytes) const
{
    // The stored length decides: a value of "" stored with its terminator is
    // the empty text, not a missing value.
    auto v = Read(subkey, name, win::REG_SZ);
    size_t bytes = v ? std::min<size_t>(v->data.size(), maxBytes) : 0;
    if (bytes > 0) {
        QString text;
        // A single stored byte makes no whole character and gives an empty text, not the default.
        if (size_t chars = bytes / 2) {
            text.resize(static_cast<qsizetype>(chars));
            std::memcpy(text.data(), v->data.data(), chars * 2);
            if (qsizetype end = text.indexOf(QChar(0)); end >= 0)
                text.truncate(end);
        }
        return text;
    }
    if (!def)
        return {};
    // One character is kept free for a terminator: with maxBytes 20 a default is cut to 9
    // characters, while a stored text may fill all 10.
    qsizetype room = maxBytes / 2 > 0 ? maxBytes / 2 - 1 : 0;
    return def->left(room);
}

bool CRegistry::WriteString(QStringView subkey, QStringView name, const QString& text, int32_t* error)
{
    // The size covers the characters without a terminator, and ReadString copes with both forms.
    return Write(subkey, name, win::REG_SZ, text.utf16(), static_cast<size_t>(text.size()) * 2, error);
}

uint32_t CRegistry::ReadData(QStringView subkey, QStringView name, void* buffer, uint32_t size) const
{
    auto v = Read(subkey, name, win::REG_BINARY);
    // Data larger than the buffer is not copied in part. The 0 returned then is the same as for a
    // missing or an empty value.
    if (!v || v->data.size() > size)
        return 0;
    if (!v->data.empty())
        std::memcpy(buffer, v->data.data(), v->data.size());
    return static_cast<uint32_t>(v->data.size());
}

bool CRegistry::WriteData(QStringView subkey, QStringView name, const void* data, uint32_t size,
                          int32_t* error)
{
    return Write(subkey, name, win::REG_BINARY, data, size, error);
}

bool CRegistry::DeleteValue(QStringView subkey, QStringView name, int32_t* error)
{
    const QString path = KeyPath(subkey);
    win::RegKey key;
    // Opening by RegCreateKeyEx means that an absent key is created first. When that fails, the
    // deletion is not tried and its code is the one reported.
    return Done(win::RegCreateKeyEx(m_root, View(path), &key), error)
           && Done(win::RegDeleteValue(key, View(name)), error);
}

bool CRegistry::EnumSubKey(QStringView subkey, uint32_t index, QString& name, int32_t* error)
{
    // An enumeration must start at index 0, which opens the key again. Later calls use that open
    // key and ignore their subkey argument; name is changed on success only.
    if (index == 0) {
        win::RegCloseKey(m_enumKey);
        if (!Done(win::RegOpenKeyEx(m_root, View(KeyPath(subkey)), m_enumKey), error))
            return false;
    }
    if (!m_enumKey.IsOpen())
        return Done(win::ERROR_INVALID_PARAMETER, error);
    std::u16string found;
    if (!Done(win::RegEnumKeyEx(m_enumKey, index, found), error))
        return false;
    name = QString::fromStdU16String(found);
    return true;
}

bool CRegistry::CreateKey(QStringView subkey, int32_t* error)
{
    return Done(win::RegCreateKeyEx(m_root, View(KeyPath(subkey))), error);
}

bool CRegistry::DeleteKey(QStringView subkey, int32_t* error)
{
    return Done(win::RegDeleteTree(m_root, View(KeyPath(subkey))), error);
}

bool CRegistry::CopyKey(QStringView keyPath, const CRegistry& target, QStringView keyName, int32_t* error) const
{
    // Neither base path is used here: the same path, counted from the root, names the source and
    // the target.
    const QString path = keyPath.toString() + u'\\' + keyName.toString();
    return Done(win::RegCopyTree(m_root, View(path), target.m_root, View(path)), error);
}
