// What a personalization run writes to and asks of its run dialog: the run
// report (the run window's, with the placeholder pairs) and the operator's
// prompts. The run dialog implements both; a worker thread may call them, the
// dialog hands the calls to its window thread.
#pragma once

#include "issuance/RunContext.h"

#include <QString>

typedef struct pkcs11_st pkcs11_t;

namespace personalization {

using IPersReport = issuance::IRunReport;

class IPersPrompts {
public:
    // Answers of the printer intervention prompt.
    enum : int { kContinue = 1, kAbort = 2, kRetry = 4 };
    // Answers of the token PIN prompt.
    enum : int { kPinOk = 1, kPinCancel = 2 };

    virtual ~IPersPrompts() = default;
    // The token PIN prompt for the module; the PIN after kPinOk.
    virtual int AskTokenPin(pkcs11_t* module, QString& pin) = 0;
    // A new PIN or SO-PIN typed by the operator; empty unless confirmed.
    virtual QString AskNewCode(bool soPin) = 0;
    // The printer intervention prompt for an operation (1: card to the
    // reject box); kRetry, kContinue or kAbort.
    virtual int PrinterIntervention(int operation) = 0;
};

// Writes the secret text with zeros before it is released.
void WipeText(QString& text);

} // namespace personalization
