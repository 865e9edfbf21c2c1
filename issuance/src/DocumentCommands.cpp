// The commands of the document and CRL lists: show and export a stored
// document, show and export a CRL, publish a CRL.
#include "issuance/Commands.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/FileHelpers.h"
#include "gui/Seams.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "requests/CaRequests.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "session/CertViewer.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "shell/DocViewers.h"

#include "kyp/formats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <memory>

namespace issuance {

namespace {

using lists::ListCommandContext;
using namespace Qt::Literals::StringLiterals;

enum : int { kDocumentShow = 1280, kDocumentExport = 1281, kCrlPublish = 1310, kCrlShow = 1311, kCrlExport = 1312 };
// Compared with the format that brix_DocExport hands back.
enum : int { kFormatRtf = 4, kFormatJpg = 6 };

// On false id keeps its old value; the handlers here then stop without a message.
bool Selected(ListCommandContext& ctx, int& id)
{
    if (!ctx.commands.GetSelectedId())
        return false;
    id = ctx.commands.State().m_nSelId;
    return true;
}

// A new empty file readable by this user alone, in the user's runtime folder
// (or the temporary one); it goes when the holder goes.
std::unique_ptr<QTemporaryFile> PrivateFile(const QString& suffix)
{
    // The location may be empty or name a folder that does not exist; both cases fall back to the
    // temporary folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    // Qt puts random characters in place of XXXXXX and keeps the suffix, so an outside program
    // still sees the extension.
    auto file = std::make_unique<QTemporaryFile>(QDir(dir).filePath(u"tarnel-XXXXXX"_s + suffix));
    if (!file->open())
        return nullptr;
    // Closing leaves the file on disk and its name set, so that the server library can write to it
    // by name.
    file->close();
    return file;
}

// A file handed to an outside viewer stays until the program ends, so the
// viewer can read it whenever it opens it.
void KeepForViewer(std::unique_ptr<QTemporaryFile> file)
{
    // The application object becomes the owner and deletes the file when it is itself destroyed.
    // The parent must be set before release gives up the first owner.
    file->setParent(QCoreApplication::instance());
    file.release();
}

int DocExport(CRovDoc& doc, int id, const QString& path, int& type, int& format)
{
    const BrixHandles h = doc.GetHandles();
    const QByteArray name = QFile::encodeName(path);
    return brix_DocExport(h.connection, h.userContext, h.sessionContext, id, &type, &format, name.constData());
}

// The document in a private file; nothing (after a message when the server
// did not hand it over) otherwise.
std::unique_ptr<QTemporaryFile> FetchDocument(ListCommandContext& ctx, int id, int& type, int& format)
{
    auto file = PrivateFile(u".doc"_s);
    // Without a private file the export is skipped and null is returned with no message. After a
    // failed export the file is deleted with its holder.
    if (file && DocExport(ctx.doc, id, file->fileName(), type, format) != 0) {
        AfxMessageBox(GetResString(IDS_DOC_FETCH_FAILED), MB_OK | MB_ICONERROR);
        return nullptr;
    }
    return file;
}

int CrlExport(CRovDoc& doc, int id, const QString& path)
{
    const BrixHandles h = doc.GetHandles();
    const QByteArray name = QFile::encodeName(path);
    return brix_CrlExport(h.connection, h.userContext, h.sessionContext, id, name.constData());
}

void ShowDocument(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    // State belongs to the selection made in Selected, so this test comes after it, and before
    // anything is fetched from the server.
    if (!ctx.commands.State().m_bShowable) {
        AfxMessageBox(FormatRes(IDS_DOC_SENSITIVE, id), MB_OK | MB_ICONERROR);
        return;
    }
    int type = 0, format = 0;
    auto file = FetchDocument(ctx, id, type, format);
    if (!file)
        return;
    const CRovOption& o = SessionOptions();
    // The format comes from the server's answer. One that is neither RTF nor JPG ends here without
    // a viewer or a message.
    if (format == kFormatRtf) {
        // ExecDialog runs while file is still in scope, so the built-in viewer needs no
        // KeepForViewer; the file goes when this function returns.
        if (o.GetDefRtfPreview()) {
            shell::CDocRtf viewer(id, type, format, file->fileName(), &ctx.doc.Dictionaries(), &ctx.view);
            gui::ExecDialog(viewer);
            return;
        }
        QStringList words = QProcess::splitCommand(o.GetPathRtfPreview());
        if (words.isEmpty())
            return;
        // The command is split before %f is filled in, so a path with spaces stays one argument:
        // "viewer -r %f" gives viewer, -r and the whole path.
        for (QString& w : words)
            w.replace(u"%f"_s, file->fileName());
        const QString program = words.takeFirst();
        // If the program did not start, file keeps its owner and is deleted on return.
        if (gui::StartProgram(program, words))
            KeepForViewer(std::move(file));
    } else if (format == kFormatJpg) {
        // The picture is shown from the private file, never from a fixed copy.
        shell::CDocJpg viewer(id, type, format, file->fileName(), &ctx.doc.Dictionaries(), &ctx.view);
        gui::ExecDialog(viewer);
    }
}

void ExportDocument(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    int type = 0, format = 0;
    auto file = FetchDocument(ctx, id, type, format);
    if (!file)
        return;
    // These values serve a format that is neither RTF nor JPG, which also gets no suggested name.
    // An RTF document with id 42 is suggested as doc_42.
    uint32_t filter = IDS_DOC_ANY_FILTER;
    QString patterns = u"*.rtf|*.jpg"_s, name;
    if (format == kFormatRtf) {
        filter = IDS_TP_RTF_FILTER;
        patterns = GetResString(IDS_PATTERN_RTF);
    } else if (format == kFormatJpg) {
        filter = IDS_DOC_JPG_FILTER;
        patterns = GetResString(IDS_PATTERN_JPG);
    }
    if (format == kFormatRtf || format == kFormatJpg)
        name = u"doc_%1"_s.arg(id);
    int index = 1;
    const QString path = ShowFileDialog(false, GetResString(IDS_TP_CHOOSE_EXPORT), GetResString(filter), patterns,
                                        name, index, &ctx.view);
    if (path.isEmpty())
        return;
    // QFile::copy does not overwrite, so an existing target has to go first. The document is
    // already fetched by now, so a server failure leaves the old target alone.
    QFile::remove(path);
    if (!QFile::copy(file->fileName(), path)) {
        AfxMessageBox(GetResString(IDS_DOC_FETCH_FAILED), MB_OK | MB_ICONERROR);
        QFile::remove(path);
        return;
    }
    AfxMessageBox(FormatRes(IDS_DOC_SAVED, id, path), MB_OK | MB_ICONINFORMATION);
}

void ShowCrl(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    auto file = PrivateFile(u".crl"_s);
    if (!file)
        return;
    if (CrlExport(ctx.doc, id, file->fileName()) != 0) {
        AfxMessageBox(GetResString(IDS_CRL_FETCH_FAILED), MB_OK | MB_ICONERROR);
        return;
    }
    const CRovOption& o = SessionOptions();
    // An empty result means there is no viewer to start; the fetched file is then deleted on
    // return.
    const std::optional<ViewerCommand> c = CertViewerCommand(file->fileName(), o.GetDefCrlPreview(), o.GetPathCrlPreview());
    if (!c) {
        AfxMessageBox(GetResString(IDS_CRL_NO_VIEWER), MB_OK | MB_ICONERROR);
        return;
    }
    if (gui::StartProgram(c->program, c->args))
        KeepForViewer(std::move(file));
}

void ExportCrl(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    // The dialog gives back the chosen filter entry in index, and the choice of encoding below
    // depends on it.
    int index = 1;
    const QString path = ShowFileDialog(false, GetResString(IDS_CRL_CHOOSE_EXPORT), GetResString(IDS_CRL_EXPORT_FILTER),
                                        GetResString(IDS_PATTERN_CRL), u"crl_%1"_s.arg(id), index, &ctx.view);
    if (path.isEmpty())
        return;
    // Each failure after the dialog ends the same way: no file stays at the target, and one
    // message is shown.
    const auto fail = [&] {
        QFile::remove(path);
        AfxMessageBox(GetResString(IDS_CRL_FETCH_FAILED), MB_OK | MB_ICONERROR);
    };
    if (CrlExport(ctx.doc, id, path) != 0)
        return fail();
    // Entry 3 keeps the file as the server call wrote it.
    if (index != 3) {
        // Entries 1 and 2 are written again as PEM.
        const QByteArray name = QFile::encodeName(path);
        Cx509crl crl;
        bool ok = false;
        // The file is read and rewritten under the same name. An exception from either step is
        // turned into the same failure as a false result.
        try {
            ok = crl.NewFile(name.constData()) && crl.WriteFile(name.constData(), KYP_FORMAT_PEM);
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok)
            return fail();
    }
    AfxMessageBox(FormatRes(IDS_CRL_SAVED, id, path), MB_OK | MB_ICONINFORMATION);
}

void PublishCrl(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    // The request carries the hash next to the id, so without one the command stops before any
    // exchange.
    const QString hash = ctx.doc.Caches().crlHash.Get(ctx.doc, id);
    if (hash.isEmpty()) {
        AfxMessageBox(GetResString(IDS_CRL_HASH_FAILED), MB_OK | MB_ICONERROR);
        return;
    }
    requests::Exchange ex;
    // hash8 must live through the call, because constData points into it.
    const QByteArray hash8 = hash.toLatin1();
    if (ReqCrlPublish_Send(ctx.doc, id, hash8.constData(), ex) != 0) {
        AfxMessageBox(GetResString(IDS_CRL_PUBLISH_REFUSED), MB_OK | MB_ICONERROR);
        return;
    }
    bool seen = false;
    QString error;
    // The reply is read through the ex that the sending filled. A failure is reported here only
    // while seen is false; with seen set the command ends without a message.
    if (ReqCrlPublish_Reply(ex, seen, error) != 0 && !seen)
        AfxMessageBox(GetResString(IDS_CRL_PUBLISH_NOT_VERIFIED), MB_OK | MB_ICONERROR);
}

} // namespace

// The handlers are local to this file and are reached through these registrations, so this must
// run before a list can carry out the commands.
void RegisterDocumentCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(kDocumentShow, ShowDocument);
    RegisterListCommandHandler(kDocumentExport, ExportDocument);
    RegisterListCommandHandler(kCrlShow, ShowCrl);
    RegisterListCommandHandler(kCrlExport, ExportCrl);
    RegisterListCommandHandler(kCrlPublish, PublishCrl);
}

} // namespace issuance
