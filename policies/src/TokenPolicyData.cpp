/*
 * Checks token policy input, loads the files it refers to and creates the policy on the remote
 * side. TokenPolicyCommit::Run drives the work: Prepare first turns periods into seconds and reads
 * every needed file into a Prepared, then Send creates the policy and adds its certificates,
 * objects, numbers and layouts one call at a time. Nothing is sent until all local input has been
 * loaded, so a bad file leaves no trace remotely. If an addition fails after the policy exists,
 * Withdraw changes its status. The free functions report a problem through a message id or an
 * empty optional, and only ReadTemplateFile shows its own message.
 */
#include "policies/TokenPolicyData.h"

#include "RemoteArgs.h"

#include "card_layout/XmlConverter.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KypCert.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core/StrReplacer.h"
#include "core/Tools.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QDir>
#include <QFileInfo>

namespace policies {

namespace {

constexpr int kDerFormat = 1;
constexpr int kWithdrawnStatus = 44;

// Compares plain ranges so that just the ASCII digits and letters pass; QChar::isDigit would also
// accept digits of other scripts.
bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Accepts only bytes that parse as a binary certificate, so PEM text has to be decoded before it
// gets here.
bool IsCertificate(const QByteArray& der)
{
    Cx509cert cert;
    return !der.isEmpty() && cert.NewMem(der.constData(), static_cast<uint32_t>(der.size()), kDerFormat);
}

} // namespace

// Returns 0 for a valid value, otherwise the string id of the message to show. Placeholders are
// checked only when tags is set, while the BIN: rules hold in either case.
uint32_t CheckTokenValue(const QString& v, bool tags)
{
    if (tags) {
        // The placeholder must be the whole value: $(hash) alone passes, x$(hash) is refused.
        if (v.contains(u"$(hash)") && v != u"$(hash)")
            return IDS_TP_HASH_ALONE;
        if (v.contains(u"$(empty)") && v != u"$(empty)")
            return IDS_TP_EMPTY_ALONE;
    }
    const qsizetype bin = v.indexOf(u"BIN:");
    // The prefix counts only at the very start, so a value such as xBIN:00 is refused rather than
    // taken as text.
    if (bin > 0)
        return IDS_TP_BIN_FIRST;
    if (bin == 0) {
        qsizetype i = 4;
        // Spaces are allowed between the prefix and the digits but nowhere later. For "BIN: 0A1",
        // i stops at 5 and 8 - 5 leaves 3 digits, which is refused as odd; "BIN: 0A1F" leaves 4
        // and passes.
        while (i < v.size() && v[i] == u' ')
            ++i;
        const qsizetype digits = v.size() - i;
        for (; i < v.size(); ++i)
            if (!IsHex(v[i]))
                return IDS_TP_BIN_NOT_HEX;
        // Zero is even, so without this test a bare prefix would pass the parity check below.
        if (digits == 0)
            return IDS_TP_BIN_NO_DIGITS;
        if (digits % 2 != 0)
            return IDS_TP_BIN_ODD;
    }
    return 0;
}

// Refuses the characters that make up the $(...) notation, so a tag name cannot break the
// placeholder built around it.
bool TagCharsAllowed(const QString& tag)
{
    return !tag.contains(u'$') && !tag.contains(u'(') && !tag.contains(u')');
}

// Flag i becomes bit i, so the order of keyUsage fixes the meaning of the mask: flags 0 and 2 give
// 1 | 4 = 5.
int32_t TokenCertConf::KeyUsageMask() const
{
    int32_t mask = 0;
    for (int i = 0; i < kKeyUsageCount; ++i)
        if (keyUsage[static_cast<size_t>(i)])
            mask |= 1 << i;
    return mask;
}

// One field that differs from kEmptyTag is enough; only both together mean there is no PKCS#11
// data.
bool TokenCertConf::HasPkcs11() const
{
    return !(pkcs11Id == kEmptyTag && pkcs11Label == kEmptyTag);
}

bool TokenCertConf::HasCsp() const
{
    return !cspContainer.isEmpty() && cspContainer != kEmptyTag;
}

// Binary objects are returned unchanged. Certificates may be PEM or DER but always come back as
// DER, and an unknown type gives no result even when the file was readable.
std::optional<QByteArray> LoadObjectData(int type, const QString& path)
{
    const auto bytes = ReadUserFile(path, kMaxInputFileBytes);
    if (!bytes)
        return std::nullopt;
    if (type == kObjectBinary)
        return bytes;
    if (type != kObjectCertificate)
        return std::nullopt;
    static const QByteArray begin("-----BEGIN CERTIFICATE-----"), end("-----END CERTIFICATE-----");
    const qsizetype from = bytes->indexOf(begin);
    if (from >= 0) {
        // The end marker is searched from the begin marker on, so leading text is ignored and only
        // the first certificate of a bundle is used.
        const qsizetype to = bytes->indexOf(end, from);
        if (to < 0)
            return std::nullopt;
        const QByteArray body = bytes->mid(from + begin.size(), to - from - begin.size());
        // The decoder is told to abort on invalid characters, and line breaks count as such.
        // Simplifying turns all whitespace into single spaces, which are then removed.
        const auto decoded = QByteArray::fromBase64Encoding(body.simplified().replace(' ', ""),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !IsCertificate(*decoded))
            return std::nullopt;
        return *decoded;
    }
    if (!IsCertificate(*bytes))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ReadTemplateFile(const QString& folder, const QString& name)
{
    // The name must stay a plain file name: QDir::filePath would follow separators or dots out of
    // the folder and returns an absolute name as it is.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u".." || name == u".") {
        AfxMessageBox(FormatRes(IDS_TP_BAD_TEMPLATE_NAME, name), MB_OK | MB_ICONERROR);
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(name);
    auto bytes = ReadUserFile(path, kMaxInputFileBytes);
    if (!bytes)
        AfxMessageBox(FormatRes(IDS_TP_TEMPLATE_LOAD_FAILED, path), MB_OK | MB_ICONERROR);
    return bytes;
}

// An empty path is a valid, blank side and gives empty buffers. No result means that the
// conversion failed or produced no bitmap.
std::optional<RenderedLayout> RenderLayoutFile(const QString& path)
{
    if (path.isEmpty())
        return RenderedLayout{};
    card_layout::CXmlConverter converter;
    CStrReplacer tags;
    if (converter.ConvertLayout(path, {}, &tags, true, true) != card_layout::CXmlConverter::Ok ||
        converter.GetBitmapBuffer().isEmpty())
        return std::nullopt;
    return RenderedLayout{converter.GetXmlBuffer(), converter.GetJpegBuffer(), converter.GetBitmapBuffer()};
}

// Holds what Prepare computed for Send. The vectors run parallel to the certs, objects and layouts
// of the definition, and Send reads them by the same index without checking sizes.
struct TokenPolicyCommit::Prepared {
    int32_t validity = 0;
    std::vector<std::pair<int32_t, int32_t>> certValidities;  // key, certificate
    std::vector<QByteArray> objects;
    std::vector<RenderedLayout> front, back;
    QByteArray pin, label, doc;
};

TokenPolicyCommit::TokenPolicyCommit(CRovDoc& doc, Folders folders) : m_doc(doc), m_folders(std::move(folders)) {}

// Shows its own message on each failure, so Run simply returns. The output may then be half filled
// and must not be sent.
bool TokenPolicyCommit::Prepare(const TokenPolicyDefinition& p, Prepared& out)
{
    // A period without a value or a unit counts as 0. An empty result comes only from
    // PeriodSeconds and is reported as too long.
    const auto seconds = [](const Period& period) -> std::optional<int32_t> {
        if (period.value.isEmpty() || period.unit < 0)
            return 0;
        return PeriodSeconds(period);
    };
    const auto validity = seconds(p.main.validity);
    if (!validity) {
        AfxMessageBox(IDS_TP_PERIOD_TOO_LONG, MB_OK | MB_ICONERROR);
        return false;
    }
    out.validity = *validity;
    for (const TokenCertConf& c : p.certs) {
        const auto key = seconds(c.keyValidity), cert = seconds(c.certValidity);
        if (!key || !cert) {
            AfxMessageBox(IDS_TP_PERIOD_TOO_LONG, MB_OK | MB_ICONERROR);
            return false;
        }
        out.certValidities.emplace_back(*key, *cert);
    }
    for (const TokenObjectConf& o : p.objects) {
        const auto data = LoadObjectData(o.type, o.path);
        if (!data) {
            AfxMessageBox(FormatRes(IDS_TP_FILE_LOAD_FAILED, o.path), MB_OK | MB_ICONERROR);
            return false;
        }
        out.objects.push_back(*data);
    }
    for (const TokenLayoutConf& l : p.layouts) {
        // Both sides are pushed for every layout, blank ones included; skipping one would shift
        // the later entries against their layouts.
        for (const auto& [path, into] : {std::pair{&l.front, &out.front}, std::pair{&l.back, &out.back}}) {
            const auto rendered = RenderLayoutFile(*path);
            if (!rendered) {
                AfxMessageBox(FormatRes(IDS_TP_FILE_LOAD_FAILED, *path), MB_OK | MB_ICONERROR);
                return false;
            }
            into->push_back(*rendered);
        }
    }
    // A template is a file of its folder, named without any path.
    const struct {
        int on;
        const QString* name;
        const QString* folder;
        QByteArray* into;
    } templates[] = {{p.ext.pin, &p.ext.pinTemplate, &m_folders.pin, &out.pin},
                     {p.ext.label, &p.ext.labelTemplate, &m_folders.label, &out.label},
                     {p.ext.doc, &p.ext.docTemplate, &m_folders.doc, &out.doc}};
    for (const auto& t : templates) {
        // The buffer of a template that is switched off stays empty, and Send passes 0 for its
        // switch or copy count.
        if (!t.on)
            continue;
        const auto bytes = ReadTemplateFile(*t.folder, *t.name);
        if (!bytes)
            return false;
        *t.into = *bytes;
    }
    return true;
}

// On failure, id tells the caller how far it got: -1 if no policy was created, otherwise the id of
// a policy that lacks some of its parts. The additions need that id, so creation comes first.
bool TokenPolicyCommit::Send(const TokenPolicyDefinition& p, const Prepared& r, const QString& guid, int& id)
{
    const BrixHandles h = m_doc.GetHandles();
    const QByteArray none;
    // The policy itself carries the JPEGs of the first layout only, or empty data when there is
    // none. The bitmaps of all layouts follow in the last loop.
    const QByteArray& front = r.front.empty() ? none : r.front[0].jpeg;
    const QByteArray& back = r.back.empty() ? none : r.back[0].jpeg;
    const TokenPolicyMain& m = p.main;
    const TokenPolicyExt& e = p.ext;
    const TokenPolicyEmail& mail = p.email;
    const auto u8 = [](int v) { return static_cast<uint8_t>(v ? 1 : 0); };
    id = -1;
    if (brix_CreateTokenPolicy(h.connection, h.userContext, h.sessionContext, m_doc.GetVSpaceID(), W(guid), m.profile,
                               W(m.name), W(m.description), front.constData(), Size(front), back.constData(),
                               Size(back), m.defaultCert ? m.defaultCertHandle : 0, r.validity, W(m.pattern),
                               none.constData(), 0, e.pin ? 1 : 0, r.pin.constData(), Size(r.pin),
                               e.label ? e.labelCopies : 0, r.label.constData(), Size(r.label),
                               e.doc ? e.docCopies : 0, r.doc.constData(), Size(r.doc), u8(!e.multiPers),
                               u8(e.stockOnly), u8(e.remoteBlock), u8(e.remoteUnblock), u8(e.remoteRenew),
                               u8(m.bindToClient), e.maxUnblocks, e.maxErrors, u8(e.centralPortal),
                               u8(e.selfPortal), u8(e.centralAccept), u8(e.selfAccept), u8(mail.send),
                               W(mail.from), W(mail.to), W(mail.cc), W(mail.bcc), W(mail.subject), W(mail.body),
                               &id) != 0) {
        // Resets whatever the failed call may have stored, so that Run does not withdraw a policy
        // that was never created.
        id = -1;
        return false;
    }
    int entry = 0;
    for (size_t i = 0; i < p.certs.size(); ++i) {
        const TokenCertConf& c = p.certs[i];
        // A negative cspType is raised to 0 before the cast, since -1 would otherwise turn into
        // 255.
        if (brix_AddTokenPolicyCert(h.connection, h.userContext, h.sessionContext, id, c.ca, c.certPolicy, c.handle,
                                    c.keyGen, u8(c.pop), r.certValidities[i].first, c.KeyUsageMask(),
                                    r.certValidities[i].second, W(c.pkcs11Label), W(c.pkcs11Id),
                                    static_cast<uint8_t>(std::max(c.cspType, 0)), W(c.cspContainer), &entry) != 0)
            return false;
    }
    for (size_t i = 0; i < p.objects.size(); ++i) {
        const TokenObjectConf& o = p.objects[i];
        if (brix_AddTokenPolicyObj(h.connection, h.userContext, h.sessionContext, id, o.type, o.acl, o.handle,
                                   W(o.label), r.objects[i].constData(), Size(r.objects[i]), &entry) != 0)
            return false;
    }
    for (const TokenNumberConf& n : p.numbers)
        if (brix_AddTokenPolicyNumber(h.connection, h.userContext, h.sessionContext, id, n.number, W(n.tag), &entry) !=
            0)
            return false;
    for (size_t i = 0; i < p.layouts.size(); ++i) {
        const QByteArray& f = r.front[i].bitmap;
        const QByteArray& b = r.back[i].bitmap;
        if (brix_AddTokenPolicyLayout(h.connection, h.userContext, h.sessionContext, id, p.layouts[i].printerType,
                                      f.constData(), Size(f), b.constData(), Size(b), &entry) != 0)
            return false;
    }
    return true;
}

// Tells the user the outcome either way, because a failed withdrawal leaves an incomplete policy
// under that id.
void TokenPolicyCommit::Withdraw(int id)
{
    const BrixHandles h = m_doc.GetHandles();
    if (brix_ChangeTokenPolicyStatus(h.connection, h.userContext, h.sessionContext, id, kWithdrawnStatus) == 0)
        AfxMessageBox(FormatRes(IDS_TP_WITHDRAWN, id), MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(FormatRes(IDS_TP_NOT_WITHDRAWN, id), MB_OK | MB_ICONERROR);
}

bool TokenPolicyCommit::Run(const TokenPolicyDefinition& policy)
{
    // Once a policy has been created, further calls succeed without sending anything, so a
    // repeated call cannot create a second one. After a failure m_created is still -1 and a new
    // attempt starts over with a fresh GUID.
    if (m_created != -1)
        return true;
    Prepared prepared;
    if (!Prepare(policy, prepared))
        return false;
    // A policy without its GUID is not begun.
    CDynBuff guid;
    if (!NewGuidString(guid))
        return false;
    int id = -1;
    if (!Send(policy, prepared, QString::fromUtf16(guid.GetString()), id)) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        // Only a policy that was really created has a positive id and needs to be withdrawn.
        if (id > 0)
            Withdraw(id);
        return false;
    }
    m_created = id;
    return true;
}

} // namespace policies
