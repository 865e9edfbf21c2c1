// The organisation-structure tree: its items carry a node's subscriber
// identifier and one of three images (active, blocked, active below a
// blocked node); children come from the server level by level or whole.
#pragma once

#include <QString>

#include <functional>

class CRovDoc;
class QTreeWidgetItem;

namespace shell {

enum StructureImage : int { kNodeActive = 0, kNodeBlocked = 1, kNodeBelowBlocked = 2 };

inline constexpr int kClientActive = 101;
inline constexpr int kClientBlocked = 102;

int NodeImage(const QTreeWidgetItem* item);
void SetNodeImage(QTreeWidgetItem* item, int image);
int NodeId(const QTreeWidgetItem* item);
// The image of a child with the status under a parent with the image.
int ChildImage(int parentImage, int status);

// Every descendant with image 0 gets image 2.
void MarkBelowBlocked(QTreeWidgetItem* item);
// Descendants with image 2 get image 0, except below a blocked child,
// whose subtree is marked as below a blocked node.
void RestoreSubtree(QTreeWidgetItem* item);

// Inserts the children of the parent item's node from the server with
// their names, identifiers and images; recursive: their subtrees too (the
// status callback hears each name), otherwise each is left to be asked for
// when opened. Expands the parent when asked. The number of children
// inserted, -1 on failure.
int FillClientTree(bool queryFlag, QTreeWidgetItem* parent, int nodeId, CRovDoc& doc, bool recursive, bool expand,
                   const std::function<void(const QString&)>& status = {});

}  // namespace shell
