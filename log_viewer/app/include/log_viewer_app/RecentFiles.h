// The registers opened last, newest first, as the class library keeps its
// recent-file list: values "File1"... under "Recent File List" of the
// program's key.
#pragma once

#include <QString>
#include <QStringList>

class CRegistry;

namespace sevrin {

inline constexpr int kRecentFiles = 4;
inline constexpr char16_t kRecentSection[] = u"Recent File List";
// The longest item text before the path is shortened.
inline constexpr int kRecentDisplayLength = 30;

class CRecentFileList {
public:
    explicit CRecentFileList(int size = kRecentFiles);

    // Reads the list; empty values and later copies of a path are left out.
    void ReadList(const CRegistry& reg);
    // Writes every place, deleting the values of the empty ones; false when
    // a value could not be written.
    bool WriteList(CRegistry& reg) const;

    // Puts the path (made absolute) first: the same path listed before moves
    // up, else the oldest entry drops out of a full list. An empty path is
    // ignored.
    void Add(const QString& path);
    void Remove(int index);

    int GetSize() const { return m_size; }
    const QStringList& Entries() const { return m_entries; }
    QString Entry(int index) const { return m_entries.value(index); }
    // The item text: "&1 " and the path, relative when it lies under the
    // current folder, shortened to kRecentDisplayLength with "..." for the
    // folders left out; "&" of the path doubled.
    QString DisplayName(int index, const QString& current_dir) const;

private:
    int m_size;
    QStringList m_entries; // at most m_size, newest first
};

// A path shortened to max characters: the root, "..." and as many of the
// last components as fit; the bare file name when not even that fits.
QString AbbreviateName(const QString& path, int max);

} // namespace sevrin
