#include "impl.h"
#include "memory.h"

#include <future>
#include <thread>
#include <tuple>

namespace gateway {

namespace {

// The bytes of a call's answer as it goes out (faults aside).
size_t AnswerSize(const Reply& r)
{
    size_t size = wire::kHeaderSize + wire::kResultBlockSize;
    if (r.result == kOk)
        for (const Value& v : r.outputs)
            size += wire::kBlockHeaderSize + v.bytes.size();
    return size;
}

} // namespace

bool Gateway::Impl::SendAnswer(Connection& c, std::span<const uint8_t> bytes, std::shared_ptr<void> room,
                               const std::string& what)
{
    if (!room)
        return c.Write(bytes);
    if (bytes.size() > 1 && !c.Write(bytes.first(bytes.size() - 1)))
        return false;
    room.reset();
    const bool sent = c.Write(bytes.last(std::min<size_t>(bytes.size(), 1)));
    Log(what + (sent ? ": its answer sent" : ": its answer not taken"));
    return sent;
}

bool Gateway::Impl::HandleRequest(Connection& c, const wire::Header& h)
{
    const std::string who = "connection " + std::to_string(c.id);
    std::string name;
    std::vector<Value> inputs;
    bool typed = false;
    Room room; // of the request's bytes, until its handler is done
    {
        Bytes body;
        if (!ReadRequest(c, h, &name, &body, &room))
            return false;
        if (body.empty()) // refused as busy, the connection goes on
            return true;
        std::vector<wire::Block> blocks;
        if (!wire::ParseBody(h, body, &name, &blocks)) {
            Log(who + ": malformed request refused");
            return c.Write(wire::Ack(0, kPacketFormat));
        }
        typed = wire::DecodeInputs(std::move(body), blocks, &inputs);
    }
    const bool versions_known = h.prog_ver == 1 && h.func_ver == 1;
    uint32_t refused = 0;
    if (!IsBuiltin(name)) {
        refused = CheckUser(c, h.user);
        if (!refused) {
            const Connection::User& user = c.users.at(h.user);
            if (h.session == 0)
                refused = kNoSession;
            else if (std::find(user.sessions.begin(), user.sessions.end(), h.session) == user.sessions.end())
                refused = kInvalidSession;
        }
        if (!refused && !versions_known)
            refused = kUnknownFunction;
    }
    if (refused) // nothing of it is kept
        std::vector<Value>().swap(inputs);
    else
        CountCall(name, inputs);
    const Faults f = faults.ForCall(name);
    if (f.Has(Fault::DropMidRequest)) {
        Log(who + ": " + name + " dropped");
        c.dropped = true;
        return false;
    }
    if (c.polling && !IsBuiltin(name) && c.polled.count(h.operation)) {
        Log(who + ": operation " + std::to_string(h.operation) + " is already pending");
        return c.Write(wire::Ack(0, kPacketFormat));
    }
    if (c.polling && !IsBuiltin(name) && c.polled.size() >= config.max_polled) {
        Log(who + ": " + std::to_string(config.max_polled) + " answers not collected, " + name + " refused");
        return c.Write(wire::Ack(0, kBusy));
    }
    const std::string account = AccountOf(c, h.user);
    if (room && budget.Full(*room)) {
        Log(who + ": answers held fill the budget or the account's share, " + name + " refused");
        return c.Write(wire::Ack(0, kBusy));
    }
    // Without polling, a delay or split writes the acknowledgement and the
    // response leave in one write, as a busy server's would.
    const auto delay = f.Delay();
    Bytes ack = wire::Ack(wire::kAckCode, kOk);
    const bool ack_with_response =
        !c.polling && delay.count() == 0 && !c.split_writes && !f.Has(Fault::NoAnswer);
    // A polled call is acknowledged once it is queued: the client that has
    // its acknowledgement knows it waits its turn.
    const bool ack_when_queued = c.polling && !IsBuiltin(name) && !f.Has(Fault::NoAnswer);
    if (!ack_with_response && !ack_when_queued && !c.Write(ack))
        return false;
    if (f.Has(Fault::NoAnswer)) {
        Log(who + ": " + name + " never answered");
        c.Silent();
        return false;
    }
    const auto answer = [&](Bytes response, std::shared_ptr<void> room = nullptr) {
        const std::string what = who + ": " + name + " op " + std::to_string(h.operation);
        if (!ack_with_response)
            return SendAnswer(c, response, std::move(room), what);
        ack.insert(ack.end(), response.begin(), response.end());
        return SendAnswer(c, ack, std::move(room), what);
    };

    if (IsBuiltin(name)) {
        Answer a = versions_known ? RunBuiltin(c, h, name, inputs, typed) : Answer{kUnknownFunction, h.user, h.session, {}};
        Log(who + ": " + name + " op " + std::to_string(h.operation) + " result " + std::to_string(a.result));
        std::this_thread::sleep_for(delay);
        return answer(wire::Response(h, a.user, a.session, a.result, a.outputs, f.Response()));
    }

    Call call;
    call.name = name;
    call.inputs = std::move(inputs);
    call.operation = h.operation;
    call.user_context = h.user;
    call.session_context = h.session;
    call.terminal_fingerprint = c.terminal_fingerprint;
    call.connection = c.id;
    if (!refused)
        call.operator_fingerprint = c.users.at(h.user).fingerprint;
    // The call starts only while its account has room beside what the call
    // holds itself. Its answer, once made and before it is encoded, takes
    // the place of the request's room in the account's share and the budget
    // (held until it is sent) when it fits beside what the others hold;
    // otherwise it is not kept and the call is answered busy, its result
    // alone, unless the call may have changed something: that answer is
    // held all the same. A call whose account's turn did not come in time is answered
    // busy too, its request's room given back at once. A call refused for
    // its user context took no room, and its answer takes none. What the
    // handler allocates while it runs counts against its account's room
    // too.
    auto respond = [this, call = std::move(call), refused, typed, h, rf = f.Response(), who, room,
                    account](bool turn) mutable -> std::tuple<Bytes, Room, bool> {
        const bool starts = turn && (!room || !budget.Full(*room));
        if (starts && room) // the room its answer may take beside what the others hold
            call.answer_room = budget.RoomFor(*room);
        Reply r = !starts  ? Reply{kBusy, {}, true}
                  : refused ? Reply{refused, {}, true}
                            : WithCallMemory(
                                  call_memory, account,
                                  [&] { return Dispatch(call, typed); },
                                  who + ": " + call.name + " op " + std::to_string(h.operation), config.log);
        std::vector<Value>().swap(call.inputs);
        Room held;
        if (!starts) {
            room.reset();
            Log(who + (turn ? ": answers held fill the budget or the account's share, "
                            : ": its account's calls at once did not give it a turn in time, ") +
                call.name + " not started");
        } else if (room && !(held = budget.ForAnswer(std::move(room), AnswerSize(r), !r.read_only))) {
            Log(who + ": " + call.name + " op " + std::to_string(h.operation) + ": its answer of " +
                std::to_string(AnswerSize(r)) + " bytes would pass the budget or the account's share: busy");
            r = {kBusy, {}, true};
        }
        Log(who + ": " + call.name + " op " + std::to_string(h.operation) + " result " + std::to_string(r.result));
        return {wire::Response(h, h.user, h.session, r.result, r.outputs, rf), std::move(held), r.read_only};
    };
    room.reset(); // the call holds it
    // On the connection's thread the call waits for its account's turn; on
    // a worker it has it.
    const auto in_turn = [this, &account](auto& run) {
        const Turns::Turn turn(turns, account);
        return run(turn.taken);
    };
    if (!c.polling) {
        auto [response, answer_room, read_only] = in_turn(respond);
        std::this_thread::sleep_for(delay);
        return answer(std::move(response), std::move(answer_room));
    }
    // Made, the answer waits in kept to be collected; it may give way
    // meanwhile, and its client then gets this busy response in its place.
    auto kept = budget.Keep(who + ": " + name + " op " + std::to_string(h.operation),
                            wire::Response(h, h.user, h.session, kBusy, {}, f.Response()));
    auto done = std::make_shared<std::promise<std::pair<Bytes, std::shared_ptr<void>>>>();
    auto response = done->get_future();
    auto task = [this, done, kept, respond = std::move(respond)](bool turn) mutable {
        try {
            auto [bytes, room, read_only] = respond(turn);
            budget.Offer(*kept, std::move(bytes), std::move(room), read_only);
            kept.reset(); // its connection holds it, until it ends
            done->set_value({});
        } catch (...) {
            done->set_exception(std::current_exception());
        }
        return 0;
    };
    if (config.polled_at_once)
        in_turn(task);
    else
        turns.Submit(account, c.id, [task = std::move(task)]() mutable { task(true); });
    c.polled[h.operation] = {std::move(response), Clock::now() + delay, h.session, std::move(kept)};
    return c.Write(ack);
}

// The function block first, then the rest of the body as it comes: memory
// follows the bytes received, never the length announced, and a length
// beyond the function's bound is refused before its body is read. Before
// the rest is read, the request takes room for its whole length as the
// budget's rules say (Budget::Reserve); when there is none, the rest of its
// body is read and dropped and it is refused as busy (an empty body). The
// body comes within its own time, however slowly its bytes come.
bool Gateway::Impl::ReadRequest(Connection& c, const wire::Header& h, std::string* name, Bytes* body, Room* room)
{
    const std::string who = "connection " + std::to_string(c.id);
    auto refuse = [&](const std::string& why) {
        Log(who + ": " + why);
        c.Write(wire::Ack(0, kPacketFormat));
        return false;
    };
    if (h.length < wire::kHeaderSize + wire::kBlockHeaderSize || h.length > config.max_packet)
        return refuse("request length " + std::to_string(h.length) + " refused");
    const size_t size = h.length - wire::kHeaderSize;
    struct BodyTime {
        Connection& c;
        const Config& config;
        Clock::time_point start = Clock::now(), paused = start;
        size_t got = 0;
        // Waiting for room in the budget is no time of the body's.
        void Pause()
        {
            paused = Clock::now();
            c.transfer_deadline = 0;
        }
        void Resume()
        {
            start += Clock::now() - paused;
            Took(0);
        }
        void Took(size_t n)
        {
            got += n;
            if (config.body_timeout_ms <= 0)
                return;
            const auto more = std::chrono::seconds(config.body_min_rate ? got / config.body_min_rate : 0);
            c.transfer_late = "its request body too slow";
            c.transfer_deadline = (start + std::chrono::milliseconds(config.body_timeout_ms) + more).time_since_epoch().count();
        }
        ~BodyTime() { c.transfer_deadline = 0; }
    } time{c, config};
    time.Took(0);
    const auto read = [&](uint8_t* into, size_t n) {
        if (!c.Read(into, n))
            return false;
        time.Took(n);
        return true;
    };
    body->resize(wire::kBlockHeaderSize);
    if (!read(body->data(), body->size()))
        return false;
    // A function block that does not frame a name gets the small bound; the
    // body is read all the same and refused as malformed.
    const uint64_t name_size = wire::GetBE(body->data() + 2, 4);
    const bool named = (*body)[0] == wire::kFunctionCode && name_size <= kMaxNameSize &&
                       name_size <= size - wire::kBlockHeaderSize;
    name->clear();
    if (named) {
        body->resize(wire::kBlockHeaderSize + name_size);
        if (!read(body->data() + wire::kBlockHeaderSize, name_size))
            return false;
        name->assign(body->begin() + wire::kBlockHeaderSize, body->end());
    }
    // Before its user has logged in, a request is read no further than a login's.
    const bool logged_in = c.users.count(h.user) != 0;
    const uint32_t bound = named && logged_in ? RequestBound(*name) : std::min(kSmallRequest, config.max_packet);
    if (h.length > bound)
        return refuse("request length " + std::to_string(h.length) + " of " + *name + " beyond its bound " +
                      std::to_string(bound));
    // Waiting for room is no time of the body's.
    const std::string* account = logged_in ? &c.users.at(h.user).account : nullptr;
    time.Pause();
    const bool fits = budget.Reserve(*name, account, h.length, room);
    time.Resume();
    if (fits) {
        if (*room && h.length > kSmallRequest)
            Log(who + ": " + *name + " of " + std::to_string(h.length) + " bytes: its body is read");
        while (body->size() < size) {
            const size_t at = body->size();
            const size_t part = std::min(kReadChunk, size - at);
            body->resize(at + part);
            if (!read(body->data() + at, part))
                return false;
        }
        return true;
    }
    Log(who + ": no room for " + std::to_string(h.length) + " request bytes of " + *name + ": busy");
    room->reset();
    uint8_t sink[4096];
    for (size_t left = size - body->size(); left > 0; left -= std::min(left, sizeof sink))
        if (!read(sink, std::min(left, sizeof sink)))
            return false;
    body->clear();
    return c.Write(wire::Ack(0, kBusy));
}

bool Gateway::Impl::HandlePing(Connection& c, const wire::Ping& ping)
{
    if (ping.length != wire::kPingSize)
        return false;
    auto it = c.polled.find(ping.operation);
    const bool known = it != c.polled.end() && it->second.session == ping.session;
    if (ping.command == wire::kPingIsReady) {
        const bool ready = known && Clock::now() >= it->second.ready_at &&
                           it->second.response.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        return c.Write(wire::Ack(wire::kAckCode, ready ? 1 : 0));
    }
    if (ping.command != wire::kPingSend || !known) {
        Log("connection " + std::to_string(c.id) + ": ping for an operation that is not pending");
        return false;
    }
    std::this_thread::sleep_until(it->second.ready_at);
    it->second.response.get();
    std::shared_ptr<Uncollected> kept = std::move(it->second.kept); // its room held until it is sent
    c.polled.erase(it);
    const Bytes answer = budget.Collect(*kept);
    const std::string what = kept->what;
    return SendAnswer(c, answer, std::move(kept), what);
}

Reply Gateway::Impl::Dispatch(const Call& call, bool typed)
{
    Handler handler;
    std::optional<Signature> signature;
    {
        std::lock_guard lock(mutex);
        if (auto it = handlers.find(call.name); it != handlers.end())
            handler = it->second;
        if (auto it = signatures.find(call.name); it != signatures.end())
            signature = it->second;
    }
    if (!handler)
        return {kUnknownFunction, {}};
    if (!typed || (signature && !SameTypes(call.inputs, signature->inputs)))
        return {kInvalidInput, {}};
    Reply r;
    try {
        r = handler(call);
    } catch (const std::exception& e) {
        Log(call.name + ": handler failed: " + e.what());
        return {kInvalidOutput, {}};
    }
    const bool outputs_ok =
        std::none_of(r.outputs.begin(), r.outputs.end(),
                     [](const Value& v) { return v.type == Type::UserContext || v.type == Type::SessionContext; }) &&
        (!signature || r.result != kOk || SameTypes(r.outputs, signature->outputs));
    if (!outputs_ok) {
        Log(call.name + ": handler outputs do not fit the function");
        return {kInvalidOutput, {}};
    }
    return r;
}

} // namespace gateway
