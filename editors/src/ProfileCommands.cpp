/*
 * Carries out the list commands for certificate profiles, and the status and info commands of some
 * neighbouring lists. RegisterProfileCommands binds command numbers to handlers, which take the
 * selected id from the context, call the server through brix functions or records, and report the
 * outcome in a message box or dialog. Import goes furthest: ReadProfileFile checks a file and
 * fills a ProfileFile, a dialog lets the user confirm the details, and the profile is then created
 * on the server. A handler that needs a selection does nothing without one.
 */
#include "editors/ProfileCommands.h"

#include "WideText.h"

#include "editors/DlgImportX509.h"
#include "editors/PageX509New.h"
#include "editors/SheetNewX509.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/TextHelpers.h"
#include "core/Tools.h"
#include "gui/FileHelpers.h"
#include "gui/TreeInfo.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "shell/DocViewers.h"
#include "shell/ListInfo.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/X509Prof.h"

#include <QFile>

namespace editors {

namespace {

using lists::ListCommandContext;

// Command numbers under which RegisterProfileCommands binds the handlers; a handler runs only for
// the number it was registered with.
constexpr int kNewProfile = 1430, kEditProfile = 1431, kProfileFromTemplate = 1432;
constexpr int kShowProfile = 1438, kShowProfileXml = 1439, kImportProfile = 1436, kExportProfile = 1437;
constexpr int kShowCrlPolicy = 1136, kShowCertPolicy = 1146;

template <class F>
class Record : public remote::CUlvRecord<F> {
public:
    // Ties the record to the document's connection, so handlers need only an id to load from the
    // server.
    explicit Record(IBrixDocument& doc) : remote::CUlvRecord<F>(BrixSource(doc)) {}
    using remote::CUlvRecord<F>::Out;
};

// The selected row's object; nothing without a selected row.
std::optional<int> Selected(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return std::nullopt;
    return ctx.commands.State().m_nSelId;
}

// One row for each status command, with its command number, server function, status value and the
// messages for success and failure. The registration loop picks up a new row without further code.
// The handlers keep references to the rows, so the table must have static lifetime.
const lists::StatusChange kStatusChanges[] = {
    {1133, brix_ChangeCrlPolicyStatus, 43, IDS_CRL_POLICY_ACTIVATED, IDS_CRL_POLICY_NOT_ACTIVATED},
    {1134, brix_ChangeCrlPolicyStatus, 44, IDS_CRL_POLICY_DISABLED, IDS_CRL_POLICY_NOT_DISABLED},
    {1143, brix_ChangeCertPolicyStatus, 43, IDS_CERT_POLICY_ACTIVATED, IDS_CERT_POLICY_NOT_ACTIVATED},
    {1144, brix_ChangeCertPolicyStatus, 44, IDS_CERT_POLICY_DISABLED, IDS_CERT_POLICY_NOT_DISABLED},
    {1433, brix_ChangeX509ProfStatus, 23, IDS_PROFILE_ACTIVATED, IDS_PROFILE_NOT_ACTIVATED},
    {1434, brix_ChangeX509ProfStatus, 24, IDS_PROFILE_DISABLED, IDS_PROFILE_NOT_DISABLED},
    {1385, brix_ChangeNumberStatus, 131, IDS_NUMBER_ACTIVATED, IDS_NUMBER_NOT_ACTIVATED},
    {1386, brix_ChangeNumberStatus, 132, IDS_NUMBER_DISABLED, IDS_NUMBER_NOT_DISABLED},
};

// Shared by new, edit and template. A create with an existing id starts from that profile, and
// refresh reloads the list only after the sheet was accepted.
void RunSheet(ListCommandContext& ctx, int profileId, bool create, uint32_t title, bool refresh)
{
    CSheetNewX509 sheet(profileId, create, &ctx.doc, GetResString(title), &ctx.view);
    // An existing profile keeps its name; this has to be set before DoModal shows the sheet.
    if (!create)
        sheet.BasicPage()->SetNameReadOnly(true);
    if (sheet.DoModal() == QDialog::Accepted && refresh)
        ctx.view.RefreshAfterChange();
}

void EditProfile(ListCommandContext& ctx)
{
    const auto id = Selected(ctx);
    if (!id)
        return;
    // The record serves only as a test that the profile can still be read; the sheet gets the id,
    // not the data. A failed load ends the command without a message.
    Record<brixfn::GetX509ProfByID> check(ctx.doc);
    check.Load(*id);
    if (check.GetResult() != 0)
        return;
    RunSheet(ctx, *id, false, IDS_PROFILE_EDIT_TITLE, false);
}

void ShowProfile(ListCommandContext& ctx, bool asTree)
{
    const auto id = Selected(ctx);
    if (!id)
        return;
    CDynBuff xml;
    const BrixHandles h = ctx.doc.GetHandles();
    // The call stores its result through the buffer's own data pointer, so xml holds the text
    // until the function ends.
    if (brix_GetX509ProfXml(h.connection, h.userContext, h.sessionContext, *id,
                            reinterpret_cast<char16_t**>(xml.GetDataRef())) != 0) {
        AfxMessageBox(IDS_PROFILE_FETCH_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    QString text = ListTextView(xml).toString();
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    const QString title = GetResString(IDS_PROFILE_INFO_TITLE);
    const QString header = FormatRes(IDS_PROFILE_ID_LINE, *id);
    if (asTree) {
        CTreeInfo dlg(title, header, text, &ctx.view);
        dlg.DoModal();
    } else {
        shell::CEditInfo dlg(title, header, text, &ctx.view);
        dlg.DoModal();
    }
}

void ExportProfile(ListCommandContext& ctx)
{
    const auto id = Selected(ctx);
    if (!id)
        return;
    Record<brixfn::GetX509ProfByID> profile(ctx.doc);
    profile.Load(*id);
    if (profile.GetResult() != 0) {
        AfxMessageBox(IDS_X509_PROFILE_READ_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    const remote::UlvBytes& xml = profile.Out<"profileXml">();
    // The suggested file name comes from the id, for example x509_12 for profile 12. The path is
    // asked for only after the profile was read, so a failed read never bothers the user with a
    // dialog.
    const QString path = ShowFileDialogRes(false, IDS_X509_PROFILE_EXPORT_TITLE, IDS_X509_PROFILE_FILTER,
                                                GetResString(IDS_REPORT_XML_EXTENSION),
                                                QStringLiteral("x509_%1").arg(*id), 0, &ctx.view);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        AfxMessageBox(IDS_PROFILE_FILE_OPEN_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    const qint64 size = xml.buffer.GetSize();
    // QFile buffers its output, so a full disk may show only at the flush; success is reported
    // only after both steps. The bytes go out as stored, with no change of encoding.
    if (file.write(xml.buffer.GetCharData(), size) != size || !file.flush()) {
        // A file cut short must not stay behind, as it could later be taken for a complete
        // profile.
        file.remove();
        AfxMessageBox(IDS_PROFILE_FILE_OPEN_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    file.close();
    AfxMessageBox(FormatRes(IDS_PROFILE_EXPORTED, *id, path), MB_OK | MB_ICONINFORMATION);
}

void ImportProfile(ListCommandContext& ctx)
{
    const QString path = ShowFileDialogRes(true, IDS_X509_PROFILE_IMPORT_TITLE, IDS_X509_PROFILE_FILTER,
                                                GetResString(IDS_REPORT_XML_EXTENSION), QString(), 0, &ctx.view);
    if (path.isEmpty())
        return;
    ProfileFile file;
    uint32_t message = 0;
    // On failure message holds the resource id to show and file.problem may add detail; on success
    // message is 0.
    if (!ReadProfileFile(path, file, message)) {
        // A refused file is named; a malformed document's explanation names
        // the element.
        QString text = GetResString(message);
        if (message == kMsgFileNotRegular || message == kMsgFileTooLarge)
            text = text.arg(path);
        if (!file.problem.isEmpty())
            text += u'\n' + file.problem;
        AfxMessageBox(text, message == IDS_PROFILE_XML_PARSE_FAILED ? MB_OK : MB_OK | MB_ICONERROR);
        return;
    }
    // ReadProfileFile also succeeds for a well-formed document of neither kind, so the kind has to
    // be tested here.
    if (file.kind == 0) {
        AfxMessageBox(IDS_PROFILE_NOT_X509, MB_OK | MB_ICONERROR);
        return;
    }
    // A type that is no number from 0 to 255 arrives as -1, and it was accepted by ReadProfileFile
    // without the profile's own reader having run.
    if (file.type < 0) {
        AfxMessageBox(IDS_PROFILE_TYPE_OUT_OF_RANGE, MB_OK | MB_ICONERROR);
        return;
    }
    CDlgImportX509 dlg(file.type, file.kind, file.name, file.description, file.text, &ctx.doc, &ctx.view);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    CDynBuff guid;
    if (!NewGuidString(guid)) {
        AfxMessageBox(IDS_GUID_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    if (file.kind == 2) {
        AfxMessageBox(IDS_CVC_PROFILE_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    const BrixHandles h = ctx.doc.GetHandles();
    // Type, name and description come from the dialog, where the user may have changed them, while
    // the XML is the text of the file. The mask keeps the type within one byte.
    if (brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, ctx.doc.GetVSpaceID(),
                            dlg.m_iType & 0xFF, guid.GetString(), W(dlg.m_strName), W(dlg.m_strDescription),
                            W(file.text)) != 0) {
        AfxMessageBox(IDS_PROFILE_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_X509_PROFILE_CREATED, MB_OK | MB_ICONINFORMATION);
    ctx.view.RefreshAfterChange();
}

void ShowInfo(ListCommandContext& ctx, shell::InfoKind kind)
{
    if (const auto id = Selected(ctx)) {
        shell::CListInfo dlg(kind, *id, &ctx.doc, &ctx.view);
        dlg.DoModal();
    }
}

} // namespace

// Looks for the exact opening and closing tags as plain text: 2 for cvcProfile, 1 for x509Profile,
// 0 for neither. An opening tag with attributes does not match, and a text holding both pairs
// counts as 2.
int ProfileDocumentKind(const QString& text)
{
    if (text.contains(QLatin1String("<cvcProfile>")) && text.contains(QLatin1String("</cvcProfile>")))
        return 2;
    if (text.contains(QLatin1String("<x509Profile>")) && text.contains(QLatin1String("</x509Profile>")))
        return 1;
    return 0;
}

bool ReadProfileFile(const QString& path, ProfileFile& file, uint32_t& message)
{
    // A regular file no longer than a profile may be: a named pipe or a
    // huge file would hold the window.
    if (const RegularFileResult read = ReadRegularFile(path, vocabulary::kMaxProfileDocument, file.bytes);
        read != RegularFileResult::Ok) {
        const uint32_t refused = RegularFileMessageId(read);
        // Only the general read failure gets a profile message. The other ids pass through
        // unchanged, because ImportProfile compares them to decide whether to insert the path.
        message = refused == kMsgFileNotRead ? IDS_PROFILE_FILE_READ_FAILED : refused;
        return false;
    }
    // Drops the UTF-8 byte order mark, three bytes, so that the text starts with the XML itself.
    if (file.bytes.startsWith("\xEF\xBB\xBF"))
        file.bytes.remove(0, 3);
    const std::optional<QString> text = TextFromUtf8(file.bytes);
    file.text = text.value_or(QString());
    // Set ahead of the checks, so each return of false below carries this message; only the end of
    // the function clears it.
    message = IDS_PROFILE_XML_PARSE_FAILED;
    // A cut file (half a character, an element left open) or a profile the
    // reader refuses is refused here: nothing of it reaches the server.
    if (!text)
        return false;
    file.problem = vocabulary::ProfileTextProblem(file.text);
    if (!file.problem.isEmpty())
        return false;
    const auto doc = vocabulary::XmlDocument::FromText(file.text);
    if (!doc)
        return false;
    // Looks under the x509Profile root first and then under cvcProfile, so one call serves both
    // kinds. The result is empty when neither has the field.
    auto header = [&doc](const char* field) {
        for (const char* root : {"/x509Profile/header/", "/cvcProfile/header/"})
            if (auto text = doc->Text(std::string(root) + field))
                return text;
        return std::optional<QString>();
    };
    // A missing type counts as 0, while an unusable one becomes -1: " 17 " gives 17, but "300" and
    // "abc" give -1.
    file.type = 0;
    if (const auto type = header("type")) {
        bool ok = false;
        const int value = type->trimmed().toInt(&ok);
        file.type = ok && value >= 0 && value <= 255 ? value : -1;
    }
    // A missing name or description is no error; the import dialog then starts with an empty
    // string.
    file.name = header("name").value_or(QString());
    file.description = header("description").value_or(QString());
    file.kind = ProfileDocumentKind(file.text);
    // The profile's own reader: what it refuses would make a stored profile
    // that no editor opens.
    if (file.kind == 1 && file.type >= 0) {
        vocabulary::CRovX509Prof reader;
        vocabulary::X509Elem elem;
        if (!reader.ParseText(elem, file.text)) {
            file.problem = reader.GetLastError();
            return false;
        }
    } else if (file.kind == 2 && file.type >= 0) {
        vocabulary::CRovXmlX509Prof reader;
        // Parse runs only when Load has taken the text, and either failure leaves its reason in
        // GetLastError.
        if (!reader.Load(0, file.text) || !reader.Parse(0)) {
            file.problem = reader.GetLastError();
            return false;
        }
    }
    // Reached only when all checks have passed, so the message set earlier no longer applies.
    message = 0;
    return true;
}

void RegisterProfileCommands()
{
    using lists::RegisterListCommandHandler;
    // The id -1 stands for no stored profile, the same value that CPageX509Subject::FillPage tests
    // for.
    RegisterListCommandHandler(kNewProfile, [](ListCommandContext& ctx) {
        RunSheet(ctx, -1, true, IDS_PROFILE_NEW_TITLE, true);
    });
    // Passes create together with an existing id, so the selected profile supplies the start
    // values and the name stays editable.
    RegisterListCommandHandler(kProfileFromTemplate, [](ListCommandContext& ctx) {
        if (const auto id = Selected(ctx))
            RunSheet(ctx, *id, true, IDS_PROFILE_TEMPLATE_TITLE, false);
    });
    RegisterListCommandHandler(kEditProfile, EditProfile);
    RegisterListCommandHandler(kShowProfile, [](ListCommandContext& ctx) { ShowProfile(ctx, true); });
    RegisterListCommandHandler(kShowProfileXml, [](ListCommandContext& ctx) { ShowProfile(ctx, false); });
    RegisterListCommandHandler(kImportProfile, ImportProfile);
    RegisterListCommandHandler(kExportProfile, ExportProfile);
    RegisterListCommandHandler(kShowCrlPolicy,
                               [](ListCommandContext& ctx) { ShowInfo(ctx, shell::InfoKind::CrlPolicy); });
    RegisterListCommandHandler(kShowCertPolicy,
                               [](ListCommandContext& ctx) { ShowInfo(ctx, shell::InfoKind::CertPolicy); });
    // The loop variable is a reference to a row of kStatusChanges, so the captured reference stays
    // valid after the loop and after this function returns.
    for (const lists::StatusChange& change : kStatusChanges)
        RegisterListCommandHandler(change.command,
                                   [&change](ListCommandContext& ctx) { lists::RunStatusChange(ctx, change); });
}

} // namespace editors
