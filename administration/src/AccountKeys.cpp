/*
 * Makes an account's key pair and gets its certificate. The subject comes from the certificate
 * policy profile's XML, the key is generated on a PKCS#11 token or in memory, and a PKCS#10
 * request signed with that key goes to the server inside a message signed by the operator. The
 * certificate in the reply is accepted when it carries the request's public key and chains to a
 * configured CA. PersonalizeAccountToken runs the whole path for a card: card prompt, subject,
 * optional clearing, key, request, certificate, write. The id the token gives the new key ties the
 * first half to the last.
 */
#include "administration/AccountKeys.h"

#include "core/CaRequest.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KypDask.h"
#include "core/KypP7.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StatusText.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/ValueRules.h"

#include "brixlink/brixapi.h"

#include "dask/dask.h"
#include "kyp/asn1.h"
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/mem.h"
#include "kyp/md.h"
#include "kyp/name.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "kyp/x509.h"

#include <QFile>

#include <memory>
#include <optional>

namespace administration {

namespace {

// Owns a library buffer for one scope. b is null when it could not be allocated: Bytes() then
// gives an empty array, and PublicKeyDer tests b before writing into it.
struct KypBuffer {
    buffer_t* b = buffer_new();
    ~KypBuffer() { buffer_free(&b); }
    QByteArray Bytes() const
    {
        return b ? QByteArray(reinterpret_cast<const char*>(buffer_data(b)), static_cast<qsizetype>(buffer_size(b)))
                 : QByteArray();
    }
};

// The DER SubjectPublicKeyInfo of a key; empty when it cannot be written.
QByteArray PublicKeyDer(const pkey_t* key)
{
    KypBuffer buf;
    if (!key || !buf.b || pkey_write_pubkey_buf(key, buf.b) != KYP_OK)
        return {};
    return buf.Bytes();
}

// Gives the key in the same DER form as CertPublicKey, so the two can be compared byte for byte.
// SendAccountRequest takes an empty result for a mismatch.
QByteArray RequestPublicKey(const p10req_t* request)
{
    pkey_t* key = nullptr;
    if (!request || p10req_get_pubkey(request, &key) != KYP_OK)
        return {};
    QByteArray der = PublicKeyDer(key);
    pkey_free(&key);
    return der;
}

// Besides the comparison with a request, this serves PutAccountCertOnToken, which compares the
// result with the key found on the token.
QByteArray CertPublicKey(const x509cert_t* cert)
{
    pkey_t* key = nullptr;
    if (!cert || x509cert_get_pubkey(cert, &key) != KYP_OK)
        return {};
    QByteArray der = PublicKeyDer(key);
    pkey_free(&key);
    return der;
}

// Compared with QString::size(), which counts UTF-16 units: a value of 64 passes, one of 65 makes
// the whole profile fail.
constexpr qsizetype kMaxSubjectValue = 64;

// Whether the certificate chains to a CA the workstation trusts: the
// connection profile's CA certificate and its further CA files.
bool IssuedByTrustedCa(CRovDoc& doc, const x509cert_t* cert)
{
    const brixapi_conf_t* conf = doc.GetConf();
    x509store_t* store = nullptr;
    if (!cert || !conf || !conf->ca_file || x509store_new(&store, 1) != KYP_OK)
        return false;
    // The main CA file has to be PEM. A file that cannot be loaded, this one or a further one,
    // makes the answer false, since ok then ends the loop and skips the verification.
    bool ok = x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, conf->ca_file) == KYP_OK;
    // A further file is tried as PEM first and as DER when that fails.
    for (int i = 0; ok && conf->ext_ca_files && i < conf->ext_ca_count; ++i)
        ok = x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, conf->ext_ca_files[i]) == KYP_OK ||
             x509store_add_ca_cert_file(store, KYP_FORMAT_DER, conf->ext_ca_files[i]) == KYP_OK;
    ok = ok && x509store_verify_cert(store, cert) == KYP_OK;
    x509store_free(&store);
    return ok;
}

// Maps a profile's long attribute names to the account's values. A name not listed here gives an
// empty string, and SubjectFromProfile leaves such an attribute out of the subject.
QString AccountValue(const QString& name, const AccountSubjectValues& v)
{
    if (name == u"commonName")
        return v.name;
    if (name == u"organizationalUnitName")
        return v.orgUnit;
    if (name == u"organizationName")
        return v.organization;
    if (name == u"countryName")
        return v.country;
    if (name == u"serialNumber")
        return v.identifier;
    return {};
}

// Keeps a missing or unreadable number (nullopt) apart from a real 0. Blanks around the digits are
// accepted; toInt also fails on a number outside the range of int.
std::optional<int> Integer(const vocabulary::XmlDocument& doc, const std::string& path)
{
    const std::optional<QString> text = doc.Text(path);
    bool ok = false;
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(value) : std::nullopt;
}

void ShowError(uint32_t id)
{
    AfxMessageBox(id, MB_OK | MB_ICONERROR);
}

void ShowStatus(uint32_t id)
{
    SetStatusText(LoadResString(id).value_or(QString()));
}

} // namespace

// Key and certificate get their label from here, in GenerateAccountKeyPair and
// PutAccountCertOnToken. Both must be given the same flag, or the two objects end up with
// different labels.
const char* AccountKeyLabel(bool terminal)
{
    return terminal ? kTerminalLabel : kAccountLabel;
}

// Both bounds are included: 8 and 13 are account types, 9 and 12 terminals. The answer decides
// labels and messages; subject and key length do not depend on it.
bool IsTerminalAccountType(int32_t accountType)
{
    return accountType >= 9 && accountType <= 12;
}

// Items come out in the order of the profile. On false, items may already hold the entries read
// before the failure and keyLength may be set, so a caller may use them only after true.
bool SubjectFromProfile(const QString& profileXml, const AccountSubjectValues& values, std::vector<SubjectItem>& items,
                        int& keyLength)
{
    items.clear();
    const std::unique_ptr<vocabulary::XmlDocument> doc = vocabulary::XmlDocument::FromText(profileXml);
    if (!doc)
        return false;
    const std::optional<int> bits = Integer(*doc, "/x509Profile/keyLength");
    if (!bits)
        return false;
    keyLength = *bits;
    // Path indexes start at 1. The first index lacking a name, a charset or a text ends the list
    // with success, so a profile without entries yields an empty subject.
    for (int i = 1;; ++i) {
        const std::string rdn = "/x509Profile/subject/relativeDistinguishedName[" + std::to_string(i) + "]";
        const std::optional<QString> name = doc->Text(rdn + "/@name");
        const std::optional<QString> charset = doc->Text(rdn + "/@charset");
        const std::optional<QString> text = doc->Text(rdn);
        if (!name || !charset || !text)
            return true;
        const std::optional<int> required = Integer(*doc, rdn + "/@required");
        const std::optional<int> editable = Integer(*doc, rdn + "/@editable");
        const std::optional<int> hide = Integer(*doc, rdn + "/@hide");
        if (!required || !editable || !hide)
            return false;
        // With editable 1 the account supplies the value, otherwise the profile's own text stands.
        // For example, organizationName with editable 1 becomes values.organization, while
        // countryName with editable 0 and the text PL stays PL.
        const QString value = *editable == 1 ? AccountValue(*name, values) : *text;
        if (value.isEmpty())
            continue;
        // The charsets' rule of every certificate value, and the upper bound
        // of a name attribute (RFC 5280, ub-name and its kin).
        if (!vocabulary::FitsCharset(value, *charset) || value.size() > kMaxSubjectValue)
            return false;
        SubjectItem item;
        item.attrId = oid_lname_to_id(name->toUtf8().constData());
        if (*charset == u"utf8") {
            item.tag = KYP_ASN1_UTF8STRING;
            item.value = value.toUtf8();
        } else {
            // A charset other than utf8 and ia5 is written as PrintableString. toLatin1 cannot
            // carry characters beyond Latin-1, so the charset test above has to come first.
            item.tag = *charset == u"ia5" ? KYP_ASN1_IA5STRING : KYP_ASN1_PRINTABLESTRING;
            item.value = value.toLatin1();
        }
        // A trial build, freed at once. It finds an attribute name the library does not know, or a
        // value it rejects for the tag, while the card is still untouched; MakeAccountRequest
        // builds the real objects later.
        typeval_t* probe = nullptr;
        const int rc = typeval_new_str(&probe, item.attrId, item.tag, item.value.constData(),
                                       static_cast<int>(item.value.size()));
        typeval_free(&probe);
        if (item.attrId == 0 || rc != KYP_OK)
            return false;
        items.push_back(std::move(item));
    }
}

bool BuildSubjectFromCertPolicyProfile(CRovDoc& doc, const AccountSubjectValues& values,
                                       std::vector<SubjectItem>& items, int& keyLength)
{
    const BrixHandles h = doc.GetHandles();
    CDynBuff xml;
    const int rc = brix_GetCertPolicyProfileXml(h.connection, h.userContext, h.sessionContext, kAccountCertPolicy,
                                                reinterpret_cast<char16_t**>(xml.GetDataRef()));
    if (rc != 0 || !xml.GetBytes())
        return false;
    // fromUtf16 without a length reads up to the terminating zero, so the server's text must end
    // with one.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(xml.GetBytes()));
    return SubjectFromProfile(text, values, items, keyLength);
}

// With a token the pair is generated on it, and tokenId receives the id under which the
// certificate is stored later. Without a token the key is made in memory and tokenId stays empty,
// which PutAccountCertOnToken refuses.
int32_t GenerateAccountKeyPair(pkcs11_t* token, bool terminal, int keyLength, AccountKeyPair& out)
{
    out.tokenId.clear();
    rsa_t* rsa = nullptr;
    int rc = KYP_OK;
    if (token) {
        char* id = nullptr;
        uint32_t idLength = 0;
        rc = pkcs11_gen_rsa_key_ext(token, nullptr, 0, 0, keyLength, 0, &rsa, &id, &idLength);
        if (rc == KYP_OK) {
            out.tokenId = QByteArray(id, static_cast<qsizetype>(idLength));
            rc = pkcs11_set_rsa_key_label(token, id, static_cast<int>(idLength), AccountKeyLabel(terminal));
        }
        // The library allocated id. It may go now, since tokenId holds a copy and the labelling is
        // done.
        kyp_rel_free(id);
    } else {
        rc = rsa_new(&rsa);
        // 65537 is the usual RSA public exponent.
        if (rc == KYP_OK)
            rc = rsa_generate_key(rsa, keyLength, 65537);
    }
    // Until this point the bare handle belongs to this function, so a failure has to free it here,
    // before part receives it.
    if (rc != KYP_OK) {
        rsa_free(&rsa);
        return rc;
    }
    Crsa part;
    *part.GetHandleRef() = rsa;
    out.key.SetRsa(part);
    return 0;
}

int32_t ClearAccountToken(pkcs11_t* token)
{
    return token ? pkcs11_clear_token(token) : KYP_ERR_INVALID_ARG;
}

// Each step runs only while rc is KYP_OK, so the first error is the one returned and the clean-up
// still runs. An empty subject list gives a request with an empty name.
int32_t MakeAccountRequest(const std::vector<SubjectItem>& subject, Cpkey& key, Cp10req& request)
{
    ShowStatus(IDS_CREATING_SUBJECT);
    distname_t* name = nullptr;
    int rc = distname_new(&name);
    for (const SubjectItem& item : subject) {
        if (rc != KYP_OK)
            break;
        rdn_t* rdn = nullptr;
        typeval_t* tv = nullptr;
        rc = rdn_new(&rdn);
        if (rc == KYP_OK)
            rc = typeval_new_str(&tv, item.attrId, item.tag, item.value.constData(), static_cast<int>(item.value.size()));
        // Ownership moves with a successful add. An attribute that rdn did not take is freed here,
        // and rdn is set to null once name holds it, so the rdn_free below does not free it a
        // second time.
        if (rc == KYP_OK && (rc = rdn_add_attr(rdn, tv)) != KYP_OK)
            typeval_free(&tv);
        if (rc == KYP_OK && (rc = distname_add_rdn(name, rdn)) == KYP_OK)
            rdn = nullptr;
        rdn_free(&rdn);
    }
    // Drops an earlier request before its handle is overwritten. From then on request holds req
    // even when a later step fails, which is why only name is freed at the end.
    request.Release();
    p10req_t* req = nullptr;
    if (rc == KYP_OK) {
        ShowStatus(IDS_CREATING_REQUEST);
        rc = p10req_new(&req);
    }
    *request.GetHandleRef() = req;
    // PKCS#10 encodes its version 1 as 0.
    if (rc == KYP_OK)
        rc = p10req_set_version(req, 0);
    if (rc == KYP_OK) {
        ShowStatus(IDS_ADDING_SUBJECT_TO_REQUEST);
        rc = p10req_set_subject_obj(req, name);
    }
    if (rc == KYP_OK) {
        ShowStatus(IDS_SETTING_REQUEST_PUBLIC_KEY);
        rc = p10req_set_pubkey(req, key.GetHandle());
    }
    if (rc == KYP_OK) {
        ShowStatus(IDS_SIGNING_REQUEST);
        // The signature covers version, subject and public key, so it has to follow all three.
        rc = p10req_sign(req, KYP_MD_SHA256, key.GetHandle());
    }
    if (rc == KYP_OK) {
        ShowStatus(IDS_VERIFYING_SIGNED_REQUEST);
        rc = p10req_verify(req, key.GetHandle());
    }
    distname_free(&name);
    return rc;
}

namespace {

const carequest::ReplyTexts kAccountReplyTexts{IDS_ACCOUNT_READING_REPLY, IDS_ACCOUNT_REPLY_WRONG_TYPE};
const carequest::ReplyTexts kRunReplyTexts{IDS_NEW_ACCOUNT_READING_REPLY, IDS_NEW_ACCOUNT_REPLY_WRONG_TYPE};

// Shared by requests made here and requests read from a file. It returns 0 only when the reply
// passed its check and the certificate passed both tests below; sending and texts change nothing
// but the messages shown.
int32_t SendAccountRequest(CRovDoc& doc, int32_t accountId, Cp10req& request, uint32_t sending,
                           const carequest::ReplyTexts& texts, AccountCert& out)
{
    try {
        // Taken from the request itself, as the value the returned certificate is measured
        // against.
        const QByteArray publicKey = RequestPublicKey(request.GetHandle());
        Cdask_req message;
        message.dask_req_new(DASK_REQ_CREATE_ACCOUNT_CERT);
        message.dask_req_set_account_id(accountId);
        message.dask_req_set_cert_request(request);
        carequest::Bytes sent;
        if (const int32_t rc = carequest::SignRequest(message, doc.GetOperatorCert(), doc.GetOperatorKey(), sent))
            return rc;
        ShowStatus(sending);
        const BrixHandles h = doc.GetHandles();
        CDynBuff reply;
        int length = 0;
        const int rc = brix_CreateAccountCert(h.connection, h.userContext, h.sessionContext, sent.data(),
                                              static_cast<int>(sent.size()), reply.GetDataRef(), &length);
        if (rc != 0) {
            SetStatusText(LoadResString(IDS_REQUEST_REJECTED).value_or(QString()));
            ShowError(IDS_ACCOUNT_CERT_FAILED);
            return rc;
        }
        reply.SetSizeIfUnset(length);
        SetStatusText(LoadResString(IDS_REQUEST_ACCEPTED).value_or(QString()));
        Cp7cinfo cinfo;
        Cdask_res res;
        bool seen = false;
        QString error;
        // The bytes that were sent go into the check together with the system certificate, so sent
        // has to stay unchanged until here.
        const int32_t checked = Request_CheckReply(reply.GetBytes(), static_cast<uint32_t>(reply.GetSize()), cinfo, res,
                                                   DASK_REQ_CREATE_ACCOUNT_CERT,
                                                   LoadResString(IDS_ACCOUNT_CERT_REQUEST_NAME).value_or(QString()),
                                                   seen, error, {doc.GetSystemCert(), sent}, texts);
        if (checked != 0)
            return checked;
        SetStatusText(LoadResString(IDS_TAKING_CERT_FROM_DASK).value_or(QString()));
        out.cert.dask_res_get_cert(res);
        out.certId = res.dask_res_get_cert_id();
        // A certificate of another key would lock the account out, and one
        // of no trusted CA would put on the card what no server accepts.
        const int32_t refused = publicKey.isEmpty() || CertPublicKey(out.cert.GetHandle()) != publicKey
                                    ? kCertKeyMismatch
                                : !IssuedByTrustedCa(doc, out.cert.GetHandle()) ? KYP_ERR_CERT_VERIFY
                                                                                : 0;
        // The key is compared before the chain, so a certificate failing both tests is reported as
        // kCertKeyMismatch. A refused one is released and its id zeroed, so a caller finds nothing
        // to write to a card.
        if (refused) {
            out.cert.Release();
            out.certId = 0;
        }
        return refused;
    } catch (const RovAPIException& e) {
        // An exception carrying code 0 would look like success to the callers, so it is turned
        // into kException.
        return e.GetResultCode() ? e.GetResultCode() : carequest::kException;
    } catch (const CSimpleException&) {
        return carequest::kException;
    }
}

} // namespace

// The caller value selects the texts for reading the reply; the request, the sending and the tests
// are the same for both.
int32_t RequestAccountCert(CRovDoc& doc, int32_t accountId, Cp10req& request, AccountCert& out,
                           AccountCertCaller caller)
{
    return SendAccountRequest(doc, accountId, request, IDS_SENDING_CERT_REQUEST,
                              caller == AccountCertCaller::NewAccountRun ? kRunReplyTexts : kAccountReplyTexts, out);
}

// No key is generated and no token used here: the request brings its own public key, and the
// certificate must match that one. The file may be in any format the library recognizes.
int32_t RequestAccountCertFromP10(CRovDoc& doc, int32_t accountId, const QString& path, AccountCert& out)
{
    ShowStatus(IDS_P10_FROM_FILE);
    Cp10req request;
    p10req_t* req = nullptr;
    // encodeName turns the path into the 8-bit form that file functions of a C library expect.
    const int rc = p10req_new_file(&req, KYP_FORMAT_ANY, QFile::encodeName(path).constData());
    if (rc != KYP_OK) {
        p10req_free(&req);
        return rc;
    }
    *request.GetHandleRef() = req;
    return SendAccountRequest(doc, accountId, request, IDS_SENDING_P10_REQUEST, kAccountReplyTexts, out);
}

// tokenId has to be the id GenerateAccountKeyPair returned. The key is read back from the token by
// that id and its public half compared with the certificate's, so a card swapped in between gives
// an error instead of a write.
int PutAccountCertOnToken(pkcs11_t* token, bool terminal, const QByteArray& tokenId, const Cx509cert& cert)
{
    if (!token || tokenId.isEmpty() || !cert.IsSet())
        return KYP_ERR_INVALID_ARG;
    const int id = static_cast<int>(tokenId.size());
    // Only the certificate of the key beside which it goes.
    rsa_t* rsa = nullptr;
    int rc = pkcs11_get_rsa_key(token, tokenId.constData(), id, &rsa);
    if (rc != KYP_OK) {
        rsa_free(&rsa);
        return rc;
    }
    Crsa part;
    *part.GetHandleRef() = rsa;
    Cpkey key;
    key.SetRsa(part);
    if (PublicKeyDer(key.GetHandle()) != CertPublicKey(cert.GetHandle()))
        return kCertKeyMismatch;
    // Stored under the key's own id, the usual PKCS#11 way of finding the certificate that belongs
    // to a private key.
    rc = pkcs11_put_cert_ext(token, tokenId.constData(), id, 0, cert.GetHandle(), 0);
    if (rc == KYP_OK)
        rc = pkcs11_set_cert_label(token, tokenId.constData(), id, AccountKeyLabel(terminal));
    return rc;
}

namespace {

// The personalization slot: the token's, else the session's.
int PersonalizationSlot(CRovDoc& doc, pkcs11_t* token)
{
    int slot = doc.GetWorkSlot();
    if (token)
        pkcs11_get_slot(token, &slot);
    return slot;
}

// Whether the session logged in with the card of that slot.
bool IsOwnLoginCard(CRovDoc& doc, int slot)
{
    const brixapi_conf_t* conf = doc.GetConf();
    // The slot counts only for a PKCS#11 login; with another login method the card in that slot is
    // not the operator's login card.
    return conf && conf->login_method_used == BRIXAPI_LOGIN_PKCS11 && conf->account.slot_num == slot;
}

// The question for the card to personalize, with the reader and "konta" or
// "terminala"; 0, or kCardPromptCancelled for anything but OK.
int32_t AskForCard(CRovDoc& doc, uint32_t question, bool terminal)
{
    if (AfxMessageBox(FormatRes(question, doc.GetWorkReader(),
                                LoadResString(terminal ? IDS_WORD_TERMINAL : IDS_WORD_ACCOUNT).value_or(QString())),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return kCardPromptCancelled;
    return 0;
}

// The account personalization's check of the card: the operator's own login
// card fails as the library's error (32362 with its code), the terminal's
// login card is to be swapped for the new one (32365), any other slot takes
// the card (32366).
int32_t ConfirmAccountCard(CRovDoc& doc, pkcs11_t* token, bool terminal)
{
    const int slot = PersonalizationSlot(doc, token);
    if (IsOwnLoginCard(doc, slot)) {
        const QString text =
            FormatRes(IDS_FUNCTION_ERROR, GetResString(IDS_SHARED_WORK_SLOT_ERROR), kSharedWorkSlot, kSharedWorkSlot);
        SetStatusText(text);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return kSharedWorkSlot;
    }
    const brixapi_conf_t* conf = doc.GetConf();
    // A negative terminal slot matches nothing, so -1 on both sides does not ask for a swap.
    const bool terminalCard = conf && conf->terminal.slot_num >= 0 && conf->terminal.slot_num == slot;
    return AskForCard(doc, terminalCard ? IDS_SWAP_CARD_TO_PERSONALIZE : IDS_INSERT_CARD_TO_PERSONALIZE, terminal);
}

} // namespace

// Refuses the operator's login card as ConfirmAccountCard does, but with a warning of its own and
// no status line. It makes no exception for the terminal's slot: the question is the same for the
// other slots.
int32_t ConfirmCardToPersonalize(CRovDoc& doc, pkcs11_t* token, bool terminal)
{
    if (IsOwnLoginCard(doc, PersonalizationSlot(doc, token))) {
        AfxMessageBox(IDS_SHARED_WORK_SLOT, MB_OK | MB_ICONWARNING);
        return kSharedWorkSlot;
    }
    return AskForCard(doc, IDS_INSERT_CARD_TO_PERSONALIZE, terminal);
}

// The first step that fails ends the run and its code is returned. The subject is built before the
// token is cleared, so an unusable profile leaves the card's contents alone; the same profile also
// supplies the key length. The certificate stays in out for the caller.
int32_t PersonalizeAccountToken(CRovDoc& doc, pkcs11_t* token, int32_t accountId, int32_t accountType,
                                const AccountSubjectValues& values, bool clearToken, AccountCert& out)
{
    const bool terminal = IsTerminalAccountType(accountType);
    if (const int32_t rc = ConfirmAccountCard(doc, token, terminal))
        return rc;
    std::vector<SubjectItem> subject;
    int keyLength = 0;
    if (!BuildSubjectFromCertPolicyProfile(doc, values, subject, keyLength)) {
        ShowError(IDS_ACCOUNT_SUBJECT_FAILED);
        return carequest::kException;
    }
    if (clearToken) {
        // A token not emptied could hold two pairs under the label.
        if (const int32_t rc = ClearAccountToken(token)) {
            // Keeps -1 for the message if the slot cannot be read.
            int slot = -1;
            pkcs11_get_slot(token, &slot);
            AfxMessageBox(FormatRes(IDS_TOKEN_CLEAR_FAILED, slot, static_cast<uint32_t>(rc)), MB_OK | MB_ICONERROR);
            return rc;
        }
    }
    SetStatusText(LoadResString(terminal ? IDS_GENERATING_TERMINAL_KEY : IDS_GENERATING_ACCOUNT_KEY).value_or(QString()));
    AccountKeyPair pair;
    if (const int32_t rc = GenerateAccountKeyPair(token, terminal, keyLength, pair)) {
        AfxMessageBox(FormatRes(IDS_RSA_KEYGEN_FAILED, keyLength, static_cast<uint32_t>(rc)),
                      MB_OK | MB_ICONERROR);
        return rc;
    }
    Cp10req request;
    if (const int32_t rc = MakeAccountRequest(subject, pair.key, request))
        return rc;
    if (const int32_t rc = RequestAccountCert(doc, accountId, request, out))
        return rc;
    SetStatusText(LoadResString(terminal ? IDS_WRITING_TERMINAL_CERT : IDS_WRITING_ACCOUNT_CERT).value_or(QString()));
    if (const int rc = PutAccountCertOnToken(token, terminal, pair.tokenId, out.cert)) {
        ShowError(IDS_CERT_NOT_ON_CARD);
        return rc;
    }
    return 0;
}

} // namespace administration
