// File helpers shared by the platform libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform_base {

enum class FileResult { Ok, OpenFailed, ReadFailed, WriteFailed, TooLarge };

// The bound of a file a user names for one value (a request, a key, a
// certificate, a picture) where no format sets a tighter one.
inline constexpr std::int64_t kMaxInputFileBytes = std::int64_t(16) << 20;

// Who may read a file that a write creates.
enum class NewFileAccess {
    Default,    // what the umask leaves of 0666
    OwnerOnly,  // 0600: keys, PINs and other secrets
};

// Writes the bytes to a temporary file beside the target, flushes it and
// renames it over the target: a reader never sees a half-written file and a
// failure leaves the old file (or none) in place. A symbolic link is written
// through to its target. An existing file keeps its mode and, where the
// process may set it, its owner; a new one is created as access says. The
// umask of the process is never changed. Temporaries that a killed writer
// left beside the target are removed.
FileResult WriteFileAtomic(const std::string& path, const void* data, std::size_t size,
                           NewFileAccess access = NewFileAccess::Default);

// Reads a whole regular file of at most kMaxInputFileBytes; anything else
// (a folder, a named pipe, a device) gives OpenFailed without waiting, a
// larger file TooLarge with nothing read. On ReadFailed the bytes read so
// far are kept.
FileResult ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);

// Opens a regular file for reading (O_CLOEXEC) without blocking on a named
// pipe or a device; -1 with errno set otherwise (EINVAL when the path names
// something other than a regular file).
int OpenRegularFile(const std::string& path);

// Refuses, with std::runtime_error naming the path and the reason, a folder
// whose files are trusted (secrets, finished material) but that another
// user owns or others may write: all users, or a group that holds another
// user or that the users' database does not show to be the owner's, by its
// mode or its access list (ACL), whose entries for other users or groups
// count as far as its mask lets them write. The owner's private group (the
// owner's primary group or its one listed member, with no other user in
// any entry of its gid, as systems that give each user a group of his own
// make it) may write: a build folder made under umask 002 is then the
// owner's alone. So is a folder whose default access list, which the files
// made in it take, lets others write by the same rules. A folder whose
// access list cannot be read is refused; on a
// file system without access lists the mode decides. what names the folder
// in the message ("the store folder"); a link is checked where it leads.
void CheckOwnFolder(const std::string& what, const std::string& path);

} // namespace platform_base
