// Display attributes of the rows of one server status in the lists (bold,
// italic, text colour 0x00BBGGRR), one entry per status of the server's
// status dictionary.
//
// The list swaps whole tables: a reader takes a snapshot (or an entry, which
// keeps its table alive) and draws with it while the dictionary thread
// builds and swaps in the next table, so no reader ever sees an entry freed
// under it.
#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

class CArchive;
class CRegistry;

class CStatusLineParam {
public:
    // Id 0, not bold, not italic, colour 0xFFFFFF: the buffer of an entry being read.
    CStatusLineParam() = default;
    // Not bold, not italic, colour 0.
    explicit CStatusLineParam(int32_t statusId) : m_statusId(statusId), m_color(0) {}

    int32_t GetStatusId() const { return m_statusId; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    uint32_t GetColor() const { return m_color; }
    void SetBold(bool v) { m_bold = v; }
    void SetItalic(bool v) { m_italic = v; }
    void SetColor(uint32_t v) { m_color = v; }
    void Copy(const CStatusLineParam& other) { *this = other; }

    // Reads "Status_<id>" ("<bold>,<italic>,0xRRggbb") from the subkey
    // Statuses of the registry object's base path; keeps its values unless
    // all five fields are there.
    void Load(const CRegistry& registry);
    void Save(CRegistry& registry) const;

    // The registry text and its reading.
    QString ToText() const;
    bool FromText(const QString& text);

    // The archive form: id, bold, italic (one byte each) and colour. Read
    // refuses flags other than 0 and 1 (CArchiveException, badSchema).
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

    bool operator==(const CStatusLineParam&) const = default;

private:
    int32_t m_statusId = 0;
    bool m_bold = false;
    bool m_italic = false;
    uint32_t m_color = 0xFFFFFF;
};

// A list view that wants to hear when the attributes change. Called on the
// thread that changed them, with no lock of the list held, so it may add or
// remove listeners or reload; it must not block (a window posts the news to
// its own thread and redraws there).
class IStatusLineListener {
public:
    virtual ~IStatusLineListener() = default;
    virtual void OnStatusLinesChanged(bool rebuilt) = 0;
};

class CStatusLineList {
public:
    using Table = std::vector<CStatusLineParam>;

    CStatusLineList() : m_table(std::make_shared<const Table>()) {}
    // Copies the entries, not the listeners.
    CStatusLineList(const CStatusLineList& other) : m_table(other.Snapshot()) {}
    CStatusLineList& operator=(const CStatusLineList& other);
    ~CStatusLineList() = default;

    // The current table, in status dictionary order.
    std::shared_ptr<const Table> Snapshot() const;
    // The first entry of the status id, or null; the entry stays valid while held.
    std::shared_ptr<const CStatusLineParam> FindStatusLine(int32_t statusId) const;
    // Copies the entry onto the entry of its status id; false when there is none.
    bool Update(const CStatusLineParam& entry);

    // With rebuild: a new table with one entry per status id, in the given
    // order, each read from the user's registry under the options key,
    // replaces the old one. In any case the listeners hear of it.
    void Reload(bool rebuild, std::span<const uint32_t> statusIds = {});

    // A listener added during a notice hears the next one. Listeners are
    // not part of the list's value: a read-only holder may listen too.
    void AddListener(IStatusLineListener* listener) const;
    // Once this returns the listener is not called again: a notice that
    // another thread is giving it is waited for (its own notice, when it
    // removes itself, is not).
    void RemoveListener(IStatusLineListener* listener) const;

    // Writes the count and the entries, or reads them (whole, before the
    // list changes), updating the entry of each status id that is there and
    // appending the others.
    void Exchange(CArchive& ar);
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

    bool operator==(const CStatusLineList& other) const { return *Snapshot() == *other.Snapshot(); }

private:
    void Swap(std::shared_ptr<const Table> table);

    mutable std::mutex m_mutex;  // guards the table pointer
    std::shared_ptr<const Table> m_table;
    void Notify(bool rebuild);

    mutable std::mutex m_listenerMutex;  // guards the two lists below
    mutable std::condition_variable m_noticeDone;
    mutable std::vector<IStatusLineListener*> m_listeners;
    // The notices being given: to whom, on which thread.
    mutable std::vector<std::pair<IStatusLineListener*, std::thread::id>> m_inNotice;
};
