// The request wizards that the operator's task forms start: chains of modal
// pages where the operator goes forward and back, ending in the run that does
// the work. The windows of the wizards register a driver per list kind; a
// kind whose wizard the program does not have tells the operator so.
#pragma once

#include <functional>
#include <vector>

class CRovDoc;

// Dialog end codes: 2 cancel, 12323 back, anything else continue.
inline constexpr int kWizardBack = 12323;
enum class WizardEnd { Continue, Cancel, Back };
WizardEnd WizardEndOf(int code);

// Runs the pages in order: Back shows the page before again (on the first
// page it shows it again), Cancel ends. True when the last page continued.
bool RunWizardPages(const std::vector<std::function<int()>>& pages);

// List kinds of the task buttons.
enum RequestKind : int {
    kCrlRequest = 0x200B,
    kP10Request = 0x200C,
    kPublicKeyRequest = 0x200D,
    kTokenRequest = 0x200E,
    kKeyCertRequest = 0x200F,
    kRaTokenBatch = 0x2010,  // the button does nothing
    kApiBatchPersonalization = 0x2011,
    kP12Batch = 0x2012,
    kPublicKeyBatch = 0x2013,
    kTokenRequestBatch = 0x2014,
};

using RequestDriver = std::function<void(CRovDoc&)>;
// Installs the driver of a kind (null: none again).
void RegisterRequestDriver(int listKind, RequestDriver driver);
// Runs the driver of the kind; without one the operator is told that the
// function is not available. False when nothing ran.
bool RunRequestDriver(CRovDoc& doc, int listKind);
