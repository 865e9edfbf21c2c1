// A property sheet that shows its pages as a tree: a page's title is a path
// whose components, separated by "::", become nested nodes ("\::" keeps a
// "::" inside a component, "\\" a backslash). A caption above the page area
// names the selected node; Ctrl+Tab and Ctrl+Shift+Tab walk the tree.
#pragma once

#include "core/VersionObj.h"
#include "gui/RovPropertyPage.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class NewGui_TreePropSheet : public CRovPropertySheet, public CVersionObj {
    Q_OBJECT
public:
    TARNEL_VERSION(NewGui_TreePropSheet, 1, 0)

    explicit NewGui_TreePropSheet(const QString& caption, QWidget* parent = nullptr);

    // Takes the first component off the path and returns it.
    static QString TakeFirstPathPart(QString& path);

    void SetShowPageCaption(bool show);
    void SetExpandRootItems(bool expand) { m_expandRootItems = expand; }
    QTreeWidget* GetTree() const { return m_tree; }
    QString GetCaption() const;
    void BuildTree();
    // The item of the page, or null.
    QTreeWidgetItem* FindPageItem(int pageIndex) const;
    void GoToNextPage();
    void GoToPreviousPage();

protected:
    void OnPagesChanged() override;
    void OnActivePageChanged() override;

private:
    QTreeWidgetItem* InsertPathItem(QString path);
    void OnSelectionChanged(QTreeWidgetItem* item, QTreeWidgetItem* previous);
    void Select(QTreeWidgetItem* item);

    QTreeWidget* m_tree;
    QLabel* m_caption;
    bool m_guard = false;
    bool m_expandRootItems = false;
};
