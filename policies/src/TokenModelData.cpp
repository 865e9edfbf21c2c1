/*
 * Turns the settings collected for a token model into what is stored and shown: an XML document
 * for a new model, a binary block for a changed configuration, and a readable summary for each. It
 * also holds the checks of the pages' input, which return the message and control of the first
 * problem, and the rule for moving between wizard steps. The outputs share one coding of the code
 * policy: 1 means separate codes for each slot, 2 one code for all slots, and other values no
 * codes. CreateTokenModel and UpdateTokenModelConfig send the finished document or block to the
 * remote side and report failures to the user.
 */
#include "policies/TokenModelData.h"

#include "RemoteArgs.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/XmlChars.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QtEndian>

namespace policies {

namespace {

// Control identifiers the checks name.
constexpr int kModelNameEdit = 29209, kTypeCombo = 29211, kMifareCombo = 23301, kInterfaceCombo = 29214,
              kProfilingButton = 29346;
constexpr int kSyntaxCombo = 22473, kLengthEdit = 22479, kSaveCheck = 22481;
constexpr int kReaderCombo = 22416, kLibraryEdit = 22307, kSoPinEdit = 21176, kPinEdit = 21179;
constexpr int kProviderCombo = 22793;
constexpr int kBlockMagic = 0x1FEDC;

// Escapes angle brackets, ampersands and double quotes, which covers element text and attributes
// in double quotes. Characters that XML cannot hold at all are not handled here, hence the
// IsXmlText test in TokenModelDocument.
QString Esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString Separator()
{
    return QString(50, u'-') + u'\n';
}

const char16_t* const kSyntaxNames[] = {u"ASCII Numeric", u"HEX Binary", u"HEX String"};

QString SyntaxName(int syntax)
{
    // The syntax is an index into kSyntaxNames, so the bound 3 must follow the table's length. A
    // negative value, meaning nothing chosen, gives an empty name.
    return syntax >= 0 && syntax < 3 ? QString::fromUtf16(kSyntaxNames[syntax]) : QString();
}

// Writes one element for each code under policy 1, only the first under policy 2 with the slot
// given as "all", and nothing otherwise. With policy 2 and three entries in codes, entries 1 and 2
// are ignored.
void AppendCodes(QString& xml, const char* element, int policy, const std::vector<CodeSettings>& codes)
{
    if (policy != 1 && policy != 2)
        return;
    for (size_t i = 0; i < codes.size() && (policy == 1 || i == 0); ++i) {
        const CodeSettings& c = codes[i];
        // Only mode 2 has a syntax and a length. For other modes both are written as 0, whatever
        // the settings still hold.
        const bool generated = c.mode == 2;
        xml += FormatText(u"\t\t\t<%s slot=\"%s\" code=\"%d\" type=\"%d\" length=\"%d\" save=\"%d\" print=\"%d\"></%s>\n",
                          QString::fromLatin1(element), policy == 2 ? QStringLiteral("all") : QString::number(i),
                          c.mode, generated ? std::max(c.syntax, 0) : 0, generated ? c.length : 0, int(c.save),
                          int(c.print), QString::fromLatin1(element));
    }
}

void AppendPolicyLine(QString& text, int policy, uint32_t keep, uint32_t each, uint32_t same)
{
    text += GetResString(policy == 1 ? each : policy == 2 ? same : keep);
}

// The text identifiers of one summary, so that the same functions can write it for a new model and
// for a changed one. The tables below fill it by position, so a new member must be added at the
// same place in both.
struct SummaryIds {
    uint32_t mapping, pinCodes, sopinCodes, keep, each, same, pinAll, pinSlot, sopinAll, sopinSlot, modeKeep, modeOwner,
        modeSystem;
    // Adds the syntax, length, saved and printed lines for generated codes; set only for a new
    // model.
    bool details;
};

constexpr SummaryIds kNewIds{IDS_TM_SUM_MAPPING,      IDS_TM_SUM_PIN_CODES,   IDS_TM_SUM_SOPIN_CODES,
                             IDS_TM_SUM_KEEP,         IDS_TM_SUM_POLICY_EACH, IDS_TM_SUM_POLICY_SAME,
                             IDS_TM_SUM_PIN_ALL,      IDS_TM_SUM_PIN_SLOT,    IDS_TM_SUM_SOPIN_ALL,
                             IDS_TM_SUM_SOPIN_SLOT,   IDS_TM_SUM_KEEP,        IDS_TM_SUM_MODE_OWNER,
                             IDS_TM_SUM_MODE_SYSTEM,  true};
constexpr SummaryIds kModIds{IDS_TMM_SUM_MAPPING,     IDS_TMM_SUM_PIN_CODES,   IDS_TMM_SUM_SOPIN_CODES,
                             IDS_TMM_SUM_POLICY_KEEP, IDS_TMM_SUM_POLICY_EACH, IDS_TMM_SUM_POLICY_SAME,
                             IDS_TMM_SUM_PIN_ALL,     IDS_TMM_SUM_PIN_SLOT,    IDS_TMM_SUM_SOPIN_ALL,
                             IDS_TMM_SUM_SOPIN_SLOT,  IDS_TMM_SUM_MODE_KEEP,   IDS_TMM_SUM_MODE_OWNER,
                             IDS_TMM_SUM_MODE_SYSTEM, false};

void AppendModeLines(QString& text, const CodeSettings& c, const SummaryIds& ids)
{
    text += GetResString(c.mode == 1 ? ids.modeOwner : c.mode == 2 ? ids.modeSystem : ids.modeKeep);
    if (!ids.details || c.mode != 2)
        return;
    text += FormatRes(IDS_TM_SUM_SYNTAX, SyntaxName(c.syntax), c.length) + u'\n';
    if (c.save)
        text += GetResString(IDS_TM_SUM_SAVED);
    if (c.print)
        text += GetResString(IDS_TM_SUM_PRINTED);
}

void AppendCodeSummary(QString& text, int policy, const std::vector<CodeSettings>& codes, uint32_t all, uint32_t slot,
                       const SummaryIds& ids)
{
    // Policy 2 without any code writes nothing, which also protects the access to codes[0]. Policy
    // 1 writes its separator even when the list is empty.
    if (policy == 2 && !codes.empty()) {
        text += Separator() + GetResString(all);
        AppendModeLines(text, codes[0], ids);
    } else if (policy == 1) {
        text += Separator();
        for (size_t j = 0; j < codes.size(); ++j) {
            // Slots are numbered from 0 here, as in the XML document.
            text += FormatRes(slot, int(j));
            AppendModeLines(text, codes[j], ids);
        }
    }
}

// Mapping, policies and codes, as both summaries end.
void AppendSlotSummary(QString& text, const SlotSettings& s, const SummaryIds& ids)
{
    text += Separator() + GetResString(ids.mapping);
    // The position in the map is the handle and the value its slot, with -1 for a handle that has
    // none. Handles are shown from 1: the map 0, -1, 2 gives "H1 -> (0)" and "H3 -> (2)". The XML
    // document instead counts from 0 and lists the unmapped handles too.
    for (size_t i = 0; i < s.handleMap.size(); ++i)
        if (s.handleMap[i] != -1)
            text += FormatText(u"H%d -> (%d)\n", int(i) + 1, s.handleMap[i]);
    text += GetResString(ids.pinCodes);
    AppendPolicyLine(text, s.pinPolicy, ids.keep, ids.each, ids.same);
    text += GetResString(ids.sopinCodes);
    AppendPolicyLine(text, s.soPinPolicy, ids.keep, ids.each, ids.same);
    AppendCodeSummary(text, s.pinPolicy, s.pins, ids.pinAll, ids.pinSlot, ids);
    AppendCodeSummary(text, s.soPinPolicy, s.soPins, ids.sopinAll, ids.sopinSlot, ids);
}

QString Masked(const QString& code)
{
    // The mask is eight characters for a code of any length, so it does not reveal the length. An
    // empty code stays empty, which shows that none was entered.
    return code.isEmpty() ? QString() : QString(8, u'*');
}

} // namespace

int CodePageCount(int policy, int slotCount)
{
    // One page for each slot under policy 1, a single page under policy 2, none otherwise. With
    // four slots that gives 4, 1 or 0.
    return policy == 1 ? slotCount : policy == 2 ? 1 : 0;
}

// Builds the XML document of a new model. An empty result means that one of the four texts holds
// something XML cannot carry; CreateTokenModel takes it as a failure. All four are tested, even
// those the chosen kind does not write.
QString TokenModelDocument(const VendorSelectData& select, const PlasticData& plastic, const ChipData& chip,
                           const SlotSettings& slotSet)
{
    for (const QString* text : {&select.name, &select.mifareTypeText, &chip.library, &chip.provider})
        if (!IsXmlText(*text))
            return {};
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
    xml += FormatText(u"<vendor name=\"%s\">\n", Esc(select.name));
    const bool graphic = select.graphic;
    // The flags for the two sides count only for a graphic model, so marks left on the plastic
    // step after graphic was switched off do not get into the document.
    xml += FormatText(u"\t<tokenlayout type=\"%d\">\n\t\t<awers>%d</awers>\n\t\t<revers>%d</revers>\n\t</tokenlayout>\n",
                      int(graphic), int(graphic && plastic.obverse), int(graphic && plastic.reverse));
    // Without Mifare the type is written as "0" rather than left out.
    xml += FormatText(u"\t<tokenmifare typ=\"%s\">\n\t\t<content></content>\n\t</tokenmifare>\n",
                      select.mifare ? Esc(select.mifareTypeText) : QStringLiteral("0"));
    switch (select.Kind()) {
    case ModelKind::Pkcs11:
        xml += FormatText(u"\t<tokenmodel type=\"pkcs11\" virtualReaders=\"%d\">\n", int(chip.virtualReaders));
        xml += FormatText(u"\t\t<pkcs11>%s</pkcs11>\n", Esc(chip.library));
        xml += FormatText(u"\t\t<slots count=\"%d\"></slots>\n", slotSet.slotCount);
        xml += FormatText(u"\t\t<handles count=\"%d\">\n", int(slotSet.handleMap.size()));
        for (size_t i = 0; i < slotSet.handleMap.size(); ++i)
            xml += FormatText(u"\t\t\t<handle index=\"%d\" slot=\"%d\"></handle>\n", int(i), slotSet.handleMap[i]);
        xml += QStringLiteral("\t\t</handles>\n");
        xml += FormatText(u"\t\t<policy pin=\"%d\" sopin=\"%d\"></policy>\n", slotSet.pinPolicy, slotSet.soPinPolicy);
        xml += QStringLiteral("\t\t<pins>\n");
        AppendCodes(xml, "pin", slotSet.pinPolicy, slotSet.pins);
        xml += QStringLiteral("\t\t</pins>\n\t\t<sopins>\n");
        AppendCodes(xml, "sopin", slotSet.soPinPolicy, slotSet.soPins);
        xml += QStringLiteral("\t\t</sopins>\n\t</tokenmodel>\n");
        break;
    case ModelKind::Csp:
        xml += QStringLiteral("\t<tokenmodel type=\"csp\">\n");
        xml += FormatText(u"\t\t<pkcs11>%s</pkcs11>\n", Esc(chip.library));
        xml += FormatText(u"\t\t<provider>%s</provider>\n", Esc(chip.provider));
        xml += QStringLiteral("\t</tokenmodel>\n");
        break;
    case ModelKind::Graphic: xml += QStringLiteral("\t<tokenmodel type=\"brak\">\n\t</tokenmodel>\n"); break;
    }
    xml += QStringLiteral("</vendor>\n");
    return xml;
}

// Builds the text shown before a new model is created. The sections depend on the kind, and only
// PKCS#11 has slots and codes to list. PIN and SO PIN pass through Masked, so their values never
// appear in the text.
QString TokenModelSummary(const VendorSelectData& select, const ChipData& chip, const SlotSettings& slotSet)
{
    QString text;
    switch (select.Kind()) {
    case ModelKind::Pkcs11:
        text += GetResString(IDS_TM_SUM_KIND_PKCS11);
        text += FormatRes(IDS_TM_SUM_CARD, chip.tokenManufacturer);
        text += FormatRes(IDS_TM_SUM_TYPE, chip.tokenInfo);
        text += FormatRes(IDS_TM_SUM_SLOTS, chip.tokenSlotCount);
        text += Separator() + FormatRes(IDS_TM_SUM_MODEL, select.name);
        text += FormatRes(IDS_TM_SUM_DESCRIPTION, select.description);
        text += FormatRes(IDS_TM_SUM_PIN, Masked(chip.pin));
        text += FormatRes(IDS_TM_SUM_SOPIN, Masked(chip.soPin));
        text += Separator() + FormatRes(IDS_TM_SUM_LIBRARY, chip.library);
        AppendSlotSummary(text, slotSet, kNewIds);
        break;
    case ModelKind::Csp:
        text += GetResString(IDS_TM_SUM_KIND_CSP);
        text += FormatRes(IDS_TM_SUM_NAME, select.name);
        text += FormatRes(IDS_TM_SUM_PROVIDER, chip.provider);
        text += FormatRes(IDS_TM_SUM_PROVIDER_TYPE, chip.providerType);
        text += FormatRes(IDS_TM_SUM_DESCRIPTION, select.description);
        text += FormatRes(IDS_TM_SUM_CSP_PIN, Masked(chip.pin));
        text += FormatRes(IDS_TM_SUM_CSP_SOPIN, Masked(chip.soPin));
        break;
    case ModelKind::Graphic:
        text += GetResString(IDS_TM_SUM_KIND_GRAPHIC);
        text += FormatRes(IDS_TM_SUM_GRAPHIC_NAME, select.name);
        break;
    }
    return text;
}

// Packs the configuration into 32-bit words: four header words, the handle map, the two policies
// and three zeros, then five words for each code, PINs before SO PINs. With three handles, two
// PINs under policy 1 and one SO PIN under policy 2 that is 4 + 3 + 5 + 10 + 5 = 27 words, or 108
// bytes. The order is the format, so nothing may be moved.
QByteArray TokenModelConfigBlock(const SlotSettings& slotSet)
{
    // The second word is a placeholder for the total, which is known only when all words are in.
    std::vector<int32_t> words{kBlockMagic, 0, slotSet.slotCount, int32_t(slotSet.handleMap.size())};
    words.insert(words.end(), slotSet.handleMap.begin(), slotSet.handleMap.end());
    words.insert(words.end(), {slotSet.pinPolicy, slotSet.soPinPolicy, 0, 0, 0});
    // Selects codes by the same rule as AppendCodes, but writes syntax and length as they stand.
    // CheckCodePage is what sets them to 0 for modes other than 2.
    auto codes = [&](int policy, const std::vector<CodeSettings>& list) {
        for (size_t i = 0; i < list.size() && (policy == 1 || (policy == 2 && i == 0)); ++i) {
            const CodeSettings& c = list[i];
            words.insert(words.end(), {c.mode, c.syntax, c.length, int32_t(c.save), int32_t(c.print)});
        }
    };
    codes(slotSet.pinPolicy, slotSet.pins);
    codes(slotSet.soPinPolicy, slotSet.soPins);
    // The total counts words, not bytes, and includes the header itself.
    words[1] = int32_t(words.size());
    // The buffer can start uninitialized because the loop below writes all four bytes of every
    // word.
    QByteArray block(qsizetype(words.size() * 4), Qt::Uninitialized);
    // Little-endian order is forced, so the block is the same whatever the byte order of the
    // machine.
    for (size_t i = 0; i < words.size(); ++i)
        qToLittleEndian<int32_t>(words[i], block.data() + i * 4);
    return block;
}

QString TokenModelConfigSummary(const SlotSettings& slotSet)
{
    QString text = FormatRes(IDS_TMM_SUM_SLOTS, slotSet.slotCount);
    AppendSlotSummary(text, slotSet, kModIds);
    return text;
}

// Reports the first problem only, with the control it belongs to; an empty result means the step
// may be left. A negative number stands for no choice. The Mifare kind, chip interface and
// profiling definition are required only when their option is on.
std::optional<FieldError> CheckSelectStep(const VendorSelectData& d)
{
    // A name of blanks alone counts as missing.
    if (d.name.trimmed().isEmpty())
        return FieldError{IDS_NO_MODEL_NAME, kModelNameEdit};
    if (!IsXmlText(d.name))
        return FieldError{kMsgFieldNotStorable, kModelNameEdit};
    if (d.type < 0)
        return FieldError{IDS_NO_TOKEN_TYPE, kTypeCombo};
    if (d.mifare && d.mifareType < 0)
        return FieldError{IDS_NO_MIFARE_KIND, kMifareCombo};
    if (d.chip && d.interfaceId < 0)
        return FieldError{IDS_NO_CHIP_KIND, kInterfaceCombo};
    if (d.profiling && d.profilingDefinition.isEmpty())
        return FieldError{IDS_NO_PROFILING_DEFINITION, kProfilingButton};
    return std::nullopt;
}

// Not only a check: for modes other than 2 it also clears syntax and length in the caller's
// settings, so that leftovers of an earlier choice do not reach the configuration block.
std::optional<FieldError> CheckCodePage(CodeSettings& c)
{
    if (c.mode == 2) {
        if (c.syntax < 0)
            return FieldError{IDS_CODE_NO_SYNTAX, kSyntaxCombo};
        if (c.length <= 0)
            return FieldError{IDS_CODE_NO_LENGTH, kLengthEdit};
        // A generated code must be saved or printed, or both.
        if (!c.save && !c.print)
            return FieldError{IDS_CODE_SAVE_OR_PRINT, kSaveCheck};
    } else {
        c.syntax = 0;
        c.length = 0;
    }
    return std::nullopt;
}

namespace {
// The transport codes, unless they come from the card stock.
std::optional<FieldError> CheckTransportCodes(const ChipData& chip)
{
    // With codes from the card stock both fields may stay empty; CreateTokenModel then sends empty
    // texts for them.
    if (chip.stockCodes)
        return std::nullopt;
    if (chip.soPin.isEmpty())
        return FieldError{IDS_TM_NO_SO_PIN, kSoPinEdit};
    if (chip.pin.isEmpty())
        return FieldError{IDS_TM_NO_PIN, kPinEdit};
    return std::nullopt;
}
} // namespace

// The checks run in order: reader, library text, loaded module, then the transport codes. A
// library path that is filled in is not enough; its module must also have been loaded.
std::optional<FieldError> CheckPkcs11Page(bool readerChosen, bool moduleLoaded, const ChipData& chip)
{
    if (!readerChosen)
        return FieldError{IDS_TM_NO_CHIP_READER, kReaderCombo};
    if (!IsXmlText(chip.library))
        return FieldError{kMsgFieldNotStorable, kLibraryEdit};
    if (chip.library.isEmpty() || !moduleLoaded)
        return FieldError{IDS_TM_NO_LIBRARY, kLibraryEdit};
    return CheckTransportCodes(chip);
}

std::optional<FieldError> CheckCspPage(bool providerChosen, const ChipData& chip)
{
    if (!providerChosen)
        return FieldError{IDS_NO_MODEL_NAME, kProviderCombo};
    return CheckTransportCodes(chip);
}

namespace {
// The bare prefix already counts as hexadecimal. The characters after it are not examined.
bool HexPrefixed(const QString& code)
{
    return code.size() > 1 && (code.startsWith(u"0x") || code.startsWith(u"0X"));
}
} // namespace

// Gives the length in bytes for a hexadecimal code and in characters otherwise. "0x3132" has 6 - 2
// = 4 digits, so "2"; "0x313" has an odd number of digits and gives "--", as do an empty code and
// the bare prefix. "1234" gives "4".
QString SoPinLengthText(const QString& code)
{
    qsizetype n = code.size();
    if (HexPrefixed(code)) {
        n -= 2;
        n = n % 2 == 0 ? n / 2 : -1;
    }
    return n <= 0 ? QStringLiteral("--") : QString::number(n);
}

// Unlike SoPinLengthText, this counts the digits after the prefix and does not halve them:
// "0x3132" gives "4". An empty code gives "0".
QString PinLengthText(const QString& code)
{
    return QString::number(code.size() - (HexPrefixed(code) ? 2 : 0));
}

// Decides the next step from the current one and its result, leaving out the plastic and Mifare
// steps when their option is off. With only Mifare chosen, the way is Select, Mifare, Sheet, and
// back from Sheet through Mifare to Select. A result that is not named for a step ends the wizard
// as Done.
WizardStep StepAfter(WizardStep step, int result, bool graphic, bool mifare)
{
    switch (step) {
    case WizardStep::Select: return result == kResultNext ? (graphic ? WizardStep::Plastic : mifare ? WizardStep::Mifare : WizardStep::Sheet) : WizardStep::Done;
    case WizardStep::Plastic:
        if (result == kResultBack)
            return WizardStep::Select;
        return result == kResultNext ? (mifare ? WizardStep::Mifare : WizardStep::Sheet) : WizardStep::Done;
    case WizardStep::Mifare:
        if (result == kResultBack)
            return graphic ? WizardStep::Plastic : WizardStep::Select;
        return result == kResultNext ? WizardStep::Sheet : WizardStep::Done;
    case WizardStep::Sheet:
        if (result == kResultCreated)
            return WizardStep::Created;
        // Going back tests Mifare before graphic, the reverse of the way forward, because Mifare
        // is the later of the two steps.
        if (result == kResultBack)
            return mifare ? WizardStep::Mifare : graphic ? WizardStep::Plastic : WizardStep::Select;
        return WizardStep::Done;
    case WizardStep::Done:
    // The end states lead nowhere and are returned unchanged.
    case WizardStep::Created: break;
    }
    return step;
}

// Sends a new model with its document and returns whether it was created. The settings are not
// const because the new model's id is written back into them, and only on success; after a failure
// newModelId keeps its earlier value.
bool CreateTokenModel(CRovDoc& doc, VendorSelectData& select, const ChipData& chip, const QString& document)
{
    // No document: a text that XML cannot carry, which is never sent.
    if (document.isEmpty()) {
        AfxMessageBox(IDS_TM_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    // Kept in a variable because the call gets a pointer into it. The length passed is that of the
    // UTF-8 bytes, which can exceed the number of characters.
    const QByteArray bytes = document.toUtf8();
    const ModelKind kind = select.Kind();
    const bool graphicOnly = kind == ModelKind::Graphic;
    // Stands in for texts that do not apply, so the call gets an empty zero-terminated text.
    const QString none;
    const BrixHandles h = doc.GetHandles();
    int id = 0;
    // Values whose option is off are replaced by 0, an empty text or a null pointer, so choices
    // left over in the dialogs are not sent. A graphic model sends no library or codes, and stock
    // codes suppress both PINs.
    const int result = brix_CreateTokenModel(
        h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), select.type, W(select.name),
        W(select.description), uint8_t(select.graphic), uint8_t(select.chip), uint8_t(select.mifare),
        select.chip ? select.interfaceId : 0, W(graphicOnly ? none : chip.library),
        uint8_t(!graphicOnly && chip.stockCodes), W(graphicOnly || chip.stockCodes ? none : chip.soPin),
        W(graphicOnly || chip.stockCodes ? none : chip.pin), select.mifare ? select.mifareType : 0,
        uint8_t(select.portal), uint8_t(select.profiling),
        select.profiling ? select.profilingDefinition.constData() : nullptr,
        select.profiling ? int(select.profilingDefinition.size()) : 0, bytes.constData(), int(bytes.size()), &id);
    if (result != 0) {
        AfxMessageBox(IDS_TM_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    select.newModelId = id;
    return true;
}

// Replaces the configuration of an existing model with a block as TokenModelConfigBlock builds it.
// The size goes along in bytes, while the total inside the block counts words. The user hears only
// of a failure; telling of success is left to the caller.
bool UpdateTokenModelConfig(CRovDoc& doc, int modelId, const QByteArray& block)
{
    const BrixHandles h = doc.GetHandles();
    if (brix_UpdateTokenModelConfig(h.connection, h.userContext, h.sessionContext, modelId, block.constData(),
                                    int(block.size())) != 0) {
        AfxMessageBox(IDS_TM_CONFIG_UPDATE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace policies
