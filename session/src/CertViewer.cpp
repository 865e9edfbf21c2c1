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

// The server writes the certificate into the file; its kind in *kind when asked.
int Export(IBrixDocument& doc, int id, bool edition, const QString& path, int* kind)
{
    const BrixHandles h = BrixSource(doc).Get();
    const QByteArray name = QFile::encodeName(path);
    if (edition) {
        if (kind)
            *kind = kX509;
        return brix_TokenEditionCertExport(h.connection, h.userContext, h.sessionContext, id, name.constData());
    }
    int format = 0;
    const int rc = brix_CertExport(h.connection, h.userContext, h.sessionContext, id, &format, name.constData());
    if (kind)
        *kind = format;
    return rc;
}

bool Show(int id, IBrixDocument& doc, bool edition, uint32_t failureText)
{
    // Owned by the application: removed at the end of the program, not
    // while a viewer that was started on it may still be opening it.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tarnel-cert-XXXXXX.crt")));
    if (!file->open())
        return false;
    file->close();
    int kind = 0;
    if (Export(doc, id, edition, file->fileName(), &kind) != 0) {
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

bool Save(int id, IBrixDocument& doc, bool edition)
{
    int format = kX509;
    if (!edition) {
        const BrixHandles h = BrixSource(doc).Get();
        if (brix_GetCertProfileFormat(h.connection, h.userContext, h.sessionContext, id, &format) != 0) {
            AfxMessageBox(GetResString(IDS_CERT_NOT_FETCHED), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    const uint32_t failure = edition ? IDS_EDITION_CERT_NOT_FETCHED : IDS_CERT_NOT_FETCHED;
    const bool cvc = format == kCvc;
    int filter = 1;
    const QString path = ShowFileDialog(
        false, GetResString(edition ? IDS_EDITION_CERT_SAVE_TITLE : IDS_CERT_SAVE_TITLE),
        GetResString(cvc ? IDS_CVC_SAVE_FILTERS : IDS_CERT_SAVE_FILTERS),
        GetResString(cvc ? IDS_CVC_SAVE_PATTERNS : IDS_CERT_SAVE_PATTERNS),
        edition ? QString() : QStringLiteral("cert_%1").arg(id), filter);
    if (path.isEmpty())
        return false;
    // Written beside the chosen file and put in its place only when whole.
    QTemporaryFile part(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".tarnel-XXXXXX")));
    if (!part.open()) {
        AfxMessageBox(GetResString(failure), MB_OK | MB_ICONERROR);
        return false;
    }
    part.close();
    if (Export(doc, id, edition, part.fileName(), nullptr) != 0) {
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
            AfxMessageBox(GetResString(IDS_EDITION_CERT_NOT_FETCHED), MB_OK | MB_ICONERROR);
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
    AfxMessageBox(FormatRes(edition ? IDS_EDITION_CERT_SAVED : IDS_CERT_SAVED, id, path), MB_OK | MB_ICONINFORMATION);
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
    return Show(certId, doc, false, IDS_CERT_NOT_FETCHED);
}

bool ShowEditionCertificate(int editionId, IBrixDocument& doc)
{
    return Show(editionId, doc, true, IDS_EDITION_CERT_NOT_FETCHED);
}

bool SaveCertificateAs(int certId, IBrixDocument& doc)
{
    return Save(certId, doc, false);
}

bool SaveEditionCertificateAs(int editionId, IBrixDocument& doc)
{
    return Save(editionId, doc, true);
}
