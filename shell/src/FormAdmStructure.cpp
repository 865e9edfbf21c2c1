/*
 * Shows the tree of client nodes with the selected node's properties in a grid, and lets the user
 * create, modify, activate, block and move nodes. Buttons and menu entries become command numbers
 * that pass through one permission check and one guarded dispatcher. Children are normally loaded
 * when an item is first expanded; the show-all mode loads the tree at once. The remembered
 * current, parent and menu items are shared by these steps and must be dropped before tree items
 * are freed. Status changes and moves go to the server first, and the tree follows after success.
 */
#include "shell/FormAdmStructure.h"

#include "shell/StructureTree.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/Guard.h"
#include "gui/PropertiesText.h"
#include "gui/WaitCursor.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "ui_FormAdmStructure.h"

#include <QApplication>
#include <QMenu>

namespace shell {
namespace {

// Marks an item whose children have been requested, so a later expansion does not add them twice.
// It is stored on column 0, beside the node id in Qt::UserRole.
constexpr int kExpandedOnceRole = Qt::UserRole + 2;
// A result of 68 from brix_GetRootTreeInfo is taken to mean that no root exists, which enables
// creating one; other failures do not.
constexpr uint32_t kNoRoot = 68;
// The position here is also the index into m_collapsed and into the flags given to the grid, and
// the resource text is the registry value name. Reordering this array alone changes which grid
// section a stored flag applies to; changing a text loses that section's stored state.
constexpr std::array<uint32_t, 5> kSectionTexts{IDS_NODE_SECTION_PARENT, IDS_NODE_SECTION_PROFILE,
                                                IDS_NODE_SECTION_LABEL, IDS_NODE_SECTION_DATA,
                                                IDS_NODE_SECTION_METADATA};

using gui::WaitCursor;

void OpenSectionsKey(CRegistry& reg)
{
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QString::fromUtf16(CFormAdmStructure::kSectionsKey));
}

}  // namespace

CFormAdmStructure::CFormAdmStructure(CRovDoc* doc, QWidget* parent)
    : CRovFormRight(parent), m_ui(std::make_unique<Ui::FormAdmStructure>()), m_menu(std::make_unique<QMenu>()),
      m_doc(doc)
{
    m_ui->setupUi(this);
    setObjectName("CFormAdmStructure");
    SetViewName(QStringLiteral("CFormAdmStructure"));

    const std::pair<QPushButton*, int> buttons[] = {
        {m_ui->createRootButton, kCreateRoot}, {m_ui->createNodeButton, kCreateNode},
        {m_ui->modifyButton, kModify},         {m_ui->refreshButton, kRefresh},
        {m_ui->showAllButton, kShowAll},
    };
    for (const auto& [button, command] : buttons)
        connect(button, &QPushButton::clicked, this, [this, c = command] { OnCommand(c); });

    const std::pair<int, const char*> items[] = {
        {kMenuCreateNode, "Nowy węzeł pośredni\tCtrl-N"}, {0, nullptr},
        {kMenuModify, "Modyfikuj węzeł\tCtrl-M"},        {0, nullptr},
        {kActivate, "Aktywuj węzeł\tCtrl-A"},            {kBlock, "Zablokuj węzeł\tCtrl-Z"},
    };
    for (const auto& [command, text] : items) {
        if (!text) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(tr(text));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, c = command] { OnCommand(c); });
    }
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        for (QAction* action : m_menu->actions())
            if (!action->isSeparator())
                action->setEnabled(IsCommandEnabled(action->data().toInt()));
    });

    NewGui_TreeCtrl* tree = m_ui->structureTree;
    tree->setDragEnabled(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(tree, &NewGui_TreeCtrl::ItemExpandedOrCollapsed, this, [this](QTreeWidgetItem* item, bool expanded) {
        if (expanded)
            gui::Guarded(this, ExceptionSite::Message::Command, [&] { OnItemExpanding(item); });
    });
    connect(tree, &NewGui_TreeCtrl::SelectionChanged, this, [this](QTreeWidgetItem* item) {
        gui::Guarded(this, ExceptionSite::Message::Command, [&] { OnSelectionChanged(item); });
    });
    // The tree reports the click in its viewport's coordinates; the menu opens at the screen point.
    connect(tree, &NewGui_TreeCtrl::RightClicked, this, [this, tree](const QPoint& pos, QTreeWidgetItem* item) {
        gui::Guarded(this, ExceptionSite::Message::Command,
                     [&] { OnRightClick(tree->viewport()->mapToGlobal(pos), item); });
    });
    connect(tree, &NewGui_TreeCtrl::Dropped, this, [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        gui::Guarded(this, ExceptionSite::Message::Command, [&] { OnDropped(dragged, target); });
    });
}

CFormAdmStructure::~CFormAdmStructure() = default;

void CFormAdmStructure::Status(const QString& text)
{
    if (m_status)
        m_status(text);
}

void CFormAdmStructure::FillForm()
{
    GetToolTip().AddToolsById();
    m_ui->structureTree->SetAllHaveChildren(true);
    m_noRoot = false;
    LoadRoot();
    m_ui->nodeGrid->SetSplitPosition(180);
    m_ui->nodeGrid->Model().SetSectionsHidden(0);
    if (m_caption)
        m_caption(GetResString(IDS_CAPTION_STRUCTURE));
    CRegistry reg;
    OpenSectionsKey(reg);
    // A section with no stored value starts collapsed, because the default is 1. SaveState writes
    // 1 for collapsed and 0 for open under the same names.
    for (size_t i = 0; i < kSectionTexts.size(); ++i)
        m_collapsed[i] = reg.ReadDword(u"", GetResString(kSectionTexts[i]), 1) != 0;
    UpdateButtons();
}

void CFormAdmStructure::SaveState()
{
    CPropertyGridModel& grid = m_ui->nodeGrid->Model();
    CRegistry reg;
    OpenSectionsKey(reg);
    for (size_t i = 0; i < kSectionTexts.size(); ++i) {
        const QString text = GetResString(kSectionTexts[i]);
        // Without a node shown the grid has no sections; the flags read stay.
        if (grid.GetSectionCount() == static_cast<int>(kSectionTexts.size()))
            m_collapsed[i] = grid.IsSectionCollapsed(text);
        reg.WriteDword(u"", text, m_collapsed[i] ? 1 : 0);
    }
}

// The one rule for buttons, menu and dispatcher. The status makes Activate and Block exclude each
// other: an active child node offers Block, one with another status Activate. A root gets neither,
// and OnActivate relies on that because it reads the parent's image.
bool CFormAdmStructure::IsCommandEnabled(int command) const
{
    const bool nodeStatusKnown = m_currentNode != 0 && m_currentItem;
    const bool notRoot = m_currentItem && m_currentItem->parent();
    switch (command) {
    case kCreateRoot:
        return m_noRoot;
    case kCreateNode:
    case kModify:
        return m_currentNode != 0;
    case kMenuCreateNode:
    case kMenuModify:
        return m_menuItem != nullptr;
    case kRefresh:
    case kShowAll:
        return true;
    case kActivate:
        return nodeStatusKnown && notRoot && m_currentStatus != kClientActive;
    case kBlock:
        return nodeStatusKnown && notRoot && m_currentStatus == kClientActive;
    default:
        return false;
    }
}

void CFormAdmStructure::OnCommand(int command)
{
    gui::Guarded(this, ExceptionSite::Message::Command, [&] {
        if (!IsCommandEnabled(command))
            return;
        switch (command) {
        case kCreateRoot:
            return OnCreateRoot();
        case kCreateNode:
        case kMenuCreateNode:
            return OnCreateNode();
        case kModify:
        case kMenuModify:
            return OnModify();
        case kRefresh:
            return OnRefresh();
        case kShowAll:
            return OnShowAll();
        case kActivate:
            return OnActivate();
        case kBlock:
            return OnBlock();
        default:
            return;
        }
    });
}

void CFormAdmStructure::UpdateButtons()
{
    m_ui->createRootButton->setEnabled(IsCommandEnabled(kCreateRoot));
    m_ui->createNodeButton->setEnabled(IsCommandEnabled(kCreateNode));
    m_ui->modifyButton->setEnabled(IsCommandEnabled(kModify));
}

// rootId is meaningful only when true is returned. The flag is set here but not cleared, so a
// caller that wants a fresh answer resets m_noRoot first. The buttons are updated afterwards and
// follow the answer at once.
bool CFormAdmStructure::AskRoot(int& rootId)
{
    const BrixHandles h = m_doc->GetHandles();
    CDynBuff values;
    int length = 0;
    const int rc = brix_GetRootTreeInfo(h.connection, h.userContext, h.sessionContext, 0, &rootId,
                                        values.GetDataRef(), &length);
    if (rc == static_cast<int>(kNoRoot))
        m_noRoot = true;
    UpdateButtons();
    return rc == 0;
}

// The tree owns the returned item; null means that the root's record could not be loaded.
// alwaysActive draws the active image whatever the status says.
QTreeWidgetItem* CFormAdmStructure::InsertRoot(int rootId, bool alwaysActive)
{
    CUlvClient root(*m_doc, 0, 0, 1);
    root.Load(rootId);
    if (root.GetResult() != 0)
        return nullptr;
    auto* item = new QTreeWidgetItem(m_ui->structureTree,
                                     {root.GetName() ? QString::fromUtf16(root.GetName()) : QString()});
    item->setData(0, Qt::UserRole, rootId);
    SetNodeImage(item, alwaysActive || root.GetStatus() == kClientActive ? kNodeActive : kNodeBlocked);
    // The arrow appears although no children exist yet; expanding the item is what loads them.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void CFormAdmStructure::ForgetItems()
{
    m_currentItem = m_parentItem = m_menuItem = nullptr;
    m_currentNode = 0;
    m_currentStatus = 0;
}

// The remembered pointers may refer to the subtree being freed, so they are dropped first.
// Clearing the flag lets the next expansion load again; a caller that refills at once must set it
// back to true, or the children would be added twice.
void CFormAdmStructure::DeleteChildren(QTreeWidgetItem* item)
{
    ForgetItems();
    qDeleteAll(item->takeChildren());
    item->setData(0, kExpandedOnceRole, false);
}

void CFormAdmStructure::LoadRoot()
{
    int rootId = 0;
    if (AskRoot(rootId))
        InsertRoot(rootId, false);
}

void CFormAdmStructure::OnRefresh()
{
    WaitCursor wait;
    ForgetItems();
    m_ui->structureTree->clear();
    m_showAll = false;
    LoadRoot();
    UpdateButtons();
}

void CFormAdmStructure::OnShowAll()
{
    Status(GetResString(IDS_LOOKING_IN_ROOT));
    WaitCursor wait;
    ForgetItems();
    m_ui->structureTree->clear();
    // Set before the root is expanded below, so OnItemExpanding leaves the already filled tree
    // alone.
    m_showAll = true;
    int rootId = 0;
    if (!AskRoot(rootId))
        return;
    QTreeWidgetItem* root = InsertRoot(rootId, true);
    if (!root)
        return;
    root->setData(0, kExpandedOnceRole, true);
    FillClientTree(false, root, rootId, *m_doc, true, true, m_status);
    root->setExpanded(true);
    Status(QString());
    UpdateButtons();
}

void CFormAdmStructure::OnItemExpanding(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kExpandedOnceRole).toBool() || m_showAll)
        return;
    item->setData(0, kExpandedOnceRole, true);
    QFont font = item->font(0);
    const int added = FillClientTree(false, item, NodeId(item), *m_doc, false, false);
    // The number of added children sets the look: three give a bold name, none gives a plain name
    // without an arrow.
    if (added > 0) {
        font.setBold(true);
    } else {
        font.setBold(false);
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
    item->setFont(0, font);
}

void CFormAdmStructure::OnSelectionChanged(QTreeWidgetItem* item)
{
    // The selection changing clears the current node first.
    m_currentNode = 0;
    if (!item) {
        m_currentItem = m_parentItem = nullptr;
        m_currentStatus = 0;
        UpdateButtons();
        return;
    }
    m_currentNode = NodeId(item);
    const BrixHandles h = m_doc->GetHandles();
    CDynBuff text;
    int number = 0, status = 0;
    if (brix_ClientInfo(h.connection, h.userContext, h.sessionContext, m_currentNode, &number, &status,
                        reinterpret_cast<char16_t**>(text.GetDataRef())) == 0) {
        m_currentStatus = status;
        // The grid takes open flags while the form stores collapsed ones, so a section with
        // m_collapsed true is passed as false.
        std::array<bool, 5> expanded{};
        for (size_t i = 0; i < expanded.size(); ++i)
            expanded[i] = !m_collapsed[i];
        FillGridObjectSections(m_ui->nodeGrid->Model(), ListTextView(text), expanded);
    }
    m_currentItem = item;
    m_parentItem = item->parent();
    UpdateButtons();
}

void CFormAdmStructure::OnRightClick(const QPoint& globalPos, QTreeWidgetItem* item)
{
    m_menuItem = item;
    if (!item)
        return;
    m_menu->popup(globalPos);
}

namespace {
// A function-local static is built on first use, so a runner can be registered even during the
// static initialization of another source file.
NodeDialogRunner& GlobalNodeDialog()
{
    static NodeDialogRunner runner;
    return runner;
}
} // namespace

void SetNodeDialogRunner(NodeDialogRunner runner)
{
    GlobalNodeDialog() = std::move(runner);
}

// The form's own runner goes before the global one, which also needs a document. True says that a
// runner was called, not that the user confirmed anything, and the create commands refresh the
// tree on that alone.
bool CFormAdmStructure::RunNodeDialog(const NodeDialogArgs& args)
{
    if (m_nodeDialog) {
        m_nodeDialog(args);
        return true;
    }
    if (const NodeDialogRunner& runner = GlobalNodeDialog(); runner && m_doc) {
        runner(*m_doc, args, this);
        return true;
    }
    AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION);
    return false;
}

void CFormAdmStructure::OnCreateRoot()
{
    // Across the three calls the fourth value is 1 for a root and 2 for a node below it, and the
    // last is true for modifying and false for creating.
    if (!RunNodeDialog({m_doc->GetOperID(), -1, 0, 1, false}))
        return;
    // Reset so that OnShowAll asks afresh: if the server still reports no root, AskRoot sets the
    // flag again and the button is enabled once more.
    m_noRoot = false;
    m_ui->createRootButton->setEnabled(false);
    m_ui->createNodeButton->setEnabled(false);
    OnShowAll();
}

void CFormAdmStructure::OnCreateNode()
{
    QTreeWidgetItem* item = m_currentItem;
    if (!RunNodeDialog({m_doc->GetOperID(), m_currentNode, -1, 2, false}) || !item)
        return;
    // Read before expanding, since outside show-all mode expanding an unloaded item loads it and
    // sets the flag. Such an item gets the new node from that load, while one loaded earlier is
    // emptied and filled again below.
    const bool loadedBefore = item->data(0, kExpandedOnceRole).toBool();
    item->setExpanded(true);
    if (loadedBefore) {
        const int node = NodeId(item);
        DeleteChildren(item);
        item->setData(0, kExpandedOnceRole, true);
        FillClientTree(false, item, node, *m_doc, false, false);
    }
}

void CFormAdmStructure::OnModify()
{
    RunNodeDialog({m_doc->GetOperID(), -1, m_currentNode, m_parentItem ? 2 : 1, true});
}

void CFormAdmStructure::OnActivate()
{
    QTreeWidgetItem* item = m_currentItem;
    // Under a parent that is not shown as active, the activated node gets kNodeBelowBlocked and
    // its subtree is marked the same way; under an active parent it gets kNodeActive and its
    // subtree is restored.
    const int parentImage = NodeImage(item->parent());
    const BrixHandles h = m_doc->GetHandles();
    // The images follow the server: a refused change leaves the tree as it was.
    if (brix_ChangeClientStatus(h.connection, h.userContext, h.sessionContext, m_currentNode, kClientActive) != 0)
        return;
    m_currentStatus = kClientActive;
    SetNodeImage(item, parentImage != kNodeActive ? kNodeBelowBlocked : kNodeActive);
    if (parentImage != kNodeActive)
        MarkBelowBlocked(item);
    else
        RestoreSubtree(item);
}

void CFormAdmStructure::OnBlock()
{
    QTreeWidgetItem* item = m_currentItem;
    const BrixHandles h = m_doc->GetHandles();
    if (brix_ChangeClientStatus(h.connection, h.userContext, h.sessionContext, m_currentNode, kClientBlocked) != 0)
        return;
    m_currentStatus = kClientBlocked;
    SetNodeImage(item, kNodeBlocked);
    MarkBelowBlocked(item);
}

// Checks, question, server call and tree update follow in this order, so a refusal at an earlier
// step leaves the tree unchanged. Dropping A on its grandchild C is refused, because climbing from
// C reaches A.
void CFormAdmStructure::OnDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!dragged || !target)
        return;
    // A node never goes under itself or under what the tree shows below it,
    // whatever the server now holds: the move would free the target.
    for (const QTreeWidgetItem* above = target; above; above = above->parent())
        if (above == dragged)
            return;
    auto load = [this](QTreeWidgetItem* item) {
        auto client = std::make_unique<CUlvClient>(*m_doc, 0, 0, 1);
        if (item)
            client->Load(NodeId(item));
        return client;
    };
    auto name = [](const CUlvClient& c) {
        return c.GetResult() == 0 && c.GetName() ? QString::fromUtf16(c.GetName()) : QString();
    };
    const auto source = load(dragged);
    const auto targetRecord = load(target);
    const auto sourceParent = load(dragged->parent());
    // The old parent's record is not required: it serves only the question, where its name is left
    // empty if the load failed.
    if (source->GetResult() != 0 || targetRecord->GetResult() != 0)
        return;
    if (AfxMessageBox(FormatRes(IDS_MOVE_NODE_QUESTION, name(*source), name(*sourceParent), name(*targetRecord)),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const BrixHandles h = m_doc->GetHandles();
    if (brix_SetClientParent(h.connection, h.userContext, h.sessionContext, m_doc->GetVSpaceID(), NodeId(dragged),
                             NodeId(target)) != 0) {
        // Nothing moved on the server, so nothing moves in the tree.
        AfxMessageBox(IDS_MOVE_NODE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_MOVE_NODE_DONE, MB_OK | MB_ICONINFORMATION);

    // The moved item goes first, so no reload below frees it under us.
    if (dragged->parent()) {
        // The current item may be the dragged one or lie below it, so the pointers are dropped
        // before the delete. Deleting a QTreeWidgetItem also takes it out of its parent.
        ForgetItems();
        delete dragged;
    }
    // Outside show-all mode the reload starts at the target's parent and renews the target's own
    // row too: with B under A, dropping on B reloads the children of A. That frees the target, so
    // it must not be used after DeleteChildren, while reload itself survives.
    QTreeWidgetItem* reload = m_showAll || !target->parent() ? target : target->parent();
    const int node = NodeId(reload);
    DeleteChildren(reload);
    // DeleteChildren has cleared the flag; if it stayed clear, the next expansion outside show-all
    // mode would add a second set of children.
    reload->setData(0, kExpandedOnceRole, true);
    FillClientTree(false, reload, node, *m_doc, m_showAll, true, m_status);
}

}  // namespace shell
