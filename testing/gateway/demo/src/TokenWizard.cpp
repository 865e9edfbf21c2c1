// What the token personalization wizard reads: the token models of a space
// and the key handles a token policy's certificates and objects use.
#include "Handlers.h"

#include "Sql.h"

namespace gateway_demo {

namespace {

// Each number becomes four bytes, highest first, with no separator or count, so the length is four
// times the number of entries: {1, 258} gives 00 00 00 01 00 00 01 02. The cast to unsigned keeps
// the bit pattern of a negative number, so -1 gives FF FF FF FF.
std::string BigEndian(const std::vector<int32_t>& numbers)
{
    std::string bytes;
    for (const int32_t n : numbers)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(n) >> shift) & 0xFF));
    return bytes;
}

// The handles of a policy's entries of one kind, in the order they were added.
std::vector<int32_t> Handles(Context& ctx, const char* kind, const char* load, int32_t policy)
{
    const std::vector<int32_t> ids = TokenPolicyEntries(ctx, kind, load, policy);
    std::vector<int32_t> handles;
    // An entry with no stored handleId is skipped, so the result can be shorter than the list of
    // ids and positions in the two need not match. Text that does not start with a number counts
    // as handle 0 and is still added.
    for (const int32_t id : ids)
        if (const auto fields = ctx.store.Load(load, id); fields && fields->count("handleId"))
            handles.push_back(static_cast<int32_t>(std::strtol(fields->at("handleId").c_str(), nullptr, 10)));
    return handles;
}

} // namespace

void InstallTokenWizard(Context& ctx)
{
    // The models a space may personalize: every model of the space and of all spaces.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenModelByVsID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const gateway::Value* asked = Input(*f, call, "vspaceId");
            // An input that is not there is asked for as space 0; a negative answer means refusal.
            const int32_t vspace = ctx.SpaceFor(*who, asked ? static_cast<int32_t>(asked->Number()) : 0);
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            std::vector<int32_t> ids;
            {
                // The lock covers the id query alone. The names are loaded after it is released,
                // so a model whose load is gone by then is passed over below.
                std::lock_guard lock(ctx.store.mutex());
                // Space 0 turns the filter off and lists the models of every space; space 5 lists
                // those stored under 0 or 5.
                sql::Statement s(ctx.store.db().handle(),
                                 "SELECT id FROM objects WHERE kind = 'TokenModel' AND (?1 = 0 OR vspace IN (0, ?1))"
                                 " ORDER BY id");
                for (s.Bind({int64_t{vspace}}); s.Step();)
                    ids.push_back(static_cast<int32_t>(s.Int(0)));
            }
            AnswerText text(ctx, call);
            int64_t count = 0;
            for (const int32_t id : ids) {
                const auto load = ctx.store.Load("GetTokenModelByID", id);
                // A model without a name is neither listed nor counted, so the count matches the
                // records in the text, not the ids found.
                if (!load || !load->count("name"))
                    continue;
                // The separator goes before each record except the first, so none trails at the
                // end.
                text += (text.empty() ? "" : kRecordSep) + std::to_string(id) + kFieldSep + load->at("name");
                ++count;
            }
            return TextAndCount(*f, std::move(text), count);
        });

    // The certificate and object handles of a policy the caller reaches.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenVendorHandles"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const gateway::Value* asked = Input(*f, call, "tokenPolicyId");
            const int32_t policy = asked ? static_cast<int32_t>(asked->Number()) : 0;
            const auto object = ctx.store.Get("TokenPolicy", policy);
            // An unknown policy is an invalid value; one that exists outside the caller's space is
            // a refusal, so the lookup has to come first.
            if (!object)
                return gateway::Reply{kInvalidValue, {}};
            if (!ctx.InSpace(*who, object->vspace))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto certs = Handles(ctx, "TokenPolicyCert", "GetTokenPolicyCert", policy);
            const auto objects = Handles(ctx, "TokenPolicyObj", "GetTokenPolicyObject", policy);
            // Each count is in handles, not bytes: three certificates give 12 bytes and the count
            // 3.
            return gateway::Reply{0,
                                  {gateway::Value::Binary(BigEndian(certs)), gateway::Value::I32(int32_t(certs.size())),
                                   gateway::Value::Binary(BigEndian(objects)),
                                   gateway::Value::I32(int32_t(objects.size()))}};
        });
}

} // namespace gateway_demo
