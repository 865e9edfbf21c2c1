// Lists the files of a folder tree by a name pattern: the folders to search
// are set first (deeper folders before their parents, the root last), then
// each search appends what it finds.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sevrin {

class CDirReader {
public:
    struct CDirEntry {
        QString path;
    };
    struct CFileEntry {
        QString path; // folder, "/", entry name
        bool directory = false;
        uint32_t attributes = 0; // the file system's mode bits
        int64_t created = 0;     // nanoseconds since 1970 (status change where no birth time is kept)
        int64_t written = 0;
        uint64_t size = 0;
    };

    CDirReader() = default;
    CDirReader(const CDirReader&) = delete;
    CDirReader& operator=(const CDirReader&) = delete;
    virtual ~CDirReader();

    // The path without its last component; "" when it has no separator.
    static QString ParentFolder(const QString& path);
    // The path without white space and separators at its end.
    static QString Normalise(const QString& path);

    // Sets the root (8-bit text in the system's code page, or wide text) and
    // the folders to search: with recursive, every folder below the root,
    // each after the folders below it, then the root. A folder reached twice
    // (through a link) is searched once; one that cannot be listed adds
    // nothing below it.
    bool SetRoot(const char* path, bool recursive);
    bool SetRoot(const QString& path, bool recursive);
    // Appends the entries of every folder that match the pattern ("*" and
    // "?", letters of either case; "*.*" takes every name): folders when
    // folders is set, anything else when files is set. false when listing a
    // folder fails half way; what was found stays.
    bool CollectFiles(const char* pattern, bool files, bool folders);
    bool CollectFiles(const QString& pattern, bool files, bool folders);
    // The pattern is the text of the string-table entry (ids below 65,536).
    bool CollectFiles(uint32_t pattern_id, bool files, bool folders);
    void Clear();

    const QString& root() const { return m_root; }
    const std::vector<std::unique_ptr<CDirEntry>>& folders() const { return m_folders; }
    const std::vector<std::unique_ptr<CFileEntry>>& files() const { return m_files; }

    // Whether the name matches the pattern as a folder search matches it.
    static bool Matches(const QString& pattern, const QString& name);

private:
    QString m_root;
    std::vector<std::unique_ptr<CDirEntry>> m_folders;
    std::vector<std::unique_ptr<CFileEntry>> m_files;
};

} // namespace sevrin
