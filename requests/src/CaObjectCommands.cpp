// The ordinary commands of the CA certificate, KA certificate and CA lists:
// show and export of the certificates, activation and disabling, the import
// of a KA certificate for the session's space and the CA's information.
#include "requests/Commands.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/FileHelpers.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/CertViewer.h"
#include "session/RovDoc.h"
#include "shell/ListInfo.h"

#include "kyp/formats.h"
#include "kyp/x509.h"

#include <QByteArray>
#include <QFile>

#include <optional>

namespace requests {

namespace {

using lists::ListCommandContext;

// Each id here is bound to its handler in RegisterCaObjectCommands; the status commands carry
// their ids in kStatusChanges instead.
constexpr int kShowCaCert = 1117, kExportCaCert = 1118, kShowKaCert = 1181, kExportKaCert = 1182;
constexpr int kImportKaCert = 1183, kShowCa = 1450;
constexpr int kCaActive = 33, kCaDisabled = 34, kCertActive = 35, kCertDisabled = 36;

// Calls that take only the object, in the shape of a status change.
int SetActiveCaCert(brixapi_t* api, uint32_t user, uint32_t session, int id, int)
{
    // The unnamed last int fills the status slot of the shared call shape; this call has no
    // parameter for it, so the value in the table row has no effect on the request.
    return brix_SetActiveCaCert(api, user, session, id);
}
int SetActiveKaCert(brixapi_t* api, uint32_t user, uint32_t session, int id, int)
{
    return brix_SetActiveKaCert(api, user, session, id);
}
int DisableKaCert(brixapi_t* api, uint32_t user, uint32_t session, int id, int)
{
    return brix_DisableKaCert(api, user, session, id);
}

// The registered handlers keep references to these rows, so the table must keep its static
// lifetime. A new row is registered by the loop in RegisterCaObjectCommands without further code.
// The 0 stands where the CA rows name a success text.
const lists::StatusChange kStatusChanges[] = {
    {1444, brix_ChangeCaStatus, kCaActive, IDS_CA_ACTIVATED, IDS_CA_NOT_ACTIVATED},
    {1445, brix_ChangeCaStatus, kCaDisabled, IDS_CA_DISABLED, IDS_CA_NOT_DISABLED},
    {1120, SetActiveCaCert, kCertActive, 0, IDS_STATUS_NOT_CHANGED},
    {1180, SetActiveKaCert, kCertActive, 0, IDS_STATUS_NOT_CHANGED},
    // Disabled, it is offered for activation again.
    {1184, DisableKaCert, kCertDisabled, 0, IDS_STATUS_NOT_CHANGED},
};

// GetSelectedId comes first and its result decides whether m_nSelId is read at all; without a
// selection the callers do nothing.
std::optional<int> Selected(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return std::nullopt;
    return ctx.commands.State().m_nSelId;
}

// The certificate of a file, DER or PEM, as DER; empty when it is none.
QByteArray CertificateDer(const QString& path)
{
    // Starts as null because the free at the end is reached even when no certificate could be
    // opened.
    x509cert_t* cert = nullptr;
    QByteArray der;
    if (x509cert_new_file(&cert, KYP_FORMAT_ANY, QFile::encodeName(path).constData()) == 0) {
        uint32_t length = 0;
        // The call without a buffer only asks for the size. Its result is judged by length, which
        // starts at 0 and, if still 0, ends in an empty array.
        x509cert_write_mem(cert, KYP_FORMAT_DER, nullptr, &length);
        der.resize(static_cast<qsizetype>(length));
        if (length == 0
            || x509cert_write_mem(cert, KYP_FORMAT_DER, reinterpret_cast<unsigned char*>(der.data()), &length) != 0)
            der.clear();
    }
    // Runs on both paths; der holds its own bytes and does not depend on the certificate.
    x509cert_free(&cert);
    return der;
}

// Picks a file, turns it into DER and creates the KA certificate in the session's space. Each
// failure has its own message; an empty path ends the command silently.
void ImportKaCert(ListCommandContext& ctx)
{
    int filter = 1;
    const QString path = ShowFileDialog(true, GetResString(IDS_KA_CERT_OPEN_TITLE), GetResString(IDS_CERT_SAVE_FILTERS),
                                        GetResString(IDS_CERT_SAVE_PATTERNS), QString(), filter, &ctx.view);
    if (path.isEmpty())
        return;
    // Converted before the session is used, so an unreadable file never reaches the remote call.
    const QByteArray der = CertificateDer(path);
    if (der.isEmpty()) {
        AfxMessageBox(IDS_KA_CERT_UNREADABLE, MB_OK | MB_ICONERROR);
        return;
    }
    const BrixHandles h = ctx.doc.GetHandles();
    const int vspace = ctx.doc.GetVSpaceID();
    // Filled by the call and shown to the user together with the space.
    int id = 0;
    if (brix_CreateKaCert(h.connection, h.userContext, h.sessionContext, vspace, der.constData(),
                          static_cast<int>(der.size()), &id)
        != 0) {
        AfxMessageBox(IDS_KA_CERT_NOT_CREATED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(IDS_KA_CERT_CREATED, id, vspace), MB_OK | MB_ICONINFORMATION);
}

// The command on the selected object.
template <bool (*Run)(int, IBrixDocument&)>
void OnSelected(ListCommandContext& ctx)
{
    // Nothing runs without a selection. The bool from Run is dropped, so this wrapper reports no
    // outcome of its own.
    if (const auto id = Selected(ctx))
        Run(*id, ctx.doc);
}

void ShowCa(ListCommandContext& ctx)
{
    if (const auto id = Selected(ctx)) {
        shell::CListInfo dlg(shell::InfoKind::Ca, *id, &ctx.doc, &ctx.view);
        dlg.DoModal();
    }
}

}  // namespace

// Must run before the lists can dispatch these commands.
void RegisterCaObjectCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(kShowCaCert, OnSelected<ShowCaCertificate>);
    RegisterListCommandHandler(kExportCaCert, OnSelected<SaveCaCertificateAs>);
    RegisterListCommandHandler(kShowKaCert, OnSelected<ShowKaCertificate>);
    RegisterListCommandHandler(kExportKaCert, OnSelected<SaveKaCertificateAs>);
    RegisterListCommandHandler(kImportKaCert, ImportKaCert);
    RegisterListCommandHandler(kShowCa, ShowCa);
    // The loop variable is a reference, so the lambda captures the table row itself. Iterating by
    // value would leave each handler with a dangling reference once its pass ends.
    for (const lists::StatusChange& change : kStatusChanges)
        RegisterListCommandHandler(change.command,
                                   [&change](ListCommandContext& ctx) { lists::RunStatusChange(ctx, change); });
}

}  // namespace requests
