/*
 * Brings a chip's PINs back to the codes kept on the server, or sets the chip to its transport
 * codes, and records the new status on the server. CheckTokenOnServer or SetTokenData supplies the
 * token and its list of codes, SetTransportCodes supplies one pair per slot, and Apply then works
 * through the slots. m_form chooses between the two jobs and must be set before Apply and
 * ChangeServerStatus. The codes stay in members between these calls, until Reset or a newer set
 * replaces them.
 */
#include "personalization/UnlockPin.h"

#include "SecretLists.h"
#include "personalization/EnvelopeReprint.h"
#include "personalization/PersReport.h"
#include "personalization/TokenPersParams.h"
#include "personalization/TokenPersPkcs11.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KypKey.h"
#include "core/MessageBox.h"
#include "core/TextHelpers.h"
#include "core/Tools.h"
#include "kyp/pkcs11.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/TokenModel.h"
#include "session/TokenPins.h"

#include <QDate>

#include <p11-kit/pkcs11.h>

namespace personalization {

namespace {

constexpr int kStatusRestored = 80;

char16_t** Out(CDynBuff& buffer)
{
    return reinterpret_cast<char16_t**>(buffer.GetDataRef());
}

} // namespace

void CUnlockPin::Reset()
{
    m_tokenId = m_clientId = m_pinCount = m_editionId = m_tokenStatus = m_distStatus = 0;
    WipeText(m_pinList);
    WipeText(m_unlockPass);
    WipeList(m_transportPins);
    WipeList(m_transportSoPins);
    WipeTags();
}

void CUnlockPin::WipeTags()
{
    for (auto& [tag, value] : m_tags)
        WipeText(value);
    m_tags.clear();
}

void CUnlockPin::SetTokenData(int tokenId, int clientId, int tokenStatus, const QString& pinList, int pinCount,
                              int editionId)
{
    WipeText(m_pinList);
    m_tokenId = tokenId;
    m_clientId = clientId;
    m_tokenStatus = tokenStatus;
    m_pinList = pinList;
    m_pinCount = pinCount;
    m_editionId = editionId;
}

// Returns true with the ids at zero when the manufacturer or serial is empty, so true alone does
// not mean that a token was found. On a later failure the members filled so far keep their values.
bool CUnlockPin::CheckTokenOnServer(CRovDoc& doc, const QString& manufacturer, const QString& serial)
{
    Reset();
    if (manufacturer.isEmpty() || serial.isEmpty())
        return true;
    const BrixHandles h = doc.GetHandles();
    if (brix_TokenIDBySerial(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(),
                             reinterpret_cast<const char16_t*>(manufacturer.utf16()),
                             reinterpret_cast<const char16_t*>(serial.utf16()), &m_tokenId, &m_clientId) != 0) {
        m_tokenId = m_clientId = 0;
        return false;
    }
    CDynBuff list, unlock;
    const int rc = brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, m_tokenId, Out(list),
                                                &m_pinCount, &m_editionId, Out(unlock));
    m_pinList = TakeSecretText(list);
    m_unlockPass = TakeSecretText(unlock);
    // Having no codes kept is not an error: the edition id becomes zero, which also skips the
    // edition status query below.
    if (rc == kNoCodesKept) {
        WipeText(m_pinList);
        m_pinCount = m_editionId = 0;
    } else if (rc != 0)
        return false;
    CDynBuff properties;
    if (brix_TokenInfo(h.connection, h.userContext, h.sessionContext, m_tokenId, &m_tokenStatus, Out(properties)) != 0)
        return false;
    uint8_t manageable = 0;
    int part = 0, status = 0;
    if (m_editionId != 0 && brix_TokenEditionStatus(h.connection, h.userContext, h.sessionContext, m_editionId,
                                                    &manageable, &part, &status, &m_distStatus) != 0)
        return false;
    return true;
}

bool CUnlockPin::SetTransportCodes(const CTokenModel& model, int tokenSlots)
{
    WipeList(m_transportPins);
    WipeList(m_transportSoPins);
    // False leaves both lists empty. The codes then have to come through the other overload, or
    // Apply skips every slot when initialising.
    if (model.UsesStockCodes())
        return false;
    const auto text = [](const char16_t* t) { return t ? QString::fromUtf16(t) : QString(); };
    QString pin = text(model.GetTransportPin()), soPin = text(model.GetTransportSoPin());
    SetTransportCodes(pin, soPin, tokenSlots);
    WipeText(pin);
    WipeText(soPin);
    return true;
}

void CUnlockPin::SetTransportCodes(const QString& pin, const QString& soPin, int tokenSlots)
{
    WipeList(m_transportPins);
    WipeList(m_transportSoPins);
    for (int i = 0; i < tokenSlots; ++i) {
        m_transportPins.append(pin);
        m_transportSoPins.append(soPin);
    }
}

// Wrong SO-PINs can lock a card, so flags that cannot be read count as a refusal. A first attempt
// is refused on the final try or a locked SO-PIN; a retry is also refused when the low-count flag
// is set.
bool CUnlockPin::SoPinMayBeTried(pkcs11_t* ctx, bool retry)
{
    unsigned long flags = 0;
    if (pkcs11_get_token_flags(ctx, &flags) != 0)
        return false;
    const unsigned long stop = CKF_SO_PIN_FINAL_TRY | CKF_SO_PIN_LOCKED | (retry ? CKF_SO_PIN_COUNT_LOW : 0);
    return (flags & stop) == 0;
}

// The returned id names a text for success as well as for failure; m_result tells which it was.
// The server list comes in threes: slot number, SO-PIN, PIN. The first failing slot ends the run,
// and slots already changed are not put back.
uint32_t CUnlockPin::Apply(Cpkcs11& module, int firstSlot, int tokenSlots, bool clearObjects, bool ignoreUnlockPin,
                           const QString& cardSerial)
{
    m_result = false;
    const uint32_t failure = m_form == kRestore ? IDS_UNLOCK_RESTORE_FAILED : IDS_UNLOCK_INIT_FAILED;
    WipeTags();
    QStringList fields;
    if (!ParseServerList(m_pinList, fields)) {
        WipeList(fields);
        return IDS_UNLOCK_BAD_PIN_LIST;
    }
    for (int r = 0; r + 2 < fields.size(); r += 3) {
        // The placeholder carries the slot field as sent: slot 0 gives $(SOPIN[0]) and $(PIN[0]).
        // Slots beyond tokenSlots get theirs too.
        m_tags.emplace_back(QStringLiteral("$(SOPIN[%1])").arg(fields[r]), fields[r + 1]);
        m_tags.emplace_back(QStringLiteral("$(PIN[%1])").arg(fields[r]), fields[r + 2]);
    }
    m_tags.emplace_back(QStringLiteral("$(UNLOCKPASS[0])"), m_unlockPass);
    m_tags.emplace_back(QStringLiteral("$(UNLOCKPASS)"), m_unlockPass);
    m_tags.emplace_back(QStringLiteral("$(TokenID)"), QString::number(m_tokenId));
    m_tags.emplace_back(QStringLiteral("$(TokenEditionID)"), QString::number(m_editionId));
    m_tags.emplace_back(QStringLiteral("$(CardSn)"), cardSerial);
    m_tags.emplace_back(QStringLiteral("$(CURRENT_DATA)"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // The library logs in (before clearing) with the transport PIN of the slot.
    CTokenPersPkcs11 card;
    card.SetModule(&module);
    card.SetBaseSlot(firstSlot);
    card.SetTransportCodes(m_transportPins, m_transportSoPins);
    pkcs11_t* ctx = card.GetHandle();
    bool ok = ctx != nullptr && card.InstallTransportPinCallback() == 0;
    for (int r = 0; ok && r + 2 < fields.size(); r += 3) {
        int n = 0;
        if (ParseInt(fields[r], &n) != 0 || n < 0) {
            ok = false;
            break;
        }
        // Slot numbers count from firstSlot: with firstSlot 4 and two slots, 0 and 1 mean module
        // slots 4 and 5, and 2 is passed over without failing.
        if (n >= tokenSlots)
            continue;
        if (pkcs11_set_slot(ctx, firstSlot + n) != 0 || !SoPinMayBeTried(ctx, false)) {
            ok = false;
            break;
        }
        const QString& soPin = fields[r + 1];
        if (m_form == kRestore) {
            // Restoring uses the kept SO-PIN to set the kept PIN, then goes on to the next slot,
            // so clearObjects has no effect in this form.
            if (TokenUnlockPin(ctx, soPin, fields[r + 2]) != 0 && !ignoreUnlockPin) {
                ok = false;
                break;
            }
            continue;
        }
        if (n >= m_transportPins.size() || n >= m_transportSoPins.size())
            continue;
        const QString& transportSo = m_transportSoPins[n];
        // The SO-PIN is changed first because the PIN reset below already uses the transport one.
        if (TokenChangeSoPin(ctx, soPin, transportSo) != 0) {
            // A used card may already hold the transport SO-PIN: tried once
            // more only while the card has tries to spare.
            const bool used = m_tokenStatus == kStatusInitialized || m_tokenStatus == 74;
            // Changing the transport SO-PIN to itself can succeed only if the card already holds
            // it, and leaves it as it is.
            if (!used || !SoPinMayBeTried(ctx, true) || TokenChangeSoPin(ctx, transportSo, transportSo) != 0) {
                ok = false;
                break;
            }
        }
        if (TokenUnlockPin(ctx, transportSo, m_transportPins[n]) != 0 && !ignoreUnlockPin) {
            ok = false;
            break;
        }
        // The login needs the transport PIN set just above. With ignoreUnlockPin a failed reset
        // still gets this far, but a failed login ends the run.
        if (clearObjects &&
            (pkcs11_login(ctx) != 0 || pkcs11_clear_token(ctx) != 0 || pkcs11_logout(ctx) != 0)) {
            ok = false;
            break;
        }
    }
    // Failures leave the loop by break, not return, so that they reach this wipe.
    WipeList(fields);
    m_result = ok;
    if (!ok)
        return failure;
    return m_form == kRestore ? IDS_UNLOCK_RESTORED : IDS_UNLOCK_INITIALISED;
}

// Writes only to the server and does not look at m_result, so call it after an Apply that
// succeeded. A failure is shown to the user here, so the caller need not report it again.
bool CUnlockPin::ChangeServerStatus(CRovDoc& doc)
{
    const BrixHandles h = doc.GetHandles();
    const int status = m_form == kRestore ? kStatusRestored : kStatusInitialized;
    if (brix_ChangeTokenStatus(h.connection, h.userContext, h.sessionContext, m_tokenId, status) == 0)
        return true;
    AfxMessageBox(FormatRes(m_form == kRestore ? IDS_UNLOCK_STATUS_FAILED : IDS_CHIP_INIT_FAILED, m_tokenId),
                  MB_OK | MB_ICONERROR);
    return false;
}

} // namespace personalization
