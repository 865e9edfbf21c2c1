// What the token model wizards collect, and what they make of it without a
// window: the model's XML description, the PKCS#11 configuration block of a
// modification, the text summaries, the checks of each step and the order
// of the steps.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CRovDoc;

namespace policies {

enum class ModelKind { Pkcs11, Csp, Graphic };

// The first step.
struct VendorSelectData {
    QString name, description, typeText;
    int type = -1;
    bool graphic = false, mifare = false, chip = false, profiling = false, portal = true;
    QString mifareTypeText, interfaceText, profilingPath;
    int mifareType = -1, interfaceId = -1;
    QByteArray profilingDefinition;
    int newModelId = 0;

    bool Pkcs11Chip() const { return chip && interfaceId == 1; }
    bool CspChip() const { return chip && interfaceId == 2; }
    ModelKind Kind() const { return Pkcs11Chip() ? ModelKind::Pkcs11 : CspChip() ? ModelKind::Csp : ModelKind::Graphic; }
};

struct PlasticData {
    bool obverse = false, reverse = false;
};

struct MifareData {
    int source = 0;
    QString file;
};

// The chip page: the PKCS#11 page or the CSP page.
struct ChipData {
    QString library, soPin, pin;
    bool virtualReaders = false, stockCodes = false;
    QString provider, providerType;
    // The sample card in the chosen reader.
    QString tokenManufacturer, tokenInfo;
    int tokenSlotCount = 0;
};

// One PIN or SO-PIN code page.
struct CodeSettings {
    int mode = 0;    // 0 keep, 1 the owner sets it, 2 the system generates it
    int syntax = -1; // 0 ASCII Numeric, 1 HEX Binary, 2 HEX String
    QString syntaxText;
    int length = 4;
    bool save = false, print = false;
};

// Slots and security codes.
struct SlotSettings {
    int slotCount = 0;
    std::vector<int> handleMap; // handle position -> card-slot position, -1 none
    int pinPolicy = 0, soPinPolicy = 0; // 0 keep, 1 per slot, 2 one for all slots
    std::vector<CodeSettings> pins, soPins;
};

// The number of code pages a policy asks for.
int CodePageCount(int policy, int slotCount);

// The model's XML description. Entered texts are escaped; the transport
// codes go to the server as their own values and are not written here.
// Empty when a text holds a character that XML 1.0 cannot carry.
QString TokenModelDocument(const VendorSelectData& select, const PlasticData& plastic, const ChipData& chip,
                           const SlotSettings& slotSet);
// The summary of a new model; the transport codes are masked.
QString TokenModelSummary(const VendorSelectData& select, const ChipData& chip, const SlotSettings& slotSet);
// The configuration block of a modification (version 1, little-endian words).
QByteArray TokenModelConfigBlock(const SlotSettings& slotSet);
QString TokenModelConfigSummary(const SlotSettings& slotSet);

// A failed check: the message and the control that gets the focus.
struct FieldError {
    uint32_t message;
    int control;
};

// The first step; on success the chosen entries' identifiers are kept.
std::optional<FieldError> CheckSelectStep(const VendorSelectData& d);
// A code page; the syntax and length become 0 when the code is not generated.
std::optional<FieldError> CheckCodePage(CodeSettings& c);
// The PKCS#11 chip page.
std::optional<FieldError> CheckPkcs11Page(bool readerChosen, bool moduleLoaded, const ChipData& chip);
// The CSP chip page.
std::optional<FieldError> CheckCspPage(bool providerChosen, const ChipData& chip);

// The length labels of the transport codes.
QString SoPinLengthText(const QString& code);
QString PinLengthText(const QString& code);

// The steps of the new model wizard and where a step's result leads.
enum class WizardStep { Select, Plastic, Mifare, Sheet, Done, Created };
inline constexpr int kResultBack = 12323, kResultNext = 12324, kResultCreated = 1;
// The step after one that ended with result; Done ends without a model.
WizardStep StepAfter(WizardStep step, int result, bool graphic, bool mifare);

// Sends the new model; false when the server refused it.
bool CreateTokenModel(CRovDoc& doc, VendorSelectData& select, const ChipData& chip, const QString& document);
// Sends the configuration block of the model; false when refused.
bool UpdateTokenModelConfig(CRovDoc& doc, int modelId, const QByteArray& block);

} // namespace policies
