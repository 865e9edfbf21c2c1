// The command state of the selected row: what the object's information call
// told about it, read by the enabling rules and the handlers. Recording it
// from the list kind, the status and the further values is table data.
#pragma once

#include "lists/ListKinds.h"

#include <QString>

#include <optional>

class IBrixDocument;

namespace lists {

// The outputs of an object's information call.
struct ObjectInfo {
    bool isProtected = false;
    int status = 0;
    int second = 0;
    int third = 0;
    QString text;
};

struct CommandState {
    int m_nSelItem = -1;
    int m_nSelId = 0;
    int m_nStatus = 0;
    int m_nCaFormat = 0;
    bool m_bEditNew = false, m_bEditActive = false;
    bool m_bCanActivate = false, m_bCanDisable = false, m_bCanRetry = false;
    bool m_bModifiable = false, m_bShowable = false, m_bExportable = false;
    bool m_bPortalShown = false, m_bRootCa = false, m_bSubCa = false;
    bool m_bCanRevoke = false, m_bCanCancelSuspension = false;
    bool m_bToFactoryInit = false, m_bToActive = false, m_bToLocked = false, m_bToReserved = false;
    bool m_bToLost = false, m_bToBroken = false, m_bToDestroyed = false;
    bool m_bCanRepair = false;
    int m_nTokenValue = 0;
    int m_nAcceptTo = 0, m_nRejectTo = 0, m_nPauseTo = 0, m_nResumeTo = 0;
    int m_nReceiveTo = 0, m_nReleaseTo = 0, m_nCancelTo = 0;
    int m_nRequestType = 0;
    bool m_bLocalCopy = false, m_bApiProfile = false;
    bool m_bAllowP10 = false, m_bAllowPubKey = false, m_bAllowKeyCert = false, m_bAllowToken = false;
    bool m_bListFocus = false;

    // Everything but the selected identifier, the CA format, the profile and
    // issuance flags and the focus becomes false or 0; the row is taken.
    void Reset(int row);
    // The four issuance permissions: for account type 8 bits 0 to 3 of the
    // registration point's flags (none when it could not be loaded), for
    // every other type all four.
    void SetIssuePermissions(int accountType, std::optional<int> raFlags);
};

// Records the state of the selected row from its information call (the
// reset comes first and is the caller's). The document answers the
// privileges of the ID-request steps.
void RecordCommandState(CommandState& state, ListKind kind, int objectId, const ObjectInfo& info,
                        IBrixDocument& document);

// The target statuses a token in this status may be put into; repairable
// tokens also set m_bCanRepair. Other statuses open nothing.
void RecordTokenTargets(CommandState& state, int status);

} // namespace lists
