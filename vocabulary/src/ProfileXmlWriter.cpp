/*
 * Builds XML fragments as plain strings, one tab per nesting level, from RDN and general-name
 * records. The rule and plain variants differ in the attributes they emit: the rule forms add the
 * required, editable, hide and label settings. General names share one template for their inner
 * element, and the caller passes in the function that writes the RDNs of a directory name, so the
 * nested RDNs match the outer variant. Text and attribute values pass through the escaper, while
 * element names are inserted as given. Each fragment ends in a newline, so callers can simply
 * concatenate them, and no state is kept between calls.
 */
#include "vocabulary/ProfileXmlWriter.h"

namespace vocabulary {

namespace {

// Writes the character as a decimal reference, so a tab (code 9) becomes &#9;.
QString Reference(QChar c)
{
    return QStringLiteral("&#%1;").arg(c.unicode());
}

// Escapes for element text or for an attribute value. In text, whitespace before the first other
// character becomes references, so a reader that trims or drops blank text still gets it back. For
// example, a space, "a", a tab and "b" give &#32;a, a literal tab and b as text, but a literal
// space, a&#9;b as an attribute.
QString Escape(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    // Attributes never enter the leading-whitespace branch; a plain space at their start stays
    // literal.
    bool leading = !attribute;
    for (QChar c : text) {
        if (leading && c.isSpace()) {
            out += Reference(c);
            continue;
        }
        leading = false;
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        // A double quote would end the attribute early, but is harmless between tags.
        case '"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
        // An XML parser turns a literal carriage return into a line feed, so both forms need the
        // reference.
        case '\r': out += Reference(c); break;
        case '\t':
        // Attribute normalization would read a literal tab or line feed as a space; in element
        // text they survive.
        case '\n': out += attribute ? Reference(c) : QString(c); break;
        default: out += c;
        }
    }
    return out;
}

QString Indent(int depth)
{
    return QString(depth, QLatin1Char('\t'));
}

// The leading space lets results be joined to each other and placed straight after an element
// name.
QString Attr(const char* name, const QString& value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + EscapeXmlAttribute(value) +
           QLatin1Char('"');
}

// The text is escaped here, but attrs is inserted untouched and must already be the output of
// Attr.
QString Leaf(int depth, const char* name, const QString& text, const QString& attrs = {})
{
    return Indent(depth) + QLatin1Char('<') + QLatin1String(name) + attrs + QLatin1Char('>') + EscapeXmlText(text) +
           QLatin1String("</") + QLatin1String(name) + QLatin1String(">\n");
}

QString Open(int depth, const QString& name, const QString& attrs = {})
{
    return Indent(depth) + QLatin1Char('<') + name + attrs + QLatin1String(">\n");
}

QString Close(int depth, const QString& name)
{
    return Indent(depth) + QLatin1String("</") + name + QLatin1String(">\n");
}

// Fields needs only the member names used below, so the rule and the plain record both fit without
// a common base. The kind picks the layout, and a kind without its own branch becomes a single
// leaf named after it.
template <class Fields, class RdnWriter>
QString NameValueXml(const Fields& gn, int depth, RdnWriter writeRdn)
{
    const QString& kind = gn.kindName;
    QString out;
    if (kind == QLatin1String("directoryName")) {
        out += Open(depth, kind);
        // Without a directory name the element is still written, with nothing inside.
        if (gn.directoryName)
            for (const auto& rdn : *gn.directoryName)
                out += writeRdn(rdn, depth + 1);
        out += Close(depth, kind);
    } else if (kind == QLatin1String("ediPartyName")) {
        out += Open(depth, kind);
        // The assigner is optional and left out unless its flag is exactly 1; partyName is always
        // written.
        if (gn.nameAssignerPresent == 1)
            out += Leaf(depth + 1, "nameAssigner", gn.nameAssigner, Attr("charset", gn.nameAssignerCharset));
        out += Leaf(depth + 1, "partyName", gn.partyName, Attr("charset", gn.partyNameCharset));
        out += Close(depth, kind);
    } else if (kind == QLatin1String("otherName")) {
        out += Open(depth, kind);
        switch (gn.otherNameForm) {
        case 0: out += Leaf(depth + 1, "principalName", gn.value); break;
        case 1: out += Leaf(depth + 1, "ntdsReplicationGUID", gn.value); break;
        case 2:
            out += Open(depth + 1, QStringLiteral("permanentIdentifier"));
            out += Leaf(depth + 2, "value", gn.value);
            out += Leaf(depth + 2, "assigner", gn.secondValue);
            out += Close(depth + 1, QStringLiteral("permanentIdentifier"));
            break;
        // Any form other than 0, 1 and 2 is written as a generic name with its object id and
        // value.
        default:
            out += Open(depth + 1, QStringLiteral("name"));
            out += Leaf(depth + 2, "name", gn.value);
            out += Leaf(depth + 2, "objectId", gn.secondValue);
            out += Leaf(depth + 2, "value", gn.derValue);
            out += Close(depth + 1, QStringLiteral("name"));
        }
        out += Close(depth, kind);
    } else {
        out += Leaf(depth, kind.toUtf8().constData(), gn.value);
    }
    return out;
}

} // namespace

QString EscapeXmlText(const QString& text)
{
    return Escape(text, false);
}

QString EscapeXmlAttribute(const QString& value)
{
    return Escape(value, true);
}

QString RdnRuleXml(const CDlgRDN_DATA& rdn, int depth)
{
    const QString attrs = Attr("name", rdn.attributeName) + Attr("required", QString::number(rdn.required)) +
                          Attr("editable", QString::number(rdn.editable)) + Attr("hide", QString::number(rdn.hidden)) +
                          Attr("label", rdn.label) + Attr("charset", rdn.charset);
    return Leaf(depth, "relativeDistinguishedName", rdn.defaultValue, attrs);
}

QString RdnXml(const CDlgRDNBase_DATA& rdn, int depth)
{
    return Leaf(depth, "relativeDistinguishedName", rdn.value,
                Attr("name", rdn.attributeName) + Attr("charset", rdn.charset));
}

QString GeneralNameRuleXml(const CExtDlgGN_DATA& gn, int depth)
{
    const QString attrs = Attr("type", gn.kindName) + Attr("required", QString::number(gn.required)) +
                          Attr("editable", QString::number(gn.editable)) + Attr("hide", QString::number(gn.hidden)) +
                          Attr("label", gn.label);
    // The kind appears twice: as the type attribute here and as the inner element one level
    // deeper.
    return Open(depth, QStringLiteral("generalName"), attrs) + NameValueXml(gn, depth + 1, RdnRuleXml) +
           Close(depth, QStringLiteral("generalName"));
}

QString GeneralNameXml(const CExtDlgGNBase_DATA& gn, int depth)
{
    return Open(depth, QStringLiteral("generalName"), Attr("type", gn.kindName)) + NameValueXml(gn, depth + 1, RdnXml) +
           Close(depth, QStringLiteral("generalName"));
}

} // namespace vocabulary
