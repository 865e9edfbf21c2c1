/*
 * Counts the bytes that rooms hold in two sums, held_ over all accounts and account_held_ for
 * each, both changed under one mutex. Bytes come in through Grow, GrowCall, Resize or Hold and
 * leave when a room shrinks, ends or gives way. Large requests wait in line_ and running calls in
 * calls_waiting_, both on wake_, so whatever frees room has to notify it. An answer goes from Keep
 * to Offer to Collect, and between the last two it may lose its bytes to another account's call.
 */
#include "budget.h"

#include "exchanges.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace gateway {

// Answers that gave way under the lock: their bytes are freed, the waits
// for room woken and their lines logged once the lock is let go (declared
// before it).
class Budget::Gone {
public:
    explicit Gone(Budget& budget) : budget_(budget) {}
    Gone(const Gone&) = delete;
    Gone& operator=(const Gone&) = delete;
    ~Gone()
    {
        if (answers_.empty())
            return;
        budget_.wake_.notify_all();
        for (auto& [bytes, line] : answers_) {
            // The swap frees the memory before the line is logged; clear() would keep the
            // capacity.
            std::vector<uint8_t>().swap(bytes);
            if (budget_.config_.log)
                budget_.config_.log(line);
        }
    }
    void Add(std::vector<uint8_t> bytes, std::string line) { answers_.emplace_back(std::move(bytes), std::move(line)); }

private:
    Budget& budget_;
    std::vector<std::pair<std::vector<uint8_t>, std::string>> answers_;
};

// Release takes the budget's mutex, so the last reference to a room must not go while that mutex
// is held.
Held::~Held()
{
    budget->Release(*this);
}

// Runs before the members go: offered_ never keeps a pointer to a dead answer, and the room is
// released after Forget has let go of the mutex.
Uncollected::~Uncollected()
{
    budget.Forget(*this);
}

// An account without an entry holds 0. A room passed as own must be one of this account's, or the
// subtraction could wrap.
size_t Budget::Holds(const std::string& account, const Held* own) const
{
    auto it = account_held_.find(account);
    return (it == account_held_.end() ? 0 : it->second) - (own ? own->in_share : 0);
}

std::vector<Uncollected*> Budget::Going(const std::string& account, const Held* own, size_t most,
                                        Clock::time_point* next) const
{
    const size_t asking = Holds(account, own);
    const auto grace = std::chrono::milliseconds(std::max(config_.uncollected_grace_ms, 0));
    const Clock::time_point now = Clock::now();
    // The answers that may go, with what their accounts would hold as they go.
    std::map<std::string, size_t, std::less<>> holds;
    std::vector<Uncollected*> may, going;
    *next = Clock::time_point::max();
    for (Uncollected* a : offered_) {
        const size_t h = Holds(a->room->account, nullptr);
        if (a->room->account == account || h <= asking)
            continue;
        // Too young to go, but the earliest end of such a grace tells the waiting caller when to
        // look again.
        if (now - a->since < grace) {
            *next = std::min(*next, a->since + grace);
            continue;
        }
        holds.emplace(a->room->account, h);
        may.push_back(a);
    }
    size_t held = held_;
    // With the asking account at 10, B at 50 (answers of 20 and 15), C at 40 (one of 30), held 100
    // and most 60: B's 20 goes first, leaving B 30 and held 80; then C's 30 goes, leaving held 50,
    // and the loop ends.
    while (held > most) {
        auto first = may.end();
        for (auto it = may.begin(); it != may.end(); ++it) {
            const size_t h = holds[(*it)->room->account];
            // Checked anew each round, as the account's figure falls with each of its answers
            // picked.
            if (h <= asking)
                continue;
            const size_t first_holds = first == may.end() ? 0 : holds[(*first)->room->account];
            if (first == may.end() || h > first_holds ||
                (h == first_holds && (*it)->room->in_budget > (*first)->room->in_budget))
                first = it;
        }
        if (first == may.end())
            break;
        held -= (*first)->room->in_budget;
        holds[(*first)->room->account] -= (*first)->room->in_share;
        going.push_back(*first);
        may.erase(first);
    }
    return going;
}

Budget::Clock::time_point Budget::GiveWay(const std::string& account, const Held* own, size_t most, Gone& gone)
{
    auto next = Clock::time_point::max();
    const std::vector<Uncollected*> going = Going(account, own, most, &next);
    // A trial sum first, so that no answer is lost to a call that would still not fit.
    size_t held = held_;
    for (const Uncollected* a : going)
        held -= a->room->in_budget;
    if (held > most) // together they would not make room
        return next;
    const Clock::time_point now = Clock::now();
    for (Uncollected* a : going) {
        Held& room = *a->room;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - a->since);
        // Built before the counts below are zeroed, as the line quotes them.
        gone.Add(std::move(a->bytes), a->what + ": its answer of " + std::to_string(room.in_budget) + " bytes of " +
                                          room.account + ", not collected in " + std::to_string(waited.count()) +
                                          " ms, gives way to a call of " + account + ": busy");
        held_ -= room.in_budget;
        if (auto it = account_held_.find(room.account); (it->second -= room.in_share) == 0)
            account_held_.erase(it);
        // The room object lives on in its answer; at zero, its later Release subtracts nothing a
        // second time.
        room.in_share = room.in_budget = 0;
        a->gave_way = true;
        offered_.erase(a);
    }
    return Clock::time_point::max();
}

bool Budget::FirstWait(std::unique_lock<std::mutex>& lock, bool* logged, const std::string& line)
{
    if (*logged || !config_.log)
        return false;
    *logged = true;
    // A wake-up sent while the lock is open would be missed, hence the caller's second look before
    // it waits.
    lock.unlock();
    config_.log(line);
    lock.lock();
    return true;
}

bool Budget::Reserve(std::string_view function, const std::string* account, uint32_t length, Room* room)
{
    room->reset();
    if (!account || IsBuiltin(function))
        return true;
    *room = std::make_shared<Held>(this, *account);
    // A length of 65536 does not wait, 65537 does. When this fails, *room is left set to a room
    // that holds nothing.
    return Grow(**room, length, length, length > kSmallRequest);
}

bool Budget::Behind(const std::list<InLine>::iterator* place, const std::string& account) const
{
    // Stops at the request's own entry, so that it never counts as behind itself.
    for (auto it = line_.begin(); it != line_.end() && (!place || it != *place); ++it)
        if (it->room->account == account || ShareFits(it->room->account, it->share))
            return true;
    return false;
}

bool Budget::Grow(Held& room, size_t share, size_t budget, bool wait)
{
    // What could never fit is refused without a wait; this also keeps Total() - budget below from
    // wrapping.
    if (share > Share() || budget > Total())
        return false;
    bool logged = false;
    Gone gone(*this);
    std::unique_lock lock(mutex_);
    const auto wait_for = std::chrono::milliseconds(wait ? std::max(config_.budget_wait_ms, 0) : 0);
    auto until = Clock::now() + wait_for;
    const size_t most = Total() - budget;
    // Its place in line while it waits; those behind it look again once it leaves.
    struct Queued {
        Budget& budget;
        std::optional<std::list<InLine>::iterator> at;
        bool served = false;
        // Destroyed before the lock declared above it, so line_ is changed with the mutex still
        // held. A request that gives up marks nobody: those behind it keep their deadlines.
        ~Queued()
        {
            if (!at)
                return;
            if (served)
                for (auto it = std::next(*at); it != budget.line_.end(); ++it)
                    it->ahead_served = true;
            budget.line_.erase(*at);
            budget.wake_.notify_all();
        }
    } place{*this, std::nullopt};
    for (;;) {
        if (stopping_)
            return false;
        // Only the account's own hold its share: none of them gives way.
        auto next = Clock::time_point::max();
        if (ShareFits(room.account, share) && (!wait || !Behind(place.at ? &*place.at : nullptr, room.account))) {
            if (budget > 0 && held_ > most)
                next = GiveWay(room.account, &room, most, gone);
            // Looks at held_ again, as GiveWay may just have lowered it. A request for no budget
            // bytes passes even when the budget is overfull.
            if (budget == 0 || held_ <= most)
                break;
        }
        if (place.at && std::exchange((*place.at)->ahead_served, false))
            until = Clock::now() + wait_for; // the line moves: its wait begins anew
        // Without wait the deadline is already reached here, so such a request never enters the
        // line.
        if (Clock::now() >= until)
            return false;
        if (!place.at)
            place.at = line_.insert(line_.end(), InLine{&room, share});
        // Tests wait for this line before they make room.
        if (FirstWait(lock, &logged, "a request of " + room.account + " waits for room"))
            continue;
        // Nobody notifies when a grace time runs out, so the wait also ends at next.
        wake_.wait_until(lock, std::min(until, next));
    }
    place.served = true;
    account_held_[room.account] += share;
    held_ += budget;
    room.in_share += share;
    room.in_budget += budget;
    return true;
}

bool Budget::Resize(Held& room, size_t bytes, bool answers_give_way)
{
    Gone gone(*this);
    bool freed = false;
    {
        std::lock_guard lock(mutex_);
        const size_t others = Holds(room.account, &room);
        // Compared by subtraction, after bytes is known to be within the share, so that no sum can
        // overflow.
        if (bytes > Share() || others > Share() - bytes ||
            bytes > Total())
            return false;
        // held_ still includes the room's old bytes. With a total of 100, 20 held and 30 wanted,
        // most is 90: the others may then hold 70.
        const size_t most = Total() - bytes + room.in_budget;
        if (held_ > most && answers_give_way)
            GiveWay(room.account, &room, most, gone);
        if (held_ - room.in_budget > Total() - bytes)
            return false;
        freed = Place(room, bytes);
    }
    if (freed)
        wake_.notify_all();
    return true;
}

bool Budget::Place(Held& room, size_t bytes)
{
    const bool freed = bytes < room.in_share || bytes < room.in_budget;
    const size_t others = Holds(room.account, &room);
    // An entry at zero is removed, so the map keeps no accounts that hold nothing.
    if (others + bytes > 0)
        account_held_[room.account] = others + bytes;
    else
        account_held_.erase(room.account);
    held_ = held_ - room.in_budget + bytes;
    room.in_share = room.in_budget = bytes;
    return freed;
}

// Checks no limit, so held_ may pass Total() and an account its share; the readers of these sums
// clamp for that.
void Budget::Hold(Held& room, size_t bytes)
{
    bool freed = false;
    {
        std::lock_guard lock(mutex_);
        freed = Place(room, bytes);
    }
    if (freed)
        wake_.notify_all();
}

Room Budget::NewCallRoom(std::string account)
{
    Room room = NewRoom(std::move(account));
    std::lock_guard lock(mutex_);
    // Counts from 1 under the lock, so two calls never share an order.
    room->order = ++calls_;
    return room;
}

Budget::Growth Budget::GrowCall(Held& room, size_t bytes, bool may_wait)
{
    bool logged = false;
    std::unique_lock lock(mutex_);
    const auto until = Clock::now() + std::chrono::milliseconds(std::max(config_.budget_wait_ms, 0));
    // Takes the call off the waiting set on every return, still under the lock; erasing one that
    // never waited does nothing.
    const struct Waiting {
        std::set<Held*>& waiting;
        Held& room;
        ~Waiting() { waiting.erase(&room); }
    } waiting{calls_waiting_, room};
    for (;;) {
        if (room.in_share + bytes > std::min(Share(), Total()))
            return Growth::kTooLarge;
        if (stopping_)
            return Growth::kBusy;
        // Includes this room. With a total of 100, this room at 10, its account's others at 20 and
        // other accounts at 60, 25 more bytes make 95 without those 20, so waiting can help; 35
        // make 105, so it is busy at once.
        const size_t account = Holds(room.account, nullptr);
        if (account + bytes <= Share() && held_ + bytes <= Total())
            break;
        // Beside the other accounts' calls alone it does not fit.
        if (held_ - (account - room.in_share) + bytes > Total())
            return Growth::kBusy;
        // The later call gives way to an earlier one of its account that
        // waits: else each could wait for the other's room.
        for (const Held* other : calls_waiting_)
            if (other->account == room.account && other->order < room.order)
                return Growth::kBusy;
        if (!may_wait)
            return Growth::kHeldBack;
        if (Clock::now() >= until)
            return Growth::kBusy;
        // Only the first insertion notifies; doing so on each pass would have waiting calls wake
        // one another over and over.
        if (calls_waiting_.insert(&room).second)
            wake_.notify_all(); // later calls of the account waiting look again

        // Tests wait for this line before they let the account's other calls go on.
        if (FirstWait(lock, &logged, "a call of " + room.account + " waits for its account's room"))
            continue;
        wake_.wait_until(lock, until);
    }
    account_held_[room.account] += bytes;
    held_ += bytes;
    room.in_share += bytes;
    room.in_budget += bytes;
    return Growth::kGrown;
}

void Budget::Release(Held& room)
{
    {
        std::lock_guard lock(mutex_);
        held_ -= room.in_budget;
        auto it = account_held_.find(room.account);
        // The entry may be gone already if the account's last bytes gave way.
        if (it != account_held_.end() && (it->second -= room.in_share) == 0)
            account_held_.erase(it);
    }
    wake_.notify_all();
}

bool Budget::Full(const Held& request)
{
    std::lock_guard lock(mutex_);
    return Holds(request.account, &request) >= Share() ||
           held_ - request.in_budget >= Total();
}

Room Budget::ForAnswer(Room request, size_t size, bool kept)
{
    if (!request)
        return nullptr;
    // A failed Resize changes nothing, so the request's bytes stay counted until its room is
    // dropped or Hold replaces them.
    if (Resize(*request, size, true))
        return request;
    if (!kept)
        return nullptr;
    Hold(*request, size);
    return request;
}

std::shared_ptr<Uncollected> Budget::Keep(std::string what, std::vector<uint8_t> busy)
{
    auto answer = std::make_shared<Uncollected>(*this);
    answer->what = std::move(what);
    answer->busy = std::move(busy);
    return answer;
}

void Budget::Offer(Uncollected& answer, std::vector<uint8_t> bytes, Room room, bool read_only)
{
    {
        std::lock_guard lock(mutex_);
        answer.bytes = std::move(bytes);
        // The answer must have no room yet: dropping an old one here could call Release under this
        // same mutex.
        answer.room = std::move(room);
        // An answer not offered keeps its bytes until Collect.
        if (!read_only || !answer.room || answer.room->in_budget == 0)
            return;
        answer.since = Clock::now();
        offered_.insert(&answer);
    }
    wake_.notify_all(); // a wait for room may end once its grace does
}

std::vector<uint8_t> Budget::Collect(Uncollected& answer)
{
    std::lock_guard lock(mutex_);
    offered_.erase(&answer);
    // Withdrawn and read under one lock, so an answer either gave way before this or no longer
    // can. The bytes are moved out: a second call would find none.
    return answer.gave_way ? std::move(answer.busy) : std::move(answer.bytes);
}

void Budget::Forget(Uncollected& answer)
{
    std::lock_guard lock(mutex_);
    offered_.erase(&answer);
}

size_t Budget::RoomFor(const Held& request)
{
    std::lock_guard lock(mutex_);
    size_t all = held_ - request.in_budget;
    // Answers that would give way to the call's answer count as free: a
    // budget full of them must not make every later answer too small.
    auto next = Clock::time_point::max();
    // A most of 0 lists every answer that could go; none is made to.
    for (const Uncollected* a : Going(request.account, &request, 0, &next))
        all -= std::min(all, a->room->in_budget);
    const size_t held = Holds(request.account, &request);
    // Clamped, as Hold may overfill either bound. With a share of 100 and 30 held, and a total of
    // 200 and 150 held, the result is 50.
    return std::min(Share() - std::min(held, Share()),
                    Total() - std::min(all, Total()));
}

void Budget::Stop()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a wait about to begin cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
}

void Budget::Restart()
{
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

} // namespace gateway
