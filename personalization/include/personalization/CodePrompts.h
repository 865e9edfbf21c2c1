// The card run's code prompts: the token's current PIN in the PIN prompt,
// a new PIN or SO-PIN typed twice in the token PIN prompt.
#pragma once

#include "personalization/PersReport.h"

#include <QString>

class QWidget;
struct PinTokenInfo;

namespace personalization {

// On the window thread. The PIN of the token the info describes (CDlgPin);
// IPersPrompts::kPinOk with the PIN, else kPinCancel.
int AskCurrentPin(QWidget* parent, const PinTokenInfo& token, QString& pin);
// On the window thread. A new PIN (soPin false) or SO-PIN, typed twice
// until both agree; empty when the operator cancels.
QString AskNewCodeTwice(QWidget* parent, bool soPin);

// The prompts of the preparation before the run: the token's PIN on the
// window thread, whatever thread the module asks from; no printer prompt.
class CPreparationPrompts : public IPersPrompts {
public:
    int AskTokenPin(pkcs11_t* module, QString& pin) override;
    QString AskNewCode(bool soPin) override;
    int PrinterIntervention(int) override { return kAbort; }
};

} // namespace personalization
