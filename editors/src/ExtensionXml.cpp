/*
 * Turns the records of the extension dialogs into the XML text of a profile. The writers build a
 * string from the inside out: small helpers make single lines at a given depth, and the public
 * functions wrap them in the element of the extension, whose children start at depth 3. They do
 * not refuse a record; AkiXml, KuXml and SkiXml instead set a valid flag, which the caller has to
 * look at before using the text.
 */
#include "editors/ExtensionXml.h"

#include "XmlLines.h"

#include "editors/ElementRecords.h"
#include "editors/ExtDlgBase.h"

#include "vocabulary/IsoTables.h"
#include "vocabulary/ProfileXmlWriter.h"

#include <QStringList>
#include <QTimeZone>

namespace editors {

using namespace vocabulary;

namespace {

// <name>text</name> on one line, the text escaped.
QString Leaf(int depth, const char* name, const QString& text, const QString& attrs = {})
{
    // attrs goes in unescaped, so it has to come from Attr. The three-argument arg substitutes in
    // one pass, so a place marker such as %1 inside the text stays as typed.
    return Line(depth, QStringLiteral("<%1%2>%3</%1>").arg(QLatin1String(name), attrs, EscapeXmlText(text)));
}

// The leading space lets several results be added together and put straight after an element name.
// The value is escaped here, so callers pass it raw.
QString Attr(const char* name, const QString& value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), EscapeXmlAttribute(value));
}

QString OpenExtension(const char* element)
{
    // The second argument is true for an element whose children stand on lines of their own;
    // ValueExtension passes false to keep its text beside the tags.
    return ExtOpenTag(QLatin1String(element), true);
}

QString CloseExtension(const char* element)
{
    return ExtCloseTag(QLatin1String(element), true);
}

// The extension element with its text on one line.
QString ValueExtension(const char* element, const QString& text)
{
    return ExtOpenTag(QLatin1String(element), false) + EscapeXmlText(text) + ExtCloseTag(QLatin1String(element), false);
}

// An extension element holding one child element per item.
template <class Item, class Writer>
QString ListExtension(const char* element, const std::vector<Item>& items, Writer write)
{
    // An empty list still gives the opening and closing tags. write must return complete lines
    // with their own indentation, as nothing is added between items.
    QString out = OpenExtension(element);
    for (const Item& item : items)
        out += write(item);
    return out + CloseExtension(element);
}

// Lists the names whose flag is not zero, in table order: flags 1, 0, 1 give the first and third
// name with a comma between. Both arrays share N, so tables of different length do not compile.
template <size_t N>
QString JoinSet(const std::array<const char*, N>& names, const std::array<int32_t, N>& flags)
{
    QStringList set;
    for (size_t i = 0; i < N; ++i)
        if (flags[i])
            set << QLatin1String(names[i]);
    return set.join(QLatin1Char(','));
}

// The RDNs of a name relative to the CRL issuer, with the fixed rule attributes.
QString RelativeNameXml(const std::vector<CDlgRDNBase_DATA>& rdns, int depth)
{
    QString out;
    // Each RDN is written as required, hidden and not editable, unlike the names from
    // GeneralNameElement, which are marked editable and visible.
    for (const CDlgRDNBase_DATA& rdn : rdns)
        out += Leaf(depth, "relativeDistinguishedName", rdn.value,
                    Attr("name", rdn.attributeName) + Attr("charset", rdn.charset)
                        + Attr("label", QStringLiteral("brak")) + Attr("editable", QStringLiteral("0"))
                        + Attr("required", QStringLiteral("1")) + Attr("hide", QStringLiteral("1")));
    return out;
}

// The distributionPointName element of a point or of an issuing distribution point.
template <class Record>
QString PointNameXml(const Record& r, int depth)
{
    // A record without a name gives an empty string, so callers can add the result without a test
    // of their own.
    if (r.hasName != 1)
        return {};
    // Kind 0 is the full name; any other value is written as a name relative to the CRL issuer.
    const bool full = r.nameKind == 0;
    QString out = Line(depth, QStringLiteral("<distributionPointName type=\"%1\">")
                                  .arg(full ? QLatin1String("fullName") : QLatin1String("nameRelativeToCRLIssuer")));
    if (full) {
        out += Line(depth + 1, QStringLiteral("<fullName>"));
        for (const CExtDlgGNBase_DATA& gn : r.fullName)
            out += GeneralNameElement(gn, depth + 2);
        out += Line(depth + 1, QStringLiteral("</fullName>"));
    } else {
        out += Line(depth + 1, QStringLiteral("<nameRelativeToCRLIssuer>"));
        out += RelativeNameXml(r.relativeName, depth + 2);
        out += Line(depth + 1, QStringLiteral("</nameRelativeToCRLIssuer>"));
    }
    out += Line(depth, QStringLiteral("</distributionPointName>"));
    return out;
}

}  // namespace

// Writes a general name either in the plain form or as a rule. For the rule form the name is
// copied into a rule record with fixed flags, so that GeneralNameRuleXml serves both names and
// rules. The copy goes field by field because the two records hold different RDN types; a field
// added to the name record has to be added here too, or it is missing from the XML.
QString GeneralNameElement(const CExtDlgGNBase_DATA& gn, int depth, bool plain)
{
    if (plain)
        return GeneralNameXml(gn, depth);
    CExtDlgGN_DATA rule;
    static_cast<GeneralNameFields<CDlgRDN_DATA>&>(rule).kindName = gn.kindName;
    rule.nameAssignerPresent = gn.nameAssignerPresent;
    rule.nameAssigner = gn.nameAssigner;
    rule.nameAssignerCharset = gn.nameAssignerCharset;
    rule.partyName = gn.partyName;
    rule.partyNameCharset = gn.partyNameCharset;
    rule.value = gn.value;
    rule.secondValue = gn.secondValue;
    rule.otherNameForm = gn.otherNameForm;
    rule.derValue = gn.derValue;
    if (gn.directoryName) {
        // Created even when the source list is empty, so a present but empty directory name stays
        // distinct from an absent one.
        rule.directoryName.emplace();
        // The braces fill the RDN rule by position, so a changed member order in CDlgRDN_DATA can
        // alter what the values mean here without a compile error.
        for (const CDlgRDNBase_DATA& rdn : *gn.directoryName)
            rule.directoryName->push_back(
                {QStringLiteral("brak"), rdn.attributeName, rdn.value, rdn.charset, 1, 1, 0, false});
    }
    // A plain name has no label or flags of its own, so the rule gets fixed ones: required,
    // editable and not hidden.
    rule.label = QStringLiteral("brak");
    rule.required = 1;
    rule.editable = 1;
    rule.hidden = 0;
    return GeneralNameRuleXml(rule, depth);
}

// Returns the text that AppendXml adds to a string, which gives ListExtension a writer it can call
// for each item.
QString AccessDescriptionXml(const CDlgAD_DATA& ad)
{
    QString out;
    AppendXml(ad, out);
    return out;
}

QString AccessInfoXml(const char* element, const std::vector<CDlgAD_DATA>& items)
{
    return ListExtension(element, items, AccessDescriptionXml);
}

QString ReasonsText(const CDlgDP_DATA& dp)
{
    return GetReasonsText(dp);
}

QString DistributionPointXml(const CDlgDP_DATA& dp)
{
    QString out;
    AppendXml(dp, out);
    return out;
}

QString DistributionPointsXml(const char* element, const std::vector<CDlgDP_DATA>& points)
{
    return ListExtension(element, points, DistributionPointXml);
}

QString IdpReasonsText(const CExtDlgIDP_DATA& idp)
{
    // The reason names come from the distribution point record, so the reasons array here must
    // keep the order of that table.
    return JoinSet(CDlgDP_DATA::kReasons, idp.reasons);
}

QString IdpOptionsText(const CExtDlgIDP_DATA& idp)
{
    // The order must match kOptions. The compiler checks only that there are four; swapping the
    // first two would label user certificates as CA certificates.
    return JoinSet(CExtDlgIDP_DATA::kOptions, std::array<int32_t, 4>{idp.onlyContainsUserCerts, idp.onlyContainsCACerts,
                                                                     idp.indirectCRL, idp.onlyContainsAttributeCerts});
}

// The options element is written even when no option is set, whereas the name and the reasons
// appear only when their flags are 1.
QString IdpXml(const CExtDlgIDP_DATA& idp)
{
    QString out =
        OpenExtension("issuingDistributionPoint") + PointNameXml(idp, 3) + Leaf(3, "options", IdpOptionsText(idp));
    if (idp.hasReasons == 1)
        out += Leaf(3, "onlySomeReasons", IdpReasonsText(idp));
    return out + CloseExtension("issuingDistributionPoint");
}

QString PolicyQualifierXml(const CExtDlgCPQU_DATA& q)
{
    if (q.kind == 0)
        return Line(4, QStringLiteral("<policyQualifierInfo type=\"cPSuri\">")) + Leaf(5, "cPSuri", q.cpsUri)
               + Line(4, QStringLiteral("</policyQualifierInfo>"));
    // A qualifier without a valid kind adds nothing, so PolicyInformationXml simply passes over
    // it.
    if (q.kind != 1)
        return {};
    QString out =
        Line(4, QStringLiteral("<policyQualifierInfo type=\"userNotice\">")) + Line(5, QStringLiteral("<userNotice>"));
    if (q.hasNoticeRef == 1) {
        // Copied into a QStringList for its join: the numbers 1, 2 and 5 become "1,2,5".
        QStringList numbers;
        for (const QString& n : q.noticeNumbers)
            numbers << n;
        out += Line(6, QStringLiteral("<noticeRef>"))
               + Leaf(7, "organization", q.organization, Attr("charset", q.organizationCharset))
               + Leaf(7, "noticeNumbers", numbers.join(QLatin1Char(','))) + Line(6, QStringLiteral("</noticeRef>"));
    }
    // Independent of the notice reference; with both flags off an empty userNotice element
    // remains.
    if (q.hasExplicitText == 1)
        out += Leaf(6, "explicitText", q.explicitText, Attr("charset", q.explicitTextCharset));
    return out + Line(5, QStringLiteral("</userNotice>")) + Line(4, QStringLiteral("</policyQualifierInfo>"));
}

QString PolicyInformationXml(const CExtDlgCPPI_DATA& pi)
{
    QString out = Line(3, QStringLiteral("<policyInformation>")) + Leaf(4, "policyIdentifier", pi.policyIdentifier);
    // Qualifiers follow the identifier directly, at the same depth and without an element around
    // them.
    for (const CExtDlgCPQU_DATA& q : pi.qualifiers)
        out += PolicyQualifierXml(q);
    return out + Line(3, QStringLiteral("</policyInformation>"));
}

QString CertificatePoliciesXml(const std::vector<CExtDlgCPPI_DATA>& policies)
{
    return ListExtension("certificatePolicies", policies, PolicyInformationXml);
}

// Writes the names of the parts to include, not their values. With nothing chosen, valid is false
// but an empty element is still returned.
QString AkiXml(const CExtDlgAKI_DATA& r, bool& valid)
{
    QStringList parts;
    if (r.keyIdentifier)
        parts << QStringLiteral("keyIdentifier");
    // Issuer and serial number share one flag because X.509 wants both present or both absent.
    if (r.issuerAndSerial)
        parts << QStringLiteral("authorityCertIssuer,authorityCertSerialNumber");
    valid = !parts.isEmpty();
    return ValueExtension("authorityKeyIdentifier", parts.join(QLatin1Char(',')));
}

QString BcXml(const CExtDlgBC_DATA& r)
{
    QString out = OpenExtension("basicConstraints") + Leaf(3, "cA", r.cA ? QStringLiteral("1") : QStringLiteral("0"));
    // The length has a meaning only for a CA, so it is dropped when cA is off even if the field
    // still holds text. An empty length means no limit.
    if (r.cA && !r.pathLength.isEmpty())
        out += Leaf(3, "pathLenConstraint", r.pathLength);
    return out + CloseExtension("basicConstraints");
}

QString HicXml(const CExtDlgHIC_DATA& r)
{
    // Values other than 1 and 2 are written as none.
    const char* code = r.instruction == 1 ? "callissuer" : r.instruction == 2 ? "reject" : "none";
    return ValueExtension("holdInstructionCode", QLatin1String(code));
}

QString KuXml(const CExtDlgKU_DATA& r, bool& valid)
{
    valid = r.GetBits() != 0;
    return ValueExtension("keyUsage", JoinSet(CExtDlgKU_DATA::kNames, r.flags));
}

// For the hash method the word itself is written. For other methods the key identifier is written,
// and an empty one gives an empty string with valid false, not an empty element as in AkiXml.
QString SkiXml(const CExtDlgSKI_DATA& r, bool removeLineEnds, bool& valid)
{
    if (r.method == QLatin1String("hash")) {
        valid = true;
        return ValueExtension("subjectKeyIdentifier", r.method);
    }
    // A copy, because the record is const and the line ends are removed in place.
    QString value = r.keyIdentifier;
    if (removeLineEnds)
        value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    valid = !value.isEmpty();
    return valid ? ValueExtension("subjectKeyIdentifier", value) : QString();
}

QString EkuXml(const QString& purposes)
{
    return ValueExtension("extKeyUsage", purposes);
}

QString EkuPurposesText(const CExtDlgEKU_DATA& r)
{
    QStringList parts;
    // Keeps the order of the selection and skips positions outside names, which would otherwise
    // read past its end.
    for (int32_t pos : r.selected)
        if (pos >= 0 && size_t(pos) < r.names.size()) {
            QString name = r.names[size_t(pos)];
            // Turns a row such as "abc(1.2.3)" into "abc=1.2.3"; the rows are then joined with
            // commas.
            parts << name.replace(QLatin1Char('('), QLatin1Char('=')).remove(QLatin1Char(')'));
        }
    return parts.join(QLatin1Char(','));
}

// The element is called "extension" and the extension's own name goes into a child, since a raw
// DER extension can have a freely chosen name.
QString DerXml(const CExtDlgDER_DATA& r)
{
    return OpenExtension("extension") + Leaf(3, "name", r.name) + Leaf(3, "objectId", r.oid) + Leaf(3, "value", r.der)
           + CloseExtension("extension");
}

// Writes one element per statement and picks its content by type. An unknown type still gets its
// element with the type attribute, but no content.
QString QcStatementsXml(const std::vector<CDlgQcS_DATA>& statements)
{
    QString out = OpenExtension("qcStatements");
    for (const CDlgQcS_DATA& s : statements) {
        out += Line(3, QStringLiteral("<qcStatement%1>").arg(Attr("type", s.kindName)));
        const QString& type = s.kindName;
        // These two types carry no data, so an empty element named after the type is enough.
        if (type == QLatin1String("qcCompliance") || type == QLatin1String("qcSSCD")) {
            out += Line(4, QStringLiteral("<%1/>").arg(type));
        } else if (type == QLatin1String("qcRetentionPeriod")) {
            out += Leaf(4, "qcRetentionPeriod", s.retentionPeriod);
        } else if (type == QLatin1String("subjectSignatureType")) {
            out += Leaf(4, "subjectSignatureType", s.signatureType);
        } else if (type == QLatin1String("qcLimitValue")) {
            // "EUR" is alphabetic; whatever the table does not know as a letter code, such as
            // "978", is treated as numeric. The word serves both as the type attribute and as the
            // name of the element holding the code.
            const char* form = g_RovIsoCurency.IsAlphaCode(s.currency) ? "alphabetic" : "numeric";
            out += Line(4, QStringLiteral("<qcLimitValue>"))
                   + Line(5, QStringLiteral("<currency type=\"%1\">").arg(QLatin1String(form)))
                   + Leaf(6, form, s.currency) + Line(5, QStringLiteral("</currency>")) + Leaf(5, "amount", s.amount)
                   + Leaf(5, "exponent", s.exponent) + Line(4, QStringLiteral("</qcLimitValue>"));
        }
        out += Line(3, QStringLiteral("</qcStatement>"));
    }
    return out + CloseExtension("qcStatements");
}

QString SecurityCategoryXml(const CDlgSecurityCategory_DATA& c)
{
    QString out;
    AppendXml(c, out);
    return out;
}

// Picks the layout by attribute name; a name that matches no branch writes nothing. Some branches
// take the charset from the record, others fix it.
QString SubjectDirectoryAttributesXml(const std::vector<CDlgSdA_DATA>& attributes)
{
    QString out = OpenExtension("subjectDirectoryAttributes");
    for (const CDlgSdA_DATA& a : attributes) {
        const QString& kind = a.attributeName;
        if (kind == QLatin1String("title") || kind == QLatin1String("placeOfBirth")) {
            // The kind doubles as the element name. The temporary from toLatin1 lives until the
            // end of the statement, so the pointer is valid throughout the call.
            out += Leaf(3, kind.toLatin1().constData(), a.value, Attr("charset", a.charset));
        } else if (kind == QLatin1String("dateOfBirth")) {
            // Written as a time at midnight UTC: 17 May 1980 becomes 19800517000000Z. An invalid
            // date gives an empty element.
            const QString date = a.dateOfBirth.isValid()
                                     ? a.dateOfBirth.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000Z")
                                     : QString();
            out += Leaf(3, "dateOfBirth", date);
        } else if (kind == QLatin1String("gender")) {
            // Codes other than F and M leave the element empty.
            const bool set = a.genderCode == 'F' || a.genderCode == 'M';
            out += Leaf(3, "gender", set ? QString(QChar(a.genderCode)) : QString(),
                        Attr("charset", QStringLiteral("printable")));
        } else if (kind == QLatin1String("countryOfCitizenship") || kind == QLatin1String("countryOfResidence")) {
            out += Leaf(3, kind.toLatin1().constData(), a.country, Attr("charset", QStringLiteral("printable")));
        } else if (kind == QLatin1String("role")) {
            out += Line(3, QStringLiteral("<role>"));
            // Appends one group of names to out, and leaves the group's element out when the list
            // is empty.
            auto names = [&](const char* element, const std::vector<CExtDlgGNBase_DATA>& list) {
                if (list.empty())
                    return;
                out += Line(4, QStringLiteral("<%1>").arg(QLatin1String(element)));
                // Passing false asks for the rule form, with label and flags, instead of the plain
                // name.
                for (const CExtDlgGNBase_DATA& gn : list)
                    out += GeneralNameElement(gn, 5, false);
                out += Line(4, QStringLiteral("</%1>").arg(QLatin1String(element)));
            };
            names("roleAuthority", a.roleAuthority);
            names("roleName", a.roleName);
            out += Line(3, QStringLiteral("</role>"));
        } else if (kind == QLatin1String("email")) {
            out += Leaf(3, "email", a.value, Attr("charset", QStringLiteral("ia5")));
        } else if (kind == QLatin1String("serialNumber")) {
            out += Leaf(3, "serialNumber", a.value, Attr("charset", QStringLiteral("printable")));
        } else if (kind == QLatin1String("clearance")) {
            out += Line(3, QStringLiteral("<clearance>")) + Leaf(4, "policyId", a.policyId)
                   + Leaf(4, "classList", a.GetClassListText(true));
            // Tested so that a clearance without categories gets no empty wrapper element.
            if (!a.securityCategories.empty()) {
                out += Line(4, QStringLiteral("<securityCategories>"));
                for (const CDlgSecurityCategory_DATA& c : a.securityCategories)
                    out += SecurityCategoryXml(c);
                out += Line(4, QStringLiteral("</securityCategories>"));
            }
            out += Line(3, QStringLiteral("</clearance>"));
        }
    }
    return out + CloseExtension("subjectDirectoryAttributes");
}

}  // namespace editors
