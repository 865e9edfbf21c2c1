/*
 * Checks a new account's form and then carries the whole job through: creating the account on the
 * server, making its key and certificate, storing them on a token or in a PKCS#12 file, activating
 * and printing. Run clears the members left by an earlier run and calls Steps, which calls
 * MakeAccount for the account and, if wanted, again for its terminal. What the steps achieve is
 * kept in members, so that a run that stops can report which accounts already exist. The PKCS#12
 * object must be used in the order Choose, Add, Write.
 */
#include "administration/NewAccountRun.h"

#include "administration/AccountKeys.h"

#include "AdminCalls.h"
#include "OpenSslObjects.h"

#include "core/KypP7.h"
#include "core/RegularFile.h"
#include "core/RovException.h"
#include "editors/DlgInputP12Pass.h"
#include "gui/FileHelpers.h"
#include "gui/Printing.h"
#include "gui/Seams.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/p10.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include "brixlink/brixapi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace administration {

namespace {

// The result of brix_CreateAccount that MakeAccount singles out, to show the library's error text
// instead of the account name.
constexpr int kSpaceLimitReached = 57;

// OpenSslDeleter takes a function of one argument, while pop_free also wants the function that
// frees an element, so this wrapper and the next one supply it. Elements are freed with their
// stack.
void FreeBags(STACK_OF(PKCS12_SAFEBAG) * bags)
{
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
}
void FreeSafes(STACK_OF(PKCS7) * safes)
{
    sk_PKCS7_pop_free(safes, PKCS7_free);
}
using BagsPtr = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), OpenSslDeleter<STACK_OF(PKCS12_SAFEBAG), FreeBags>>;
using SafesPtr = std::unique_ptr<STACK_OF(PKCS7), OpenSslDeleter<STACK_OF(PKCS7), FreeSafes>>;

// The secret as UTF-8, wiped when it goes.
struct Secret {
    explicit Secret(const QString& text) : bytes(text.toUtf8()) {}
    // The non-const data() detaches a shared QByteArray, so if a copy of bytes were kept
    // elsewhere, only a duplicate would be wiped. The accessors therefore hand out a pointer and
    // not the array.
    ~Secret() { OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size())); }
    const char* data() const { return bytes.constData(); }
    int size() const { return static_cast<int>(bytes.size()); }
    QByteArray bytes;
};

// The bags of a PKCS#12 file's content, decrypted with the password; false
// when the content is no PKCS#12 or the password is not its.
bool ReadBags(const QByteArray& bytes, const Secret& password, STACK_OF(PKCS12_SAFEBAG) * out)
{
    // The content is tried as DER first, with a pointer that d2i_PKCS12 may move.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    P12Ptr p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
    if (!p12) {
        // Content that is not DER is read once more from its start as PEM, and only a block named
        // PKCS12 is accepted.
        BioPtr bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
        char *name = nullptr, *header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (bio && PEM_read_bio(bio.get(), &name, &header, &data, &length) == 1 && std::string_view(name) == "PKCS12") {
            // The parser moves its pointer, so it gets a copy; data must keep the address that
            // OPENSSL_free needs.
            const unsigned char* d = data;
            p12.reset(d2i_PKCS12(nullptr, &d, length));
        }
        // OPENSSL_free accepts null, so these calls also serve a PEM read that failed and set
        // nothing.
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    // The MAC is checked before anything is unpacked, which is how a wrong password shows up. A
    // file that carries no MAC fails here too.
    if (!p12 || PKCS12_verify_mac(p12.get(), password.data(), password.size()) != 1)
        return false;
    SafesPtr safes(PKCS12_unpack_authsafes(p12.get()));
    if (!safes)
        return false;
    for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
        PKCS7* safe = sk_PKCS7_value(safes.get(), i);
        const int nid = OBJ_obj2nid(safe->type);
        // Plain and password-encrypted safes can be unpacked. A safe of another kind gives null
        // and fails the whole read, because skipping it would lose its bags when Choose's caller
        // later writes the file anew.
        BagsPtr bags(nid == NID_pkcs7_data        ? PKCS12_unpack_p7data(safe)
                     : nid == NID_pkcs7_encrypted ? PKCS12_unpack_p7encdata(safe, password.data(), password.size())
                                                  : nullptr);
        if (!bags)
            return false;
        // Shifting takes a bag out of its old stack before out receives it, so each bag has one
        // owner and the deleter of bags finds an empty stack. The order of the bags is kept.
        while (sk_PKCS12_SAFEBAG_num(bags.get()) > 0)
            sk_PKCS12_SAFEBAG_push(out, sk_PKCS12_SAFEBAG_shift(bags.get()));
    }
    return true;
}

// Why the certificate an account was given cannot be used, when the result
// says; else the text of the failing step.
QString CertFailure(int32_t result, uint32_t step)
{
    // Two results have a text of their own. Any other one falls back to the step's text, including
    // 0, which MakeAccount passes when the certificate was made but adding it to the file failed.
    return Res(result == KYP_ERR_CERT_VERIFY ? IDS_ACCOUNT_CERT_NOT_TRUSTED
               : result == kCertKeyMismatch  ? IDS_ACCOUNT_CERT_OTHER_KEY
                                             : step);
}

// One text of the token, without the padding blanks; empty when it cannot be read.
QString TrimmedTokenText(int (*read)(pkcs11_t*, char*, uint32_t, uint32_t*), pkcs11_t* token)
{
    char text[256] = {};
    uint32_t length = 0;
    if (read(token, text, sizeof text, &length) != 0)
        return {};
    // The length is searched for within the buffer's 256 bytes, so a text that fills it without a
    // closing zero does not run past its end.
    return QString::fromUtf8(text, static_cast<qsizetype>(qstrnlen(text, sizeof text))).trimmed();
}

} // namespace

// The account types an operator of the given type may create. Operator type 1, for example, gets
// only 3, and types other than 1, 3 and 5 get an empty list, which callers read as no right to
// create accounts.
std::vector<int> OfferedAccountTypes(int operatorType)
{
    switch (operatorType) {
    case 1: return {3};
    case 3: return {3, 4, 5, 21};
    case 5: return {5, 6, 7};
    default: return {};
    }
}

// The terminal made beside an account of type 8 gets type 12; beside others it gets 10, so 3 leads
// to 10.
int TerminalAccountType(int accountType)
{
    return accountType == 8 ? 12 : 10;
}

// Returns the first refusal together with the field it concerns, or nothing when the form can be
// used. It also changes the form: values that do not apply are reset, so MakeAccount can pass ra,
// vspace and group on without looking at their conditions again.
std::optional<NewAccountRefusal> CheckNewAccount(NewAccountForm& form, int operatorType)
{
    using F = NewAccountField;
    if (form.name.contains(u'_'))
        return NewAccountRefusal{IDS_UNDERSCORE_NOT_ALLOWED, F::Name};
    if (form.ident.contains(u'_'))
        return NewAccountRefusal{IDS_UNDERSCORE_NOT_ALLOWED, F::Ident};
    if (form.type < 0)
        return NewAccountRefusal{IDS_ACCOUNT_TYPE_MISSING, F::Type};
    if (form.type == 8 && form.ra <= 0)
        return NewAccountRefusal{IDS_ACCOUNT_RA_MISSING, F::Ra};
    // A value left over from an earlier choice of type 8 must not reach the server with another
    // type.
    if (form.type != 8)
        form.ra = 0;
    if (form.vspace < 0)
        return NewAccountRefusal{IDS_ACCOUNT_SPACE_MISSING, F::Vspace};
    // For this operator type the chosen space does not count: a form with space 7 goes on with 1.
    if (operatorType == 1)
        form.vspace = 1;
    if (form.name.isEmpty())
        return NewAccountRefusal{IDS_ACCOUNT_NAME_MISSING, F::Name};
    if (form.ident.isEmpty())
        return NewAccountRefusal{IDS_ACCOUNT_IDENT_MISSING, F::Ident};
    // A group counts only if the type takes group rights and the option is on. Otherwise it
    // becomes 0 below, which MakeAccount reads as no group.
    const bool group = TakesGroupRights(form.type) && form.addToGroup;
    if (group && form.group <= 0)
        return NewAccountRefusal{IDS_NO_GROUP_CHOSEN, F::Group};
    if (!group)
        form.group = 0;
    if (form.printDoc && form.docTemplate.isEmpty())
        return NewAccountRefusal{IDS_NO_DOC_TEMPLATE, F::DocTemplate};
    if (form.printLabel && form.labelTemplate.isEmpty())
        return NewAccountRefusal{IDS_NO_LABEL_TEMPLATE, F::LabelTemplate};
    return std::nullopt;
}

// The token in the personalization reader and what the server keeps of it.
struct CNewAccountRun::Token {
    // The context comes from the document and is not released here. It and the texts stay empty
    // unless the key goes onto the token; cardNumber is filled in later, by Steps.
    pkcs11_t* context = nullptr;
    QString manufacturer, model, serial, cardNumber;
};

// Loads the account and its space for the subject, then makes the key pair, the request and the
// certificate in turn. False has two forms: when loading or building the subject fails, a message
// has been shown and *result is 0; when a later step fails, *result holds its code and the caller
// does the reporting.
bool MakeAccountKeyAndCert(CRovDoc& doc, pkcs11_t* token, int32_t accountId, const QString& name, const QString& ident,
                           bool terminal, AccountKeyPair& pair, AccountCert& cert, bool run, int32_t* result)
{
    if (result)
        *result = 0;
    CUlvAccount account(doc);
    account.Load(accountId);
    if (account.GetResult() != 0) {
        AfxMessageBox(IDS_ACCOUNT_ATTRS_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    CUlvVspace space(doc);
    space.Load(account.GetVspaceId());
    if (space.GetResult() != 0) {
        AfxMessageBox(IDS_VSPACE_INFO_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    // The fields are filled by position and are all texts, so the compiler would not notice two of
    // them swapped. The unit, organization and country come from the account's space, not from the
    // account.
    const AccountSubjectValues values{name, QString::fromUtf16(space.GetOrganizationalUnit()),
                                      QString::fromUtf16(space.GetOrganization()),
                                      QString::fromUtf16(space.GetCountry()), ident};
    std::vector<SubjectItem> subject;
    int keyLength = 0;
    if (!BuildSubjectFromCertPolicyProfile(doc, values, subject, keyLength)) {
        AfxMessageBox(IDS_ACCOUNT_SUBJECT_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    Cp10req request;
    // Each step runs only while rc is still 0, so rc ends up holding the code of the first one
    // that failed.
    int32_t rc = GenerateAccountKeyPair(token, terminal, keyLength, pair);
    if (rc == 0)
        rc = MakeAccountRequest(subject, pair.key, request);
    if (rc == 0)
        rc = RequestAccountCert(doc, accountId, request, cert,
                                run ? AccountCertCaller::NewAccountRun : AccountCertCaller::Command);
    if (result)
        *result = rc;
    return rc == 0;
}

// Keys are kept apart from the other bags because Write encrypts the certificate safe as a whole
// but stores the key safe plain, its bags being shrouded already. The password stays null until
// Choose has received one, and Add and Write refuse to work without it.
struct CAccountPkcs12File::Impl {
    QString path;
    int format = KYP_FORMAT_DER;
    std::unique_ptr<Secret> password;
    BagsPtr certs{sk_PKCS12_SAFEBAG_new_null()};
    BagsPtr keys{sk_PKCS12_SAFEBAG_new_null()};
};

CAccountPkcs12File::CAccountPkcs12File() : m(std::make_unique<Impl>()) {}

CAccountPkcs12File::~CAccountPkcs12File() = default;

bool CAccountPkcs12File::Choose(QWidget* parent, const QString& defaultName)
{
    // Filter 1 is offered first. The dialog changes this value to the chosen filter, where 2 means
    // PEM and anything else DER.
    int filter = 1;
    // An existing file is asked about once, below (add or overwrite), not by the dialog too.
    m->path = ShowFileDialog(false, Res(IDS_ACCOUNT_P12_SAVE_TITLE), Res(IDS_P12_SAVE_FILTERS),
                             Res(IDS_P12_SAVE_PATTERNS), defaultName, filter, parent, false);
    if (m->path.isEmpty())
        return false;
    // The file is written in the format its filter names.
    m->format = filter == 2 ? KYP_FORMAT_PEM : KYP_FORMAT_DER;
    // The question comes only for an existing file. Yes keeps its bags, while No means it will be
    // replaced; either way the file on disk stays as it is until Write commits.
    const bool append = QFileInfo::exists(m->path) &&
                        AfxMessageBox(IDS_P12_EXISTS_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES;
    editors::CDlgInputP12Pass dlg(false, parent);
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    m->password = std::make_unique<Secret>(dlg.m_strPassword);
    // The secret holds its own UTF-8 copy by now, so the dialog's texts can be overwritten.
    dlg.m_strPassword.fill(u'\0');
    dlg.m_strRepeat.fill(u'\0');
    if (!append)
        return true;
    // To add to a file, the password just typed must also open it. The old key bags stay shrouded
    // under that password, and Write protects the new file with the same one, so a single password
    // opens everything.
    BagsPtr old(sk_PKCS12_SAFEBAG_new_null());
    QByteArray bytes;
    if (ReadRegularFile(m->path, kMaxInputFileBytes, bytes) != RegularFileResult::Ok ||
        !ReadBags(bytes, *m->password, old.get())) {
        AfxMessageBox(IDS_P12_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    // Keys stay shrouded as they were; everything else goes with the certificates.
    while (sk_PKCS12_SAFEBAG_num(old.get()) > 0) {
        // The shift hands the bag over to the stack that receives it. A key bag that is not
        // shrouded goes to the certificates, whose safe Write encrypts; in the key safe it would
        // be stored in the clear.
        PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_shift(old.get());
        sk_PKCS12_SAFEBAG_push(PKCS12_SAFEBAG_get_nid(bag) == NID_pkcs8ShroudedKeyBag ? m->keys.get() : m->certs.get(),
                               bag);
    }
    return true;
}

// Puts one key and its certificate into the stacks without touching the disk. It may be called
// repeatedly after Choose, and a run with a terminal does so twice before its single Write.
bool CAccountPkcs12File::Add(const Cpkey& key, const Cx509cert& cert, bool terminal)
{
    EvpKeyPtr pkey;
    X509Ptr x509;
    unsigned char keyId[EVP_MAX_MD_SIZE];
    unsigned int keyIdLength = 0;
    ToOpenSsl(key, cert, pkey, x509);
    // A certificate for another key is refused before any bag is added. The SHA-1 digest of the
    // certificate becomes the local key id by which readers match the two bags.
    if (!m->password || !pkey || !x509 || X509_check_private_key(x509.get(), pkey.get()) != 1 ||
        !X509_digest(x509.get(), EVP_sha1(), keyId, &keyIdLength))
        return false;
    const char* name = AccountKeyLabel(terminal);
    // The OpenSSL calls want the address of a stack pointer and would create a stack for a null
    // one. Given an existing stack they append to it, so m stays the owner and these locals are
    // never freed.
    STACK_OF(PKCS12_SAFEBAG)* certs = m->certs.get();
    STACK_OF(PKCS12_SAFEBAG)* keys = m->keys.get();
    PKCS12_SAFEBAG* certBag = PKCS12_add_cert(&certs, x509.get());
    // Naming a cipher here, and not -1, is what makes this a shrouded key bag, and Write relies on
    // that. The 0 adds no key usage attribute.
    PKCS12_SAFEBAG* keyBag =
        PKCS12_add_key(&keys, pkey.get(), 0, PKCS12_DEFAULT_ITER, NID_aes_256_cbc, m->password->data());
    // Both bags get the same name and the same local key id. They already belong to the stacks, so
    // a failure here frees nothing, and the callers then give up without writing the file.
    return certBag && keyBag && PKCS12_add_friendlyname_utf8(certBag, name, -1) &&
           PKCS12_add_localkeyid(certBag, keyId, static_cast<int>(keyIdLength)) &&
           PKCS12_add_friendlyname_utf8(keyBag, name, -1) &&
           PKCS12_add_localkeyid(keyBag, keyId, static_cast<int>(keyIdLength));
}

bool CAccountPkcs12File::Write()
{
    if (!m->password)
        return false;
    SafesPtr safes(sk_PKCS7_new_null());
    STACK_OF(PKCS7)* raw = safes.get();
    P12Ptr file;
    // The first safe is encrypted with the password. The second gets -1, which means no
    // encryption, since its key bags are already protected one by one. Testing safes first keeps
    // OpenSSL from creating a stack of its own that nobody would free.
    if (safes && PKCS12_add_safe(&raw, m->certs.get(), NID_aes_256_cbc, PKCS12_DEFAULT_ITER, m->password->data()) &&
        PKCS12_add_safe(&raw, m->keys.get(), -1, 0, nullptr))
        file.reset(PKCS12_add_safes(raw, 0));
    // With no salt given, OpenSSL makes a random one. The MAC is also what ReadBags needs to check
    // the password when this file is added to later.
    if (!file || PKCS12_set_mac(file.get(), m->password->data(), m->password->size(), nullptr, 0,
                                PKCS12_DEFAULT_ITER, EVP_sha256()) != 1)
        return false;
    BioPtr der(BIO_new(BIO_s_mem())), pem(BIO_new(BIO_s_mem()));
    char* data = nullptr;
    if (!der || !pem || i2d_PKCS12_bio(der.get(), file.get()) != 1)
        return false;
    // BIO_get_mem_data gives a pointer into the BIO's own memory. In the PEM case it first serves
    // as input and then moves to the second BIO, so both must live until the bytes are copied into
    // out.
    long size = BIO_get_mem_data(der.get(), &data);
    if (m->format == KYP_FORMAT_PEM) {
        if (PEM_write_bio(pem.get(), "PKCS12", "", reinterpret_cast<unsigned char*>(data), size) <= 0)
            return false;
        size = BIO_get_mem_data(pem.get(), &data);
    }
    const QByteArray out(data, static_cast<qsizetype>(size));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file whole. The permissions are narrowed to the owner before the first
    // byte is written.
    QSaveFile save(m->path);
    return !out.isEmpty() && save.open(QIODevice::WriteOnly) &&
           save.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && save.write(out) == out.size() && save.commit();
}

CNewAccountRun::CNewAccountRun(CRovDoc& doc, QWidget* parent, std::function<void(const QString&)> status)
    : m_doc(doc), m_parent(parent), m_status(std::move(status))
{
}

void CNewAccountRun::Status(uint32_t id)
{
    // Id 0 clears the status text, and without a callback nothing is shown.
    if (m_status)
        m_status(id ? Res(id) : QString());
}

bool CNewAccountRun::PrepareToken(Token& token)
{
    if (!m_doc.GetWorkToken()) {
        AfxMessageBox(IDS_NO_PERSONALIZATION_READER, MB_OK | MB_ICONWARNING);
        return false;
    }
    token.context = m_doc.GetWorkTokenContext();
    // A result other than 0 ends the run here, before the token or the server has been changed.
    if (ConfirmCardToPersonalize(m_doc, token.context, false) != 0)
        return false;
    // A text that cannot be read stays empty and does not stop the run.
    token.manufacturer = TrimmedTokenText(pkcs11_get_token_manufacturer, token.context);
    token.model = TrimmedTokenText(pkcs11_get_token_info, token.context);
    token.serial = TrimmedTokenText(pkcs11_get_token_serial, token.context);
    return true;
}

bool CNewAccountRun::AddAttributes(const NewAccountForm& form, int32_t accountId)
{
    const BrixHandles h = m_doc.GetHandles();
    CUlvAccountAttr attrs(h.connection, h.userContext, h.sessionContext, accountId);
    try {
        // The index pairs a form value with its attribute type, so form.attrs and
        // kAccountAttrTypes must keep the same order. Empty values are skipped. When Create
        // throws, the attributes made before it remain on the server.
        for (size_t i = 0; i < form.attrs.size(); ++i)
            if (!form.attrs[i].isEmpty())
                attrs.Create(kAccountAttrTypes[i], form.attrs[i]);
    } catch (const RovAPIException& e) {
        m_failure = FormatRes(IDS_FUNCTION_ERROR, e.GetFunctionName(), e.GetResultCode(),
                              static_cast<uint32_t>(e.GetResultCode()));
        AfxMessageBox(m_failure, MB_OK);
        return false;
    }
    return true;
}

// A failure is shown but does not end the run: both callers ignore the return value, and the
// account simply stays inactive.
bool CNewAccountRun::Activate(int32_t id, bool terminal)
{
    Status(IDS_ACTIVATING_ACCOUNT);
    if (Brix(m_doc, [&](auto... h) { return brix_ChangeAccountStatus(h..., id, kAccountActive); }) == 0)
        return true;
    AfxMessageBox(IDS_STATUS_NOT_CHANGED, MB_OK | (terminal ? MB_ICONWARNING : MB_ICONERROR));
    return false;
}

void CNewAccountRun::ReportUnfinished()
{
    const QString account = QString::number(m_accountId), terminal = QString::number(m_terminalId);
    // This flag is set only once the account itself is complete, so the failure belongs to the
    // terminal. A terminal id above 0 then means it exists but was not finished; 0 means it was
    // never created.
    if (m_accountOnCard) {
        const QString rest = m_terminalId > 0 ? FormatRes(IDS_TERMINAL_WITHOUT_KEY_F, terminal)
                                              : Res(IDS_TERMINAL_NOT_CREATED);
        AfxMessageBox(FormatRes(IDS_NEW_ACCOUNT_ON_CARD_F, m_failure, m_accountName, account, rest),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    // With account 41 and terminal 42 the text reads "41, 42"; without a terminal it is just "41".
    const QString numbers = m_terminalId > 0 ? account + QStringLiteral(", ") + terminal : account;
    AfxMessageBox(FormatRes(IDS_NEW_ACCOUNT_UNFINISHED_F, m_failure, m_accountName, numbers), MB_OK | MB_ICONWARNING);
}

// Makes either the account or its terminal from the same form. False stops the run, but what the
// server has created by then stays there, which is why the id is stored before any further step.
bool CNewAccountRun::MakeAccount(const NewAccountForm& form, bool terminal, const Token& token, CAccountPkcs12File& p12)
{
    const int type = terminal ? TerminalAccountType(form.type) : form.type;
    Status(terminal ? IDS_CREATING_TERMINAL_ACCOUNT : IDS_CREATING_ACCOUNT);
    int id = 0;
    const int created = Brix(m_doc, [&](auto... h) {
        return brix_CreateAccount(h..., form.vspace, type, form.ra, W(form.name), W(form.ident), &id);
    });
    if (created != 0) {
        const bool limit = created == kSpaceLimitReached;
        m_failure =
            FormatRes(IDS_ACCOUNT_NOT_CREATED_F, limit ? QString::fromUtf8(brixapi_errstr(created)) : form.name);
        AfxMessageBox(m_failure, MB_OK | (limit || terminal ? MB_ICONERROR : MB_ICONWARNING));
        return false;
    }
    (terminal ? m_terminalId : m_accountId) = id;
    // The name is kept along with the id so that ReportUnfinished can name the account whichever
    // later step fails.
    if (!terminal)
        m_accountName = form.name;
    m_tags.SetTag(terminal ? QStringLiteral("$(TerminalID)") : QStringLiteral("$(AccountID)"), QString::number(id));
    m_tags.SetTag(terminal ? QStringLiteral("$(TerminalType)") : QStringLiteral("$(AccountType)"),
                  terminal ? QString::number(type) : form.typeText);
    // Failing to store the token's data only brings a warning, and the run goes on, unlike the
    // group and attribute steps below.
    if (form.keyMode == kKeyOnToken) {
        Status(IDS_SETTING_TOKEN_INFO);
        if (Brix(m_doc, [&](auto... h) {
                return brix_ChangeAccountTokenInfo(h..., id, W(token.manufacturer), W(token.model), W(token.serial),
                                                   W(token.cardNumber));
            }) != 0)
            AfxMessageBox(IDS_TOKEN_INFO_NOT_SAVED, MB_OK | MB_ICONWARNING);
    }
    // Group rights go to the account alone, never to its terminal. CheckNewAccount has already set
    // the group to 0 where none applies.
    if (!terminal && form.group > 0) {
        Status(IDS_ADDING_GROUP_RIGHTS);
        if (Brix(m_doc, [&](auto... h) { return brix_CreateAccountGroup(h..., id, form.group); }) != 0) {
            m_failure = Res(IDS_ACCOUNT_GROUP_FAILED);
            AfxMessageBox(IDS_ACCOUNT_GROUP_FAILED, MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    // An account that is to get a key is activated once it has one.
    if (form.activate && form.keyMode == kAccountOnly)
        Activate(id, terminal);
    else if (form.activate)
        m_toActivate.emplace_back(id, terminal);
    if (form.attributes) {
        Status(IDS_ADDING_ACCOUNT_ATTRS);
        if (!AddAttributes(form, id))
            return false;
    }
    // Without a key there is nothing left to do; the account was activated above if that was
    // wanted.
    if (form.keyMode == kAccountOnly)
        return true;
    AccountKeyPair pair;
    AccountCert cert;
    int32_t result = 0;
    if (form.keyMode == kKeyOnToken) {
        Status(IDS_PERSONALIZING);
        // Given the token's context, the key pair is made for the card. The result code is needed
        // afterwards to tell an untrusted certificate or one for another key from a general
        // failure.
        if (!MakeAccountKeyAndCert(m_doc, token.context, id, form.name, form.ident, terminal, pair, cert, true,
                                   &result)) {
            m_failure = CertFailure(result, IDS_CERT_NOT_CREATED);
            AfxMessageBox(IDS_CERT_NOT_CREATED, MB_OK | (terminal ? MB_ICONERROR : MB_ICONWARNING));
            return false;
        }
        m_tags.SetTag(terminal ? QStringLiteral("$(TerminalCertID)") : QStringLiteral("$(AccountCertID)"),
                      QString::number(cert.certId));
        Status(IDS_WRITING_CERT_TO_CARD);
        // The certificate is stored under the identifier of the key pair just made, which ties the
        // two together on the card.
        if (PutAccountCertOnToken(token.context, terminal, pair.tokenId, cert.cert) != 0) {
            m_failure = Res(IDS_CERT_NOT_ON_CARD);
            AfxMessageBox(IDS_CERT_NOT_ON_CARD, MB_OK | MB_ICONERROR);
            return false;
        }
        return true;
    }
    Status(terminal ? IDS_GENERATING_TERMINAL_KEY : IDS_GENERATING_ACCOUNT_KEY);
    // The pair is only collected in memory here, as Steps writes the file once for account and
    // terminal together. If Add is what fails, result is still 0 and the report uses the PKCS#12
    // text.
    if (!MakeAccountKeyAndCert(m_doc, nullptr, id, form.name, form.ident, terminal, pair, cert, true, &result)
        || !p12.Add(pair.key, cert.cert, terminal)) {
        m_failure = CertFailure(result, IDS_P12_FAILED);
        AfxMessageBox(IDS_P12_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Fills a template with the run's tags, saves the result and passes it to the print program.
// Nothing is returned, since the accounts exist by now: a missing template or an output file that
// cannot be written ends it quietly, and only a failure of the print program is shown.
void CNewAccountRun::Print(const NewAccountForm& form, bool label)
{
    const CRovOption& o = SessionOptions();
    const QString folder = label ? o.GetLabelTemplateDir() : o.GetDocTemplateDir();
    const std::optional<QByteArray> templ =
        ReadUserFile(QDir(folder).filePath(label ? form.labelTemplate : form.docTemplate), kMaxInputFileBytes);
    if (!templ)
        return;
    QString text = QString::fromUtf8(*templ);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // read as text
    if (text.isEmpty())
        return;
    m_tags.ForEach([&](const QString& name, const QString& value) { text.replace(name, value); });
    // The time is taken once, so date and time in the file name belong to the same moment. At
    // 14:07:09 on 5 March 2024, "%d_%t" becomes 20240305_140709.
    const QDateTime now = QDateTime::currentDateTime();
    QString file = label ? o.GetLabelFileNamePattern() : o.GetDocFileNamePattern();
    file.replace(QStringLiteral("%d"), now.toString(QStringLiteral("yyyyMMdd")))
        .replace(QStringLiteral("%t"), now.toString(QStringLiteral("HHmmss")))
        .replace(QStringLiteral("$(GUID)"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString path = QDir(label ? o.GetLabelOutputDir() : o.GetDocOutputDir()).filePath(file);
    // The file is committed before the command is built and run, so the print program finds it
    // complete under its final name.
    QSaveFile out(path);
    const QByteArray bytes = text.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return;
    const auto command = gui::BuildPrintCommand(label ? o.GetLabelPrintProg() : o.GetDocPrintProg(),
                                                label ? o.GetLabelPrinterName() : o.GetDocPrinterName(), path);
    if (!command)
        return;
    if (const QString failure = gui::RunPrint(command->program, command->args); !failure.isEmpty())
        AfxMessageBox(failure, MB_OK | MB_ICONERROR);
}

bool CNewAccountRun::Run(const NewAccountForm& form)
{
    // Everything a former run left must go first, or ReportUnfinished could name its accounts and
    // tags could carry its numbers into a new document.
    m_tags.RemoveAll();
    m_accountId = m_terminalId = 0;
    m_accountName.clear();
    m_toActivate.clear();
    m_failure.clear();
    m_accountOnCard = false;
    if (Steps(form))
        return true;
    // The status bar keeps no step of a run that stopped.
    Status(0);
    // The report is for accounts that exist on the server without their key work finished. Before
    // creation there is nothing to report, and with no key wanted the failing step's own message
    // is enough.
    if (form.keyMode != kAccountOnly && m_accountId > 0)
        ReportUnfinished();
    return false;
}

bool CNewAccountRun::Steps(const NewAccountForm& form)
{
    Token token;
    CAccountPkcs12File p12;
    // Whatever the user may cancel, be it the card, the file or the password, is settled before
    // the first account is created, so backing out leaves nothing on the server.
    if (form.keyMode == kKeyOnToken && !PrepareToken(token))
        return false;
    if (form.keyMode == kKeyInPkcs12 &&
        !p12.Choose(m_parent, QStringLiteral("AccTerm_%1").arg(form.name).replace(u' ', u'_').toLower()))
        return false;
    if (form.keyMode == kKeyOnToken && form.clearToken) {
        // A token not emptied would hold two pairs under one label.
        Status(IDS_CLEARING_TOKEN);
        if (const int32_t rc = ClearAccountToken(token.context)) {
            AfxMessageBox(FormatRes(IDS_TOKEN_CLEAR_FAILED, m_doc.GetWorkSlot(), static_cast<uint32_t>(rc)),
                          MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    // The number typed in the form wins over the token's serial. Without a token the serial is
    // empty, so the number may be empty too.
    token.cardNumber = form.cardNumber.isEmpty() ? token.serial : form.cardNumber;
    // These values are known beforehand, while MakeAccount adds the ids and types later. Print
    // replaces the tag names literally, so they must match the templates to the letter.
    m_tags.SetTag(QStringLiteral("$(VspaceID)"), QString::number(form.vspace));
    m_tags.SetTag(QStringLiteral("$(VspaceName)"), form.vspaceText);
    m_tags.SetTag(QStringLiteral("$(Ra)"), form.raText);
    m_tags.SetTag(QStringLiteral("$(NazwaKonta)"), form.name);
    m_tags.SetTag(QStringLiteral("$(NumerKarty)"), token.cardNumber);
    m_tags.SetTag(QStringLiteral("$(IdentKonta)"), form.ident);
    if (!MakeAccount(form, false, token, p12))
        return false;
    // Set only after MakeAccount has put the certificate on the card, so from here on a failure
    // can only concern the terminal.
    m_accountOnCard = form.keyMode == kKeyOnToken;
    if (form.terminal && !MakeAccount(form, true, token, p12))
        return false;
    // One write stores both pairs. If it fails, the accounts remain on the server but have not
    // been activated, because that comes after it.
    if (form.keyMode == kKeyInPkcs12 && !p12.Write()) {
        m_failure = Res(IDS_P12_FAILED);
        AfxMessageBox(IDS_P12_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    // Accounts that need a key wait until their keys are safely stored, the terminal's included,
    // so a run that stops earlier leaves none of them active.
    for (const auto& [id, terminal] : m_toActivate)
        Activate(id, terminal);
    m_toActivate.clear();
    // Printing comes last because the templates may use ids and certificate numbers that exist
    // only now.
    if (form.printDoc) {
        Status(IDS_PRINTING_DOC);
        Print(form, false);
    }
    if (form.printLabel) {
        Status(IDS_PRINTING_LABEL);
        Print(form, true);
    }
    Status(0);
    AfxMessageBox(form.keyMode == kKeyOnToken    ? IDS_CARD_PERSONALIZED
                  : form.keyMode == kKeyInPkcs12 ? IDS_P12_DONE
                                                 : IDS_ACCOUNT_CREATED,
                  MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace administration
