/*
 * Reads request, key and certificate files and carries their content into an IdReqInterface. The
 * file readers at the top wrap the library objects in owning pointers, and the printing, key
 * checking and matching functions build on them. MatchP10Request compares a PKCS #10 request with
 * the items of a profile and fills in the values, while ReadCvRequest takes the holder reference
 * from a CV request. Separately, LoadValidityRule reads a policy's stored times and
 * ComputeRequestValidity hands them to ProposeValidity.
 */
#include "requests/ReqP10Content.h"

#include "requests/BatchValidity.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/TextHelpers.h"
#include "kyp/asn1.h"
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"
#include "pexo/pexo.h"
#include "resources/string_ids.h"


#include <algorithm>
#include <cstring>

namespace requests {

using namespace vocabulary;

namespace {

using P10Ptr = KypPtr<p10req_t, p10req_free>;
using CvReqPtr = KypPtr<cvreq_t, cvreq_free>;
using PkeyPtr = KypPtr<pkey_t, pkey_free>;
using CertPtr = KypPtr<x509cert_t, x509cert_free>;
// The further not-found result of an extension lookup.
constexpr int kNoCreationFunction = 9482;

// The array is a temporary where the callers use it, so the pointer from constData() lasts until
// the end of that call and must not be kept.
QByteArray Path(const QString& path)
{
    return path.toLocal8Bit();
}

// The length is passed along, so the buffer needs no terminating zero. The caller picks the
// encoding, UTF-8 or the system's 8-bit one.
QString BufferText(const buffer_t* buf, bool utf8)
{
    const auto* data = reinterpret_cast<const char*>(buffer_data(buf));
    const auto size = static_cast<qsizetype>(buffer_size(buf));
    return utf8 ? QString::fromUtf8(data, size) : QString::fromLocal8Bit(data, size);
}

QString PublicKeyPem(const buffer_t* der)
{
    const QByteArray base64 =
        QByteArray(reinterpret_cast<const char*>(buffer_data(der)), qsizetype(buffer_size(der))).toBase64();
    QString pem = QStringLiteral("-----BEGIN PUBLIC KEY-----\n");
    // PEM bodies are broken after 64 characters. A key of 91 bytes gives 124 base64 characters, so
    // it takes one line of 64 and one of 60.
    for (qsizetype i = 0; i < base64.size(); i += 64)
        pem += QString::fromLatin1(base64.mid(i, 64)) + QLatin1Char('\n');
    return pem + QStringLiteral("-----END PUBLIC KEY-----\n");
}

// The library's code goes to result when the caller passes one; null means the caller does not
// need it. The returned pointer owns the request and is empty on failure.
P10Ptr ReadP10(const QString& path, int* result)
{
    p10req_t* raw = nullptr;
    const int rc = p10req_new_file(&raw, KYP_FORMAT_PEM, Path(path).constData());
    if (result)
        *result = rc;
    return P10Ptr(rc == KYP_OK ? raw : nullptr);
}

CvReqPtr ReadCv(const QString& path, int* result)
{
    cvreq_t* raw = nullptr;
    const int rc = cvreq_new_file(&raw, Path(path).constData());
    if (result)
        *result = rc;
    return CvReqPtr(rc == 0 ? raw : nullptr);
}

// Tries three kinds in turn, and the first that parses wins. On failure key is left as it was.
bool ReadKey(const QString& path, PkeyPtr& key)
{
    for (int kind : {3, 4, 5}) {
        pkey_t* raw = nullptr;
        if (pkey_read_file(&raw, kind, KYP_FORMAT_PEM, Path(path).constData()) == KYP_OK) {
            key.reset(raw);
            return true;
        }
    }
    return false;
}

CertPtr ReadCert(const QString& path)
{
    // The file name says nothing dependable about the encoding, so PEM is tried first and DER
    // second. An empty pointer means that neither fitted.
    for (int format : {KYP_FORMAT_PEM, KYP_FORMAT_DER}) {
        x509cert_t* raw = nullptr;
        if (x509cert_new_file(&raw, format, Path(path).constData()) == KYP_OK)
            return CertPtr(raw);
    }
    return {};
}

// The general-name tag of a subjectAltName rule.
int GeneralNameTag(const CExtDlgGN_DATA& gn)
{
    // The position in this table is the tag itself, following the GeneralName order of X.509:
    // rfc822Name is 1, dNSName is 2, iPAddress is 7. Entries must not be reordered or left out. An
    // unknown kind gives -1, which equals no real tag.
    static const char* const kKinds[] = {"otherName",    "rfc822Name",   "dNSName",
                                         "x400Address",  "directoryName", "ediPartyName",
                                         "uniformResourceIdentifier", "iPAddress", "registeredID"};
    for (int tag = 0; tag < int(std::size(kKinds)); ++tag)
        if (gn.kindName == QLatin1String(kKinds[tag]))
            return tag;
    return -1;
}

// Whether the name is one value the item can take whole.
bool HasSingleValue(int tag)
{
    return tag == KYP_GN_RFC822_NAME || tag == KYP_GN_DNS_NAME || tag == KYP_GN_URI || tag == KYP_GN_IP_ADDRESS ||
           tag == KYP_GN_REGISTERED_ID;
}

// Turns one name into text, or gives nothing if the library returns no value or the length does
// not suit the kind. The caller should ask HasSingleValue first, because the value is read as an
// ASN.1 string.
std::optional<QString> SingleValue(const gname_t* name, int tag)
{
    void* value = nullptr;
    if (gname_get_value_obj(name, &value) != KYP_OK || !value)
        return std::nullopt;
    const auto* str = static_cast<const asn1_str_t*>(value);
    if (tag == KYP_GN_REGISTERED_ID) {
        char dotted[128] = {};
        if (asn1_oid_get_oid(str, dotted, sizeof dotted) <= 0)
            return std::nullopt;
        return QString::fromLatin1(dotted);
    }
    const auto* bytes = reinterpret_cast<const char*>(asn1_str_get_str(str));
    const int length = asn1_str_get_length(str);
    if (!bytes || length < 0)
        return std::nullopt;
    if (tag == KYP_GN_IP_ADDRESS) {
        // The bytes are read as unsigned; with a signed char, values above 127 would come out
        // negative.
        const auto* b = reinterpret_cast<const uint8_t*>(bytes);
        QStringList parts;
        if (length == 4) {
            for (int i = 0; i < 4; ++i)
                parts << QString::number(b[i]);
            return parts.join(QLatin1Char('.'));
        }
        if (length == 16) {
            // Two bytes make one hexadecimal group without leading zeros: 0x0D and 0xB8 become
            // "db8". Runs of zero groups are written out and not shortened to a double colon.
            for (int i = 0; i < 16; i += 2)
                parts << QString::number((b[i] << 8) | b[i + 1], 16);
            return parts.join(QLatin1Char(':'));
        }
        return std::nullopt;
    }
    return QString::fromLatin1(bytes, length);
}

bool IsRdn(const ReqItem& item)
{
    return item.Kind() == ItemRdn;
}

bool IsGn(const ReqItem& item)
{
    return item.Kind() == ItemGeneralName;
}

// Reads half a moment and takes the other half from now. Exactly three parts are required, and a
// part that is not a number becomes 0, so a date with an unreadable month is invalid and gives
// now.
QDateTime ReadMoment(CRegistry& reg, const QString& subkey, const char16_t* name, bool date, const QDateTime& now)
{
    const QStringList parts = reg.ReadString(subkey, name, QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return now;
    const int a = parts[0].toInt(), b = parts[1].toInt(), c = parts[2].toInt();
    const QDateTime value = date ? QDateTime(QDate(a, b, c), now.time(), Qt::LocalTime)
                                 : QDateTime(now.date(), QTime(a, b, c), Qt::LocalTime);
    return value.isValid() ? value : now;
}

} // namespace

// result tells only how reading went. If the file was read but could not be printed, the function
// returns nothing while result holds the success code, so callers have to check the returned text
// as well.
std::optional<QString> PrintRequestFile(const QString& path, bool cv, int* result)
{
    BufferPtr text(buffer_new());
    if (cv) {
        CvReqPtr req = ReadCv(path, result);
        if (!req || cvreq_print_buf(req.get(), text.get(), 0) != 0)
            return std::nullopt;
    } else {
        P10Ptr req = ReadP10(path, result);
        if (!req || p10req_print_buf(req.get(), text.get(), 0) != KYP_OK)
            return std::nullopt;
    }
    return BufferText(text.get(), true);
}

// Tries the file as a request, then as a key, then as a certificate, and stops at the first that
// parses. For a request or key the kind is set before printing, so it stays known even if the text
// comes out empty.
KeyFile ReadKeyFile(const QString& path)
{
    KeyFile file;
    BufferPtr text(buffer_new());
    if (P10Ptr req = ReadP10(path, nullptr)) {
        file.kind = kInputP10;
        if (p10req_print_buf(req.get(), text.get(), 0) == KYP_OK)
            file.text = BufferText(text.get(), false);
        return file;
    }
    if (PkeyPtr key; ReadKey(path, key)) {
        // Only the public part is shown, never a private key the file may hold.
        file.kind = kInputKey;
        if (pkey_write_pubkey_buf(key.get(), text.get()) == KYP_OK)
            file.text = PublicKeyPem(text.get());
        return file;
    }
    if (CertPtr cert = ReadCert(path)) {
        if (x509cert_write_buf(cert.get(), KYP_FORMAT_PEM, text.get()) == KYP_OK)
            file.text = BufferText(text.get(), false);
    }
    return file;
}

// Goes further than parsing for requests and certificates, since the public key has to come out
// too. format matters only for requests, where it chooses between CV and PKCS #10; an unknown kind
// gives false.
bool KeyFileGivesKey(const QString& path, int32_t kind, int32_t format)
{
    pkey_t* raw = nullptr;
    switch (kind) {
    case kInputP10:
        if (format == kFormatCv) {
            CvReqPtr req = ReadCv(path, nullptr);
            if (!req || cvreq_get_key(req.get(), &raw) != 0)
                return false;
        } else {
            P10Ptr req = ReadP10(path, nullptr);
            if (!req || p10req_get_pubkey(req.get(), &raw) != KYP_OK)
                return false;
        }
        break;
    case kInputKey: {
        PkeyPtr key;
        return ReadKey(path, key);
    }
    case kInputCert: {
        CertPtr cert = ReadCert(path);
        if (!cert || x509cert_get_pubkey(cert.get(), &raw) != KYP_OK)
            return false;
        break;
    }
    default:
        return false;
    }
    // Takes ownership of the key that a case above extracted, so it is freed on return.
    PkeyPtr key(raw);
    return key != nullptr;
}

// Works in three steps: read subject and alternative names, compare their counts with the profile,
// then match them one by one against req.m_items. Items are filled in during matching, so after a
// false return some may already be changed and req should not be used as if untouched. Go by the
// return value, because reason holds a text even on success.
bool MatchP10Request(const QString& path, IdReqInterface& req, QString& reason)
{
    reason = GetResString(IDS_P10_ANALYSIS);
    int rc = 0;
    P10Ptr p10 = ReadP10(path, &rc);
    if (!p10) {
        reason = FormatRes(IDS_P10_READ_FAILED, rc);
        return false;
    }
    distname_t* rawSubject = nullptr;
    rc = p10req_get_subject_obj(p10.get(), &rawSubject);
    // Owned before the code is checked, so each return below frees it. A request without a subject
    // is not an error at this point; the counts decide later.
    DistnamePtr subject(rawSubject);
    if (rc != KYP_OK && rc != KYP_ERR_ABSENT) {
        reason = FormatRes(IDS_P10_SUBJECT_FAILED, rc);
        return false;
    }
    void* rawExtensions = nullptr;
    rc = p10req_get_attr_value_by_id(p10.get(), KYP_OID_EXTENSION_REQUEST, &rawExtensions);
    ExtensionsPtr extensions(static_cast<extensions_t*>(rawExtensions));
    if (rc != KYP_OK && rc != KYP_ERR_ABSENT) {
        reason = FormatRes(IDS_P10_EXTENSION_FAILED, rc);
        return false;
    }
    GnamesPtr names;
    if (extensions) {
        extension_t* altName = nullptr;
        rc = extensions_get_extension_by_id(extensions.get(), KYP_OID_SUBJECT_ALT_NAME, &altName);
        // The codes for absence just mean that the request carries no alternative names, and names
        // then stays empty.
        if (rc != KYP_OK && rc != KYP_ERR_ABSENT && rc != kNoCreationFunction && rc != KYP_ERR_NOT_FOUND) {
            reason = FormatRes(IDS_P10_EXTENSION_OBJECT_FAILED, rc);
            return false;
        }
        // Both the extension and its value stay the list's.
        if (rc == KYP_OK && altName) {
            asn1_str_t* value = nullptr;
            rc = extension_get_value(altName, &value);
            if (rc != KYP_OK || !value) {
                reason = FormatRes(IDS_P10_EXTENSION_VALUE_FAILED, rc);
                return false;
            }
            // The extension's value is itself an encoded structure, so its bytes go into a buffer
            // and are parsed once more as a list of general names.
            BufferPtr octets(buffer_new_mem(asn1_str_get_str(value), size_t(asn1_str_get_length(value))));
            if (!octets) {
                reason = FormatRes(IDS_P10_BUFFER_FAILED, 0);
                return false;
            }
            gnames_t* rawNames = nullptr;
            rc = gnames_new_buf(&rawNames, octets.get());
            names.reset(rawNames);
            if (rc != KYP_OK) {
                reason = FormatRes(IDS_P10_GNAMES_FAILED, rc);
                return false;
            }
        }
    }

    // Set in advance for the matching loops, which return false without a text of their own. The
    // count checks replace it with something more exact.
    reason = GetResString(IDS_P10_PROFILE_COUNT);
    // s and n count the subject and alternative-name items, sReq and nReq the required ones among
    // them. With 5 subject items of which 3 are required, a subject of 3 to 5 attributes passes
    // the count check.
    int s = 0, sReq = 0, n = 0, nReq = 0;
    for (const ReqItem& item : req.m_items) {
        if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
            ++s;
            sReq += rdn->required ? 1 : 0;
        } else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
            ++n;
            nReq += gn->required ? 1 : 0;
        }
    }
    const int rdns = subject ? distname_get_length(subject.get()) : 0;
    if (!subject && sReq >= 1) {
        reason = GetResString(IDS_P10_EMPTY_SUBJECT);
        return false;
    }
    if (subject && rdns < sReq) {
        reason = FormatRes(IDS_P10_SUBJECT_TOO_FEW, rdns, sReq);
        return false;
    }
    if (subject && rdns > s) {
        reason = FormatRes(IDS_P10_SUBJECT_TOO_MANY, rdns, s);
        return false;
    }
    const int m = names ? gnames_get_length(names.get()) : 0;
    if (!names && nReq >= 1) {
        reason = GetResString(IDS_P10_EMPTY_ALT_NAME);
        return false;
    }
    // With no alternative-name items in the profile the counts are not compared here. A request
    // that still carries names is refused in the second loop, where the cursor runs off the end of
    // the items.
    if (names && n > 0 && m < nReq) {
        reason = FormatRes(IDS_P10_ALT_NAME_TOO_FEW, m, nReq);
        return false;
    }
    if (names && n > 0 && m > n) {
        reason = FormatRes(IDS_P10_ALT_NAME_TOO_MANY, m, n);
        return false;
    }

    // The subject's attributes, in order, against the subject items.
    size_t cursor = 0;
    auto& items = req.m_items;
    for (int i = 0; i < rdns; ++i) {
        const rdn_t* rdn = distname_get_rdn(subject.get(), i);
        // Each RDN has to hold exactly one attribute, because an item can take only one value.
        if (!rdn || rdn_get_length(rdn) != 1)
            return false;
        const typeval_t* tv = rdn_get_attr(rdn, 0);
        asn1_str_t* rawValue = nullptr;
        if (!tv || typeval_get_str(tv, &rawValue) != KYP_OK)
            return false;
        Asn1Ptr value(rawValue);
        char dotted[128] = {};
        typeval_get_oid(tv, dotted, sizeof dotted);
        // An OID unknown to the library is compared in dotted form, so a profile item can name it
        // that way.
        const char* longName = oid_oid_to_lname(dotted);
        const QString name = longName ? QString::fromLatin1(longName) : QString::fromLatin1(dotted);
        const int tag = asn1_str_get_type(value.get());
        // Moves through the items until one takes the attribute. With the items commonName
        // (required), organizationName (optional) and countryName, a request holding just the
        // first and last fills commonName, empties organizationName and then fills countryName. A
        // required item with another name ends the match.
        for (;;) {
            if (cursor >= items.size() || !IsRdn(items[cursor]))
                return false;
            auto& item = std::get<CDlgRDN_DATA>(items[cursor].value);
            const bool sameName = item.attributeName.compare(name, Qt::CaseInsensitive) == 0;
            if (!sameName && item.required)
                return false;
            // The name alone is not enough: the string type has to fit the item's charset too. On
            // a mismatch the item is passed over, which lets a later item of the same name with
            // another charset take the value.
            if (sameName && CharsetToAsn1Tag(item.charset) == tag) {
                const auto* bytes = reinterpret_cast<const char*>(asn1_str_get_str(value.get()));
                item.defaultValue = QString::fromLatin1(bytes, asn1_str_get_length(value.get()));
                item.mark = true;
                ++cursor;
                break;
            }
            // Passed over: the item stays empty.
            item.defaultValue.clear();
            ++cursor;
            if (cursor < items.size() && IsRdn(items[cursor])) {
                const auto& next = std::get<CDlgRDN_DATA>(items[cursor].value);
                if (next.attributeName.compare(name, Qt::CaseInsensitive) != 0 && next.required)
                    return false;
            }
        }
    }

    // The names, in order, against the subjectAltName items.
    for (int i = 0; i < m; ++i) {
        gname_t* rawName = nullptr;
        if (gnames_get_name(names.get(), i, &rawName) != KYP_OK || !rawName)
            return false;
        const int tag = gname_get_tag(rawName);
        // Items that are not alternative names are skipped, which also covers subject items the
        // first loop did not reach. An optional item of another kind is passed over, a required
        // one ends the match.
        for (;;) {
            if (cursor >= items.size())
                return false;
            if (!IsGn(items[cursor])) {
                ++cursor;
                continue;
            }
            auto& item = std::get<CExtDlgGN_DATA>(items[cursor].value);
            const int itemTag = GeneralNameTag(item);
            if (itemTag != tag) {
                if (item.required)
                    return false;
                ++cursor;
                continue;
            }
            // Kinds without a single value, such as directoryName, match by tag alone, and the
            // item keeps its value and mark.
            if (HasSingleValue(tag)) {
                const auto value = SingleValue(rawName, tag);
                if (!value)
                    return false;
                item.value = *value;
                item.mark = 1;
            }
            ++cursor;
            break;
        }
    }

    // Optional items that the request did not supply are emptied, including those after the
    // cursor's last position. Otherwise the profile's default would stand in the request as though
    // the file had contained it.
    for (ReqItem& item : items) {
        if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
            if (!rdn->required && !rdn->mark)
                rdn->defaultValue.clear();
        } else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
            if (!gn->required && !gn->mark && HasSingleValue(GeneralNameTag(*gn)))
                gn->value.clear();
        }
    }
    return true;
}

// The first two characters are the country, the last five the sequence number, and the rest the
// mnemonic: "DEMYKEY00001" splits into "DE", "MYKEY" and "00001". Eight characters is the least
// that leaves a mnemonic of one; shorter input returns false and leaves req unchanged.
bool SplitHolderReference(const QString& reference, IdReqInterface& req)
{
    if (reference.size() < 8)
        return false;
    req.m_strCvcCountryCode = reference.left(2);
    req.m_strCvcHolderMnemonic = reference.mid(2, reference.size() - 7);
    req.m_strCvcSequenceNumber = reference.right(5);
    return true;
}

bool ReadCvRequest(const QString& path, IdReqInterface& req)
{
    CvReqPtr cv = ReadCv(path, nullptr);
    if (!cv)
        return false;
    char reference[100] = {};
    uint32_t length = 0;
    if (cvreq_get_holder_ref(cv.get(), reference, sizeof reference, &length) != 0)
        return false;
    // The length is capped at 99, so no more is read than the array holds ahead of its last byte.
    return SplitHolderReference(QString::fromLatin1(reference, qsizetype(std::min<uint32_t>(length, 99))), req);
}

// Reads the values that CDlgReqTokenTime::SaveSettings writes, so reg has to be open at that
// dialog's page. Without the saved mark the default rule comes back with nothing else read.
ValidityRule LoadValidityRule(CRegistry& reg, int32_t policyId)
{
    ValidityRule rule;
    const QString key = QString::number(policyId);
    if (reg.ReadDword(key, u"saved", 0) != 1)
        return rule;
    // One reading of the clock serves as the fallback for each moment, so missing values agree
    // with one another.
    const QDateTime now = QDateTime::currentDateTime();
    rule.saved = true;
    rule.kind = int32_t(reg.ReadDword(key, u"m_iBtnFRA", 0));
    rule.offset = reg.ReadDword(key, u"m_iBtnRNDT", 0) != 0;
    rule.offsetValue = reg.ReadString(key, u"m_strEdTimeValue", QString());
    rule.offsetUnit = int32_t(reg.ReadDword(key, u"m_iCbxTimeType", 0));
    rule.certValue = reg.ReadString(key, u"m_strEdCertValue", QString());
    rule.certUnit = int32_t(reg.ReadDword(key, u"m_iCbxCertType", 0));
    rule.keyValue = reg.ReadString(key, u"m_strEdKeyValue", QString());
    rule.keyUnit = int32_t(reg.ReadDword(key, u"m_iCbxKeyType", 0));
    rule.fullDays = reg.ReadDword(key, u"m_iBtnFullDay", 0) != 0;
    rule.disabled = reg.ReadDword(key, u"m_iBtnDisabled", 0) == 1;
    // Joins the separately stored date and time into one local moment: a stored time of "08 30 00"
    // puts half past eight on the stored date. If one half is missing, that half alone comes from
    // now.
    auto moment = [&](const char16_t* date, const char16_t* time) {
        const QDateTime d = ReadMoment(reg, key, date, true, now), t = ReadMoment(reg, key, time, false, now);
        return QDateTime(d.date(), t.time(), Qt::LocalTime);
    };
    rule.keyFrom = moment(u"m_tmKeyDateFrom", u"m_tmKeyTimeFrom");
    rule.keyTo = moment(u"m_tmKeyDateTo", u"m_tmKeyTimeTo");
    rule.certFrom = moment(u"m_tmCertDateFrom", u"m_tmCertTimeFrom");
    rule.certTo = moment(u"m_tmCertDateTo", u"m_tmCertTimeTo");
    return rule;
}

// Builds a time rule only for the relative and fixed kinds; for any other kind ProposeValidity
// gets none. The saved and disabled flags are not looked at here, so a caller that cares about
// them has to test them itself.
void ComputeRequestValidity(const ValidityRule& rule, const QDateTime& now, IdReqInterface& req)
{
    std::optional<TokenTimeRule> timeRule;
    if (rule.kind == ValidityRule::kRelative || rule.kind == ValidityRule::kFixed) {
        TokenTimeRule& r = timeRule.emplace();
        r.mode = rule.kind;
        r.shiftFromNow = rule.offset ? 1 : 0;
        r.shiftValue = rule.offsetValue;
        r.shiftUnit = rule.offsetUnit;
        r.certValue = rule.certValue;
        r.certUnit = rule.certUnit;
        r.keyValue = rule.keyValue;
        r.keyUnit = rule.keyUnit;
        r.fullDays = rule.fullDays ? 1 : 0;
        // Each moment fills two neighbouring places, because LoadValidityRule has already joined
        // date and time. The order is key start, key end, certificate start, certificate end.
        r.values = {rule.keyFrom, rule.keyFrom, rule.keyTo, rule.keyTo,
                    rule.certFrom, rule.certFrom, rule.certTo, rule.certTo};
    }
    ProposeValidity(req, timeRule, now);
}

} // namespace requests
