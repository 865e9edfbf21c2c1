#include "session/CertViewer.h"

#include "session/SessionOptions.h"

#include "core/Format.h"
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

constexpr int kX509 = 1;
constexpr int kCvc = 2;

// Whose certificate: a subscriber's, a token edition's or an operator account's.
enum class Source { Cert, Edition, Account };

// The server writes the certificate into the file; its kind in *kind when asked.
int Export(IBrixDocument& doc, int id, Source source, const QString& path, int* kind)
{
    const BrixHandles h = BrixSource(doc).Get();
    const QByteArray name = QFile::encodeName(path);
    if (source != Source::Cert) {
        if (kind)
            *kind = kX509;
        return source == Source::Edition
            ? brix_TokenEditionCertExport(h.connection, h.userContext, h.sessionContext, id, name.constData())
            : brix_AccountCertExport(h.connection, h.userContext, h.sessionContext, id, name.constData());
    }
    int format = 0;
    const int rc = brix_CertExport(h.connection, h.userContext, h.sessionContext, id, &format, name.constData());
    if (kind)
        *kind = format;
    return rc;
}

// failureText 0: a failed export says nothing more than the remote layer.
bool Show(int id, IBrixDocument& doc, Source source, uint32_t failureText)
{
    // Owned by the application: removed at the end of the program, not
    // while a viewer that was started on it may still be opening it.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tarnel-cert-XXXXXX.crt")));
    if (!file->open())
        return false;
    file->close();
    int kind = 0;
    if (Export(doc, id, source, file->fileName(), &kind) != 0) {
        if (failureText)
            AfxMessageBox(GetResString(failureText), MB_OK | MB_ICONERROR);
        return false;
    }
    const CRovOption& o = SessionOptions();
    const bool known = kind == kX509 || kind == kCvc;
    if (!o.GetDefCertPreview() || known) {
        if (auto c = CertViewerCommand(file->fileName(), o.GetDefCertPreview(), o.GetPathCertPreview()))
            gui::StartProgram(c->program, c->args);
    }
    file->setParent(QCoreApplication::instance());
    file.release();
    return true;
}

bool Save(int id, IBrixDocument& doc, Source source)
{
    const bool edition = source == Source::Edition, account = source == Source::Account;
    int format = kX509;
    if (source == Source::Cert) {
        const BrixHandles h = BrixSource(doc).Get();
        if (brix_GetCertProfileFormat(h.connection, h.userContext, h.sessionContext, id, &format) != 0) {
            AfxMessageBox(GetResString(IDS_CERT_NOT_FETCHED), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    const uint32_t failure = edition ? IDS_EDITION_CERT_NOT_FETCHED : IDS_CERT_NOT_FETCHED;
    const uint32_t title = edition ? IDS_EDITION_CERT_SAVE_TITLE : account ? IDS_ACCOUNT_CERT_SAVE_TITLE : IDS_CERT_SAVE_TITLE;
    const bool cvc = format == kCvc;
    int filter = 1;
    const QString path = ShowFileDialog(
        false, GetResString(title),
        GetResString(cvc ? IDS_CVC_SAVE_FILTERS : IDS_CERT_SAVE_FILTERS),
        GetResString(cvc ? IDS_CVC_SAVE_PATTERNS : IDS_CERT_SAVE_PATTERNS),
        edition ? QString() : (account ? QStringLiteral("account_cert_%1") : QStringLiteral("cert_%1")).arg(id), filter);
    if (path.isEmpty())
        return false;
    // Written beside the chosen file and put in its place only when whole.
    QTemporaryFile part(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".tarnel-XXXXXX")));
    if (!part.open()) {
        AfxMessageBox(GetResString(failure), MB_OK | MB_ICONERROR);
        return false;
    }
    part.close();
    if (Export(doc, id, source, part.fileName(), nullptr) != 0) {
        AfxMessageBox(GetResString(failure), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!cvc && (filter == 1 || filter == 2)) {
        const QByteArray name = QFile::encodeName(part.fileName());
        x509cert_t* cert = nullptr;
        const bool pem = x509cert_new_file(&cert, KYP_FORMAT_ANY, name.constData()) == 0 &&
                         x509cert_write_file(cert, KYP_FORMAT_PEM, name.constData()) == 0;
        x509cert_free(&cert);
        if (!pem) {
            AfxMessageBox(GetResString(account ? failure : IDS_EDITION_CERT_NOT_FETCHED), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    // One step that replaces a file already there: the chosen file is never
    // gone without the new one in its place.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part.fileName()).toStdString(), QFile::encodeName(path).toStdString(),
                            error);
    if (error) {
        AfxMessageBox(FormatRes(IDS_FILE_NOT_WRITTEN, path, QString::fromStdString(error.message())),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    part.setAutoRemove(false);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const uint32_t saved = edition ? IDS_EDITION_CERT_SAVED : account ? IDS_ACCOUNT_CERT_SAVED : IDS_CERT_SAVED;
    AfxMessageBox(FormatRes(saved, id, path), MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace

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

bool StartCertViewer(const QString& file)
{
    const CRovOption& o = SessionOptions();
    const std::optional<ViewerCommand> c = CertViewerCommand(file, o.GetDefCertPreview(), o.GetPathCertPreview());
    return c && gui::StartProgram(c->program, c->args);
}

bool ShowCertificate(int certId, IBrixDocument& doc)
{
    return Show(certId, doc, Source::Cert, IDS_CERT_NOT_FETCHED);
}

bool ShowEditionCertificate(int editionId, IBrixDocument& doc)
{
    return Show(editionId, doc, Source::Edition, IDS_EDITION_CERT_NOT_FETCHED);
}

bool SaveCertificateAs(int certId, IBrixDocument& doc)
{
    return Save(certId, doc, Source::Cert);
}

bool SaveEditionCertificateAs(int editionId, IBrixDocument& doc)
{
    return Save(editionId, doc, Source::Edition);
}

bool ShowAccountCertificate(int accountId, IBrixDocument& doc)
{
    return Show(accountId, doc, Source::Account, 0);
}

bool SaveAccountCertificateAs(int accountId, IBrixDocument& doc)
{
    return Save(accountId, doc, Source::Account);
}
