// The PKCS#11 module of the card being personalized, with its base slot and
// the transport PIN and SO-PIN of each of its slots; the PIN callbacks the
// crypto library asks; the print counter of a printed document.
#pragma once

#include "personalization/PersReport.h"

#include "issuance/DocRecords.h"
#include "session/PinCache.h"

#include <QString>
#include <QStringList>

#include <map>

typedef struct pkcs11_st pkcs11_t;
class Cpkcs11;
class IBrixDocument;

namespace personalization {

class IPersPrompts;

// Results of the callbacks: no PIN for the slot, PIN entry cancelled.
inline constexpr int kNoPin = 9473;
inline constexpr int kPinCancelled = 9528;

class CTokenPersPkcs11 {
public:
    CTokenPersPkcs11() = default;
    CTokenPersPkcs11(const CTokenPersPkcs11&) = delete;
    CTokenPersPkcs11& operator=(const CTokenPersPkcs11&) = delete;
    // Wipes both code lists; the module is not owned.
    virtual ~CTokenPersPkcs11();

    void SetModule(Cpkcs11* module) { m_module = module; }
    Cpkcs11* GetModule() const { return m_module; }
    // The library handle of the module; null without one.
    pkcs11_t* GetHandle() const;
    void SetBaseSlot(int slot) { m_baseSlot = slot; }
    int GetBaseSlot() const { return m_baseSlot; }
    // slot is -1 first; the library's result (0: slot holds the current slot).
    int GetCurrentSlot(int& slot) const;
    int SetSlot(int slot);
    // Opens the module again and installs the transport PIN callback.
    void Reopen();

    // The transport codes by slot relative to the base slot, for the module
    // to log in with and for the PIN changes. Secret: wiped when replaced.
    void SetTransportCodes(const QStringList& pins, const QStringList& soPins);
    const QStringList& GetPins() const { return m_pins; }
    const QStringList& GetSoPins() const { return m_soPins; }

    // The library logs in with the transport PIN of the current slot.
    int InstallTransportPinCallback();
    // The library logs in with the PIN the operator types in the prompt. A
    // PIN the card accepted logs in to its slot again without a prompt, once
    // for each time it is accepted (a refused one is asked for again).
    int InstallTokenPinCallback(IPersPrompts* prompts);
    IPersPrompts* GetPrompts() const { return m_prompts; }
    // The accepted PIN of the current slot, taken out of the memory; false
    // when there is none.
    bool TakeAcceptedPin(CSecret& pin);
    void KeepAcceptedPin(std::string_view pin);

private:
    Cpkcs11* m_module = nullptr;
    int m_baseSlot = 0;
    QStringList m_pins, m_soPins;
    IPersPrompts* m_prompts = nullptr;
    std::map<int, CSecret> m_accepted;  // by absolute slot
};

// The callbacks, in the crypto library's form; arg is the CTokenPersPkcs11.
// A PIN that does not fit the library's buffer gives kNoPin.
int TransportPinCallback(pkcs11_t* ctx, int slot, const char* label, int kind, char* pin, uint32_t size,
                         uint32_t* length, void* arg);
int TokenPinCallback(pkcs11_t* ctx, int slot, const char* label, int kind, char* pin, uint32_t size,
                     uint32_t* length, void* arg);

using issuance::IncrementDocCounter;

} // namespace personalization
