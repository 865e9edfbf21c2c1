#include "core/OwnerOnly.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;

std::error_code SystemError(int error)
{
    return {error, std::generic_category()};
}

// The deepest entry of the path that exists (a link counts as it stands)
// and the names below it that do not, top first. Empty when nothing of it
// exists or a ".." follows a missing name (which no system resolves).
std::string DeepestEntry(std::string path, std::vector<std::string>& missing)
{
    missing.clear();
    struct stat st {};
    while (!path.empty() && ::lstat(path.c_str(), &st) != 0) {
        if (path == "/" || path == ".")
            return {};
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (name == "..")
            return {};
        if (!name.empty() && name != ".")
            missing.insert(missing.begin(), name);
    }
    return path;
}

// The entry with every link in it resolved; empty with errno set when it
// does not resolve.
std::string RealPath(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string Resolved(const std::string& path)
{
    std::vector<std::string> missing;
    const std::string deepest = DeepestEntry(path, missing);
    std::string resolved = deepest.empty() ? std::string() : RealPath(deepest);
    if (resolved.empty())
        return {};
    for (const std::string& name : missing)
        resolved += (resolved.back() == '/' ? "" : "/") + name;
    return resolved;
}

// Whether the resolved path is the resolved folder (when that counts) or
// lies below it.
bool Below(const std::string& folder, const std::string& path, bool orSame)
{
    if (folder.empty() || path.empty())
        return false;
    if (path == folder)
        return orSame;
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

std::string Encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

bool OpenOwnerOnly(QFile& file, QIODevice::OpenMode mode)
{
    const bool append = mode.testFlag(QIODevice::Append);
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : 0),
                          kOwnerReadWrite);
    if (fd < 0)
        return false;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || ((st.st_mode & 07777) != kOwnerReadWrite && ::fchmod(fd, kOwnerReadWrite) != 0) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (!append && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    // The file closes the descriptor, also when it cannot take it.
    return file.open(fd, QIODevice::WriteOnly | mode, QFileDevice::AutoCloseHandle);
}

bool IsBelowFolder(const QString& folder, const QString& path)
{
    return Below(Resolved(Encoded(folder)), Resolved(Encoded(path)), false);
}

std::error_code MakeOwnerOnlyFolders(const QString& base, const QString& path)
{
    const std::string top = RealPath(Encoded(base));
    if (top.empty())
        return SystemError(errno);
    std::vector<std::string> missing;
    const std::string deepest = DeepestEntry(Encoded(path), missing);
    if (deepest.empty())
        return SystemError(EINVAL);
    const std::string real = RealPath(deepest);
    if (real.empty())
        return SystemError(errno);
    if (!Below(top, real, true))
        return SystemError(EACCES);
    int fd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return SystemError(errno);
    for (const std::string& name : missing) {
        int next = -1;
        if (::mkdirat(fd, name.c_str(), S_IRWXU) == 0 || errno == EEXIST)
            next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        const int error = errno;
        ::close(fd);
        if (next < 0)
            return SystemError(error);
        fd = next;
    }
    ::close(fd);
    return {};
}
