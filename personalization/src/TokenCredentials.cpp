// The card's codes and contents beyond its keys and certificates: a used
// card back to its transport codes, old objects removed, the token policy's
// additional objects, new PINs, SO-PINs and unlock passwords.
#include "personalization/TokenPersParams.h"

#include "personalization/PersReport.h"
#include "personalization/TokenPersPkcs11.h"

#include "card_devices/PcSc.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/RandomString.h"
#include "core/RovOption.h"
#include "core/TextHelpers.h"
#include "core/Tools.h"
#include "kyp/pkcs11.h"
#include "kyp/x509.h"
#include "kyp/mem.h"
#include "kyp/formats.h"
#include "morva/ua_codec.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/PinCache.h"
#include "session/TokenPins.h"
#include "vocabulary/IdReqInterface.h"

#include <openssl/crypto.h>
#include <p11-kit/pkcs11.h>

#include <set>

using namespace Qt::StringLiterals;
using vocabulary::IdReqInterface;

namespace personalization {

// Wipes both transport codes when the object goes out of scope, so the holder needs no cleanup
// call on early returns.
TokenCodes::~TokenCodes()
{
    WipeText(transportPin);
    WipeText(transportSoPin);
}

// Gathers the model's code policy for SetCodes, which branches on the two modes: 1 gives each slot
// its own code, 2 gives all slots a common one, and other values leave the card's codes alone. A
// null transport code leaves an empty string.
TokenCodes TokenCodesOf(const CTokenModel& model)
{
    TokenCodes c;
    c.pinMode = model.GetPinPolicy();
    c.soPinMode = model.GetSoPinPolicy();
    c.pins = model.GetPinCodes();
    c.soPins = model.GetSoPinCodes();
    if (const char16_t* pin = model.GetTransportPin())
        c.transportPin = QString::fromUtf16(pin);
    if (const char16_t* so = model.GetTransportSoPin())
        c.transportSoPin = QString::fromUtf16(so);
    // Makes SetCodes take existing codes from the card's per-slot lists instead of the model's
    // single transport code.
    c.fromStock = model.UsesStockCodes();
    return c;
}

void WipeCodes(SlotCodes& codes)
{
    // Each code is wiped before clear(), which would release the text without overwriting it.
    for (auto& [slot, code] : codes)
        WipeText(code);
    codes.clear();
}

// Writes one record per slot as slot, SO-PIN and PIN, with 0x1F between fields and 0x1E between
// records. Slots from both maps are merged in rising order. With a new SO-PIN A for slot 0 and a
// new PIN B for slot 1, the records are 0, A, transport PIN 0 and then 1, transport SO-PIN 1, B.
QString EditionPinList(const SlotCodes& soPins, const SlotCodes& pins, const CTokenPersPkcs11& card)
{
    std::set<int> used;
    for (const auto& [slot, code] : soPins)
        used.insert(slot);
    for (const auto& [slot, code] : pins)
        used.insert(slot);
    // A slot without a new code falls back to the card's transport code, and to an empty field
    // when the slot lies outside that list.
    auto codeOf = [](const SlotCodes& codes, const QStringList& transport, int slot) {
        const auto it = codes.find(slot);
        if (it != codes.end())
            return it->second;
        return slot >= 0 && slot < transport.size() ? transport[slot] : QString();
    };
    QString text;
    for (int slot : used) {
        if (!text.isEmpty())
            text += QChar(0x1E);
        text += QString::number(slot) + QChar(0x1F) + codeOf(soPins, card.GetSoPins(), slot) + QChar(0x1F) +
                codeOf(pins, card.GetPins(), slot);
    }
    return text;
}

// Source 0 keeps the current code, 1 asks through prompts and 2 draws a random one. An empty
// result means there is no code, and SetCodes treats it as cancelled; that includes source 1
// without prompts and an unknown source.
QString NewCode(const CCode_DATA& rule, const QString& current, bool soPin, bool common, IPersPrompts* prompts)
{
    switch (rule.source) {
    case 0:
        return current;
    case 1:
        return prompts ? prompts->AskNewCode(soPin) : QString();
    case 2:
        if (rule.syntax == 0)
            return RandomDigitString(rule.length);
        // Only a common SO-PIN with syntax 2 comes from RandomHexString. The same syntax for a
        // user PIN or for a slot's own SO-PIN goes to RandomHexBytes.
        if (soPin && common && rule.syntax == 2)
            return RandomHexString(rule.length);
        return RandomHexBytes(rule.length);
    default:
        return QString();
    }
}

// A label without the BIN: prefix becomes its UTF-8 bytes. With the prefix, the rest is decoded as
// hex: "BIN: 0A1B" skips the space, keeps "0A1B" in hex and yields the two bytes 0x0A and 0x1B
// with binary set.
LabelValue ParseLabel(const QString& label)
{
    LabelValue v;
    if (!label.startsWith(u"BIN:"_s)) {
        v.bytes = label.toUtf8();
        return v;
    }
    int i = 4;
    while (i < label.size() && label[i] == u' ')
        ++i;
    const QString rest = label.mid(i);
    v.hex = rest;
    const QByteArray hex = rest.toLatin1();
    // Two hex digits make one byte, so a buffer as long as the text is ample; length then tells
    // how much of it to keep. For "0A1B" that is 2 of 5 bytes.
    QByteArray out(hex.size() + 1, '\0');
    long length = 0;
    // Empty hex text counts as a failed decode, so "BIN:" alone sets failed and gives empty bytes.
    if (!hex.isEmpty() && ua_binhex_decode(hex.constData(), reinterpret_cast<unsigned char*>(out.data()),
                                           long(out.size()), &length) == 0) {
        v.bytes = out.left(int(length));
        v.binary = true;
    } else {
        v.bytes = rest.toUtf8();
        v.failed = true;
    }
    return v;
}

// Map keys are one lower than m_iCertIndex, so an entry with index 3 is found under key 2. On
// false, relative is left untouched, and a caller's preset of -1 survives into its message.
bool CTokenPersParams::RelativeSlotOf(const IdReqInterface& entry, int& relative) const
{
    if (!handleMap)
        return false;
    const auto it = handleMap->find(entry.m_iCertIndex - 1);
    if (it == handleMap->end())
        return false;
    relative = it->second;
    return true;
}

// ---- A used card back to its transport codes

bool CTokenPersParams::InitTokenPins()
{
    // Returning true means there is nothing to do: reinitialization is off, or the chip is already
    // initialized or new.
    if (!reinitUsedTokens || chipStatus == kStatusInitialized || chipTokenNew)
        return true;
    // With the login-only option the card's codes are not touched and only the status at the end
    // is set.
    if (!Options().GetPersonalizationDoLoginOnly()) {
        Line(IReportSink::kProgress, GetResString(IDS_PERS_TOKEN_INIT), false, true);
        IBrixDocument* doc = Server();
        CDynBuff text, unlock;
        int count = 0, editionId = 0;
        // Without a server document rc keeps this value, and ParseServerList then gets an empty
        // list.
        int rc = kNotPossible;
        if (doc) {
            const BrixHandles h = doc->GetHandles();
            rc = brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, chipTokenId,
                                              reinterpret_cast<char16_t**>(text.GetDataRef()), &count, &editionId,
                                              reinterpret_cast<char16_t**>(unlock.GetDataRef()));
        }
        // When the server keeps no codes the step still succeeds, but it returns before
        // SetTokenStatus, so the chip status stays as it was.
        if (rc == kNoCodesKept) {
            Line(IReportSink::kSuccess, GetResString(IDS_PERS_NO_PIN_INFO));
            return true;
        }
        QStringList fields;
        QString list = rc == 0 && text.GetString() ? QString::fromUtf16(text.GetString()) : QString();
        const bool parsed = ParseServerList(list, fields);
        // The joined text holds the codes of several slots, so it is wiped as soon as it has been
        // split. The split fields are wiped on both the failing and the normal path.
        WipeText(list);
        if (!parsed) {
            for (QString& f : fields)
                WipeText(f);
            Line(IReportSink::kFailure, GetResString(IDS_PERS_BAD_PIN_INFO));
            return false;
        }
        const bool ok = RestoreTransportCodes(fields);
        for (QString& f : fields)
            WipeText(f);
        if (!ok) {
            Line(IReportSink::kFailure, GetResString(IDS_PERS_TOKEN_INIT_FAILED));
            return false;
        }
    }
    // Reached only after a full restore or with login-only; a failed restore returns earlier and
    // must not mark the token initialized.
    SetTokenStatus(kStatusInitialized);
    return true;
}

// Reads the fields in threes, the first being a slot and the second its stored SO-PIN; the third
// is not used, since the user PIN is reset through the SO-PIN. Six fields give r = 0 and 3, and an
// incomplete last group is ignored. The first failure ends the loop, so earlier slots stay
// restored and later ones are untouched.
bool CTokenPersParams::RestoreTransportCodes(const QStringList& fields)
{
    bool ok = pkcs11 != nullptr && chipReader != nullptr;
    for (int r = 0; ok && r + 2 < fields.size(); r += 3) {
        int slot = 0;
        if (ParseInt(fields[r], &slot) != 0) {
            ok = false;
            break;
        }
        // A slot that the reader or either transport list does not have is passed over without
        // failing the restore.
        if (slot < 0 || slot >= chipReader->GetTokenSlotCount() || slot >= pkcs11->GetPins().size() ||
            slot >= pkcs11->GetSoPins().size())
            continue;
        // Stored slot numbers are relative, so the base slot is added: base 4 and slot 1 select
        // slot 5.
        if (pkcs11->SetSlot(pkcs11->GetBaseSlot() + slot) != 0) {
            ok = false;
            break;
        }
        const QString& transportSo = pkcs11->GetSoPins()[slot];
        if (TokenChangeSoPin(pkcs11->GetHandle(), fields[r + 1], transportSo) != 0) {
            // A second try with the transport SO-PIN, never on the
            // token's last SO-PIN try: a wrong one would lock the card.
            unsigned long flags = 0;
            // If the flags cannot be read, the answer counts as the last try, so no attempt is
            // spent blindly.
            const bool lastTry = pkcs11_get_token_flags(pkcs11->GetHandle(), &flags) != 0 ||
                                 (flags & (CKF_SO_PIN_FINAL_TRY | CKF_SO_PIN_LOCKED));
            // The second try is limited to these chip statuses. Changing the transport SO-PIN to
            // itself succeeds only if the card already has it, so a slot whose SO-PIN was put back
            // before gets through.
            const bool used = chipStatus == 88 || chipStatus == 74 || chipStatus == 73 || chipStatus == 72;
            if (!used || lastTry || TokenChangeSoPin(pkcs11->GetHandle(), transportSo, transportSo) != 0) {
                ok = false;
                break;
            }
        }
        // Must follow the SO-PIN step, because the unlock authenticates with the transport SO-PIN.
        // A failure ends the restore unless the option to ignore it is set, in which case the next
        // slot follows.
        if (TokenUnlockPin(pkcs11->GetHandle(), transportSo, pkcs11->GetPins()[slot]) == 0)
            Line(IReportSink::kSuccess, FormatRes(IDS_PERS_NEW_PIN_FOR_SLOT, slot), false, true);
        else if (!Options().GetIgnoreUnlockPin()) {
            ok = false;
            break;
        }
    }
    return ok;
}

// ---- Old objects removed

bool CTokenPersParams::ClearToken()
{
    if (!clearToken || chipTokenNew)
        return true;
    Line(IReportSink::kProgress, GetResString(IDS_PERS_CLEARING_TOKEN), false, true);
    bool allOk = pkcs11 != nullptr;
    // Several certificates can share a slot, and this set makes sure it is cleared once. A slot is
    // entered only after SetSlot succeeded, so one that could not be selected is tried again for
    // the next entry that names it.
    std::set<int> cleared;
    if (pkcs11 && certEntries) {
        for (const IdReqInterface* entry : *certEntries) {
            // The sum is already the absolute slot, so no base is added: reader 2 and slot 1 give
            // 3.
            const int slot = entry->m_iReader + entry->m_iSlot;
            // A failure is remembered in allOk but does not stop the loop, so the remaining slots
            // are still cleared.
            if (const int rc = pkcs11->SetSlot(slot); rc != 0) {
                Line(IReportSink::kFailure, FormatRes(IDS_PERS_SET_SLOT_FAILED, slot, rc));
                allOk = false;
                continue;
            }
            if (!cleared.insert(slot).second)
                continue;
            if (const int rc = pkcs11_clear_token(pkcs11->GetHandle()); rc != 0) {
                Line(IReportSink::kFailure, FormatRes(IDS_PERS_CLEAR_FAILED, slot, rc));
                allOk = false;
            }
        }
    }
    Line(allOk ? IReportSink::kSuccess : IReportSink::kFailure,
         GetResString(allOk ? IDS_PERS_ALL_OBJECTS_REMOVED : IDS_PERS_NOT_ALL_OBJECTS_REMOVED));
    return allOk;
}

// ---- The token policy's additional objects

bool CTokenPersParams::PutAdditionalObjects(int& element)
{
    // The result reflects the whole run: an error status set by an earlier step gives false even
    // when there is nothing to write.
    if (!additionalObjects)
        return runStatus != kStatusPersonalizedWithErrors;
    for (const AdditionalObject& obj : *additionalObjects) {
        Line(IReportSink::kProgress, QString());
        const bool isCert = obj.type == 1;
        Line(IReportSink::kProgress,
             FormatRes(isCert ? IDS_PERS_OBJECT_CERT : IDS_PERS_OBJECT_BINARY, element, obj.handle), true, true);
        // The caller's running number rises for each object, failed ones included, so later report
        // lines keep their numbering.
        ++element;
        QString text = obj.label;
        // The name goes in before ParseLabel, so the prefix test and the hex decoding see the
        // finished text.
        text.replace(u"$(ClientDisplayName)"_s, clientName);

        int relative = -1;
        const auto it = handleMap ? handleMap->find(obj.handle - 1) : std::map<int, int>::const_iterator{};
        if (handleMap && it != handleMap->end())
            relative = it->second;
        // Without a map entry relative stays -1, and the check below takes kNotPossible instead of
        // calling SetSlot; slot then serves only the message.
        const int slot = pkcs11 ? pkcs11->GetBaseSlot() + relative : -1;
        // An object is written only to the slot it belongs to.
        if (const int rc = relative < 0 || !pkcs11 ? kNotPossible : pkcs11->SetSlot(slot); rc != 0) {
            Line(IReportSink::kFailure, FormatRes(IDS_PERS_SET_SLOT_FAILED, slot, rc));
            runStatus = kStatusPersonalizedWithErrors;
            continue;
        }

        // A label that cannot be decoded is reported but does not stop the object, which is then
        // written with the text after the prefix.
        const LabelValue label = ParseLabel(text);
        if (!label.binary && !label.failed)
            Line(IReportSink::kSuccess, FormatRes(IDS_PERS_LABEL_FIXED, text));
        else if (label.binary)
            Line(IReportSink::kSuccess, FormatRes(IDS_PERS_LABEL_BINARY, label.hex));
        else
            Line(IReportSink::kFailure, FormatRes(IDS_PERS_LABEL_BINARY_FAILED, label.hex));

        int rc = 0;
        if (isCert) {
            x509cert_t* cert = nullptr;
            if (x509cert_new_mem(&cert, KYP_FORMAT_DER, obj.value.constData(), uint32_t(obj.value.size())) != 0) {
                Line(IReportSink::kFailure, GetResString(IDS_PERS_NOT_A_CERTIFICATE));
                continue;
            }
            Line(IReportSink::kProgress, FormatRes(IDS_PERS_PUT_CERT_LABEL, obj.handle, relative), true, true);
            char* id = nullptr;
            uint32_t idLength = 0;
            // The certificate must be written first, because the label call finds it by the id
            // returned here. The label is skipped when the write fails.
            rc = pkcs11_put_cert_ext_id(pkcs11->GetHandle(), nullptr, 0, obj.aclClass, cert, 0, &id, &idLength);
            if (rc == 0)
                rc = pkcs11_set_cert_label(pkcs11->GetHandle(), id, int(idLength), label.bytes.constData());
            // The id and the parsed certificate are released whether or not the writes succeeded.
            kyp_rel_free(id);
            x509cert_free(&cert);
        } else {
            Line(IReportSink::kProgress, FormatRes(IDS_PERS_PUT_BINARY, obj.handle, relative), true, true);
            rc = pkcs11_put_obj(pkcs11->GetHandle(), label.bytes.constData(), obj.aclClass, obj.value.constData(),
                                uint32_t(obj.value.size()));
        }
        if (rc != 0) {
            Line(IReportSink::kFailure, FormatRes(IDS_PERS_OPERATION_FAILED, rc));
            runStatus = kStatusPersonalizedWithErrors;
        } else {
            Line(IReportSink::kSuccess, GetResString(IDS_PERS_OPERATION_DONE), false, true);
        }
    }
    // One failed write makes this false, although the loop went on to the other objects.
    return runStatus != kStatusPersonalizedWithErrors;
}

// ---- New codes

void CTokenPersParams::MakeUnlockPasswords(QStringList& out)
{
    IPersReport* report = GetReport();
    // Four passwords are appended even when there is no report, since the caller takes them
    // through out.
    for (int i = 0; i < 4; ++i)
        out << RandomHexString(24);
    if (!report)
        return;
    // The list may already hold entries, so the new four are counted from its end. If out had 2
    // and now has 6, tags [0] to [3] take out[2] to out[5], and the tag without an index takes
    // out[2].
    report->AddTag(u"$(UNLOCKPASS)"_s, out[out.size() - 4]);
    for (int i = 0; i < 4; ++i)
        report->AddTag(QString::asprintf("$(UNLOCKPASS[%d])", i), out[out.size() - 4 + i]);
}

void CTokenPersParams::SetPins(SlotCodes& out)
{
    SetCodes(out, false);
}

void CTokenPersParams::SetSoPins(SlotCodes& out)
{
    SetCodes(out, true);
}

namespace {

// Message ids and tag name for one kind of code, which let SetCodes serve PINs and SO-PINs with
// the same body. The tag forms placeholders such as $(PIN) or $(SOPIN[2]).
struct CodeTexts {
    uint32_t individual, common, outOfRange, failed, set, shown, cancelled;
    const char* tag;
};
// Initialized by position, so the ids must stay in the order of the CodeTexts fields; a swapped
// pair would still compile.
const CodeTexts kPinTexts{IDS_PERS_PIN_INDIVIDUAL, IDS_PERS_PIN_COMMON,  IDS_PERS_PIN_OUT_OF_RANGE,
                          IDS_PERS_PIN_CHANGE_FAILED, IDS_PERS_PIN_SET, IDS_PERS_PIN_SHOWN,
                          IDS_PERS_PIN_CANCELLED,    "PIN"};
const CodeTexts kSoPinTexts{IDS_PERS_SOPIN_INDIVIDUAL, IDS_PERS_SOPIN_COMMON,  IDS_PERS_SOPIN_OUT_OF_RANGE,
                            IDS_PERS_SOPIN_CHANGE_FAILED, IDS_PERS_SOPIN_SET, IDS_PERS_SOPIN_SHOWN,
                            IDS_PERS_SOPIN_CANCELLED,    "SOPIN"};

// A user PIN change with both PINs as the token takes text.
int ChangeUserPin(pkcs11_t* module, const QString& current, const QString& next)
{
    // Both PINs are converted before the card is contacted, so text that cannot be converted costs
    // no PIN try.
    CSecret a, b;
    if (!PinToAnsi(current, a) || !PinToAnsi(next, b))
        return kNotPossible;
    const std::string oldPin(a.View()), newPin(b.View());
    const int rc = pkcs11_change_pin(module, oldPin.c_str(), newPin.c_str());
    // These plain copies exist only for the call and are overwritten right after it, on success
    // and failure alike.
    OPENSSL_cleanse(const_cast<char*>(oldPin.data()), oldPin.size());
    OPENSSL_cleanse(const_cast<char*>(newPin.data()), newPin.size());
    return rc;
}

} // namespace

// For slots it handles, out receives the code to be recorded: the new one after a successful
// change, otherwise the model's transport code. In modes other than 1 and 2 the card and out stay
// unchanged, and only the report gets tags.
void CTokenPersParams::SetCodes(SlotCodes& out, bool soPin)
{
    IPersReport* report = GetReport();
    if (!hasCodes || objectsOnly || !pkcs11)
        return;
    const CodeTexts& t = soPin ? kSoPinTexts : kPinTexts;
    const int mode = soPin ? codes.soPinMode : codes.pinMode;
    const std::vector<CCode_DATA>& rules = soPin ? codes.soPins : codes.pins;
    // Indexed by relative slot, this list supplies the current code that a change must present to
    // the card.
    const QStringList& transport = soPin ? pkcs11->GetSoPins() : pkcs11->GetPins();
    const QString& modelTransport = soPin ? codes.transportSoPin : codes.transportPin;
    const std::vector<IdReqInterface*> none;
    const std::vector<IdReqInterface*>& entries = certEntries ? *certEntries : none;

    // emplace keeps the first code stored for a slot, so a later failure for the same slot cannot
    // replace a code that was already set.
    auto keep = [&](int slot, const QString& code) { out.emplace(slot, code); };
    std::set<int> handled;
    // Steps for one entry with its new code; false when it is out of range.
    auto apply = [&](int v, const QString& next) {
        // Certificates can share a slot. After the first change transport[v] is no longer the
        // card's code, so a second attempt would present a wrong one and use up a try.
        if (!handled.insert(v).second)
            return;
        const int absolute = pkcs11->GetBaseSlot() + v;
        if (const int rc = pkcs11->SetSlot(absolute); rc != 0) {
            Line(IReportSink::kFailure, FormatRes(IDS_PERS_SET_SLOT_FAILED, absolute, rc));
            keep(v, modelTransport);
            return;
        }
        // Callers must have checked v against transport.size(), as both loops below do.
        const QString& current = transport[v];
        const int rc = soPin ? TokenChangeSoPin(pkcs11->GetHandle(), current, next)
                             : ChangeUserPin(pkcs11->GetHandle(), current, next);
        if (rc != 0) {
            Line(IReportSink::kFailure, FormatRes(t.failed, rc));
            keep(v, modelTransport);
            return;
        }
        Line(IReportSink::kSuccess, FormatRes(t.set, v));
        keep(v, next);
        // The code itself never goes into the report.
        if (Options().GetShowPinPuk())
            Line(IReportSink::kProgress, FormatRes(t.shown, v, u"********"_s));
    };

    if (mode == 1) {
        Line(IReportSink::kProgress, GetResString(t.individual), false, true);
        for (size_t pos = 0; pos < entries.size(); ++pos) {
            int v = -1;
            // An unmapped entry leaves v at -1, and that value appears in the message.
            if (!RelativeSlotOf(*entries[pos], v) || v < 0 || v >= transport.size()) {
                Line(IReportSink::kFailure, FormatRes(t.outOfRange, v));
                continue;
            }
            // Rules go by relative slot, not by the entry's position. With two rules, slot 2 gets
            // an empty code and takes the cancelled branch.
            QString next = size_t(v) < rules.size() ? NewCode(rules[size_t(v)], transport[v], soPin, false, prompts)
                                                    : QString();
            // A cancelled slot is not changed on the card; out records the model's transport code
            // and the loop goes on to the next entry.
            if (next.isEmpty() || (soPin && int(pos) >= transport.size())) {
                Line(IReportSink::kFailure, GetResString(t.cancelled));
                keep(v, modelTransport);
                WipeText(next);
                continue;
            }
            if (report)
                report->AddTagOwned(QString::asprintf("$(%s[%d])", t.tag, v), next);
            apply(v, next);
            WipeText(next);
        }
    } else if (mode == 2) {
        Line(IReportSink::kProgress, GetResString(t.common), false, true);
        // Only matters for a rule that keeps the current code. The change on the card still
        // presents each slot's own transport code, in apply.
        const QString current = codes.fromStock ? (transport.isEmpty() ? QString() : transport[0]) : modelTransport;
        QString next = rules.empty() ? QString() : NewCode(rules[0], current, soPin, true, prompts);
        if (next.isEmpty()) {
            Line(IReportSink::kFailure, GetResString(t.cancelled));
            // A cancelled common code leaves a single record, under the first entry's relative
            // slot, or under 0 when there are no entries or the first has no mapping.
            int first = 0;
            if (!entries.empty())
                RelativeSlotOf(*entries[0], first);
            keep(first, modelTransport);
            return;
        }
        // The common code fills the plain tag and the indexed tags 0 to 3, so a template can use
        // either form.
        if (report) {
            report->AddTag(QString::asprintf("$(%s)", t.tag), next);
            for (int i = 0; i < 4; ++i)
                report->AddTag(QString::asprintf("$(%s[%d])", t.tag, i), next);
        }
        for (const IdReqInterface* entry : entries) {
            int v = -1;
            if (!RelativeSlotOf(*entry, v) || v < 0 || v >= transport.size()) {
                Line(IReportSink::kFailure, FormatRes(t.outOfRange, v));
                continue;
            }
            apply(v, next);
        }
        // Wiped only after the loop, because each entry's change needs the same code.
        WipeText(next);
    } else if (report) {
        // Nothing changes on the card here, so the report shows existing codes. A stock list of
        // two fills the plain tag and indexes 0 and 1; the model's single code fills the plain tag
        // and all four indexes.
        if (codes.fromStock) {
            if (!transport.isEmpty())
                report->AddTag(QString::asprintf("$(%s)", t.tag), transport[0]);
            for (int i = 0; i < 4 && i < transport.size(); ++i)
                report->AddTag(QString::asprintf("$(%s[%d])", t.tag, i), transport[i]);
        } else {
            report->AddTag(QString::asprintf("$(%s)", t.tag), modelTransport);
            for (int i = 0; i < 4; ++i)
                report->AddTag(QString::asprintf("$(%s[%d])", t.tag, i), modelTransport);
        }
    }
}

} // namespace personalization
