/*
 * Works out which status changes a request allows and carries one out. The table kRules serves
 * both TokenRequestStepPrivilege, which looks up a single step, and UpdateActions, which combines
 * the record's type and status with the user's privileges into one target status per action in
 * m_actions. ChangeStatus sends m_newStatus, which must be set beforehand, and changes the local
 * status only once the server has accepted it.
 */
#include "remote/UlvRequest.h"

template <>
IRequestStatusText& Seam<IRequestStatusText>::Default()
{
    // Ask() gives nullopt here, which ChangeStatus takes as a cancel: with this default a change
    // to 226 returns 1 and sends nothing.
    struct Cancelled : IRequestStatusText {
        std::optional<QString> Ask() override { return std::nullopt; }
    };
    static Cancelled cancelled;
    return cancelled;
}

namespace {

constexpr int kRejected = 226;

// One action of one request type: the privilege it needs (0: never offered)
// and the new status from each starting status.
struct ActionRule {
    int privilege;
    // Steps left out are zero-filled, so 0 cannot serve as a real status; both readers of the
    // table have to pass over it.
    struct Step {
        int from, to;
    } steps[2];
};

using RulesOfType = ActionRule[CUlvRequest::kActionCount];

// Per request type 1, 2 and 3, the actions in the order of CUlvRequest::Action.
constexpr RulesOfType kRules[] = {
    {{69, {{221, 222}}},
     {69, {{221, kRejected}, {222, kRejected}}},
     {69, {{221, 205}}},
     {69, {{205, 221}}},
     {72, {{222, 203}}},
     {72, {{144, 223}, {145, kRejected}}},
     {0, {}}},
    {{70, {{221, 222}}},
     {70, {{221, kRejected}, {222, kRejected}}},
     {70, {{221, 203}}},
     {70, {{205, 221}}},
     {0, {}},
     {0, {}},
     {0, {}}},
    {{0, {}},
     {72, {{203, kRejected}}},
     {68, {{201, 205}}},
     {68, {{205, 201}}},
     {72, {{201, 203}}},
     {72, {{144, 223}, {145, kRejected}}},
     {68, {{201, 202}}}},
};

} // namespace

int TokenRequestStepPrivilege(int requestType, int from, int to)
{
    if (requestType < 1 || requestType > static_cast<int>(std::size(kRules)) || to == 0)
        return 0;
    // The first match wins: type 1 from 222 to 203 gives 72, while type 2 has no such step and
    // gives 0.
    for (const ActionRule& rule : kRules[requestType - 1])
        for (const auto& step : rule.steps)
            if (rule.privilege != 0 && step.from == from && step.to == to)
                return rule.privilege;
    return 0;
}

CUlvRequest::CUlvRequest(IBrixDocument& document) : CUlvRecord(document) {}

CUlvRequest::CUlvRequest(IBrixDocument& document, int status, int id, int requestType) : CUlvRecord(document)
{
    m_id = id;
    Out<"requestType">() = requestType;
    Out<"status">() = status;
}

void CUlvRequest::UpdateActions()
{
    m_actions.fill(0);
    const int type = GetRequestType();
    if (type < 1 || type > static_cast<int>(std::size(kRules)))
        return;
    IBrixDocument* document = m_source.GetDocument();
    for (int a = 0; a < kActionCount; ++a) {
        const ActionRule& rule = kRules[type - 1][a];
        if (rule.privilege == 0 || !document || !document->HasPrivilege(rule.privilege))
            continue;
        // With privileges 69 and 72, type 1 in status 222 gets 226 in action 1 and 203 in action
        // 4; the others stay 0.
        for (const auto& step : rule.steps)
            if (step.from != 0 && step.from == GetStatus()) {
                m_actions[a] = step.to;
                break;
            }
    }
}

int CUlvRequest::ChangeStatus()
{
    if (m_newStatus == 0)
        return 1;
    // Stays empty unless the new status is 226, the one change that asks for a text.
    QString text;
    if (m_newStatus == kRejected) {
        std::optional<QString> asked = Seam<IRequestStatusText>::Get().Ask();
        if (!asked)
            return 1;
        text = *asked;
    }
    const BrixHandles h = m_source.Get();
    const int result = brix_ChangeTokenRequestStatus(h.connection, h.userContext, h.sessionContext, m_id, m_newStatus,
                                                     reinterpret_cast<const char16_t*>(text.utf16()));
    if (result == 0)
        Out<"status">() = m_newStatus;
    return result;
}
