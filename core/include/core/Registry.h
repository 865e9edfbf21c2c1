// The registry object: a root and a base path, and typed values under
// subkeys of that path. Each call opens the key, does one thing in one
// transaction and closes it again; only an enumeration keeps its key open
// between calls. No call throws: reads fall back to their default, writes
// return false and give the registry's error code through the optional
// error out.
//
// Key path of a call: the base path, then a backslash and the subkey unless
// the subkey is empty (the base key itself) or starts with a backslash.
#pragma once

#include "core/VersionObj.h"

#include "win/registry.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

class CRegistry : public CVersionObj {
public:
    TARNEL_VERSION(CRegistry, 1, 1)

    CRegistry() = default;

    void SetBasePath(const QString& path) { m_basePath = path; }
    const QString& GetBasePath() const { return m_basePath; }
    void SetRoot(win::RegRoot root) { m_root = root; }
    win::RegRoot GetRoot() const { return m_root; }

    // The value when it is a REG_DWORD of 4 bytes, else the default.
    uint32_t ReadDword(QStringView subkey, QStringView name, uint32_t def) const;
    // Creates the key when missing and sets the value.
    bool WriteDword(QStringView subkey, QStringView name, uint32_t value, int32_t* error = nullptr);

    // A REG_SZ value cut to maxBytes / 2 characters (a terminator stored with
    // the text ends it, so data that starts with a zero reads as ""). When the
    // value is missing, of another type or stored with no bytes: the default cut
    // to leave room for a terminator in maxBytes, or the empty text without a
    // default.
    QString ReadString(QStringView subkey, QStringView name, const std::optional<QString>& def = std::nullopt,
                       uint32_t maxBytes = 510) const;
    // Sets a REG_SZ value of the text's characters without a terminator.
    bool WriteString(QStringView subkey, QStringView name, const QString& text, int32_t* error = nullptr);

    // Copies a REG_BINARY value into the buffer and returns its size; 0 when
    // the value is missing, of another type or larger than the buffer.
    uint32_t ReadData(QStringView subkey, QStringView name, void* buffer, uint32_t size) const;
    bool WriteData(QStringView subkey, QStringView name, const void* data, uint32_t size,
                   int32_t* error = nullptr);

    // Creates the key when missing, then deletes the value.
    bool DeleteValue(QStringView subkey, QStringView name, int32_t* error = nullptr);

    // The name of the subkey with that index. Index 0 opens the key of the
    // subkey argument and keeps it open for the indexes that follow; false
    // at the end (ERROR_NO_MORE_ITEMS) or on failure, also for a first index
    // other than 0.
    bool EnumSubKey(QStringView subkey, uint32_t index, QString& name, int32_t* error = nullptr);

    bool CreateKey(QStringView subkey, int32_t* error = nullptr);
    // Deletes the key with all its subkeys and values.
    bool DeleteKey(QStringView subkey, int32_t* error = nullptr);

    // Copies the key keyPath\keyName of this root, with its values and
    // subkeys, to keyPath\keyName under the target's root (base paths are
    // not used). All or nothing: a copy that fails writes nothing.
    bool CopyKey(QStringView keyPath, const CRegistry& target, QStringView keyName, int32_t* error = nullptr) const;

private:
    QString KeyPath(QStringView subkey) const;
    std::optional<win::RegValue> Read(QStringView subkey, QStringView name, uint32_t type) const;
    bool Write(QStringView subkey, QStringView name, uint32_t type, const void* data, size_t size,
               int32_t* error);

    QString m_basePath;
    win::RegRoot m_root = win::HKEY_CURRENT_USER;
    win::RegKey m_enumKey;
};
