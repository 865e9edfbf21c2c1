/*
 * Holds the bold, italic and colour settings of status lines, stores them as registry text or
 * archive bytes, and tells listeners when they are reloaded. The list publishes its entries as an
 * immutable shared table: readers take a snapshot and walk it without a lock, while writers build
 * a new table and swap the pointer under m_mutex. Listeners have a separate mutex, which is
 * released during each callback. Update and Read change the table without notifying anyone; Reload
 * is what sends notices.
 */
#include "core/StatusLineParam.h"

#include "core/Archive.h"
#include "core/Format.h"
#include "core/Registry.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace {

const QString kSubkey = QStringLiteral("Statuses");

QString ValueName(int32_t statusId)
{
    return FormatText(u"Status_%d", statusId);
}

} // namespace

// The lowest byte of m_color is red, but the text runs red, green, blue. Bold with colour 0x336699
// gives 1,0,0x996633.
QString CStatusLineParam::ToText() const
{
    return FormatText(u"%d,%d,0x%02X%02x%02x", m_bold ? 1 : 0, m_italic ? 1 : 0, m_color & 0xFF, (m_color >> 8) & 0xFF,
                      (m_color >> 16) & 0xFF);
}

// All five fields must parse, otherwise the object stays unchanged. A flag counts as set only when
// it is exactly 1.
bool CStatusLineParam::FromText(const QString& text)
{
    int bold = 0, italic = 0;
    unsigned red = 0, green = 0, blue = 0;
    if (std::sscanf(text.toLatin1().constData(), "%d,%d,0x%02X%02x%02x", &bold, &italic, &red, &green, &blue) != 5)
        return false;
    m_bold = bold == 1;
    m_italic = italic == 1;
    // Puts the bytes back in the order ToText took them: 0x99, 0x66, 0x33 give 153 + 102 * 256 +
    // 51 * 65536 = 0x336699.
    m_color = red + green * 256 + blue * 65536;
    return true;
}

void CStatusLineParam::Load(const CRegistry& registry)
{
    // The result is ignored on purpose of the defaults: text that FromText rejects leaves flags
    // and colour as they were.
    FromText(registry.ReadString(kSubkey, ValueName(m_statusId), QString()));
}

void CStatusLineParam::Save(CRegistry& registry) const
{
    registry.WriteString(kSubkey, ValueName(m_statusId), ToText());
}

// Field order and widths must match Read, and their sum (4 + 1 + 1 + 4) must match kEntryBytes in
// CStatusLineList::Read.
void CStatusLineParam::Write(CArchive& ar) const
{
    ar.WriteI32(m_statusId);
    ar.WriteByte(m_bold ? 1 : 0);
    ar.WriteByte(m_italic ? 1 : 0);
    ar.WriteU32(m_color);
}

void CStatusLineParam::Read(CArchive& ar)
{
    // The id is stored before the flags are checked, so a throw leaves this object half read. The
    // list therefore reads into scratch entries.
    m_statusId = ar.ReadI32();
    // Anything but 0 or 1 in a flag is not an archive of ours.
    uint8_t bold = ar.ReadByte();
    uint8_t italic = ar.ReadByte();
    if (bold > 1 || italic > 1)
        throw CArchiveException(CArchiveException::badSchema);
    m_bold = bold == 1;
    m_italic = italic == 1;
    m_color = ar.ReadU32();
}

// Shares the other list's table instead of copying it, which works because published tables never
// change. The other list's lock is released before this one's is taken, so two lists assigned to
// each other cannot deadlock. Listeners are not carried over.
CStatusLineList& CStatusLineList::operator=(const CStatusLineList& other)
{
    if (this != &other)
        Swap(other.Snapshot());
    return *this;
}

std::shared_ptr<const CStatusLineList::Table> CStatusLineList::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_table;
}

void CStatusLineList::Swap(std::shared_ptr<const Table> table)
{
    std::lock_guard lock(m_mutex);
    m_table = std::move(table);
}

// Returns the first entry with the id, or null. The entry stays as it was found: a later Update
// publishes another table and does not touch this one.
std::shared_ptr<const CStatusLineParam> CStatusLineList::FindStatusLine(int32_t statusId) const
{
    auto table = Snapshot();
    auto it = std::find_if(table->begin(), table->end(),
                           [&](const CStatusLineParam& e) { return e.GetStatusId() == statusId; });
    if (it == table->end())
        return nullptr;
    return {table, &*it};  // shares the table's ownership
}

bool CStatusLineList::Update(const CStatusLineParam& entry)
{
    // The lock spans copy, change and publication; otherwise two concurrent updates could start
    // from the same table and one would be lost. An unknown id is not added.
    std::lock_guard lock(m_mutex);
    auto table = std::make_shared<Table>(*m_table);
    auto it = std::find_if(table->begin(), table->end(),
                           [&](const CStatusLineParam& e) { return e.GetStatusId() == entry.GetStatusId(); });
    if (it == table->end())
        return false;
    *it = entry;
    m_table = std::move(table);
    return true;
}

// Without rebuild the table stays and listeners are merely notified. With it, the new table is
// filled from the registry outside the lock and published whole, before the notice, so listeners
// already see the new entries.
void CStatusLineList::Reload(bool rebuild, std::span<const uint32_t> statusIds)
{
    if (rebuild) {
        CRegistry registry;
        registry.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
        registry.SetRoot(win::HKEY_CURRENT_USER);
        auto table = std::make_shared<Table>();
        table->reserve(statusIds.size());
        for (uint32_t id : statusIds) {
            table->emplace_back(static_cast<int32_t>(id));
            table->back().Load(registry);
        }
        Swap(std::move(table));
    }
    Notify(rebuild);
}

// Walks a copy of the listeners, since callbacks run unlocked and may add or remove some. One
// added meanwhile is not called in this round.
void CStatusLineList::Notify(bool rebuild)
{
    std::unique_lock lock(m_listenerMutex);
    const std::vector<IStatusLineListener*> listeners = m_listeners;
    const auto self = std::this_thread::get_id();
    for (IStatusLineListener* listener : listeners) {
        // One removed by an earlier listener of this notice is left out.
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            continue;
        // Must be recorded before the unlock, so that RemoveListener on another thread finds the
        // call in progress and waits for it.
        m_inNotice.emplace_back(listener, self);
        lock.unlock();
        // Taken off the notices again however the call ends.
        struct Done {
            CStatusLineList& list;
            std::unique_lock<std::mutex>& lock;
            std::pair<IStatusLineListener*, std::thread::id> notice;
            ~Done()
            {
                // Takes the lock again both for the change below and for the next pass of the
                // loop, which expects to hold it.
                lock.lock();
                list.m_inNotice.erase(std::find(list.m_inNotice.begin(), list.m_inNotice.end(), notice));
                list.m_noticeDone.notify_all();
            }
        } done{*this, lock, {listener, self}};
        listener->OnStatusLinesChanged(rebuild);
    }
}

void CStatusLineList::AddListener(IStatusLineListener* listener) const
{
    std::lock_guard lock(m_listenerMutex);
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CStatusLineList::RemoveListener(IStatusLineListener* listener) const
{
    std::unique_lock lock(m_listenerMutex);
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
    const auto self = std::this_thread::get_id();
    // On return no other thread is still inside this listener, so its owner may destroy it. Calls
    // on the current thread are exempt, or a listener removing itself from its own callback would
    // wait forever. The caller must not hold a lock that the callback needs.
    m_noticeDone.wait(lock, [&] {
        return std::none_of(m_inNotice.begin(), m_inNotice.end(),
                            [&](const auto& n) { return n.first == listener && n.second != self; });
    });
}

void CStatusLineList::Exchange(CArchive& ar)
{
    if (ar.IsStoring())
        Write(ar);
    else
        Read(ar);
}

void CStatusLineList::Write(CArchive& ar) const
{
    // One snapshot serves both the count and the entries, so they agree even if the list changes
    // meanwhile.
    auto table = Snapshot();
    ar.WriteI32(static_cast<int32_t>(table->size()));
    for (const CStatusLineParam& e : *table)
        e.Write(ar);
}

// Merges the archive into the list: known ids are overwritten, new ones appended, and entries the
// archive lacks stay. With 35 bytes left at most 3 entries fit, so a count of 4 is refused.
void CStatusLineList::Read(CArchive& ar)
{
    constexpr qsizetype kEntryBytes = 10;  // id, two flags, colour
    int32_t count = ar.ReadI32();
    if (count < 0)
        throw CArchiveException(CArchiveException::badSchema);
    // More entries than bytes left for them: a short archive, refused before anything is allocated.
    if (count > ar.Remaining() / kEntryBytes)
        throw CArchiveException(CArchiveException::endOfFile);
    // Read whole before the list changes.
    Table read(static_cast<size_t>(count));
    for (CStatusLineParam& e : read)
        e.Read(ar);
    std::lock_guard lock(m_mutex);
    auto table = std::make_shared<Table>(*m_table);
    table->reserve(table->size() + read.size());
    // Position of the first entry of each id, so that the merge is linear.
    std::unordered_map<int32_t, size_t> positions;
    positions.reserve(table->size() + read.size());
    for (size_t i = 0; i < table->size(); ++i)
        positions.try_emplace((*table)[i].GetStatusId(), i);
    for (const CStatusLineParam& e : read) {
        // The size offered as position is the index push_back then fills. With ids 5, 7 here and
        // 7, 9, 9 in the archive, 7 replaces index 1, the first 9 goes to index 2 and the second 9
        // replaces it.
        auto [it, added] = positions.try_emplace(e.GetStatusId(), table->size());
        if (added)
            table->push_back(e);
        else
            (*table)[it->second] = e;
    }
    m_table = std::move(table);
}
