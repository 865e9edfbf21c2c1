/*
 * Finds the entries below a root folder whose names match a pattern. SetRoot comes first and fills
 * the folder list; CollectFiles then reads those folders and adds the matches to the file list.
 * Later calls add to the same list until Clear empties both. Paths are kept without a trailing
 * separator, so "/" is held as an empty string.
 */
#include "log_viewer_core/dir_reader.h"

#include "log_viewer_core/messages.h"

#include "core/TextHelpers.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>

#include <dirent.h>

namespace sevrin {

using namespace Qt::StringLiterals;

namespace {

bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

QString TrimEnd(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1).isSpace())
        --end;
    return path.left(end);
}

int64_t Nanoseconds(const statx_timestamp& t)
{
    // The widening comes before the product, which needs 64 bits: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Found {
    QString name;
    struct statx st {};
    bool stated = false;
    // The status follows links, so a link to a folder counts as a folder; an entry without status
    // counts as a file.
    bool directory() const { return stated && S_ISDIR(st.stx_mode); }
};

// The entries of the folder but "." and "..", in name order (letters of
// either case together), each with its status through links (or of the
// link itself when it leads nowhere). A folder that cannot be opened has no
// entries; false when reading it fails half way.
bool ListFolder(const QString& folder, std::vector<Found>& out)
{
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? u"/"_s : folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return true;
    const int fd = ::dirfd(dir);
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before the
        // call, tells them apart.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            ok = errno == 0;
            break;
        }
        const std::string_view name(e->d_name);
        if (name == "." || name == "..")
            continue;
        Found f;
        f.name = QFile::decodeName(e->d_name);
        f.stated = ::statx(fd, e->d_name, 0, STATX_BASIC_STATS | STATX_BTIME, &f.st) == 0 ||
                   ::statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &f.st) == 0;
        out.push_back(std::move(f));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        // Names that differ only in case are ordered by the exact comparison, so the order does
        // not depend on how readdir returned them.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return ok;
}

using FolderId = std::pair<uint64_t, uint64_t>;

FolderId IdOf(const struct statx& st)
{
    // Inode numbers are unique only within one device, so both go into the key: major 8, minor 1
    // gives 0x800000001.
    return {(static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor, st.stx_ino};
}

// Adds a folder after everything below it, so the deepest folders come first in the list.
void AddFoldersBelow(const QString& folder, std::set<FolderId>& seen,
                     std::vector<std::unique_ptr<CDirReader::CDirEntry>>& out)
{
    std::vector<Found> entries;
    ListFolder(folder, entries);
    for (const Found& f : entries) {
        // A folder reached again through a link is not searched twice, so
        // a link loop ends here.
        if (!f.directory() || !seen.insert(IdOf(f.st)).second)
            continue;
        const QString path = folder + u'/' + f.name;
        AddFoldersBelow(path, seen, out);
        out.push_back(std::make_unique<CDirReader::CDirEntry>(CDirReader::CDirEntry{path}));
    }
}

} // namespace

CDirReader::~CDirReader() = default;

// Cuts before the last separator: "/a/b" gives "/a", and a name without one gives an empty string.
// Only spaces are trimmed first, so "/a/b/" gives "/a/b".
QString CDirReader::ParentFolder(const QString& path)
{
    const QString trimmed = TrimEnd(path);
    for (qsizetype i = trimmed.size() - 1; i >= 0; --i)
        if (IsSeparator(trimmed.at(i)))
            return trimmed.left(i);
    return {};
}

// Strips spaces and separators in turn, since removing one can expose the other: "/var/log/ /"
// becomes "/var/log".
QString CDirReader::Normalise(const QString& path)
{
    QString out = TrimEnd(path);
    while (!out.isEmpty() && IsSeparator(out.back()))
        out = TrimEnd(out.chopped(1));
    return out;
}

bool CDirReader::SetRoot(const char* path, bool recursive)
{
    QString wide;
    WideFromAnsi(wide, path);
    return SetRoot(wide, recursive);
}

bool CDirReader::SetRoot(const QString& path, bool recursive)
{
    m_root = Normalise(path);
    m_folders.clear();
    if (recursive) {
        std::set<FolderId> seen;
        struct statx st {};
        if (::statx(AT_FDCWD, QFile::encodeName(m_root.isEmpty() ? u"/"_s : m_root).constData(), 0,
                    STATX_BASIC_STATS, &st) == 0)
            seen.insert(IdOf(st));
        AddFoldersBelow(m_root, seen, m_folders);
    }
    m_folders.push_back(std::make_unique<CDirEntry>(CDirEntry{m_root}));
    return true;
}

// Ignores case; "?" stands for one character and "*" for any run, even an empty one. "*.*" also
// takes names without a dot.
bool CDirReader::Matches(const QString& pattern, const QString& name)
{
    if (pattern == u"*.*"_s)
        return true;
    // Greedy match with one step back to the last "*".
    qsizetype p = 0, n = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == u'?' || pattern.at(p).toCaseFolded() == name.at(n).toCaseFolded())) {
            ++p;
            ++n;
        } else if (star >= 0) {
            // Lets the last "*" take one character more and tries again: for "*b" and "abb" the
            // match at the first "b" leaves a letter over, so the "*" grows to "ab" and the last
            // "b" fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

bool CDirReader::CollectFiles(const char* pattern, bool files, bool folders)
{
    QString wide;
    WideFromAnsi(wide, pattern);
    return CollectFiles(wide, files, folders);
}

bool CDirReader::CollectFiles(uint32_t pattern_id, bool files, bool folders)
{
    if (pattern_id >= 65536)
        return false;
    return CollectFiles(Text(pattern_id), files, folders);
}

// When reading a folder fails half way, the call ends with false, but the matches found until then
// stay in the file list.
bool CDirReader::CollectFiles(const QString& pattern, bool files, bool folders)
{
    for (const auto& folder : m_folders) {
        if (folder->path.isEmpty())
            continue;
        const QString base = Normalise(folder->path);
        std::vector<Found> entries;
        const bool ok = ListFolder(base, entries);
        for (const Found& f : entries) {
            if (!Matches(pattern, f.name) || !(f.directory() ? folders : files))
                continue;
            auto entry = std::make_unique<CFileEntry>();
            entry->path = base + u'/' + f.name;
            entry->directory = f.directory();
            if (f.stated) {
                entry->attributes = f.st.stx_mode;
                // Not every file system records a creation time; without one the time of the last
                // status change stands in.
                entry->created = Nanoseconds((f.st.stx_mask & STATX_BTIME) ? f.st.stx_btime : f.st.stx_ctime);
                entry->written = Nanoseconds(f.st.stx_mtime);
                entry->size = f.st.stx_size;
            }
            m_files.push_back(std::move(entry));
        }
        if (!ok)
            return false;
    }
    return true;
}

void CDirReader::Clear()
{
    m_folders.clear();
    m_files.clear();
}

} // namespace sevrin
