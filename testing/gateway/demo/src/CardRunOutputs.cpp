// What a card's personalization run asks of the server besides its edition:
// the values of the token policy's number generators for the card, and the
// codes e-mail recorded for sending.
#include "Handlers.h"
#include "Codes.h"

#include <cstdlib>
#include <ctime>

namespace gateway_demo {

namespace {

constexpr char kCardNumbers[] = "TokenCardNumber"; // the numbers a card took, by policy entry
constexpr char kPolicyNumber[] = "GetTokenPolicyNumber";
constexpr char kEmailContent[] = "EmailContent";   // an e-mail's texts, by its id
constexpr size_t kNextValueCell = 3, kFormatCell = 5, kMinimumCell = 6, kMaximumCell = 7, kWrapCell = 8;

std::string FieldOf(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

int64_t NumberCell(const Object& o, size_t cell)
{
    return o.cells.size() > cell ? std::strtoll(o.cells[cell].c_str(), nullptr, 10) : 0;
}

// The generator's value formatted ("$(number)" in its format becomes the
// value), its next value stored; none when its range is spent and it does
// not wrap around.
std::optional<std::string> TakeNumber(Context& ctx, Object& generator)
{
    const int64_t value = NumberCell(generator, kNextValueCell), minimum = NumberCell(generator, kMinimumCell),
                  maximum = NumberCell(generator, kMaximumCell);
    if (generator.cells.size() <= kWrapCell || value < minimum || value > maximum)
        return std::nullopt;
    // A spent generator that does not wrap around keeps a value past its range.
    const bool wraps = generator.cells[kWrapCell] == "Tak";
    const int64_t next = value < maximum ? value + 1 : wraps ? minimum : maximum + 1;
    generator.cells[kNextValueCell] = std::to_string(next);
    ctx.store.Put(generator);
    const std::string placeholder = "$(number)", number = std::to_string(value);
    std::string text = generator.cells[kFormatCell].empty() ? placeholder : generator.cells[kFormatCell];
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + number.size()))
        text.replace(at, placeholder.size(), number);
    return text;
}

} // namespace

void InstallCardRunOutputs(Context& ctx)
{
    // The card's value of one number generator of its token policy: the
    // generator's next value the first time, the same value after.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenUniqueNumber"))
        ctx.OnChange(*f, "TokenUnique", [&ctx, f](const gateway::Call& call) {
            const auto card = static_cast<int32_t>(InputNumber(*f, call, "tokenId"));
            const auto entry = static_cast<int32_t>(InputNumber(*f, call, "numberEntryId"));
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "TokenUnique", card))
                return gateway::Reply{refused, {}};
            const auto links = ctx.store.Load(kCardLinks, card);
            const auto number = ctx.store.Load(kPolicyNumber, entry);
            if (!links || !number || FieldOf(*number, "tokenPolicyId").empty() ||
                FieldOf(*number, "tokenPolicyId") != FieldOf(*links, "policy"))
                return gateway::Reply{kInvalidValue, {}};
            const std::string tag = FieldOf(*number, "tag");
            std::optional<std::string> value;
            ctx.store.Batch([&] {
                auto taken = ctx.store.Load(kCardNumbers, card).value_or(std::map<std::string, std::string>{});
                if (const auto it = taken.find(std::to_string(entry)); it != taken.end()) {
                    value = it->second;
                    return;
                }
                auto generator = ctx.store.Get("Number", std::atoi(FieldOf(*number, "numberId").c_str()));
                if (!generator)
                    return;
                value = TakeNumber(ctx, *generator);
                if (!value)
                    return;
                taken[std::to_string(entry)] = *value;
                ctx.store.SetLoad(kCardNumbers, card, taken);
            });
            if (!value)
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::WString(tag), gateway::Value::WString(*value)}};
        });

    // An e-mail for a subscriber the operator reaches, recorded as new for
    // sending; its texts are kept as they came.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateEmail"))
        ctx.OnChange(*f, "Email", [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(InputNumber(*f, call, "vspaceId"));
            const auto client = static_cast<int32_t>(InputNumber(*f, call, "clientId"));
            if (ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = client > 0 ? ctx.Reach(*who, "Client", client) : kInvalidValue)
                return gateway::Reply{refused, {}};
            const std::string to = InputText(*f, call, "mailTo"), subject = InputText(*f, call, "subject");
            if (InputNumber(*f, call, "messageKind") <= 0 || to.empty() || HasSeparator(to) || HasSeparator(subject))
                return gateway::Reply{kInvalidValue, {}};
            const int64_t now = std::time(nullptr);
            Object row{"Email", 0, vspace, 0, kEmailNew, 0, client, 0, now, {}};
            row.cells = {"", EntryName(ctx, "StatusList", kEmailNew), to, subject, DateText(now)};
            int32_t id = 0;
            ctx.store.Batch([&] {
                id = ctx.store.Put(row);
                ctx.store.SetLoad(kEmailContent, id,
                                  {{"messageKind", std::to_string(InputNumber(*f, call, "messageKind"))},
                                   {"chipEditionId", std::to_string(InputNumber(*f, call, "chipEditionId"))},
                                   {"mailFrom", InputText(*f, call, "mailFrom")},
                                   {"mailTo", to},
                                   {"mailCc", InputText(*f, call, "mailCc")},
                                   {"mailBcc", InputText(*f, call, "mailBcc")},
                                   {"subject", subject},
                                   {"body", InputText(*f, call, "body")}});
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });
}

} // namespace gateway_demo
