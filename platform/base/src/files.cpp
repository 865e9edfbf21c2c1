#include "platform_base/files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <string_view>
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

    struct group group {};
    struct group* found_group = nullptr;
    const int group_error = WithBuffer(
        buffer, [&](std::vector<char>& b) { return ::getgrgid_r(gid, &group, b.data(), b.size(), &found_group); });
    if (group_error != 0 || !found_group)
        return false;
    for (char** listed = group.gr_mem; *listed; ++listed) {
        if (name != *listed)
            return false;
        member = true;
    }
    if (!member)
        return false;

    // Users whose primary group it is are found only by reading through the
    // users' database, whose one cursor the process shares.
    static std::mutex cursor;
    std::lock_guard<std::mutex> hold(cursor);
    ::setpwent();
    bool alone = true;
    for (;;) {
        struct passwd* next = nullptr;
        const int error =
            WithBuffer(buffer, [&](std::vector<char>& b) { return ::getpwent_r(&user, b.data(), b.size(), &next); });
        if (error == ENOENT || (error == 0 && !next))
            break;
        if (error != 0 || (next->pw_gid == gid && next->pw_uid != owner)) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone;
}

} // namespace

void CheckOwnFolder(const std::string& what, const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error(what + " " + path + " is not a folder");
    if (st.st_uid != ::geteuid())
        throw std::runtime_error(what + " " + path + " belongs to another user");
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !OwnersGroup(st.st_uid, st.st_gid)))
        throw std::runtime_error(what + " " + path + " may be written by other users");
}

} // namespace platform_base
