/*
 * Reads and writes the XML list of rules for the elements of a request and lays those rules over
 * the rows of an element list. ElementMapRows builds the rows from the builder's items,
 * ApplyElementMap puts the entries of a read map on them, and ElementMapEntries takes the entries
 * out again for WriteElementMap. Entries and rows are matched by position alone, so a map fits
 * only rows built in the same order as when it was written.
 */
#include "policies/ElementMap.h"

#include "editors/ElementRecords.h"
#include "editors/ExtensionChecks.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"

#include "core/XmlChars.h"

#include <string>

namespace policies {

namespace {

// XPath counts from 1: Elem(1, "/@edit") gives /ElementMap/Elem[1]/@edit.
std::string Elem(int n, const char* rest = "")
{
    return "/ElementMap/Elem[" + std::to_string(n) + ']' + rest;
}

// A missing node and a text that is not a number both give no value. Blanks around the number are
// ignored.
std::optional<int> Integer(const vocabulary::XmlDocument& doc, const std::string& path)
{
    const auto text = doc.Text(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The text with the characters XML reserves as entities, and its leading
// blanks as character references, which a reader does not skip.
QString Escaped(const QString& rule)
{
    QString out;
    out.reserve(rule.size());
    bool leading = true;
    for (const QChar c : rule) {
        // Once another character has been seen, leading stays false: in " a b" the first blank
        // becomes reference 32 and the second stays a blank.
        leading = leading && c.isSpace();
        if (leading)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<ElementMap> ReadElementMap(const QString& text)
{
    const auto doc = vocabulary::XmlDocument::FromText(text);
    if (!doc || !doc->Exists("/ElementMap"))
        return std::nullopt;
    ElementMap map;
    // A map without the attribute counts as version 1. An attribute that is not a number gives 0,
    // and the caller then gets a map with that version and no entries.
    map.version = doc->Exists("/ElementMap/@version") ? Integer(*doc, "/ElementMap/@version").value_or(0) : 1;
    if (map.version != 1 && map.version != 2)
        return map;
    for (int n = 1;; ++n) {
        const auto rule = doc->Text(Elem(n));
        const auto active = Integer(*doc, Elem(n, map.version == 1 ? "/@edit" : "/@activity"));
        const auto modify = map.version == 2 ? Integer(*doc, Elem(n, "/@modify")) : std::optional<int>(0);
        // The first Elem that is missing or lacks a numeric flag ends the reading. Skipping it
        // instead would move the later entries onto the wrong rows.
        if (!rule || !active || !modify)
            break;
        map.entries.push_back({*active != 0,
                               map.version == 1 ? RestrictionNone : (*modify == 1 ? ModifyAllowed : ModifyForbidden),
                               *rule});
    }
    return map;
}

QString WriteElementMap(const std::vector<ElementMapEntry>& entries)
{
    // One rule that fails IsXmlText makes the whole result empty, so a caller never gets a partial
    // map.
    for (const ElementMapEntry& e : entries)
        if (!IsXmlText(e.rule))
            return {};
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><ElementMap version=\"2\">\n");
    // The rule is filled in last, since a later arg would take a text such as %1 inside it for a
    // place marker. Only ModifyAllowed is written as 1; other restrictions become 0.
    for (const ElementMapEntry& e : entries)
        text += QStringLiteral("\t<Elem activity=\"%1\" modify=\"%2\" >%3</Elem>\n")
                    .arg(e.active ? 1 : 0)
                    .arg(e.restriction == ModifyAllowed ? 1 : 0)
                    .arg(Escaped(e.rule));
    text += QStringLiteral("</ElementMap>\n");
    return text;
}

std::vector<ElementMapRow> ElementMapRows(vocabulary::IdReqInterface& builder)
{
    std::vector<ElementMapRow> rows;
    for (size_t i = 0; i < builder.m_items.size(); ++i) {
        vocabulary::ReqItem& item = builder.m_items[i];
        // Items of other kinds keep -1 and get no row, so item and row numbers can differ: with a
        // skipped item in the middle, three items get rows 0, -1 and 1.
        item.row = -1;
        ElementMapRow row;
        row.item = static_cast<int>(i);
        if (const auto* rdn = std::get_if<vocabulary::CDlgRDN_DATA>(&item.value)) {
            const bool editable = rdn->editable == 1, hidden = rdn->hidden == 1;
            row.rdn = true;
            row.mayCarryRule = row.tick = row.opensEditor = editable && !hidden;
            row.greyed = !editable || hidden;
            row.label = rdn->label;
            row.type = rdn->attributeName;
            row.charset = rdn->charset;
            row.flags = editors::GetFlagsText(*rdn, false);
        } else if (const auto* gn = std::get_if<vocabulary::CExtDlgGN_DATA>(&item.value)) {
            const bool editable = gn->editable == 1, hidden = gn->hidden == 1, single = editors::HasSingleValue(*gn);
            row.rdn = false;
            // This kind needs a single value to carry a rule. Being hidden takes away only the
            // rule here, whereas a hidden item of the first kind is also greyed and loses its tick
            // and editor.
            row.mayCarryRule = editable && single && !hidden;
            row.tick = single;
            row.greyed = !editable || !single;
            row.opensEditor = editable && single;
            row.label = gn->label;
            row.type = gn->GetTypeText();
            row.charset = editors::GetCharsetText(*gn);
            row.flags = editors::GetFlagsText(*gn, false);
        } else {
            continue;
        }
        item.row = static_cast<int>(rows.size());
        rows.push_back(std::move(row));
    }
    return rows;
}

void ApplyElementMap(std::vector<ElementMapRow>& rows, const ElementMap& map)
{
    // The shorter list sets the end: surplus entries are ignored, and surplus rows keep the entry
    // they had.
    for (size_t n = 0; n < map.entries.size() && n < rows.size(); ++n) {
        const ElementMapEntry& e = map.entries[n];
        ElementMapRow& row = rows[n];
        // A row that may not carry a rule is never active, whatever the map says.
        row.entry.active = row.mayCarryRule && e.active;
        row.entry.restriction = e.restriction;
        // The older form shows no rule where none is used.
        row.entry.rule = map.version == 1 && !row.mayCarryRule ? QString() : e.rule;
    }
}

std::vector<ElementMapEntry> ElementMapEntries(const std::vector<ElementMapRow>& rows)
{
    std::vector<ElementMapEntry> entries;
    entries.reserve(rows.size());
    for (const ElementMapRow& row : rows)
        entries.push_back(row.entry);
    return entries;
}

}  // namespace policies
