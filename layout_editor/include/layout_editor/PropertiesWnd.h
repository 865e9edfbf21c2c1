// The dockable properties pane: the active layout and its selected object
// in a tree of groups and rows, edited in place; every edit goes through
// CPropertiesModel and the rows are read again afterwards.
#pragma once

#include "layout_editor/PropertiesModel.h"

#include "gui/Commands.h"

#include <QDockWidget>

#include <map>

class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace layout_editor {

class CPropertiesWnd : public QDockWidget {
    Q_OBJECT
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr);
    ~CPropertiesWnd() override;

    void Update(CLayoutEditDoc* doc);
    CPropertiesModel& Model() { return m_model; }
    QTreeWidget* Grid() const { return m_grid; }
    // The row item of a data number.
    QTreeWidgetItem* Item(int data) const;
    // Types a value into a row as the in-place editor does.
    bool Commit(int data, const QString& text);
    // Runs the pane's toolbar commands.
    void OnExpand();
    void OnSort();
    void OnUnits();

private:
    void InitPropList();
    void Reload();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemActivated(QTreeWidgetItem* item, int column);
    void OnCurrentChanged(QTreeWidgetItem* item);
    void UpdateToolbar();

    CPropertiesModel m_model;
    QToolBar* m_toolBar = nullptr;
    QTreeWidget* m_grid = nullptr;
    QLabel* m_description = nullptr;
    QAction* m_sortAction = nullptr;
    QAction* m_unitsAction = nullptr;
    std::map<int, QTreeWidgetItem*> m_items;
    QTreeWidgetItem* m_groups[CPropertiesModel::GroupCount] = {};
    bool m_loading = false;
};

}  // namespace layout_editor
