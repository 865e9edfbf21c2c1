/*
 * Creates an account on the server and then obtains its certificate, either by personalizing the
 * work token or by sending a PKCS#10 request file. NewAccountClassic holds the rules and the
 * calls, while CDlgNewAccount reads its widgets into a Form, asks for the rules and applies the
 * answers. The order matters: Create stores the account id, space and form, SendRequest or
 * Personalize needs that id and fills m_cert, and saving, viewing or writing to a token needs the
 * certificate. The buttons are opened step by step to match.
 */
#include "administration/DlgNewAccount.h"

#include "AdminCalls.h"
#include "core/StatusText.h"

#include "ui_DlgNewAccount.h"

#include "session/CertViewer.h"
#include "session/RovDict.h"

#include "administration/NewAccountRun.h"
#include "brixlink/brixapi.h"
#include "editors/TypedText.h"
#include "core/KypP7.h"
#include "gui/FileHelpers.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "gui/Seams.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/x509.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "shell/DocViewers.h"
#include "shell/ListInfo.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QFile>
#include <QTemporaryDir>

namespace administration {

namespace {

// The type for which Check demands an RA and Create passes one on.
constexpr int kRaType = 8;
constexpr int kMainSpace = 1;
// When account creation returns this code, the message carries the API's own error text instead of
// the account name.
constexpr int kSpaceLimitExceeded = 57;

// Both ends belong to the range: Between(4, 1, 4) is true.
bool Between(int value, int low, int high)
{
    return value >= low && value <= high;
}

// The first subject attribute of the request with the library number; empty when none.
QString SubjectRdn(const p10req_t* req, int attr)
{
    // The first call passes no buffer and just asks for the size, so "buffer too small" is the
    // expected answer. Anything else gives an empty text, which means that a missing attribute and
    // a failed read look the same to the caller.
    uint32_t length = 0;
    if (p10req_get_subject_rdn(req, attr, nullptr, &length) != KYP_ERR_BUFFER_SMALL || length == 0)
        return {};
    QByteArray text(static_cast<qsizetype>(length), '\0');
    if (p10req_get_subject_rdn(req, attr, text.data(), &length) != KYP_OK)
        return {};
    return QString::fromUtf8(text.constData(), static_cast<qsizetype>(length));
}

} // namespace

// ---- What the dialog does --------------------------------------------------------

std::vector<int> NewAccountClassic::OfferedTypes(int operatorType)
{
    // The operator's own account type decides which types can be created, and the order here is
    // the order in the combo box. Another operator type gets an empty list.
    switch (operatorType) {
    case 1:
        return {3, 9, 10};
    case 3:
        return {3, 4, 5, 21, 9, 10, 14, 15, 16, 17, 18, 19, 20};
    case 5:
        return {5, 6, 7, 9, 10, 11};
    default:
        return {};
    }
}

// Describes what the dialog should change without touching a widget. Whatever stays unset in the
// result leaves its widget as it is. For operator type 3, type 5 in space 1 clears the space and
// enables the combo, while type 4 in space 7 picks the first space and locks it.
NewAccountClassic::TypeEffect NewAccountClassic::TypeRules(int operatorType, int type, int spaceId)
{
    using Space = TypeEffect::Space;
    TypeEffect e;
    if (operatorType == 1) {
        // For this operator the chosen type makes no difference: no RA, and the first space is
        // fixed.
        e.raEnabled = false;
        e.space = Space::ChooseFirst;
        e.spaceEnabled = false;
    } else if (operatorType == 3 && spaceId == kMainSpace) {
        // These types give up the main space. Clearing it forces a new choice, because Check
        // refuses a form without a space.
        if (type == 5 || type == 6 || type == 21) {
            e.space = Space::Clear;
            e.spaceEnabled = true;
        } else if (type == 9 || type == 10) {
            e.spaceEnabled = true;
        }
    } else if (operatorType == 3) {
        // A form with no space chosen has -1, which is not the main space, so it arrives here too.
        // Picking type 3 before a space therefore selects and locks the first one.
        if (Between(type, 1, 4) || Between(type, 13, 20)) {
            e.space = Space::ChooseFirst;
            e.spaceEnabled = false;
        } else if (type == 5 || type == 6 || type == 9 || type == 10 || type == 21) {
            e.spaceEnabled = true;
        }
    } else if (operatorType == 5) {
        // An RA can be chosen for types 8, 11 and 12. Type 5, for example, gets raEnabled false
        // and clearRa true, so no earlier RA choice lingers in a disabled combo.
        const bool ra = type == kRaType || type == 11 || type == 12;
        e.raEnabled = ra;
        e.clearRa = !ra;
    }
    return e;
}

// The counterpart of TypeRules for a changed space: true when the chosen type does not fit it.
// Type 4 is cleared in space 7 but kept in space 1; type 6 is cleared in space 1 but kept in space
// 7; type 9 is kept in both.
bool NewAccountClassic::SpaceClearsType(int type, int spaceId)
{
    // With either choice still open there is nothing to contradict.
    if (spaceId < 0 || type < 0)
        return false;
    if (Between(type, 1, 4) || Between(type, 13, 17))
        return spaceId != kMainSpace;
    if (Between(type, 5, 8))
        return spaceId == kMainSpace;
    return false;
}

// Reports the first gap in a fixed order, with the field to be pointed out; message 0 means the
// form is complete. The texts are tested for being empty and are not trimmed, so a name of blanks
// passes here.
std::pair<uint32_t, NewAccountClassic::Field> NewAccountClassic::Check(const Form& form)
{
    if (form.type < 0)
        return {IDS_ACCOUNT_TYPE_MISSING, Field::Type};
    if (form.type == kRaType && form.raId < 0)
        return {IDS_ACCOUNT_RA_MISSING, Field::Ra};
    if (form.spaceId < 0)
        return {IDS_ACCOUNT_SPACE_MISSING, Field::Space};
    if (form.name.isEmpty())
        return {IDS_ACCOUNT_NAME_MISSING, Field::Name};
    if (form.identifier.isEmpty())
        return {IDS_ACCOUNT_IDENT_MISSING, Field::Identifier};
    if (form.mode == Mode::FromRequest && form.path.isEmpty())
        return {IDS_P10_FILE_MISSING, Field::Path};
    return {0, Field::None};
}

bool NewAccountClassic::Create(const Form& form)
{
    // An RA left in the form for another type is not sent; the server gets 0 instead.
    const int raId = form.type == kRaType ? form.raId : 0;
    int id = 0;
    const int result = Brix(m_doc, [&](auto... h) {
        return brix_CreateAccount(h..., form.spaceId, form.type, raId, W(form.name), W(form.identifier), &id);
    });
    if (result != 0) {
        const bool limit = result == kSpaceLimitExceeded;
        AfxMessageBox(FormatRes(IDS_ACCOUNT_NOT_CREATED_F,
                                limit ? QString::fromUtf8(brixapi_errstr(kSpaceLimitExceeded)) : form.name),
                      MB_OK | (limit ? MB_ICONERROR : MB_ICONWARNING));
        return false;
    }
    // Reached on success alone, so a refused creation keeps the earlier account and its
    // certificate. The form is copied because the widgets may be edited before Personalize needs
    // the name, identifier and type. The old certificate is dropped since it belongs to another
    // account.
    m_accountId = id;
    m_spaceId = form.spaceId;
    m_created = form;
    m_cert.reset();
    return true;
}

// Compares the request's subject with the session's space and returns its common name. On false, a
// filled message is meant for the user, while an empty one means the file could not be read as a
// request.
bool NewAccountClassic::CheckRequestFile(const QString& path, QString& commonName, QString& message)
{
    message.clear();
    CUlvVspace space(m_doc);
    space.Load(m_doc.GetVSpaceID());
    if (space.GetResult() != 0) {
        message = Res(IDS_P10_SPACE_INFO_FAILED);
        return false;
    }
    p10req_t* raw = nullptr;
    if (p10req_new_file(&raw, KYP_FORMAT_ANY, QFile::encodeName(path).constData()) != KYP_OK) {
        p10req_free(&raw);
        return false;
    }
    // From here on the wrapper holds the request, so the returns below need no p10req_free; raw is
    // still used for reading.
    Cp10req request;
    *request.GetHandleRef() = raw;
    const struct {
        int attr;
        const char16_t* spaceValue;
        uint32_t text;
    } compared[] = {{KYP_OID_COUNTRY_NAME, space.GetCountry(), IDS_P10_COUNTRY_DIFFERS_F},
                    {KYP_OID_ORGANIZATION_NAME, space.GetOrganization(), IDS_P10_ORGANIZATION_DIFFERS_F},
                    {KYP_OID_ORGANIZATIONAL_UNIT_NAME, space.GetOrganizationalUnit(), IDS_P10_UNIT_DIFFERS_F}};
    for (const auto& c : compared) {
        const QString ours = c.spaceValue ? QString::fromUtf16(c.spaceValue) : QString();
        const QString theirs = SubjectRdn(raw, c.attr);
        // The match is exact, including case: "pl" in the request against "PL" in the space is
        // refused. An attribute missing on both sides counts as equal, as both become empty texts.
        // The first difference ends the check.
        if (theirs != ours) {
            message = FormatRes(c.text, theirs, ours);
            return false;
        }
    }
    commonName = SubjectRdn(raw, KYP_OID_COMMON_NAME);
    if (commonName.isEmpty()) {
        message = Res(IDS_P10_COMMON_NAME_EMPTY);
        return false;
    }
    return true;
}

// Needs a successful Create, since an account id of 0 gives false. The certificate object is
// replaced before the call, so a failure cannot leave the previous certificate in place.
bool NewAccountClassic::SendRequest(const QString& path)
{
    m_cert = std::make_unique<AccountCert>();
    return m_accountId && RequestAccountCertFromP10(m_doc, m_accountId, path, *m_cert) == 0;
}

bool NewAccountClassic::Personalize(pkcs11_t* token, bool clearToken)
{
    m_cert = std::make_unique<AccountCert>();
    if (!m_accountId || !token)
        return false;
    // The organization, unit and country of the subject come from the space the account was
    // created in, which may no longer be the one selected in the dialog. The name and identifier
    // likewise come from the stored form.
    CUlvVspace space(m_doc);
    space.Load(m_spaceId);
    if (space.GetResult() != 0) {
        AfxMessageBox(IDS_VSPACE_INFO_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    const AccountSubjectValues values{m_created.name, QString::fromUtf16(space.GetOrganizationalUnit()),
                                      QString::fromUtf16(space.GetOrganization()),
                                      QString::fromUtf16(space.GetCountry()), m_created.identifier};
    return PersonalizeAccountToken(m_doc, token, m_accountId, m_created.type, values, clearToken, *m_cert) == 0;
}

bool NewAccountClassic::SaveCertificate(const QString& path, int format) const
{
    return HasCertificate() && m_cert->cert.WriteFile(QFile::encodeName(path).constData(), format);
}

// Returns 0 on success, otherwise an error code. The certificate gets the SHA-1 digest of its
// public key as its id, a common convention for matching certificates with keys on a token.
int NewAccountClassic::PutOnToken(pkcs11_t* token) const
{
    if (!HasCertificate())
        return KYP_ERR_INVALID_ARG;
    // buffer_free wants the address of a pointer; the lambda's own parameter provides one, and the
    // buffer is released on every return.
    std::unique_ptr<buffer_t, void (*)(buffer_t*)> der(buffer_new(), [](buffer_t* b) { buffer_free(&b); });
    if (!der || x509cert_write_buf(m_cert->cert.GetHandle(), KYP_FORMAT_DER, der.get()) != KYP_OK)
        return KYP_ERR_ENCODE;
    // d2i_X509 moves the pointer it is given past the parsed bytes, so it works on this local one.
    const auto* p = buffer_data(der.get());
    std::unique_ptr<X509, decltype(&X509_free)> x(d2i_X509(nullptr, &p, static_cast<long>(buffer_size(der.get()))),
                                                  X509_free);
    unsigned char id[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!x || !X509_pubkey_digest(x.get(), EVP_sha1(), id, &length))
        return KYP_ERR_DECODE;
    const QByteArray tokenId(reinterpret_cast<const char*>(id), static_cast<qsizetype>(length));
    return PutAccountCertOnToken(token, IsTerminalAccountType(m_created.type), tokenId, m_cert->cert);
}

// ---- The window -------------------------------------------------------------------

CDlgNewAccount::CDlgNewAccount(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewAccount")), m_ui(std::make_unique<Ui::DlgNewAccount>()),
      m_flow(*doc)
{
    m_ui->setupUi(this);
    SetIconId(733);
    Ui::DlgNewAccount& u = *m_ui;
    u.spaceInfoButton->setIcon(gui::ThemeIcon("dialog-information"));
    u.chooseFileButton->setIcon(gui::ThemeIcon("document-open"));
    u.showRequestButton->setIcon(gui::ThemeIcon("document-properties"));
    u.showCertButton->setIcon(gui::ThemeIcon("application-certificate"));
    // activated reports choices made by the user, not setCurrentIndex calls. The type and space
    // handlers can therefore change each other's combo without calling each other in a loop.
    connect(u.typeCombo, &QComboBox::activated, this, [this] {
        SetModified();
        OnTypeChanged();
    });
    connect(u.spaceCombo, &QComboBox::activated, this, [this] {
        SetModified();
        OnSpaceChanged();
    });
    connect(u.nameEdit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(u.personalizeRadio, &QRadioButton::toggled, this, [this] { ApplyModeRules(); });
    // Unlike textEdited above, textChanged also fires when the code sets or clears the path, so
    // the button that shows the request follows in both cases.
    connect(u.pathEdit, &QLineEdit::textChanged, this, [this] { ApplyModeRules(); });
    connect(u.createButton, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(u.personalizeButton, &QPushButton::clicked, this, [this] { OnPersonalize(); });
    connect(u.chooseFileButton, &QToolButton::clicked, this, [this] { OnChooseFile(); });
    connect(u.showRequestButton, &QToolButton::clicked, this, [this] { OnShowRequest(); });
    connect(u.showCertButton, &QToolButton::clicked, this, [this] { OnShowCertificate(); });
    connect(u.saveButton, &QPushButton::clicked, this, [this] { OnSaveCertificate(); });
    connect(u.tokenButton, &QPushButton::clicked, this, [this] { OnPutOnToken(); });
    connect(u.spaceInfoButton, &QToolButton::clicked, this, [this] { OnSpaceInfo(); });
    // Once an account exists the list that opened the dialog has to show it.
    connect(u.closeButton, &QPushButton::clicked, this, [this] {
        if (m_flow.AccountId() > 0)
            done(QDialog::Accepted);
        else
            reject();
    });
    // Enter in the path edit completes a file name, not the dialog.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

CDlgNewAccount::~CDlgNewAccount() = default;

bool CDlgNewAccount::IsRedLabel(int id)
{
    return id == 23058 || id == 23181;
}

void CDlgNewAccount::FillDialog()
{
    CRovDoc& doc = *GetDoc();
    Ui::DlgNewAccount& u = *m_ui;
    // Type 3 is the operator who chooses among all spaces; the code below gives the others a
    // preselected, locked space.
    const int operatorType = doc.GetAccountType();
    for (const int type : NewAccountClassic::OfferedTypes(operatorType)) {
        const QString name = doc.Dictionaries().accountTypes.GetName(type);
        // Types without a dictionary name are not offered. The id travels as item data, from which
        // ReadForm takes it back.
        if (!name.isEmpty())
            u.typeCombo->addItem(name, type);
    }
    u.typeCombo->setCurrentIndex(-1);

    bool failed = false;
    SetStatusText(Res(IDS_VSPACES_LOADING));
    {
        // The block limits the wait cursor to the server calls, so it is gone before an error
        // message appears at the end.
        WaitCursor wait;
        CDynBuff text;
        int count = 0;
        const int result = Brix(doc, [&](auto... h) {
            return operatorType == 3 ? brix_GetAllVSpaces(h..., Out(text), &count)
                                     : brix_GetAllVSpacesByOperID(h..., Out(text), &count);
        });
        failed = result != 0 || FillComboIdText(u.spaceCombo, Text(text), count, -1) < 0;
        // Operator type 3 starts without a space and has to choose; the others get the first one,
        // or none if the list is empty.
        u.spaceCombo->setCurrentIndex(operatorType != 3 && u.spaceCombo->count() > 0 ? 0 : -1);
        if (operatorType != 3 && !failed) {
            u.spaceCombo->setEnabled(false);
            u.spaceLabel->setEnabled(false);
        }
        CDynBuff ras;
        count = 0;
        // A failed call skips the filling. The failure is only noted here, so one message covers
        // both lists and the dialog stays open.
        const bool raFailed =
            Brix(doc, [&](auto... h) { return brix_GetAllRAByVsID(h..., doc.GetVSpaceID(), Out(ras), &count); }) != 0 ||
            FillComboIdText(u.raCombo, Text(ras), count, -1) < 0;
        u.raCombo->setCurrentIndex(-1);
        failed = failed || raFailed;
    }
    const bool spaceAdmin = operatorType == 3;
    // Joining with the current state can switch the RA choice off but not on.
    u.raLabel->setEnabled(!spaceAdmin && u.raLabel->isEnabled());
    u.raCombo->setEnabled(!spaceAdmin && u.raCombo->isEnabled());
    if (!spaceAdmin) {
        u.spaceLabel->setEnabled(false);
        u.spaceCombo->setEnabled(false);
    }
    // Filling the combos in code does not emit activated, so both handlers are run by hand, after
    // both lists are in place.
    OnTypeChanged();
    OnSpaceChanged();
    u.personalizeRadio->setChecked(true);
    // Called directly because setChecked emits toggled only if the state changes.
    ApplyModeRules();
    u.createButton->setEnabled(true);
    SetCertButtons(false, false, false);
    u.showRequestButton->setEnabled(false);
    if (failed)
        AfxMessageBox(IDS_VIEW_CONFIG_ERROR, MB_OK | MB_ICONERROR);
    SetStatusText(QStringLiteral(" "));
    u.nameEdit->setPlaceholderText(Res(IDS_ACCOUNT_NAME_CUE));
    u.pathEdit->setPlaceholderText(Res(IDS_P10_FILE_CUE));
}

void CDlgNewAccount::AfterFill()
{
    GetToolTip().AddToolsById();
}

// An empty choice becomes -1, the value that Check, TypeRules and SpaceClearsType treat as nothing
// chosen.
NewAccountClassic::Form CDlgNewAccount::ReadForm() const
{
    const Ui::DlgNewAccount& u = *m_ui;
    NewAccountClassic::Form f;
    f.type = u.typeCombo->currentIndex() < 0 ? -1 : DataId(u.typeCombo->currentData());
    f.raId = u.raCombo->currentIndex() < 0 ? -1 : DataId(u.raCombo->currentData());
    f.spaceId = u.spaceCombo->currentIndex() < 0 ? -1 : DataId(u.spaceCombo->currentData());
    f.name = u.nameEdit->text();
    f.identifier = u.identifierEdit->text();
    f.mode = u.requestRadio->isChecked() ? NewAccountClassic::Mode::FromRequest : NewAccountClassic::Mode::Personalize;
    f.path = u.pathEdit->text();
    return f;
}

void CDlgNewAccount::OnTypeChanged()
{
    Ui::DlgNewAccount& u = *m_ui;
    // Read before any widget changes, so the rules judge the space as it stood when the type was
    // picked.
    const NewAccountClassic::Form f = ReadForm();
    const auto e = NewAccountClassic::TypeRules(GetDoc()->GetAccountType(), f.type, f.spaceId);
    using Space = NewAccountClassic::TypeEffect::Space;
    if (e.space == Space::Clear)
        u.spaceCombo->setCurrentIndex(-1);
    else if (e.space == Space::ChooseFirst && u.spaceCombo->count() > 0)
        u.spaceCombo->setCurrentIndex(0);
    // An unset value is not the same as false: it leaves the space choice in its present state.
    if (e.spaceEnabled) {
        u.spaceCombo->setEnabled(*e.spaceEnabled);
        u.spaceLabel->setEnabled(*e.spaceEnabled);
    }
    if (e.clearRa)
        u.raCombo->setCurrentIndex(-1);
    if (e.raEnabled) {
        u.raCombo->setEnabled(*e.raEnabled);
        u.raLabel->setEnabled(*e.raEnabled);
    }
    if (u.spaceCombo->currentIndex() >= 0)
        u.spaceInfoButton->setEnabled(true);
    ApplyModeRules();
}

void CDlgNewAccount::OnSpaceChanged()
{
    Ui::DlgNewAccount& u = *m_ui;
    const NewAccountClassic::Form f = ReadForm();
    // Once a space is chosen its information stays available.
    if (f.spaceId >= 0)
        u.spaceInfoButton->setEnabled(true);
    if (NewAccountClassic::SpaceClearsType(f.type, f.spaceId))
        u.typeCombo->setCurrentIndex(-1);
}

// With a request file the name comes from the file, so its edit is locked while the identifier
// stays open. One button serves both routes, and its label shows whether it sends the request or
// personalizes the card.
void CDlgNewAccount::ApplyModeRules()
{
    Ui::DlgNewAccount& u = *m_ui;
    const bool fromRequest = u.requestRadio->isChecked();
    u.nameEdit->setEnabled(!fromRequest);
    u.chooseFileButton->setEnabled(fromRequest);
    u.pathEdit->setEnabled(fromRequest);
    u.showRequestButton->setEnabled(fromRequest && !u.pathEdit->text().isEmpty());
    u.personalizeButton->setText(Res(fromRequest ? IDS_SEND_P10_REQUEST : IDS_PERSONALIZE_CARD));
    u.clearTokenCheck->setEnabled(!fromRequest);
}

// Follows the progress of the account: all off at the start, personalize on after creation, and
// view on once a certificate exists.
void CDlgNewAccount::SetCertButtons(bool personalize, bool view, bool fileAndToken)
{
    m_ui->personalizeButton->setEnabled(personalize);
    m_ui->showCertButton->setEnabled(view);
    m_ui->saveButton->setEnabled(fileAndToken);
    m_ui->tokenButton->setEnabled(fileAndToken);
}

void CDlgNewAccount::OnCreate()
{
    Ui::DlgNewAccount& u = *m_ui;
    const NewAccountClassic::Form f = ReadForm();
    const auto [message, field] = NewAccountClassic::Check(f);
    using Field = NewAccountClassic::Field;
    if (message) {
        // The casts give the branches a common type, which the conditional operator needs for
        // different widget classes.
        QWidget* focus = field == Field::Type         ? static_cast<QWidget*>(u.typeCombo)
                         : field == Field::Ra         ? static_cast<QWidget*>(u.raCombo)
                         : field == Field::Space      ? static_cast<QWidget*>(u.spaceCombo)
                         : field == Field::Identifier ? u.identifierEdit
                                                      : u.nameEdit;
        // A missing request file is always told.
        Refuse(field == Field::Path || GetShowValidationMessages(), Res(message), focus);
        return;
    }
    // Filled fields are tested against kMaxAccountName before the server call, and the refused one
    // is named to the user.
    const editors::TypedField typed[] = {{u.nameEdit, f.name, kMaxAccountName},
                                         {u.identifierEdit, f.identifier, kMaxAccountName}};
    if (const auto bad = editors::FirstRefusedField(typed)) {
        Refuse(true, bad->message, bad->field);
        return;
    }
    {
        // The block ends the wait cursor before the success message opens.
        WaitCursor wait;
        if (!m_flow.Create(f))
            return;
    }
    const QString typeText = u.typeCombo->currentText();
    // Type 9 created from a request file gets the hint about the request as its next step; other
    // combinations get the one about the card.
    const bool terminalFromFile = f.type == 9 && f.mode == NewAccountClassic::Mode::FromRequest;
    AfxMessageBox(FormatRes(IDS_ACCOUNT_CREATED_NEXT_F, typeText, f.name,
                            Res(terminalFromFile ? IDS_ACCOUNT_NEXT_P10 : IDS_ACCOUNT_NEXT_CARD)),
                  MB_OK | MB_ICONINFORMATION);
    SetCertButtons(true, false, false);
}

void CDlgNewAccount::OnPersonalize()
{
    const NewAccountClassic::Form f = ReadForm();
    // Whatever the outcome, the certificate of an earlier attempt must not be offered as the
    // result of this one.
    m_flow.ForgetCertificate();
    const bool fromRequest = f.mode == NewAccountClassic::Mode::FromRequest;
    if (fromRequest) {
        if (!m_flow.SendRequest(f.path))
            return;
    } else {
        CRovDoc& doc = *GetDoc();
        if (!doc.GetWorkToken() || !m_flow.Personalize(doc.GetWorkTokenContext(), m_ui->clearTokenCheck->isChecked())) {
            AfxMessageBox(IDS_PERSONALIZATION_FAILED, MB_OK | MB_ICONERROR);
            return;
        }
    }
    // The step is closed after success. Saving and writing to a token open on the request route
    // alone, viewing on both.
    SetCertButtons(false, true, fromRequest);
    SetChanged(false);
}

void CDlgNewAccount::OnChooseFile()
{
    Ui::DlgNewAccount& u = *m_ui;
    const QString path = ShowFileDialogRes(true, IDS_CHOOSE_REQUEST_TITLE, IDS_P10_FILE_FILTER,
                                           Res(IDS_P10_FILE_PATTERNS), QString(), 0, this);
    if (path.isEmpty())
        return;
    QString commonName, message;
    // The file is examined before its path is shown. A refused file also clears a path chosen
    // earlier, so the edit does not keep a file the user meant to replace.
    if (!m_flow.CheckRequestFile(path, commonName, message)) {
        if (!message.isEmpty())
            AfxMessageBox(message, MB_OK | MB_ICONERROR);
        u.pathEdit->clear();
        return;
    }
    u.pathEdit->setText(path);
    // The edit is disabled in this mode, but ReadForm still reads it, so the request's common name
    // becomes the account name.
    u.nameEdit->setText(commonName);
    u.showRequestButton->setEnabled(true);
}

void CDlgNewAccount::OnShowRequest()
{
    const QString path = m_ui->pathEdit->text();
    if (path.isEmpty())
        return;
    p10req_t* raw = nullptr;
    buffer_t* text = buffer_new();
    QByteArray printed;
    // The chain stops at the first failure, and both handles are released below either way.
    // QByteArray copies the bytes, so the buffer can go before the dialog opens.
    if (text && p10req_new_file(&raw, KYP_FORMAT_ANY, QFile::encodeName(path).constData()) == KYP_OK &&
        p10req_print_buf(raw, text, 0) == KYP_OK)
        printed = QByteArray(reinterpret_cast<const char*>(buffer_data(text)), static_cast<qsizetype>(buffer_size(text)));
    p10req_free(&raw);
    buffer_free(&text);
    if (printed.isEmpty())
        return;
    shell::CEditInfo info(Res(IDS_P10_REQUEST_TITLE), QString(), printed, this);
    info.DoModal();
}

void CDlgNewAccount::OnShowCertificate()
{
    if (!m_flow.HasCertificate())
        return;
    // A file of this user only, kept while the program runs so the viewer can read it.
    static QTemporaryDir dir;
    if (!dir.isValid())
        return;
    // The account id in the name keeps the files of several accounts apart within one run.
    const QString file = dir.filePath(QStringLiteral("account_cert_%1.der").arg(m_flow.AccountId()));
    if (m_flow.SaveCertificate(file, KYP_FORMAT_DER)) {
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        StartCertViewer(file);
    }
}

void CDlgNewAccount::OnSaveCertificate()
{
    // Goes in as the preselected filter and comes back as the chosen one, which decides the format
    // below.
    int filter = 1;
    const QString path = ShowFileDialog(false, Res(IDS_EXPORT_CERT_TITLE), Res(IDS_CERT_SAVE_FILTERS),
                                        Res(IDS_CERT_SAVE_PATTERNS),
                                        QStringLiteral("account_cert_%1").arg(m_flow.AccountId()), filter, this);
    if (path.isEmpty())
        return;
    // The third entry is DER, the others PEM.
    if (m_flow.SaveCertificate(path, filter == 3 ? KYP_FORMAT_DER : KYP_FORMAT_PEM))
        AfxMessageBox(IDS_CERT_SAVED_TO_FILE, MB_OK | MB_ICONINFORMATION);
}

void CDlgNewAccount::OnPutOnToken()
{
    CRovDoc& doc = *GetDoc();
    // A missing work token, a missing certificate and a failed write share one message.
    if (!doc.GetWorkToken() || m_flow.PutOnToken(doc.GetWorkTokenContext()) != 0) {
        AfxMessageBox(IDS_CERT_NOT_ON_CARD, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_CERT_ON_TOKEN, MB_OK | MB_ICONINFORMATION);
}

void CDlgNewAccount::OnSpaceInfo()
{
    const NewAccountClassic::Form f = ReadForm();
    // Needed because the button stays enabled after a type change has cleared the space.
    if (f.spaceId < 0)
        return;
    shell::CListInfo info(shell::InfoKind::Vspace, f.spaceId, GetDoc(), this);
    info.DoModal();
}

} // namespace administration
