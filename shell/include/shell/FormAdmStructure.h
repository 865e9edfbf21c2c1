// The administrators' organisation-structure form: the tree of structure
// nodes loaded level by level or whole, the chosen node's data, creation and
// change of nodes through the node dialog, activation, blocking and moving
// a node under another by drag and drop.
#pragma once

#include "shell/RovFormRight.h"

#include <array>
#include <functional>
#include <memory>

class CRovDoc;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class FormAdmStructure;
}

namespace shell {

// What the node dialog is opened with.
struct NodeDialogArgs {
    int operatorId = 0;
    int parentId = -1;  // -1: none
    int nodeValue = 0;
    int kind = 1;       // 1 root node, 2 intermediate node
    bool modify = false;
};

// The node dialog every structure form opens unless it was given its own;
// set once at start-up by the folder that builds the dialog.
using NodeDialogRunner = std::function<void(CRovDoc& doc, const NodeDialogArgs& args, QWidget* parent)>;
void SetNodeDialogRunner(NodeDialogRunner runner);

class CFormAdmStructure : public CRovFormRight {
    Q_OBJECT
public:
    TARNEL_VERSION(CFormAdmStructure, 1, 0)

    enum Command : int {
        kCreateRoot = 29584,
        kCreateNode = 29585,
        kModify = 29587,
        kRefresh = 29586,
        kShowAll = 29552,
        kMenuCreateNode = 1484,
        kMenuModify = 1485,
        kActivate = 1479,
        kBlock = 1480,
    };
    static constexpr char16_t kSectionsKey[] = u"Software\\Halvor\\Tarnel\\List\\CFormAdmStructure";

    explicit CFormAdmStructure(CRovDoc* doc, QWidget* parent = nullptr);
    ~CFormAdmStructure() override;

    ViewClass GetViewClass() const override { return ViewClass::FormAdmStructure; }
    void SaveState() override;

    void SetNodeDialog(std::function<void(const NodeDialogArgs&)> run) { m_nodeDialog = std::move(run); }
    void SetStatusSink(std::function<void(const QString&)> sink) { m_status = std::move(sink); }
    void SetCaptionSink(std::function<void(const QString&)> sink) { m_caption = std::move(sink); }

    bool IsCommandEnabled(int command) const;
    void OnCommand(int command);
    // The tree's notifications.
    void OnItemExpanding(QTreeWidgetItem* item);
    void OnSelectionChanged(QTreeWidgetItem* item);
    void OnRightClick(const QPoint& globalPos, QTreeWidgetItem* item);
    void OnDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

    int GetCurrentNode() const { return m_currentNode; }
    int GetCurrentStatus() const { return m_currentStatus; }
    bool IsShowAll() const { return m_showAll; }
    QMenu* GetContextMenu() const { return m_menu.get(); }

protected:
    bool HasDocument() const override { return m_doc != nullptr; }
    void FillForm() override;

private:
    void LoadRoot();
    void OnRefresh();
    void OnShowAll();
    void OnCreateRoot();
    void OnCreateNode();
    void OnModify();
    void OnActivate();
    void OnBlock();
    // False, with a message, while no node dialog is set.
    bool RunNodeDialog(const NodeDialogArgs& args);
    // The root's identifier, or nothing (68: no root, which enables its creation).
    bool AskRoot(int& rootId);
    QTreeWidgetItem* InsertRoot(int rootId, bool alwaysActive);
    void DeleteChildren(QTreeWidgetItem* item);
    void ForgetItems();
    void UpdateButtons();
    void Status(const QString& text);

    std::unique_ptr<Ui::FormAdmStructure> m_ui;
    std::unique_ptr<QMenu> m_menu;
    CRovDoc* m_doc;
    int m_currentNode = 0;
    int m_currentStatus = 0;
    QTreeWidgetItem* m_currentItem = nullptr;
    QTreeWidgetItem* m_parentItem = nullptr;
    QTreeWidgetItem* m_menuItem = nullptr;
    bool m_showAll = false;
    bool m_noRoot = false;
    std::array<bool, 5> m_collapsed{true, true, true, true, true};
    std::function<void(const NodeDialogArgs&)> m_nodeDialog;
    std::function<void(const QString&)> m_status;
    std::function<void(const QString&)> m_caption;
};

}  // namespace shell
