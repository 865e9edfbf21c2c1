/*
 * Prepares one card for personalization and hands it to the run. The Driver opens the printer
 * unless cards are fed by hand, loads the model's PKCS#11 module, feeds a card, identifies its
 * chip and MIFARE parts, registers them and the card in the database and checks the certificate
 * requests. What the steps learn gathers in Driver's members, from which FillContext finally fills
 * the run's context. The order matters: the requests are checked with serials and a token value
 * that earlier steps obtain, and a late failure has to withdraw the card record and restore the
 * MIFARE status.
 */
#include "personalization/PersDriver.h"

#include "personalization/CodePrompts.h"

#include "personalization/DlgPersInfoToken.h"
#include "personalization/Profiler.h"
#include "personalization/TokenPersParams.h"
#include "personalization/TokenPersPkcs11.h"

#include "card_devices/EvolisMem.h"
#include "card_devices/Fargo.h"
#include "card_devices/Matica.h"
#include "card_devices/PcSc.h"
#include "card_devices/SystemPrinters.h"
#include "core/Format.h"
#include "core/KypKey.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/RovOption.h"
#include "core/SmartTag.h"
#include "personalization/PersReport.h"
#include "core/TextHelpers.h"
#include "core/ListText.h"
#include "editors/DlgEmptyFeeder.h"
#include "editors/DlgInputCspToken.h"
#include "gui/Seams.h"
#include "gui/WaitCursor.h"
#include "kyp/pkcs11.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "session/TokenPins.h"
#include "session/TokenPolicy.h"
#include "session/TokenPrinterCheck.h"
#include "shell/PrinterOpeners.h"

#include <QApplication>
#include <QDateTime>

#include <set>
#include <utility>

namespace personalization {

using card_devices::CPcScReader;

namespace {

constexpr int kAlreadyBound = 120;
// Accepted like kStatusInitialized by ChipToken and MifareToken; in ChipToken it also lifts the
// ban on repeated personalization.
constexpr int kStatusFresh = 71;

using gui::WaitCursor;

void ErrorBox(const QString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

void PlainBox(const QString& text)
{
    AfxMessageBox(text, MB_OK);
}

QString Wide(const CDynBuff& b)
{
    return ListTextView(b).toString();
}

// The preparation of one call; everything it holds lives until the run ends.
class Driver {
public:
    // token, content and env are kept as references and the context later points into content, so
    // they have to outlive the Driver.
    Driver(bool objectsOnly, CRovDoc& doc, CUlvClient& client, const requests::CDlgReqToken::DATA& token,
           requests::CDlgReqTokenPolicy::DATA& content, const PersDriverEnv& env)
        : m_objectsOnly(objectsOnly), m_doc(doc), m_client(client), m_token(token), m_content(content), m_env(env),
          m_options(env.options ? *env.options : SessionOptions()),
          m_fargo(env.fargo ? env.fargo() : nullptr)
    {
    }

    int Run();

private:
    // With manual feeding no printer is opened or moved, and m_kind stays 0.
    bool Manual() const { return m_token.m_iCbxCardType != 0; }
    const CTokenModel& Model() const { return *m_token.m_model; }
    bool ChipModel() const { return Model().HasChip() && (Model().IsCsp() || Model().IsPkcs11()); }
    // A model that is both CSP and PKCS#11 counts as CSP here, so it goes through CspToken and
    // needs no slot map.
    bool Pkcs11Model() const { return Model().HasChip() && Model().IsPkcs11() && !Model().IsCsp(); }
    bool MifareModel() const { return Model().HasMifare() && !Model().GetMifareType().isEmpty(); }
    bool PrintOnly() const
    {
        return Model().HasGraphicPersonalization() && !Model().HasChip() && !Model().HasMifare();
    }
    // Concerns a model with printing but neither chip nor MIFARE, whose card has no reader station
    // to visit.
    bool FargoSkipsMoves() const { return m_options.GetAutoPcScFargoPrintOnlyOptimize() && PrintOnly(); }
    QString StatusName(int status) const { return m_doc.Dictionaries().status.GetName(status); }

    bool OpenPrinter();
    bool LoadModule();
    // The move of the printer kind; a Fargo card is not moved when fargoSkips.
    int Move(int (card_devices::CEvolisMem::*evolis)(), int (card_devices::CMatica::*matica)(),
             int (card_devices::CFargo::*fargo)(), bool fargoSkips);
    void FeedCard();
    void Reject();
    // Steps of an attempt: false ends, unless retry says the operator asked for another card.
    bool ChipReader();
    bool Pkcs11Slots(bool& retry);
    bool CspToken();
    bool ChipToken();
    bool MifareToken();
    bool CardRecord();
    // A card record whose preparation ended before its run: "with errors",
    // which frees its chip for the next attempt.
    void WithdrawCardRecord();
    // A used MIFARE part put back to "initialized" for a preparation that
    // ended before its run gets its status back.
    void RestoreMifareToken();
    bool CheckRequests();
    void FillContext(CPersInfoTokenParams& p, std::vector<AdditionalObject>& objects,
                     std::vector<vocabulary::IdReqInterface*>& builders);
    int HandOver();

    bool m_objectsOnly;
    CRovDoc& m_doc;
    CUlvClient& m_client;
    const requests::CDlgReqToken::DATA& m_token;
    requests::CDlgReqTokenPolicy::DATA& m_content;
    const PersDriverEnv& m_env;
    const CRovOption& m_options;

    int m_kind = 0;
    card_devices::CEvolisMem m_evolis;
    card_devices::CFargo m_fargo;
    card_devices::CMatica m_matica;
    // The answer to the last feed, which decides what AskForAnotherCard asks. With manual feeding
    // it stays -1 and that question does not depend on it.
    int m_printerResult = -1;
    // Set when the printer reported a successful move of the card and cleared by its rejection;
    // Reject does nothing without it.
    bool m_cardFed = false;

    // Members are destroyed in reverse order of declaration: the slot list goes before the card
    // whose handle it was made from, and the card goes before the module object it was given.
    // Moving these declarations would change that.
    Cpkcs11 m_module;
    bool m_hasModule = false;
    QString m_modulePath;
    CTokenPersPkcs11 m_card;
    CPreparationPrompts m_prompts;
    std::unique_ptr<card_devices::IPkcs11Slots> m_slots;
    std::vector<int> m_objectIds, m_certIds;
    std::vector<std::shared_ptr<const CTokenCert>> m_entries;
    std::map<int, int> m_handleMap;

    std::unique_ptr<CPcScReader> m_chipReader, m_mifareReader;
    QString m_vendor, m_cardModel, m_serial, m_mifareSerial, m_tokenValue;
    int m_chipId = 0, m_chipStatus = 0, m_mifareId = 0, m_mifareStatus = 0, m_cardId = 0;
    uint8_t m_chipNew = 0, m_mifareNew = 0;
    int m_mifareKind = 0;
    int m_mifareStatusBefore = 0;
    QDateTime m_validFrom, m_validTo;
    bool m_allWell = true;
    // The last edition's codes of an additional-objects run.
    QString m_storedPins, m_storedUnlock;
    int m_storedPinCount = 0;

public:
    ~Driver()
    {
        WipeText(m_storedPins);
        WipeText(m_storedUnlock);
    }
};

bool Driver::OpenPrinter()
{
    if (Manual())
        return true;
    m_kind = m_options.GetCardPrinterIndex();
    switch (m_kind) {
    case kPrinterEvolis:
        return shell::OpenEvolisPrinter(m_evolis, m_options, true);
    case kPrinterFargo:
        if (!shell::OpenFargoPrinter(m_fargo, m_options, true))
            return false;
        try {
            m_fargo.SendTextById(card_devices::kTextFargoTokenRequest);
        } catch (const card_devices::ComError&) {
            // The text is only shown on the printer.
        }
        return true;
    case kPrinterMatica:
        return shell::OpenMaticaPrinter(m_matica, m_options, true);
    default:
        return false;
    }
}

bool Driver::LoadModule()
{
    // Set before the early return, so that the card has its module object even when the model
    // names no library.
    m_card.SetModule(&m_module);
    // No library is a valid case: m_hasModule stays false, m_slots stays null, and CspToken asks
    // the operator for the card's data.
    if (Model().GetLibraryField().isEmpty() && Model().GetPkcs11Library().isEmpty())
        return true;
    // The model names its module; only an allowed one is loaded.
    const QStringList allowed = m_env.allowedModules.isEmpty() ? AllowedPkcs11Modules(m_doc.GetPathName())
                                                               : m_env.allowedModules;
    QString message;
    if (!Model().ResolvePkcs11Module(allowed, m_modulePath, message)) {
        ErrorBox(message);
        return false;
    }
    // The module is configured before Create, and the slot list is made only once Create has
    // succeeded, since it works on the card's handle.
    m_module.SetFlags(KYP_P11_LOGIN);
    m_module.SetLibraryPath(m_modulePath.toLocal8Bit().constData());
    m_module.SetSlot(0);
    try {
        m_module.Create();
    } catch (const RovAPIException&) {
        ErrorBox(GetResString(IDS_PKCS11_CREATE_FAILED));
        return false;
    }
    m_hasModule = true;
    m_slots = card_devices::NewKypSlots(m_card.GetHandle());
    return true;
}

void Driver::FeedCard()
{
    if (Manual())
        return;
    // On a retry the card of the previous attempt has to leave before the next comes in. Only
    // Evolis and Matica get the reject here; for Fargo just the flag is cleared.
    if (m_cardFed) {
        m_cardFed = false;
        if (m_kind == kPrinterEvolis || m_kind == kPrinterMatica)
            m_printerResult = Move(&card_devices::CEvolisMem::RejectCard, &card_devices::CMatica::RejectCard,
                                   &card_devices::CFargo::RejectCard, false);
    }
    m_printerResult = Move(&card_devices::CEvolisMem::FeedToContactStation, &card_devices::CMatica::FeedToContactStation,
                           &card_devices::CFargo::FeedToContactStation, FargoSkipsMoves());
    m_cardFed = m_printerResult == 0;
}

int Driver::Move(int (card_devices::CEvolisMem::*evolis)(), int (card_devices::CMatica::*matica)(),
                 int (card_devices::CFargo::*fargo)(), bool fargoSkips)
{
    // A printer component that fails (Fargo's, Matica's) answers as a
    // printer that is not there.
    try {
        // The caller names one movement in all three classes and m_kind picks the one to run. A
        // skipped Fargo move answers 0, the value that callers take as success.
        switch (m_kind) {
        case kPrinterEvolis:
            return (m_evolis.*evolis)();
        case kPrinterMatica:
            return (m_matica.*matica)();
        case kPrinterFargo:
            return fargoSkips ? 0 : (m_fargo.*fargo)();
        default:
            return card_devices::CardPrinterNotOpen;
        }
    } catch (const card_devices::ComError&) {
        return card_devices::CardPrinterNotAvailable;
    }
}

void Driver::Reject()
{
    if (Manual() || !m_cardFed)
        return;
    // The printer's answer is dropped, so m_printerResult still tells of the feed. Clearing
    // m_cardFed afterwards keeps a second call from ejecting again.
    Move(&card_devices::CEvolisMem::RejectCard, &card_devices::CMatica::RejectCard, &card_devices::CFargo::RejectCard,
         false);
    m_cardFed = false;
}

bool Driver::ChipReader()
{
    card_devices::CPcSc& pcsc = *m_env.readers;
    pcsc.MatchPkcs11Slots(m_slots.get(), nullptr);
    const QString name = Manual() ? m_options.GetManualPcScDeviceName() : m_options.GetAutoPcScDeviceName();
    m_chipReader = pcsc.FindReaderByName(name);
    if (!m_chipReader) {
        ErrorBox(GetResString(IDS_PERS_NO_CHIP_READER));
        return false;
    }
    if (Model().MatchSlotsBySubstring())
        m_chipReader->SetVirtualReaders(1);
    pcsc.MatchPkcs11Slots(m_slots.get(), m_chipReader.get());
    if (m_slots)
        m_chipReader->ReadTokenInfo(m_slots.get());
    // A new personalization needs only a successful profiling here; the rest of the method
    // concerns adding objects to a card that is already in the database.
    if (!m_objectsOnly) {
        const ProfilingModel profiling = ProfilingModelOf(Model());
        const QString module = m_env.profilerModule.isEmpty() ? m_modulePath : m_env.profilerModule;
        if (!ProfileToken(nullptr, m_chipReader.get(), &profiling, module)) {
            PlainBox(GetResString(IDS_PERS_PROFILING_FAILED));
            return false;
        }
        return true;
    }
    const BrixHandles h = m_doc.GetHandles();
    const QString vendor = m_chipReader->GetTokenManufacturer(), serial = m_chipReader->GetTokenSerial();
    int tokenId = 0, owner = 0;
    if (brix_TokenIDBySerial(h.connection, h.userContext, h.sessionContext, m_doc.GetVSpaceID(),
                             reinterpret_cast<const char16_t*>(vendor.utf16()),
                             reinterpret_cast<const char16_t*>(serial.utf16()), &tokenId, &owner) != 0) {
        PlainBox(GetResString(IDS_PERS_TOKEN_NOT_IN_DB));
        return false;
    }
    // The card must belong to the client being served, or the objects would land on another
    // client's card.
    if (owner != m_client.GetId()) {
        PlainBox(FormatRes(IDS_PERS_TOKEN_OTHER_CLIENT, owner, m_client.GetId()));
        return false;
    }
    CDynBuff t1, t2, t3;
    int status = 0;
    const int rc = brix_TokenByID(h.connection, h.userContext, h.sessionContext, tokenId,
                                  reinterpret_cast<char16_t**>(t1.GetDataRef()),
                                  reinterpret_cast<char16_t**>(t2.GetDataRef()),
                                  reinterpret_cast<char16_t**>(t3.GetDataRef()), &status);
    // A token personalized with errors is refused too: only kStatusPersonalized passes.
    if (rc != 0 || status != kStatusPersonalized) {
        ErrorBox(FormatRes(IDS_PERS_STATUS_NO_OBJECTS, StatusName(status)));
        return false;
    }
    // The run keeps the last edition's codes.
    CDynBuff pins, unlock;
    int edition = 0;
    const int pinsRc = brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, tokenId,
                                                    reinterpret_cast<char16_t**>(pins.GetDataRef()),
                                                    &m_storedPinCount, &edition,
                                                    reinterpret_cast<char16_t**>(unlock.GetDataRef()));
    m_storedPins = Wide(pins);
    m_storedUnlock = Wide(unlock);
    if (pinsRc != 0) {
        ErrorBox(GetResString(IDS_PERS_LAST_PINS_FAILED));
        return false;
    }
    return true;
}

// After a failed slot check: whether the operator asks for another card.
// The question follows what the printer last answered.
bool AskForAnotherCard(const QString& text, bool manual, int printerResult)
{
    // The given text is shown only with manual feeding or after a successful feed, when the card
    // itself was refused. Otherwise the printer's answer picks the question, which is why Run can
    // pass an empty text for a card that did not arrive.
    int answer = IDCANCEL;
    if (manual || printerResult == 0)
        answer = AfxMessageBox(text, MB_OKCANCEL | MB_ICONWARNING);
    else if (printerResult == card_devices::CardPrinterTimeOut)
        answer = AfxMessageBox(GetResString(IDS_PERS_PRINTER_BUSY), MB_OKCANCEL | MB_ICONWARNING);
    else if (printerResult == card_devices::CardPrinterFeederEmpty) {
        editors::CDlgEmptyFeeder prompt(nullptr);
        answer = gui::ExecDialog(prompt) == IDOK ? IDOK : IDCANCEL;
    } else
        answer = AfxMessageBox(GetResString(IDS_PERS_PRINTER_UNKNOWN), MB_OKCANCEL | MB_ICONWARNING);
    return answer == IDOK;
}

// False means that Run does not go on with this card, and retry tells whether to feed another. A
// failure while binding returns true instead, with m_allWell false, so that Run leaves its loop
// and rejects the card.
bool Driver::Pkcs11Slots(bool& retry)
{
    CPcScReader& reader = *m_chipReader;
    if (Model().MatchSlotsBySubstring()) {
        // Reopen comes first because the new slot list is made from the card's handle; the reader
        // is then matched against that list, and only after that is its first slot asked for.
        m_card.Reopen();
        m_slots = card_devices::NewKypSlots(m_card.GetHandle());
        reader.SetVirtualReaders(1);
        m_env.readers->MatchPkcs11Slots(m_slots.get(), &reader);
        m_card.SetBaseSlot(reader.GetFirstSlot());
    }
    QString text;
    if (!CheckTokenSlots(m_token.m_certHandles, m_token.m_objectHandles, m_token.m_handleMap, &reader, text)) {
        // reader refers to what m_chipReader owns, so nothing may use it after this reset.
        m_chipReader.reset();
        retry = AskForAnotherCard(text, Manual(), m_printerResult);
        return false;
    }
    m_vendor = reader.GetTokenManufacturer();
    m_cardModel = reader.GetTokenInfo();
    m_serial = reader.GetTokenSerial();
    m_card.SetBaseSlot(reader.GetFirstSlot());
    m_card.InstallTransportPinCallback();
    if (m_objectsOnly) {
        // The card keeps its codes: the operator gives its current PIN.
        m_card.InstallTokenPinCallback(&m_prompts);
    } else {
        if (Model().UsesStockCodes()) {
            m_chipReader.reset();
            ErrorBox(GetResString(IDS_PERS_STOCK_CODES_FAILED));
            return false;
        }
        QStringList pins, soPins;
        const QString pin = Model().GetTransportPin() ? QString::fromUtf16(Model().GetTransportPin()) : QString();
        const QString so = Model().GetTransportSoPin() ? QString::fromUtf16(Model().GetTransportSoPin()) : QString();
        // The model has one pair of transport codes. It is repeated for each token slot because
        // the codes are later looked up by relative slot: three slots give two lists of three
        // entries.
        for (int i = 0; i < reader.GetTokenSlotCount(); ++i) {
            pins << pin;
            soPins << so;
        }
        m_card.SetTransportCodes(pins, soPins);
    }
    if (m_token.m_policy->IsStockOnly() && Model().UsesStockCodes()) {
        m_chipReader.reset();
        ErrorBox(GetResString(IDS_PERS_STOCK_CARD_MISSING));
        return false;
    }
    // Several certificates can share a slot; the set keeps the unlock and the login to once for
    // each absolute slot.
    std::set<int> loggedIn;
    auto fail = [this](const QString& message) {
        m_allWell = false;
        ErrorBox(message);
        return true;
    };
    for (size_t j = 0; j < m_content.builders.size(); ++j) {
        const std::shared_ptr<const CTokenCert> entry =
            j < m_certIds.size() ? ObjectCaches(m_doc).tokenPolicyCert.Find(m_certIds[j]) : nullptr;
        // Handles, map and code lists come from different records: each index is checked.
        const int index = j < m_token.m_certHandles.size() ? m_token.m_certHandles[j] - 1 : -1;
        // Handles count from 1, the map from 0. Handle 3 gives index 2; if the map holds 2 -> 1
        // and the reader starts at slot 4, relative is 1 and absolute is 5. A missing handle gives
        // -1.
        const auto mapped = m_token.m_handleMap.find(index);
        const int relative = mapped == m_token.m_handleMap.end() ? -1 : mapped->second;
        // A new personalization unlocks the slot with its transport codes.
        const bool unlocks = !m_objectsOnly && !m_token.m_bBtnInitToken;
        // The code lists are measured only when the slot will be unlocked, because an
        // additional-objects run sets no transport codes.
        if (!entry || mapped == m_token.m_handleMap.end() || relative < 0 ||
            (unlocks && (relative >= m_card.GetPins().size() || relative >= m_card.GetSoPins().size()))) {
            fail(GetResString(IDS_PERS_INTERNAL_ERROR));
            break;
        }
        // The shared pointer is kept because the builder receives only the raw one below.
        m_entries.push_back(entry);
        const int absolute = reader.GetFirstSlot() + relative;
        // The slot is selected before unlock and login, since both calls learn of it only through
        // the handle.
        if (const int rc = pkcs11_set_slot(m_card.GetHandle(), absolute); rc != 0) {
            fail(FormatRes(IDS_PERS_SELECT_SLOT_FAILED, absolute, static_cast<unsigned>(rc)));
            break;
        }
        // With m_bBtnInitToken set, a slot is neither unlocked nor logged into here.
        if (!loggedIn.count(absolute) && !m_token.m_bBtnInitToken) {
            // The order of the operands matters: login-only skips the unlock call altogether,
            // whereas the ignore option is read after the call, so the unlock is still tried and
            // just its failure is passed over.
            if (unlocks && !m_options.GetPersonalizationDoLoginOnly() &&
                TokenUnlockPin(m_card.GetHandle(), m_card.GetSoPins()[relative], m_card.GetPins()[relative]) != 0 &&
                !m_options.GetIgnoreUnlockPin()) {
                fail(GetResString(IDS_PERS_UNLOCK_PIN_FAILED));
                break;
            }
            if (pkcs11_login(m_card.GetHandle()) != 0) {
                fail(GetResString(IDS_PERS_SLOT_LOGIN_FAILED));
                break;
            }
            loggedIn.insert(absolute);
        }
        if (!m_content.builders[j]->SetTokenCert(entry.get(), m_token.m_certHandles[j], relative,
                                                 reader.GetFirstSlot())) {
            fail(GetResString(IDS_PERS_BIND_SLOT_FAILED));
            break;
        }
    }
    return true;
}

bool Driver::CspToken()
{
    // The reader's data count only with a loaded module, because ChipReader calls ReadTokenInfo
    // only when there is a slot list; otherwise the operator types in manufacturer, card type and
    // serial.
    if (m_hasModule && m_chipReader) {
        m_vendor = m_chipReader->GetTokenManufacturer();
        m_cardModel = m_chipReader->GetTokenInfo();
        m_serial = m_chipReader->GetTokenSerial();
    } else {
        editors::CDlgInputCspToken prompt(nullptr);
        if (gui::ExecDialog(prompt) != IDOK) {
            m_chipReader.reset();
            return false;
        }
        m_vendor = prompt.m_strManufacturer;
        m_cardModel = prompt.m_strCardType;
        m_serial = prompt.m_strSerial;
    }
    // No slot is used on this path: -1 goes to the card and to each builder, and a single pair of
    // transport codes takes the place of one for each slot.
    m_card.SetBaseSlot(-1);
    const QString pin = Model().GetTransportPin() ? QString::fromUtf16(Model().GetTransportPin()) : QString();
    const QString so = Model().GetTransportSoPin() ? QString::fromUtf16(Model().GetTransportSoPin()) : QString();
    m_card.SetTransportCodes({pin}, {so});
    for (size_t j = 0; j < m_content.builders.size(); ++j) {
        const std::shared_ptr<const CTokenCert> entry =
            j < m_certIds.size() ? ObjectCaches(m_doc).tokenPolicyCert.Find(m_certIds[j]) : nullptr;
        // Unlike in Pkcs11Slots, a missing handle does not end the binding; -1 is passed on.
        const int handle = j < m_token.m_certHandles.size() ? m_token.m_certHandles[j] : -1;
        if (entry)
            m_entries.push_back(entry);
        if (!entry || !m_content.builders[j]->SetTokenCert(entry.get(), handle, -1, -1)) {
            ErrorBox(GetResString(IDS_PERS_BIND_SLOT_FAILED));
            m_allWell = false;
            break;
        }
    }
    return true;
}

bool Driver::ChipToken()
{
    const BrixHandles h = m_doc.GetHandles();
    // The call returns the chip's id, its status and whether it is new. The tests below rest on
    // the last two, and CardRecord later binds the id to the card.
    if (brix_CreateToken(h.connection, h.userContext, h.sessionContext, m_doc.GetVSpaceID(), Model().GetTokenType(),
                         reinterpret_cast<const char16_t*>(m_vendor.utf16()),
                         reinterpret_cast<const char16_t*>(m_cardModel.utf16()),
                         reinterpret_cast<const char16_t*>(m_serial.utf16()), u"", &m_chipId, &m_chipStatus,
                         &m_chipNew) != 0) {
        m_chipReader.reset();
        ErrorBox(QStringLiteral("brix_CreateToken"));
        return false;
    }
    // For a new personalization a fresh chip passes at once, while a used one, personalized with
    // or without errors, passes only with m_bBtnInitToken set. Other statuses are refused.
    const bool fresh = m_chipStatus == kStatusInitialized || m_chipStatus == kStatusFresh;
    const bool used = m_chipStatus == kStatusPersonalized || m_chipStatus == kStatusPersonalizedWithErrors;
    if (m_objectsOnly) {
        if (m_chipStatus != kStatusPersonalized)
            ErrorBox(FormatRes(IDS_PERS_TOKEN_STATUS_REFUSED, StatusName(m_chipStatus)));
    } else if (!fresh && !(used && m_token.m_bBtnInitToken)) {
        ErrorBox(FormatRes(IDS_PERS_TOKEN_STATUS_REFUSED, StatusName(m_chipStatus)));
        Reject();
        return false;
    }
    // A chip still new was registered by an attempt that never reached it.
    if (!m_chipNew && m_chipStatus != kStatusFresh && m_token.m_policy->IsSinglePersonalization()) {
        // Re-initialisation does not lift this: a used chip with m_bBtnInitToken set passes the
        // status test above and is still refused here when the policy allows a single
        // personalization.
        ErrorBox(GetResString(IDS_PERS_NO_REPEATED));
        Reject();
        return false;
    }
    return true;
}

bool Driver::MifareToken()
{
    if (!Manual()) {
        // The card moves on to the contactless station, because feeding brought it to the contact
        // one.
        const int rc = Move(&card_devices::CEvolisMem::ToContactlessStation, &card_devices::CMatica::ToContactlessStation,
                            &card_devices::CFargo::ToContactlessStation, FargoSkipsMoves());
        m_cardFed = rc == 0;
    }
    const QString name = Manual() ? m_options.GetManualPcScMifareDeviceName() : m_options.GetAutoPcScMifareDeviceName();
    m_mifareReader = m_env.readers->FindReaderByName(name);
    if (!m_mifareReader) {
        ErrorBox(GetResString(IDS_PERS_NO_MIFARE_READER));
        return false;
    }
    m_mifareReader->ReadCardUid(m_env.readers->Api());
    m_mifareSerial = m_mifareReader->GetCardUid();
    m_mifareKind = m_mifareReader->GetCardKind();
    if (m_mifareSerial.isEmpty()) {
        ErrorBox(GetResString(IDS_PERS_NO_MIFARE_SERIAL));
        return false;
    }
    const BrixHandles h = m_doc.GetHandles();
    if (brix_CreateTokenMifare(h.connection, h.userContext, h.sessionContext, m_doc.GetVSpaceID(), m_mifareKind,
                               reinterpret_cast<const char16_t*>(m_mifareSerial.utf16()), &m_mifareId, &m_mifareStatus,
                               &m_mifareNew) != 0) {
        ErrorBox(QStringLiteral("brix_CreateTokenMifare"));
        return false;
    }
    if (m_mifareStatus == kStatusInitialized || m_mifareStatus == kStatusFresh)
        return true;
    const bool used = m_mifareStatus == kStatusPersonalized || m_mifareStatus == kStatusPersonalizedWithErrors;
    if (used && m_token.m_bBtnInitToken) {
        // The status is changed in the database right away, before the run starts.
        // m_mifareStatusBefore is set only once that succeeded, so a nonzero value means that
        // there is something to put back.
        if (brix_ChangeTokenMifareStatus(h.connection, h.userContext, h.sessionContext, m_mifareId,
                                         kStatusInitialized) == 0) {
            m_mifareStatusBefore = m_mifareStatus;
            m_mifareStatus = kStatusInitialized;
            return true;
        }
        ErrorBox(GetResString(IDS_PERS_MIFARE_STATUS_UNCHANGED));
    } else {
        ErrorBox(FormatRes(IDS_PERS_MIFARE_STATUS_REFUSED, StatusName(m_mifareStatus)));
    }
    Reject();
    return false;
}

bool Driver::CardRecord()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both times derive from one reading of the clock. With an offset of 3600 and a validity of
    // 86400 seconds, the card becomes valid in one hour and stays so for a day.
    m_validFrom = now.addSecs(m_token.m_offsetSeconds);
    m_validTo = m_validFrom.addSecs(m_token.m_policy->GetTokenValidity());
    const BrixHandles h = m_doc.GetHandles();
    const int rc = brix_AddTokenUnique(h.connection, h.userContext, h.sessionContext, m_doc.GetVSpaceID(),
                                       m_token.m_iCbxTokenPolicy, m_token.m_iCbxTokenModel, m_client.GetId(), m_chipId,
                                       m_mifareId, OleDateToTime(m_validFrom), OleDateToTime(m_validTo), &m_cardId);
    if (rc != 0) {
        PlainBox(GetResString(rc == kAlreadyBound ? IDS_PERS_CARD_BOUND_ELSEWHERE : IDS_PERS_CARD_NOT_CREATED));
        return false;
    }
    CDynBuff value;
    int status = 0;
    // Failing to read the value is no reason to stop: m_tokenValue stays empty and the record
    // counts as created.
    if (brix_TokenUniqueDesc(h.connection, h.userContext, h.sessionContext, m_cardId,
                             reinterpret_cast<char16_t**>(value.GetDataRef()), &status) == 0)
        m_tokenValue = Wide(value);
    return true;
}

void Driver::WithdrawCardRecord()
{
    const BrixHandles h = m_doc.GetHandles();
    brix_ChangeTokenUniqueStatus(h.connection, h.userContext, h.sessionContext, m_cardId,
                                 kStatusPersonalizedWithErrors);
}

void Driver::RestoreMifareToken()
{
    if (m_mifareStatusBefore == 0)
        return;
    const BrixHandles h = m_doc.GetHandles();
    // On success the exchange also clears the marker, so a further call changes nothing; on
    // failure the marker stays.
    if (brix_ChangeTokenMifareStatus(h.connection, h.userContext, h.sessionContext, m_mifareId,
                                     m_mifareStatusBefore) == 0)
        m_mifareStatus = std::exchange(m_mifareStatusBefore, 0);
}

bool Driver::CheckRequests()
{
    const QString visual;
    for (auto& builder : m_content.builders) {
        bool allValid = true;
        // The names can be set only now: the serials come from the card steps and the token value
        // from CardRecord, which is why Run checks the requests after the record exists.
        builder->SetCardNames(&m_serial, &visual, &m_mifareSerial, &m_tokenValue, allValid);
        QString text, message;
        int row = -1;
        if (!allValid || !builder->CheckItems(text, row, message, true)) {
            ErrorBox(FormatRes(IDS_PERS_REQUEST_CHECK_FAILED, allValid ? message : QString()));
            return false;
        }
    }
    return true;
}

// The context receives pointers to Driver members and to the caller's two vectors, so all of them
// must live until the run is over.
void Driver::FillContext(CPersInfoTokenParams& p, std::vector<AdditionalObject>& objects,
                         std::vector<vocabulary::IdReqInterface*>& builders)
{
    p.SetDoc(&m_doc);
    p.SetOptions(&m_options);
    p.objectsOnly = m_objectsOnly ? 1 : 0;
    p.manualFeeding = m_token.m_iCbxCardType;
    p.printerKind = Manual() ? kPrinterNone : m_kind;
    p.evolis = &m_evolis;
    p.fargo = &m_fargo;
    p.matica = &m_matica;
    p.printers = m_env.printers.get();
    p.lastPrinterResult = m_printerResult;
    p.chipReader = m_chipReader.get();
    p.mifareReader = m_mifareReader.get();
    p.cardSerial = m_serial;
    p.cardVendor = m_vendor;
    p.cardModel = m_cardModel;
    p.mifareSerial = m_mifareSerial;
    p.tokenValue = m_tokenValue;
    p.chipTokenId = m_chipId;
    p.chipStatus = m_chipStatus;
    p.chipTokenNew = m_chipNew;
    p.mifareTokenId = m_mifareId;
    p.mifareStatus = m_mifareStatus;
    p.mifareTokenNew = m_mifareNew;
    p.cardId = m_cardId;
    p.pkcs11 = &m_card;
    p.pkcs11Library = m_modulePath;
    p.clearToken = m_token.m_bBtnClearToken;
    p.reinitUsedTokens = m_token.m_bBtnInitToken;
    p.handleMap = &m_handleMap;
    // The context reads the cached model and policy; it changes neither.
    p.heldModel = m_token.m_model;
    p.heldPolicy = m_token.m_policy;
    p.SetTokenModel(const_cast<CTokenModel*>(m_token.m_model.get()));
    p.SetTokenPolicy(const_cast<CTokenPolicy*>(m_token.m_policy.get()));
    p.modelId = m_token.m_iCbxTokenModel;
    p.modelName = m_token.m_strCbxTokenModel;
    p.policyId = m_token.m_iCbxTokenPolicy;
    p.policyName = m_token.m_strCbxTokenPolicy;
    p.subscriberText = m_token.m_strClientText;
    p.parentNodeText = m_token.m_strLinkedText;
    p.tags = &m_content.tags;
    p.storedPins = m_storedPins;
    p.storedPinCount = m_storedPinCount;
    p.storedUnlock = m_storedUnlock;
    // Ids that Find does not resolve are left out. The bytes are copied into the QByteArray, so
    // they do not depend on the cache entry afterwards.
    for (int id : m_objectIds)
        if (const auto entry = ObjectCaches(m_doc).tokenPolicyObj.Find(id)) {
            const CDynBuff& value = entry->GetValue();
            objects.push_back({entry->GetObjectType(), entry->GetAclClass(), entry->GetHandleId(), entry->GetLabel(),
                               QByteArray(value.GetCharData(), static_cast<qsizetype>(value.GetSize()))});
        }
    p.additionalObjects = &objects;
    p.subscriber = &m_client;
    p.clientId = m_client.GetId();
    if (const char16_t* name = m_client.GetName())
        p.clientName = QString::fromUtf16(name);
    for (auto& b : m_content.builders)
        builders.push_back(b.get());
    p.certEntries = &builders;
}

int Driver::HandOver()
{
    // The tags are completed before the context is filled, which passes on a pointer to them; both
    // dates were set by CardRecord.
    m_content.tags.SetTokenValidityTags(m_validFrom.date(), m_validTo.date());
    // Declared ahead of the context, so both vectors are destroyed after it.
    std::vector<AdditionalObject> objects;
    std::vector<vocabulary::IdReqInterface*> builders;
    // A run function in the environment takes the place of the window, and its result becomes that
    // of the whole call.
    if (m_env.run) {
        CPersInfoTokenParams p;
        FillContext(p, objects, builders);
        return m_env.run(p);
    }
    // The run window, without a parent; its outcome is not read here.
    int32_t code = 0;
    QString text;
    CDlgPersInfoToken window(&m_doc, m_token.m_iCbxCardType, &code, &text, nullptr);
    FillContext(window.Context(), objects, builders);
    gui::ExecDialog(window);
    return kPersRunDone;
}

int Driver::Run()
{
    WaitCursor wait;
    // Model() and the later steps dereference these without a test of their own, so a missing one
    // ends the call here.
    if (!m_env.readers || !m_token.m_model || !m_token.m_policy)
        return kPersEnded;
    if (!OpenPrinter())
        return kPersEnded;
    QString message;
    if (!CheckPrinterForModel(m_token.m_model.get(), m_token.m_policy.get(), Manual() ? 0 : m_kind, message)) {
        ErrorBox(message);
        return kPersEnded;
    }
    CRovObjectCaches& caches = ObjectCaches(m_doc);
    if (!caches.tokenPolicyObj.LoadIds(m_doc, m_token.m_iCbxTokenPolicy, m_objectIds) ||
        !caches.tokenPolicyCert.LoadIds(m_doc, m_token.m_iCbxTokenPolicy, m_certIds)) {
        ErrorBox(GetResString(IDS_POLICY_OBJECTS_LOAD_FAILED));
        return kPersEnded;
    }
    if (!Model().IsAutomatic() && !Manual()) {
        ErrorBox(GetResString(IDS_PERS_MODEL_NOT_MASS));
        return kPersEnded;
    }
    // Only the PKCS#11 path works with slots, so a CSP model is not asked for a map. This map is
    // for the run's context; the slot checks use the one in m_token.
    if (Pkcs11Model() && !Model().GetSlots(m_handleMap)) {
        ErrorBox(GetResString(IDS_TOKEN_SLOT_MAP_FAILED));
        return kPersEnded;
    }
    // The reader list has to be filled before ChipReader and MifareToken look readers up by name.
    m_env.readers->EnumReaders();
    if (!LoadModule())
        return kPersEnded;

    // One pass is one card. It repeats only when the operator asks for another, and registration
    // starts after the loop, so a card given up here is not recorded by it.
    for (;;) {
        m_chipReader.reset();
        m_allWell = true;
        m_entries.clear();
        FeedCard();
        // Without a usable chip there is nothing to identify at the contact reader, and
        // registration begins with the MIFARE part or the card record.
        if (!ChipModel())
            break;
        // A card that did not arrive is not looked for in the reader: the
        // token there would be another card's.
        if (!Manual() && m_printerResult != 0) {
            if (AskForAnotherCard(QString(), false, m_printerResult))
                continue;
            return kPersEnded;
        }
        if (!ChipReader())
            return kPersEnded;
        bool retry = false;
        // CspToken cannot ask for another card: retry stays false and its refusal ends the call.
        if (Pkcs11Model() ? !Pkcs11Slots(retry) : !CspToken()) {
            if (retry)
                continue;
            return kPersEnded;
        }
        break;
    }
    if (ChipModel()) {
        // The binding failed and was already reported; the card goes out before anything is
        // registered.
        if (!m_allWell) {
            Reject();
            return kPersEnded;
        }
        if (!ChipToken())
            return kPersEnded;
    }
    if (MifareModel() && !MifareToken())
        return kPersEnded;
    // No card record exists when this fails, so just the MIFARE status is put back; if the request
    // check below fails, the record is withdrawn as well.
    if (!CardRecord()) {
        RestoreMifareToken();
        return kPersEnded;
    }
    if (!CheckRequests()) {
        WithdrawCardRecord();
        RestoreMifareToken();
        return kPersEnded;
    }
    return HandOver();
}

} // namespace

// Tells whether each certificate and object handle leads to a slot that the reader has. The first
// one that does not ends the check, with the reason appended to text, so earlier content of text
// is kept.
bool CheckTokenSlots(const std::vector<int32_t>& certHandles, const std::vector<int32_t>& objectHandles,
                     const std::map<int, int>& handleMap, const CPcScReader* reader, QString& text)
{
    if (!reader) {
        text += GetResString(IDS_PERS_SLOTS_PARAM);
        return false;
    }
    auto slotLines = [&] {
        const auto& tokenSlots = reader->GetTokenSlots();
        for (size_t k = 0; k < tokenSlots.size(); ++k)
            text += FormatText(u"%d -> %d\n", static_cast<int>(k), static_cast<unsigned>(tokenSlots[k]));
    };
    // Handle 2 becomes index 1; with 1 -> 3 in the map, relative is 3, which the reader then has
    // to offer. Handle 0 gives index -1 and is refused.
    auto relativeOf = [&](int handle, int& index, int& relative) {
        index = handle - 1;
        const auto it = handleMap.find(index);
        if (index < 0 || it == handleMap.end()) {
            text += GetResString(IDS_PERS_SLOTS_NO_MAPPING);
            return false;
        }
        relative = it->second;
        return true;
    };
    for (size_t i = 0; i < certHandles.size(); ++i) {
        int index = 0, relative = 0;
        if (!relativeOf(certHandles[i], index, relative))
            return false;
        if (!reader->HasRelativeSlot(relative)) {
            text += FormatRes(IDS_PERS_SLOTS_CERT, static_cast<int>(i), index, relative);
            text += FormatRes(IDS_PERS_SLOTS_READER, reader->GetReaderName(), reader->GetSerialNumber(),
                              reader->GetFirstSlot(), reader->GetSlotCount(), reader->GetTokenSlotCount());
            if (reader->GetTokenSlotCount() > 0) {
                text += GetResString(IDS_PERS_SLOTS_LIST);
                slotLines();
            }
            return false;
        }
    }
    for (int32_t handle : objectHandles) {
        int index = 0, relative = 0;
        if (!relativeOf(handle, index, relative))
            return false;
        if (!reader->HasRelativeSlot(relative)) {
            text += FormatRes(IDS_PERS_SLOTS_OBJECT, relative, index);
            text += FormatRes(IDS_PERS_SLOTS_BASE, reader->GetFirstSlot(), reader->GetSlotCount(),
                              reader->GetTokenSlotCount());
            slotLines();
            return false;
        }
    }
    return true;
}

int PersonalizeTokens(bool objectsOnly, CRovDoc& doc, CUlvClient& client, const requests::CDlgReqToken::DATA& token,
                      requests::CDlgReqTokenPolicy::DATA& content, const PersDriverEnv& env)
{
    // The Driver lives for this one call, so its module, reader and printer objects go with it and
    // its destructor wipes the stored codes, whichever way Run ends.
    Driver driver(objectsOnly, doc, client, token, content, env);
    return driver.Run();
}

} // namespace personalization
