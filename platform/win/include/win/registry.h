// The registry: keys holding typed values, in two roots (the user's and the
// machine's). Each root is one SQLite database:
//   HKEY_CURRENT_USER   $TARNEL_REGISTRY_USER, else
//                       ${XDG_CONFIG_HOME:-$HOME/.config}/halvor/registry.db
//   HKEY_LOCAL_MACHINE  $TARNEL_REGISTRY_MACHINE, else /etc/halvor/registry.db
// The variables are read at every call, so a test may point them elsewhere.
//
// Key and value names are compared without regard to case (Unicode upper
// case, as the Windows registry does); a name keeps the spelling it was
// created with. Paths use the backslash; empty components are ignored, so ""
// is the root itself. Every call is one transaction: a writer that dies
// leaves each key and value either as it was or as it was meant to be, and
// writers in several processes wait for each other (WAL, busy timeout)
// instead of losing values. A read of a root whose database does not exist
// finds nothing and creates nothing.
//
// Results are Windows error codes: ERROR_SUCCESS or one of the codes below.
// The functions are thread-safe. A process that forks must exec before it
// uses the registry in the child.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win {

using LSTATUS = int32_t;
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;      // no such key or value
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;       // the database cannot be written
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;  // a closed key handle
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;     // an index past the last subkey or value
inline constexpr LSTATUS ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;      // the open key was deleted meanwhile

enum RegType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,        // UTF-16LE text, stored as given (with or without its terminator)
    REG_BINARY = 3,
    REG_DWORD = 4,     // 4 bytes, little-endian
    REG_MULTI_SZ = 7,  // UTF-16LE texts, each terminated, then one more terminator
};

enum class RegRoot { CurrentUser, LocalMachine };
inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
inline constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;

struct RegValue {
    std::u16string name;
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

// An open key. It names the key, not a snapshot of it: reads through it see
// the current contents, and a key deleted by anyone gives ERROR_KEY_DELETED.
class RegKey {
public:
    RegKey() = default;
    bool IsOpen() const { return open_; }
    RegRoot Root() const { return root_; }

private:
    friend struct RegAccess;
    RegRoot root_ = RegRoot::CurrentUser;
    std::string db_;  // the database the key belongs to
    int64_t id_ = 0;  // 0: the root itself
    bool open_ = false;
};

// The database file of a root, as the environment gives it now.
std::string RegDatabasePath(RegRoot root);

// Opens an existing key.
LSTATUS RegOpenKeyEx(RegRoot root, std::u16string_view path, RegKey& key);
// Opens a key, creating it and the missing keys above it.
LSTATUS RegCreateKeyEx(RegRoot root, std::u16string_view path, RegKey* key = nullptr);
// Forgets the key; a closed key may be closed again.
LSTATUS RegCloseKey(RegKey& key);

LSTATUS RegQueryValueEx(const RegKey& key, std::u16string_view name, RegValue& value);
LSTATUS RegSetValueEx(const RegKey& key, std::u16string_view name, uint32_t type,
                      std::span<const uint8_t> data);
LSTATUS RegDeleteValue(const RegKey& key, std::u16string_view name);
// The subkey with that index, in case-insensitive name order.
LSTATUS RegEnumKeyEx(const RegKey& key, uint32_t index, std::u16string& name);
// The value with that index, in the order the values were first set.
LSTATUS RegEnumValue(const RegKey& key, uint32_t index, RegValue& value);

// One-transaction forms by path.
LSTATUS RegGetValue(RegRoot root, std::u16string_view path, std::u16string_view name, RegValue& value);
// Creates the key when missing and sets the value.
LSTATUS RegSetKeyValue(RegRoot root, std::u16string_view path, std::u16string_view name,
                       uint32_t type, std::span<const uint8_t> data);
// Deletes the value; ERROR_FILE_NOT_FOUND when the key or the value is missing.
LSTATUS RegDeleteKeyValue(RegRoot root, std::u16string_view path, std::u16string_view name);
// Deletes the key with all its subkeys and values; the root itself cannot be deleted.
LSTATUS RegDeleteTree(RegRoot root, std::u16string_view path);
// Copies the values and subkeys of the source key, recursively, into the
// target key (created when missing); values of the same name are replaced,
// others in the target stay. The source is read as one snapshot and the
// target written in one transaction, so a failed copy writes nothing.
LSTATUS RegCopyTree(RegRoot srcRoot, std::u16string_view srcPath, RegRoot dstRoot,
                    std::u16string_view dstPath);

} // namespace win
