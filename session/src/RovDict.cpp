/*
 * Keeps lists of identifiers and texts read from the server and fills combo boxes, lists and trees
 * from them. A base class holds each list as position to identifier and identifier to text, reads
 * it through CallList until that succeeds, and publishes it with an atomic flag. CRovDictionaries
 * owns the whole set and reads it on one worker thread; a reader that comes too early waits for
 * that worker in WaitLoaded. Filling goes through GetNext, so items keep the server's order. A
 * list that could not be read makes its readers return false or an empty text.
 */
#include "session/RovDict.h"

#include "PerServer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>

namespace {

bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// The three wrappers differ only in the two numbers before text: 1 and 1 here, 1 and 0 for the
// operator, 0 and 0 for the client.
int PrivListRaOper(brixapi_t* api, uint32_t user, uint32_t sess, char16_t** text)
{
    return brix_PrivList(api, user, sess, 1, 1, text);
}

int PrivListOperator(brixapi_t* api, uint32_t user, uint32_t sess, char16_t** text)
{
    return brix_PrivList(api, user, sess, 1, 0, text);
}

int PrivListClient(brixapi_t* api, uint32_t user, uint32_t sess, char16_t** text)
{
    return brix_PrivList(api, user, sess, 0, 0, text);
}

// ---- CRovDictBase -------------------------------------------------------------

CRovDictBase::CRovDictBase(const CRovDictBase& other)
    : m_owner(other.m_owner), m_secondName(other.m_secondName), m_remoteName(other.m_remoteName)
{
    *this = other;
}

// Copies contents and load state but not m_owner, m_secondName or m_remoteName, which the copy
// constructor takes over itself. A source not loaded yet gives an empty, unloaded copy.
CRovDictBase& CRovDictBase::operator=(const CRovDictBase& other)
{
    if (this == &other)
        return *this;
    m_names.clear();
    m_order.clear();
    m_secondNames.clear();
    const bool loaded = other.m_loaded.load(std::memory_order_acquire);
    if (loaded) {
        // Position by position in server order, for as many positions as
        // the source holds distinct identifiers.
        const int count = static_cast<int>(other.m_names.size());
        for (int p = 0; p < count; ++p) {
            auto it = other.m_order.find(p);
            if (it == other.m_order.end())
                break;
            m_order.insert(p, it.value());
            m_names.insert(it.value(), other.m_names.value(it.value()));
            if (other.m_secondNames.contains(it.value()))
                m_secondNames.insert(it.value(), other.m_secondNames.value(it.value()));
        }
    }
    m_parsed = loaded && other.m_parsed;
    m_loaded.store(loaded, std::memory_order_release);
    return *this;
}

// Returns 1 when the list is loaded, 0 without a document or when the call fails; a failure leaves
// m_loaded false, so a later Load tries again.
int CRovDictBase::Load(IBrixDocument* doc)
{
    if (IsLoaded())
        return 1;
    if (!doc)
        return 0;
    CDynBuff buffer;
    BrixSource source(*doc);
    if (CallList(source.Get(), buffer) != 0)
        return 0;
    QString text = ListTextView(buffer).toString();
    m_parsed = Parse(text);
    // Stored last, with release order: a thread that sees the flag also sees the finished maps.
    m_loaded.store(true, std::memory_order_release);
    return 1;
}

bool CRovDictBase::Parse(QString& text)
{
    // A list that ends early keeps what came before it and still counts as read.
    if (m_secondName)
        ParseDictionary3(m_names, m_secondNames, m_order, text);
    else
        ParseDictionary2(m_names, m_order, text);
    return true;
}

// Waits until the loader has ended, then tells whether this list can be read. The loader thread
// itself must not ask for an unread list: m_loading falls only at the end of Run, so it would wait
// for itself.
bool CRovDictBase::WaitLoaded() const
{
    if (!IsLoaded() && m_owner)
        m_owner->WaitForWorkers();
    return IsLoaded() && m_parsed;
}

QString CRovDictBase::GetName(int id) const
{
    if (!WaitLoaded())
        return {};
    return m_names.value(id);
}

bool CRovDictBase::GetNext(int& position, int& id, QString& text) const
{
    if (!WaitLoaded())
        return false;
    const int p = position++;
    auto it = m_order.find(p);
    if (it == m_order.end())
        return false;
    const IdNameMap& texts = m_secondName ? m_secondNames : m_names;
    auto t = texts.find(it.value());
    if (t == texts.end())
        return false;
    id = it.value();
    text = t.value();
    return true;
}

template <class Filter>
bool CRovDictBase::FillFiltered(QComboBox* combo, Filter keep, int select, const QString* firstItem) const
{
    if (!combo || !WaitLoaded())
        return false;
    combo->clear();
    if (firstItem)
        combo->addItem(*firstItem, -1);
    int selectIndex = -1;
    int position = 0, id = 0;
    QString text;
    GetStartPosition(position);
    while (GetNext(position, id, text)) {
        if (!keep(id))
            continue;
        combo->addItem(text, id);
        if (select != -1 && id == select)
            selectIndex = combo->count() - 1;
    }
    // A combo box selects its first item by itself when it is filled, so without a match the index
    // has to be reset to -1.
    if (selectIndex >= 0)
        combo->setCurrentIndex(selectIndex);
    else if (combo->count() > 0)
        combo->setCurrentIndex(-1);
    return true;
}

bool CRovDictBase::FillCombo(QComboBox* combo, int select, const QString* firstItem) const
{
    return FillFiltered(combo, [](int) { return true; }, select, firstItem);
}

bool CRovDictBase::FillList(QTreeWidget* list) const
{
    if (!list || !WaitLoaded())
        return false;
    list->clear();
    int position = 0, id = 0;
    QString text;
    while (GetNext(position, id, text)) {
        auto* item = new QTreeWidgetItem(list, QStringList{text});
        item->setData(0, Qt::UserRole, id);
    }
    return true;
}

bool CRovDictBase::GetIds(std::vector<int>& ids) const
{
    if (!WaitLoaded())
        return false;
    ids.clear();
    ids.shrink_to_fit();
    for (int p = 0; m_order.contains(p); ++p)
        ids.push_back(m_order.value(p));
    return true;
}

// ---- Filtered fillers ---------------------------------------------------------

bool CRovRevReason::FillReasonCombo(bool caCertificate, QComboBox* combo) const
{
    return FillFiltered(combo, [caCertificate](int id) { return id != 8 && id != 10 && (id != 2 || caCertificate); });
}

bool CRovCaseType::FillCaseCombo(QComboBox* combo, bool inspector, int select, const QString* firstItem) const
{
    return FillFiltered(
        combo, [inspector](int id) { return inspector ? id == 199 : (id >= 3 && id <= 5); }, select, firstItem);
}

// base shifts the choices by 10 for an RA operator: from status 0 an operator gets 1, 3, 5, 7, 9
// and 10, an RA operator 11, 13, 15, 17, 19 and 20. A status outside 0 to 20 gives an empty list.
std::vector<int> CRovTokenDist::NextStatuses(int current, bool raOperator)
{
    const int base = raOperator ? 10 : 0;
    auto odd = [base] { return std::vector<int>{base + 1, base + 3, base + 5, base + 7, base + 9}; };
    if (current == 0) {
        std::vector<int> v = odd();
        v.push_back(base + 10);
        return v;
    }
    // These odd statuses lead just to the even one after them, such as 13 to 14, whoever asks.
    if (current == 1 || current == 3 || current == 5 || current == 7 || current == 11 || current == 13 ||
        current == 15 || current == 17)
        return {current + 1};
    if (current == 9)
        return {raOperator ? 20 : 10};
    if (current == 19)
        return raOperator ? std::vector<int>{} : std::vector<int>{10};
    if (current == 2 || current == 4 || current == 6 || current == 8 || current == 10)
        return raOperator ? std::vector<int>{} : odd();
    if (current == 12 || current == 14 || current == 16 || current == 18 || current == 20)
        return raOperator ? std::vector<int>{11, 13, 15, 17, 19} : std::vector<int>{};
    return {};
}

bool CRovTokenDist::FillNextStatusCombo(QComboBox* combo, int current, bool raOperator) const
{
    const std::vector<int> shown = NextStatuses(current, raOperator);
    return FillFiltered(combo, [&shown](int id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); });
}

// ---- CRovAHandle ----------------------------------------------------------------

CRovAHandle::CRovAHandle(const CRovAHandle& other) : CRovDictTemplate(other.m_owner, other.m_remoteName)
{
    CRovDictBase::operator=(other);
}

CRovAHandle& CRovAHandle::operator=(const CRovAHandle& other)
{
    CRovDictBase::operator=(other);
    return *this;
}

bool CRovAHandle::FillList(QListWidget* list, const QString& suffix, const std::map<int, int>* slotMap) const
{
    if (!list || !WaitLoaded())
        return false;
    list->clear();
    int position = 0, id = 0;
    QString text;
    for (;;) {
        // GetNext moves position on, so the old value is kept: slotMap is keyed by position, not
        // by identifier. With text Card, suffix # and slot 3 the line reads Card#3; -1 or no entry
        // adds no number.
        const int p = position;
        if (!GetNext(position, id, text))
            break;
        QString line = text + suffix;
        if (slotMap) {
            auto it = slotMap->find(p);
            if (it != slotMap->end() && it->second != -1)
                line += QString::number(it->second);
        }
        auto* item = new QListWidgetItem(line, list);
        item->setData(Qt::UserRole, id);
    }
    return true;
}

// Renumbers the positions after the removed one, since walks stop at the first gap: 5, 7, 9 at 0,
// 1, 2 becomes 5, 9 at 0, 1 when 7 goes. An unknown identifier changes nothing and still gives
// true.
bool CRovAHandle::RemoveId(int id)
{
    m_names.remove(id);
    IdOrderMap order;
    int next = 0;
    for (int p = 0; m_order.contains(p); ++p) {
        if (m_order.value(p) != id)
            order.insert(next++, m_order.value(p));
    }
    m_order = std::move(order);
    return true;
}

// ---- CRovDictionaries -----------------------------------------------------------

CRovDictionaries::CRovDictionaries() = default;

CRovDictionaries::~CRovDictionaries()
{
    if (m_worker.joinable())
        m_worker.join();
}

std::vector<CRovDictBase*> CRovDictionaries::All()
{
    // Run and AllLoaded both walk this list, so a new dictionary has to be added here to be loaded
    // with the rest.
    return {&status,       &privRaOper,      &privOperator,  &privClient,     &caTypes,       &profTypes,
            &profFormats,  &accountTypes,    &holdCodes,     &crlPublishTypes, &crlReasons,   &revReasons,
            &crlModes,     &crlSorts,        &objectTypes,   &objectClasses,  &tokenHandles,  &docFormats,
            &docTypes,     &raTypes,         &certPublish,   &tokenDist,      &tokenApis,     &mifareTypes,
            &printerTypes, &tokenTypes,      &tokenGenTypes, &caSerialTypes,  &caseTypes,     &crlGenTypes,
            &pubModeTypes, &pubTypes,        &clientAttrTypes, &clientProfileTypes, &tokenRequestTypes};
}

bool CRovDictionaries::AllLoaded()
{
    for (CRovDictBase* d : All())
        if (!d->IsLoaded())
            return false;
    return true;
}

// Returns true only when it started a worker. The worker keeps the bare doc pointer, so the
// document has to live until m_loading falls; TeardownSession waits for that.
bool CRovDictionaries::StartLoader(IBrixDocument* doc)
{
    std::lock_guard lock(m_mutex);
    if (m_loading || AllLoaded())
        return false;
    // A finished worker is still joinable, and assigning over it would end the program. Joining
    // under m_mutex cannot block on Run, which cleared m_loading in its last use of the mutex.
    if (m_worker.joinable())
        m_worker.join();
    m_loading = true;
    m_worker = std::thread([this, doc] { Run(doc); });
    return true;
}

void CRovDictionaries::Run(IBrixDocument* doc)
{
    // A failed list does not stop the others; it is loaded again next time.
    for (CRovDictBase* d : All())
        d->Load(doc);
    std::lock_guard lock(m_mutex);
    m_loading = false;
    m_done.notify_all();
}

bool CRovDictionaries::IsLoading() const
{
    std::lock_guard lock(m_mutex);
    return m_loading;
}

void CRovDictionaries::WaitForWorkers() const
{
    using namespace std::chrono_literals;
    const bool gui = OnGuiThread();
    std::unique_lock lock(m_mutex);
    while (m_loading) {
        if (!gui) {
            m_done.wait(lock);
            continue;
        }
        // The window thread keeps its events running: the worker may need it
        // for a message box or a prompt.
        lock.unlock();
        // Unlocked here, because Run needs m_mutex to clear m_loading and an event handler may ask
        // IsLoading.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        lock.lock();
        m_done.wait_for(lock, 5ms, [this] { return !m_loading; });
    }
}

std::shared_ptr<CRovDictionaries> DictionariesFor(const QString& serverKey)
{
    return PerServer<CRovDictionaries>::For(serverKey);
}

void ResetDictionaries()
{
    PerServer<CRovDictionaries>::Reset();
}
