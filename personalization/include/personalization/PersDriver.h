// The preparation of one card's personalization: the card printer opened,
// the card brought to the chip station, its reader, slots and token found,
// the slots logged in, the token records made on the server and the
// certificate requests checked against the card; then the run.
#pragma once

#include "requests/DlgReqToken.h"
#include "requests/DlgReqTokenPolicy.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CRovDoc;
class CRovOption;
class CUlvClient;
namespace card_devices {
class CPcSc;
class CPcScReader;
class IFargoComponents;
class ISystemPrinters;
} // namespace card_devices

namespace personalization {

class CTokenPersParams;

// What the driver takes from the program; a test gives its own.
struct PersDriverEnv {
    // Null: the session options.
    const CRovOption* options = nullptr;
    // The workstation's reader directory (required).
    card_devices::CPcSc* readers = nullptr;
    // The Fargo printer's components (null: none).
    std::function<std::shared_ptr<card_devices::IFargoComponents>()> fargo;
    // The system's printers the Fargo and Matica faces go to (null: none).
    std::shared_ptr<card_devices::ISystemPrinters> printers;
    // The PKCS#11 modules a model may load; empty: those of the session's profile.
    QStringList allowedModules;
    // The card vendor's module for profiling; empty: the model's module.
    QString profilerModule;
    // Runs the personalization with the prepared context; its answer is the
    // driver's. Null: the run window.
    std::function<int(CTokenPersParams&)> run;
};

// What a preparation ended with, for the caller and the tests.
enum PersDriverResult : int {
    kPersRunDone = 0,  // the run was started with the prepared context
    kPersEnded = 1,    // a failure ended the preparation
};

// Whether every certificate and object handle maps to a slot of the reader
// that holds a token; otherwise false with the reasons appended to text.
bool CheckTokenSlots(const std::vector<int32_t>& certHandles, const std::vector<int32_t>& objectHandles,
                     const std::map<int, int>& handleMap, const card_devices::CPcScReader* reader, QString& text);

// Prepares the card and hands it to the run. objectsOnly: an existing token
// of the subscriber receives further objects.
int PersonalizeTokens(bool objectsOnly, CRovDoc& doc, CUlvClient& client, const requests::CDlgReqToken::DATA& token,
                      requests::CDlgReqTokenPolicy::DATA& content, const PersDriverEnv& env);

} // namespace personalization
