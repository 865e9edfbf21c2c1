// The token request record: loads a request with its attribute values,
// decides which status actions the operator may take on it and sends the
// chosen status change.
#pragma once

#include "core/Seam.h"
#include "remote/CliAttrValueBase.h"
#include "remote/UlvRecord.h"

#include <QString>

#include <array>
#include <optional>

// Asks the operator for the text sent with a change to status 226; nothing
// when the operator cancels. The default cancels.
class IRequestStatusText {
public:
    virtual ~IRequestStatusText() = default;
    virtual std::optional<QString> Ask() = 0;
};

template <>
IRequestStatusText& Seam<IRequestStatusText>::Default();

// The privilege that a status change of a request of the type from one
// status to another needs; 0 when no action makes that change.
int TokenRequestStepPrivilege(int requestType, int from, int to);

// The request's attribute values are a value set; the load leaves its
// profile unset (the request dialog sets it before Reload).
class CUlvRequest : public remote::CUlvRecord<brixfn::GetTokenRequestByID>, public CliAttrValueBase {
public:
    // The actions and the commands of the request list that carry them out.
    enum Action {
        Accept,                 // 1490
        Reject,                 // 1491
        Hold,                   // 1492
        Resume,                 // 1493
        AcceptIntoProduction,   // 1495
        ReleaseAfterProduction, // 1496
        Cancel,                 // 1494
        kActionCount
    };

    explicit CUlvRequest(IBrixDocument& document);
    // For the actions and the status change of a request that is not loaded.
    CUlvRequest(IBrixDocument& document, int status, int id, int requestType);

    int GetVspaceId() const { return Out<"vspaceId">(); }
    int GetRequestType() const { return Out<"requestType">(); }
    int GetTokenPolicyId() const { return Out<"tokenPolicyId">(); }
    int GetTokenModelId() const { return Out<"tokenModelId">(); }
    // 0 while no token is bound.
    int GetTokenId() const { return Out<"tokenId">(); }
    int GetClientId() const { return Out<"clientId">(); }
    int GetClientProfileId() const { return Out<"clientProfileId">(); }
    int64_t GetCreated() const { return Out<"created">(); }
    const char16_t* GetValueText() const { return Text<"attrValues">(); }
    // Column 101 to 105; null for another column.
    const CDynBuff* GetBinary(int column) const { return BytesAt<"attr101", 5>(column - 101); }
    int GetStatus() const { return Out<"status">(); }
    // The values by position from the loaded values text and binary values;
    // false when the values text is malformed.
    bool Reload() { return ReloadFromBuffers(GetValueText(), [this](int c) { return GetBinary(c); }); }

    // The new status of each action from the request type, the status and the
    // operator's privileges; 0 for an action not offered.
    void UpdateActions();
    int GetActionStatus(Action action) const { return m_actions[action]; }
    int GetAcceptStatus() const { return m_actions[Accept]; }
    int GetRejectStatus() const { return m_actions[Reject]; }
    int GetHoldStatus() const { return m_actions[Hold]; }
    int GetResumeStatus() const { return m_actions[Resume]; }
    int GetAcceptIntoProductionStatus() const { return m_actions[AcceptIntoProduction]; }
    int GetReleaseAfterProductionStatus() const { return m_actions[ReleaseAfterProduction]; }
    int GetCancelStatus() const { return m_actions[Cancel]; }

    void SetNewStatus(int status) { m_newStatus = status; }
    // 0 when the server changed the status (which becomes the record's), 1
    // when nothing was sent, else the wrapper's result.
    int ChangeStatus();

private:
    int m_newStatus = 0;
    std::array<int, kActionCount> m_actions{};
};
