/*
 * Supplies PINs to the PKCS#11 library through callbacks, in one of two modes. In transport mode
 * the PIN comes from a prepared list, chosen by the current slot; in token mode it is a PIN the
 * card accepted earlier in that slot, or else the operator is asked. Installing either callback
 * replaces the other and forgets the accepted PINs. The library gets a raw pointer to the object,
 * which must outlive the callbacks' use.
 */
#include "personalization/TokenPersPkcs11.h"

#include "SecretLists.h"
#include "personalization/PersReport.h"

#include "core/Format.h"
#include "core/KypKey.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/TokenPins.h"

#include <openssl/crypto.h>

namespace personalization {

// Overwrites the characters only when this string is their sole holder: data() on a shared string
// would first make a copy, and only that copy would be overwritten.
void WipeText(QString& text)
{
    if (!text.isEmpty() && text.isDetached())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

namespace {

// The PIN as the token gets it, into the library's buffer; kNoPin when it
// is empty, cannot be converted or does not fit.
int CopyPin(const QString& text, char* pin, uint32_t size, uint32_t* length)
{
    if (text.isEmpty() || !pin || !length)
        return kNoPin;
    CSecret bytes;
    if (!PinToAnsi(text, bytes) || bytes.Empty())
        return kNoPin;
    return bytes.CopyTo(pin, size, length) ? 0 : kNoPin;
}

} // namespace

CTokenPersPkcs11::~CTokenPersPkcs11()
{
    WipeList(m_pins);
    WipeList(m_soPins);
}

pkcs11_t* CTokenPersPkcs11::GetHandle() const
{
    return m_module ? m_module->GetHandle() : nullptr;
}

int CTokenPersPkcs11::GetCurrentSlot(int& slot) const
{
    // Preset so that the caller does not see an old slot number if the call fails.
    slot = -1;
    return pkcs11_get_slot(GetHandle(), &slot);
}

int CTokenPersPkcs11::SetSlot(int slot)
{
    return pkcs11_set_slot(GetHandle(), slot);
}

// Puts the transport callback back on the handle after reopening. Token mode does not survive
// this: InstallTokenPinCallback must be called again.
void CTokenPersPkcs11::Reopen()
{
    if (!m_module)
        return;
    m_module->Reopen();
    InstallTransportPinCallback();
}

void CTokenPersPkcs11::SetTransportCodes(const QStringList& pins, const QStringList& soPins)
{
    // The old codes are wiped before the assignment, which would otherwise just let go of them.
    WipeList(m_pins);
    WipeList(m_soPins);
    m_pins = pins;
    m_soPins = soPins;
}

int CTokenPersPkcs11::InstallTransportPinCallback()
{
    m_accepted.clear();
    // Transport PINs come from the list, so accepted ones need not be kept.
    pkcs11_set_cache_pin_cb(GetHandle(), nullptr, nullptr);
    return pkcs11_set_pin_cb(GetHandle(), TransportPinCallback, this);
}

namespace {

int KeepAccepted(const char* pin, uint32_t length, void* arg)
{
    if (auto* self = static_cast<CTokenPersPkcs11*>(arg); self && pin)
        self->KeepAcceptedPin(std::string_view(pin, length));
    return 0;
}

} // namespace

int CTokenPersPkcs11::InstallTokenPinCallback(IPersPrompts* prompts)
{
    m_prompts = prompts;
    m_accepted.clear();
    pkcs11_set_cache_pin_cb(GetHandle(), KeepAccepted, this);
    return pkcs11_set_pin_cb(GetHandle(), TokenPinCallback, this);
}

bool CTokenPersPkcs11::TakeAcceptedPin(CSecret& pin)
{
    int slot = -1;
    if (GetCurrentSlot(slot) != 0)
        return false;
    const auto kept = m_accepted.find(slot);
    if (kept == m_accepted.end())
        return false;
    pin = kept->second;
    // A kept PIN serves one request; the next one for this slot goes to the operator, unless the
    // card has accepted a PIN again meanwhile.
    m_accepted.erase(kept);
    return true;
}

void CTokenPersPkcs11::KeepAcceptedPin(std::string_view pin)
{
    int slot = -1;
    if (GetCurrentSlot(slot) == 0)
        m_accepted[slot].Assign(pin);
}

int TransportPinCallback(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* length, void* arg)
{
    auto* self = static_cast<CTokenPersPkcs11*>(arg);
    int slot = -1;
    if (!self || self->GetCurrentSlot(slot) != 0)
        return kNoPin;
    // The list starts at the base slot: with base 4, slot 6 takes the PIN at index 2. A slot
    // outside the list gets kNoPin.
    const int index = slot - self->GetBaseSlot();
    if (index < 0 || index >= self->GetPins().size())
        return kNoPin;
    return CopyPin(self->GetPins()[index], pin, size, length);
}

int TokenPinCallback(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* length, void* arg)
{
    auto* self = static_cast<CTokenPersPkcs11*>(arg);
    int slot = -1;
    if (!self || self->GetCurrentSlot(slot) != 0 || !self->GetPrompts())
        return kNoPin;
    // The slot's PIN the card took before: the operator is not asked again.
    if (CSecret kept; self->TakeAcceptedPin(kept))
        return kept.CopyTo(pin, size, length) ? 0 : kNoPin;
    QString typed;
    const int answer = self->GetPrompts()->AskTokenPin(self->GetHandle(), typed);
    // Cancelling has its own code; an empty or unusable PIN, like any other answer, gives kNoPin.
    int result = kNoPin;
    if (answer == IPersPrompts::kPinOk)
        result = CopyPin(typed, pin, size, length);
    else if (answer == IPersPrompts::kPinCancel)
        result = kPinCancelled;
    WipeText(typed);
    return result;
}

} // namespace personalization
