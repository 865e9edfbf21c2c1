// The session's first calls: connection identifiers, privileges and the
// dictionaries.
#include "Handlers.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace gateway_demo {

// The three role tests share no account type: 2, 4, 6 and 21 pass here, 7 and 8 pass OperatorRole,
// 1, 3 and 5 pass AdministratorRole. A type outside these lists, such as 0, fails all three.
bool ReadOnlyRole(int32_t account_type)
{
    return account_type == 2 || account_type == 4 || account_type == 6 || account_type == 21;
}

bool OperatorRole(int32_t account_type)
{
    return account_type == 7 || account_type == 8;
}

bool AdministratorRole(int32_t account_type)
{
    return account_type == 1 || account_type == 3 || account_type == 5;
}

// Keeps empty parts, so there is one part more than there are separators: "a,,b" split at the
// comma gives "a", "" and "b", and an empty text gives one empty part. EntryName and
// PrivilegeNames therefore check the number of fields before they index them.
std::vector<std::string> Split(std::string_view text, char sep)
{
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(sep, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Pairs names with values by position. The loop stops at the shorter list, so an input the call
// did not send gives null, as an unknown name does. The pointer leads into the call's own inputs
// and must not outlive them.
const gateway::Value* Input(const remote::BrixFunction& f, const gateway::Call& call, std::string_view name)
{
    for (size_t i = 0; i < f.inputs.size() && i < call.inputs.size(); ++i)
        if (name == f.inputs[i].name)
            return &call.inputs[i];
    return nullptr;
}

// The id is compared as plain decimal text, so a field "07" does not match 7, and the first
// matching record wins. A missing dictionary reads like one without the id: an empty name.
std::string EntryName(Context& ctx, const std::string& dictionary, int32_t id)
{
    for (const std::string& record : Split(ctx.store.Dictionary(dictionary).value_or(""), kRecordSep[0])) {
        const auto fields = Split(record, kFieldSep[0]);
        if (fields.size() >= 2 && fields[0] == std::to_string(id))
            return fields[1];
    }
    return {};
}

// Where an id stands in more than one of the three dictionaries, the name from the later key
// replaces the earlier one.
std::map<int32_t, std::string> PrivilegeNames(Context& ctx)
{
    std::map<int32_t, std::string> names;
    for (const char* key : {"PrivList 0 0", "PrivList 1 1", "PrivList 1 0"}) {
        const std::string text = ctx.store.Dictionary(key).value_or("");
        if (text.empty())
            continue;
        for (const std::string& record : Split(text, kRecordSep[0])) {
            const auto fields = Split(record, kFieldSep[0]);
            // The first field must start with a number, since std::stoi throws on other text and
            // that would end the whole lookup.
            if (fields.size() >= 2)
                names[std::stoi(fields[0])] = fields[1];
        }
    }
    return names;
}

namespace {

// The text in each text output of the function (moved into the last), the
// count in the others.
gateway::Reply TextOutputs(const remote::BrixFunction& f, std::vector<uint8_t> bytes, size_t texts, int64_t count)
{
    // Here texts must equal the number of WString outputs: with two, it falls to 1 and the bytes
    // are copied, then to 0 and they are moved. Moving any sooner would leave the later outputs
    // empty.
    gateway::Reply r;
    for (const auto& p : f.outputs) {
        if (p.type == remote::BrixType::WString)
            r.outputs.push_back({gateway::Type::WString, --texts == 0 ? std::move(bytes) : bytes});
        else if (p.type == remote::BrixType::I64)
            r.outputs.push_back(gateway::Value::I64(count));
        else
            r.outputs.push_back(gateway::Value::I32(static_cast<int32_t>(count)));
    }
    return r;
}

size_t TextOutputCount(const remote::BrixFunction& f)
{
    return static_cast<size_t>(std::count_if(f.outputs.begin(), f.outputs.end(),
                                             [](const auto& p) { return p.type == remote::BrixType::WString; }));
}

} // namespace

gateway::Reply TextAndCount(const remote::BrixFunction& f, const std::string& text, int64_t count)
{
    return TextOutputs(f, {text.begin(), text.end()}, TextOutputCount(f), count);
}

AnswerText::AnswerText(const Context& ctx, const gateway::Call& call)
    : AnswerText(TextRoomNow(ctx, call), LargestText(ctx), ctx.largest_text)
{
}

// With the room capped at the largest, a text that passes the largest has always passed the room
// too.
AnswerText::AnswerText(size_t room, size_t largest, size_t memory)
    : room_(std::min(room, largest)), largest_(largest), memory_(memory)
{
}

AnswerText& AnswerText::operator+=(std::string_view part)
{
    // Tested before the addition, so size_ never exceeds largest_ and the subtraction cannot wrap.
    if (part.size() > largest_ - size_)
        throw AnswerNeverFits{};
    // The size never shrinks, so once it is past the room each later part is only counted, and
    // Take throws instead of returning the emptied text. The swap below gives the buffer back,
    // which clear() would not.
    size_ += part.size();
    if (size_ > room_) {
        // Busy unless it passes the largest too: counted on, kept no more.
        std::vector<uint8_t>().swap(text_);
        return *this;
    }
    if (size_ > text_.capacity())
        Grow(size_);
    text_.insert(text_.end(), part.begin(), part.end());
    return *this;
}

void AnswerText::Grow(size_t needed)
{
    constexpr size_t kFirst = 256;
    const size_t held = text_.capacity();
    // With a room of 1000, 256 bytes held and 300 needed, next is 512; from 512, more than half
    // the room, it goes straight to 1000. If memory_ is 1600, 512 stands, as 512 + 1000 fits; if
    // it is 1200, only 200 would be left beside the room, so the first step already takes 1000.
    size_t next = std::min(std::max({needed, held > room_ / 2 ? room_ : 2 * held, kFirst}), room_);
    // While it grows, the text holds its old and its new bytes: it grows to
    // a size that leaves room for a later step to the room, else to the
    // room at once (held + room fits the memory from the start on).
    if (memory_ != SIZE_MAX && next < room_ && next > memory_ - std::min(memory_, room_))
        next = room_;
    text_.reserve(next);
}

std::vector<uint8_t> AnswerText::Take(size_t copies)
{
    copies = std::max<size_t>(copies, 1);
    // Each text output carries its own copy, so the limits hold for size times copies; dividing
    // avoids an overflow. With a room of 1000 and two copies, 501 bytes are refused. The largest
    // is tested first because a text beyond it is beyond the room as well.
    if (size_ > largest_ / copies)
        throw AnswerNeverFits{};
    if (size_ > room_ / copies)
        throw AnswerPastRoom{};
    return std::move(text_);
}

gateway::Reply TextAndCount(const remote::BrixFunction& f, AnswerText text, int64_t count)
{
    const size_t texts = TextOutputCount(f);
    return TextOutputs(f, text.Take(texts), texts, count);
}

gateway::Reply PastRoom(const std::function<void(const std::string&)>& log, const gateway::Call& call)
{
    if (log)
        log(call.name + ": its answer would pass the room its account may still take: busy");
    return {gateway::kBusy, {}};
}

gateway::Reply NeverFits(const std::function<void(const std::string&)>& log, const gateway::Call& call)
{
    if (log)
        log(call.name + ": its answer would pass the most its account may take: not valid");
    return {kInvalidValue, {}};
}

namespace {

// Agrees with Split except for an empty text, which counts as no record. A trailing separator
// counts one more, empty record.
int64_t RecordCount(const std::string& text)
{
    return text.empty() ? 0 : 1 + static_cast<int64_t>(std::count(text.begin(), text.end(), kRecordSep[0]));
}

// Throws while the handlers are being installed, so a name missing from the catalogue shows up
// before any call is answered.
const remote::BrixFunction& Function(const char* name)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(name);
    if (!f)
        throw std::logic_error(std::string("not in the catalogue: ") + name);
    return *f;
}

} // namespace

void InstallSession(Context& ctx)
{
    ctx.On(Function("GetConnectionID"), [&ctx](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        if (!who)
            return gateway::Reply{gateway::kNoPermission, {}};
        const auto terminal = ctx.store.Login(call.terminal_fingerprint);
        // Nine 32-bit words, sent in network byte order as 36 bytes: an id of 258 becomes 00 00 01
        // 02. Without a login for the terminal its two words are 0.
        const int32_t words[9] = {who->id,     who->type, terminal ? terminal->id : 0, terminal ? terminal->type : 0,
                                  who->vspace, who->ra,   0,                           0,
                                  0};
        std::string ids;
        for (int32_t w : words) {
            const uint32_t be = htonl(static_cast<uint32_t>(w));
            ids.append(reinterpret_cast<const char*>(&be), 4);
        }
        return gateway::Reply{0,
                              {gateway::Value::Binary(ids), gateway::Value::WString(who->ident),
                               gateway::Value::WString(who->name), gateway::Value::WString(""),
                               gateway::Value::WString(who->vspace_name), gateway::Value::WString(who->ra_name)}};
    });

    const remote::BrixFunction& priv_list = Function("AccountPrivList");
    ctx.On(priv_list, [&ctx, &priv_list](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        const int32_t account = static_cast<int32_t>(call.inputs[0].Number());
        // An operator reads his own privileges; the administrators, the
        // auditors and the inspector those of any account or group of their
        // spaces.
        const auto reach = [&](const char* kind) { return ctx.Reach(*who, kind, account); };
        // The order matters: reach dereferences who, so it may run only after the null test. One's
        // own id passes without a reach test, and an operator is refused any other. For the rest,
        // an id that is not valid as an account is tried as a group.
        if (!who || (who->id != account && (OperatorRole(who->type) || (reach("Account") == gateway::kNoPermission) ||
                                            (reach("Account") == kInvalidValue && reach("Group") != 0))))
            return gateway::Reply{gateway::kNoPermission, {}};
        // An operator's own list, which his session reads, is what he holds
        // (with what his active groups grant); the privilege page of an
        // account or group lists and removes what was granted to it.
        const std::map<int32_t, std::string> names = PrivilegeNames(ctx);
        std::string text;
        const auto ids = who->id == account && OperatorRole(who->type) ? HeldPrivileges(ctx, account)
                                                                        : ctx.store.Privileges(account);
        // An id without a known name stays in the list with an empty name, so the records match
        // the count returned.
        for (int32_t id : ids)
            text += (text.empty() ? "" : kRecordSep) + std::to_string(id) + kFieldSep + (names.count(id) ? names.at(id) : std::string());
        return TextAndCount(priv_list, text, static_cast<int64_t>(ids.size()));
    });

    // Dictionaries: the store's entries under the function's name and inputs.
    std::set<std::string> names;
    // Keys such as "PrivList 0 0" and "PrivList 1 1" share the name "PrivList", and the set makes
    // sure it is installed once.
    for (const std::string& key : ctx.store.DictionaryKeys())
        names.insert(key.substr(0, key.find(' ')));
    for (const std::string& name : names) {
        const remote::BrixFunction* f = remote::FindBrixRemoteFunction(name);
        if (!f)
            continue;
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            // Rebuilds the store's key from the inputs: 1 and 0 give "PrivList 1 0". The store is
            // read on each call, and a key it does not hold gives an empty text and a count of 0.
            std::string key = f->remoteName;
            for (const gateway::Value& v : call.inputs)
                key += " " + std::to_string(v.Number());
            const std::string text = ctx.store.Dictionary(key).value_or("");
            return TextAndCount(*f, text, RecordCount(text));
        });
    }
}

} // namespace gateway_demo
