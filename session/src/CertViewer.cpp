/*
 * Shows a certificate in a viewer program, saves it to a file the operator chooses, or loads it
 * into memory. The public functions for showing and saving only name a source; Show and Save take
 * the messages for it from TextsOf and the certificate itself from Export. Export writes to a
 * path, so its callers first create a temporary file, close it and pass its name on. Show leaves
 * that file to the viewer, while Save converts it where needed and renames it to the chosen path.
 * CertViewerCommand turns the session options into the command to start.
 */
#include "session/CertViewer.h"

#include "session/SessionOptions.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/FileHelpers.h"
#include "gui/Seams.h"
#include "kyp/formats.h"
#include "kyp/x509.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// Format codes as the remote layer reports them. Any other value is an unknown kind: Show gives it
// only to a configured viewer, and Save treats it like X.509.
constexpr int kX509 = 1;
constexpr int kCvc = 2;
// How long a viewer has to fail (it hands the file on, or says why not).
constexpr int kViewerWait = 2000;

// Whose certificate: a subscriber's, a token edition's, an operator account's,
// a CA's or a KA service's.
enum class Source { Cert, Edition, Account, CaCert, KaCert };

// What the commands of a source say and offer.
struct SourceTexts {
    uint32_t notFetched; // the export failed (0: the remote layer said it)
    uint32_t title, saved;
    const char16_t* defaultName; // with the id; null: none
    uint32_t noViewer;           // no viewer configured (0: nothing said)
    uint32_t viewerFailed;       // the viewer could not show it
};

// Account has no text for a failed export, so Show stays silent there and Save falls back to
// IDS_CERT_NOT_FETCHED. Only the CA and KA sources say something when no viewer is configured.
SourceTexts TextsOf(Source source)
{
    switch (source) {
    case Source::Cert:
        return {IDS_CERT_NOT_FETCHED, IDS_CERT_SAVE_TITLE, IDS_CERT_SAVED, u"cert_%1", 0,
                IDS_NO_PROGRAM_SHOWS_CERT_EXPORT};
    case Source::Edition:
        return {IDS_EDITION_CERT_NOT_FETCHED, IDS_EDITION_CERT_SAVE_TITLE, IDS_EDITION_CERT_SAVED, nullptr, 0,
                IDS_NO_PROGRAM_SHOWS_CERT};
    case Source::Account:
        return {0, IDS_ACCOUNT_CERT_SAVE_TITLE, IDS_ACCOUNT_CERT_SAVED, u"account_cert_%1", 0, IDS_NO_PROGRAM_SHOWS_CERT};
    case Source::CaCert:
        return {IDS_CERT_NOT_FETCHED, IDS_CA_CERT_SAVE_TITLE, IDS_CA_CERT_SAVED, u"cacert_%1", IDS_NO_CERT_VIEWER,
                IDS_NO_PROGRAM_SHOWS_CERT_EXPORT};
    case Source::KaCert:
        return {IDS_KA_CERT_EXPORT_FAILED, IDS_KA_CERT_SAVE_TITLE, IDS_KA_CERT_SAVED, u"kacert_%1", IDS_NO_CERT_VIEWER,
                IDS_NO_PROGRAM_SHOWS_CERT_EXPORT};
    }
    return {};
}

// The server writes the certificate into the file; its kind in *kind when asked.
int Export(IBrixDocument& doc, int id, Source source, const QString& path, int* kind)
{
    const BrixHandles h = BrixSource(doc).Get();
    const QByteArray name = QFile::encodeName(path);
    // These exports report no format, so the kind is set to X.509 before the call, even if the
    // call then fails.
    if (source != Source::Cert && source != Source::CaCert) {
        if (kind)
            *kind = kX509;
        switch (source) {
        case Source::Edition:
            return brix_TokenEditionCertExport(h.connection, h.userContext, h.sessionContext, id, name.constData());
        case Source::KaCert:
            return brix_KaCertExport(h.connection, h.userContext, h.sessionContext, id, name.constData());
        // Stands for Account: Cert and CaCert were excluded by the condition around this switch.
        default:
            return brix_AccountCertExport(h.connection, h.userContext, h.sessionContext, id, name.constData());
        }
    }
    int format = 0;
    const int rc = source == Source::CaCert
        ? brix_CaCertExport(h.connection, h.userContext, h.sessionContext, id, &format, name.constData())
        : brix_CertExport(h.connection, h.userContext, h.sessionContext, id, &format, name.constData());
    // Copied whatever the result is, so a caller has to check the return code before it trusts the
    // kind.
    if (kind)
        *kind = format;
    return rc;
}

// Returns true once the certificate was exported, even if no viewer was configured or the viewer
// failed. False means that the temporary file could not be opened or that the export failed.
bool Show(int id, IBrixDocument& doc, Source source)
{
    const SourceTexts texts = TextsOf(source);
    // Owned by the application: removed at the end of the program, not
    // while a viewer that was started on it may still be opening it.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tarnel-cert-XXXXXX.crt")));
    if (!file->open())
        return false;
    // The file and its name outlast the close, so the export can open it by name. Until the
    // release below, each return deletes it through the unique_ptr.
    file->close();
    int kind = 0;
    if (Export(doc, id, source, file->fileName(), &kind) != 0) {
        if (texts.notFetched)
            AfxMessageBox(GetResString(texts.notFetched), MB_OK | MB_ICONERROR);
        return false;
    }
    const CRovOption& o = SessionOptions();
    const bool known = kind == kX509 || kind == kCvc;
    // The default viewer gets only the two known kinds, a configured one gets any. With the
    // default viewer on and a kind of 3, nothing is started and no message appears.
    if (!o.GetDefCertPreview() || known) {
        if (auto c = CertViewerCommand(file->fileName(), o.GetDefCertPreview(), o.GetPathCertPreview()))
            gui::LaunchProgram(c->program, c->args, kViewerWait, GetResString(texts.viewerFailed));
        else if (texts.noViewer)
            AfxMessageBox(GetResString(texts.noViewer), MB_OK | MB_ICONERROR);
    }
    // The application object now deletes the QTemporaryFile, and with it the file on disk. Without
    // the release that follows, the unique_ptr would delete it as soon as this function returns.
    file->setParent(QCoreApplication::instance());
    file.release();
    return true;
}

// A cancelled dialog and a failure both return false, but only a failure shows a message.
bool Save(int id, IBrixDocument& doc, Source source)
{
    const SourceTexts texts = TextsOf(source);
    int format = kX509;
    // The format is needed before the export because it selects the dialog's filters. Sources not
    // asked here keep kX509, which is also what Export reports for them.
    if (source == Source::Cert || source == Source::CaCert) {
        const BrixHandles h = BrixSource(doc).Get();
        const int rc = source == Source::CaCert
            ? brix_GetCaCertProfileFormat(h.connection, h.userContext, h.sessionContext, id, &format)
            : brix_GetCertProfileFormat(h.connection, h.userContext, h.sessionContext, id, &format);
        if (rc != 0) {
            AfxMessageBox(GetResString(IDS_CERT_NOT_FETCHED), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    const uint32_t failure = texts.notFetched ? texts.notFetched : IDS_CERT_NOT_FETCHED;
    const bool cvc = format == kCvc;
    int filter = 1;
    const QString path = ShowFileDialog(
        false, GetResString(texts.title),
        GetResString(cvc ? IDS_CVC_SAVE_FILTERS : IDS_CERT_SAVE_FILTERS),
        GetResString(cvc ? IDS_CVC_SAVE_PATTERNS : IDS_CERT_SAVE_PATTERNS),
        texts.defaultName ? QString::fromUtf16(texts.defaultName).arg(id) : QString(), filter);
    if (path.isEmpty())
        return false;
    // Written beside the chosen file and put in its place only when whole.
    QTemporaryFile part(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".tarnel-XXXXXX")));
    if (!part.open()) {
        AfxMessageBox(GetResString(failure), MB_OK | MB_ICONERROR);
        return false;
    }
    // Closed so that the export, and the conversion after it, can write by name. Auto-removal
    // stays on until the rename has succeeded, so a failed step leaves no part file behind.
    part.close();
    if (Export(doc, id, source, part.fileName(), nullptr) != 0) {
        AfxMessageBox(GetResString(failure), MB_OK | MB_ICONERROR);
        return false;
    }
    // Filters 1 and 2 get PEM: the part file is read in whatever format it has and written back
    // over itself. With other filters, and for CVC, the exported bytes are kept as they are.
    if (!cvc && (filter == 1 || filter == 2)) {
        const QByteArray name = QFile::encodeName(part.fileName());
        x509cert_t* cert = nullptr;
        const bool pem = x509cert_new_file(&cert, KYP_FORMAT_ANY, name.constData()) == 0 &&
                         x509cert_write_file(cert, KYP_FORMAT_PEM, name.constData()) == 0;
        x509cert_free(&cert);
        if (!pem) {
            const bool edition = source == Source::Cert || source == Source::Edition;
            AfxMessageBox(GetResString(edition ? IDS_EDITION_CERT_NOT_FETCHED : failure), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    // One step that replaces a file already there: the chosen file is never
    // gone without the new one in its place.
    std::error_code error;
    // Both names lie in the same directory and so on one file system; a rename across file systems
    // would fail.
    std::filesystem::rename(QFile::encodeName(part.fileName()).toStdString(), QFile::encodeName(path).toStdString(),
                            error);
    if (error) {
        AfxMessageBox(FormatRes(IDS_FILE_NOT_WRITTEN, path, QString::fromStdString(error.message())),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    part.setAutoRemove(false);
    // QTemporaryFile creates its file for the owner alone and the rename keeps that mode, so group
    // and others are given read access here, mode 0644.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    AfxMessageBox(FormatRes(texts.saved, id, path), MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace

// The command is split before the path is inserted, so a path with spaces stays one argument. With
// "view --in=%f" and "/tmp/a b.crt" the program is view and its one argument is "--in=/tmp/a
// b.crt". The path goes only where %f stands in an argument; the program word is left alone. An
// empty command gives no value.
std::optional<ViewerCommand> CertViewerCommand(const QString& file, bool defaultViewer, const QString& configured)
{
    if (defaultViewer)
        return ViewerCommand{QStringLiteral("xdg-open"), {file}};
    QStringList words = QProcess::splitCommand(configured);
    if (words.isEmpty())
        return std::nullopt;
    ViewerCommand c{words.takeFirst(), {}};
    for (QString& w : words)
        c.args << w.replace(QLatin1String("%f"), file);
    return c;
}

// For a file that is already on disk. No message is shown here when no viewer is configured; the
// caller only gets false.
bool StartCertViewer(const QString& file)
{
    const CRovOption& o = SessionOptions();
    const std::optional<ViewerCommand> c = CertViewerCommand(file, o.GetDefCertPreview(), o.GetPathCertPreview());
    return c && gui::LaunchProgram(c->program, c->args, kViewerWait, GetResString(IDS_NO_PROGRAM_SHOWS_CERT));
}

bool ShowCertificate(int certId, IBrixDocument& doc)
{
    return Show(certId, doc, Source::Cert);
}

bool ShowEditionCertificate(int editionId, IBrixDocument& doc)
{
    return Show(editionId, doc, Source::Edition);
}

bool SaveCertificateAs(int certId, IBrixDocument& doc)
{
    return Save(certId, doc, Source::Cert);
}

// Accepts X.509 only, so a CVC certificate gives false like a failed export, and no message is
// shown here. The kind is tested only after Export returned 0. The temporary file is removed on
// return, after NewFile has run.
bool FetchCertificate(int certId, IBrixDocument& doc, Cx509cert& cert)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("tarnel-cert-XXXXXX.crt")));
    if (!file.open())
        return false;
    file.close();
    int kind = 0;
    return Export(doc, certId, Source::Cert, file.fileName(), &kind) == 0 && kind == kX509 &&
           cert.NewFile(QFile::encodeName(file.fileName()).constData());
}

bool SaveEditionCertificateAs(int editionId, IBrixDocument& doc)
{
    return Save(editionId, doc, Source::Edition);
}

bool ShowAccountCertificate(int accountId, IBrixDocument& doc)
{
    return Show(accountId, doc, Source::Account);
}

bool SaveAccountCertificateAs(int accountId, IBrixDocument& doc)
{
    return Save(accountId, doc, Source::Account);
}

bool ShowCaCertificate(int caCertId, IBrixDocument& doc)
{
    return Show(caCertId, doc, Source::CaCert);
}

bool SaveCaCertificateAs(int caCertId, IBrixDocument& doc)
{
    return Save(caCertId, doc, Source::CaCert);
}

bool ShowKaCertificate(int kaCertId, IBrixDocument& doc)
{
    return Show(kaCertId, doc, Source::KaCert);
}

bool SaveKaCertificateAs(int kaCertId, IBrixDocument& doc)
{
    return Save(kaCertId, doc, Source::KaCert);
}
