// The element map of a certificate policy: per subject RDN and per
// subjectAltName element of the policy's profile, in that order, a
// completion rule with its switch and whether the operator may change what
// the rule gave. The text the server keeps, and the rows of its editor.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace vocabulary {
class IdReqInterface;
}

namespace policies {

// The restriction of a rule: whether the operator may change its result.
enum RuleRestriction : int { RestrictionNone = -1, ModifyAllowed = 0, ModifyForbidden = 1 };

struct ElementMapEntry {
    bool active = false;
    int restriction = RestrictionNone;  // the older form says nothing
    QString rule;
    friend bool operator==(const ElementMapEntry&, const ElementMapEntry&) = default;
};

struct ElementMap {
    int version = 1;
    std::vector<ElementMapEntry> entries;
};

// Reads the entries up to the first one without all its values; a version
// other than 1 and 2 has none. Nothing for text that is no element map.
std::optional<ElementMap> ReadElementMap(const QString& text);
// The map as the server keeps it (version 2), the rules escaped; empty when
// a rule holds a character that XML 1.0 cannot carry.
QString WriteElementMap(const std::vector<ElementMapEntry>& entries);

// One row of the editor: an RDN or a general-name element of the builder.
struct ElementMapRow {
    int item = -1;              // the builder item shown
    bool rdn = true;            // "Basic DN", else "subjectAltName"
    bool mayCarryRule = false;  // a rule is used on this element
    bool tick = false;          // the row's image: a tick, else a cross
    bool greyed = false;
    bool opensEditor = false;  // a double click edits the rule
    QString label, type, charset, flags;
    ElementMapEntry entry;
};

// The rows of the builder's RDN and general-name items, in item order; each
// such item is given its row, every other item none.
std::vector<ElementMapRow> ElementMapRows(vocabulary::IdReqInterface& builder);
// Sets the rows from the map, entry n on row n - 1: a row on which no rule
// is used is shown off, and, in the older form, without its rule.
void ApplyElementMap(std::vector<ElementMapRow>& rows, const ElementMap& map);
// One entry per row, every row included.
std::vector<ElementMapEntry> ElementMapEntries(const std::vector<ElementMapRow>& rows);

}  // namespace policies
