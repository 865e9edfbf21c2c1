/*
 * Issues one certificate for each chosen record of the import file and saves it with its key, as a
 * PKCS#12 file or as separate files. Run takes a record through subscriber registration, request
 * data, Issue and Save; a record that fails is counted and logged and the loop goes on, unless the
 * base folder is missing. A Record carries the key, certificate, numbers and name tags between
 * these steps, while the builder, the settings and the run stamps are shared by all records and
 * refilled for each where needed. The worker runs the loop; pause, resume and abort come from the
 * window's thread and take effect between steps.
 */
#include "issuance/BatchP12Run.h"

#include "issuance/DlgPersInfoFrame.h"
#include "issuance/KeyCertRun.h"
#include "issuance/KeyFiles.h"
#include "issuance/RequestTags.h"
#include "issuance/TxtDbase.h"

#include "core/CaRequest.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KypDask.h"
#include "core/KypKey.h"
#include "core/KypP7.h"
#include "core/RandomString.h"
#include "core/ReportSink.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "core/Tools.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QTimeZone>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <memory>

namespace issuance {

namespace {

using namespace Qt::Literals::StringLiterals;

// The free function is part of the type, so an owner needs no deleter argument when it is made or
// reset. unique_ptr does not call it for a null pointer.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using EvpKeyOwner = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Owner = std::unique_ptr<X509, Deleter<X509, X509_free>>;

// Frees the library's key on every way out of Issue, which returns early from many places.
// pkey_free takes the address of the pointer, hence a destructor here instead of the Deleter
// above.
struct KypKey {
    pkey_t* key = nullptr;
    ~KypKey() { pkey_free(&key); }
};

// A log file's line: as the window shows it, with its time when it has one.
QString LogLine(const QString& text, bool withTime)
{
    // The line end is written out as CR LF because the report files are written byte for byte,
    // with no translation.
    return (withTime ? QTime::currentTime().toString(u"HH:mm:ss "_s) : QString()) + text + u"\r\n"_s;
}

// A validity line ("\t[Cert: ...]"): the request's UTC bounds in local time;
// empty when a bound is not a time.
QString ValidityLine(uint32_t id, const QString& from, const QString& to)
{
    // fromString matches the Z as a plain letter and takes the digits as local time. setTimeZone
    // then declares the same digits to be UTC, and toLocalTime converts them: 120000Z becomes
    // 13:00:00 where the local zone is one hour ahead. Without the middle step the hour would stay
    // unconverted.
    const auto local = [](const QString& text) {
        QDateTime t = QDateTime::fromString(text, u"yyyyMMddHHmmss'Z'"_s);
        t.setTimeZone(QTimeZone::utc());
        return t.toLocalTime();
    };
    const QDateTime a = local(from), b = local(to);
    // An empty bound does not parse either, so a line appears just when both ends of the period
    // are set and readable.
    if (!a.isValid() || !b.isValid())
        return {};
    return FormatRes(id, a.date().year(), a.date().month(), a.date().day(), a.time().hour(), a.time().minute(),
                     a.time().second(), b.date().year(), b.date().month(), b.date().day(), b.time().hour(),
                     b.time().minute(), b.time().second());
}

// Measured on the steady clock, so a change of the system time during a long run cannot distort
// the sums kept in m_timings.
int64_t Nanoseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

// What the run keeps of one record.
struct BatchP12Run::Record {
    // The record's number in the import file, counted from 1 as ImportSubscriber and the other
    // record calls expect.
    int number = 0;
    int32_t subscriberId = 0;
    QString subscriberName;
    std::vector<std::pair<QString, QString>> subscriberTags;
    // The private key: made before the request is sent, or taken from the reply when the CA makes
    // the pair.
    EvpKeyOwner key;
    X509Owner cert;
    // Both stay 0 until a reply gives them. A certId above 0 after a failed Issue tells Run that a
    // certificate exists although the record failed.
    int32_t caseId = 0, certId = 0;
    Secret password;
    // Filled at the end of a successful Issue, when the case and certificate numbers are known;
    // Save and the envelope rely on that.
    CStrReplacer names;  // tags of the file names
    CSmartTag requestTags;
    // Set in the PKCS#12 branch of Save; it stays empty when the key and the certificate go to
    // separate files.
    QString p12Path;
};

// The document, the import file, the builder and the view are kept as references and must outlive
// the run. The settings are moved in, so the body reads m_settings and not the parameter, which
// has been emptied by then.
BatchP12Run::BatchP12Run(CRovDoc& doc, CTxtDbase& input, vocabulary::IdReqInterface& builder,
                         BatchP12Settings settings, IBatchRunView& view)
    : m_doc(doc), m_input(input), m_builder(builder), m_settings(std::move(settings)), m_view(view)
{
    // Made before any thread can write a line to them: a pause or resume
    // from the window never meets a log being emptied.
    const BatchP12Settings& s = m_settings;
    m_input.CreateReportFile(s.operationsLog, false);
    m_input.CreateReportFile(s.errorLog, false);
    m_input.CreateReportFile(s.goodRecords, true);
    m_input.CreateReportFile(s.badRecords, true);
}

BatchP12Run::~BatchP12Run()
{
    // The size counts UTF-16 units of two bytes each, so a password of 10 units clears 20 bytes.
    // OPENSSL_cleanse is used because a plain memset before the release of memory may be optimized
    // away.
    OPENSSL_cleanse(m_settings.typedPassword.data(), static_cast<size_t>(m_settings.typedPassword.size()) * 2);
}

void BatchP12Run::SetTypedPassword(const QString& password)
{
    // The old password is wiped before the assignment, which would let go of its buffer with the
    // text still in it.
    OPENSSL_cleanse(m_settings.typedPassword.data(), static_cast<size_t>(m_settings.typedPassword.size()) * 2);
    m_settings.typedPassword = password;
}

// The worker stops at its next WaitWhilePaused, so a step under way, such as a server call, still
// completes. The lock is released before Line, which calls the view and writes the log and should
// not hold up a worker that checks the flag.
void BatchP12Run::Pause()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = true;
    }
    Line(kLineFailed, GetResString(IDS_BATCH_PAUSED), false, true);
}

// The flag changes under the lock and the wake follows, so a worker about to sleep either sees the
// new value or receives the notification.
void BatchP12Run::Resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
    Line(kLineSucceeded, GetResString(IDS_BATCH_RESUMED), false, true);
}

// Ends a pause as well, or a paused worker would never reach the check. The lock is taken after
// m_abort is set, so a worker that has just tested its condition is already asleep when the
// notification comes. The record in progress is still finished, because Run tests the flag before
// a record and not within one.
void BatchP12Run::Abort()
{
    m_abort = true;
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
}

bool BatchP12Run::IsPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

// Called before a record begins, before its request data, before its issue and before its save.
// The condition is tested again at each wake-up, which covers spurious ones. An abort also ends
// the wait, but the caller gets no sign of it and goes on to its own check.
void BatchP12Run::WaitWhilePaused()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_paused || m_abort; });
}

// The view and the operations log get each line under one lock, so both show the lines in the same
// order. An empty log path switches the file off.
void BatchP12Run::Line(int state, const QString& text, bool step, bool withTime)
{
    // The worker and the window's pause and resume write here: one at a time.
    std::lock_guard lock(m_lineMutex);
    m_view.AddReportLine(state, text, step, withTime);
    if (!m_settings.operationsLog.isEmpty())
        m_input.AppendUtf16Text(m_settings.operationsLog, LogLine(text, withTime));
}

// Goes to the view's error list and the error log, not to the operations log; a message meant for
// both needs a call of Line too, as in TellUnprinted. It shares the lock with Line.
void BatchP12Run::ErrorLine(int state, const QString& text, bool withTime)
{
    std::lock_guard lock(m_lineMutex);
    m_view.AddErrorLine(state, text, withTime);
    if (!m_settings.errorLog.isEmpty())
        m_input.AppendUtf16Text(m_settings.errorLog, LogLine(text, withTime));
}

// The counter is chosen by a pointer to member, for example the one for records, and the view
// receives the whole set after each change.
void BatchP12Run::Count(int BatchCounters::* counter)
{
    ++(m_counters.*counter);
    m_view.ShowCounters(m_counters);
}

void BatchP12Run::Header(int first, int last)
{
    const BatchP12Settings& s = m_settings;
    Line(kLinePlain, FormatRes(IDS_BATCH_POLICY, s.policyName), false, false);
    Line(kLinePlain, FormatRes(IDS_BATCH_OPERATIONS_LOG, s.operationsLog), false, false);
    Line(kLinePlain, FormatRes(IDS_BATCH_ERROR_LOG, s.errorLog), false, false);
    Line(kLinePlain, FormatRes(IDS_BATCH_GOOD_FILE, s.goodRecords), false, false);
    Line(kLinePlain, FormatRes(IDS_BATCH_BAD_FILE, s.badRecords), false, false);
    // The index is the registration mode: 0 find or create, 1 create, 2 must exist. The range test
    // in the next statement keeps a value outside 0 to 2 from reading past the array.
    const uint32_t modes[] = {IDS_BATCH_REG_MODE0, IDS_BATCH_REG_MODE1, IDS_BATCH_REG_MODE2};
    Line(kLinePlain,
         GetResString(s.registrationMode >= 0 && s.registrationMode <= 2 ? modes[s.registrationMode]
                                                                          : IDS_BATCH_REG_UNKNOWN),
         false, false);
    // The update rule matters just where an existing subscriber may be found; mode 1 creates a new
    // one, so no line is written for it.
    if (s.registrationMode == 0 || s.registrationMode == 2)
        Line(kLinePlain, GetResString(s.updateMode == 1 ? IDS_BATCH_UPDATE_SKIP : IDS_BATCH_UPDATE_ALL), false,
             false);
    Line(kLineInProgress, FormatRes(IDS_BATCH_INPUT_FILE, s.inputFile), false, false);
    Line(kLineInProgress, FormatRes(IDS_BATCH_FIRST_RECORD, first), false, false);
    Line(kLineInProgress, FormatRes(IDS_BATCH_LAST_RECORD, last), false, false);
    // Both ends are included: records 3 to 7 give 7 - 3 + 1 = 5.
    Line(kLineInProgress, FormatRes(IDS_BATCH_RECORD_COUNT, last - first + 1), false, false);
    // Two texts for modes 0 and 1; any other mode takes the third text, so the index never goes
    // beyond 1.
    const uint32_t bases[] = {IDS_BATCH_BASE_MODE0, IDS_BATCH_BASE_MODE1};
    Line(kLineInProgress,
         FormatRes(IDS_BATCH_SUBSCRIBER_BASE,
                   GetResString(s.registrationMode == 0 || s.registrationMode == 1 ? bases[s.registrationMode]
                                                                                    : IDS_BATCH_BASE_MODE2)),
         false, false);
}

// Lists the PKCS#12 files whose generated password did not reach paper. Save collects them during
// the run, and they are told once at its end, after an abort as well, in both the report and the
// error list.
void BatchP12Run::TellUnprinted()
{
    if (m_unprinted.isEmpty())
        return;
    const QString files = FormatRes(IDS_BATCH_PASSWORDS_NOT_PRINTED, m_unprinted.join(u", "_s));
    Line(kLineFailed, files, false, true);
    ErrorLine(kLineFailed, files, true);
}

void BatchP12Run::Run()
{
    const BatchP12Settings& s = m_settings;
    m_stamps.StampStart();
    m_stamps.StampEnd();
    // A bound that was not given falls back to the file's own: record 1 at the start, the record
    // count at the end.
    const int first = s.firstGiven ? s.firstRecord : 1;
    const int last = s.lastGiven ? s.lastRecord : m_input.GetRecordCount();
    // A range that ends before it begins counts as 0 records. The loop then does not run, so the
    // percentage in it is never divided by zero.
    m_recordsOfRun = std::max(0, last - first + 1);
    Header(first, last);
    // Two steps for a record: one with its opening line, the other with the empty line that closes
    // it, or with the failure line when its request data is refused.
    m_view.SetProgressRange(2 * m_recordsOfRun);

    for (int n = first; n <= last; ++n) {
        WaitWhilePaused();
        // The one place where an abort ends the run. It leaves without OnRunFinished and clears
        // the flag, so the request is used up.
        if (m_abort) {
            Line(kLineSucceeded, GetResString(IDS_BATCH_ABORTED), false, true);
            TellUnprinted();
            m_abort = false;
            return;
        }
        Count(&BatchCounters::records);
        ++m_recordsBegun;
        // Half the divisor is added to round to the nearest percent: for record 2 of 3, (200 + 1)
        // / 3 = 67, where plain division would give 66.
        m_view.ShowRecordProgress(FormatRes(IDS_BATCH_RECORD_PROGRESS, m_recordsBegun, m_recordsOfRun,
                                            (m_recordsBegun * 100 + m_recordsOfRun / 2) / m_recordsOfRun));
        Line(kLinePlain, QString(), false, false);
        Line(kLineInProgress, FormatRes(IDS_BATCH_RECORD_BEGIN, n), true, true);
        Line(kLineInProgress, GetResString(IDS_BATCH_SUBSCRIBER_CREATE), false, true);

        // A new Record in each pass, so the key and the certificate of one record are freed before
        // the next and no number or tag carries over.
        Record rec;
        rec.number = n;
        CUlvClient client(m_doc, m_doc.GetVSpaceID(), m_doc.GetRaID(), 0);
        CUlvClient node(m_doc, 0, 0, 1);
        bool created = false, updated = false;
        QString error;
        const auto registerStart = std::chrono::steady_clock::now();
        // The first argument, false, makes this a real registration and not just a check. Update
        // mode 1 is passed as the wish to stop when the existing subscriber differs from the
        // record.
        const bool registered = m_input.ImportSubscriber(false, n, client, node, s.registrationMode,
                                                         s.updateMode == 1, created, updated, error);
        m_timings.server += Nanoseconds(registerStart);
        // No request is sent for this record, but it still counts as an issue and a failed one,
        // which keeps the issue total in step with the good and failed issues.
        if (!registered) {
            Line(kLineFailed, FormatRes(IDS_BATCH_SUBSCRIBER_FAILED, error), false, false);
            ErrorLine(kLineInProgress, FormatRes(IDS_BATCH_SUBSCRIBER_ERROR, n), true);
            Count(&BatchCounters::badRecords);
            Count(&BatchCounters::issues);
            Count(&BatchCounters::failedIssues);
            continue;
        }
        rec.subscriberId = client.GetId();
        rec.subscriberName = client.GetName() ? QString::fromUtf16(client.GetName()) : QString();
        if (rec.subscriberName.isEmpty()) {
            // A new subscriber's display name is the server's to make.
            CUlvClient made(m_doc, m_doc.GetVSpaceID(), m_doc.GetRaID(), 1);
            made.Load(rec.subscriberId);
            if (made.GetLastResult() == 0 && made.GetName()) {
                rec.subscriberName = QString::fromUtf16(made.GetName());
                rec.subscriberTags = SubscriberTags(made);
            }
        }
        // The list is still empty when the client already had its name or the reload above failed;
        // the tags then come from the client as it was registered.
        if (rec.subscriberTags.empty())
            rec.subscriberTags = SubscriberTags(client);
        Line(kLineSucceeded,
             FormatRes(created ? IDS_BATCH_SUBSCRIBER_CREATED
                               : (updated ? IDS_BATCH_SUBSCRIBER_UPDATED : IDS_BATCH_SUBSCRIBER_USED),
                       rec.subscriberId),
             false, false);
        m_view.SetRecordNumber(n);
        Line(kLineInProgress, GetResString(IDS_BATCH_REQUEST_DATA), false, true);

        WaitWhilePaused();
        QString text, message;
        int row = -1;
        // Index 0 means the first certificate's columns, so a record yields one certificate here.
        // The order matters: the values are filled in first, the validity is computed from them,
        // and the items are checked last; each step runs just when the one before it succeeded.
        bool filled = m_input.FillCertificateRequest(m_builder, 0, n);
        if (filled && !m_builder.ComputeValidity()) {
            filled = false;
            text = GetResString(IDS_TOKEN_VALIDITY_NOT_CONVERTED);
        } else if (filled) {
            filled = m_builder.CheckItems(text, row, message, true);
        }
        if (!filled) {
            // The check's text may span several lines; newlines become blanks so that the error
            // stays one line. The work is done on a copy because replace changes the string in
            // place.
            ErrorLine(kLineInProgress, FormatRes(IDS_BATCH_CERT_DATA_ERROR, n, QString(text).replace('\n', ' ')),
                      false);
            Line(kLineFailed, GetResString(IDS_BATCH_REQUEST_DATA_FAILED), true, true);
            Count(&BatchCounters::issues);
            Count(&BatchCounters::failedIssues);
            Count(&BatchCounters::badRecords);
            m_input.AppendRecordLine(s.badRecords, n);
            continue;
        }
        // Good here means that the data was accepted. The count comes before the issue, so a good
        // record can still end as a failed issue, and its line goes to the good-records file after
        // the save has succeeded.
        Count(&BatchCounters::goodRecords);
        rec.requestTags.SetRtfEscape(false);
        AddCertRequestTags(m_builder, rec.requestTags);

        WaitWhilePaused();
        int result = 0;
        try {
            result = Issue(rec);
        } catch (const RovAPIException& e) {
            // A wrapper's failure ends this record's issue, not the run.
            Line(kLineFailed, e.GetFunctionName(), false, true);
            result = carequest::kException;
        }
        // A refused or waiting request also ends here, with certId still 0, and counts as a failed
        // issue.
        if (result != 0) {
            Count(&BatchCounters::failedIssues);
            if (rec.certId > 0) {
                // A certificate came without a key that goes with it.
                ErrorLine(kLineInProgress, FormatRes(IDS_BATCH_SAVE_ERROR, n), true);
                m_input.AppendRecordLine(s.badRecords, n);
            }
        } else {
            WaitWhilePaused();
            // Save answers 1 for success, 0 for a failure of this record and -1 when the base
            // folder is missing. The last ends the loop, since every later record would issue a
            // certificate that could not be stored.
            const int saved = Save(rec, n);
            if (saved < 0)
                break;
            if (saved == 1) {
                Count(&BatchCounters::goodIssues);
                m_input.AppendRecordLine(s.goodRecords, n);
                AppendReportLine(rec);
            } else {
                // The certificate exists but its key is lost: never a good issue.
                Count(&BatchCounters::failedIssues);
                ErrorLine(kLineInProgress, FormatRes(IDS_BATCH_SAVE_ERROR, n), true);
                m_input.AppendRecordLine(s.badRecords, n);
            }
        }
        Line(kLinePlain, QString(), true, false);
        Count(&BatchCounters::issues);
    }
    TellUnprinted();
    m_view.OnRunFinished();
    Line(kLineInProgress, GetResString(IDS_BATCH_FINISHED), false, true);
}

// Returns 0 with rec.key and rec.cert set and proven to belong together, and rec.names filled. Any
// other value is a failure, including kNoCertificateYet for a request that waits for acceptance.
int BatchP12Run::Issue(Record& rec)
{
    // Passes the lines of the key and builder steps to the run's report. They never move the
    // progress bar, whose range counts two steps a record, and a request to replace the last line
    // is ignored.
    struct Lines : IReportSink {
        BatchP12Run* run;
        void AddLine(int state, const QString& text, bool, bool withTime) override
        {
            run->Line(state, text, false, withTime);
        }
    } lines;
    lines.run = this;
    const bool caKey = m_settings.keySource == kKeyGenCa;
    // The CA's pair: only its kind is known before the reply.
    Cpkey caPair;
    if (caKey) {
        KeyGenParams gen;
        gen.reportMode = 1;
        gen.place = kKeyGenCa;
        // An algorithm that is not set (zero or below) becomes RSA.
        gen.algorithm = m_builder.m_iKeyAlgorithm > 0 ? m_builder.m_iKeyAlgorithm : kKeyAlgRsa;
        gen.report = &lines;
        if (!caPair.GenerateOnToken(gen))
            return kNoKeyPair;
    } else {
        // The key pair: on the session's token, in software without one.
        const QString kind = m_builder.m_iKeyAlgorithm == kKeyAlgEcdsa ? u"EC"_s
                             : m_builder.m_iKeyAlgorithm == kKeyAlgDsa ? u"DSA"_s
                                                                       : u"RSA"_s;
        // Without a length from the builder the key gets 2048 bits.
        const int bits = m_builder.m_iKeyLength > 0 ? m_builder.m_iKeyLength : 2048;
        Line(kLineInProgress, FormatRes(IDS_BATCH_KEY_GENERATING, kind, bits), false, true);
        const auto keyStart = std::chrono::steady_clock::now();
        const QString curve = m_builder.m_strNamedCurve.isEmpty() ? u"prime256v1"_s : m_builder.m_strNamedCurve;
        // -1 is an algorithm left unset and is treated as RSA, matching the name shown in the line
        // above.
        const bool rsa = m_builder.m_iKeyAlgorithm == 1 || m_builder.m_iKeyAlgorithm == -1;
        // The device is asked for RSA and EC pairs; DSA falls through to the software branches
        // even when there is one. An algorithm that fits no branch leaves rec.key empty, which the
        // check below reports.
        if (pkcs11_t* device = SessionKeyDevice(m_doc); device && (rsa || m_builder.m_iKeyAlgorithm == 3)) {
            rec.key.reset(NewKeyPairOnDevice(device, rsa ? kKeyAlgRsa : kKeyAlgEcdsa, bits, curve, &lines));
        } else if (m_builder.m_iKeyAlgorithm == 3) {
            rec.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve.toLatin1().constData()));
        } else if (rsa) {
            // EVP_PKEY_Q_keygen takes its last arguments unchecked, by type: size_t bits for RSA
            // and a char pointer to the curve name for EC. Without the cast an int would be read
            // as a wider value.
            rec.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)));
        } else if (m_builder.m_iKeyAlgorithm == kKeyAlgDsa) {
            // As the key pair run: a DSA pair without a device is made in software.
            Cpkey pair;
            if (pair.GenerateInSoftware(kKeyAlgDsa, bits, 65537, QString(), &lines))
                rec.key.reset(NewPrivateKey(pair));
        }
        m_timings.keyGeneration += Nanoseconds(keyStart);
        // One check for every way of making the pair, since each of them leaves the owner empty on
        // failure.
        if (!rec.key) {
            Line(kLineFailed, GetResString(IDS_BATCH_KEY_FAILED), false, true);
            return kNoKeyPair;
        }
        Line(kLineSucceeded, GetResString(IDS_BATCH_KEY_GENERATED), false, true);
    }

    Line(kLineInProgress, GetResString(IDS_BATCH_REQUEST_MAKING), false, true);
    if (const QString cert = ValidityLine(IDS_BATCH_CERT_VALIDITY, m_builder.m_strCertValidFrom, m_builder.m_strCertValidTo);
        !cert.isEmpty())
        Line(kLineInProgress, cert, false, false);
    if (const QString key = ValidityLine(IDS_BATCH_KEY_VALIDITY, m_builder.m_strKeyValidFrom, m_builder.m_strKeyValidTo);
        !key.isEmpty())
        Line(kLineInProgress, key, false, false);
    // A fresh request and envelope for every record.
    vocabulary::DistnamePtr subject;
    vocabulary::ExtensionsPtr extensions;
    // A builder's code other than 0 is handed on unchanged as the result of Issue, before anything
    // is sent.
    if (int r = m_builder.BuildSubject(subject, &lines); r != 0)
        return r;
    // The four calls add to the same extension list in this order: subjectAltName, subject
    // directory attributes, qcStatements, further extensions. The first failure ends the record.
    for (auto build : {&vocabulary::IdReqInterface::BuildSubjectAltName, &vocabulary::IdReqInterface::BuildSubjectDirAttrs,
                       &vocabulary::IdReqInterface::BuildQcStatements, &vocabulary::IdReqInterface::AddDerExtensions})
        if (int r = (m_builder.*build)(extensions, &lines); r != 0)
            return r;

    KypKey publicKey;
    if (!caKey) {
        unsigned char* der = nullptr;
        // The key passes from OpenSSL to the request library as DER. With a null pointer
        // i2d_PUBKEY allocates the buffer itself, so it has to be released with OPENSSL_free,
        // which accepts null if the encoding failed.
        const int len = i2d_PUBKEY(rec.key.get(), &der);
        const int r = len > 0 ? pkey_new_mem(&publicKey.key, KYP_FORMAT_DER, der, static_cast<uint32_t>(len)) : -1;
        OPENSSL_free(der);
        if (r != KYP_OK)
            return kNoKeyPair;
    }
    Cdask_req request;
    request.dask_req_new(DASK_REQ_CREATE_CERT);
    dask_req_t* req = request.GetHandle();
    // The request takes over the subject when the call succeeds, and just then may the smart
    // pointer let go of it; otherwise it would be freed twice or not at all. The same holds for
    // the extensions below.
    if (subject && dask_req_set_subject(req, subject.get()) == KYP_OK)
        subject.release();
    if (extensions && dask_req_set_extensions(req, extensions.get()) == KYP_OK)
        extensions.release();
    // Kept in named variables because the request calls below receive pointers into these arrays.
    const QByteArray keyFrom = m_builder.m_strKeyValidFrom.toLatin1(), keyTo = m_builder.m_strKeyValidTo.toLatin1();
    const QByteArray certFrom = m_builder.m_strCertValidFrom.toLatin1(),
                     certTo = m_builder.m_strCertValidTo.toLatin1();
    if (caKey) {
        Line(kLineInProgress, GetResString(IDS_REQUEST_CA_KEYS), false, false);
        AskForCaKey(request, m_doc);
    }
    // The calls run from left to right and stop at the first failure. The public key is left out
    // when the CA makes the pair, and a validity period is left out when its start is empty.
    if ((!caKey && dask_req_set_pubkey(req, publicKey.key) != KYP_OK) || dask_req_set_client_id(req, rec.subscriberId) != KYP_OK ||
        dask_req_set_policy_id(req, m_settings.policyId) != KYP_OK ||
        (!keyFrom.isEmpty() && dask_req_set_key_validity_str(req, keyFrom.constData(), keyTo.constData()) != KYP_OK) ||
        (!certFrom.isEmpty() &&
         dask_req_set_cert_validity_str(req, certFrom.constData(), certTo.constData()) != KYP_OK) ||
        dask_req_set_publish_accept(req, m_builder.m_bPublish ? 1 : 0) != KYP_OK)
        return carequest::kException;
    // The signed bytes are needed twice: they are sent, and then given to the reply check, which
    // uses them to tell that the answer belongs to this request.
    carequest::Bytes sent;
    if (const int32_t r = carequest::SignRequest(request, m_doc.GetOperatorCert(), m_doc.GetOperatorKey(), sent);
        r != 0)
        return r;

    Line(kLineInProgress, GetResString(IDS_BATCH_REQUEST_SENDING), false, true);
    const BrixHandles h = m_doc.GetHandles();
    CDynBuff reply;
    int length = 0, certId = 0;
    // The clock starts after the request has been built and signed, so the server time covers the
    // call alone.
    const auto sendStart = std::chrono::steady_clock::now();
    const int sentResult = brix_CreateCert(h.connection, h.userContext, h.sessionContext, 1, sent.data(),
                                           static_cast<int>(sent.size()), reply.GetDataRef(), &length, &certId);
    reply.SetSizeIfUnset(length);
    m_timings.server += Nanoseconds(sendStart);
    Line(sentResult == 0 ? kLineSucceeded : kLineFailed,
         GetResString(sentResult == 0 ? IDS_RUN_REQUEST_ACCEPTED_LINE : IDS_RUN_REQUEST_REJECTED_LINE), false, true);
    if (sentResult != 0)
        Line(kLineFailed, FormatRes(IDS_FUNCTION_FAILED, u"brix_CreateCert"_s, sentResult), false, false);
    Cp7cinfo cinfo;
    Cdask_res res;
    bool seen = false;
    QString error;
    int32_t result = sentResult;
    // A reply decides the result even when the call itself returned an error, because it can
    // explain the refusal. With no reply, an error code of the call stands, and a call that
    // returned 0 becomes kWrongCertificate, so success without a certificate cannot pass.
    if (reply.GetSize() > 0)
        result = Request_CheckReply(reply.GetBytes(), static_cast<uint32_t>(reply.GetSize()), cinfo, res,
                                    DASK_REQ_CREATE_CERT, u"wystawienia certyfikatu"_s, seen, error,
                                    {m_doc.GetSystemCert(), sent});
    else if (result == 0)
        result = kWrongCertificate;
    // Read before the result is examined, so that the refusal line can name the case.
    if (res.GetHandle())
        dask_res_get_request_id(res.GetHandle(), &rec.caseId);
    if (result != 0) {
        if (!error.isEmpty())
            Line(kLineFailed, error, false, false);
        Line(kLineFailed, FormatRes(IDS_BATCH_CASE_REFUSED, rec.caseId), false, true);
        Line(kLineFailed, GetResString(IDS_BATCH_REQUEST_FAILED), false, true);
        Line(kLineInProgress, QString(), false, false);
        return result;
    }
    // Taken from the reply once it has passed the check. From here on a failure leaves certId
    // above 0 if a certificate was issued, and Run then lists the record as bad.
    dask_res_get_cert_id(res.GetHandle(), &rec.certId);
    if (rec.certId < 1) {
        Line(kLineInProgress, FormatRes(IDS_BATCH_CASE_PENDING, rec.caseId), false, true);
        Line(kLineSucceeded, GetResString(IDS_BATCH_NO_CERT_YET), false, true);
        return kNoCertificateYet;
    }
    // The certificate must be the one of the key.
    x509cert_t* cert = nullptr;
    // The certificate passes from the request library to OpenSSL as DER. If any step fails,
    // rec.cert stays empty and the check further down refuses it.
    buffer_t* der = buffer_new();
    if (dask_res_get_cert(res.GetHandle(), &cert) == KYP_OK && cert && der &&
        x509cert_write_buf(cert, KYP_FORMAT_DER, der) == KYP_OK) {
        // d2i_X509 moves the pointer it is given, so it gets a copy of the buffer's address. The
        // certificate it makes does not refer to the buffer, which can be freed right after.
        const unsigned char* p = buffer_data(der);
        rec.cert.reset(d2i_X509(nullptr, &p, static_cast<long>(buffer_size(der))));
    }
    buffer_free(&der);
    if (caKey) {
        // The CA's pair, which must be the certificate's.
        const EVP_PKEY* certKey = rec.cert ? X509_get0_pubkey(rec.cert.get()) : nullptr;
        if (const int taken = TakeCaKey(m_doc, res, certKey, caPair,
                                        [this](const QString& text, bool withTime) {
                                            Line(kLineFailed, text, false, withTime);
                                        });
            taken != 0)
            return taken;
        // The CA's pair becomes the record's key, so the check below and all of Save treat it like
        // one made here.
        rec.key.reset(NewPrivateKey(caPair));
    }
    // The last guard before anything is stored, for both key sources. An empty certificate is
    // caught first, so OpenSSL never receives a null one.
    if (!rec.cert || X509_check_private_key(rec.cert.get(), rec.key.get()) != 1) {
        Line(kLineFailed, GetResString(IDS_BATCH_CERT_KEY_MISMATCH), false, true);
        return kWrongCertificate;
    }

    NameTags(rec, rec.names);
    Line(kLineSucceeded, FormatRes(IDS_BATCH_CERT_ISSUED, rec.certId, rec.caseId), false, true);
    Line(kLineSucceeded, GetResString(IDS_BATCH_REQUEST_DONE), false, true);
    return 0;
}

// Empties the store first, because the run's stamps use one store for all records. The order is
// the run's own values, then the builder's template tags, which must still hold this record's
// data, then the subscriber's tags.
void BatchP12Run::NameTags(const Record& rec, CStrReplacer& names) const
{
    names.RemoveAll();
    names.Add(u"$(CertPolicyName)"_s, m_settings.policyName);
    names.Add(u"$(CertPolicyID)"_s, QString::number(m_settings.policyId));
    names.Add(u"$(CaseID)"_s, QString::number(rec.caseId));
    names.Add(u"$(CertID)"_s, QString::number(rec.certId));
    names.Add(u"$(ClientID)"_s, QString::number(rec.subscriberId));
    names.Add(u"$(ClientDisplayName)"_s, rec.subscriberName);
    m_builder.m_tags.ExportTo(names);
    for (const auto& [tag, value] : rec.subscriberTags)
        names.Add(tag, value);
}

// Returns 1 when everything the record needs was stored, 0 when something was not, and -1 when
// there is no base folder to write to. It expects the key, certificate and name tags of a
// successful Issue.
int BatchP12Run::Save(Record& rec, int record)
{
    const BatchP12Settings& s = m_settings;
    // Tested for each record and not once for the run, since a folder on a removable or network
    // drive can disappear in between.
    if (s.baseFolder.isEmpty() || !QFileInfo(s.baseFolder).isDir()) {
        Line(kLineFailed, FormatRes(IDS_BATCH_NO_BASE_FOLDER, s.baseFolder), false, true);
        return -1;
    }
    QString folder = s.baseFolder;
    if (s.createDir) {
        QString name = s.dirName;
        // Tag values are put in by the path variant, then the whole name is cleaned. The emptiness
        // test has to come after both, since they can leave nothing of the pattern.
        rec.names.ReplaceInPath(name);
        name = CleanPathValue(name);
        // For subscriber 12, policy 3 and certificate 45 the default name is 12_3_45.
        const QString defaultName = u"%1_%2_%3"_s.arg(rec.subscriberId).arg(s.policyId).arg(rec.certId);
        if (name.isEmpty())
            name = defaultName;
        // One GUID is drawn for the name, so several placeholders in it receive the same value.
        name.replace(u"$(GUID)"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
        folder = MakeRunFolder(
            QDir::cleanPath(s.baseFolder), name, name, defaultName, kRequestRunTexts,
            [this](int state, const QString& text, bool withTime) { Line(state, text, false, withTime); });
        if (folder.isEmpty())
            return 0;
    }
    // Separate files use no password, so no envelope is printed. The label and documentation are
    // printed even when a file could not be written.
    if (s.separateFiles) {
        const bool saved = SaveSeparateFiles(rec, folder);
        PrintDocuments(rec);
        return saved ? 1 : 0;
    }
    rec.p12Path = FilePath(rec, folder, s.p12FileName, record, u".p12"_s);

    Line(kLineInProgress, GetResString(IDS_BATCH_P12_SAVING), false, true);
    // Mode 1 takes the password the operator typed, mode 2 makes a new one for this record, and
    // any other mode leaves it empty.
    switch (s.passwordMode) {
    case 1:
        rec.password.bytes = s.typedPassword.toUtf8();
        break;
    case 2:
        rec.password.bytes = GeneratedPassword(s.passwordType, s.passwordLength).toUtf8();
        Line(kLineInProgress, GetResString(IDS_BATCH_P12_PASSWORD), false, true);
        break;
    default:
        break;
    }
    // This name goes into the file and not into a path, so the tag values are put in by the plain
    // replacement. It works on a copy, as the pattern serves every record.
    QString friendly = s.friendlyName;
    rec.names.Replace(friendly);
    friendly.replace(u"$(GUID)"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));

    // Two codes are reported: the crypto library's in code and the system's in error. The outcome
    // hangs on error alone.
    unsigned long code = 0;
    int error = 0;
    // A pattern or a value put into it can lead out of the folder, for example with a
    // parent-folder part. Such a path is refused with EACCES and nothing is written.
    if (!CDlgPersInfoFrame::IsInside(folder, rec.p12Path)) {
        error = EACCES;
    } else {
        const ChainPtr chain(s.addTrustedCertificates ? TrustedChain() : nullptr);
        error = WritePkcs12(rec.p12Path, rec.password.bytes, friendly, rec.key.get(), rec.cert.get(), chain.get(), code);
    }
    if (error != 0) {
        Line(kLineFailed, FormatRes(IDS_BATCH_P12_NOT_SAVED, rec.p12Path, static_cast<uint32_t>(code), error), false,
             true);
        Line(kLineFailed, QString::fromLocal8Bit(strerror(error)), false, false);
        PrintDocuments(rec);
        return 0;
    }
    Line(kLineSucceeded, FormatRes(IDS_BATCH_P12_SAVED, rec.p12Path), false, true);
    // A generated password that was not printed exists nowhere: the file is lost.
    const bool printed = s.passwordMode != 2 || PrintEnvelope(rec);
    // The file stays on disk, but the record counts as failed and its path is kept for the warning
    // at the end of the run.
    if (!printed)
        m_unprinted << rec.p12Path;
    PrintDocuments(rec);
    return printed ? 1 : 0;
}

// Replaces the run's tags first, then the record's column values, then the GUID. The suffix is
// used just for the default name, so a pattern must carry its own extension. It does not check the
// folder; callers test the result with IsInside before writing.
QString BatchP12Run::FilePath(Record& rec, const QString& folder, const QString& pattern, int record,
                              const QString& suffix)
{
    // Every value put into the name is cleaned, and the name stays in the folder.
    QString name = pattern;
    rec.names.ReplaceInPath(name);
    m_input.ReplaceRecordTags(name, record, true);
    name.replace(u"$(GUID)"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // With certificate 45 and case 7 the default is 45_7_ followed by a GUID and the suffix, so it
    // does not clash with an existing file.
    if (name.isEmpty())
        name = u"%1_%2_%3"_s.arg(rec.certId).arg(rec.caseId).arg(QUuid::createUuid().toString(QUuid::WithoutBraces)) +
               suffix;
    return QDir(folder).filePath(name);
}

// Writes the key, the certificate and, when asked, the public key. One failure does not stop the
// others, and the result is true when all of them were written.
bool BatchP12Run::SaveSeparateFiles(Record& rec, const QString& folder)
{
    const BatchP12Settings& s = m_settings;
    Line(kLineInProgress, GetResString(IDS_BATCH_FILES_SAVING), false, true);
    // The bytes of one file, or the OpenSSL error code.
    const auto encode = [](auto write, QByteArray& out) -> unsigned long {
        BIO* bio = BIO_new(BIO_s_mem());
        if (!bio || write(bio) != 1) {
            BIO_free(bio);
            // A failure must not return 0, which means success here; when OpenSSL has queued no
            // error, 1 stands in for its code.
            const unsigned long e = ERR_get_error();
            return e ? e : 1ul;
        }
        char* data = nullptr;
        // The pointer leads into memory owned by the BIO. The bytes are copied out and then wiped
        // in place, since they may be the private key; both must happen before BIO_free.
        const long n = BIO_get_mem_data(bio, &data);
        out = QByteArray(data, static_cast<qsizetype>(n));
        OPENSSL_cleanse(data, static_cast<size_t>(n));
        BIO_free(bio);
        return 0;
    };
    // Encodes the whole file in memory first, so an encoding failure, reported as EINVAL, creates
    // no file. A path outside the folder gives EACCES.
    const auto save = [&](const QString& pattern, const QString& suffix, uint32_t done, uint32_t failed, auto write) {
        const QString path = FilePath(rec, folder, pattern, rec.number, suffix);
        Secret bytes;
        unsigned long code = encode(write, bytes.bytes);
        int error =
            code ? EINVAL : (CDlgPersInfoFrame::IsInside(folder, path) ? WriteOwnerOnly(path, bytes.bytes) : EACCES);
        if (error == 0) {
            Line(kLineSucceeded, FormatRes(done, path), false, true);
            return true;
        }
        Line(kLineFailed, FormatRes(failed, path, static_cast<uint32_t>(code), error), false, true);
        Line(kLineFailed, QString::fromLocal8Bit(strerror(error)), false, false);
        return false;
    };
    EVP_PKEY* key = rec.key.get();
    X509* cert = rec.cert.get();
    // The null cipher writes the private key without a passphrase. That is why the bytes are held
    // in a Secret and the file is written by WriteOwnerOnly.
    bool ok = save(s.keyFileName, u".key"_s, IDS_BATCH_KEY_SAVED, IDS_BATCH_KEY_NOT_SAVED, [key](BIO* b) {
        return PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    // The call stands before the && so that it runs even when ok is already false; the other way
    // round, a failed key file would skip the certificate.
    ok = save(s.certFileName, u".crt"_s, IDS_BATCH_CERT_SAVED, IDS_BATCH_CERT_NOT_SAVED,
              [cert, der = s.certFormat == 1](BIO* b) {
                  return der ? i2d_X509_bio(b, cert) : PEM_write_bio_X509(b, cert);
              }) &&
         ok;
    if (s.writePublicKey)
        ok = save(s.publicKeyFileName, u".pub"_s, IDS_BATCH_PUBKEY_SAVED, IDS_BATCH_PUBKEY_NOT_SAVED,
                  [key](BIO* b) { return PEM_write_bio_PUBKEY(b, key); }) &&
             ok;
    // A trusted file that cannot be copied is reported in its line but does not make the record
    // fail.
    if (s.copyTrustedFiles)
        CopyTrustedFiles(folder);
    return ok;
}

// Names and paths are parallel lists walked by the path's index; value(i) gives an empty name when
// the name list is shorter. A file that fails is reported and the next one is tried.
void BatchP12Run::CopyTrustedFiles(const QString& folder)
{
    const BatchP12Settings& s = m_settings;
    for (qsizetype i = 0; i < s.trustedPaths.size(); ++i) {
        const QString& from = s.trustedPaths[i];
        Line(kLineInProgress, FormatRes(IDS_BATCH_TRUSTED_ADDING, s.trustedNames.value(i), from), false, true);
        const QString name = QFileInfo(from).fileName();
        if (name.isEmpty()) {
            Line(kLineFailed, GetResString(IDS_BATCH_FILE_NAME_ERROR), false, true);
            continue;
        }
        // QFile::copy does not overwrite, so an old file has to be removed first. The source is
        // looked for before that, so a missing one does not cost the copy already there.
        const QString to = QDir(folder).filePath(name);
        // An existing file of that name is replaced.
        const bool copied = CDlgPersInfoFrame::IsInside(folder, to) && QFileInfo::exists(from)
                            && (!QFileInfo::exists(to) || QFile::remove(to)) && QFile::copy(from, to);
        Line(copied ? kLineSucceeded : kLineFailed,
             FormatRes(copied ? IDS_BATCH_TRUSTED_COPIED : IDS_BATCH_TRUSTED_NOT_COPIED, to), false, true);
    }
}

ChainPtr BatchP12Run::TrustedChain()
{
    return ReadTrustedChain(m_settings.trustedNames, m_settings.trustedPaths,
                            [this](int state, const QString& name, const QString& path) {
                                // The state is the index: 1 unreadable, 2 added. Entry 0 is a
                                // filler that makes the two line up, and state 3, the
                                // announcement, is handled apart because its text takes the name
                                // and path.
                                const uint32_t texts[] = {0, IDS_BATCH_TRUSTED_UNREADABLE, IDS_BATCH_TRUSTED_ADDED};
                                Line(state, state == 3 ? FormatRes(IDS_BATCH_TRUSTED_ADDING, name, path)
                                                       : GetResString(texts[state]),
                                     false, true);
                            });
}

// Returns true just when the print call succeeded. Save treats false as a lost file if the
// password was generated, since it is shown nowhere else.
bool BatchP12Run::PrintEnvelope(Record& rec)
{
    const BatchP12Settings& s = m_settings;
    const QString name = QFileInfo(s.envelopeTemplate).fileName();
    Line(kLineInProgress, GetResString(IDS_BATCH_ENVELOPE_TEMPLATE), false, true);
    Line(kLineInProgress, FormatRes(IDS_BATCH_ENVELOPE_PRINT, name), false, true);
    Line(kLineInProgress, FormatRes(IDS_BATCH_DOC_TEMPLATE, name), false, true);
    QString why;
    const std::optional<QByteArray> templ =
        ReadPrintTemplate(s.envelopeTemplate, FormatRes(IDS_BATCH_TEMPLATE_UNREADABLE, s.envelopeTemplate), why);
    if (!templ) {
        Line(kLineFailed, why, false, true);
        return false;
    }
    // Holds the finished envelope, password included, as the bytes to print. The block below ends
    // the life of the working strings before the printing starts.
    Secret text;
    {
        QString filled = QString::fromUtf8(*templ);
        CStrReplacer tags;
        tags.Add(u"$(PIN)"_s, QString::fromUtf8(rec.password.bytes));
        tags.Replace(filled);
        // The tag store keeps its reading position, so it is set back to the first tag before the
        // walk.
        rec.requestTags.ResetIterator();
        while (const CSmartTag::Tag* tag = rec.requestTags.GetNextTag())
            filled.replace(tag->name, tag->value);
        rec.names.Replace(filled);
        text.bytes = filled.toUtf8();
        // The working string also contains the password. It is cleared once its UTF-8 copy exists,
        // at two bytes for each UTF-16 unit.
        OPENSSL_cleanse(filled.data(), static_cast<size_t>(filled.size()) * 2);
    }
    Line(kLineInProgress, FormatRes(IDS_BATCH_PRINTING, s.printProgram), false, true);
    QString failure;
    if (PrintPrivately({s.printProgram, s.printerName, s.printArguments, s.envelopeFolder}, text.bytes, &failure))
        return true;
    Line(kLineFailed, failure, false, true);
    Line(kLineFailed, GetResString(IDS_KEYCERT_ENVELOPE_NOT_PRINTED), false, true);
    return false;
}

// Prints the label and the documentation through the run context that the single runs use. The
// context lives as long as the whole run, so this record's values are put in before printing and
// taken out after it.
void BatchP12Run::PrintDocuments(const Record& rec)
{
    if (!m_settings.label.asked && !m_settings.documentation.asked)
        return;
    // The printing reports through a run context: its lines become the run's,
    // in the batch run's own texts and without the empty line before each document.
    LineReport lines([this](int state, const QString& text, bool withTime) {
        if (!text.isEmpty())
            Line(state, text, false, withTime);
    });
    m_stamps.texts = &kBatchRunTexts;
    m_stamps.SetDoc(&m_doc);
    m_stamps.SetReport(&lines);
    NameTags(rec, m_stamps.nameTags);
    m_stamps.subscriberTags = rec.subscriberTags;
    CStrReplacer tags;
    // The common tags come first, then those of the request. The password is in neither, so a
    // document cannot show it by a tag.
    AddRunTags(tags, m_stamps, &m_builder);
    rec.requestTags.ExportTo(tags);
    // Each record's documents are kept once, as the record's subscriber's.
    m_stamps.clientId = rec.subscriberId;
    DocumentRecord label, documentation;
    PrintDocument(m_settings.label, m_stamps, tags, &label);
    PrintDocument(m_settings.documentation, m_stamps, tags, &documentation);
    // The report object is local to this call; the context must not keep a pointer to it after the
    // return.
    m_stamps.SetReport(nullptr);
    m_stamps.nameTags.RemoveAll();
    m_stamps.subscriberTags.clear();
}

// Adds one line to the report file for a certificate that was saved; without a report file it does
// nothing. The session's tags go in first, then the record's numbers and name.
void BatchP12Run::AppendReportLine(Record& rec)
{
    if (m_settings.reportFile.isEmpty())
        return;
    CSmartTag tags;
    tags.SetRtfEscape(false);
    m_doc.SetSmartTags(tags);
    tags.SetTag(u"$(CertID)"_s, QString::number(rec.certId));
    tags.SetTag(u"$(CaseID)"_s, QString::number(rec.caseId));
    tags.SetTag(u"$(ClientID)"_s, QString::number(rec.subscriberId));
    tags.SetTag(u"$(ClientDisplayName)"_s, rec.subscriberName);
    // No secret reaches the report: the password tag reads empty.
    tags.SetTag(u"$(PIN)"_s, QString());
    // AppendReport fills in the format it is given, so it gets a copy; otherwise the next record
    // would find this one's values in place of the tags. The last argument, false, chooses
    // Windows-1250.
    QString format = m_settings.repFormat;
    m_input.AppendReport(m_settings.reportFile, &tags, &rec.requestTags, format, false);
}

} // namespace issuance
