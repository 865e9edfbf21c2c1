// The properties of the selected row: the object's information call by list
// kind, the command state recorded from it, and the text the properties
// pane shows (grouped for the operator's subscribers, flat otherwise; a
// failed call shows one "Błąd" line naming the object).
#pragma once

#include "lists/CommandState.h"

#include <optional>

class IBrixDocument;

namespace lists {

// Runs the information call of a kind.
class IObjectInfoSource {
public:
    virtual ~IObjectInfoSource() = default;
    // False when the kind has no information call or the call failed. For
    // the CA lists caFormat takes the profile format (0 when unknown).
    virtual bool GetObjectInfo(ListKind kind, int id, ObjectInfo& info, int& caFormat) = 0;
};

// The information calls through the document's session.
class CRemoteObjectInfo : public IObjectInfoSource {
public:
    explicit CRemoteObjectInfo(IBrixDocument& document) : m_document(document) {}
    bool GetObjectInfo(ListKind kind, int id, ObjectInfo& info, int& caFormat) override;

private:
    IBrixDocument& m_document;
};

// What the properties pane shows after a selection.
struct PaneContent {
    bool empty = true;    // cleared, nothing added
    QString text;         // records by U+001E, name and value by U+001F
    bool grouped = false; // the five groups of a subscriber
};

// A row became selected (or -1: none): resets and records the command state
// and gives the pane's content. rowId is the row's object identifier.
PaneContent ShowSelectionProperties(CommandState& state, ListKind kind, int row, int rowCount, int rowId,
                                    IObjectInfoSource& source, IBrixDocument& document);

} // namespace lists
