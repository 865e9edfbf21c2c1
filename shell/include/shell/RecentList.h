// The recent list of connection profiles and the document manager that
// opens a session by its profile name. The list keeps bare profile names,
// at most four, under the program's key; the manager activates a session
// that is already open instead of opening it twice.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QToolButton;

namespace shell {

class CRibbonBar;

// Commands of the list's items (the class library's recent-file range).
inline constexpr int ID_FILE_MRU_FIRST = 57616;
inline constexpr int kRecentEntries = 4;
inline constexpr int kRecentDisplayLength = 30;
// A longer name is refused.
inline constexpr int kRecentMaxName = 260;

class CTnRecentFileList {
public:
    // The registry path (under the current user) of the list's key.
    static QString KeyPath();

    explicit CTnRecentFileList(int size = kRecentEntries);

    // Reads the entries "File1"... from the registry.
    void ReadList();
    // Writes every entry, removing the values of empty places.
    bool WriteList() const;

    // Puts the profile's name first: an entry equal to it without regard to
    // case moves to the front with the new spelling, else the last entry
    // drops out. An empty name or one of kRecentMaxName characters or more
    // throws std::invalid_argument. Only the last path component is kept.
    void Add(const QString& name);
    void Remove(int index);
    // Entries reduced to their last path component, later exact duplicates
    // removed.
    void Clean();

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    // The entries in order, empty places left out.
    QStringList Entries() const;
    QString Entry(int index) const;
    // The item text: "1 name", the name shortened to the display length.
    QString DisplayName(int index) const;

private:
    QStringList m_entries;  // fixed size, empty places at the end
};

class CRovODocManager {
public:
    struct Services {
        // Activates the open session of the name (compared without regard to
        // case); false when none is open.
        std::function<bool(const QString& name)> activateOpen;
        // Opens the profile; false when nothing opened.
        std::function<bool(const QString& name)> open;
    };
    explicit CRovODocManager(Services services) : m_services(std::move(services)) {}

    // Opens the name exactly as given (no quotes stripped, no path formed);
    // an empty name throws std::invalid_argument.
    bool OpenDocumentFile(const QString& name);

private:
    Services m_services;
};

// The ribbon button "Ostatnio używane połączenia" and its items, one per
// entry with the commands from ID_FILE_MRU_FIRST.
QToolButton* RecentButton(CRibbonBar& ribbon);
void FillRecentItems(CRibbonBar& ribbon, const CTnRecentFileList& list);

}  // namespace shell
