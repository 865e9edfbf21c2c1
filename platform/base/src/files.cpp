#include "platform_base/files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform_base {

namespace {

bool WriteAll(int fd, const unsigned char* p, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Follows symbolic links to the file they finally name (which need not exist).
bool ResolveLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
            return false;
        link.resize(static_cast<std::size_t>(n));
        if (link[0] == '/') {
            path = link;
        } else {
            std::size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    errno = ELOOP;
    return false;
}

// Temporaries are named ".<name>.<writer's pid>.<random>.tmp" in the
// target's folder.
struct TempName {
    std::string folder;  // with its trailing slash, or empty
    std::string prefix;  // ".<name>."
};

TempName TempNameOf(const std::string& target)
{
    std::size_t slash = target.rfind('/');
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return {target.substr(0, start), "." + target.substr(start) + "."};
}

// The pid of a writer's temporary of this target, or 0 when the entry is none.
pid_t WriterOf(std::string_view entry, const TempName& name)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (entry.size() <= name.prefix.size() + kSuffix.size() || entry.substr(0, name.prefix.size()) != name.prefix ||
        entry.substr(entry.size() - kSuffix.size()) != kSuffix)
        return 0;
    std::string_view rest = entry.substr(name.prefix.size(), entry.size() - name.prefix.size() - kSuffix.size());
    long pid = 0;
    std::size_t i = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && pid < INT_MAX / 10; ++i)
        pid = pid * 10 + (rest[i] - '0');
    if (i == 0 || i + 7 != rest.size() || rest[i] != '.')
        return 0;
    return static_cast<pid_t>(pid);
}

// Removes the temporaries of this target whose writer no longer runs.
void RemoveDeadTemporaries(const TempName& name)
{
    DIR* d = ::opendir(name.folder.empty() ? "." : name.folder.c_str());
    if (!d)
        return;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(d)) {
        pid_t pid = WriterOf(e->d_name, name);
        if (pid > 0 && pid != self && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

// Creates a new temporary with the given mode (less the umask) and stores its name.
int CreateTemporary(const TempName& name, mode_t mode, std::string& tmp)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getentropy(random, sizeof random) != 0)
            return -1;
        tmp = name.folder + name.prefix + std::to_string(::getpid()) + ".";
        for (unsigned char r : random)
            tmp += kChars[r % (sizeof kChars - 1)];
        tmp += ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

FileResult WriteFileAtomic(const std::string& path, const void* data, std::size_t size, NewFileAccess access)
{
    if (path.empty())
        return FileResult::OpenFailed;
    std::string target = path;
    if (!ResolveLinks(target))
        return FileResult::OpenFailed;
    const TempName name = TempNameOf(target);
    RemoveDeadTemporaries(name);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string tmp;
    // A new file gets its mode from open(), so the umask applies without being read or changed.
    int fd = CreateTemporary(name, access == NewFileAccess::OwnerOnly ? 0600 : 0666, tmp);
    if (fd < 0)
        return FileResult::OpenFailed;
    bool ok = true;
    if (exists) {
        // Owner first: a change of owner may clear the set-id bits that the mode then restores.
        struct stat now {};
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
            (void)::fchown(fd, old.st_uid, old.st_gid);
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, static_cast<const unsigned char*>(data), size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return FileResult::WriteFailed;
    }
    return FileResult::Ok;
}

int OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK: opening a named pipe without a writer does not wait.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FileResult ReadWholeFile(const std::string& path, std::vector<unsigned char>& out)
{
    out.clear();
    int fd = OpenRegularFile(path);
    if (fd < 0)
        return FileResult::OpenFailed;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > kMaxInputFileBytes) {
        ::close(fd);
        return FileResult::TooLarge;
    }
    out.reserve(static_cast<std::size_t>(st.st_size));
    unsigned char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            explicit_bzero(chunk, sizeof chunk);
            return FileResult::ReadFailed;
        }
        if (n == 0)
            break;
        // A file that grew meanwhile is followed no further than the bound.
        if (out.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxInputFileBytes)) {
            ::close(fd);
            explicit_bzero(chunk, sizeof chunk);
            explicit_bzero(out.data(), out.size());
            out.clear();
            return FileResult::TooLarge;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    // The file may hold a key: no copy of it stays on the stack.
    explicit_bzero(chunk, sizeof chunk);
    return FileResult::Ok;
}

namespace {

// Calls lookup(buffer) with a buffer grown while the entry does not fit
// (ERANGE); its answer otherwise.
template <typename Lookup>
int WithBuffer(std::vector<char>& buffer, Lookup lookup)
{
    if (buffer.empty())
        buffer.resize(4096);
    int error;
    while ((error = lookup(buffer)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return error;
}

// Reads a users' database through its one cursor, which the process
// shares, calling visit(entry) for each entry until it answers false.
// False when the database could not be read through or visit stopped it.
template <typename Entry, typename Next, typename Visit>
bool ReadThrough(std::vector<char>& buffer, void (*rewind)(), void (*finish)(), Next next, Visit visit)
{
    rewind();
    bool through = true;
    for (;;) {
        Entry entry{};
        Entry* found = nullptr;
        const int error =
            WithBuffer(buffer, [&](std::vector<char>& b) { return next(&entry, b.data(), b.size(), &found); });
        if (error == ENOENT || (error == 0 && !found))
            break;
        if (error != 0 || !visit(*found)) {
            through = false;
            break;
        }
    }
    finish();
    return through;
}

// Whether the group holds the owner and no other user, as the private group
// systems make for each user: the owner's primary group or its one listed
// member, no other user listed and no other user's primary group. A group
// of no user (a program's group) is not the owner's, nor is one the users'
// database does not answer for.
bool OwnersGroup(uid_t owner, gid_t gid)
{
    std::vector<char> buffer;
    struct passwd user {};
    struct passwd* found_user = nullptr;
    const int user_error = WithBuffer(
        buffer, [&](std::vector<char>& b) { return ::getpwuid_r(owner, &user, b.data(), b.size(), &found_user); });
    if (user_error != 0 || !found_user)
        return false;
    const std::string name = user.pw_name;
    bool member = user.pw_gid == gid;

    static std::mutex cursor;
    std::lock_guard<std::mutex> hold(cursor);
    // Every entry of the gid counts, not only the first a look-up answers
    // with: a second name given the same gid may list another user.
    bool known = false;
    const bool listed_alone =
        ReadThrough<struct group>(buffer, ::setgrent, ::endgrent, ::getgrent_r, [&](const struct group& group) {
            if (group.gr_gid != gid)
                return true;
            known = true;
            for (char** listed = group.gr_mem; *listed; ++listed) {
                if (name != *listed)
                    return false;
                member = true;
            }
            return true;
        });
    if (!listed_alone || !known || !member)
        return false;
    // Users whose primary group it is are found only by reading through the
    // users' database.
    return ReadThrough<struct passwd>(buffer, ::setpwent, ::endpwent, ::getpwent_r, [&](const struct passwd& next) {
        return next.pw_gid != gid || next.pw_uid == owner;
    });
}

using AccessList = std::unique_ptr<std::remove_pointer_t<acl_t>, decltype([](acl_t acl) { ::acl_free(acl); })>;

enum class ListAnswer { OwnersAlone, OthersMayWrite, Unsupported, Unreadable };

// What the folder's access list (ACL_TYPE_ACCESS), or the default list the
// files made in it start with (ACL_TYPE_DEFAULT), lets others do. The
// mode's group bits show only the list's mask once it names users or
// groups, so a folder whose list lets another user write would look like
// one its owner's private group may write. Named entries and the owning
// group's entry write only as far as the mask lets them; the others' entry
// whatever the mask. A folder with no default list reads as an empty one.
// Unreadable leaves the reason in error.
ListAnswer ReadAccessList(const std::string& path, const struct stat& st, acl_type_t type, int& error)
{
    const AccessList acl(::acl_get_file(path.c_str(), type));
    error = errno;
    if (!acl)
        return error == ENOTSUP || error == EOPNOTSUPP ? ListAnswer::Unsupported : ListAnswer::Unreadable;
    struct Writer {
        acl_tag_t tag;
        id_t id;
    };
    std::vector<Writer> writers;
    bool mask_writes = true;  // without a mask the entries' own rights hold
    acl_entry_t entry;
    int got;
    for (int which = ACL_FIRST_ENTRY; (got = ::acl_get_entry(acl.get(), which, &entry)) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permset;
        const int writes = ::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &permset) != 0
                               ? -1
                               : ::acl_get_perm(permset, ACL_WRITE);
        if (writes < 0) {
            error = errno;
            return ListAnswer::Unreadable;
        }
        if (tag == ACL_MASK) {
            mask_writes = writes == 1;
            continue;
        }
        if (writes == 0 || tag == ACL_USER_OBJ)
            continue;
        id_t id = tag == ACL_GROUP_OBJ ? st.st_gid : 0;
        if (tag == ACL_USER || tag == ACL_GROUP) {
            void* qualifier = ::acl_get_qualifier(entry);
            if (!qualifier) {
                error = errno;
                return ListAnswer::Unreadable;
            }
            id = tag == ACL_USER ? *static_cast<uid_t*>(qualifier) : *static_cast<gid_t*>(qualifier);
            ::acl_free(qualifier);
        }
        writers.push_back({tag, id});
    }
    if (got != 0) {
        error = errno;
        return ListAnswer::Unreadable;
    }
    for (const Writer& w : writers) {
        if (w.tag == ACL_OTHER)
            return ListAnswer::OthersMayWrite;
        if (!mask_writes)
            continue;
        if (w.tag == ACL_USER ? w.id != st.st_uid : !OwnersGroup(st.st_uid, w.id))
            return ListAnswer::OthersMayWrite;
    }
    return ListAnswer::OwnersAlone;
}

} // namespace

void CheckOwnFolder(const std::string& what, const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error(what + " " + path + " is not a folder");
    if (st.st_uid != ::geteuid())
        throw std::runtime_error(what + " " + path + " belongs to another user");
    int error = 0;
    ListAnswer answer = ReadAccessList(path, st, ACL_TYPE_ACCESS, error);
    if (answer == ListAnswer::Unreadable)
        throw std::runtime_error(what + " " + path
                                 + " has an access list that cannot be read: " + std::strerror(error));
    // A file system without access lists has the mode bits alone.
    if (answer == ListAnswer::Unsupported)
        answer = (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !OwnersGroup(st.st_uid, st.st_gid))
                     ? ListAnswer::OthersMayWrite
                     : ListAnswer::OwnersAlone;
    if (answer == ListAnswer::OthersMayWrite)
        throw std::runtime_error(what + " " + path + " may be written by other users");
    // A file the owner writes in the folder takes the folder's default list:
    // one that lets another user write would hand him the trusted files.
    const ListAnswer inherited = ReadAccessList(path, st, ACL_TYPE_DEFAULT, error);
    if (inherited == ListAnswer::Unreadable)
        throw std::runtime_error(what + " " + path
                                 + " has a default access list that cannot be read: " + std::strerror(error));
    if (inherited == ListAnswer::OthersMayWrite)
        throw std::runtime_error(what + " " + path + " lets other users write the files made in it");
}

} // namespace platform_base
