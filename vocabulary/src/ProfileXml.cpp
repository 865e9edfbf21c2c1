/*
 * Turns the text of certificate profiles into typed records that callers fetch by profile id and a
 * position counted from 1. Load builds an XPath document for the id and stores what a stricter
 * reader finds wrong with the same text; Parse then picks the profile kind from the root element
 * and walks the element parsers to fill one Parsed value. The parsers share a convention: an
 * absent element gives an empty result, while a malformed one goes to Fail and ends the parse with
 * an error text. The record getters hand out copies and find nothing until Load and then Parse
 * have succeeded for that id. Entries stay in the store until Clear.
 */
#include "vocabulary/ProfileXml.h"
#include "vocabulary/X509Prof.h"

#include "vocabulary/Tables.h"
#include "vocabulary/ValueRules.h"

#include "ProfilePaths.h"

#include "core/Format.h"
#include "resources/string_ids.h"

#include "morva/ua_mem.h"
#include "morva/ua_xpath.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>

namespace vocabulary {

using namespace profile_paths;

namespace {

// The comparison is exact and case-sensitive, so a profile must spell a name just as the table
// does.
bool InTable(const VocabTable& table, const QString& name)
{
    for (const Item& item : table.GetItems())
        if (item.name == name)
            return true;
    return false;
}

// White space may stand anywhere, even inside a pair, because it is removed before the test. "30
// 03" becomes "3003" and passes; "300" has an odd length and fails, and so does text that holds
// nothing but blanks.
bool IsHexText(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2}|\\s)*$"));
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    return !compact.isEmpty() && compact.size() % 2 == 0 && hex.match(compact).hasMatch();
}

// One whole DER element at p (definite lengths, the contents of a
// constructed one elements too); used receives its length.
bool DerElement(const unsigned char* p, size_t n, size_t& used, int depth)
{
    // An element needs at least a tag byte and a length byte. The depth limit bounds the
    // recursion, since the nesting comes from the input and would otherwise decide how much stack
    // is used.
    if (n < 2 || depth > 64)
        return false;
    size_t i = 1;
    // Five set low bits mean that the tag number continues in the following bytes, with the top
    // bit set on each but the last. For 1F 81 01 the loop reads 81, goes on, reads 01 and stops
    // with i at 3.
    if ((p[0] & 0x1F) == 0x1F) {
        do {
            if (i >= n)
                return false;
        } while (p[i++] & 0x80);
    }
    // The tag may have used up the input, so the length byte needs its own bounds check.
    if (i >= n)
        return false;
    size_t length = p[i++];
    // A set top bit means the low seven bits count the length bytes that follow: 82 01 00 gives
    // two bytes and a length of 256. The test of bytes against n - i must come before p[i] is
    // read, as it proves that there is a byte at i.
    if (length & 0x80) {
        const size_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || bytes > n - i || p[i] == 0)
            return false;  // indefinite, too long, or not in its shortest form
        length = 0;
        for (size_t k = 0; k < bytes; ++k)
            length = (length << 8) | p[i++];
        // A length below 128 fits in a single byte, so 81 7F is refused: DER allows only the
        // shortest form.
        if (length < 0x80)
            return false;
    }
    // Written as a subtraction because i never exceeds n here, whereas i + length could wrap where
    // size_t is narrow.
    if (length > n - i)
        return false;
    // The contents of a constructed element must be a gapless run of elements. For 30 03 02 01 05,
    // i is 2 and length 3; the inner 02 01 05 reports 3 bytes, which ends the loop exactly, and
    // used becomes 5. The loop moves on at each turn, since an accepted element is at least two
    // bytes long.
    if (p[0] & 0x20) {
        for (size_t at = 0, part = 0; at < length; at += part)
            if (!DerElement(p + i + at, length - at, part, depth + 1))
                return false;
    }
    // Bytes after the element are not an error here; a caller that wants nothing behind it has to
    // compare used with its own size.
    used = i + length;
    return true;
}

// The charset attribute at path: one of the string types of the table.
QString Charset(const XmlDocument& doc, const std::string& path)
{
    const QString name = Required(doc, path);
    if (!InTable(g_RovX509Charset, name))
        Fail(path, FormatRes(IDS_CHARSET_UNSUPPORTED, name));
    return name;
}

// Reads the list entries path[1], path[2], ... while they exist.
template <class Item, class Parser>
std::vector<Item> ReadList(const XmlDocument& doc, const std::string& base, const char* step, Parser parse)
{
    std::vector<Item> items;
    // XPath positions start at 1. The first missing number ends the list, so a base without such
    // entries gives an empty list and no error.
    for (int n = 1;; ++n) {
        const std::string path = Nth(base, step, n);
        if (!doc.Exists(path))
            return items;
        // The path is known to exist at this point, so an empty result cannot mean the end of the
        // list and is reported as a failure.
        auto item = parse(doc, path);
        if (!item)
            Fail(path, "missing");
        items.push_back(std::move(*item));
    }
}

// Fills the value fields that belong to gn.kindName, which the caller must have set before. It
// serves both the rule record and the plain name record; parseRdn has to produce the entry type of
// that record's directoryName.
template <class Fields, class RdnParser>
void ReadNameValue(const XmlDocument& doc, const std::string& g, Fields& gn, RdnParser parseRdn)
{
    const QString& kind = gn.kindName;
    if (!InTable(g_RovGeneralName, kind))
        Fail(Path(g, "@type"), "unknown general name kind");
    if (kind == QLatin1String("directoryName")) {
        using Rdn = typename decltype(gn.directoryName)::value_type::value_type;
        // Rdn is taken from the field itself, two container levels down, so the same line builds a
        // list of CDlgRDN_DATA for a rule and of CDlgRDNBase_DATA for a plain name.
        gn.directoryName = ReadList<Rdn>(doc, Path(g, "directoryName"), "relativeDistinguishedName", parseRdn);
    } else if (kind == QLatin1String("ediPartyName")) {
        // The assigner is optional, and its flag tells an absent one from an empty one. The party
        // name below has no such choice and goes through Required.
        const std::string assigner = g + "/ediPartyName/nameAssigner";
        if (doc.Exists(assigner)) {
            gn.nameAssignerPresent = 1;
            gn.nameAssigner = Required(doc, assigner);
            gn.nameAssignerCharset = Charset(doc, Path(assigner, "@charset"));
        }
        const std::string party = g + "/ediPartyName/partyName";
        gn.partyName = Required(doc, party);
        gn.partyNameCharset = Charset(doc, Path(party, "@charset"));
    } else if (kind == QLatin1String("otherName")) {
        // The forms are tried in a fixed order and the first one present wins: an element with
        // both principalName and ntdsReplicationGUID is read as form 0 and the GUID is ignored.
        // The number in otherNameForm tells which of the value fields are filled.
        const std::string o = g + "/otherName";
        if (auto v = doc.Text(Path(o, "principalName"))) {
            gn.otherNameForm = 0;
            gn.value = *v;
        } else if (auto guid = doc.Text(Path(o, "ntdsReplicationGUID"))) {
            gn.otherNameForm = 1;
            gn.value = *guid;
        } else if (doc.Exists(Path(o, "permanentIdentifier"))) {
            gn.otherNameForm = 2;
            gn.value = Required(doc, o + "/permanentIdentifier/value");
            gn.secondValue = Required(doc, o + "/permanentIdentifier/assigner");
        } else if (doc.Exists(Path(o, "name"))) {
            gn.otherNameForm = 3;
            gn.value = Required(doc, o + "/name/name");
            gn.secondValue = Required(doc, o + "/name/objectId");
            gn.derValue = Required(doc, o + "/name/value");
            // Hex data may be wrapped over several lines in the profile. Only the line breaks are
            // dropped from the stored value; blanks stay in it and are tolerated by IsDerHex.
            gn.derValue.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            if (!IsOidText(gn.secondValue))
                Fail(o + "/name/objectId", "not an object identifier");
            if (!IsDerHex(gn.derValue))
                Fail(o + "/name/value", "not hexadecimal DER");
        } else {
            Fail(o, "no known otherName form");
        }
    } else {
        // For the remaining kinds the kind name is also the name of the child element, so
        // registeredID is read from g/registeredID. The table check at the top keeps arbitrary
        // attribute text out of this path.
        gn.value = Required(doc, Path(g, kind.toUtf8().constData()));
        if (kind == QLatin1String("registeredID") && !IsOidText(gn.value))
            Fail(Path(g, "registeredID"), "not an object identifier");
    }
}

// The first start tag with more attributes than a profile's element may
// have, as "<name>"; empty when there is none. One pass over the text: the
// strict reader's own check for a repeated attribute takes the square of
// their number.
QString CrowdedStartTag(QStringView xml)
{
    // Gives the index just behind the end mark, or the size of the text when the mark is missing,
    // so that an unclosed comment or section ends the outer search instead of repeating it.
    const auto skipPast = [&xml](qsizetype from, QStringView end) {
        const qsizetype at = xml.indexOf(end, from);
        return at < 0 ? xml.size() : at + end.size();
    };
    qsizetype i = 0;
    while ((i = xml.indexOf(u'<', i)) >= 0) {
        const QStringView rest = xml.mid(i);
        // The longer openings must be tested before the plain "<!" further down. Otherwise a
        // comment such as "<!-- a > b -->" would end at its first ">" and the rest would be
        // scanned as if it were markup.
        if (rest.startsWith(u"<!--")) {
            i = skipPast(i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = skipPast(i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = skipPast(i + 2, u"?>");
        } else if (rest.startsWith(u"<!") || rest.startsWith(u"</")) {
            i = skipPast(i + 2, u">");
        } else {
            // Every attribute has one quoted value; a value may hold ">".
            qsizetype j = i + 1;
            // The name runs up to white space, "/" or ">"; it is needed only for the message.
            while (j < xml.size() && !xml[j].isSpace() && xml[j] != u'>' && xml[j] != u'/')
                ++j;
            const QStringView name = xml.mid(i + 1, j - i - 1);
            int values = 0;
            // Counts the opening quotes up to the closing ">". After each one j jumps to the
            // matching quote, so a ">" or the other kind of quote inside a value is not seen: in
            // a="x>y" the tag does not end at the inner ">".
            for (; j < xml.size() && xml[j] != u'>'; ++j) {
                if (xml[j] != u'"' && xml[j] != u'\'')
                    continue;
                if (++values > kMaxProfileAttributes)
                    return QStringLiteral("<%1>").arg(name);
                j = xml.indexOf(xml[j], j + 1);
                // A value without its closing quote runs to the end of the text, so no further tag
                // can be found. The malformed text itself is left to the strict reader that runs
                // after this scan.
                if (j < 0)
                    return {};
            }
            i = j;
        }
    }
    return {};
}

} // namespace

// Accepts text that is exactly one DER element written in hex. "0500" passes; "050000" fails
// because the element takes two of the three bytes.
bool IsDerHex(const QString& text)
{
    if (!IsHexText(text))
        return false;
    // fromHex skips characters that are not hex digits. That is harmless only because IsHexText
    // has already refused everything but digits and white space.
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    size_t used = 0;
    return DerElement(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), used, 0) &&
           used == size_t(bytes.size());
}

bool IsOidText(const QString& text)
{
    static const QRegularExpression oid(QStringLiteral("^[0-2](\\.(0|[1-9][0-9]{0,17}))+$"));
    return oid.match(text).hasMatch();
}

// Returns an empty string for acceptable text, else a place and a reason such as "/a/b[2]: a NUL
// character". The checks run from cheap to costly: size first, then the attribute count, and only
// then the full XML pass, whose work the first two have bounded.
QString ProfileTextProblem(const QString& xml)
{
    // The tolerant reader keeps the text before a NUL only: the strict one
    // reads as far, and a NUL it stops at is named with its element.
    if (xml.size() > kMaxProfileDocument)
        return QStringLiteral("/: a document longer than %1 characters").arg(kMaxProfileDocument);
    if (const QString crowded = CrowdedStartTag(xml); !crowded.isEmpty())
        return crowded + QStringLiteral(": more than %1 attributes").arg(kMaxProfileAttributes);
    // Only the part before the first NUL is read. The position is kept because that cut usually
    // ends in the middle of an element, and the resulting error has to be told apart from a real
    // one at the end.
    const qsizetype nul = xml.indexOf(QChar(0));
    QXmlStreamReader reader(nul < 0 ? xml : xml.left(nul));
    struct Level {
        QString path;
        std::map<QString, int> children;
    };
    // The first level stands for the document itself. It counts the root element and keeps back()
    // valid when no element is open.
    std::vector<Level> open(1);
    qsizetype textLength = 0;
    // Evaluated at the moment of the report, so it names the innermost element still open, or "/"
    // outside the root.
    auto where = [&] { return open.size() > 1 ? open.back().path : QStringLiteral("/"); };
    const QString tooLong = QStringLiteral(": a value longer than %1 characters").arg(kMaxProfileValue);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Refused at once, before entities that such a declaration could define are put to use
            // in the content.
            return QStringLiteral("<!DOCTYPE %1>: a document type declaration").arg(reader.dtdName());
        case QXmlStreamReader::EntityReference:
            return QStringLiteral("%1: the entity reference &%2;").arg(where(), reader.name());
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            // The count is kept per name in the parent level. The first generalName below /a is
            // called /a/generalName and the second /a/generalName[2], even when other elements
            // stand between them.
            const int n = ++open.back().children[name];
            // A second element of a name gets its number, as in the readers' paths.
            QString path = open.back().path + QLatin1Char('/') + name;
            if (n > 1)
                path += QStringLiteral("[%1]").arg(n);
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (a.value().size() > kMaxProfileValue)
                    return path + QStringLiteral("/@") + a.name().toString() + tooLong;
            // The path has to be complete by now, as it was built from the parent level and this
            // call makes the new element the last one.
            open.push_back({path, {}});
            // Text is measured per run between two tags, so the count restarts at a start tag and
            // at an end tag. A comment does not restart it: "ab<!--x-->cd" counts as 4 characters.
            textLength = 0;
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            textLength = 0;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                return where() + QStringLiteral(": a CDATA section");
            // The reader may deliver one run of text in several pieces, so the limit is applied to
            // their sum rather than to a single piece.
            textLength += reader.text().size();
            if (textLength > kMaxProfileValue)
                return where() + tooLong;
            break;
        default:
            break;
        }
    }
    // Text cut at a NUL normally ends too early, and that error is reported as the NUL that caused
    // it. A different error lies before the NUL and is reported as itself further down.
    if (nul >= 0 && (!reader.hasError() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError))
        return where() + QStringLiteral(": a NUL character");
    if (reader.hasError())
        return QStringLiteral("%1: %2").arg(where(), reader.errorString());
    return {};
}

// The document.

std::unique_ptr<XmlDocument> XmlDocument::FromText(const QString& xml)
{
    return FromUtf8(xml.toStdString());
}

std::unique_ptr<XmlDocument> XmlDocument::FromUtf8(const std::string& xml)
{
    // The new object owns the handle and its destructor frees it. A failed call and a null handle
    // both end in a null result, so an XmlDocument made here has a document behind it.
    ua_xpath_t* doc = nullptr;
    if (ua_xpath_new_mem_fl(&doc, xml.c_str(), long(xml.size()), __FILE__, __LINE__) != 0 || !doc)
        return nullptr;
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc));
}

XmlDocument::~XmlDocument()
{
    ua_xpath_free(&doc_);
}

// Only the result 1 counts as present; a different result is treated like an absent value.
bool XmlDocument::Exists(const std::string& path) const
{
    return ua_xpath_contains_value(doc_, path.c_str()) == 1;
}

// An empty optional means that the path is absent or could not be read. An element without content
// gives an empty string instead, and the parsers rely on that difference for optional elements.
std::optional<QString> XmlDocument::Text(const std::string& path) const
{
    if (!Exists(path))
        return std::nullopt;
    char* value = nullptr;
    if (ua_xpath_get_string_ext(doc_, path.c_str(), 0, &value) != 0)
        return std::nullopt;
    QString text = value ? QString::fromUtf8(value) : QString();
    // QString has made its own copy by now, so the library's buffer can go.
    ua_rel_free(value);
    return text;
}

// The element parsers.

std::optional<CDlgRDN_DATA> CRovXmlParseInterface::ParseRdn(const XmlDocument& doc, const std::string& path)
{
    // Absent is not an error in the element parsers: the caller decides whether the element was
    // needed. Once it exists, a missing or malformed part of it goes to Fail.
    if (!doc.Exists(path))
        return std::nullopt;
    CDlgRDN_DATA r;
    r.attributeName = Required(doc, Path(path, "@name"));
    r.required = Flag(doc, Path(path, "@required"));
    r.editable = Flag(doc, Path(path, "@editable"));
    r.hidden = Flag(doc, Path(path, "@hide"));
    r.label = Required(doc, Path(path, "@label"));
    r.charset = Charset(doc, Path(path, "@charset"));
    // The default value is the text of the element itself; the settings around it are attributes.
    r.defaultValue = Required(doc, path);
    if (!InTable(g_RovRdn, r.attributeName))
        Fail(Path(path, "@name"), "unknown attribute");
    return r;
}

// The plain counterpart of ParseRdn, for a name that is a value and not an input rule: no label
// and no flags are read or demanded.
std::optional<CDlgRDNBase_DATA> CRovXmlParseInterface::ParseRdnBase(const XmlDocument& doc, const std::string& path)
{
    if (!doc.Exists(path))
        return std::nullopt;
    CDlgRDNBase_DATA r;
    r.attributeName = Required(doc, Path(path, "@name"));
    r.charset = Charset(doc, Path(path, "@charset"));
    r.value = Required(doc, path);
    if (!InTable(g_RovRdn, r.attributeName))
        Fail(Path(path, "@name"), "unknown attribute");
    return r;
}

std::optional<CExtDlgGN_DATA> CRovXmlParseInterface::ParseGeneralNameRule(const XmlDocument& doc,
                                                                          const std::string& path)
{
    if (!doc.Exists(path))
        return std::nullopt;
    CExtDlgGN_DATA gn;
    // The kind has to be read before ReadNameValue runs, since it selects the child element.
    gn.kindName = Required(doc, Path(path, "@type"));
    gn.required = Flag(doc, Path(path, "@required"));
    gn.editable = Flag(doc, Path(path, "@editable"));
    gn.hidden = Flag(doc, Path(path, "@hide"));
    gn.label = Required(doc, Path(path, "@label"));
    // Passing ParseRdn gives the entries of a directoryName their own flags and label, on top of
    // those of the general name.
    ReadNameValue(doc, path, gn, ParseRdn);
    return gn;
}

// Reads a name without flags or label, as used for roles, CRL issuers, distribution points and
// access locations. Directory names inside it are read by ParseRdnBase.
std::optional<CExtDlgGNBase_DATA> CRovXmlParseInterface::ParseGeneralName(const XmlDocument& doc,
                                                                         const std::string& path)
{
    if (!doc.Exists(path))
        return std::nullopt;
    CExtDlgGNBase_DATA gn;
    gn.kindName = Required(doc, Path(path, "@type"));
    ReadNameValue(doc, path, gn, ParseRdnBase);
    return gn;
}

// Handles an extension given as raw data. Both the identifier and the value are checked after the
// record is built, so a failed check discards the record and nothing half valid is returned.
std::unique_ptr<CExtDlgDER_DATA> CRovXmlParseInterface::ParseExtensionDer(const XmlDocument& doc,
                                                                          const std::string& path)
{
    if (!doc.Exists(path))
        return nullptr;
    const bool critical = Flag(doc, Path(path, "@critical")) == 1;
    auto r = std::make_unique<CExtDlgDER_DATA>(Required(doc, Path(path, "name")),
                                               Required(doc, Path(path, "objectId")),
                                               Required(doc, Path(path, "value")), critical);
    if (!IsOidText(r->oid))
        Fail(Path(path, "objectId"), "not an object identifier");
    if (!IsDerHex(r->der))
        Fail(Path(path, "value"), "not hexadecimal DER");
    return r;
}

std::unique_ptr<CExtDlgBC_DATA> CRovXmlParseInterface::ParseBasicConstraints(const XmlDocument& doc,
                                                                            const std::string& path)
{
    if (!doc.Exists(path))
        return nullptr;
    auto r = std::make_unique<CExtDlgBC_DATA>();
    r->cA = Flag(doc, Path(path, "cA"));
    // Absent and blank both give an empty string, which skips the check. Otherwise the trimmed
    // text is kept as text after proving that it is an int of at least 0: "0" passes, "-1" and
    // "two" are refused, and so is a number too large for an int.
    r->pathLength = doc.Text(Path(path, "pathLenConstraint")).value_or(QString()).trimmed();
    if (!r->pathLength.isEmpty()) {
        bool ok = false;
        const int n = r->pathLength.toInt(&ok);
        if (!ok || n < 0)
            Fail(Path(path, "pathLenConstraint"), "not a number of certificates");
    }
    return r;
}

namespace {

// Shared by the extensions whose whole content is one text, which the record takes apart itself in
// SetFromText. An element that is present but empty still gives a record, so its mere presence
// puts the extension into the profile.
template <class Record>
std::unique_ptr<Record> ParseWords(const XmlDocument& doc, const std::string& path)
{
    auto text = doc.Text(path);
    if (!text)
        return nullptr;
    auto r = std::make_unique<Record>();
    r->SetFromText(*text);
    return r;
}

} // namespace

std::unique_ptr<CExtDlgAKI_DATA> CRovXmlParseInterface::ParseAki(const XmlDocument& doc, const std::string& path)
{
    return ParseWords<CExtDlgAKI_DATA>(doc, path);
}

std::unique_ptr<CExtDlgKU_DATA> CRovXmlParseInterface::ParseKeyUsage(const XmlDocument& doc, const std::string& path)
{
    return ParseWords<CExtDlgKU_DATA>(doc, path);
}

std::unique_ptr<CExtDlgEKU_DATA> CRovXmlParseInterface::ParseEku(const XmlDocument& doc, const std::string& path)
{
    return ParseWords<CExtDlgEKU_DATA>(doc, path);
}

std::unique_ptr<CExtDlgSKI_DATA> CRovXmlParseInterface::ParseSki(const XmlDocument& doc, const std::string& path)
{
    return ParseWords<CExtDlgSKI_DATA>(doc, path);
}

std::unique_ptr<CExtDlgHIC_DATA> CRovXmlParseInterface::ParseHoldInstruction(const XmlDocument& doc,
                                                                            const std::string& path)
{
    return ParseWords<CExtDlgHIC_DATA>(doc, path);
}

namespace {

// "YYYYMMDDhhmmss" (and what follows) as a UTC time.
std::optional<QDateTime> UtcTime(const QString& text)
{
    // The pattern is tied to the start only, so a zone mark or other text behind the 14 digits is
    // ignored and the time is taken as UTC. "20240131120000Z" gives 31 January 2024, 12:00:00.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Digits alone do not make a date: "20240230120000" fits the pattern but names 30 February and
    // is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// The step "(n)" yields the name of the n-th child rather than its content. Callers need it where
// the element name itself selects the meaning; it is empty when there is no such child.
QString ChildName(const XmlDocument& doc, const std::string& base, int n)
{
    return doc.Text(base + "/(" + std::to_string(n) + ')').value_or(QString());
}

bool Is(const QString& name, const char* word)
{
    return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<CDlgSecurityCategory_DATA> CRovXmlParseInterface::ParseSecurityCategory(const XmlDocument& doc,
                                                                                      const std::string& path)
{
    if (!doc.Exists(path))
        return std::nullopt;
    CDlgSecurityCategory_DATA c;
    // UtcTime gives an empty optional for bad text, and the result is dereferenced further down
    // without another test. This relies on Fail leaving the function.
    const auto from = UtcTime(Required(doc, Path(path, "clearanceValidFrom")));
    if (!from)
        Fail(Path(path, "clearanceValidFrom"), "not a time");
    const auto to = UtcTime(Required(doc, Path(path, "clearanceValidTo")));
    if (!to)
        Fail(Path(path, "clearanceValidTo"), "not a time");
    // Date and time are separate fields, but both receive the full time value, so either one alone
    // carries the whole moment.
    c.validFromDate = c.validFromTime = *from;
    c.validToDate = c.validToTime = *to;
    c.secretOfficeEmail = Required(doc, Path(path, "secretOfficeEmail"));
    // Called for its check alone: an unsupported string type refuses the profile, and the name is
    // not stored.
    Charset(doc, path + "/secretOfficeEmail/@charset");
    // The issuer may be an empty list, as ReadList does not demand a first entry.
    c.clearanceIssuer = ReadList<CDlgRDNBase_DATA>(doc, Path(path, "clearanceIssuer"), "relativeDistinguishedName",
                                                   ParseRdnBase);
    return c;
}

// Reads the n-th child whatever its name and lets that name choose the fields to fill. An empty
// result means that there is no n-th child, which is how the caller's loop ends; an unknown name
// is an error and not an end.
std::optional<CDlgSdA_DATA> CRovXmlParseInterface::ParseSda(const XmlDocument& doc, const std::string& base, int n)
{
    const std::string a = Child(base, n);
    if (!doc.Exists(a))
        return std::nullopt;
    CDlgSdA_DATA r;
    r.attributeName = ChildName(doc, base, n);
    const QString& name = r.attributeName;
    if (Is(name, "title") || Is(name, "placeOfBirth") || Is(name, "email") || Is(name, "serialNumber")) {
        r.charset = Charset(doc, Path(a, "@charset"));
        r.value = Required(doc, a);
    } else if (Is(name, "dateOfBirth")) {
        // A calendar date: no zone conversion; empty means not set.
        const QString text = Required(doc, a);
        if (!text.isEmpty()) {
            const auto time = UtcTime(text);
            // UtcTime ignores what follows the digits, so the exact form is enforced here: 14
            // digits and a "Z" make 15 characters. "19800229000000Z" is stored as 29 February
            // 1980, and the time part is dropped.
            if (!time || text.size() != 15 || !text.endsWith(QLatin1Char('Z')))
                Fail(a, "not a date of birth (YYYYMMDDhhmmssZ)");
            r.dateOfBirth = time->date();
        }
    } else if (Is(name, "gender")) {
        r.charset = Charset(doc, Path(a, "@charset"));
        const QString text = Required(doc, a);
        // Only the first letter counts, in either case, so "female" gives F. An empty text is
        // allowed and gives X, whereas a different first letter is refused.
        const QChar first = text.isEmpty() ? QChar() : text.front();
        if (text.isEmpty())
            r.genderCode = 'X';
        else if (first == u'M' || first == u'm')
            r.genderCode = 'M';
        else if (first == u'F' || first == u'f')
            r.genderCode = 'F';
        else
            Fail(a, "not a gender");
        // The text comes from the table by code and not from the profile, so differing spellings
        // of the same gender end up alike.
        r.genderText = g_RovSDASex.GetName(r.genderCode);
    } else if (Is(name, "countryOfCitizenship") || Is(name, "countryOfResidence")) {
        r.charset = Charset(doc, Path(a, "@charset"));
        r.country = Required(doc, a);
    } else if (Is(name, "role")) {
        // Both lists may be empty; a role without names is not refused here.
        r.roleAuthority = ReadList<CExtDlgGNBase_DATA>(doc, Path(a, "roleAuthority"), "generalName", ParseGeneralName);
        r.roleName = ReadList<CExtDlgGNBase_DATA>(doc, Path(a, "roleName"), "generalName", ParseGeneralName);
    } else if (Is(name, "clearance")) {
        r.policyId = Required(doc, Path(a, "policyId"));
        if (!IsOidText(r.policyId))
            Fail(Path(a, "policyId"), "not an object identifier");
        r.SetClassList(Required(doc, Path(a, "classList")));
        r.securityCategories = ReadList<CDlgSecurityCategory_DATA>(doc, Path(a, "securityCategories"),
                                                                   "securityCategory", ParseSecurityCategory);
    } else {
        Fail(a, "unknown subject directory attribute");
    }
    return r;
}

std::optional<CDlgQcS_DATA> CRovXmlParseInterface::ParseQcStatements(const XmlDocument& doc, const std::string& base,
                                                                     int n)
{
    const std::string s = Child(base, n);
    if (!doc.Exists(s))
        return std::nullopt;
    // The position counts children of whatever name, so a foreign element among the statements is
    // reported instead of being skipped.
    if (ChildName(doc, base, n) != QLatin1String("qcStatement"))
        Fail(s, "not a qcStatement");
    CDlgQcS_DATA q;
    q.kindName = Required(doc, Path(s, "@type"));
    // The switch below works on this number. One that it does not list ends in the default branch
    // and refuses the profile.
    q.kind = g_RovQcStatement.GetIdByName(q.kindName);
    // Numbers are kept as written and refused when they are none.
    auto integer = [&](const std::string& path) {
        const QString text = Required(doc, path).trimmed();
        bool ok = false;
        // Only ok is of interest, not the number. Negative values pass, so an exponent of "-2" is
        // kept, while text that is no int or exceeds its range is refused.
        text.toInt(&ok);
        if (!ok)
            Fail(path, "not an integer");
        return text;
    };
    switch (q.kind) {
    // These kinds are complete with their type alone, so there is no value to read.
    case 1: // qcCompliance
    case 4: // qcSSCD
        break;
    case 2: { // qcLimitValue
        const std::string limit = s + "/qcLimitValue";
        const QString form = Required(doc, limit + "/currency/@type");
        // The form names the element that holds the code: a plain name, never a path.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z]+$"));
        if (!name.match(form).hasMatch())
            Fail(limit + "/currency/@type", "not an element name");
        // With a form "abc" the code is read from currency/abc. The letters-only check above must
        // come first, because form comes from the profile and would otherwise be able to alter the
        // path.
        q.currency = Required(doc, limit + "/currency/" + form.toStdString());
        q.amount = integer(limit + "/amount");
        q.exponent = integer(limit + "/exponent");
        break;
    }
    case 3: // qcRetentionPeriod
        q.retentionPeriod = integer(Path(s, "qcRetentionPeriod"));
        break;
    case 5: // subjectSignatureType
        q.signatureType = Required(doc, Path(s, "subjectSignatureType"));
        break;
    default:
        Fail(Path(s, "@type"), "unknown QC statement kind");
    }
    return q;
}

std::optional<CDlgAD_DATA> CRovXmlParseInterface::ParseAccessDescription(const XmlDocument& doc,
                                                                        const std::string& base, int n)
{
    const std::string d = Child(base, n);
    if (!doc.Exists(d))
        return std::nullopt;
    CDlgAD_DATA ad;
    ad.accessMethod = Required(doc, Path(d, "accessMethod"));
    // The spelling must match exactly, including case.
    static const char* const methods[] = {"ocsp", "caIssuers", "timeStamp", "caRepository"};
    if (std::none_of(std::begin(methods), std::end(methods),
                     [&](const char* m) { return ad.accessMethod == QLatin1String(m); }))
        Fail(Path(d, "accessMethod"), "not ocsp, caIssuers, timeStamp or caRepository");
    // The location is not optional, so the empty result that ParseGeneralName gives for an absent
    // element is turned into an error.
    auto gn = ParseGeneralName(doc, d + "/accessLocation/generalName");
    if (!gn)
        Fail(d + "/accessLocation/generalName", "missing");
    // Moves the parsed name into the base part only; accessMethod, which was set before, is left
    // as it is.
    static_cast<CExtDlgGNBase_DATA&>(ad) = std::move(*gn);
    return ad;
}

namespace {

// The distributionPointName below p into a distribution point or an
// issuingDistributionPoint record.
template <class Record>
void ReadPointName(const XmlDocument& doc, const std::string& p, Record& r)
{
    // Without a name the record is left untouched, so the values that the caller put there
    // beforehand remain.
    const std::string name = Path(p, "distributionPointName");
    if (!doc.Exists(name))
        return;
    r.hasName = 1;
    const QString type = Required(doc, Path(name, "@type"));
    if (type == QLatin1String("fullName")) {
        // nameKind tells which list is filled: 0 for fullName, 1 for relativeName. The list may be
        // empty even though hasName is 1.
        r.nameKind = 0;
        r.fullName = ReadList<CExtDlgGNBase_DATA>(doc, Path(name, "fullName"), "generalName",
                                                  CRovXmlParseInterface::ParseGeneralName);
    } else if (type == QLatin1String("nameRelativeToCRLIssuer")) {
        r.nameKind = 1;
        r.relativeName = ReadList<CDlgRDNBase_DATA>(doc, Path(name, "nameRelativeToCRLIssuer"),
                                                    "relativeDistinguishedName", CRovXmlParseInterface::ParseRdnBase);
    } else {
        Fail(Path(name, "@type"), "not fullName or nameRelativeToCRLIssuer");
    }
}

} // namespace

std::unique_ptr<CExtDlgIDP_DATA> CRovXmlParseInterface::ParseIdp(const XmlDocument& doc, const std::string& path)
{
    if (!doc.Exists(path))
        return nullptr;
    auto r = std::make_unique<CExtDlgIDP_DATA>();
    ReadPointName(doc, path, *r);
    // The options element must be there, unlike the point name before it and the reasons after it.
    r->SetOptions(Required(doc, Path(path, "options")));
    // Without onlySomeReasons the CRL covers every reason.
    if (auto reasons = doc.Text(Path(path, "onlySomeReasons"))) {
        r->hasReasons = 1;
        r->SetReasons(*reasons);
    }
    return r;
}

std::optional<CDlgDP_DATA> CRovXmlParseInterface::ParseDistributionPoint(const XmlDocument& doc,
                                                                        const std::string& base, int n)
{
    const std::string p = Child(base, n);
    if (!doc.Exists(p))
        return std::nullopt;
    CDlgDP_DATA dp;
    // Has to be set before ReadPointName, which overwrites it only when a name is present. A point
    // without a name therefore keeps 1 here.
    dp.nameKind = 1;
    ReadPointName(doc, p, dp);
    if (auto reasons = doc.Text(Path(p, "reasons"))) {
        dp.hasReasons = 1;
        dp.SetReasons(*reasons);
    }
    // The flag follows the element and not its content, so a cRLIssuer without names sets the flag
    // and gives an empty list.
    if (doc.Exists(Path(p, "cRLIssuer"))) {
        dp.hasCrlIssuer = 1;
        dp.crlIssuer = ReadList<CExtDlgGNBase_DATA>(doc, Path(p, "cRLIssuer"), "generalName", ParseGeneralName);
    }
    return dp;
}

std::optional<CExtDlgCPQU_DATA> CRovXmlParseInterface::ParsePolicyQualifier(const XmlDocument& doc,
                                                                           const std::string& q)
{
    if (!doc.Exists(q))
        return std::nullopt;
    CExtDlgCPQU_DATA r;
    const QString type = Required(doc, Path(q, "@type"));
    // The two types share one record, and kind tells which fields count. This one is finished
    // here; what follows belongs to userNotice alone.
    if (type == QLatin1String("cPSuri")) {
        r.kind = 0;
        r.cpsUri = Required(doc, Path(q, "cPSuri"));
        return r;
    }
    if (type != QLatin1String("userNotice"))
        Fail(Path(q, "@type"), "not cPSuri or userNotice");
    r.kind = 1;
    const std::string ref = q + "/userNotice/noticeRef";
    if (doc.Exists(ref)) {
        r.hasNoticeRef = 1;
        r.organization = Required(doc, Path(ref, "organization"));
        r.organizationCharset = Required(doc, ref + "/organization/@charset");
        const std::string numbers = Path(ref, "noticeNumbers");
        // Empty parts are skipped, so "1, 2,,3" gives 1, 2 and 3. A part made up of blanks is not
        // empty before it is trimmed and is refused below.
        for (const QString& number : Required(doc, numbers).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const QString n = number.trimmed();
            // The left side must stay first, as its call sets ok before the right side reads it.
            // Negative numbers are refused as well.
            if (n.toInt(&ok) < 0 || !ok)
                Fail(numbers, "not a list of numbers");
            r.noticeNumbers.push_back(n);
        }
    }
    const std::string text = q + "/userNotice/explicitText";
    if (doc.Exists(text)) {
        r.hasExplicitText = 1;
        r.explicitTextCharset = Required(doc, Path(text, "@charset"));
        r.explicitText = Required(doc, text);
    }
    return r;
}

std::optional<CExtDlgCPPI_DATA> CRovXmlParseInterface::ParsePolicyInformation(const XmlDocument& doc,
                                                                             const std::string& base, int n)
{
    const std::string i = Child(base, n);
    if (!doc.Exists(i))
        return std::nullopt;
    CExtDlgCPPI_DATA r;
    r.policyIdentifier = Required(doc, Path(i, "policyIdentifier"));
    if (!IsOidText(r.policyIdentifier))
        Fail(Path(i, "policyIdentifier"), "not an object identifier");
    // The qualifiers are numbered directly below the policy element, without a list element around
    // them, and there may be none.
    r.qualifiers = ReadList<CExtDlgCPQU_DATA>(doc, i, "policyQualifierInfo", ParsePolicyQualifier);
    return r;
}

// The store.

bool CRovXmlParseInterface::Load(int32_t id, const QString& xml)
{
    // The first text loaded under an id stays. Loading another text under the same id succeeds
    // without replacing it, so a changed profile needs Clear first.
    if (entries_.count(id))
        return true;
    auto doc = XmlDocument::FromText(xml);
    if (!doc)
        return false;
    // The entry is made only after the document was built, so a failed Load leaves no trace and
    // can be tried again.
    Entry& e = entries_[id];
    e.doc = std::move(doc);
    // A problem does not make Load fail. It is stored and reported by Parse, and only if the
    // document turns out to be one of the known profile kinds.
    e.refusal = ProfileTextProblem(xml);
    return true;
}

CRovXmlParseInterface::Parsed CRovXmlParseInterface::ParseX509(const XmlDocument& doc)
{
    const std::string root = "/x509Profile";
    const std::string ext = root + "/certificateExtensions";
    Parsed p;
    p.rdns = ReadList<CDlgRDN_DATA>(doc, root + "/subject", "relativeDistinguishedName", ParseRdn);
    p.generalNames = ReadList<CExtDlgGN_DATA>(doc, ext + "/subjectAltName", "generalName", ParseGeneralNameRule);
    // ParseSda takes a parent and a number instead of a finished path, so ReadList does not fit
    // and the loop is written out. It ends at the first number without a child.
    for (int n = 1;; ++n) {
        auto sda = ParseSda(doc, ext + "/subjectDirectoryAttributes", n);
        if (!sda)
            break;
        p.sdas.push_back(std::move(*sda));
    }
    for (int n = 1; doc.Exists(Child(ext + "/qcStatements", n)); ++n)
        ParseQcStatements(doc, ext + "/qcStatements", n);  // refuses a malformed statement
    // Takes the first subjectSignatureType found in the statements 1 to 5. A statement without one
    // does not stop the search, so a type in the third is found when the first two have none.
    for (int n = 1; n <= 5; ++n)
        if (auto type = doc.Text(Nth(ext + "/qcStatements", "qcStatement", n) + "/subjectSignatureType")) {
            p.qcSignatureType = *type;
            break;
        }
    // Absent extensions are left out and do not leave a gap. The order of the calls below
    // therefore sets the positions that GetExtension uses: with only basicConstraints and keyUsage
    // present, keyUsage is at position 2.
    auto add = [&](std::unique_ptr<CExtDlgBase_DATA> r) {
        if (r)
            p.extensions.push_back(std::move(r));
    };
    add(ParseSki(doc, ext + "/subjectKeyIdentifier"));
    add(ParseBasicConstraints(doc, ext + "/basicConstraints"));
    add(ParseAki(doc, ext + "/authorityKeyIdentifier"));
    add(ParseKeyUsage(doc, ext + "/keyUsage"));
    add(ParseEku(doc, ext + "/extKeyUsage"));
    for (int n = 1;; ++n) {
        auto der = ParseExtensionDer(doc, Nth(ext, "extension", n));
        if (!der)
            break;
        add(std::move(der));
    }
    return p;
}

CRovXmlParseInterface::Parsed CRovXmlParseInterface::ParseCvc(const XmlDocument& doc)
{
    const std::string holder = "/cvcProfile/holderReference/";
    Parsed p;
    // An absent type means tr03110, but an element that is present and empty is not replaced and
    // is refused as unknown.
    p.cvcType = doc.Text("/cvcProfile/type").value_or(QStringLiteral("tr03110"));
    if (p.cvcType == QLatin1String("tr03110")) {
        // Which holder fields are filled depends on the type; those of the other type stay empty,
        // and the getters then return empty text.
        p.cvcCountryCode = Required(doc, holder + "countryCode");
        p.cvcHolderMnemonic = Required(doc, holder + "holderMnemonic");
        p.cvcSequenceNumber = Required(doc, holder + "sequenceNumber");
    } else if (p.cvcType == QLatin1String("cwa14890")) {
        p.cvcHolderValue = Required(doc, holder + "value");
    } else {
        Fail("/cvcProfile/type", "unknown CVC profile type");
    }
    return p;
}

// Returns true when there is nothing to complain about, which includes a document of neither kind;
// GetKind tells that case apart. False with an empty last error means that the id was not loaded.
bool CRovXmlParseInterface::Parse(int32_t id)
{
    lastError_.clear();
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.doc)
        return false;
    Entry& e = it->second;
    // A successful result is kept, so later calls cost nothing. A failed one is not, and the next
    // call works through the document again and gives the error anew.
    if (e.parsed)
        return true;
    const XmlDocument& doc = *e.doc;
    // The kind is settled before the stored refusal is looked at. A document that is no profile is
    // thus accepted as ProfileNone even if the strict reader found a problem in it.
    e.kind = doc.Exists("/x509Profile") ? ProfileX509 : doc.Exists("/cvcProfile") ? ProfileCvc : ProfileNone;
    if (e.kind == ProfileNone)
        return true;
    if (!e.refusal.isEmpty()) {
        lastError_ = e.refusal;
        return false;
    }
    // The result is assigned only once the whole profile has been read. A failure in the middle
    // leaves parsed empty, and the getters do not see half a profile.
    try {
        e.parsed = e.kind == ProfileX509 ? ParseX509(doc) : ParseCvc(doc);
    } catch (const ProfileError& error) {
        lastError_ = QString::fromUtf8(error.what());
        return false;
    }
    return true;
}

// The pointer belongs to the store and becomes invalid when Clear drops the entry. It is available
// after Load, before Parse has run.
const XmlDocument* CRovXmlParseInterface::GetDocument(int32_t id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.doc.get();
}

// An unknown id gives ProfileNone, the same as a document of neither kind. The kind is determined
// by Parse, so call that first.
int32_t CRovXmlParseInterface::GetKind(int32_t id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? ProfileNone : it->second.kind;
}

// The common gate of the getters: null for an unknown id, for one not parsed yet and for one whose
// parse failed. The pointer leads into the store and must not be kept beyond Clear.
const CRovXmlParseInterface::Parsed* CRovXmlParseInterface::ParsedOf(int32_t id) const
{
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.parsed)
        return nullptr;
    return &*it->second.parsed;
}

namespace {

template <class T>
const T* ItemAt(const std::vector<T>& items, int pos)
{
    // Positions count from 1: with three items, 3 gives the last one, while 0, -1 and 4 give null.
    // The test for at least 1 must come first, since a negative number would turn into a huge one
    // when cast to size_t.
    return pos >= 1 && size_t(pos) <= items.size() ? &items[size_t(pos - 1)] : nullptr;
}

} // namespace

// Returns a copy that belongs to the caller, so changing it does not affect the store and it
// outlives Clear. Null stands for a position past the end as well as for a profile that was not
// parsed.
std::unique_ptr<CDlgRDN_DATA> CRovXmlParseInterface::GetRdn(int32_t id, int pos) const
{
    const Parsed* p = ParsedOf(id);
    const CDlgRDN_DATA* r = p ? ItemAt(p->rdns, pos) : nullptr;
    return r ? std::make_unique<CDlgRDN_DATA>(*r) : nullptr;
}

std::unique_ptr<CExtDlgGN_DATA> CRovXmlParseInterface::GetGeneralName(int32_t id, int pos) const
{
    const Parsed* p = ParsedOf(id);
    const CExtDlgGN_DATA* r = p ? ItemAt(p->generalNames, pos) : nullptr;
    return r ? std::make_unique<CExtDlgGN_DATA>(*r) : nullptr;
}

std::unique_ptr<CDlgSdA_DATA> CRovXmlParseInterface::GetSda(int32_t id, int pos) const
{
    const Parsed* p = ParsedOf(id);
    const CDlgSdA_DATA* r = p ? ItemAt(p->sdas, pos) : nullptr;
    return r ? std::make_unique<CDlgSdA_DATA>(*r) : nullptr;
}

std::unique_ptr<CExtDlgBase_DATA> CRovXmlParseInterface::GetExtension(int32_t id, int pos) const
{
    const Parsed* p = ParsedOf(id);
    const auto* r = p ? ItemAt(p->extensions, pos) : nullptr;
    // The list holds different record types through their base, so the copy is made by the record
    // itself; copying through the base type would cut off the derived fields.
    return r ? (*r)->Clone() : nullptr;
}

// Takes the field as a member pointer so that the text getters share one lookup. Empty text may
// mean that the profile was not parsed or that the field is not filled for it.
QString CRovXmlParseInterface::TextOf(int32_t id, QString Parsed::*field) const
{
    const Parsed* p = ParsedOf(id);
    return p ? p->*field : QString();
}

QString CRovXmlParseInterface::GetQcSignatureType(int32_t id) const
{
    return TextOf(id, &Parsed::qcSignatureType);
}

QString CRovXmlParseInterface::GetCvcType(int32_t id) const
{
    return TextOf(id, &Parsed::cvcType);
}

QString CRovXmlParseInterface::GetCvcCountryCode(int32_t id) const
{
    return TextOf(id, &Parsed::cvcCountryCode);
}

QString CRovXmlParseInterface::GetCvcHolderMnemonic(int32_t id) const
{
    return TextOf(id, &Parsed::cvcHolderMnemonic);
}

QString CRovXmlParseInterface::GetCvcSequenceNumber(int32_t id) const
{
    return TextOf(id, &Parsed::cvcSequenceNumber);
}

// Filled only for the type cwa14890; a tr03110 profile has country code, mnemonic and sequence
// number instead.
QString CRovXmlParseInterface::GetCvcHolderValue(int32_t id) const
{
    return TextOf(id, &Parsed::cvcHolderValue);
}

// Destroys the documents along with the parsed values, so pointers obtained from GetDocument must
// no longer be used.
void CRovXmlParseInterface::Clear()
{
    entries_.clear();
    lastError_.clear();
}

CRovXmlCa g_RovXmlCa;
CRovXmlCertPolicy g_RovXmlCertPolicy;
CRovXmlX509Prof g_RovXmlX509Prof;

// Empties the three XML stores together with g_RovX509Prof, so that none of them goes on serving
// profiles the others have dropped. Afterwards an id has to go through Load and Parse again.
void ClearProfileStores()
{
    g_RovXmlCa.Clear();
    g_RovXmlCertPolicy.Clear();
    g_RovXmlX509Prof.Clear();
    g_RovX509Prof.Clear();
}

} // namespace vocabulary
