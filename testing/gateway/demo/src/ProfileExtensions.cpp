// The extensions of a certificate issued under an X.509 profile: the CA
// makes those the profile describes, and takes the subject's alternative
// names, directory attributes and signature type from the request, since
// their values are the subscriber's. An extension the request carries and
// the profile does not name stays out of the certificate.
#include "ProfileExtensions.h"
#include "OpensslDer.h"

#include "vocabulary/Tables.h"
#include "vocabulary/X509Prof.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QString>

#include <array>
#include <memory>

namespace gateway_demo {

namespace {

using namespace vocabulary;

// The stack owns its elements, so the deleter frees every extension together with the list;
// freeing the stack alone would leak them.
struct ExtsFree {
    void operator()(STACK_OF(X509_EXTENSION) * list) const { sk_X509_EXTENSION_pop_free(list, X509_EXTENSION_free); }
};

// A text as it may stand in a configuration value; nothing when it cannot
// (a comma would split a list, a quote or line break would end the value).
std::optional<std::string> Safe(const QString& text)
{
    // The backslash is refused too, since it is the configuration's own escape character. Empty
    // text counts as unusable, so callers need no separate test for a missing value.
    if (text.isEmpty() || text.contains(u',') || text.contains(u'"') || text.contains(u'\\') ||
        text.contains(u'\n') || text.contains(u'\r'))
        return std::nullopt;
    std::string out;
    for (const char c : text.toStdString()) {
        // In a configuration value '$' starts a variable and '#' a comment, so both are escaped:
        // "a#b" becomes "a\#b". Without this the value would be expanded or cut short.
        if (c == '$' || c == '#')
            out += '\\';
        out += c;
    }
    return out;
}

// "URI:http://..." for the general names the CA writes.
std::optional<std::string> GeneralName(const CExtDlgGNBase_DATA& gn)
{
    // Maps the record's kind to the prefix OpenSSL expects. A kind outside this table gives
    // nothing, even when its value is usable.
    static const std::array<std::pair<const char*, const char*>, 5> kKinds = {
        {{"rfc822Name", "email"}, {"dNSName", "DNS"}, {"uniformResourceIdentifier", "URI"}, {"iPAddress", "IP"},
         {"registeredID", "RID"}}};
    const auto value = Safe(gn.value);
    for (const auto& [name, type] : kKinds)
        if (gn.kindName == QLatin1String(name) && value)
            return std::string(type) + ':' + *value;
    return std::nullopt;
}

// All or nothing: one name that cannot be written fails the whole list instead of being dropped,
// so the certificate never gets a shorter list than the profile has. An empty list gives nothing
// as well.
std::optional<std::string> GeneralNames(const std::vector<CExtDlgGNBase_DATA>& names)
{
    std::string out;
    for (const auto& gn : names) {
        const auto one = GeneralName(gn);
        if (!one)
            return std::nullopt;
        // A comma can only be a separator here, because Safe refuses values that contain one. Two
        // names give, for instance, "DNS:a,RID:1.2.3".
        out += (out.empty() ? "" : ",") + *one;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// The general name as OpenSSL's object; null for a kind the CA does not write.
GENERAL_NAME* GeneralNameObject(const CExtDlgGNBase_DATA& gn)
{
    // These values go straight to OpenSSL's converter and not through a configuration text, so
    // Safe and its escapes are not applied. The caller owns the object returned; it is null also
    // when the converter refuses the value, such as a malformed IP address.
    static const std::array<std::pair<const char*, int>, 5> kKinds = {
        {{"rfc822Name", GEN_EMAIL}, {"dNSName", GEN_DNS}, {"uniformResourceIdentifier", GEN_URI},
         {"iPAddress", GEN_IPADD}, {"registeredID", GEN_RID}}};
    const std::string value = gn.value.toStdString();
    for (const auto& [name, type] : kKinds)
        if (gn.kindName == QLatin1String(name) && !value.empty())
            return a2i_GENERAL_NAME(nullptr, nullptr, nullptr, type, value.c_str(), 0);
    return nullptr;
}

// "OID(1.2.3)" and similar own names give their identifier.
std::string Identifier(const QString& name)
{
    // Takes the text between the first '(' and the last ')'. For "OID(1.2.3)" open is 3 and close
    // is 9, so five characters from position 4 give "1.2.3". A name without such a pair is
    // returned whole, trimmed.
    const qsizetype open = name.indexOf(u'('), close = name.lastIndexOf(u')');
    return (open >= 0 && close > open ? name.mid(open + 1, close - open - 1) : name).trimmed().toStdString();
}

// Turns records into lines of the configuration's [ext] section. Extensions with structured values
// put further named sections into a shared text and refer to them by name, so one Writer has to
// serve all records of a document: its counter keeps those names distinct.
class Writer {
public:
    // Chooses the form by the record's dynamic type and returns one "name = value" line without
    // the line break. Nothing means the type has no form here or its content cannot be written;
    // both callers then give up the whole profile. A new extension type needs its own branch
    // before the final return.
    std::optional<std::string> Write(const CExtDlgBase_DATA& record)
    {
        // A critical CA record with path length 0 gives "basicConstraints =
        // critical,CA:TRUE,pathlen:0". An empty path length leaves the part out, which means no
        // limit, unlike 0.
        if (const auto* r = dynamic_cast<const CExtDlgBC_DATA*>(&record))
            return "basicConstraints = " + Crit(r) + (r->cA ? "CA:TRUE" : "CA:FALSE") +
                   (r->pathLength.isEmpty() ? "" : ",pathlen:" + r->pathLength.toStdString());
        if (const auto* r = dynamic_cast<const CExtDlgKU_DATA*>(&record)) {
            std::string names;
            // Flag i is named by kNames[i], so the two must keep the same order. With no flag set
            // there is nothing to write and the record fails.
            for (size_t i = 0; i < r->flags.size(); ++i)
                if (r->flags[i])
                    names += (names.empty() ? "" : ",") + std::string(CExtDlgKU_DATA::kNames[i]);
            return names.empty() ? std::nullopt : std::optional("keyUsage = " + Crit(r) + names);
        }
        if (const auto* r = dynamic_cast<const CExtDlgEKU_DATA*>(&record)) {
            std::string names;
            // The selection holds indices into names. An index out of range is skipped rather than
            // refused; the record fails only when no usable index remains.
            for (const int32_t i : r->selected)
                if (i >= 0 && static_cast<size_t>(i) < r->names.size())
                    names += (names.empty() ? "" : ",") + Identifier(r->names[static_cast<size_t>(i)]);
            return names.empty() ? std::nullopt : std::optional("extendedKeyUsage = " + Crit(r) + names);
        }
        // "hash" lets OpenSSL derive the identifier from the subject's public key, so the
        // certificate must already have its key when the configuration is applied. Any other
        // method writes the record's own identifier.
        if (const auto* r = dynamic_cast<const CExtDlgSKI_DATA*>(&record))
            return "subjectKeyIdentifier = " + Crit(r) +
                   (r->method == QLatin1String("hash") ? std::string("hash") : r->keyIdentifier.toStdString());
        // "always" makes OpenSSL fail when the issuer has no key identifier instead of leaving it
        // out, and include issuer and serial even beside a key identifier. With both flags the
        // value is "keyid:always,issuer:always".
        if (const auto* r = dynamic_cast<const CExtDlgAKI_DATA*>(&record))
            return "authorityKeyIdentifier = " + Crit(r) + (r->keyIdentifier ? "keyid:always" : "") +
                   (r->keyIdentifier && r->issuerAndSerial ? "," : "") + (r->issuerAndSerial ? "issuer:always" : "");
        if (const auto* r = dynamic_cast<const CExtDlgAIA_DATA*>(&record))
            return Access("authorityInfoAccess", r, r->accessDescriptions);
        if (const auto* r = dynamic_cast<const CExtDlgSIA_DATA*>(&record))
            return Access("subjectInfoAccess", r, r->accessDescriptions);
        if (const auto* r = dynamic_cast<const CExtDlgCDP_DATA*>(&record))
            return Points("crlDistributionPoints", r, r->distributionPoints);
        if (const auto* r = dynamic_cast<const CExtDlgfCRL_DATA*>(&record))
            return Points("freshestCRL", r, r->distributionPoints);
        if (const auto* r = dynamic_cast<const CExtDlgCP_DATA*>(&record))
            return Policies(r);
        return std::nullopt;
    }
    // The sections the written lines refer to. The caller appends them after the last line of
    // [ext]: a section header ends the section before it, so adding them earlier would move the
    // remaining extension lines out of [ext].
    std::string sections;

private:
    // OpenSSL recognises the critical mark only at the start of the value, so every form puts it
    // before anything else.
    static std::string Crit(const CExtDlgBase_DATA* r) { return r->IsCritical() ? "critical," : ""; }

    std::string Section(const char* kind)
    {
        // One counter serves all kinds: a policy with one notice takes "policy1" and "notice2",
        // and the next policy is "policy3".
        return std::string(kind) + std::to_string(++count_);
    }

    // Shared by the two access extensions, whose values have the same form: pairs of method and
    // location such as "OCSP;URI:...", joined by commas. A description with an unknown method or
    // an unwritable name fails the extension.
    std::optional<std::string> Access(const char* ext, const CExtDlgBase_DATA* r, const std::vector<CDlgAD_DATA>& ads)
    {
        // OpenSSL reads a method either by its name or as a dotted identifier, so the table may
        // mix both.
        static const std::array<std::pair<const char*, const char*>, 4> kMethods = {
            {{"ocsp", "OCSP"}, {"caIssuers", "caIssuers"}, {"timeStamp", "1.3.6.1.5.5.7.48.3"},
             {"caRepository", "1.3.6.1.5.5.7.48.5"}}};
        std::string list;
        for (const CDlgAD_DATA& ad : ads) {
            const auto gn = GeneralName(ad);
            const char* method = nullptr;
            for (const auto& [n, m] : kMethods)
                if (ad.accessMethod == QLatin1String(n))
                    method = m;
            if (!gn || !method)
                return std::nullopt;
            list += (list.empty() ? "" : ",") + std::string(method) + ';' + *gn;
        }
        return list.empty() ? std::nullopt : std::optional(std::string(ext) + " = " + Crit(r) + list);
    }

    std::optional<std::string> Points(const char* ext, const CExtDlgBase_DATA* r, const std::vector<CDlgDP_DATA>& dps)
    {
        // OpenSSL's names of the reasons, in the order of the record's flags.
        static const std::array<const char*, 9> kReasons = {
            "unused", "keyCompromise", "CACompromise", "affiliationChanged", "superseded",
            "cessationOfOperation", "certificateHold", "privilegeWithdrawn", "AACompromise"};
        std::string list;
        // Each point becomes a section of its own and the extension's value lists the section
        // names, as in "crlDistributionPoints = dp1,dp2". Here the names stand bare, while
        // policies need '@' before theirs.
        for (const CDlgDP_DATA& dp : dps) {
            const std::string section = Section("dp");
            std::string body;
            if (dp.hasName) {
                // Only a full name (kind 0) can be written; a point named relative to its issuer
                // fails the extension.
                const auto names = dp.nameKind == 0 ? GeneralNames(dp.fullName) : std::nullopt;
                if (!names)
                    return std::nullopt;
                body += "fullname = " + *names + "\n";
            }
            if (dp.hasReasons) {
                std::string reasons;
                // Flag i selects kReasons[i]: with flags 1 and 2 set the line is "reasons =
                // keyCompromise,CACompromise".
                for (size_t i = 0; i < dp.reasons.size(); ++i)
                    if (dp.reasons[i])
                        reasons += (reasons.empty() ? "" : ",") + std::string(kReasons[i]);
                body += "reasons = " + reasons + "\n";
            }
            if (dp.hasCrlIssuer) {
                const auto names = GeneralNames(dp.crlIssuer);
                if (!names)
                    return std::nullopt;
                body += "CRLissuer = " + *names + "\n";
            }
            // A section is added only once its body is complete. Sections of earlier points do
            // stay behind when a later point fails, but the callers discard the Writer's text in
            // that case.
            sections += "[" + section + "]\n" + body;
            list += (list.empty() ? "" : ",") + section;
        }
        return list.empty() ? std::nullopt : std::optional(std::string(ext) + " = " + Crit(r) + list);
    }

    std::optional<std::string> Policies(const CExtDlgCP_DATA* r)
    {
        std::string list;
        for (const CExtDlgCPPI_DATA& pi : r->policies) {
            const std::string section = Section("policy");
            std::string body = "policyIdentifier = " + Identifier(pi.policyIdentifier) + "\n";
            // Qualifiers are numbered per policy, giving CPS.1, CPS.2 and so on. A repeated key in
            // a section would replace the earlier one; OpenSSL ignores the suffix when it matches
            // the key.
            int cps = 0, notices = 0;
            for (const CExtDlgCPQU_DATA& q : pi.qualifiers) {
                // Kind 0 is a CPS address; every other kind is written as a user notice.
                if (q.kind == 0) {
                    const auto uri = Safe(q.cpsUri);
                    if (!uri)
                        return std::nullopt;
                    body += "CPS." + std::to_string(++cps) + " = \"" + *uri + "\"\n";
                    continue;
                }
                const std::string notice = Section("notice");
                std::string text;
                if (q.hasExplicitText) {
                    const auto explicit_text = Safe(q.explicitText);
                    if (!explicit_text)
                        return std::nullopt;
                    text += "explicitText = \"" + *explicit_text + "\"\n";
                }
                // A notice reference needs both parts, so an unusable organization or an empty
                // list of numbers fails the extension. Numbers 1 and 2 give "noticeNumbers = 1,2".
                if (q.hasNoticeRef) {
                    const auto organization = Safe(q.organization);
                    std::string numbers;
                    for (const QString& n : q.noticeNumbers)
                        numbers += (numbers.empty() ? "" : ",") + n.trimmed().toStdString();
                    if (!organization || numbers.empty())
                        return std::nullopt;
                    text += "organization = \"" + *organization + "\"\nnoticeNumbers = " + numbers + "\n";
                }
                // The notice's section goes into the shared text at once while the policy's lines
                // wait in body. Writing both directly to sections would put the notice's header in
                // the middle of the policy and cut off its remaining lines.
                sections += "[" + notice + "]\n" + text;
                body += "userNotice." + std::to_string(++notices) + " = @" + notice + "\n";
            }
            sections += "[" + section + "]\n" + body;
            // Each item brings its own leading comma because the value starts with the "ia5org"
            // option: "ia5org,@policy1,@policy3". The list is therefore empty exactly when the
            // record has no policies. The option makes OpenSSL encode the organization of a notice
            // as an IA5String.
            list += ",@" + section;
        }
        return list.empty() ? std::nullopt : std::optional("certificatePolicies = " + Crit(r) + "ia5org" + list);
    }

    int count_ = 0;
};

// Accepts null, for which ToDer gives an empty string, so callers can pass the result of a
// creation that failed without testing it first. The extension stays the caller's.
std::optional<std::string> ExtensionDer(X509_EXTENSION* ext)
{
    std::string der = ToDer<X509_EXTENSION, i2d_X509_EXTENSION>(ext);
    if (der.empty())
        return std::nullopt;
    return der;
}

// DER of a tagged value around the content.
std::string Tlv(int tag, int klass, bool constructed, const std::string& content)
{
    // The size covers header and content. The header is written at the front and the content
    // replaces the tail: three bytes in a SEQUENCE make a string of five, with 30 03 first and the
    // content from offset 2. ASN1_put_object moves p, so the string itself is used for the second
    // step.
    std::string out(static_cast<size_t>(ASN1_object_size(constructed, static_cast<int>(content.size()), tag)), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    ASN1_put_object(&p, constructed, static_cast<int>(content.size()), tag, klass);
    out.replace(out.size() - content.size(), content.size(), content);
    return out;
}

std::string Seq(const std::string& content)
{
    return Tlv(V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL, true, content);
}

// The second argument of OBJ_txt2obj admits dotted numbers only, not names. The result is the
// complete element with tag and length, ready to be joined to others.
std::optional<std::string> Oid(const char* text)
{
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> oid(OBJ_txt2obj(text, 1), ASN1_OBJECT_free);
    std::string der = ToDer<ASN1_OBJECT, i2d_ASN1_OBJECT>(oid.get());
    if (der.empty())
        return std::nullopt;
    return der;
}

std::optional<std::string> Integer(const QString& text)
{
    bool ok = false;
    // Empty text, text that is not a number and a number beyond 64 bits all leave ok false and so
    // give nothing. "10" gives the bytes 02 01 0A.
    const long long value = text.trimmed().toLongLong(&ok);
    std::unique_ptr<ASN1_INTEGER, decltype(&ASN1_INTEGER_free)> n(ASN1_INTEGER_new(), ASN1_INTEGER_free);
    std::string der = ok && n && ASN1_INTEGER_set_int64(n.get(), value)
                          ? ToDer<ASN1_INTEGER, i2d_ASN1_INTEGER>(n.get())
                          : std::string();
    if (der.empty())
        return std::nullopt;
    return der;
}

// The content of a DER SEQUENCE; nothing when the bytes are not one.
std::optional<std::string> SequenceContent(const std::string& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    long length = 0;
    int tag = 0, klass = 0;
    // Moves p past the header and reports an unreadable header by bit 0x80, which empty input sets
    // too. The tag and length may be used only after that bit is tested.
    const int flags = ASN1_get_object(&p, &length, &tag, &klass, static_cast<long>(der.size()));
    if ((flags & 0x80) || tag != V_ASN1_SEQUENCE || klass != V_ASN1_UNIVERSAL)
        return std::nullopt;
    const size_t at = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(der.data()));
    // The element must fill the input exactly, so trailing bytes are refused. For 30 03 and three
    // more bytes, at is 2 and length is 3, which matches the size of 5, and the last three bytes
    // are returned.
    if (at + static_cast<size_t>(length) != der.size())
        return std::nullopt;
    return der.substr(at);
}

// The profile's QC statements; the subject's signature type is the one the
// request carries (requested: its qcStatements value, or empty).
std::optional<std::string> QcStatements(const CExtDlgQcStatement_DATA& r, const std::string& requested)
{
    // Collects the finished statements one after another; the outer SEQUENCE is put around them
    // once, at the end.
    std::string content;
    for (const CDlgQcS_DATA& s : r.statements) {
        const QString& kind = s.kindName;
        // Stays empty for an unknown kind and when an identifier or number could not be encoded,
        // so a single test after the chain catches all these cases and fails the whole value.
        std::optional<std::string> statement;
        if (kind == QLatin1String("qcCompliance")) {
            statement = Oid("0.4.0.1862.1.1");
        } else if (kind == QLatin1String("qcSSCD")) {
            statement = Oid("0.4.0.1862.1.4");
        } else if (kind == QLatin1String("qcRetentionPeriod")) {
            const auto id = Oid("0.4.0.1862.1.3");
            const auto years = Integer(s.retentionPeriod);
            if (id && years)
                statement = *id + *years;
        } else if (kind == QLatin1String("qcLimitValue")) {
            const auto id = Oid("0.4.0.1862.1.2");
            const auto amount = Integer(s.amount), exponent = Integer(s.exponent);
            const std::string currency = s.currency.toStdString();
            // The currency must have exactly three characters. The statement is its identifier
            // followed by a SEQUENCE of currency, amount and exponent; by the standard the limit
            // is the amount times ten to the exponent, so 5 and 3 stand for 5000.
            if (id && amount && exponent && currency.size() == 3)
                statement = *id + Seq(Tlv(V_ASN1_PRINTABLESTRING, V_ASN1_UNIVERSAL, false, currency) + *amount +
                                      *exponent);
        } else if (kind == QLatin1String("subjectSignatureType")) {
            // A request without the extension adds nothing and is no error, but a carried value
            // that is not one whole SEQUENCE fails the extension.
            const auto carried = requested.empty() ? std::nullopt : SequenceContent(requested);
            if (!requested.empty() && !carried)
                return std::nullopt;
            // The carried value is itself a SEQUENCE of statements. Its content joins the list
            // without the outer header, and the loop goes on before the wrapping below, which
            // would nest it one level too deep.
            content += carried.value_or(std::string());
            continue;
        }
        if (!statement)
            return std::nullopt;
        content += Seq(*statement);
    }
    return Seq(content);
}

// A ready extension of the identifier and value.
std::optional<std::string> Extension(const ASN1_OBJECT* oid, bool critical, const std::string& value)
{
    // The value is the DER that belongs inside the extension's OCTET STRING. OpenSSL copies both
    // the identifier and the octets into the extension, so the caller keeps its identifier and
    // octets is freed here.
    std::unique_ptr<ASN1_OCTET_STRING, decltype(&ASN1_OCTET_STRING_free)> octets(ASN1_OCTET_STRING_new(),
                                                                                 ASN1_OCTET_STRING_free);
    if (!octets || !ASN1_OCTET_STRING_set(octets.get(), reinterpret_cast<const unsigned char*>(value.data()),
                                          static_cast<int>(value.size())))
        return std::nullopt;
    std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> ext(
        X509_EXTENSION_create_by_OBJ(nullptr, oid, critical ? 1 : 0, octets.get()), X509_EXTENSION_free);
    return ExtensionDer(ext.get());
}

// A DER extension of the profile as it stands there.
std::optional<std::string> Fixed(const CExtDlgDER_DATA& r)
{
    // fromHex skips characters that are not hex digits, so separators between the bytes do no
    // harm. The bytes become the extension's value without being parsed; an empty result is
    // refused.
    const QByteArray value = QByteArray::fromHex(r.der.toLatin1());
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> oid(OBJ_txt2obj(r.oid.toLatin1().constData(), 1),
                                                                  ASN1_OBJECT_free);
    if (!oid || value.isEmpty())
        return std::nullopt;
    return Extension(oid.get(), r.IsCritical(), value.toStdString());
}

// The issuing distribution point of the record (DER Extension).
std::optional<std::string> IssuingDistributionPoint(const CExtDlgIDP_DATA& r)
{
    // Owns the whole structure: whatever is attached to it below is freed with it, which is why
    // the early returns need no cleanup of their own.
    std::unique_ptr<ISSUING_DIST_POINT, decltype(&ISSUING_DIST_POINT_free)> idp(ISSUING_DIST_POINT_new(),
                                                                                ISSUING_DIST_POINT_free);
    if (!idp)
        return std::nullopt;
    if (r.hasName) {
        DIST_POINT_NAME* name = DIST_POINT_NAME_new();
        // Attached before the null test and before it is filled, so that every later return frees
        // it through idp.
        idp->distpoint = name;
        if (!name)
            return std::nullopt;
        // The type tells OpenSSL which member of the union is in use, for encoding and for freeing
        // alike, so it is set before either list is created.
        name->type = r.nameKind == 0 ? 0 : 1;
        if (r.nameKind == 0) {
            name->name.fullname = sk_GENERAL_NAME_new_null();
            for (const CExtDlgGNBase_DATA& gn : r.fullName) {
                GENERAL_NAME* one = GeneralNameObject(gn);
                // The list takes the name over only when the push succeeds. Until then it belongs
                // to this function and must be freed here; freeing null is allowed, which covers a
                // name that could not be made.
                if (!one || !name->name.fullname || !sk_GENERAL_NAME_push(name->name.fullname, one)) {
                    GENERAL_NAME_free(one);
                    return std::nullopt;
                }
            }
        } else {
            static const std::array<std::pair<const char*, int>, 3> kCharsets = {
                {{"utf8", V_ASN1_UTF8STRING}, {"printable", V_ASN1_PRINTABLESTRING}, {"ia5", V_ASN1_IA5STRING}}};
            name->name.relativename = sk_X509_NAME_ENTRY_new_null();
            for (const CDlgRDNBase_DATA& rdn : r.relativeName) {
                // A charset not in the table is written as UTF-8.
                int type = V_ASN1_UTF8STRING;
                for (const auto& [charset, t] : kCharsets)
                    if (rdn.charset == QLatin1String(charset))
                        type = t;
                const std::string value = rdn.value.toStdString();
                X509_NAME_ENTRY* entry = X509_NAME_ENTRY_create_by_txt(
                    nullptr, rdn.attributeName.toStdString().c_str(), type,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
                // The same ownership rule as for full names: a failed push leaves the entry with
                // this function. The entry is null when, for instance, OpenSSL does not know the
                // attribute's name.
                if (!entry || !name->name.relativename || !sk_X509_NAME_ENTRY_push(name->name.relativename, entry)) {
                    X509_NAME_ENTRY_free(entry);
                    return std::nullopt;
                }
            }
        }
        // The count of a null list is -1, so the one test below refuses both an empty name and a
        // list that could not be allocated.
        const int count = r.nameKind == 0 ? sk_GENERAL_NAME_num(name->name.fullname)
                                          : sk_X509_NAME_ENTRY_num(name->name.relativename);
        if (count <= 0)
            return std::nullopt;
    }
    constexpr int kTrue = 0xFF;  // DER's TRUE
    // OpenSSL writes the stored number as the BOOLEAN's byte, so 1 would not be valid DER. Zero is
    // the default and is left out of the encoding.
    idp->onlyuser = r.onlyContainsUserCerts ? kTrue : 0;
    idp->onlyCA = r.onlyContainsCACerts ? kTrue : 0;
    idp->indirectCRL = r.indirectCRL ? kTrue : 0;
    idp->onlyattr = r.onlyContainsAttributeCerts ? kTrue : 0;
    if (r.hasReasons) {
        idp->onlysomereasons = ASN1_BIT_STRING_new();
        if (!idp->onlysomereasons)
            return std::nullopt;
        // Bit i of the string stands for reason i. Setting a bit can fail because the string grows
        // as needed.
        for (size_t i = 0; i < r.reasons.size(); ++i)
            if (r.reasons[i] && !ASN1_BIT_STRING_set_bit(idp->onlysomereasons, static_cast<int>(i), 1))
                return std::nullopt;
    }
    std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> ext(
        X509V3_EXT_i2d(NID_issuing_distribution_point, r.IsCritical() ? 1 : 0, idp.get()), X509_EXTENSION_free);
    return ExtensionDer(ext.get());
}

} // namespace

// Sorts the profile's CRL extensions three ways: number, reason, date and hold instruction become
// flags or codes, since their values are not in the profile; DER forms go to the ready lists; the
// rest become configuration lines. Any extension that fits none of these fails the whole call, so
// a CRL is not made with part of its profile.
std::optional<CrlExtensions> ProfileCrlExtensions(const std::string& profile_xml)
{
    LoadTypeTables();
    X509Elem profile;
    CRovX509Prof reader;
    if (!reader.ParseText(profile, QString::fromStdString(profile_xml)))
        return std::nullopt;
    CrlExtensions out;
    // The bare header also serves as a marker: if the text is still the same after the loop, no
    // line was written and the configuration is cleared.
    out.crl.config = "[ext]\n";
    Writer writer;
    for (size_t i = 0; i < profile.m_crlExtensionNames.size(); ++i) {
        // Names, flags and records are parallel lists; the same index must be used in all three.
        const QString& name = profile.m_crlExtensionNames[i];
        const bool critical = profile.m_crlExtensionCritical[i] != 0;
        const CExtDlgBase_DATA* record = profile.m_crlExtensions[i].get();
        std::optional<std::string> ready;
        if (name == QLatin1String("cRLNumber")) {
            out.number = true;
            out.numberCritical = critical;
            continue;
        }
        if (name == QLatin1String("deltaCRLIndicator"))
            continue;  // a delta CRL always carries it
        // A record of these two types that cannot be encoded leaves ready empty and falls through
        // to the Writer, which has no form for either, so the call still ends in failure.
        if (const auto* idp = dynamic_cast<const CExtDlgIDP_DATA*>(record))
            ready = IssuingDistributionPoint(*idp);
        else if (const auto* der = dynamic_cast<const CExtDlgDER_DATA*>(record))
            ready = Fixed(*der);
        if (ready) {
            out.crl.ready.push_back(std::move(*ready));
            continue;
        }
        const auto line = record ? writer.Write(*record) : std::nullopt;
        if (!line)
            return std::nullopt;
        out.crl.config += *line + "\n";
    }
    if (out.crl.config == "[ext]\n")
        out.crl.config.clear();
    else
        out.crl.config += writer.sections;
    // Entry extensions have no configuration form: each is a known flag, a hold instruction or
    // ready DER, and any other fails the call.
    for (size_t i = 0; i < profile.m_crlEntryExtensionNames.size(); ++i) {
        const QString& name = profile.m_crlEntryExtensionNames[i];
        const bool critical = profile.m_crlEntryExtensionCritical[i] != 0;
        if (name == QLatin1String("cRLReason")) {
            out.reason = true;
            out.reasonCritical = critical;
        } else if (name == QLatin1String("invalidityDate")) {
            out.invalidity = true;
            out.invalidityCritical = critical;
        } else if (const auto* hold = dynamic_cast<const CExtDlgHIC_DATA*>(profile.m_crlEntryExtensions[i].get())) {
            // Instructions 1 and 2 map to OpenSSL's identifiers; every other number gives 0, which
            // is no identifier.
            out.holdInstruction = hold->instruction == 1   ? NID_hold_instruction_call_issuer
                                  : hold->instruction == 2 ? NID_hold_instruction_reject
                                                           : 0;
            out.holdCritical = critical;
        } else if (const auto* der = dynamic_cast<const CExtDlgDER_DATA*>(profile.m_crlEntryExtensions[i].get())) {
            auto fixed = Fixed(*der);
            if (!fixed)
                return std::nullopt;
            out.entryReady.push_back(std::move(*fixed));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string ProfileKeyCurve(const std::string& profile_xml)
{
    LoadTypeTables();
    X509Elem profile;
    CRovX509Prof reader;
    // An unreadable profile gives the same empty result as one for another algorithm, so the
    // caller cannot tell the two apart by this function.
    if (!reader.ParseText(profile, QString::fromStdString(profile_xml)) || profile.m_strAlgorithm != u"ECDSA")
        return {};
    return profile.m_strNamedCurve.toStdString();
}

// Walks the profile's extensions in order and asks the request only for those the profile names.
// Requested values and fixed DER go to the ready list, the others to the configuration text, so
// the order between the two groups is not kept.
std::optional<CertExtensions> ProfileCertExtensions(const std::string& profile_xml, const std::string& requested_der)
{
    LoadTypeTables();
    X509Elem profile;
    CRovX509Prof reader;
    if (!reader.ParseText(profile, QString::fromStdString(profile_xml)))
        return std::nullopt;
    std::unique_ptr<STACK_OF(X509_EXTENSION), ExtsFree> requested;
    if (!requested_der.empty()) {
        // The parser moves the pointer it is given, so it gets a copy. Bytes that do not parse
        // fail the call, even if the profile would take nothing from the request.
        const auto* p = reinterpret_cast<const unsigned char*>(requested_der.data());
        requested.reset(d2i_X509_EXTENSIONS(nullptr, &p, static_cast<long>(requested_der.size())));
        if (!requested)
            return std::nullopt;
    }
    // The subscriber's value of the extension, with the profile's flag.
    const auto fromRequest = [&](int nid, bool critical) -> std::optional<std::string> {
        // The search starts before the first extension and gives a negative number when there is
        // none. If the request repeats an extension, the first one is taken.
        const int at = requested ? X509v3_get_ext_by_NID(requested.get(), nid, -1) : -1;
        if (at < 0)
            return std::nullopt;
        // The extension still belongs to the parsed list and must not be freed here. Setting the
        // flag changes only that parsed copy, and the request's own flag is overridden either way.
        X509_EXTENSION* ext = X509v3_get_ext(requested.get(), at);
        X509_EXTENSION_set_critical(ext, critical ? 1 : 0);
        return ExtensionDer(ext);
    };
    CertExtensions out;
    out.config = "[ext]\n";
    Writer writer;
    for (size_t i = 0; i < profile.m_certExtensionNames.size(); ++i) {
        const QString& name = profile.m_certExtensionNames[i];
        const bool critical = profile.m_certExtensionCritical[i] != 0;
        const CExtDlgBase_DATA* record = profile.m_certExtensions[i].get();
        int nid = NID_undef;
        if (name == QLatin1String("subjectAltName"))
            nid = NID_subject_alt_name;
        else if (name == QLatin1String("subjectDirectoryAttributes"))
            nid = NID_subject_directory_attributes;
        if (const auto* qc = dynamic_cast<const CExtDlgQcStatement_DATA*>(record)) {
            const int at = requested ? X509v3_get_ext_by_NID(requested.get(), NID_qcStatements, -1) : -1;
            // The octets are the DER of the value itself, without the extension around it, which
            // is what QcStatements expects. An absent extension is passed on as an empty string.
            const ASN1_OCTET_STRING* carried =
                at < 0 ? nullptr : X509_EXTENSION_get_data(X509v3_get_ext(requested.get(), at));
            const auto value = QcStatements(
                *qc, carried ? std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(carried)),
                                           static_cast<size_t>(ASN1_STRING_length(carried)))
                             : std::string());
            auto ext = value ? Extension(OBJ_nid2obj(NID_qcStatements), critical, *value) : std::nullopt;
            if (!ext)
                return std::nullopt;
            out.ready.push_back(std::move(*ext));
            continue;
        }
        if (nid != NID_undef) {
            // A name or attribute the profile allows but the request lacks is left out without an
            // error, unlike the other kinds, where a value that cannot be made fails the call.
            if (auto der = fromRequest(nid, critical))
                out.ready.push_back(std::move(*der));
            continue;
        }
        if (const auto* der = dynamic_cast<const CExtDlgDER_DATA*>(record)) {
            auto fixed = Fixed(*der);
            if (!fixed)
                return std::nullopt;
            out.ready.push_back(std::move(*fixed));
            continue;
        }
        // A name for which the profile reader gave no record cannot be written and counts as a
        // failure too.
        const auto line = record ? writer.Write(*record) : std::nullopt;
        if (!line)
            return std::nullopt;
        out.config += *line + "\n";
    }
    // Clears a text that is only the header, and otherwise appends the referenced sections now
    // that the last [ext] line is in place.
    if (out.config == "[ext]\n")
        out.config.clear();
    else
        out.config += writer.sections;
    return out;
}

} // namespace gateway_demo
