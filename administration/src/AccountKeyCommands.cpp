/*
 * Handles list command 1207: it puts a new key pair and certificate for the account selected in a
 * list on the card in the reader. The handler loads the account, shows the token dialog, loads the
 * account's virtual space and passes name values from both to PersonalizeAccountToken, which does
 * the work on the card. The token details entered in the dialog go to the server last, so an error
 * at that point concerns a card that already holds its certificate.
 */
#include "AccountKeyCommands.h"

#include "administration/AccountKeys.h"
#include "administration/DlgAccountToken.h"

#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

namespace administration {

namespace {

using lists::ListCommandContext;

// The selected account's card personalized again: the token in the reader
// described, the key pair and certificate made on it, and the token's
// values given to the server.
void PersonalizeAccountCard(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    const int32_t accountId = ctx.commands.State().m_nSelId;
    CUlvAccount account(ctx.doc);
    account.Load(accountId);
    if (account.GetResult() != 0) {
        AfxMessageBox(IDS_ACCOUNT_INFO_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    const int type = account.GetAccountTypeID();
    // Types 3 to 12 and 21 go on: 2 and 13 are refused, 12 and 21 pass.
    if (type < 3 || (type > 12 && type != 21)) {
        AfxMessageBox(IDS_ACCOUNT_TYPE_NOT_PERSONALIZED, MB_OK | MB_ICONERROR);
        return;
    }
    CDlgAccountToken dlg(&ctx.doc, &ctx.view);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // A reference into dlg, which has to outlive it; the utf16() pointers passed to the server
    // below point into the same strings.
    const CDlgAccountToken::DATA& data = dlg.Data();
    CUlvVspace space(ctx.doc);
    space.Load(account.GetVspaceId());
    if (space.GetResult() != 0) {
        AfxMessageBox(IDS_VSPACE_INFO_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    // Filled by position with five strings, so two swapped lines would still compile and put
    // values under the wrong subject attributes.
    const AccountSubjectValues values{QString::fromUtf16(account.GetName()),
                                      QString::fromUtf16(space.GetOrganizationalUnit()),
                                      QString::fromUtf16(space.GetOrganization()),
                                      QString::fromUtf16(space.GetCountry()),
                                      QString::fromUtf16(account.GetIdentifier())};
    AccountCert cert;
    // The work token is tested first, so its context is asked for only when there is one.
    if (!ctx.doc.GetWorkToken() || PersonalizeAccountToken(ctx.doc, ctx.doc.GetWorkTokenContext(), accountId, type,
                                                           values, data.m_bBtnClearToken != 0, cert) != 0) {
        AfxMessageBox(IDS_PERSONALIZATION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_CERT_ON_TOKEN, MB_OK | MB_ICONINFORMATION);
    const BrixHandles h = ctx.doc.GetHandles();
    const int rc = brix_ChangeAccountTokenInfo(h.connection, h.userContext, h.sessionContext, accountId,
                                               reinterpret_cast<const char16_t*>(data.m_strTokenManufacturer.utf16()),
                                               reinterpret_cast<const char16_t*>(data.m_strTokenInfo.utf16()),
                                               reinterpret_cast<const char16_t*>(data.m_strTokenSerial.utf16()),
                                               reinterpret_cast<const char16_t*>(data.m_strCardNumber.utf16()));
    if (rc != 0)
        AfxMessageBox(IDS_PERSONALIZED_TOKEN_INFO_NOT_SAVED, MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(IDS_PERSONALIZED_TOKEN_INFO_SAVED, MB_OK | MB_ICONINFORMATION);
}

} // namespace

void RegisterAccountKeyCommands()
{
    lists::RegisterListCommandHandler(1207, PersonalizeAccountCard);
}

} // namespace administration
