// Changes of objects: the status changes of every list kind.
#include "Handlers.h"

#include <cctype>
#include <string_view>

namespace gateway_demo {

namespace {

constexpr int32_t kAccountBlockedForGood = 15;
constexpr uint32_t kAlreadyInStatus = 93;

// The lengths are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since std::tolower is undefined for negative char values.
bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Finds the list kind an object name stands for by searching the catalogue for a function called
// kind plus "ListHeader". Case is ignored, and the catalogue's spelling is returned, so callers
// can use it as a store key. The result is empty when no such function exists or the store has no
// header for the kind.
std::string KindOf(Context& ctx, std::string_view object)
{
    // This object's name in the functions differs from its list kind, so it is translated before
    // the search.
    if (object == "X509Prof")
        object = "Prof";
    for (const remote::BrixFunction& f : remote::BrixCatalogue()) {
        const std::string_view name = f.name;
        constexpr std::string_view tail = "ListHeader";
        if (name.size() > tail.size() && name.substr(name.size() - tail.size()) == tail) {
            const std::string kind(name.substr(0, name.size() - tail.size()));
            if (SameText(kind, object) && ctx.store.Header(kind))
                return kind;
        }
    }
    return {};
}

// Keeps the status number and its name in the row in step, then stores the object; setting the
// number alone would leave the old name in the list.
void PutWithStatus(Context& ctx, Object& object, int32_t status)
{
    object.status = status;
    // The status column shows the status's name.
    const auto names = Split(ctx.store.Header(object.kind).value_or(""), kFieldSep[0]);
    // Without a Status column the index equals the number of header names, and the size check
    // below then leaves a row no longer than its header untouched.
    const auto column = std::find(names.begin(), names.end(), "Status") - names.begin();
    if (static_cast<size_t>(column) < object.cells.size())
        object.cells[static_cast<size_t>(column)] = EntryName(ctx, "StatusList", status);
    ctx.store.Put(object);
}

void InstallChanges(Context& ctx)
{
    for (const remote::BrixFunction& f : remote::BrixCatalogue()) {
        const std::string_view name = f.name;
        // Object and status first; a reason after them is not kept.
        if (!name.starts_with("Change") || !name.ends_with("Status") || f.inputs.size() < 2 ||
            f.inputs[0].type != remote::BrixType::I32 || f.inputs[1].type != remote::BrixType::I32 ||
            !f.outputs.empty())
            continue;
        // Cuts off six letters at each end: ChangeCertPolicyStatus has 22, so 10 remain from
        // position 6, giving CertPolicy. The two tests above guarantee at least 12 letters, so the
        // subtraction cannot wrap.
        const std::string kind = KindOf(ctx, name.substr(6, name.size() - 12));
        if (kind.empty())
            continue;
        // A protected object keeps its status, and nobody changes his own
        // account's; a permanently blocked account stays so.
        ctx.OnChange(f, kind, [&ctx, kind](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs[0].Number());
            const auto status = static_cast<int32_t>(call.inputs[1].Number());
            const std::string status_name = EntryName(ctx, "StatusList", status);
            std::optional<Object> object;
            if (const uint32_t refused = ReachToChange(ctx, *who, kind, id, &object))
                return gateway::Reply{refused, {}};
            if (object->locked || (kind == "Account" && id == who->id))
                return gateway::Reply{gateway::kNoPermission, {}};
            // An unknown status number has no name in the dictionary. This is told only after the
            // access checks, so a caller without the right gets the refusal instead.
            if (status_name.empty())
                return gateway::Reply{kInvalidValue, {}};
            // This test precedes the next one on purpose of the result: a permanently blocked
            // account asked for status 15 again answers 93, while any other status gives
            // kInvalidValue.
            if (kind == "Account" && object->status == status)
                return gateway::Reply{kAlreadyInStatus, {}};
            if (kind == "Account" && object->status == kAccountBlockedForGood)
                return gateway::Reply{kInvalidValue, {}};
            if (kind == "TokenPolicy")
                if (const uint32_t refused = TokenPolicyStatusRefusal(ctx, *object, status))
                    return gateway::Reply{refused, {}};
            // All refusals come before this point, so a refused call changes nothing.
            PutWithStatus(ctx, *object, status);
            // The logins are gone through after the new status is stored, and after every status
            // change of an account, not just a block.
            if (kind == "Account") // a blocked account's connections end
                ctx.EndRefusedLogins();
            return gateway::Reply{0, {}};
        });
    }
}

} // namespace gateway_demo
