/*
 * Drives the surroundings of a token personalization run: it changes token statuses on the server,
 * moves the card through the printer, saves document and email records, fills text placeholders
 * and writes the run's header. The methods share the run's state, such as record ids, the printer
 * kind and lastPrinterResult, and tell the operator what happened through Line. Printer work
 * branches on printerKind and is mostly skipped with manual feeding. Server calls return a code
 * where 0 means success, and ids and flags stored after a saved document decide which placeholders
 * are set later. Abort handling ties the parts together: a failed ejection may request an abort,
 * which CheckAbort then carries out.
 */
#include "personalization/TokenPersParams.h"

#include "CardPrinterGuard.h"
#include "personalization/PersReport.h"
#include "personalization/TokenPersPkcs11.h"

#include "card_devices/EvolisMem.h"
#include "card_devices/Fargo.h"
#include "card_devices/Matica.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/RovOption.h"
#include "core/SmartTag.h"
#include "core/TextHelpers.h"
#include "gui/VersionInfo.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/TokenPolicy.h"

#include <QDate>
#include <QSysInfo>
#include <QTime>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace personalization {

CTokenPersParams::CTokenPersParams() = default;

CTokenPersParams::~CTokenPersParams() = default;

// A null model resets only the pointer and hasCodes; modelId and codes keep what they held, so
// hasCodes tells whether codes belong to a current model.
void CTokenPersParams::SetTokenModel(CTokenModel* model)
{
    tokenModel = model;
    hasCodes = model != nullptr;
    if (!model)
        return;
    modelId = model->GetId();
    codes = TokenCodesOf(*model);
}

// As with the model, a null policy leaves policyId and policyName unchanged, and the header and
// the placeholders go on using them.
void CTokenPersParams::SetTokenPolicy(CTokenPolicy* policy)
{
    tokenPolicy = policy;
    if (!policy)
        return;
    policyId = policy->GetId();
    policyName = policy->GetName();
}

// Without a report the text is dropped and the run goes on, so callers need not check for one.
// With step set the progress also advances by one.
void CTokenPersParams::Line(int state, const QString& text, bool step, bool time) const
{
    IPersReport* report = GetReport();
    if (!report)
        return;
    report->AddLine(state, text, false, time);
    if (step)
        report->StepProgress(true, 1);
}

void CTokenPersParams::Finished() const
{
    if (IPersReport* report = GetReport())
        report->OnRunFinished();
}

// An explicitly set server connection wins over the run's own document. The result can be null,
// which callers check before they take handles from it.
IBrixDocument* CTokenPersParams::Server() const
{
    if (server)
        return server;
    return GetDoc();
}

// Start of the run in seconds since the epoch. Without a valid start time it is the current time,
// so an elapsed time computed from it comes out near zero.
int64_t CTokenPersParams::RunClock() const
{
    return GetStart().isValid() ? GetStart().toSecsSinceEpoch() : int64_t(std::time(nullptr));
}

// The fallback is static because a reference is returned: it has to outlive the call. Callers can
// therefore read options without a null check.
const CRovOption& CTokenPersParams::Options() const
{
    static const CRovOption defaults;
    return options ? *options : defaults;
}

// ---- Server statuses

namespace {
enum Record { kCardRecord, kChipRecord, kMifareRecord };

// Picks the announcement by record kind and status. Status 88 has a text of its own only for a
// chip; for a card or MIFARE record it falls to the general text, like any number outside 72 to
// 74.
uint32_t StatusHeader(int which, int status)
{
    switch (which) {
    case kCardRecord:
        return status == 72   ? IDS_PERS_CARD_STATUS_EDITION
               : status == 73 ? IDS_PERS_CARD_STATUS_PERSONALIZED
               : status == 74 ? IDS_PERS_CARD_STATUS_ERRORS
                              : IDS_PERS_CARD_STATUS_OTHER;
    case kChipRecord:
        return status == 72   ? IDS_PERS_CHIP_STATUS_EDITION
               : status == 73 ? IDS_PERS_CHIP_STATUS_PERSONALIZED
               : status == 74 ? IDS_PERS_CHIP_STATUS_ERRORS
               : status == 88 ? IDS_PERS_CHIP_STATUS_INITIALIZED
                              : IDS_PERS_CHIP_STATUS_OTHER;
    default:
        return status == 72   ? IDS_PERS_MIFARE_STATUS_EDITION
               : status == 73 ? IDS_PERS_MIFARE_STATUS_PERSONALIZED
               : status == 74 ? IDS_PERS_MIFARE_STATUS_ERRORS
                              : IDS_PERS_MIFARE_STATUS_OTHER;
    }
}
} // namespace

// An id of 0 means the run has no such record: that counts as success, with nothing reported and
// stored left alone. This lets callers set all three statuses without checking which records
// exist.
bool CTokenPersParams::SetStatus(int which, int id, int status, int* stored)
{
    if (id == 0)
        return true;
    Line(IReportSink::kProgress, GetResString(StatusHeader(which, status)), false, true);
    IBrixDocument* doc = Server();
    // Stays in place when there is no server document, so that case goes through the same check of
    // rc as a refusal by the server.
    int rc = kNotPossible;
    if (doc) {
        const BrixHandles h = doc->GetHandles();
        auto call = which == kCardRecord   ? brix_ChangeTokenUniqueStatus
                    : which == kChipRecord ? brix_ChangeTokenStatus
                                           : brix_ChangeTokenMifareStatus;
        rc = call(h.connection, h.userContext, h.sessionContext, id, status);
    }
    if (rc != 0) {
        Line(IReportSink::kFailure, GetResString(IDS_PERS_STATUS_NOT_CHANGED));
        return false;
    }
    // The local copy follows the server only after it accepted the change; on failure it keeps the
    // previous status.
    if (stored)
        *stored = status;
    Line(IReportSink::kSuccess, GetResString(IDS_PERS_STATUS_CHANGED));
    return true;
}

bool CTokenPersParams::SetTokenUniqueStatus(int status)
{
    // No local copy is passed for the card, unlike the chip and MIFARE records, whose last
    // accepted status is kept in chipStatus and mifareStatus.
    return SetStatus(kCardRecord, cardId, status, nullptr);
}

bool CTokenPersParams::SetTokenStatus(int status)
{
    return SetStatus(kChipRecord, chipTokenId, status, &chipStatus);
}

bool CTokenPersParams::SetTokenMifareStatus(int status)
{
    return SetStatus(kMifareRecord, mifareTokenId, status, &mifareStatus);
}

// ---- Printer moves

void CTokenPersParams::CloseOfKind()
{
    if (printerKind == kPrinterEvolis && evolis)
        evolis->Close();
    else if (printerKind == kPrinterFargo && fargo)
        fargo->Close();
    else if (printerKind == kPrinterMatica && matica)
        matica->Close();
}

void CTokenPersParams::ClosePrinter()
{
    // The card is fed by hand, so there is no printer to close, and Finished is not reported from
    // here either.
    if (manualFeeding)
        return;
    CloseOfKind();
    Finished();
}

// Leaves 0 when printerKind has no matching printer object, so callers treat a missing printer as
// a card already out. ToStation differs: it answers CardPrinterNotOpen in that case.
int CTokenPersParams::RejectOfKind()
{
    int rc = 0;
    if (printerKind == kPrinterEvolis && evolis)
        rc = evolis->RejectCard();
    else if (printerKind == kPrinterFargo && fargo)
        rc = Guarded([&] { return fargo->RejectCard(); });
    else if (printerKind == kPrinterMatica && matica)
        rc = Guarded([&] { return matica->RejectCard(); });
    lastPrinterResult = rc;
    return rc;
}

// Closes the printer whatever the rejection returned; the result stays in lastPrinterResult.
// Finished is reported with manual feeding too, unlike in ClosePrinter.
void CTokenPersParams::RejectCardAndClose()
{
    if (!manualFeeding) {
        RejectOfKind();
        CloseOfKind();
    }
    Finished();
}

// Returns false only when the run is to be aborted. True does not prove that the card is out: the
// operator may also have chosen to go on without a retry.
bool CTokenPersParams::RejectCardWithRetry(bool allKinds)
{
    if (manualFeeding)
        return true;
    for (;;) {
        // Needed because RejectOfKind may be skipped below: a failure left over from an earlier
        // printer move would otherwise look like a failed rejection.
        lastPrinterResult = 0;
        // With allKinds false only Evolis rejects the card here; for Fargo and Matica the result
        // stays 0 and the method returns true at once.
        if (printerKind == kPrinterEvolis || allKinds)
            RejectOfKind();
        if (lastPrinterResult == 0)
            return true;
        Line(IReportSink::kFailure, GetResString(IDS_PERS_CARD_NOT_EJECTED), false, true);
        // With nobody to ask, the failure counts as an abort, which also keeps the loop from
        // repeating forever.
        const int answer = prompts ? prompts->PrinterIntervention(1) : IPersPrompts::kAbort;
        if (answer == IPersPrompts::kRetry)
            continue;
        if (answer == IPersPrompts::kAbort) {
            ClosePrinter();
            Line(IReportSink::kProgress, GetResString(IDS_PERS_ABORTED_BY_OPERATOR), false, true);
            // Only records the wish to stop; the run ends when CheckAbort is next called and sees
            // the request.
            RequestAbort();
            return false;
        }
        return true;
    }
}

// Returns 0 for manual feeding, since the operator places the card and no move is needed.
// Otherwise the result is the printer's own code, and it is not stored in lastPrinterResult.
int CTokenPersParams::ToStation(bool contactless)
{
    if (manualFeeding)
        return 0;
    if (printerKind == kPrinterEvolis && evolis)
        return contactless ? evolis->ToContactlessStation() : evolis->ToContactStation();
    if (printerKind == kPrinterFargo && fargo)
        return Guarded([&] { return contactless ? fargo->ToContactlessStation() : fargo->ToContactStation(); });
    if (printerKind == kPrinterMatica && matica)
        return Guarded([&] { return contactless ? matica->ToContactlessStation() : matica->ToContactStation(); });
    return card_devices::CardPrinterNotOpen;
}

// Returns true even when the printer fails, so a caller that needs the outcome must read
// lastPrinterResult; the operator sees it in the report.
bool CTokenPersParams::EjectCard()
{
    lastPrinterResult = 0;
    if (manualFeeding)
        return true;
    int rc = 0;
    if (printerKind == kPrinterEvolis && evolis) {
        // Both preparatory moves are optional and their results are ignored; only the result of
        // SendSe decides whether the card counts as ejected.
        if (Options().GetCardPrinterEvolisGotoReader())
            evolis->ToContactStation();
        if (Options().GetCardPrinterEvolisStartSeq())
            evolis->SendSs();
        rc = evolis->SendSe();
    } else if (printerKind == kPrinterFargo && fargo) {
        rc = Guarded([&] { return fargo->EjectCard(); });
    } else if (printerKind == kPrinterMatica && matica) {
        rc = Guarded([&] { return matica->EjectCard(); });
    }
    lastPrinterResult = rc;
    if (rc != 0)
        Line(IReportSink::kFailure, GetResString(IDS_PERS_CARD_NOT_EJECTED), false, true);
    else
        Line(IReportSink::kSuccess, GetResString(IDS_PERS_CARD_IN_GOOD_BOX), false, true);
    return true;
}

// Returns true when the run must stop. An abort already carried out is answered first, so repeated
// calls do not reject the card again.
bool CTokenPersParams::CheckAbort()
{
    if (Aborted())
        return true;
    if (!AbortRequested())
        return false;
    if (!manualFeeding) {
        // Repeats the rejection for as long as the operator asks for a retry. Any other answer, or
        // no prompts at all, ends the loop with the card possibly still inside, and the abort goes
        // on regardless.
        for (;;) {
            if (RejectOfKind() == 0)
                break;
            if (!prompts || prompts->PrinterIntervention(1) != IPersPrompts::kRetry)
                break;
        }
    }
    return issuance::CTokenPersParams::CheckAbort();
}

// Returns true when the run may continue. Otherwise the card is rejected first and then the card,
// chip and MIFARE records are marked; each is tried even if an earlier one failed, and records
// with id 0 are skipped.
bool CTokenPersParams::CheckRunErrors(const QString& errorText)
{
    if (runStatus != kStatusPersonalizedWithErrors)
        return true;
    RejectCardAndClose();
    Finished();
    SetTokenUniqueStatus(kStatusPersonalizedWithErrors);
    SetTokenStatus(kStatusPersonalizedWithErrors);
    SetTokenMifareStatus(kStatusPersonalizedWithErrors);
    Line(IReportSink::kFailure, errorText, false, true);
    QString elapsed;
    Line(IReportSink::kProgress, FormatElapsed(elapsed, RunClock(), int64_t(std::time(nullptr))));
    return false;
}

// Both must be set before a run can work. If both are missing, the message about the model is the
// one shown.
bool CTokenPersParams::CheckModelAndPolicy()
{
    if (tokenModel && tokenPolicy)
        return true;
    Line(IReportSink::kFailure, GetResString(tokenModel ? IDS_PERS_NO_TOKEN_POLICY : IDS_TOKEN_MODEL_LOAD_FAILED));
    ClosePrinter();
    Finished();
    return false;
}

// ---- Server records of the run's documents

int CTokenPersParams::CreateDocRecord(int kind, int format, const QByteArray& bytes)
{
    Line(IReportSink::kProgress, GetResString(IDS_PERS_DOC_SAVING), false, true);
    // Without a client there is nobody to attach the record to. Callers get 1 and the flags and
    // ids stay unchanged; otherwise the result is 0 or the error code.
    if (clientId <= 0)
        return 1;
    IBrixDocument* doc = Server();
    int id = 0;
    int rc = kNotPossible;
    // The record goes through Server(), but the VSpace and RA ids come from the run's own
    // document, or are 0 without one.
    if (doc)
        rc = issuance::CreateDocRecord(*doc, GetDoc() ? GetDoc()->GetVSpaceID() : 0, GetDoc() ? GetDoc()->GetRaID() : 0,
                                       clientId, kind, format, cardId, bytes, id);
    // Ties a document kind to the members that remember it and to its two messages, so the three
    // known kinds share one path.
    struct Kind {
        uint8_t* flag;
        int* id;
        uint32_t saved, failed;
    };
    const Kind kinds[] = {{&envelopeRegistered, &envelopeId, IDS_PERS_ENVELOPE_SAVED, IDS_PERS_ENVELOPE_NOT_SAVED},
                          {&documentationRegistered, &documentationId, IDS_PERS_DOCUMENTATION_SAVED,
                           IDS_PERS_DOCUMENTATION_NOT_SAVED},
                          {&labelRegistered, &labelId, IDS_PERS_LABEL_SAVED, IDS_PERS_LABEL_NOT_SAVED}};
    // Kinds count from 1 and the table from 0: kind 2 takes entry 1, the documentation. Kinds
    // outside 1 to 3 are still saved, but only reported, with no id remembered.
    const Kind* k = kind >= 1 && kind <= 3 ? &kinds[kind - 1] : nullptr;
    if (rc == 0) {
        if (k) {
            *k->flag = 1;
            *k->id = id;
            Line(IReportSink::kSuccess, FormatRes(k->saved, id), false, true);
        } else {
            Line(IReportSink::kSuccess, FormatRes(IDS_PERS_OTHER_DOC_SAVED, kind, id), false, true);
        }
    } else if (k) {
        *k->id = 0;
        Line(IReportSink::kFailure, FormatRes(k->failed, rc), false, true);
    } else {
        Line(IReportSink::kFailure, FormatRes(IDS_PERS_OTHER_DOC_NOT_SAVED, kind, rc), false, true);
    }
    return rc;
}

// Returns 0 on success, 1 without a client, or the error code. The early return leaves
// emailRegistered as it was.
int CTokenPersParams::CreateEmailRecord(int kind, const QStringList& texts)
{
    Line(IReportSink::kProgress, GetResString(IDS_PERS_EMAIL_SENDING), false, true);
    if (clientId <= 0)
        return 1;
    IBrixDocument* doc = Server();
    QStringList t = texts;
    // The server call reads exactly six texts, so a shorter list is filled up to keep the indexes
    // valid: two texts get four empty ones. Texts after the sixth are ignored.
    while (t.size() < 6)
        t << QString();
    int id = 0;
    int rc = kNotPossible;
    if (doc) {
        const BrixHandles h = doc->GetHandles();
        // Hands out pointers into the strings of t, so t must not change between here and the end
        // of the call.
        auto u = [&](int i) { return reinterpret_cast<const char16_t*>(t[i].utf16()); };
        rc = brix_CreateEmail(h.connection, h.userContext, h.sessionContext, GetDoc() ? GetDoc()->GetVSpaceID() : 0,
                              kind, clientId, chipEditionId, u(0), u(1), u(2), u(3), u(4), u(5), &id);
    }
    emailRegistered = rc == 0 ? 1 : 0;
    if (rc == 0)
        Line(IReportSink::kSuccess, FormatRes(IDS_PERS_EMAIL_SAVED, id), false, true);
    else
        Line(IReportSink::kFailure, FormatRes(IDS_PERS_EMAIL_NOT_SAVED, rc), false, true);
    return rc;
}

// ---- Placeholders, header and printer lines

void CTokenPersParams::AddTokenTags(CSmartTag& tags) const
{
    auto n = [](int v) { return QString::number(v); };
    tags.SetTag(u"$(TokenID)"_s, n(chipTokenId));
    tags.SetTag(u"$(CardSn)"_s, cardSerial);
    // Some values are set under two names, here the card serial, so templates may use either one;
    // a change to one must be made to both.
    tags.SetTag(u"$(PersoCSN)"_s, cardSerial);
    tags.SetTag(u"$(CardVSn)"_s, visualSerial);
    tags.SetTag(u"$(PersoVisualCSN)"_s, visualSerial);
    tags.SetTag(u"$(MifareSn)"_s, mifareSerial);
    tags.SetTag(u"$(PersoMifareCSN)"_s, mifareSerial);
    tags.SetTag(u"$(TokenSn)"_s, tokenValue);
    tags.SetTag(u"$(TokenCSN)"_s, tokenValue);
    if (tokenPolicy)
        tokenPolicy->SetTags(tags);
    tags.SetTag(u"$(CardVendor)"_s, cardVendor);
    tags.SetTag(u"$(CardModel)"_s, cardModel);
    tags.SetTag(u"$(RequestID)"_s, n(requestId));
    tags.SetTag(u"$(StockTokenID)"_s, n(stockTokenId));
    tags.SetTag(u"$(TokenModelName)"_s, modelName);
    tags.SetTag(u"$(TokenModelID)"_s, n(modelId));
    tags.SetTag(u"$(TokenModelPKCS11Lib)"_s, pkcs11Library);
    tags.SetTag(u"$(TokenUniqueID)"_s, n(cardId));
    tags.SetTag(u"$(TokenMifareID)"_s, n(mifareTokenId));
    tags.SetTag(u"$(TokenPersID)"_s, n(policyId));
    tags.SetTag(u"$(TokenPersName)"_s, policyName);
    tags.SetTag(u"$(CertPolicyID)"_s, n(certPolicyId));
    tags.SetTag(u"$(CertPolicyName)"_s, certPolicyName);
    // Optional ids get their placeholder only when they exist. The document, label and envelope
    // ids below depend on the flags set by CreateDocRecord, so the tags must be added after the
    // records are saved.
    if (chipEditionId != 0)
        tags.SetTag(u"$(ChipEditionID)"_s, n(chipEditionId));
    if (mifareEditionId != 0)
        tags.SetTag(u"$(MifareEditionID)"_s, n(mifareEditionId));
    if (documentationRegistered)
        tags.SetTag(u"$(DocID)"_s, n(documentationId));
    if (labelRegistered)
        tags.SetTag(u"$(LabelID)"_s, n(labelId));
    if (envelopeRegistered)
        tags.SetTag(u"$(PinID)"_s, n(envelopeId));
    tags.SetTag(u"$(CaseID)"_s, n(caseId));
    tags.SetTag(u"$(CertID)"_s, n(certId));
    const QDate d = QDate::currentDate();
    const QTime t = QTime::currentTime();
    // Day, month and time are padded with zeros and do not depend on the locale: 5 March starts
    // with 05.03. and five past nine gives 09:05:00.
    tags.SetTag(u"$(PRINT_DATA_DMR)"_s, QString::asprintf("%02d.%02d.%04d", d.day(), d.month(), d.year()));
    tags.SetTag(u"$(PRINT_TIME_HMS)"_s, QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()));
}

namespace {

// Returns 0 for an unknown kind, and the header then has no operation line. Kinds 13 to 15 share
// one text, and objectsOnly matters for kind 1 alone.
uint32_t OperationLine(int kind, bool objectsOnly)
{
    switch (kind) {
    case 1: return objectsOnly ? IDS_PERS_RUN_KIND_OBJECTS : IDS_PERS_RUN_KIND_1;
    case 2: return IDS_PERS_RUN_KIND_2;
    case 3: return IDS_PERS_RUN_KIND_3;
    case 4: return IDS_PERS_RUN_KIND_4;
    case 5: return IDS_PERS_RUN_KIND_5;
    case 6: return IDS_PERS_RUN_KIND_6;
    case 7: return IDS_PERS_RUN_KIND_7;
    case 8: return IDS_PERS_RUN_KIND_8;
    case 9: return IDS_PERS_RUN_KIND_9;
    case 10: return IDS_PERS_RUN_KIND_10;
    case 11: return IDS_PERS_RUN_KIND_11;
    case 12: return IDS_PERS_RUN_KIND_12;
    case 13:
    case 14:
    case 15: return IDS_PERS_RUN_KIND_13;
    default: return 0;
    }
}

QString Plain(const QString& v)
{
    QString s = v;
    s.replace(u',', u'.');
    s.remove(u' ');
    return s;
}

} // namespace

// Besides writing lines, this fills in modelName and pkcs11Library. AddTokenTags uses both, so it
// should run after the header when they were not set elsewhere.
void CTokenPersParams::WriteRunHeader()
{
    NewGui_VersionInfo version;
    if (version.Load())
        Line(0, FormatRes(IDS_PERS_HEADER_PROGRAM, Plain(version.GetValue(u"ProductVersion"_s)),
                          Plain(version.GetValue(u"FileVersion"_s))));
    WriteWorkstationInfo();
    if (const uint32_t op = OperationLine(GetRunKind(), objectsOnly != 0))
        Line(0, GetResString(op), false, GetRunKind() >= 13);
    // The header shows the moment it is written, taken once so that date and time agree; it is not
    // the start time RunClock uses.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    Line(0, FormatRes(IDS_PERS_HEADER_DATE, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
    if (const CRovDoc* document = GetDoc()) {
        const int type = document->GetAccountType();
        if (type == 7) {
            Line(0, FormatRes(IDS_PERS_HEADER_OPERATOR, document->GetOperName(), document->GetOperID()));
        } else if (type == 8) {
            Line(0, FormatRes(IDS_PERS_HEADER_RA_OPERATOR, document->GetOperName(), document->GetOperID()));
            Line(0, FormatRes(IDS_PERS_HEADER_RA, document->GetRaName(), document->GetRaID()));
        }
        Line(0, FormatRes(IDS_PERS_HEADER_VSPACE, document->GetVSpaceName(), document->GetVSpaceID()));
    }
    if (!policyName.isEmpty())
        Line(0, FormatRes(IDS_PERS_HEADER_POLICY, policyName));
    if (tokenModel) {
        // Values set earlier take precedence; the model only fills the gaps.
        if (modelName.isEmpty())
            modelName = tokenModel->GetName();
        if (pkcs11Library.isEmpty())
            pkcs11Library = tokenModel->GetLibraryField();
        Line(0, FormatRes(IDS_PERS_HEADER_MODEL, modelName, pkcs11Library));
        Line(0, GetResString(tokenModel->UsesStockCodes() ? IDS_PERS_CODES_FROM_STOCK : IDS_PERS_CODES_FROM_MODEL));
    }
}

void CTokenPersParams::WriteWorkstationInfo()
{
    char host[256] = {};
    // One byte is held back so the zeroed buffer still ends with a zero if the name is cut off.
    if (gethostname(host, sizeof host - 1) == 0) {
        const QString full = QString::fromLocal8Bit(host);
        // Splits at the first dot: "pc1.lab" gives the short name "pc1", the upper-case form "PC1"
        // and the domain "lab".
        const QString shortName = full.section(u'.', 0, 0);
        Line(0, u"NetBIOS: "_s + shortName.toUpper());
        Line(0, u"DNS hostname: "_s + shortName);
        QString domain = full.section(u'.', 1);
        // A host name without a dot says nothing of the domain, so the resolver is asked for the
        // canonical name. If that fails too, the domain line is written empty.
        if (domain.isEmpty()) {
            addrinfo hints{};
            hints.ai_flags = AI_CANONNAME;
            addrinfo* info = nullptr;
            if (getaddrinfo(host, nullptr, &hints, &info) == 0 && info) {
                if (info->ai_canonname)
                    domain = QString::fromLocal8Bit(info->ai_canonname).section(u'.', 1);
                freeaddrinfo(info);
            }
        }
        Line(0, u"DNS domain: "_s + domain);
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        int number = 0;
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            // An interface may have no address at all, so that is tested before the family is
            // read. Only IPv4 addresses outside loopback are listed, and numbered without gaps
            // because the counter moves only for those.
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK))
                continue;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
            Line(0, FormatRes(IDS_PERS_HEADER_IP, ++number, QString::fromLatin1(text), QString::fromLocal8Bit(a->ifa_name)));
        }
        freeifaddrs(list);
    }
    Line(0, u"OS: "_s + QSysInfo::prettyProductName());
}

// The six values must stay in the order of the ids below, since they are paired by index.
void CTokenPersParams::ReadPrinterInfo()
{
    Line(0, GetResString(manualFeeding ? IDS_PERS_MANUAL_FEEDING : IDS_PERS_AUTOMATIC_FEEDING));
    QString values[6];
    if (printerKind == kPrinterEvolis && evolis) {
        values[0] = evolis->QueryRtp();
        values[1] = evolis->QueryRsn();
        values[2] = evolis->QueryRkn();
        values[3] = evolis->QueryRfv();
        values[4] = evolis->QueryRcoC();
        values[5] = evolis->QueryRcoP();
    } else if (printerKind == kPrinterFargo && fargo) {
        values[0] = fargo->GetModel();
        values[1] = fargo->GetSerialNumber();
        values[2] = fargo->GetKit();
        values[3] = fargo->GetFirmware();
        values[4] = fargo->GetCardsLoaded();
        values[5] = fargo->GetCardsPrinted();
    } else {
        // Matica, or a kind without its printer object, gets only the feeding line.
        return;
    }
    const uint32_t ids[6] = {IDS_PERS_PRINTER_MODEL,    IDS_PERS_PRINTER_SERIAL,       IDS_PERS_PRINTER_KIT,
                             IDS_PERS_PRINTER_FIRMWARE, IDS_PERS_PRINTER_CARDS_LOADED, IDS_PERS_PRINTER_CARDS_PRINTED};
    for (int i = 0; i < 6; ++i)
        Line(0, FormatRes(ids[i], values[i]));
}

// Only informs the operator; it returns nothing and blocks nothing itself. A new token gets its
// own text whatever the option says, while for a known one GetCardPrinterCardPrintNew decides
// between allowed and blocked.
void CTokenPersParams::ReportGraphicPermission()
{
    if (manualFeeding || !tokenModel || !tokenModel->HasGraphicPersonalization())
        return;
    uint32_t id = IDS_PERS_GRAPHIC_NEW_TOKEN;
    if (!chipTokenNew)
        id = Options().GetCardPrinterCardPrintNew() ? IDS_PERS_GRAPHIC_ALLOWED : IDS_PERS_GRAPHIC_BLOCKED;
    Line(IReportSink::kProgress, GetResString(id));
}

} // namespace personalization
