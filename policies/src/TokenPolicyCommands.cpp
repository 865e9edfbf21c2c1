/*
 * Connects the token policy commands of a list view to handlers that open dialogs, export files or
 * call the remote side. RegisterTokenPolicyCommands hands the handlers to the list framework,
 * which later runs them with a ListCommandContext carrying the document, the view and the
 * selection. Handlers for an existing policy work from the selected id and end quietly when there
 * is none. The document's object caches are shared between them: showing a policy reads through
 * the cache, while a status change or a visit to the layout dialog clears it, so that the next
 * read fetches current data.
 */
#include "policies/TokenPolicyCommands.h"

#include "policies/TokenPolicySheet.h"

#include "TokenPolicyUi.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/FileHelpers.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "session/TokenPolicy.h"
#include "shell/DocViewers.h"

#include <QApplication>
#include <QFile>

namespace policies {

namespace {

using lists::ListCommandContext;

using token_ui::WaitCursor;

// Ties the by-id record to the document's connection and makes Out public, so that ExportForms can
// read the template buffers after Load.
class PolicyTemplates : public remote::CUlvRecord<brixfn::GetTokenPolicyByID> {
public:
    explicit PolicyTemplates(IBrixDocument& doc) : CUlvRecord(BrixSource(doc)) {}
    using CUlvRecord::Out;
};

// Copies the buffer, so the result stays valid independently of the record it came from.
QByteArray Bytes(const CDynBuff& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize());
}

// m_nSelId is read only after GetSelectedId has succeeded; callers must test the optional before
// they use the id.
std::optional<int> Selected(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return std::nullopt;
    return ctx.commands.State().m_nSelId;
}

struct StatusChange {
    int command, status;
    uint32_t success, failure;
};
// One row drives one command: the status to send and the messages for success and failure. Another
// status command needs just a row here, since registration loops over the table.
constexpr StatusChange kStatusChanges[] = {
    {kTokenPolicyActivate, kTokenPolicyActive, IDS_TP_ACTIVATED, IDS_TP_NOT_ACTIVATED},
    {kTokenPolicyDisable, kTokenPolicyBlocked, IDS_TP_DISABLED, IDS_TP_NOT_DISABLED},
};

// The cached policies are dropped only when the change went through; after a failure they still
// match the remote state.
void ChangeStatus(ListCommandContext& ctx, const StatusChange& change)
{
    if (lists::RunStatusChange(ctx, {change.command, brix_ChangeTokenPolicyStatus, change.status, change.success,
                                     change.failure}))
        ObjectCaches(ctx.doc).tokenPolicy.Clear();
}

void Show(ListCommandContext& ctx)
{
    const auto id = Selected(ctx);
    if (!id)
        return;
    std::shared_ptr<const CTokenPolicy> policy;
    {
        // The inner scope ends the wait cursor before the modal dialog opens, and the shared
        // pointer keeps the policy alive beyond it.
        const WaitCursor wait;
        policy = ObjectCaches(ctx.doc).tokenPolicy.Get(ctx.doc, *id);
    }
    if (!policy)
        return;
    shell::CEditInfo dlg(GetResString(IDS_TP_INFO_TITLE), FormatRes(IDS_TP_INFO_HEADING, *id), policy->GetDescription(),
                         &ctx.view);
    dlg.DoModal();
}

// Every template is asked a file first; nothing is written when one is refused.
void ExportForms(ListCommandContext& ctx)
{
    const auto id = Selected(ctx);
    if (!id)
        return;
    // The templates are loaded straight from the remote side, not through the policy cache.
    PolicyTemplates record(ctx.doc);
    {
        const WaitCursor wait;
        record.Load(*id);
    }
    if (record.GetResult() != 0)
        return;
    // The %1 in a suggested name is replaced by the policy id, so policy 7 offers docTempl_7. The
    // array owns the bytes and must outlive the targets list, which only points into it.
    const struct {
        QByteArray bytes;
        const char* name;
        uint32_t filter;
        const char* pattern;
    } templates[] = {{Bytes(record.Out<"docTemplate">().buffer), "docTempl_%1", IDS_TP_RTF_FILTER, "*.rtf"},
                     {Bytes(record.Out<"labelTemplate">().buffer), "labTempl_%1", IDS_TP_RTF_FILTER, "*.rtf"},
                     {Bytes(record.Out<"pinEnvelopeTemplate">().buffer), "pinTempl_%1", IDS_TP_TXT_FILTER, "*.txt"}};
    std::vector<std::pair<QString, const QByteArray*>> targets;
    for (const auto& t : templates) {
        // A template the policy lacks is skipped without a question, so a policy with only a label
        // template shows one file dialog.
        if (t.bytes.isEmpty())
            continue;
        const QString path = ShowFileDialogRes(false, IDS_TP_CHOOSE_EXPORT, t.filter, QString::fromLatin1(t.pattern),
                                               QString::fromLatin1(t.name).arg(*id), 0, &ctx.view);
        if (path.isEmpty())
            return;
        targets.emplace_back(path, &t.bytes);
    }
    // Reached with no targets only if all three templates were empty, because a cancelled dialog
    // has already returned.
    if (targets.empty()) {
        AfxMessageBox(IDS_TP_EXPORT_NONE, MB_OK);
        return;
    }
    bool all = true;
    for (const auto& [path, bytes] : targets) {
        QFile file(path);
        // The old result comes last in the chain, so a failed file does not stop later ones from
        // being written. If the first of three fails, the other two are still tried and the
        // message reports a partial export. The flush brings out write errors that buffering would
        // hide until close.
        all = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(*bytes) == bytes->size() &&
              file.flush() && all;
    }
    AfxMessageBox(all ? IDS_TP_EXPORT_DONE : IDS_TP_EXPORT_PARTLY, MB_OK);
}

// The card graphics of one printer type, as filled-in layouts: replaces the
// entry of that type or adds one; nothing is sent when a file does not render
// or the policy's entries cannot be read.
void ChangeLayouts(ListCommandContext& ctx)
{
    const auto id = Selected(ctx);
    if (!id)
        return;
    CRovObjectCaches& caches = ObjectCaches(ctx.doc);
    CDlgNewTokenPolicyLayout dlg(&ctx.doc, &ctx.view);
    if (dlg.DoModal() == QDialog::Accepted) {
        const TokenLayoutConf layout = dlg.ToData();
        // An empty path yields an engaged result with empty buffers, so a side left blank does not
        // count as a rendering failure.
        const auto front = RenderLayoutFile(layout.front), back = RenderLayoutFile(layout.back);
        std::vector<int> ids;
        // A failed load must be remembered: it can leave no match below, which would otherwise
        // look like a printer type without an entry and lead to a duplicate.
        const bool loaded = caches.tokenPolicyLayout.LoadIds(ctx.doc, *id, ids);
        int entry = -1;
        // The first entry with the chosen printer type wins, and its id decides between changing
        // and adding; -1 means none was found.
        for (const int e : ids)
            if (const auto cached = caches.tokenPolicyLayout.Find(e); cached && cached->GetPrinterType() == layout.printerType) {
                entry = e;
                break;
            }
        const BrixHandles h = ctx.doc.GetHandles();
        if (entry < 0) {
            int added = 0;
            // Short-circuiting matters here: front and back are dereferenced only once both are
            // known to hold a value, and the remote call runs last.
            const bool ok = front && back && loaded &&
                            brix_AddTokenPolicyLayout(h.connection, h.userContext, h.sessionContext, *id,
                                                      layout.printerType, front->xml.constData(),
                                                      static_cast<int>(front->xml.size()), back->xml.constData(),
                                                      static_cast<int>(back->xml.size()), &added) == 0;
            AfxMessageBox(FormatRes(ok ? IDS_TP_LAYOUT_ADDED : IDS_TP_LAYOUT_NOT_ADDED, layout.printerName), MB_OK);
        } else {
            const bool ok = front && back &&
                            brix_ChangeTokenPolicyLayout(h.connection, h.userContext, h.sessionContext, entry, 1, 1,
                                                         front->xml.constData(),
                                                         static_cast<int>(front->xml.size()),
                                                         back->xml.constData(),
                                                         static_cast<int>(back->xml.size())) == 0;
            AfxMessageBox(FormatRes(ok ? IDS_TP_LAYOUT_CHANGED : IDS_TP_LAYOUT_NOT_CHANGED, layout.printerName), MB_OK);
        }
    }
    // Both caches are cleared after a cancelled dialog too, which costs no more than a reload.
    caches.tokenPolicyLayout.Clear();
    caches.tokenPolicy.Clear();
}

} // namespace

void RegisterTokenPolicyCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(kTokenPolicyNew, [](ListCommandContext& ctx) {
        CSheetNewTokenPol sheet(&ctx.doc, GetResString(IDS_TP_NEW_CAPTION), &ctx.view);
        if (sheet.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    });
    RegisterListCommandHandler(kTokenPolicyShow, Show);
    RegisterListCommandHandler(kTokenPolicyShowLayouts, [](ListCommandContext& ctx) {
        const auto id = Selected(ctx);
        if (!id)
            return;
        {
            // The policy is fetched first, under the wait cursor, and the dialog is not opened
            // when that fails.
            const WaitCursor wait;
            if (!ObjectCaches(ctx.doc).tokenPolicy.Get(ctx.doc, *id))
                return;
        }
        CDlgTokenPolicyShowLayouts dlg(&ctx.doc, *id, nullptr);
        dlg.DoModal();
    });
    RegisterListCommandHandler(kTokenPolicyModForms, [](ListCommandContext& ctx) {
        if (const auto id = Selected(ctx)) {
            CDlgTokenPolicyModForms dlg(*id, &ctx.doc, &ctx.view);
            dlg.DoModal();
        }
    });
    RegisterListCommandHandler(kTokenPolicyModOptions, [](ListCommandContext& ctx) {
        if (const auto id = Selected(ctx)) {
            CDlgTokenPolicyModOptions dlg(*id, &ctx.doc, &ctx.view);
            dlg.DoModal();
        }
    });
    RegisterListCommandHandler(kTokenPolicyExportForms, ExportForms);
    RegisterListCommandHandler(kTokenPolicyLayouts, ChangeLayouts);
    // Capturing the row by reference is sound because kStatusChanges has static storage and
    // outlives the loop and the handlers.
    for (const StatusChange& change : kStatusChanges)
        RegisterListCommandHandler(change.command, [&change](ListCommandContext& ctx) { ChangeStatus(ctx, change); });
}

} // namespace policies
