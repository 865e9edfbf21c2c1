// Checks, summary rows and library objects of the request items.
#include "vocabulary/IsoTables.h"
#include "vocabulary/ProfileRecords.h"
#include "vocabulary/Tables.h"
#include "vocabulary/ValueRules.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "core/RovException.h"
#include "core/StrConv.h"
#include "core/TextHelpers.h"
#include "core/XmlChars.h"
#include "kyp/errors.h"
#include "kyp/oid.h"
#include "resources/string_ids.h"

#include <arpa/inet.h>
#include <iterator>

#include <QByteArray>
#include <QTimeZone>

#include <algorithm>

namespace vocabulary {

namespace {

// The general name kinds as the records spell them. kindName is compared with these letter by
// letter; in another spelling CheckName passes it without a row and ToGname gives null.
const QString kRfc822 = QStringLiteral("rfc822Name"), kDns = QStringLiteral("dNSName"),
              kUri = QStringLiteral("uniformResourceIdentifier"), kIp = QStringLiteral("iPAddress"),
              kRid = QStringLiteral("registeredID"), kDir = QStringLiteral("directoryName"),
              kOther = QStringLiteral("otherName"), kEdi = QStringLiteral("ediPartyName");

// Indexed by otherNameForm 0 to 2. Form 3 has no entry, since its OID comes from the record's
// secondValue; that is why kOtherNameForms is one longer.
constexpr const char* kOtherNameOids[] = {"1.3.6.1.4.1.311.20.2.3", "1.3.6.1.4.1.311.25.1", "1.3.6.1.5.5.7.8.3"};
constexpr const char* kOtherNameForms[] = {"principalName", "ntdsReplicationGUID", "permanentIdentifier", "DER"};

// A value inside a summary row, which is RTF text.
QString Rtf(const QString& text)
{
    // Backslashes and braces steer RTF, so a raw value could break the layout of its row.
    return EscapeRtf(text);
}

// 9474 is out of memory; any other failure gives false.
bool Ok(int rc)
{
    // This can throw in the middle of a build, so a raw object has to be in its owning pointer
    // before the next library call, or it leaks.
    if (rc == KYP_ERR_MEMORY)
        ThrowMemoryException();
    return rc == 0;
}

bool IsDotted(const QString& text)
{
    return CStrConv(text).IsDottedNumber();
}

// The address bytes of a dotted IPv4 quad or an IPv6 text; empty otherwise.
QByteArray IpBytes(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    // toLatin1 replaces characters it can't hold, so the ASCII test has to look at the original
    // text, not at the converted bytes.
    if (!CStrConv(text).IsAscii() || latin.isEmpty())
        return {};
    unsigned char out[16];
    if (inet_pton(AF_INET, latin.constData(), out) == 1)
        return QByteArray(reinterpret_cast<const char*>(out), 4);
    if (inet_pton(AF_INET6, latin.constData(), out) == 1)
        return QByteArray(reinterpret_cast<const char*>(out), 16);
    return {};
}

Asn1Ptr NewString(int tag, const QString& text)
{
    // The library gets UTF-8 whatever the tag is; for ASCII text the bytes are the same. Null
    // means that it refused the text for that tag.
    const QByteArray bytes = text.toUtf8();
    asn1_str_t* s = nullptr;
    if (!Ok(asn1_str_new_str(&s, tag, bytes.constData(), int(bytes.size()))))
        return nullptr;
    return Asn1Ptr(s);
}

QByteArray Der(const asn1_str_t* value)
{
    BufferPtr buf(buffer_new());
    if (!buf)
        ThrowMemoryException();
    if (!Ok(asn1_str_write_buf(value, buf.get())))
        return {};
    // The result is a copy of the bytes, so it outlives the buffer that is freed on return.
    return QByteArray(reinterpret_cast<const char*>(buffer_data(buf.get())), qsizetype(buffer_size(buf.get())));
}

// DER of a SEQUENCE around the contents.
QByteArray DerSequence(const QByteArray& content)
{
    QByteArray out(1, char(0x30));
    const qsizetype n = content.size();
    // Below 128 the length is a single byte; from 128 on, the first byte holds 0x80 plus the
    // number of length bytes, high byte first. 5 bytes of content give 30 05, 200 give 30 81 C8
    // and 300 give 30 82 01 2C.
    if (n < 0x80) {
        out.append(char(n));
    } else {
        QByteArray len;
        for (qsizetype v = n; v > 0; v >>= 8)
            len.prepend(char(v & 0xFF));
        out.append(char(0x80 | len.size())).append(len);
    }
    return out.append(content);
}

TypeValPtr MakeTypeVal(const QString& attributeName, const QString& value, const QString& charset)
{
    const QByteArray name = attributeName.toUtf8();
    const QByteArray bytes = value.toUtf8();
    typeval_t* tv = nullptr;
    // The value is not tested against the charset's rules here; the Validate methods do that
    // through RdnValueProblem, with a message.
    if (!Ok(typeval_new_str(&tv, oid_lname_to_id(name.constData()), CharsetToAsn1Tag(charset), bytes.constData(),
                            int(bytes.size()))))
        return nullptr;
    return TypeValPtr(tv);
}

// The charset and country checks shared by both RDN forms; the message or empty.
QString RdnValueProblem(const QString& attributeName, const QString& value, const QString& charset)
{
    // The charset comes first, so a country value that breaks both rules is reported for its
    // charset. Callers leave out empty values beforehand, because an empty countryName would fail
    // as an unknown country.
    if (!FitsCharset(value, charset))
        return FormatRes(IDS_RDN_CHARSET, value, charset);
    if (attributeName == QLatin1String("countryName") && !g_RovIsoCountry.IsAlpha2Code(value))
        return FormatRes(IDS_RDN_BAD_COUNTRY, value);
    return {};
}

// These overloads let the templates below read a profile rule, whose value is defaultValue, and a
// single RDN, whose value is value, in the same way. The reference points into the record.
const QString& ValueOf(const CDlgRDN_DATA& r) { return r.defaultValue; }
const QString& ValueOf(const CDlgRDNBase_DATA& r) { return r.value; }

// A directory name of RDNs with one attribute each; empty values are skipped.
template <class Rdn>
DistnamePtr MakeDistname(const std::vector<Rdn>& rdns)
{
    // The RDNs keep the order of the list. A list with nothing but empty values gives an empty
    // name, not null; null means that the library failed.
    distname_t* dn = nullptr;
    if (!Ok(distname_new(&dn)))
        return nullptr;
    DistnamePtr name(dn);
    for (const Rdn& r : rdns) {
        if (ValueOf(r).isEmpty())
            continue;
        TypeValPtr tv = r.ToTypeVal();
        rdn_t* raw = nullptr;
        if (!tv || !Ok(rdn_new(&raw)))
            return nullptr;
        RdnPtr rdn(raw);
        if (!Ok(rdn_add_attr(rdn.get(), tv.get())))
            return nullptr;
        // A successful add hands the object over, so the pointer lets go only after it. Letting go
        // earlier would leak on failure, and not at all would free the object twice. The other add
        // and set calls followed by a release work the same way.
        tv.release();
        if (!Ok(distname_add_rdn(name.get(), rdn.get())))
            return nullptr;
        rdn.release();
    }
    return name;
}


template <class Rdn>
QString RdnSummary(const Rdn& r)
{
    // The texts go in through one arg call, so a value that itself contains "%3" is not taken for
    // a placeholder.
    return QStringLiteral("%1=%2(%3)").arg(r.attributeName, ValueOf(r), r.charset);
}

// The shared checks of a general name. label is the rule's label (or the
// kind for a single value); required is the rule's flag (always for a single
// value). On success row receives the row's cells after the label.
template <class Rdn>
bool CheckName(const GeneralNameFields<Rdn>& gn, const QString& label, bool required, QString& message,
               QString& cells, QString& rdnRows)
{
    const QString& kind = gn.kindName;
    // True only for an empty value that is required, and then the message is set too. An optional
    // empty value gives false, and the check goes on.
    auto missing = [&](bool empty) {
        if (empty && required)
            message = FormatRes(IDS_GN_NO_VALUE, label);
        return empty && required;
    };
    if (kind == kRfc822 || kind == kDns || kind == kUri || kind == kRid || kind == kIp) {
        if (missing(gn.value.isEmpty()))
            return false;
        // An optional value may be empty: the format tests are left out and the row shows the kind
        // with an empty cell.
        if (!gn.value.isEmpty()) {
            if (kind == kRid && !IsDotted(gn.value)) {
                message = FormatRes(IDS_GN_NOT_OID, gn.value, kind, label);
                return false;
            }
            if (kind == kIp && IpBytes(gn.value).isEmpty()) {
                message = FormatRes(IDS_GN_NOT_IP, gn.value);
                return false;
            }
            // These three kinds are encoded as IA5String, which holds ASCII only. The OID and the
            // address have had their own tests above.
            if (kind != kRid && kind != kIp && !CStrConv(gn.value).IsAscii()) {
                message = FormatRes(IDS_GN_NOT_IA5, gn.value);
                return false;
            }
        }
        cells = QStringLiteral("%1 \\tab %2").arg(Rtf(kind), Rtf(gn.value));
        return true;
    }
    if (kind == kDir) {
        // A directory name that is not set counts as an empty list and passes with no RDN rows.
        // The required argument is not read in this branch; what must be filled in is decided by
        // the flag of each RDN rule.
        for (const Rdn& r : gn.directoryName.value_or(std::vector<Rdn>{})) {
            if (ValueOf(r).isEmpty()) {
                // This test is compiled only for profile rules; in a single value's directory name
                // an empty RDN is just skipped.
                if constexpr (std::is_same_v<Rdn, CDlgRDN_DATA>) {
                    if (r.required) {
                        message = QStringLiteral("%1 / %2").arg(label, FormatRes(IDS_RDN_NO_VALUE, r.label));
                        return false;
                    }
                }
                continue;
            }
            if (const QString problem = RdnValueProblem(r.attributeName, ValueOf(r), r.charset); !problem.isEmpty()) {
                message = QStringLiteral("%1 / %2").arg(label, problem);
                return false;
            }
            // The empty first cell sets the RDN rows in under the row of their general name.
            rdnRows += QStringLiteral("  \\tab %1 \\tab %2 \\tab %3 \\par\n").arg(Rtf(r.attributeName), Rtf(ValueOf(r)), Rtf(r.charset));
        }
        cells = kind;
        return true;
    }
    if (kind == kOther) {
        const int form = gn.otherNameForm;
        // An unknown form is refused without a message, which CExtDlgGN_DATA::AppendRtf allows for
        // by leaving its text alone.
        if (form < 0 || form > 3)
            return false;
        // Forms 2 and 3 also need secondValue, and form 3 needs derValue as well: a required form
        // 3 with "x", "1.2.3" and no DER counts as missing.
        if (missing(gn.value.isEmpty() || (form >= 2 && gn.secondValue.isEmpty()) ||
                    (form == 3 && gn.derValue.isEmpty())))
            return false;
        // In form 2 secondValue is the OID of the assigner, in form 3 the OID of the name type
        // itself, hence the different kind named in the two messages.
        if (form == 2 && !gn.secondValue.isEmpty() && !IsDotted(gn.secondValue)) {
            message = FormatRes(IDS_GN_NOT_OID, gn.secondValue, QStringLiteral("permanentIdentifier"), label);
            return false;
        }
        if (form == 3 && !gn.secondValue.isEmpty() && !IsDotted(gn.secondValue)) {
            message = FormatRes(IDS_GN_NOT_OID, gn.secondValue, kind, label);
            return false;
        }
        cells = QStringLiteral("%1(%2) \\tab %3").arg(Rtf(kind), QLatin1String(kOtherNameForms[form]), Rtf(gn.value));
        return true;
    }
    if (kind == kEdi) {
        // A rule's message names its label; a single value's has none.
        constexpr bool rule = std::is_same_v<Rdn, CDlgRDN_DATA>;
        // The assigner is optional, so its absence matters only when it is marked present. The
        // charset test below runs on its text either way.
        if (gn.nameAssignerPresent == 1 && gn.nameAssigner.isEmpty() && required) {
            message = rule ? FormatRes(IDS_GN_NO_ASSIGNER_OF, label) : FormatRes(IDS_GN_NO_ASSIGNER);
            return false;
        }
        if (!FitsCharset(gn.nameAssigner, gn.nameAssignerCharset)) {
            message = FormatRes(IDS_GN_ASSIGNER_CHARSET, gn.nameAssigner, gn.nameAssignerCharset);
            return false;
        }
        if (gn.partyName.isEmpty() && required) {
            message = rule ? FormatRes(IDS_GN_NO_PARTY_OF, label) : FormatRes(IDS_GN_NO_PARTY);
            return false;
        }
        if (!FitsCharset(gn.partyName, gn.partyNameCharset)) {
            message = FormatRes(IDS_GN_PARTY_CHARSET, gn.partyName, gn.partyNameCharset);
            return false;
        }
        // An assigner that is not marked present leaves its cell as "()", even if the record still
        // holds a text.
        const bool assigner = gn.nameAssignerPresent == 1;
        cells = QStringLiteral("%1 \\tab %2(%3) \\tab %4(%5)")
                    .arg(Rtf(kind), Rtf(assigner ? gn.nameAssigner : QString()), Rtf(assigner ? gn.nameAssignerCharset : QString()),
                         Rtf(gn.partyName), Rtf(gn.partyNameCharset));
        return true;
    }
    return true;  // another kind: nothing to check, no row
}

} // namespace

bool FitsCharset(const QString& value, const QString& charset)
{
    // What no profile or request document could carry is no value.
    if (!IsXmlText(value))
        return false;
    CStrConv conv(value);
    // The numbers are ASN.1 tags: 12 is UTF8String and 22 is IA5String. Other charsets fall under
    // the PrintableString test. "Łódź" fits 12 but not 22.
    switch (CharsetToAsn1Tag(charset)) {
    case 12: return value.isEmpty() || conv.GetUtf8() != nullptr;
    case 22: return conv.IsAscii();
    default: return conv.IsPrintable();
    }
}

// --- RDNs ---------------------------------------------------------------

bool CDlgRDN_DATA::Validate(QString& text, QString& value) const
{
    // Clearing first means that a refused rule never leaves an old value behind. There are three
    // outcomes: false with the message in text, true with text and value both empty for an
    // optional rule left blank, and true with the row in text and the value filled in.
    value.clear();
    if (required == 1 && defaultValue.isEmpty()) {
        text = FormatRes(IDS_RDN_NO_VALUE, label);
        return false;
    }
    if (defaultValue.isEmpty()) {
        text.clear();
        return true;
    }
    if (const QString problem = RdnValueProblem(attributeName, defaultValue, charset); !problem.isEmpty()) {
        text = problem;
        return false;
    }
    value = defaultValue;
    // The row ends with \par, so the rows of several rules can simply be joined.
    text = QStringLiteral("Basic DN \\tab %1 \\tab %2 \\tab %3 \\tab %4 \\par\n").arg(Rtf(label), Rtf(attributeName), Rtf(defaultValue), Rtf(charset));
    return true;
}

TypeValPtr CDlgRDN_DATA::ToTypeVal() const
{
    return MakeTypeVal(attributeName, defaultValue, charset);
}

bool CDlgRDNBase_DATA::Validate(QString& text, QString& out, const QString& prefix) const
{
    out.clear();
    // Unlike the rule's Validate, an empty value leaves text as it was; callers tell this case by
    // the empty out, as the issuer loop in CDlgSdA_DATA::GetSummaryLine does.
    if (value.isEmpty())
        return true;
    if (const QString problem = RdnValueProblem(attributeName, value, charset); !problem.isEmpty()) {
        text = problem;
        return false;
    }
    out = value;
    text = QStringLiteral("%1 \\tab %2 \\tab %3 \\tab %4 \\par\n").arg(Rtf(prefix), Rtf(attributeName), Rtf(value), Rtf(charset));
    return true;
}

TypeValPtr CDlgRDNBase_DATA::ToTypeVal() const
{
    return MakeTypeVal(attributeName, value, charset);
}

// --- General names ----------------------------------------------------------

template <class Rdn>
bool GeneralNameFields<Rdn>::AppendRtf(QString& message, const QString& prefix) const
{
    QString cells, rdnRows;
    QString problem;
    // A single value is always required, and its kind stands in for the label a rule would have.
    // On failure message is overwritten with the problem; on success the row is appended to it.
    if (!CheckName(*this, kindName, true, problem, cells, rdnRows)) {
        message = problem;
        return false;
    }
    // Empty cells mean a kind that CheckName does not know: the result is true and no row is
    // added.
    if (cells.isEmpty())
        return true;
    // The cells were escaped in CheckName, so only the prefix is escaped here; doing it twice
    // would show the escape signs. A directory name carries its RDN rows after its own row.
    if (kindName == kDir)
        message += QStringLiteral("%1 \\tab %2 \\par\n%3\n").arg(Rtf(prefix), cells, rdnRows);
    else
        message += QStringLiteral("%1 \\tab %2 \\par\n").arg(Rtf(prefix), cells);
    return true;
}

template <class Rdn>
QString GeneralNameFields<Rdn>::GetValueText() const
{
    // This text is for plain display and is not escaped; anyone who puts it into RTF has to escape
    // it.
    if (kindName == kRfc822 || kindName == kDns || kindName == kUri || kindName == kIp || kindName == kRid)
        return value;
    if (kindName == kDir) {
        QStringList parts;
        for (const Rdn& r : directoryName.value_or(std::vector<Rdn>{}))
            parts << RdnSummary(r);
        return parts.join(QStringLiteral(", "));
    }
    if (kindName == kOther) {
        switch (otherNameForm) {
        case 0:
        case 1: return value;
        case 2: return QStringLiteral("\"%1\"-\"%2\"").arg(value, secondValue);
        // The DER bytes are not shown; the dots stand for them.
        case 3: return QStringLiteral("\"%1\"-\"%2\"- ...").arg(value, secondValue);
        default: return {};
        }
    }
    if (kindName == kEdi)
        return QStringLiteral("\"%1\"-\"%2\"").arg(nameAssigner, partyName);
    return {};
}

template <class Rdn>
bool GeneralNameFields<Rdn>::IsEmpty() const
{
    // A directory name is empty when none of its RDNs has a value, and so is one that is not set.
    if (kindName == kDir) {
        for (const Rdn& r : directoryName.value_or(std::vector<Rdn>{}))
            if (!ValueOf(r).isEmpty())
                return false;
        return true;
    }
    // Only the party name decides; an assigner without a party still counts as empty.
    if (kindName == kEdi)
        return partyName.isEmpty();
    return value.isEmpty();
}

template <class Rdn>
GnamePtr GeneralNameFields<Rdn>::ToGname() const
{
    // Gives null for a value that can't be encoded, without a message, so the user has to be told
    // by AppendRtf beforehand. The name is owned from the start, and each early return frees it
    // together with the parts not yet handed over.
    gname_t* raw = nullptr;
    if (!Ok(gname_new(&raw)))
        return nullptr;
    GnamePtr name(raw);
    if (kindName == kRfc822 || kindName == kDns || kindName == kUri) {
        if (value.isEmpty() || !CStrConv(value).IsAscii())
            return nullptr;
        Asn1Ptr s = NewString(KYP_ASN1_IA5STRING, value);
        const int tag = kindName == kRfc822 ? KYP_GN_RFC822_NAME : kindName == kDns ? KYP_GN_DNS_NAME : KYP_GN_URI;
        if (!s || !Ok(gname_set_value_obj(name.get(), tag, s.get())))
            return nullptr;
        s.release();
    } else if (kindName == kIp) {
        // The address goes in as its raw bytes, 4 or 16 of them, not as text.
        const QByteArray bytes = IpBytes(value);
        asn1_str_t* s = nullptr;
        if (bytes.isEmpty() || !Ok(asn1_str_new_str(&s, KYP_ASN1_OCTET_STRING, bytes.constData(), int(bytes.size()))))
            return nullptr;
        Asn1Ptr held(s);
        if (!Ok(gname_set_value_obj(name.get(), KYP_GN_IP_ADDRESS, s)))
            return nullptr;
        held.release();
    } else if (kindName == kRid) {
        asn1_str_t* oid = nullptr;
        if (!IsDotted(value) || !Ok(asn1_oid_new_oid(&oid, value.toLatin1().constData())))
            return nullptr;
        Asn1Ptr held(oid);
        if (!Ok(gname_set_value_obj(name.get(), KYP_GN_REGISTERED_ID, oid)))
            return nullptr;
        held.release();
    } else if (kindName == kDir) {
        // A list without any RDN is refused here, because MakeDistname would turn it into an empty
        // name.
        if (!directoryName || directoryName->empty())
            return nullptr;
        DistnamePtr dn = MakeDistname(*directoryName);
        if (!dn || !Ok(gname_set_value_obj(name.get(), KYP_GN_DIRECTORY_NAME, dn.get())))
            return nullptr;
        dn.release();
    } else if (kindName == kOther) {
        QByteArray der;
        QString type;
        switch (otherNameForm) {
        case 0:
            // The principal name is encoded in lower case, while the summary row shows it as it
            // was typed.
            if (Asn1Ptr s = NewString(KYP_ASN1_UTF8STRING, value.toLower()))
                der = Der(s.get());
            break;
        case 1:
            // If the string can't be made, der stays empty and the test after the switch refuses
            // the name.
            if (Asn1Ptr s = NewString(KYP_ASN1_UTF8STRING, value))
                der = Der(s.get());
            break;
        case 2: {
            Asn1Ptr s = NewString(KYP_ASN1_UTF8STRING, value);
            asn1_str_t* oid = nullptr;
            if (!s || !IsDotted(secondValue) || !Ok(asn1_oid_new_oid(&oid, secondValue.toLatin1().constData())))
                return nullptr;
            Asn1Ptr assigner(oid);
            // A permanentIdentifier is a SEQUENCE of the identifier as UTF8String and the
            // assigner's OID. Both objects serve only as sources for the DER, so neither is
            // released and both are freed at the end of the case.
            der = DerSequence(Der(s.get()) + Der(oid));
            break;
        }
        case 3:
            der = QByteArray::fromHex(derValue.toLatin1());
            type = secondValue;
            break;
        default: return nullptr;
        }
        // Forms 0 to 2 have fixed types; form 3 has set its own in the switch, and the bound keeps
        // the index inside the table.
        if (otherNameForm < 3)
            type = QLatin1String(kOtherNameOids[otherNameForm]);
        if (der.isEmpty() || !IsDotted(type) ||
            !Ok(gname_set_other_name(name.get(), type.toLatin1().constData(),
                                     reinterpret_cast<const unsigned char*>(der.constData()), int(der.size()))))
            return nullptr;
    } else if (kindName == kEdi) {
        Asn1Ptr party = NewString(CharsetToAsn1Tag(partyNameCharset), partyName);
        // Null stands for an absent assigner; the test below refuses a null only when an assigner
        // was marked present.
        Asn1Ptr assigner = nameAssignerPresent == 1 ? NewString(CharsetToAsn1Tag(nameAssignerCharset), nameAssigner)
                                                     : nullptr;
        if (!party || (nameAssignerPresent == 1 && !assigner) ||
            !Ok(gname_set_edi_party(name.get(), assigner.get(), party.get())))
            return nullptr;
    } else {
        return nullptr;
    }
    return name;
}

// The member templates are defined in this source file, so other files can link only to the
// instances made here. A further RDN type needs its own line.
template struct GeneralNameFields<CDlgRDNBase_DATA>;
template struct GeneralNameFields<CDlgRDN_DATA>;

bool CExtDlgGN_DATA::AppendRtf(QString& text) const
{
    QString cells, rdnRows, message;
    // Here the rule's own label and required flag apply. On success text is replaced by the row,
    // not extended as in GeneralNameFields::AppendRtf, and for a kind without a row it keeps its
    // content.
    if (!CheckName(*this, label, required == 1, message, cells, rdnRows)) {
        if (!message.isEmpty())
            text = message;
        return false;
    }
    if (cells.isEmpty())
        return true;
    if (kindName == kDir)
        text = QStringLiteral("Sub.Alt.Name \\tab %1 \\tab %2 \\par\n%3\n").arg(Rtf(label), cells, rdnRows);
    else
        text = QStringLiteral("Sub.Alt.Name \\tab %1 \\tab %2 \\par\n").arg(Rtf(label), cells);
    return true;
}

QString CExtDlgGN_DATA::GetTypeText() const
{
    if (kindName != kOther)
        return kindName;
    // The range is tested before the array is read; an unknown form shows as "nieznany", Polish
    // for unknown. Form 0 gives "otherName:principalName".
    const QString form = otherNameForm >= 0 && otherNameForm <= 3 ? QLatin1String(kOtherNameForms[otherNameForm])
                                                                  : QStringLiteral("nieznany");
    return QStringLiteral("%1:%2").arg(kindName, form);
}

// --- Subject directory attributes -------------------------------------------

namespace {

// Ties the name of an attribute kind to the library's identifier for it.
struct SdaKind {
    const char* name;
    int id;
};
// SdaKindName and SdaId both search this table, so they agree on which kinds are known. ToAttrib
// treats whatever its branches do not name as clearance: a new entry here needs its own branch
// there, and one in GetSummaryLine.
constexpr SdaKind kSdaKinds[] = {
    {"title", KYP_OID_TITLE},
    {"dateOfBirth", KYP_OID_DATE_OF_BIRTH},
    {"placeOfBirth", KYP_OID_PLACE_OF_BIRTH},
    {"gender", KYP_OID_GENDER},
    {"countryOfCitizenship", KYP_OID_COUNTRY_OF_CITIZENSHIP},
    {"countryOfResidence", KYP_OID_COUNTRY_OF_RESIDENCE},
    {"role", KYP_OID_ROLE},
    {"email", KYP_OID_EMAIL_ADDRESS},
    {"serialNumber", KYP_OID_SERIAL_NUMBER},
    {"clearance", KYP_OID_CLEARANCE},
};

// The kind's own spelling (the profile reader takes any letter case), empty when unknown.
QString SdaKindName(const QString& name)
{
    // "DATEOFBIRTH" gives "dateOfBirth", so callers can compare the result exactly.
    for (const SdaKind& k : kSdaKinds)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return QLatin1String(k.name);
    return {};
}

int SdaId(const QString& name)
{
    for (const SdaKind& k : kSdaKinds)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.id;
    return 0;
}

QString GenderName(int32_t code)
{
    // 70 is the letter F and 77 the letter M. Any other code gives an empty name, which
    // GetSummaryLine and ToAttrib take as no gender chosen.
    return code == 70 || code == 77 ? g_RovSDASex.GetNameByChar(char(code)) : QString();
}

QString SdaRow(const QString& kind, const QString& value)
{
    return QStringLiteral("Sub.Dir.Attr \\tab %1 \\tab %2 \\par\n").arg(Rtf(kind), Rtf(value));
}

// A bound held as a date and a time: the date of the one with the time of
// day of the other, both read in the date's zone.
QDateTime Bound(const QDateTime& date, const QDateTime& time)
{
    QDateTime joined = date;
    // The time is moved into the date's zone before its clock reading is taken. With a date of 31
    // May in UTC+2 and a time of 22:00 UTC, the result is 31 May 00:00 in UTC+2.
    joined.setTime(time.toTimeZone(date.timeZone()).time());
    return joined;
}

QString TimeText(const QDateTime& date, const QDateTime& time)
{
    // Shows the bound in local time, while UtcBound encodes the same moment in UTC; the digits of
    // the two may differ.
    return Bound(date, time).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "YYYYMMDDhhmmssZ" of a bound.
QByteArray UtcBound(const QDateTime& date, const QDateTime& time)
{
    return Bound(date, time).toUTC().toString(QStringLiteral("yyyyMMddHHmmss'Z'")).toLatin1();
}

} // namespace

bool CDlgSdA_DATA::IsValueEmpty() const
{
    static const QStringList kTexts = {QStringLiteral("title"), QStringLiteral("placeOfBirth"),
                                       QStringLiteral("email"), QStringLiteral("serialNumber")};
    // Only the four kinds with a free text can be empty in this sense. The answer for a date of
    // birth, a gender, a country or an unknown kind is false even if nothing is set.
    return kTexts.contains(SdaKindName(attributeName)) && value.isEmpty();
}

QString CDlgSdA_DATA::GetClassListText(bool longForm) const
{
    // One letter for each class, in the order of kClasses and classList. With entries 1 and 3 set,
    // counted from 0, the short form is "UC".
    static constexpr char kLetters[] = "MURCST";
    QStringList names;
    QString letters;
    for (size_t i = 0; i < classList.size(); ++i) {
        if (!classList[i])
            continue;
        names << QLatin1String(kClasses[i]);
        letters += QLatin1Char(kLetters[i]);
    }
    return longForm ? names.join(QLatin1Char(',')) : letters;
}

QString CDlgSdA_DATA::GetValueText() const
{
    const QString k = SdaKindName(attributeName);
    if (k == QLatin1String("title") || k == QLatin1String("placeOfBirth") || k == QLatin1String("email") ||
        k == QLatin1String("serialNumber"))
        return value;
    if (k == QLatin1String("countryOfCitizenship") || k == QLatin1String("countryOfResidence"))
        return country;
    if (k == QLatin1String("gender"))
        return GenderName(genderCode);
    if (k == QLatin1String("dateOfBirth"))
        return dateOfBirth.isValid() ? dateOfBirth.toString(QStringLiteral("yyyy.MM.dd")) : QString();
    if (k == QLatin1String("role")) {
        QStringList parts;
        // Authorities are marked A and names N, as in "A:dNSName=[a.b];N:rfc822Name=[c@d]".
        for (const auto& gn : roleAuthority)
            parts << QStringLiteral("A:%1=[%2]").arg(gn.kindName, gn.GetValueText());
        for (const auto& gn : roleName)
            parts << QStringLiteral("N:%1=[%2]").arg(gn.kindName, gn.GetValueText());
        return parts.join(QLatin1Char(';'));
    }
    if (k == QLatin1String("clearance"))
        return QStringLiteral("ID=%1,Class=%2").arg(policyId, GetClassListText(false));
    return {};
}

bool CDlgSdA_DATA::GetSummaryLine(QString& text) const
{
    // On true text holds the finished RTF row, on false the message for the user. An unknown kind
    // gives false and leaves text alone. The tests stand here because ToAttrib answers a bad value
    // with null and no explanation.
    const QString k = SdaKindName(attributeName);
    if (k == QLatin1String("title") || k == QLatin1String("placeOfBirth")) {
        if (value.isEmpty()) {
            text = FormatRes(IDS_SDA_NO_VALUE, k);
            return false;
        }
        if (!FitsCharset(value, charset)) {
            text = FormatRes(IDS_RDN_CHARSET, value, charset);
            return false;
        }
        text = SdaRow(k, value);
        return true;
    }
    if (k == QLatin1String("dateOfBirth")) {
        // A date of birth that is not set is refused, never encoded as some date.
        if (!dateOfBirth.isValid()) {
            text = FormatRes(IDS_SDA_NO_VALUE, k);
            return false;
        }
        // The calendar day is written with midnight and Z and without any zone conversion, which
        // could shift it by a day: 5 March 1980 gives 19800305000000Z. ToAttrib encodes the same
        // digits.
        text = SdaRow(k, dateOfBirth.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000Z"));
        return true;
    }
    if (k == QLatin1String("gender")) {
        const QString name = GenderName(genderCode);
        if (name.isEmpty()) {
            text = FormatRes(IDS_SDA_NO_GENDER);
            return false;
        }
        text = SdaRow(k, name);
        return true;
    }
    if (k == QLatin1String("countryOfCitizenship") || k == QLatin1String("countryOfResidence")) {
        // ToAttrib encodes the country without looking it up, so an unknown code is stopped here.
        if (!g_RovIsoCountry.IsAlpha2Code(country)) {
            text = FormatRes(IDS_SDA_BAD_COUNTRY, country);
            return false;
        }
        text = SdaRow(k, country);
        return true;
    }
    if (k == QLatin1String("email") || k == QLatin1String("serialNumber")) {
        if (value.isEmpty()) {
            text = FormatRes(IDS_SDA_NO_VALUE, k);
            return false;
        }
        const bool email = k == QLatin1String("email");
        // The record's charset plays no part for these two: ToAttrib encodes the email as
        // IA5String and the serial number as PrintableString, and the tests follow those types.
        if (email ? !CStrConv(value).IsAscii() : !CStrConv(value).IsPrintable()) {
            text = FormatRes(email ? IDS_SDA_NOT_IA5 : IDS_SDA_NOT_PRINTABLE, value);
            return false;
        }
        text = SdaRow(k, value);
        return true;
    }
    if (k == QLatin1String("role")) {
        // The role's name is not optional: a role without one cannot be encoded.
        if (roleName.empty()) {
            text = FormatRes(IDS_SDA_NO_VALUE, QStringLiteral("roleName"));
            return false;
        }
        // A role has one name; a second would only fail when the request is built.
        if (roleName.size() > 1) {
            text = FormatRes(IDS_SDA_ONE_ROLE_NAME, QStringLiteral("roleName"));
            return false;
        }
        QString rows;
        // The authority rows come before the name row. The list may hold no authority at all, as
        // that part of a role is optional.
        for (auto [list, label] : {std::pair{&roleAuthority, QStringLiteral("RoleAuthority")},
                                   std::pair{&roleName, QStringLiteral("RoleName")}}) {
            for (const auto& gn : *list) {
                QString rowText;
                if (!gn.AppendRtf(rowText, label)) {
                    // On failure rowText holds the message, and the label in front tells which of
                    // the two lists it came from.
                    text = QStringLiteral("%1 / %2").arg(label, rowText);
                    return false;
                }
                rows += QStringLiteral("  ") + rowText;
            }
        }
        text = QStringLiteral("Sub.Dir.Attr \\tab %1 \\par\n%2\n").arg(k, rows);
        return true;
    }
    if (k == QLatin1String("clearance")) {
        if (!IsDotted(policyId)) {
            text = FormatRes(IDS_SDA_NOT_OID, policyId, k);
            return false;
        }
        // The class list is encoded with at least one class.
        if (std::none_of(classList.begin(), classList.end(), [](int32_t set) { return set != 0; })) {
            text = FormatRes(IDS_SDA_NO_VALUE, QStringLiteral("classList"));
            return false;
        }
        QString rows = QStringLiteral("  Policy ID: \\tab %1 \\par\n  classList: \\tab %2 \\par\n")
                           .arg(Rtf(policyId), Rtf(GetClassListText(true)));
        for (const CDlgSecurityCategory_DATA& cat : securityCategories) {
            rows += QStringLiteral("  securityCategories \\par\n");
            QString issuer;
            for (const CDlgRDNBase_DATA& r : cat.clearanceIssuer) {
                QString row, v;
                // On failure row holds the message; an RDN without a value leaves both row and v
                // empty and gets no line.
                if (!r.Validate(row, v, QString())) {
                    text = QStringLiteral("issuer / %1").arg(row);
                    return false;
                }
                if (!v.isEmpty())
                    issuer += QStringLiteral("      ") + row;
            }
            rows += QStringLiteral("    Issuer \\par\n") + issuer;
            rows += QStringLiteral("    ValidFrom\\tab %1\\par\n").arg(TimeText(cat.validFromDate, cat.validFromTime));
            rows += QStringLiteral("    ValidTo\\tab %1\\par\n").arg(TimeText(cat.validToDate, cat.validToTime));
            rows += QStringLiteral("    SecretEmail\\tab %1 \\par\n").arg(Rtf(cat.secretOfficeEmail));
        }
        text = QStringLiteral("Sub.Dir.Attr \\tab %1 \\par\n%2\n").arg(k, rows);
        return true;
    }
    return false;
}

AttribPtr CDlgSdA_DATA::ToAttrib() const
{
    const int id = SdaId(attributeName);
    // From here on the kind is one of the table's.
    if (id == 0)
        return nullptr;
    attrib_t* raw = nullptr;
    // Failing to create the attribute throws, while a value that can't be encoded gives null.
    if (int rc = attrib_new(&raw, id); rc != 0) {
        if (rc == KYP_ERR_MEMORY)
            ThrowMemoryException();
        ThrowAPIException("attrib_new", rc);
    }
    AttribPtr attr(raw);
    // The value is a string, a role or a clearance, depending on the kind. Its typed owner keeps
    // it until the attribute has accepted it, so any return before that frees it.
    void* valueObj = nullptr;
    Asn1Ptr str;
    using RolePtr = KypPtr<rolename_t, rolename_free>;
    using ClearancePtr = KypPtr<clearance_t, clearance_free>;
    RolePtr role;
    ClearancePtr clearance;
    const QString k = SdaKindName(attributeName);
    if (k == QLatin1String("title") || k == QLatin1String("placeOfBirth")) {
        str = NewString(CharsetToAsn1Tag(charset), value);
    } else if (k == QLatin1String("dateOfBirth")) {
        if (!dateOfBirth.isValid())
            return nullptr;
        const QByteArray t = dateOfBirth.toString(QStringLiteral("yyyyMMdd'000000Z'")).toLatin1();
        asn1_str_t* s = nullptr;
        if (Ok(asn1_time_new_str(&s, KYP_ASN1_GENERALIZEDTIME, t.constData())))
            str.reset(s);
    } else if (k == QLatin1String("gender")) {
        if (GenderName(genderCode).isEmpty())
            return nullptr;
        // The code itself is the letter to encode, "F" or "M".
        str = NewString(KYP_ASN1_PRINTABLESTRING, QString(QChar(genderCode)));
    } else if (k == QLatin1String("countryOfCitizenship") || k == QLatin1String("countryOfResidence")) {
        str = NewString(KYP_ASN1_PRINTABLESTRING, country);
    } else if (k == QLatin1String("email")) {
        str = NewString(KYP_ASN1_IA5STRING, value);
    } else if (k == QLatin1String("serialNumber")) {
        str = NewString(KYP_ASN1_PRINTABLESTRING, value);
    } else if (k == QLatin1String("role")) {
        rolename_t* r = nullptr;
        if (!Ok(rolename_new(&r)))
            return nullptr;
        role.reset(r);
        GnamesPtr authority;
        if (!roleAuthority.empty()) {
            gnames_t* list = nullptr;
            if (!Ok(gnames_new(&list)))
                return nullptr;
            authority.reset(list);
            for (const auto& gn : roleAuthority) {
                GnamePtr g = gn.ToGname();
                if (!g || !Ok(gnames_add_name(list, g.get())))
                    return nullptr;
                g.release();
            }
        }
        // Without authorities the pointer is null and the role is built with a name only.
        if (!Ok(rolename_set_authority_obj(r, authority.get())))
            return nullptr;
        authority.release();
        // A role is encoded with exactly one name, the same rule that GetSummaryLine explains to
        // the user.
        if (roleName.size() != 1)
            return nullptr;
        GnamePtr g = roleName.front().ToGname();
        if (!g || !Ok(rolename_set_name_obj(r, g.get())))
            return nullptr;
        g.release();
    } else {  // clearance
        clearance_t* c = nullptr;
        if (!Ok(clearance_new(&c)))
            return nullptr;
        clearance.reset(c);
        asn1_str_t* oid = nullptr;
        if (!IsDotted(policyId) || !Ok(asn1_oid_new_oid(&oid, policyId.toLatin1().constData())))
            return nullptr;
        Asn1Ptr heldOid(oid);
        if (!Ok(clearance_set_policy_id_obj(c, oid)))
            return nullptr;
        heldOid.release();
        // Bit i stands for class i: with entries 1 and 3 set, the mask is 2 + 8 = 10.
        int mask = 0;
        for (size_t i = 0; i < classList.size(); ++i)
            if (classList[i])
                mask |= 1 << i;
        asn1_bitstr_t* classes = nullptr;
        if (int rc = classlist_new_class(&classes, mask); rc != 0) {
            if (rc == KYP_ERR_MEMORY)
                ThrowMemoryException();
            ThrowAPIException("classlist_new_class", rc);
        }
        KypPtr<asn1_bitstr_t, classlist_free> heldClasses(classes);
        if (!Ok(clearance_set_class_list_obj(c, classes)))
            return nullptr;
        heldClasses.release();
        for (const CDlgSecurityCategory_DATA& cat : securityCategories) {
            secategory_t* sc = nullptr;
            personalsec_t* ps = nullptr;
            if (!Ok(secategory_new(&sc, 0)))
                return nullptr;
            // Ownership moves from the inside out: times and issuer to the personal security
            // value, that to the category, the category to the clearance. Each pointer lets go
            // only after its own hand-over, so a return at any step frees each object once.
            KypPtr<secategory_t, secategory_free> heldCat(sc);
            if (!Ok(personalsec_new(&ps)))
                return nullptr;
            KypPtr<personalsec_t, personalsec_free> heldSec(ps);
            using SetTime = int (*)(personalsec_t*, asn1_str_t*);
            // Both bounds go through the same steps; the table pairs each date and time with its
            // setter.
            const std::tuple<const QDateTime*, const QDateTime*, SetTime> bounds[] = {
                {&cat.validFromDate, &cat.validFromTime, personalsec_set_valid_from_obj},
                {&cat.validToDate, &cat.validToTime, personalsec_set_valid_to_obj}};
            for (auto [date, time, set] : bounds) {
                asn1_str_t* t = nullptr;
                // The temporary from UtcBound lives until the end of the whole expression, so the
                // pointer stays valid during the call.
                if (!Ok(asn1_time_new_str(&t, KYP_ASN1_GENERALIZEDTIME, UtcBound(*date, *time).constData())))
                    return nullptr;
                Asn1Ptr heldTime(t);
                if (!Ok(set(ps, t)))
                    return nullptr;
                heldTime.release();
            }
            // A category without an issuer value still gets an issuer, as an empty name.
            DistnamePtr issuer = MakeDistname(cat.clearanceIssuer);
            if (!issuer || !Ok(personalsec_set_issuer_obj(ps, issuer.get())))
                return nullptr;
            issuer.release();
            const QByteArray mail = cat.secretOfficeEmail.toUtf8();
            if (!Ok(personalsec_set_email(ps, mail.constData(), int(mail.size()))))
                return nullptr;
            if (!Ok(secategory_set_value_obj(sc, KYP_OID_PERSONAL_SECURITY, ps)))
                return nullptr;
            heldSec.release();
            if (!Ok(clearance_add_category(c, sc)))
                return nullptr;
            heldCat.release();
        }
    }
    // At most one of the three owners is set. If a string could not be made, none is, and the null
    // value ends in a null result below.
    if (str)
        valueObj = str.get();
    else if (role)
        valueObj = role.get();
    else if (clearance)
        valueObj = clearance.get();
    if (!valueObj || !Ok(attrib_set_value_obj(attr.get(), id, valueObj)))
        return nullptr;
    // The attribute owns the value now; releasing the two empty owners does nothing.
    str.release();
    role.release();
    clearance.release();
    return attr;
}

// --- DER extensions ---------------------------------------------------------

QString CExtDlgBase_DATA::GetShortName() const
{
    // Kinds count from 1 in the order of this list: 1 is "AIA", 11 is "KU" and 15 is "SKI". The
    // order must stay in step with the values of kind_, because nothing else ties them together.
    static constexpr const char* kShortNames[] = {"AIA", "AKI", "BC",  "CDP", "CP",  "DER", "EKU", "FCRL",
                                                  "HIC", "IDP", "KU",  "QCS", "SDA", "SIA", "SKI"};
    if (kind_ >= 1 && kind_ <= static_cast<int32_t>(std::size(kShortNames)))
        return QString::fromLatin1(kShortNames[kind_ - 1]);
    return GetResString(IDS_EXT_KIND_UNKNOWN);
}

QString CExtDlgBase_DATA::GetValueText() const
{
    return GetResString(IDS_NONE_CAPITAL);
}

QString CExtDlgBase_DATA::GetDescription() const
{
    return GetResString(IDS_NONE_CAPITAL);
}

bool CExtDlgBase_DATA::GetDetails(QString& text) const
{
    // The text is filled in although the result is false, so a caller that ignores the result
    // still has something to show.
    text = GetResString(IDS_NONE);
    return false;
}

QString CExtDlgDER_DATA::GetTitle() const
{
    return QStringLiteral("%1 : %2").arg(name, oid);
}

ExtensionPtr CExtDlgDER_DATA::BuildExtension() const
{
    // Spaces and line breaks between the digits are allowed: "30 03 02 01 05" becomes
    // "3003020105". A character outside Latin-1 turns into one that is no hex digit and fails the
    // comparison below.
    const QByteArray hex = der.toLatin1().simplified().replace(' ', QByteArray());
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips what is not a digit: refuse instead of encoding something else.
    if (!IsDotted(oid) || bytes.isEmpty() || bytes.toHex().compare(hex, Qt::CaseInsensitive) != 0)
        return nullptr;
    // The buffer gets a pointer into bytes, which is declared first and so is destroyed after it.
    BufferPtr buf(buffer_new_mem(bytes.constData(), size_t(bytes.size())));
    if (!buf)
        ThrowMemoryException();
    extension_t* ext = nullptr;
    if (!Ok(extension_new_oid(&ext, oid.toLatin1().constData(), IsCritical() ? 1 : 0, buf.get())))
        return nullptr;
    return ExtensionPtr(ext);
}

} // namespace vocabulary
