/*
 * Runs the personalization of one card in a window that shows its report and the previews of its
 * faces. Work hands the shared context m_ctx to Run, which checks the model, profiles the chip,
 * renders the faces, records the MIFARE part, writes the chip, prints the face and the documents,
 * and settles the statuses. These steps run off the window thread, so prompts, previews and the
 * caller's outcome go through OnWindowThread. Codes and outcome are shared under m_mutex. An error
 * that does not stop the run is kept in runStatus, which decides at the end whether the card is
 * ejected or rejected.
 */
#include "personalization/DlgPersInfoToken.h"

#include "ServerData.h"
#include "core/ListText.h"
#include "personalization/CodePrompts.h"

#include "personalization/Profiler.h"
#include "personalization/TokenCertificates.h"
#include "personalization/TokenPersPkcs11.h"

#include "card_devices/EvolisMem.h"
#include "card_devices/PcSc.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"
#include "gui/Controls.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/DlgPin.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "session/TokenModel.h"
#include "session/TokenPolicy.h"
#include "vocabulary/IdReqInterface.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <ctime>

using namespace Qt::StringLiterals;

namespace personalization {

namespace {

// The builder's certificate index serves as its handle, both in the messages and in the comparison
// with the policy's default handle.
int Handle(const vocabulary::IdReqInterface& b)
{
    return b.m_iCertIndex;
}

} // namespace

// Wipes the last edition's codes, which an additional-objects run sends again with its own
// edition.
CPersInfoTokenParams::~CPersInfoTokenParams()
{
    WipeText(storedPins);
    WipeText(storedUnlock);
}

// The two outcome pointers may be null. Where given, they are written by each SetResult, so they
// have to outlive the run.
CDlgPersInfoToken::CDlgPersInfoToken(CRovDoc* doc, int manual, int32_t* outcomeCode, QString* outcomeText,
                                     QWidget* parent)
    : CDlgPersInfoFrame(doc, parent, u"CDlgPersInfoToken"_s, m_ctx, kPersRunIds),
      m_outcomeCode(outcomeCode),
      m_outcomeText(outcomeText)
{
    m_ctx.owner = this;
    m_ctx.SetRunKind(1);
    // The window is its own prompt object: questions asked by the run come back to AskTokenPin,
    // AskNewCode and PrinterIntervention below.
    m_ctx.SetPrompts(this);
    m_ctx.manualFeeding = manual;
    m_ctx.SetDoc(doc);

    // The card's run has no base folder: its documents go to their printers.
    for (int id : {kPersRunIds.folderGroup, kPersRunIds.folderEdit, kPersRunIds.browse, kPersRunIds.saveAndPrint})
        if (QWidget* w = gui::ctrl<QWidget>(this, id))
            w->hide();
    // A third header line, the card's identifier; the report takes the
    // header's and the folder's room.
    auto* caption = new QLabel(GetResString(IDS_PERS_RUN_CARD_CAPTION), this);
    caption->setGeometry(10, 54, 250, 20);
    m_cardSerial = new QLabel(this);
    m_cardSerial->setProperty(gui::kCtrlId, kCardSerialLabelId);
    m_cardSerial->setStyleSheet(u"color: #0000C0"_s);
    m_cardSerial->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cardSerial->setGeometry(265, 54, 325, 20);
    // The captions are narrowed to 250 to clear the value column, which starts at x = 265 for all
    // three header lines.
    for (const char* name : {"policyCaption", "subscriberCaption"})
        if (auto* l = findChild<QLabel*>(QLatin1StringView(name)))
            l->resize(250, l->height());
    if (auto* policyCaption = findChild<QLabel*>(u"policyCaption"_s))
        policyCaption->setText(GetResString(IDS_PERS_RUN_POLICY_CAPTION));
    for (int id : {kPersRunIds.policy, kPersRunIds.subscriber})
        if (QWidget* w = gui::ctrl<QWidget>(this, id))
            w->setGeometry(265, w->y(), 325, w->height());
    if (QWidget* w = gui::ctrl<QWidget>(this, kPersRunIds.reprintEnvelope))
        static_cast<QPushButton*>(w)->setText(GetResString(IDS_PERS_RUN_REPRINT_ENVELOPE));
    // The new header line pushes the report down by 22, and the hidden folder group gives it 46
    // more in height. A list at y 100 and 200 high moves to 122 and becomes 246 high, so its
    // bottom goes from 300 to 368. The buttons below move by the same 68 and keep their distance.
    constexpr int kDown = 22, kTaller = 46;
    for (int id : {kPersRunIds.reportGroup, kPersRunIds.list, kPersRunIds.elapsed, kPersRunIds.progress,
                   kPersRunIds.copyReport, kPersRunIds.saveReport}) {
        QWidget* w = gui::ctrl<QWidget>(this, id);
        if (!w)
            continue;
        QRect r = w->geometry();
        const bool grows = id == kPersRunIds.reportGroup || id == kPersRunIds.list;
        const bool below = id == kPersRunIds.copyReport || id == kPersRunIds.saveReport;
        r.translate(0, below ? kDown + kTaller : kDown);
        if (grows)
            r.setHeight(r.height() + kTaller);
        w->setGeometry(r);
    }
    // The previews of the card's faces, right of the report, in the fed run.
    if (!manual) {
        constexpr int kLeft = 600, kWidth = 330, kHeight = 250;
        const struct {
            int groupId, pictureId;
            uint32_t title;
            QLabel*& picture;
        } previews[] = {{kReversePreviewGroupId, kReversePreviewId, IDS_PERS_RUN_REVERSE_PREVIEW, m_reversePreview},
                        {kObversePreviewGroupId, kObversePreviewId, IDS_PERS_RUN_OBVERSE_PREVIEW, m_obversePreview}};
        // The tops are 10 and 270, which puts the reverse above the obverse. After the loop top is
        // 530, the least height of the window, and the width becomes 600 + 330 + 10 = 940.
        int top = 10;
        for (const auto& v : previews) {
            auto* group = new QGroupBox(GetResString(v.title), this);
            group->setProperty(gui::kCtrlId, v.groupId);
            group->setGeometry(kLeft, top, kWidth, kHeight);
            v.picture = new QLabel(group);
            v.picture->setProperty(gui::kCtrlId, v.pictureId);
            v.picture->setAlignment(Qt::AlignCenter);
            v.picture->setGeometry(10, 20, kWidth - 20, kHeight - 30);
            top += kHeight + 10;
        }
        resize(kLeft + kWidth + 10, std::max(height(), top));
    }
    // Which documents can be printed again is known only once the run is over, so the buttons are
    // set at that moment.
    connect(this, &issuance::CDlgPersInfoFrame::RunEnded, this, [this] { EnableReprints(); });
    m_ctx.faces.reverse.SetName(u"rewers"_s);
    m_ctx.faces.obverse.SetName(u"awers"_s);
}

CDlgPersInfoToken::~CDlgPersInfoToken()
{
    // The worker has to stop first: it adds codes and uses this window, and could otherwise append
    // a code after the wiping.
    StopWorker();
    std::lock_guard lock(m_mutex);
    for (QString& v : m_secretValues)
        WipeText(v);
}

int32_t CDlgPersInfoToken::OutcomeCode() const
{
    // SetResult may write the code and the text from the worker's thread, hence the lock here and
    // in OutcomeText.
    std::lock_guard lock(m_mutex);
    return m_code;
}

QString CDlgPersInfoToken::OutcomeText() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

// Gives out the names of the secret tags without their values. The codes e-mail and the manual
// report receive this list.
QStringList CDlgPersInfoToken::SecretTagNames() const
{
    std::lock_guard lock(m_mutex);
    return m_secretNames;
}

void CDlgPersInfoToken::AddTag(const QString& tag, const QString& value)
{
    // Names and values grow together under the lock, since PrintDocument pairs them by position. A
    // repeated tag is appended and does not replace the earlier one.
    std::lock_guard lock(m_mutex);
    m_secretNames << tag;
    m_secretValues << value;
}

// Keeps the outcome in two places: the members, for the getters, and the caller's variables,
// written on the window thread. A later call replaces an earlier one, so the last outcome set in a
// run is the one that stays.
void CDlgPersInfoToken::SetResult(int32_t code, const QString& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_code = code;
        m_text = text;
    }
    // The lock is released before this call. Holding it while waiting for the window thread could
    // block both sides if that thread were reading the outcome.
    OnWindowThread([this, code, text] {
        if (m_outcomeCode)
            *m_outcomeCode = code;
        if (m_outcomeText)
            *m_outcomeText = text;
    });
}

// ---- Prompts: on the window thread ----------------------------------------------------

int CDlgPersInfoToken::AskTokenPin(pkcs11_t* module, QString& pin)
{
    // The token's texts are read here, on the thread that holds the token.
    PinTokenInfo token;
    // A token whose texts cannot be read counts as cancelled, and no window is shown.
    if (!ReadPinTokenInfo(module, token))
        return kPinCancel;
    int answer = kPinCancel;
    // The answer and the pin are captured by reference, so the window must be closed before this
    // method goes on.
    OnWindowThread([&] { answer = AskCurrentPin(this, token, pin); });
    return answer;
}

QString CDlgPersInfoToken::AskNewCode(bool soPin)
{
    QString code;
    OnWindowThread([&] { code = AskNewCodeTwice(this, soPin); });
    return code;
}

int CDlgPersInfoToken::PrinterIntervention(int /*operation*/)
{
    // Abort is the starting value as well as the result of any answer other than Retry or Ignore.
    int answer = kAbort;
    OnWindowThread([&] {
        const auto b = QMessageBox::warning(this, windowTitle(), GetResString(IDS_PERS_CARD_NOT_EJECTED),
                                            QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Abort);
        answer = b == QMessageBox::Retry ? kRetry : b == QMessageBox::Ignore ? kContinue : kAbort;
    });
    return answer;
}

bool CDlgPersInfoToken::ShowReversePreview(const QByteArray& jpeg)
{
    return ShowPreview(m_reversePreview, jpeg);
}

bool CDlgPersInfoToken::ShowObversePreview(const QByteArray& jpeg)
{
    return ShowPreview(m_obversePreview, jpeg);
}

// False stands for both a missing picture label and data that is not a readable JPEG. The pixmap
// is created inside the call because Qt allows pixmaps on the GUI thread only. It is scaled to fit
// the label with its proportions kept: for a label of 310 by 220, an image of 1000 by 500 becomes
// 310 by 155.
bool CDlgPersInfoToken::ShowPreview(QLabel* picture, const QByteArray& jpeg)
{
    bool shown = false;
    OnWindowThread([&] {
        QPixmap image;
        if (!picture || !image.loadFromData(jpeg, "JPEG"))
            return;
        picture->setPixmap(image.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        shown = true;
    });
    return shown;
}

// ---- The window ------------------------------------------------------------------------

void CDlgPersInfoToken::FillRun()
{
    setWindowTitle(GetResString(IDS_PERS_RUN_TITLE));
    if (CRovDoc* doc = GetDoc()) {
        CRovObjectCaches& caches = ObjectCaches(*doc);
        // A model already given by the caller is kept; otherwise it is fetched by its id, if that
        // is positive. The policy below follows the same rule.
        if (!m_ctx.tokenModel && m_ctx.modelId > 0)
            if (auto model = caches.tokenModel.Get(*doc, m_ctx.modelId)) {
                // heldModel keeps the cached model alive while the run works with the raw pointer
                // set next. The cache hands it out as const, so the run must not change it in
                // spite of the cast.
                m_ctx.heldModel = model;
                m_ctx.SetTokenModel(const_cast<CTokenModel*>(model.get()));
            }
        if (!m_ctx.tokenPolicy && m_ctx.policyId > 0)
            if (auto policy = caches.tokenPolicy.Get(*doc, m_ctx.policyId)) {
                m_ctx.heldPolicy = policy;
                m_ctx.SetTokenPolicy(const_cast<CTokenPolicy*>(policy.get()));
            }
    }
    if (QLabel* l = gui::ctrl<QLabel>(this, kPersRunIds.policy))
        l->setText(m_ctx.policyName);
    if (QLabel* l = gui::ctrl<QLabel>(this, kPersRunIds.subscriber))
        l->setText(m_ctx.subscriberText);
    // The serial read from the chip goes before the recorded one, which is used when there is no
    // chip reader.
    m_cardSerial->setText(m_ctx.chipReader ? m_ctx.chipReader->GetTokenSerial() : m_ctx.cardSerial);
}

bool CDlgPersInfoToken::IssuedResult() const
{
    return false;
}

uint32_t CDlgPersInfoToken::AbortingText() const
{
    return IDS_PERS_RUN_ABORTING;
}

uint32_t CDlgPersInfoToken::AbortedText() const
{
    return IDS_PERS_RUN_ABORTED;
}

// ---- The worker ------------------------------------------------------------------------

int CDlgPersInfoToken::Work(issuance::CTokenPersParams& params)
{
    // The cast relies on the constructor having given the base m_ctx, which is a
    // CPersInfoTokenParams.
    return Run(static_cast<CPersInfoTokenParams&>(params));
}

void CDlgPersInfoToken::ReportRunHeader(CPersInfoTokenParams& p)
{
    p.WriteRunHeader();
    auto line = [&](const QString& text) { p.Report(issuance::IRunReport::kPlain, text, false, false); };
    line(FormatRes(IDS_RUN_SUBSCRIBER, p.subscriberText));
    line(FormatRes(IDS_RUN_PARENT_NODE, p.parentNodeText));
    line(FormatRes(IDS_PERS_RUN_TOKEN, p.cardId));
    const CTokenModel* model = p.tokenModel;
    // The chip and MIFARE lines depend on the model, not on the readers. A part whose reader is
    // missing is still listed, with question marks for its number.
    if (model && model->HasChip()) {
        const QString serial = p.chipReader ? p.chipReader->GetTokenSerial() : u"???"_s;
        const QString known = p.chipReader ? GetResString(p.chipTokenNew ? IDS_PERS_RUN_CHIP_NEW : IDS_PERS_RUN_CHIP_KNOWN)
                                           : QString();
        line(FormatRes(IDS_PERS_RUN_CHIP, p.chipTokenId, serial, known));
    }
    if (model && model->HasMifare())
        line(FormatRes(IDS_PERS_RUN_MIFARE, p.mifareTokenId,
                       p.mifareReader ? p.mifareReader->GetCardUid() : u"???"_s));
    p.ReportGraphicPermission();
}

// Marks the card and both its parts as personalized with errors and returns the abort code. It
// neither sets an outcome nor finishes the report, so callers that need those do it themselves.
int CDlgPersInfoToken::Stopped(CPersInfoTokenParams& p)
{
    // A stopped card is never counted as done.
    p.SetTokenUniqueStatus(kStatusPersonalizedWithErrors);
    p.SetTokenStatus(kStatusPersonalizedWithErrors);
    p.SetTokenMifareStatus(kStatusPersonalizedWithErrors);
    return issuance::kRunAborted;
}

// Takes one card through all steps in order and leaves at the first that ends the run. A return of
// 0 also comes from a failed model check, profiling or code initialisation, so it does not by
// itself mean a finished card; cardFailed is set to 0 only on the last lines.
int CDlgPersInfoToken::Run(CPersInfoTokenParams& p)
{
    // Starts as success. The steps in this class change it to errors and do not change it back, so
    // one failed element marks the entire run.
    p.runStatus = kStatusPersonalized;
    p.StampStart();
    // Gives the end time a value from the start. It is stamped again after the chip's edition and
    // before the documents.
    p.StampEnd();
    p.GetReport()->StartClock();

    // The header and what the run needs before it touches the card.
    ReportRunHeader(p);
    if (p.CheckAbort())
        return Stopped(p);
    p.ReadPrinterInfo();
    if (p.CheckAbort())
        return Stopped(p);
    // The model is dereferenced right after this check and in the steps that follow, so nothing
    // that needs it may be moved above.
    if (!p.CheckModelAndPolicy())
        return 0;
    const CTokenModel& model = *p.tokenModel;

    // Profiling, when the model asks for it.
    if (p.chipReader) {
        // Profiled at the chip's station, then back to the MIFARE part's.
        if (model.HasMifare())
            p.ToStation(false);
        const ProfilingModel profiling = ProfilingModelOf(model);
        // A failure here ends the run before this method has set the card's record to the edition
        // status.
        if (!ProfileToken(p.GetReport(), p.chipReader, &profiling, p.pkcs11Library)) {
            p.Report(IReportSink::kFailure, GetResString(IDS_PERS_RUN_PROFILING_FAILED), false, false);
            p.ClosePrinter();
            p.GetReport()->OnRunFinished();
            return 0;
        }
        if (model.HasMifare())
            p.ToStation(true);
    }

    // The faces rendered here are the very ones printed later. A face that cannot be rendered
    // keeps its flag false and is left out of the printing.
    MakePreviews(p);

    if (p.CheckAbort())
        return Stopped(p);
    p.Report(issuance::IRunReport::kPlain, QString(), false, false);
    p.Report(IReportSink::kProgress, GetResString(IDS_PERS_RUN_START), false, true);
    if (model.UsesStockCodes()) {
        p.Report(IReportSink::kProgress, FormatRes(IDS_PERS_RUN_STOCK_CODES, p.cardSerial, p.cardVendor, p.cardModel),
                 false, true);
        if (!p.visualSerial.isEmpty())
            p.Report(IReportSink::kProgress, FormatRes(IDS_PERS_RUN_STOCK_VSN, p.visualSerial), false, true);
        p.Report(IReportSink::kSuccess, GetResString(IDS_PERS_RUN_STOCK_TAKEN), false, true);
    }
    // Marks the card's record as being in work; runStatus replaces this at the end of the run, or
    // Stopped if it is cut short.
    p.SetTokenUniqueStatus(kStatusEdition);
    // The MIFARE part goes first because its step ends by moving the card to the contact station,
    // where the chip is written.
    if (model.HasMifare()) {
        if (const int rc = MifareEdition(p); rc != 0)
            return rc;
    }

    if (model.HasChip() && !p.InitTokenPins()) {
        p.Report(IReportSink::kFailure, GetResString(IDS_PERS_RUN_INIT_FAILED), false, false);
        p.ClosePrinter();
        p.GetReport()->OnRunFinished();
        return 0;
    }
    if (p.tags)
        p.tags->SetTag(u"$(TokenValue)"_s, p.tokenValue);

    // A nonzero result has already set its outcome and statuses where needed, so it is passed on
    // unchanged.
    if (model.HasChip()) {
        if (const int rc = Personalize(p); rc != 0)
            return rc;
    } else {
        p.Report(IReportSink::kProgress, QString(), false, false);
        p.Report(IReportSink::kProgress, GetResString(IDS_PERS_RUN_NO_CHIP), true, false);
        p.Report(IReportSink::kProgress, QString(), false, false);
    }

    // The card's face, from the faces the previews rendered.
    if (model.HasGraphicPersonalization()) {
        // The last chance to stop before the face step, which may start printing on the card.
        if (p.CheckAbort()) {
            SetResult(issuance::kRunAborted, GetResString(IDS_PERS_RUN_STOPPED));
            return Stopped(p);
        }
        // Options given with the run go before those of the session; the previews, documents and
        // manual report choose in the same way.
        const CRovOption& options = p.options ? *p.options : SessionOptions();
        if (!PrintCardFace(p, CardFaceModelOf(model, p.policyName), p.faces, options)) {
            // The card is rejected: none of its records counts as done.
            const bool aborted = p.Aborted();
            // The outcome code is the abort code in both cases and the text alone tells them
            // apart, while the return value does separate an abort from a failed print.
            SetResult(issuance::kRunAborted, GetResString(aborted ? IDS_PERS_RUN_STOPPED : IDS_PERS_RUN_PRINT_FAILED));
            // By now the chip may already be recorded as personalized, so all three statuses are
            // set again to errors.
            Stopped(p);
            p.cardFailed = 1;
            p.GetReport()->OnRunFinished();
            return aborted ? issuance::kRunAborted : kStatusPersonalizedWithErrors;
        }
        p.Report(IReportSink::kProgress, QString(), false, false);
        p.Report(IReportSink::kProgress, GetResString(IDS_PERS_RUN_FACE_DONE), true, false);
        p.Report(IReportSink::kProgress, QString(), false, false);
    }

    // Documents: the steps count even where nothing is printed.
    p.Report(IReportSink::kProgress, QString(), false, false);
    p.Report(IReportSink::kProgress, GetResString(IDS_PERS_RUN_DOCUMENTS), true, false);
    p.Report(IReportSink::kProgress, QString(), false, false);
    // Stamped before the printing because the run's tags in the documents carry the end time.
    p.StampEnd();
    PrintDocuments(p);
    p.GetReport()->StepProgress(true, 4);
    if (p.CheckAbort()) {
        SetResult(issuance::kRunAborted, GetResString(IDS_PERS_RUN_STOPPED));
        return Stopped(p);
    }

    // The card's record gets its final status after the documents, so an abort while they are
    // printed still leaves it with errors.
    p.SetTokenUniqueStatus(p.runStatus);
    if (p.CheckAbort()) {
        SetResult(issuance::kRunAborted, GetResString(IDS_PERS_RUN_STOPPED));
        return Stopped(p);
    }
    // A card with errors is rejected, yet the run still counts as completed: the manual report is
    // written and cardFailed becomes 0.
    if (p.runStatus == kStatusPersonalizedWithErrors) {
        p.Report(IReportSink::kFailure, GetResString(IDS_PERS_RUN_WITH_ERRORS), true, true);
        p.RejectCardWithRetry(true);
    } else {
        p.Report(IReportSink::kSuccess, GetResString(IDS_PERS_RUN_SUCCESS), true, true);
        p.EjectCard();
    }
    WriteManualReport();
    p.Report(IReportSink::kProgress, QString(), false, false);
    QString elapsed;
    p.Report(IReportSink::kProgress, ::FormatElapsed(elapsed, p.RunClock(), int64_t(std::time(nullptr))), false, false);
    p.cardFailed = 0;
    p.GetReport()->OnRunFinished();
    // Outcome 0 means that the run reached its end and replaces any outcome set on the way. Errors
    // on the card show in the return value below.
    SetResult(0, GetResString(IDS_PERS_RUN_DONE));
    return p.runStatus == kStatusPersonalized ? 0 : kStatusPersonalizedWithErrors;
}

// Writes the chip: the token is cleared, each certificate is made, the additional objects are put
// on, and the codes and records go to the server as one edition. A nonzero result ends the run. A
// failed edition does not; it returns 0 and is kept in runStatus.
int CDlgPersInfoToken::Personalize(CPersInfoTokenParams& p)
{
    // Besides checking for an abort, this stores the outcome with its text. The callers still have
    // to return Stopped to settle the statuses.
    auto stopped = [&](uint32_t text) {
        if (!p.CheckAbort())
            return false;
        SetResult(issuance::kRunAborted, GetResString(text));
        return true;
    };
    p.SetTokenStatus(kStatusEdition);
    p.ClearToken();
    if (p.CheckAbort())
        return Stopped(p);

    // A static empty list, so that the reference below stays valid when the run has no certificate
    // entries.
    static const std::vector<vocabulary::IdReqInterface*> none;
    const std::vector<vocabulary::IdReqInterface*>& builders = p.certEntries ? *p.certEntries : none;
    const int objects = p.tokenPolicy ? int(p.tokenPolicy->GetObjectIds().size()) : 0;
    // The range is worked out from the planned work. Two certificates and three objects give 6 * 2
    // + 2 * 3 + 11 = 29 steps.
    p.GetReport()->SetProgressRange(1, 0, 6 * int(builders.size()) + 2 * objects + 11, 0);

    QString certRecords;
    int certCount = 0;
    int element = 0;
    // Without a policy the default handle is 0, and an element with handle 0 is then treated as
    // the default certificate.
    const int defaultHandle = p.tokenPolicy ? p.tokenPolicy->GetDefaultCertHandle() : 0;
    for (vocabulary::IdReqInterface* b : builders) {
        ++element;
        const int handle = Handle(*b);
        p.Report(IReportSink::kProgress, FormatRes(IDS_PERS_RUN_ELEMENT, element, handle, b->m_strPolicyName), true,
                 true);
        bool allValid = true;
        b->SetCardNames(&p.cardSerial, nullptr, &p.mifareSerial, &p.tokenValue, allValid);
        // A fresh job for each element keeps the settings of one certificate from reaching the
        // next.
        TokenCertJob job;
        // The job gets a function, not a value, so that it can ask again while it works and notice
        // a stop request made in the meantime.
        job.stop = [&p] { return p.AbortRequested() || p.Aborted(); };
        job.report = p.GetReport();
        job.document = p.GetDoc();
        job.module = p.pkcs11 ? p.pkcs11->GetHandle() : nullptr;
        job.subscriberId = p.clientId;
        job.subscriberName = p.clientName;
        job.builder = b;
        // The cast gives null for an absent certificate entry or one of another type, and the job
        // then keeps its default entry.
        if (const auto* cert = dynamic_cast<const CTokenCert*>(b->m_pTokenCert))
            job.entry = TokenCertEntryOf(*cert);
        job.modelIsPkcs11 = p.tokenModel->IsPkcs11();
        job.modelIsCsp = p.tokenModel->IsCsp();
        job.defaultCertificate = handle == defaultHandle;
        job.options = nullptr;
        TokenCertResult out;
        // Without the card's module no key can be made.
        const int rc = job.module ? PersonalizeTokenCertificates(job, out) : kNotPossible;
        // Copied before the result is looked at, so after the loop these hold the ids of the last
        // element tried, whether it succeeded or not.
        p.requestId = out.requestId;
        p.certId = out.certId;
        if (stopped(IDS_PERS_RUN_STOPPED))
            return Stopped(p);
        if (rc == 0) {
            // One record per finished certificate, closed by the record mark. Request 41 with
            // certificate 7 and entry 1 becomes 41 F 7 F 1 R, where F and R stand for the field
            // and record marks. Failed elements add neither a record nor to the count.
            certRecords += QString::number(out.requestId) + QChar(kFieldSeparator) + QString::number(out.certId)
                           + QChar(kFieldSeparator) + QString::number(out.entryNumber) + QChar(kRecordSeparator);
            ++certCount;
            continue;
        }
        p.Report(IReportSink::kFailure, FormatRes(IDS_PERS_RUN_ELEMENT_FAILED, element, handle, b->m_strPolicyName),
                 false, true);
        // One failed element does not stop the others; the loop goes on with the next one unless
        // the operator's card is missing.
        p.runStatus = kStatusPersonalizedWithErrors;
        if (rc == kOperatorCardMissing) {
            SetResult(kOperatorCardMissing, GetResString(IDS_PERS_RUN_CERT_NOT_ON_TOKEN));
            p.Report(IReportSink::kFailure, GetResString(IDS_PERS_RUN_NO_OPERATOR_CARD), false, true);
            break;
        }
    }
    // With errors so far, this call decides whether the run may go on. The same question is put
    // again after the additional objects.
    if (!p.CheckRunErrors(GetResString(IDS_PERS_RUN_TOKEN_ERRORS))) {
        SetResult(issuance::kRunAborted, GetResString(IDS_PERS_RUN_STOPPED_ERRORS));
        return kStatusPersonalizedWithErrors;
    }
    if (stopped(IDS_PERS_RUN_STOPPED_OBJECTS))
        return Stopped(p);
    // Passes the number of elements begun, which is lower than the number of builders if the loop
    // was left early.
    p.PutAdditionalObjects(element);
    if (stopped(IDS_PERS_RUN_STOPPED_OBJECTS))
        return Stopped(p);
    if (!p.CheckRunErrors(GetResString(IDS_PERS_RUN_OBJECT_ERRORS))) {
        SetResult(issuance::kRunAborted, GetResString(IDS_PERS_RUN_STOPPED_ERRORS));
        return kStatusPersonalizedWithErrors;
    }

    // The codes: new ones, or the last edition's in an additional-objects run.
    QString pinList, unlock;
    int pinCount = 0;
    if (p.objectsOnly) {
        pinList = p.storedPins;
        pinCount = p.storedPinCount;
        unlock = p.storedUnlock;
    } else {
        SlotCodes pins, soPins;
        QStringList unlocks;
        p.SetPins(pins);
        p.SetSoPins(soPins);
        p.MakeUnlockPasswords(unlocks);
        // The first unlock password is the one sent with the edition. With an empty list value(0)
        // gives an empty string instead of failing.
        unlock = unlocks.value(0);
        if (p.pkcs11) {
            // The count follows from the marks between records: two marks mean three records, none
            // means one. An empty list has to be caught separately, or it would count as one.
            pinList = EditionPinList(soPins, pins, *p.pkcs11);
            // Records are separated, not ended, by the record mark.
            pinCount = pinList.isEmpty() ? 0 : int(pinList.count(QChar(kRecordSeparator))) + 1;
        }
        // The separate codes are no longer needed once the list is built. The list and the unlock
        // text have to last until the server call and are wiped after it.
        WipeCodes(pins);
        WipeCodes(soPins);
        for (QString& u : unlocks)
            WipeText(u);
    }

    p.Report(IReportSink::kProgress, GetResString(IDS_PERS_RUN_EDITION), true, true);
    // Cleared first so that the id of an earlier edition cannot remain if the call is not made.
    p.chipEditionId = 0;
    int rc = kNotPossible;
    if (CRovDoc* doc = p.GetDoc()) {
        const BrixHandles h = doc->GetHandles();
        // The call reads the buffers of these strings directly, so none of them may be wiped or
        // changed before it returns.
        rc = brix_AddTokenEdition(h.connection, h.userContext, h.sessionContext, p.cardId, p.chipTokenId,
                                  reinterpret_cast<const char16_t*>(unlock.utf16()),
                                  reinterpret_cast<const char16_t*>(certRecords.utf16()), certCount,
                                  reinterpret_cast<const char16_t*>(pinList.utf16()), pinCount, &p.chipEditionId);
    }
    WipeText(pinList);
    WipeText(unlock);
    if (rc == 0) {
        p.Report(IReportSink::kSuccess, FormatRes(IDS_PERS_RUN_EDITION_SAVED, p.chipEditionId), true, false);
    } else {
        p.Report(IReportSink::kFailure, FormatRes(IDS_PERS_RUN_EDITION_FAILED, rc), true, false);
        // The token is already written at this point, so the run goes on and the card is rejected
        // at the end.
        p.runStatus = kStatusPersonalizedWithErrors;
    }

    p.StampEnd();
    // Checked before the final status is set, so a stopped run does not leave the token recorded
    // as personalized.
    if (stopped(IDS_PERS_RUN_STOPPED_OBJECTS))
        return Stopped(p);
    p.SetTokenStatus(p.runStatus == kStatusPersonalized ? kStatusPersonalized : kStatusPersonalizedWithErrors);
    p.Report(IReportSink::kProgress, QString(), false, false);
    p.Report(IReportSink::kProgress, GetResString(IDS_PERS_RUN_CHIP_DONE), true, false);
    p.Report(IReportSink::kProgress, QString(), false, false);
    return 0;
}

// The MIFARE part keeps no data of its own: its edition records the same
// marker for every card. A part whose edition is not recorded is left "with
// errors", as the run is.
int CDlgPersInfoToken::MifareEdition(CPersInfoTokenParams& p)
{
    // Seven characters with no closing zero; the length is passed separately, so the server call
    // must not treat it as a C string.
    static constexpr char kEmptyContent[] = {'!', 'E', 'm', 'p', 't', 'y', '!'};
    p.SetTokenMifareStatus(kStatusEdition);
    p.mifareEditionId = 0;
    int rc = kNotPossible;
    if (CRovDoc* doc = p.GetDoc()) {
        const BrixHandles h = doc->GetHandles();
        rc = brix_AddTokenMifareEdition(h.connection, h.userContext, h.sessionContext, p.cardId, p.mifareTokenId,
                                        kEmptyContent, int(sizeof kEmptyContent), &p.mifareEditionId);
    }
    if (rc == 0) {
        p.Report(IReportSink::kSuccess, FormatRes(IDS_PERS_RUN_MIFARE_EDITION_SAVED, p.mifareEditionId), true, false);
        p.SetTokenMifareStatus(kStatusPersonalized);
    } else {
        p.Report(IReportSink::kFailure, FormatRes(IDS_PERS_RUN_MIFARE_EDITION_FAILED, rc), true, false);
        // A missing edition does not stop the card here: the move to the chip's station still
        // follows, and 0 is returned if that succeeds.
        p.runStatus = kStatusPersonalizedWithErrors;
        p.SetTokenMifareStatus(kStatusPersonalizedWithErrors);
    }
    // The chip is written at the contact station.
    if (p.ToStation(false) != 0) {
        // The card is lost to the run: none of its records counts as done.
        SetResult(issuance::kRunAborted, GetResString(IDS_PERS_RUN_NO_CARD_AT_CHIP));
        // Run returns at once on a nonzero result, so the statuses, cardFailed and the end of the
        // report have to be settled here.
        Stopped(p);
        p.cardFailed = 1;
        p.GetReport()->OnRunFinished();
        return issuance::kRunAborted;
    }
    return 0;
}

// ---- The previews ---------------------------------------------------------------------

void CDlgPersInfoToken::MakePreviews(CPersInfoTokenParams& p)
{
    // Renders the faces for the run and, if the options ask for it, shows them. This is also where
    // the flags that allow a face to be printed are set, so it is needed even with previews
    // switched off.
    const CTokenModel& model = *p.tokenModel;
    if (p.manualFeeding || !model.HasGraphicPersonalization())
        return;
    // The run's tags and the card's own tags go into one replacer, which then serves both faces.
    CSmartTag runTags;
    FillRunTags(runTags, false);
    CStrReplacer tags;
    runTags.ExportTo(tags);
    if (p.tags)
        p.tags->ExportTo(tags);
    // The layout depends on the printer kind. Without one both documents are empty, and neither
    // face is made.
    const auto layout = p.tokenPolicy ? p.tokenPolicy->FindLayout(p.printerKind) : nullptr;
    const CRovOption& options = p.options ? *p.options : SessionOptions();
    const struct {
        bool printable;
        QByteArray document;
        card_layout::CXmlConverter& converter;
        bool& made;
        uint32_t making, failed, notLoaded;
        bool (CDlgPersInfoToken::*show)(const QByteArray&);
    } faces[] = {{model.CanPrintReverse(), layout ? Bytes(layout->GetBack()) : QByteArray(), p.faces.reverse,
                  p.faces.hasReverse, IDS_PERS_PREVIEW_REVERSE, IDS_PERS_PREVIEW_REVERSE_FAILED,
                  IDS_PERS_PREVIEW_REVERSE_NOT_LOADED, &CDlgPersInfoToken::ShowReversePreview},
                 {model.CanPrintObverse(), layout ? Bytes(layout->GetFront()) : QByteArray(), p.faces.obverse,
                  p.faces.hasObverse, IDS_PERS_PREVIEW_OBVERSE, IDS_PERS_PREVIEW_OBVERSE_FAILED,
                  IDS_PERS_PREVIEW_OBVERSE_NOT_LOADED, &CDlgPersInfoToken::ShowObversePreview}};
    for (const auto& f : faces) {
        f.made = false;
        if (!f.printable || f.document.isEmpty())
            continue;
        OnWindowThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
        p.Report(IReportSink::kProgress, GetResString(f.making), false, true);
        const int rc =
            f.converter.ConvertLayoutData(f.document.constData(), long(f.document.size()), {}, &tags, true, false);
        // Restored before the result is examined, so that a failed conversion does not leave the
        // wait cursor on.
        OnWindowThread([] { QApplication::restoreOverrideCursor(); });
        // A face that fails is reported and skipped; the other is still tried, and runStatus is
        // not changed.
        if (rc != 0) {
            p.Report(IReportSink::kFailure, FormatRes(f.failed, rc), false, false);
            continue;
        }
        // Set before the preview is shown: a picture that cannot be displayed is reported, but the
        // face is still printed.
        f.made = true;
        if (options.GetCardPreview() && !(this->*f.show)(f.converter.GetJpegBuffer()))
            p.Report(IReportSink::kFailure, GetResString(f.notLoaded), false, false);
    }
}

// ---- The documents --------------------------------------------------------------------

void CDlgPersInfoToken::PrintDocuments(CPersInfoTokenParams& p)
{
    // Has to come first, because the three Wants tests below return false until it is set. It also
    // keeps the reprint buttons off for a run that ended before its documents.
    m_documentsDone = true;
    if (WantsEnvelope())
        PrintEnvelope();
    // The codes e-mail, like the envelope, belongs to a run that set new codes.
    if (!p.objectsOnly && p.tokenPolicy && p.tokenPolicy->MailsCodes())
        SendEmail();
    // An abort between two documents skips the rest; Run checks again afterwards and marks the
    // card.
    if (p.CheckAbort())
        return;
    if (WantsLabel())
        PrintLabel();
    if (p.CheckAbort())
        return;
    if (WantsDocumentation())
        PrintDocumentation();
}

bool CDlgPersInfoToken::WantsLabel() const
{
    // The same test decides on the first printing and on the reprint button, so a label the policy
    // does not ask for cannot be printed again either.
    return m_documentsDone && m_ctx.tokenPolicy && m_ctx.tokenPolicy->GetLabelCopies() > 0;
}

bool CDlgPersInfoToken::WantsDocumentation() const
{
    return m_documentsDone && m_ctx.tokenPolicy && m_ctx.tokenPolicy->GetDocCopies() > 0;
}

bool CDlgPersInfoToken::WantsEnvelope() const
{
    // An additional-objects run changes no code: it prints no envelope.
    return m_documentsDone && !m_ctx.objectsOnly && m_ctx.tokenPolicy && m_ctx.tokenPolicy->PrintsPinEnvelope();
}

void CDlgPersInfoToken::PrintLabel()
{
    PrintDocument(RunDocument::Label);
}

void CDlgPersInfoToken::PrintDocumentation()
{
    PrintDocument(RunDocument::Documentation);
}

void CDlgPersInfoToken::PrintEnvelope()
{
    PrintDocument(RunDocument::Envelope);
}

// The common way of all three documents: the job comes from the policy and the options, the tags
// from the run and the card, and the codes are passed separately from the tags.
void CDlgPersInfoToken::PrintDocument(RunDocument kind)
{
    if (!m_ctx.tokenPolicy)
        return;
    const CRovOption& options = m_ctx.options ? *m_ctx.options : SessionOptions();
    const RunDocumentJob job = RunDocumentOf(kind, *m_ctx.tokenPolicy, options);
    // The envelope is plain text; the label and the documentation are RTF.
    CSmartTag runTags;
    FillRunTags(runTags, kind != RunDocument::Envelope);
    CStrReplacer tags;
    runTags.ExportTo(tags);
    if (m_ctx.tags)
        m_ctx.tags->ExportTo(tags);
    std::vector<std::pair<QString, QString>> codes;
    {
        // The codes are copied under the lock, which is released before printing, so a slow
        // printer does not hold up AddTag or the outcome getters.
        std::lock_guard lock(m_mutex);
        for (qsizetype i = 0; i < m_secretNames.size(); ++i)
            codes.emplace_back(m_secretNames[i], m_secretValues[i]);
    }
    PrintRunDocument(m_ctx, job, tags, codes);
    for (auto& [name, value] : codes)
        WipeText(value);
}

void CDlgPersInfoToken::FillRunTags(CSmartTag& tags, bool rtf)
{
    {
        // The card's numbers are taken once, on first use, and then reused, so the face, the
        // documents and the e-mail of a card show the same ones. The lock keeps two callers from
        // both finding them missing and taking two sets.
        std::lock_guard lock(m_numbersMutex);
        if (!m_numbers)
            m_numbers = TakeCardNumbers(m_ctx);
    }
    tags.SetRtfEscape(rtf);
    AddRunTags(tags, m_ctx, m_ctx.GetStart(), m_ctx.GetEnd(), *m_numbers);
}

void CDlgPersInfoToken::SendEmail()
{
    // The mail is filled in without RTF escaping. It gets the names of the secret tags, not the
    // values held by this window.
    CSmartTag runTags;
    FillRunTags(runTags, false);
    SendCodesEmail(m_ctx, runTags, m_ctx.tags, SecretTagNames());
}

void CDlgPersInfoToken::WriteManualReport()
{
    const CRovOption& options = m_ctx.options ? *m_ctx.options : SessionOptions();
    // An option value of 0 switches the report off, and the run's tags are then not built.
    if (options.GetBatchManualRep() == 0)
        return;
    CSmartTag runTags;
    FillRunTags(runTags, false);
    WriteCardManualReport(m_ctx, options, runTags, m_ctx.tags, SecretTagNames());
}

// Sets all three buttons both ways, so one whose document is not wanted is disabled as well.
void CDlgPersInfoToken::EnableReprints()
{
    const std::pair<int, bool> buttons[] = {{kPersRunIds.reprintLabel, WantsLabel()},
                                            {kPersRunIds.reprintDoc, WantsDocumentation()},
                                            {kPersRunIds.reprintEnvelope, WantsEnvelope()}};
    for (const auto& [id, wanted] : buttons)
        if (QWidget* w = gui::ctrl<QWidget>(this, id))
            w->setEnabled(wanted);
}

} // namespace personalization
