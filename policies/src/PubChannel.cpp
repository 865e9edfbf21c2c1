/*
 * Checks the fields of a publication channel and carries channels between PubChannel and the
 * server, with one server call for each kind. For a save, CheckChannel names the first bad field,
 * ReadTlsBytes turns certificate and key files into bytes, and CreatePubChannel or
 * ModifyPubChannel sends both. LoadPubChannel goes the other way and marks the TLS items as kept,
 * so that a later ReadTlsBytes takes the stored bytes instead of opening a file. Numbers stay text
 * until they are sent, and the conversion turns bad text into 0, so the checks have to run first.
 */
#include "policies/PubChannel.h"

#include "PubControls.h"
#include "RemoteArgs.h"

#include "core/DynBuff.h"
#include "core/ResString.h"
#include "core/Tools.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/pkey.h"

#include <QFile>

#include <limits>
#include <vector>

namespace policies {

namespace {

constexpr int kMaxPort = 65535;

// One condition, worked out beforehand, with the message and the control to report when it holds.
struct Check {
    bool failed;
    uint32_t message;
    int control;
};

// The order of the list decides which failure is reported. All conditions are evaluated before
// this runs, so none may rely on an earlier one having passed.
std::optional<PubRefusal> First(std::initializer_list<Check> checks)
{
    for (const Check& c : checks)
        if (c.failed)
            return PubRefusal{c.message, c.control};
    return std::nullopt;
}

// The TLS checks of FTP, HTTP and SMTP.
std::optional<PubRefusal> CheckClientTls(const PubChannel& c)
{
    // Only paths are looked at. A kept item passes because LoadPubChannel gives it a placeholder
    // as path, and a kept item that came back empty is refused like a missing one.
    return First({{c.tls && c.ca.path.isEmpty(), IDS_PUB_NO_CA_CERT, kCaEdit},
                  {c.UsesClient() && c.clientCert.path.isEmpty(), IDS_PUB_NO_CLIENT_CERT, kClientCertEdit},
                  {c.UsesClient() && c.clientKey.path.isEmpty(), IDS_PUB_NO_CLIENT_KEY, kClientKeyEdit}});
}

std::optional<PubRefusal> CheckPort(const PubChannel& c)
{
    // An empty port fails both conditions, and the order makes it report the missing port rather
    // than a bad one. The range takes in both ends: 1 and 65535 pass, 0 and 65536 do not.
    return First({{c.port.isEmpty(), IDS_PUB_NO_PORT, kPortEdit},
                  {!PubNumber(c.port, 1, kMaxPort), IDS_PUB_BAD_PORT, kPortEdit}});
}

std::optional<PubRefusal> CheckKind(const PubChannel& c)
{
    // A password kept on the server counts as present although its field is empty.
    const bool noPassword = c.password.isEmpty() && !c.passwordKept;
    switch (c.kind) {
    case kPubLocal:
        return First({{c.fileName.isEmpty(), IDS_PUB_NO_FILE_NAME, kFileNameEdit},
                      {c.path.isEmpty(), IDS_PUB_NO_PATH, kPathEdit}});
    case kPubFtp:
        // The checks are split into groups so that the port is reported after the server and
        // before the user.
        if (auto r = First({{c.fileName.isEmpty(), IDS_PUB_FTP_NO_FILE_NAME, kFileNameEdit},
                            {c.path.isEmpty(), IDS_PUB_NO_PATH, kPathEdit},
                            {c.server.isEmpty(), IDS_PUB_NO_SERVER, kServerEdit}}))
            return r;
        if (auto r = CheckPort(c))
            return r;
        if (auto r = First({{c.user.isEmpty(), IDS_PUB_NO_USER, kUserEdit},
                            {noPassword, IDS_PUB_NO_PASSWORD, kPasswordEdit}}))
            return r;
        return CheckClientTls(c);
    case kPubHttp:
        if (auto r = First({{c.server.isEmpty(), IDS_PUB_NO_SERVER, kServerEdit}}))
            return r;
        if (auto r = CheckPort(c))
            return r;
        // The name and the value of the extra data are needed only when extra data is switched on.
        if (auto r = First({{c.appAddress.isEmpty(), IDS_PUB_NO_APP, kAppEdit},
                            {c.dataFieldName.isEmpty(), IDS_PUB_NO_DATA_FIELD_NAME, kDataFieldEdit},
                            {c.dataName.isEmpty(), IDS_PUB_NO_DATA_NAME, kDataNameEdit},
                            {c.fileName.isEmpty(), IDS_PUB_NO_FILE_NAME, kHttpFileEdit},
                            {c.response.isEmpty(), IDS_PUB_NO_RESPONSE, kResponseEdit},
                            {c.addExtraData && c.extraDataName.isEmpty(), IDS_PUB_NO_EXTRA_DATA_NAME, kExtraNameEdit},
                            {c.addExtraData && c.extraData.isEmpty(), IDS_PUB_NO_EXTRA_DATA, kExtraDataEdit}}))
            return r;
        return CheckClientTls(c);
    case kPubLdap:
        if (auto r = First({{c.server.isEmpty(), IDS_PUB_NO_SERVER, kServerEdit}}))
            return r;
        if (auto r = CheckPort(c))
            return r;
        // LDAP does not use CheckClientTls because its server certificate is checked between the
        // CA and the client items, and the directory fields follow them.
        return First({{c.user.isEmpty(), IDS_PUB_NO_USER, kUserEdit},
                      {noPassword, IDS_PUB_NO_PASSWORD, kPasswordEdit},
                      {c.tls && c.ca.path.isEmpty(), IDS_PUB_NO_CA_CERT, kCaEdit},
                      {c.UsesServerCert() && c.serverCert.path.isEmpty(), IDS_PUB_NO_LDAP_SERVER_CERT,
                       kLdapServerCertEdit},
                      {c.UsesClient() && c.clientCert.path.isEmpty(), IDS_PUB_NO_CLIENT_CERT, kClientCertEdit},
                      {c.UsesClient() && c.clientKey.path.isEmpty(), IDS_PUB_NO_CLIENT_KEY, kClientKeyEdit},
                      {c.baseDn.isEmpty(), IDS_PUB_NO_DN, kBaseDnEdit},
                      {c.attributeType.isEmpty(), IDS_PUB_NO_ATTRIBUTE_TYPE, kAttributeEdit},
                      {c.nameTemplate.isEmpty(), IDS_PUB_NO_NAME_TEMPLATE, kNameTemplateEdit}});
    case kPubSmtp:
        // User and password are not demanded here, unlike for FTP and LDAP.
        if (auto r = First({{c.senderDomain.isEmpty(), IDS_PUB_NO_DOMAIN, kSenderDomainEdit},
                            {c.senderAddress.isEmpty(), IDS_PUB_NO_SENDER, kSenderEdit},
                            {c.recipient.isEmpty(), IDS_PUB_NO_RECIPIENT, kRecipientEdit},
                            {c.server.isEmpty(), IDS_PUB_NO_SERVER, kServerEdit}}))
            return r;
        if (auto r = CheckPort(c))
            return r;
        if (auto r = First({{c.attachment.isEmpty(), IDS_PUB_NO_ATTACHMENT, kAttachmentEdit},
                            {c.subject.isEmpty(), IDS_PUB_NO_SUBJECT, kSubjectEdit},
                            {c.message.isEmpty(), IDS_PUB_NO_MESSAGE, kMessageEdit}}))
            return r;
        return CheckClientTls(c);
    case kPubApi:
        return First({{c.module.isEmpty(), IDS_PUB_NO_MODULE, kModuleEdit},
                      {!PubModuleWellFormed(c.module), IDS_PUB_MODULE_NOT_ALLOWED, kModuleEdit}});
    // An unknown kind has no fields to check here; the calls that create or modify a channel
    // answer it with -1.
    default: return std::nullopt;
    }
}

QString Text(const CDynBuff& b)
{
    // A buffer without a string gives an empty text. Otherwise the text is read up to its
    // terminating zero.
    return b.GetString() ? QString::fromUtf16(b.GetString()) : QString();
}

uint8_t Flag(bool on)
{
    return on ? 1 : 0;
}

int Int(const QString& text)
{
    // Text that is no number from 0 up to the largest int becomes 0. This also covers the empty
    // port of a kind that has none.
    return PubNumber(text, 0, std::numeric_limits<int>::max()).value_or(0);
}

// The two switches of a box with a choice of two forms.
std::pair<uint8_t, uint8_t> Forms(const PubChannel& c)
{
    // Both switches on is a state that a single form number cannot express, so it has its own
    // field and is sent back as loaded. Otherwise TLS off gives 0 and 0, form 0 gives 1 and 0, and
    // form 1 gives 0 and 1.
    if (c.bothTlsForms)
        return {1, 1};
    return {Flag(c.tls && c.tlsForm == 0), Flag(c.tls && c.tlsForm == 1)};
}

std::optional<QByteArray> ReadCert(const QString& path)
{
    CertFileData data;
    if (!data.Load(true, path) || !data.GetBuffer())
        return std::nullopt;
    // The bytes are copied out because data ends with this function.
    return QByteArray(reinterpret_cast<const char*>(buffer_data(data.GetBuffer())),
                      static_cast<qsizetype>(buffer_size(data.GetBuffer())));
}

// An RSA private key (PEM or DER) in the key encoding; none when it cannot be
// read or encoded.
std::optional<QByteArray> ReadKey(const QString& path)
{
    // The encoded name is held in a variable because its pointer is used by both read calls.
    const QByteArray file = QFile::encodeName(path);
    pkey_t* key = nullptr;
    // PEM is tried first and DER only if that fails, so the user need not say which form the file
    // has.
    if (pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, file.constData()) != 0 &&
        pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_DER, file.constData()) != 0) {
        return std::nullopt;
    }
    std::optional<QByteArray> out;
    // A key that yields no RSA part leaves out empty and still reaches the release below.
    if (const rsa_t* rsa = pkey_get_rsa(key)) {
        uint32_t len = 0;
        // This call has no buffer and only fetches the length. The second one writes into a buffer
        // of that size and gets len again, so the copy uses the length as it stands after the
        // write.
        rsa_write_mem_priv(rsa, nullptr, &len);
        std::vector<unsigned char> bytes(len);
        if (len > 0 && rsa_write_mem_priv(rsa, bytes.data(), &len) == 0 && len > 0)
            out = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(len));
    }
    // The key can be released here because out holds its own copy of the encoded bytes.
    pkey_free(&key);
    return out;
}

QByteArray Bin(void* data, int length)
{
    // The length is tested because QByteArray takes a negative one as a request to search for a
    // terminating zero.
    return data && length > 0 ? QByteArray(static_cast<const char*>(data), length) : QByteArray();
}

// Even for an empty array constData gives a pointer that is not null, so only the size passed
// beside it shows that there is nothing to send.
const void* Data(const QByteArray& b)
{
    return b.constData();
}

} // namespace

// The usual port of each protocol; 0 stands for a kind without one.
int PubChannel::DefaultPort() const
{
    switch (kind) {
    case kPubFtp: return 21;
    case kPubSmtp: return 25;
    case kPubHttp: return 80;
    case kPubLdap: return 389;
    default: return 0;
    }
}

std::optional<int> PubNumber(const QString& text, int low, int high)
{
    // Ten digits are enough for the largest int, 2147483647, and keep the 64-bit conversion below
    // from overflowing. An eleventh character is refused even if it is a leading zero.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    // Only the digits 0 to 9 pass, so signs, blanks and digits of other scripts are refused, while
    // "0080" is accepted as 80.
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    // The range is tested in 64 bits before the cast: 9999999999 passes the length test but is
    // above any int.
    const qlonglong value = text.toLongLong();
    if (value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

// Accepts an absolute path that ends in .so and has no empty, "." or ".." part. This looks at the
// text only and does not ask whether the file exists.
bool PubModuleWellFormed(const QString& module)
{
    if (!module.startsWith(u'/') || !module.endsWith(u".so"))
        return false;
    // The leading slash is cut off first, as it would give an empty first part. "/a/b.so" splits
    // into "a" and "b.so" and passes; "/a//b.so" has an empty part and is refused.
    for (const QString& part : module.mid(1).split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
        for (const QChar ch : part)
            if (ch.unicode() < 0x20 || ch == u'\\')
                return false;
    }
    return true;
}

// Returns the first refusal, or no value when the channel may be sent. Fields common to all kinds
// come before those of the kind.
std::optional<PubRefusal> CheckChannel(const PubChannel& c)
{
    // For each number the empty case stands before the range case, since empty text fails both and
    // should get its own message. The profile matters only for the certificate type, and the
    // schedule only in the scheduled mode, where blanks alone count as none.
    if (auto r = First({{c.type < 0, IDS_PUB_NO_TYPE, kTypeBox},
                        {c.type == kPubCertType && c.profile < 0, IDS_PUB_NO_PROFILE, kProfileBox},
                        {c.mode <= 0, IDS_PUB_NO_MODE, kModeBox},
                        {c.mode == kPubScheduledMode && c.schedule.trimmed().isEmpty(), IDS_PUB_NO_SCHEDULE,
                         kScheduleEdit},
                        {c.name.isEmpty(), IDS_PUB_NO_NAME, kNameEdit},
                        {c.retryCount.isEmpty(), IDS_PUB_NO_RETRY_COUNT, kRetryCountEdit},
                        {!PubNumber(c.retryCount, 0, kPubRetryCountMax), IDS_PUB_BAD_RETRY_COUNT, kRetryCountEdit},
                        {c.retryInterval.isEmpty(), IDS_PUB_NO_RETRY_INTERVAL, kRetryIntervalEdit},
                        {!PubNumber(c.retryInterval, 0, std::numeric_limits<int>::max()), IDS_PUB_BAD_RETRY_INTERVAL,
                         kRetryIntervalEdit}}))
        return r;
    return CheckKind(c);
}

// The result is the message of the item that could not be read; no value means success. After a
// failure out may hold the items read before it, so it should not be sent.
std::optional<uint32_t> ReadTlsBytes(const PubChannel& c, PubTlsBytes& out)
{
    // Clearing out first means that a kind without TLS, or an unused item, goes out with no bytes.
    out = {};
    if (!c.HasTls())
        return std::nullopt;
    // The entries hold references, so writing to bytes in the loop fills the matching field of
    // out.
    const struct {
        const PubTlsItem& item;
        bool used, key;
        uint32_t message;
        QByteArray& bytes;
    } items[] = {{c.ca, c.UsesCa(), false, IDS_PUB_CA_CERT_READ_ERROR, out.ca},
                 {c.serverCert, c.UsesServerCert(), false, IDS_PUB_SERVER_CERT_READ_ERROR, out.serverCert},
                 {c.clientCert, c.UsesClient(), false, IDS_PUB_USER_CERT_READ_ERROR, out.clientCert},
                 {c.clientKey, c.UsesClient(), true, IDS_PUB_USER_KEY_READ_ERROR, out.clientKey}};
    for (const auto& i : items) {
        // Keeping comes before use: a kept item sends its stored bytes even if its switch is now
        // off, and its path, which is only a placeholder, is never opened.
        if (i.item.keep) {
            i.bytes = i.item.stored;
        } else if (i.used) {
            const auto bytes = i.key ? ReadKey(i.item.path) : ReadCert(i.item.path);
            if (!bytes)
                return i.message;
            i.bytes = *bytes;
        }
    }
    return std::nullopt;
}

uint32_t PubNotCreatedMessage(int kind)
{
    // The order must follow the kind numbers, which start at 1: kind 3 picks ids[2], the SMTP
    // message. A number outside the range is clamped, so 0 gives the first message and 9 the last.
    static constexpr uint32_t ids[] = {IDS_PUB_LOCAL_NOT_CREATED, IDS_PUB_FTP_NOT_CREATED, IDS_PUB_SMTP_NOT_CREATED,
                                       IDS_PUB_HTTP_NOT_CREATED,  IDS_PUB_LDAP_NOT_CREATED, IDS_PUB_API_NOT_CREATED};
    return ids[std::clamp(kind, 1, 6) - 1];
}

uint32_t PubNotFetchedMessage(int kind)
{
    // Uses the same numbering as PubNotCreatedMessage. A new kind needs an entry in each of the
    // three tables and a higher upper bound in each clamp.
    static constexpr uint32_t ids[] = {IDS_PUB_LOCAL_NOT_FETCHED, IDS_PUB_FTP_NOT_FETCHED, IDS_PUB_SMTP_NOT_FETCHED,
                                       IDS_PUB_HTTP_NOT_FETCHED,  IDS_PUB_LDAP_NOT_FETCHED, IDS_PUB_API_NOT_FETCHED};
    return ids[std::clamp(kind, 1, 6) - 1];
}

uint32_t PubNotModifiedMessage(int kind)
{
    static constexpr uint32_t ids[] = {IDS_PUB_LOCAL_NOT_MODIFIED, IDS_PUB_FTP_NOT_MODIFIED,
                                       IDS_PUB_SMTP_NOT_MODIFIED,  IDS_PUB_HTTP_NOT_MODIFIED,
                                       IDS_PUB_LDAP_NOT_MODIFIED,  IDS_PUB_API_NOT_MODIFIED};
    return ids[std::clamp(kind, 1, 6) - 1];
}

// Gives the kind that LoadPubChannel needs to choose its call. The return value is the server's
// result, and kind is meaningful only when that is 0.
int PubChannelKind(CRovDoc& doc, int id, int& kind)
{
    const BrixHandles h = doc.GetHandles();
    return brix_GetPubConfType(h.connection, h.userContext, h.sessionContext, id, &kind);
}

// Returns the server's result, or -1 for an unknown kind. The new channel's number is passed back
// through id.
int CreatePubChannel(CRovDoc& doc, const PubChannel& c, const PubTlsBytes& t, int& id)
{
    const BrixHandles h = doc.GetHandles();
    const int vspace = doc.GetVSpaceID();
    // No profile is 0 on the wire; only type 1 carries one.
    const int profile = c.type == kPubCertType && c.profile > 0 ? c.profile : 0;
    const int retries = Int(c.retryCount), interval = Int(c.retryInterval), port = Int(c.port);
    const auto [first, second] = Forms(c);
// The leading arguments shared by all the create calls. The macro uses the local names above, and
// each function here defines its own version under the same name, so it must be undefined at the
// end.
#define PUB_HEADER h.connection, h.userContext, h.sessionContext, vspace, c.type, profile, W(c.name), \
                   W(c.description), c.mode, W(c.schedule), retries, interval
    switch (c.kind) {
    case kPubLocal:
        return brix_CreatePubLocal(PUB_HEADER, W(c.fileName), W(c.path), Flag(c.overwrite), Flag(c.createFolder),
                                   Flag(c.deleteRevoked), &id);
    case kPubFtp:
        // FTP and SMTP send the pair from Forms and ask for peer verification only while TLS is
        // on.
        return brix_CreatePubFtp(PUB_HEADER, W(c.fileName), W(c.path), W(c.server), port, W(c.user), W(c.password),
                                 Flag(c.overwrite), Flag(c.createFolder), first, second, Flag(c.tls && c.verifyPeer),
                                 Data(t.ca), Size(t.ca), Data(t.clientCert), Size(t.clientCert), Data(t.clientKey),
                                 Size(t.clientKey), Flag(c.deleteRevoked), &id);
    case kPubSmtp:
        return brix_CreatePubSmtp(PUB_HEADER, W(c.senderDomain), W(c.senderAddress), W(c.recipient), W(c.server),
                                  port, W(c.user), W(c.password), W(c.attachment), W(c.subject), W(c.message), first,
                                  second, Flag(c.tls && c.verifyPeer), Data(t.ca), Size(t.ca), Data(t.clientCert),
                                  Size(t.clientCert), Data(t.clientKey), Size(t.clientKey), &id);
    case kPubHttp:
        // HTTP has a single TLS switch, so c.tls is sent instead of the pair, and verifyPeer goes
        // out as it stands.
        return brix_CreatePubHttp(PUB_HEADER, W(c.server), port, W(c.appAddress), W(c.dataFieldName), W(c.dataName),
                                  W(c.fileName), Flag(c.addExtraData), W(c.extraDataName), W(c.extraData),
                                  Flag(c.tls), Flag(c.verifyPeer), Data(t.ca), Size(t.ca), Data(t.clientCert),
                                  Size(t.clientCert), Data(t.clientKey), Size(t.clientKey), W(c.response), &id);
    case kPubLdap:
        // LDAP takes a server certificate with a switch of its own, verifyServer, in place of
        // verifyPeer.
        return brix_CreatePubLdap(PUB_HEADER, W(c.server), port, W(c.user), W(c.password), Flag(c.tls), Data(t.ca),
                                  Size(t.ca), Flag(c.verifyServer), Data(t.serverCert), Size(t.serverCert),
                                  Flag(c.certAuth), Data(t.clientCert), Size(t.clientCert), Data(t.clientKey),
                                  Size(t.clientKey), W(c.baseDn), W(c.attributeType), Flag(c.overwrite),
                                  Flag(c.createNode), W(c.nameTemplate), W(c.ldif), Flag(c.deleteRevoked), &id);
    case kPubApi: return brix_CreatePubApi(PUB_HEADER, W(c.module), W(c.parameters), &id);
    default: return -1;
    }
#undef PUB_HEADER
}

// Sends the whole channel again, not just the changed fields. The type, the profile and the
// virtual space are not among the arguments, so this call cannot change them.
int ModifyPubChannel(CRovDoc& doc, int id, const PubChannel& c, const PubTlsBytes& t)
{
    const BrixHandles h = doc.GetHandles();
    const int retries = Int(c.retryCount), interval = Int(c.retryInterval), port = Int(c.port);
    const auto [first, second] = Forms(c);
    // A kept password travels empty: the server keeps its own.
    const QString password = c.passwordKept && c.password.isEmpty() ? QString() : c.password;
// Here the channel's id stands where the create calls have the space, the type and the profile.
#define PUB_HEADER h.connection, h.userContext, h.sessionContext, id, W(c.name), W(c.description), c.mode, \
                   W(c.schedule), retries, interval
    switch (c.kind) {
    case kPubLocal:
        return brix_ModifyPubLocal(PUB_HEADER, W(c.fileName), W(c.path), Flag(c.overwrite), Flag(c.createFolder),
                                   Flag(c.deleteRevoked));
    case kPubFtp:
        return brix_ModifyPubFtp(PUB_HEADER, W(c.fileName), W(c.path), W(c.server), port, W(c.user), W(password),
                                 Flag(c.overwrite), Flag(c.createFolder), first, second, Flag(c.tls && c.verifyPeer),
                                 Data(t.ca), Size(t.ca), Data(t.clientCert), Size(t.clientCert), Data(t.clientKey),
                                 Size(t.clientKey), Flag(c.deleteRevoked));
    case kPubSmtp:
        return brix_ModifyPubSmtp(PUB_HEADER, W(c.senderDomain), W(c.senderAddress), W(c.recipient), W(c.server),
                                  port, W(c.user), W(password), W(c.attachment), W(c.subject), W(c.message), first,
                                  second, Flag(c.tls && c.verifyPeer), Data(t.ca), Size(t.ca), Data(t.clientCert),
                                  Size(t.clientCert), Data(t.clientKey), Size(t.clientKey));
    case kPubHttp:
        return brix_ModifyPubHttp(PUB_HEADER, W(c.server), port, W(c.appAddress), W(c.dataFieldName), W(c.dataName),
                                  W(c.fileName), Flag(c.addExtraData), W(c.extraDataName), W(c.extraData),
                                  Flag(c.tls), Flag(c.verifyPeer), Data(t.ca), Size(t.ca), Data(t.clientCert),
                                  Size(t.clientCert), Data(t.clientKey), Size(t.clientKey), W(c.response));
    case kPubLdap:
        return brix_ModifyPubLdap(PUB_HEADER, W(c.server), port, W(c.user), W(password), Flag(c.tls), Data(t.ca),
                                  Size(t.ca), Flag(c.verifyServer), Data(t.serverCert), Size(t.serverCert),
                                  Flag(c.certAuth), Data(t.clientCert), Size(t.clientCert), Data(t.clientKey),
                                  Size(t.clientKey), W(c.baseDn), W(c.attributeType), Flag(c.overwrite),
                                  Flag(c.createNode), W(c.nameTemplate), W(c.ldif), Flag(c.deleteRevoked));
    case kPubApi: return brix_ModifyPubApi(PUB_HEADER, W(c.module), W(c.parameters));
    default: return -1;
    }
#undef PUB_HEADER
}

// Returns 0 on success, the server's result if the call fails, or -1 for an unknown kind. Since c
// is reset before the call, its earlier content is lost on failure too.
int LoadPubChannel(CRovDoc& doc, int id, int kind, PubChannel& c)
{
    const BrixHandles h = doc.GetHandles();
    c = PubChannel{};
    c.kind = kind;
    CDynBuff name, description, schedule;
    int retries = 0, interval = 0, port = 0;
    // Buffers and numbers for all kinds are declared together. Those the chosen call does not fill
    // stay empty or 0, which lets one block below copy the fields for every kind.
    CDynBuff fileName, path, server, user, password, domain, sender, recipient, attachment, subject, message, app,
        dataField, dataName, extraName, extraData, response, baseDn, attribute, nameTemplate, ldif, module, parameters;
    uint8_t overwrite = 0, createFolder = 0, deleteRevoked = 0, first = 0, second = 0, verify = 0, tls = 0, extra = 0,
            verifyServer = 0, certAuth = 0, createNode = 0;
    CDynBuff ca, serverCert, clientCert, clientKey;
    int caLen = 0, serverLen = 0, clientLen = 0, keyLen = 0;
// The type, the profile and the mode are written straight into c; the rest of the header goes
// through locals because c holds it as text.
#define PUB_HEADER h.connection, h.userContext, h.sessionContext, id, &c.type, &c.profile, Out(name), \
                   Out(description), &c.mode, Out(schedule), &retries, &interval
    int result = -1;
    switch (kind) {
    case kPubLocal:
        result = brix_GetPubLocal(PUB_HEADER, Out(fileName), Out(path), &overwrite, &createFolder, &deleteRevoked);
        break;
    case kPubFtp:
        result = brix_GetPubFtp(PUB_HEADER, Out(fileName), Out(path), Out(server), &port, Out(user), Out(password),
                                &overwrite, &createFolder, &first, &second, &verify, ca.GetDataRef(), &caLen,
                                clientCert.GetDataRef(), &clientLen, clientKey.GetDataRef(), &keyLen, &deleteRevoked);
        break;
    case kPubSmtp:
        result = brix_GetPubSmtp(PUB_HEADER, Out(domain), Out(sender), Out(recipient), Out(server), &port, Out(user),
                                 Out(password), Out(attachment), Out(subject), Out(message), &first, &second, &verify,
                                 ca.GetDataRef(), &caLen, clientCert.GetDataRef(), &clientLen, clientKey.GetDataRef(),
                                 &keyLen);
        break;
    case kPubHttp:
        result = brix_GetPubHttp(PUB_HEADER, Out(server), &port, Out(app), Out(dataField), Out(dataName),
                                 Out(fileName), &extra, Out(extraName), Out(extraData), &tls, &verify, ca.GetDataRef(),
                                 &caLen, clientCert.GetDataRef(), &clientLen, clientKey.GetDataRef(), &keyLen,
                                 Out(response));
        break;
    case kPubLdap:
        // The order differs from the create call: the base DN and the attribute come before the
        // TLS items here, and after them there.
        result = brix_GetPubLdap(PUB_HEADER, Out(server), &port, Out(user), Out(password), Out(baseDn),
                                 Out(attribute), &tls, ca.GetDataRef(), &caLen, &verifyServer,
                                 serverCert.GetDataRef(), &serverLen, &certAuth, clientCert.GetDataRef(), &clientLen,
                                 clientKey.GetDataRef(), &keyLen, &overwrite, &createNode, Out(nameTemplate),
                                 Out(ldif), &deleteRevoked);
        break;
    case kPubApi: result = brix_GetPubApi(PUB_HEADER, Out(module), Out(parameters)); break;
    default: break;
    }
#undef PUB_HEADER
    if (result != 0)
        return result;
    // A CRL channel has no profile. That is -1 in PubChannel, and CreatePubChannel turns it into 0
    // when sending.
    if (c.type == kPubCrlType)
        c.profile = -1;
    c.name = Text(name);
    c.description = Text(description);
    c.schedule = Text(schedule);
    c.retryCount = QString::number(retries);
    c.retryInterval = QString::number(interval);
    c.fileName = Text(fileName);
    c.path = Text(path);
    c.overwrite = overwrite != 0;
    c.createFolder = createFolder != 0;
    c.deleteRevoked = deleteRevoked != 0;
    c.server = Text(server);
    // Without this test a kind that has no port would show "0" instead of an empty field.
    if (c.HasPort())
        c.port = QString::number(port);
    c.user = Text(user);
    // The password is the server's; a loaded channel never shows one.
    c.passwordKept = kind == kPubFtp || kind == kPubSmtp || kind == kPubLdap;
    c.senderDomain = Text(domain);
    c.senderAddress = Text(sender);
    c.recipient = Text(recipient);
    c.attachment = Text(attachment);
    c.subject = Text(subject);
    c.message = Text(message);
    c.appAddress = Text(app);
    c.dataFieldName = Text(dataField);
    c.dataName = Text(dataName);
    c.extraDataName = Text(extraName);
    c.extraData = Text(extraData);
    c.addExtraData = extra != 0;
    c.response = Text(response);
    c.baseDn = Text(baseDn);
    c.attributeType = Text(attribute);
    c.nameTemplate = Text(nameTemplate);
    c.ldif = Text(ldif);
    c.module = Text(module);
    c.parameters = Text(parameters);
    c.verifyServer = verifyServer != 0;
    c.certAuth = certAuth != 0;
    c.createNode = createNode != 0;
    if (kind == kPubFtp || kind == kPubSmtp) {
        // Reverses Forms: 0 and 1 gives TLS with form 1, while 1 and 1 gives form 0 with
        // bothTlsForms set, so that saving sends both switches again.
        c.tls = first || second;
        c.tlsForm = !first && second ? 1 : 0;
        c.bothTlsForms = first && second;
        c.verifyPeer = verify != 0;
    } else {
        // HTTP and LDAP report one switch. The LDAP call does not return verify, so verifyPeer is
        // false there.
        c.tls = tls != 0;
        c.verifyPeer = verify != 0;
    }
    if (c.HasTls()) {
        // Shown in the path field, as the server returns bytes and no file name. It also lets the
        // item pass the checks for an empty path.
        const QString placeholder = GetResString(IDS_PUB_BINARY_VALUE);
        // Each item is marked as kept, even an empty one. The path is filled only if there is
        // something to show.
        const auto keep = [&](PubTlsItem& item, const QByteArray& bytes, bool shown) {
            item.keep = true;
            item.stored = bytes;
            item.path = shown ? placeholder : QString();
        };
        const QByteArray caBytes = Bin(*ca.GetDataRef(), caLen), clientBytes = Bin(*clientCert.GetDataRef(), clientLen);
        keep(c.ca, caBytes, !caBytes.isEmpty());
        keep(c.serverCert, Bin(*serverCert.GetDataRef(), serverLen), serverLen > 0);
        keep(c.clientCert, clientBytes, !clientBytes.isEmpty());
        // The key stays on the server; it goes with its certificate.
        keep(c.clientKey, QByteArray(), !clientBytes.isEmpty());
    }
    return 0;
}

} // namespace policies
