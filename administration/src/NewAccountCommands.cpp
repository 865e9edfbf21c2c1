/*
 * Binds numbered list commands to handlers that create accounts and fetch certificates for the
 * account selected in the list. RegisterNewAccountCommands has to run before the numbers do
 * anything; a handler then gets the list's context, with its document, view and selection. The
 * certificate handlers follow one pattern: find the account, turn down types that do not fit, do
 * the server or card work, and end in a message box. The creating handler leaves its work to
 * dialogs and refreshes the view once one of them is accepted.
 */
#include "NewAccountCommands.h"

#include "administration/AccountKeys.h"
#include "administration/DlgNewAccount.h"
#include "administration/DlgNewAccountExt.h"
#include "administration/NewAccountRun.h"

#include "AdminCalls.h"

#include "core/CaRequest.h"
#include "core/KypDask.h"
#include "core/KypP7.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "dask/dask.h"
#include "gui/FileHelpers.h"
#include "kyp/formats.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixStats.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "session/RovDict.h"

#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace administration {

int ExportAccountCert(CRovDoc& doc, int32_t id, const QString& path)
{
    // The encoded name stays in a local because constData() points into it and the call below
    // reads it through that pointer.
    const QByteArray name = QFile::encodeName(path);
    return Brix(doc, [&](auto... h) { return brix_AccountCertExport(h..., id, name.constData()); });
}

namespace {

using lists::ListCommandContext;

bool IsTerminal(int type)
{
    return type == 9 || type == 10;
}

// The selected account as the server keeps it; null after 31423.
std::unique_ptr<CUlvAccount> SelectedAccount(ListCommandContext& ctx, int32_t& id)
{
    // Null stands for no selection as well as for a failed load, and id is written only when
    // something is selected, so callers test the pointer before they use id.
    if (!ctx.commands.GetSelectedId())
        return nullptr;
    id = ctx.commands.State().m_nSelId;
    auto account = std::make_unique<CUlvAccount>(ctx.doc);
    account->Load(id);
    if (account->GetResult() != 0) {
        AfxMessageBox(IDS_ACCOUNT_INFO_FAILED, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    return account;
}

bool RefuseType(bool refused)
{
    // The condition comes back unchanged, so a caller can test, show the message and leave in a
    // single if.
    if (refused)
        AfxMessageBox(IDS_ACCOUNT_TYPE_NOT_PERSONALIZED, MB_OK | MB_ICONERROR);
    return refused;
}

// The new account's run; the classic dialog when it asks for that.
void NewAccount(ListCommandContext& ctx)
{
    CDlgNewAccountExt dlg(&ctx.doc, &ctx.view);
    const int result = dlg.DoModal();
    if (result == QDialog::Accepted) {
        ctx.view.RefreshAfterChange();
    } else if (result == CDlgNewAccountExt::kAdvanced) {
        CDlgNewAccount classic(&ctx.doc, &ctx.view);
        if (classic.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    }
}

// A certificate for the selected account from a PKCS#10 request file.
void CertFromRequest(ListCommandContext& ctx)
{
    int32_t id = 0;
    const auto account = SelectedAccount(ctx, id);
    if (!account)
        return;
    const int type = account->GetAccountTypeID();
    // Types 3 to 10 and 21 pass: 10 and 21 go on, while 2, 11 and 12 are refused before a file is
    // asked for.
    if (RefuseType(type < 3 || (type > 10 && type != 21)))
        return;
    int filter = 1;
    const QString path = ShowFileDialog(true, Res(IDS_CHOOSE_REQUEST_TITLE), Res(IDS_P10_FILE_FILTER),
                                        Res(IDS_P10_OPEN_PATTERNS), QString(), filter, &ctx.view);
    if (path.isEmpty())
        return;
    AccountCert cert;
    if (RequestAccountCertFromP10(ctx.doc, id, path, cert) != 0) {
        AfxMessageBox(IDS_P10_NOT_SENT, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_P10_CERT_CREATED, MB_OK | MB_ICONINFORMATION);
}

// The key identifier a token's key pair gets: SHA-1 of the public key bits.
QByteArray KeyIdentifier(const QByteArray& certDer)
{
    // d2i_X509 moves the pointer it is given past what it parsed, so it works on a local one and
    // certDer keeps its start.
    const auto* p = reinterpret_cast<const unsigned char*>(certDer.constData());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(certDer.size()));
    // The bit string belongs to the certificate and is not a copy, so it has to be hashed before
    // X509_free. A certificate that did not parse gives null here and an empty result at the end.
    const ASN1_BIT_STRING* bits = cert ? X509_get0_pubkey_bitstr(cert) : nullptr;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Only the content of the BIT STRING is hashed, without its tag, length and unused-bits byte.
    // SHA-1 gives 20 bytes.
    const bool ok = bits && EVP_Digest(bits->data, static_cast<size_t>(bits->length), md, &length, EVP_sha1(), nullptr);
    X509_free(cert);
    return ok ? QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(length)) : QByteArray();
}

// The selected account's certificate from the server onto the card in the
// personalization reader, beside the key it certifies.
void CertToCard(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    const int32_t id = ctx.commands.State().m_nSelId;
    const int type = ctx.doc.Caches().accountType.Get(ctx.doc, id);
    if (type <= 0) {
        AfxMessageBox(IDS_ACCOUNT_TYPE_NOT_RECOGNIZED, MB_OK | MB_ICONERROR);
        return;
    }
    // The directory and the exported file go when this object does, so the early returns below
    // need no clean-up of their own.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("account.cer"));
    if (!dir.isValid() || ExportAccountCert(ctx.doc, id, path) != 0)
        return;
    // The server's file, read within the bound like any certificate file.
    QByteArray der;
    const RegularFileResult read = ReadRegularFile(path, kMaxInputFileBytes, der);
    Cx509cert cert;
    // The order matters: the certificate is parsed only after the bounded read succeeded and gave
    // some bytes.
    if (read != RegularFileResult::Ok || der.isEmpty() || !cert.NewFile(QFile::encodeName(path).constData())) {
        AfxMessageBox(RegularFileMessage(read, path, GetResString(IDS_CERT_NOT_READ)), MB_OK | MB_ICONERROR);
        return;
    }
    if (AfxMessageBox(FormatRes(IDS_INSERT_CARD_FOR_CERT, ctx.doc.GetWorkReader(),
                                Res(IsTerminal(type) ? IDS_WORD_TERMINAL : IDS_WORD_ACCOUNT)),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Types 3 to 10 and 21 may go onto a card, with 9 and 10 taken as terminals. Type 11, for
    // example, is refused here before anything is written.
    if (RefuseType(!IsTerminal(type) && !((type >= 3 && type <= 8) || type == 21)))
        return;
    // Only beside the key the certificate is for: a certificate alone on
    // the card would leave its label pointing at no key.
    const QByteArray keyId = KeyIdentifier(der);
    // PutAccountCertOnToken is reached only with a work token and a computed identifier; if either
    // is lacking, the same message is shown as for a failed write.
    if (!ctx.doc.GetWorkToken() || keyId.isEmpty() ||
        PutAccountCertOnToken(ctx.doc.GetWorkTokenContext(), IsTerminal(type), keyId, cert) != 0) {
        AfxMessageBox(IDS_USER_CERT_NOT_WRITTEN, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_USER_CERT_ON_CARD, MB_OK | MB_ICONINFORMATION);
}

// A new software key pair of the selected account and its certificate in a
// PKCS#12 file.
void KeyAndCertToPkcs12(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    // MB_DEFBUTTON2 makes No the default answer, so a stray Enter does not start a new key pair.
    if (AfxMessageBox(IDS_P12_GENERATE_QUESTION, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    int32_t id = 0;
    const auto account = SelectedAccount(ctx, id);
    if (!account)
        return;
    const int type = account->GetAccountTypeID();
    // The range is 3 to 12 here, so unlike the request command this one takes 11 and 12 and
    // refuses 21.
    if (RefuseType(type < 3 || type > 12))
        return;
    const bool terminal = type >= 9;
    const QString name = QString::fromUtf16(account->GetName());
    const QString typeName = ctx.doc.Dictionaries().accountTypes.GetName(type);
    CAccountPkcs12File p12;
    // The file and its password are settled before any key or certificate is made, so cancelling
    // here leaves the server untouched. The proposed name is lower case with underscores for
    // blanks: id 42 with the type name "Key User" gives cert_42_key_user.
    if (!p12.Choose(&ctx.view, QStringLiteral("cert_%1_%2").arg(id).arg(typeName).replace(u' ', u'_').toLower()))
        return;
    AccountKeyPair pair;
    AccountCert cert;
    // The null token asks for a software key pair. The chain stops at the first failure, so Write
    // runs only when both the key and its certificate were added.
    if (!MakeAccountKeyAndCert(ctx.doc, nullptr, id, name, QString::fromUtf16(account->GetIdentifier()), terminal,
                               pair, cert) ||
        !p12.Add(pair.key, cert.cert, terminal) || !p12.Write()) {
        AfxMessageBox(IDS_P12_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_P12_DONE, MB_OK | MB_ICONINFORMATION);
}

} // namespace

void RegisterNewAccountCommands()
{
    using lists::RegisterListCommandHandler;
    // Only the administrators who make accounts.
    RegisterListCommandHandler(1200, [](ListCommandContext& ctx) {
        // An operator type with no offered account types gets an empty list, and the command then
        // ends without a message.
        if (!OfferedAccountTypes(ctx.doc.GetAccountType()).empty())
            NewAccount(ctx);
    });
    RegisterListCommandHandler(1201, NewAccount);
    RegisterListCommandHandler(1209, CertFromRequest);
    RegisterListCommandHandler(1210, CertToCard);
    RegisterListCommandHandler(1214, KeyAndCertToPkcs12);
}

} // namespace administration
