#include "gui/TreePropSheet.h"

#include "core/ResString.h"
#include "gui/Language.h"

#include <QBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>

NewGui_TreePropSheet::NewGui_TreePropSheet(const QString& caption, QWidget* parent)
    : CRovPropertySheet(caption, parent), m_tree(new QTreeWidget(this)), m_caption(new QLabel(this))
{
    // The tabs stay the page list; the tree shows it.
    Tabs()->hide();
    Tabs()->setEnabled(false);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(gui::UiLanguage() == kLangPolish ? 225 : 215);
    m_caption->setVisible(false);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Midlight);
    // Tree on the left, caption and page area on the right.
    auto* outer = static_cast<QBoxLayout*>(layout());
    auto* row = new QHBoxLayout;
    auto* right = new QVBoxLayout;
    outer->removeWidget(Stack());
    right->addWidget(m_caption);
    right->addWidget(Stack(), 1);
    row->addWidget(m_tree);
    row->addSpacing(5);
    row->addLayout(right, 1);
    outer->insertLayout(1, row, 1);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &NewGui_TreePropSheet::OnSelectionChanged);
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, &NewGui_TreePropSheet::GoToNextPage);
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(previous, &QShortcut::activated, this, &NewGui_TreePropSheet::GoToPreviousPage);
}

QString NewGui_TreePropSheet::TakeFirstPathPart(QString& path)
{
    // A separator at the very start never counts.
    for (qsizetype at = path.indexOf(QLatin1String("::"), 1); at > 0; at = path.indexOf(QLatin1String("::"), at + 1)) {
        qsizetype slashes = 0;
        while (at - slashes - 1 >= 0 && path[at - slashes - 1] == QLatin1Char('\\'))
            ++slashes;
        if (slashes % 2 == 1)
            continue;
        QString part = path.left(at);
        path = path.mid(at + 2);
        part.replace(QLatin1String("\\::"), QLatin1String("::"));
        part.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        return part;
    }
    QString part = path;
    path.clear();
    return part;
}

void NewGui_TreePropSheet::SetShowPageCaption(bool show)
{
    m_caption->setVisible(show);
}

QString NewGui_TreePropSheet::GetCaption() const
{
    return m_caption->text();
}

QTreeWidgetItem* NewGui_TreePropSheet::InsertPathItem(QString path)
{
    QTreeWidgetItem* parent = m_tree->invisibleRootItem();
    while (true) {
        QString part = TakeFirstPathPart(path);
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < parent->childCount() && !found; ++i) {
            if (parent->child(i)->text(0) == part)
                found = parent->child(i);
        }
        if (!found) {
            found = new QTreeWidgetItem(parent, QStringList{part});
            found->setData(0, Qt::UserRole, -1);
        }
        if (path.isEmpty())
            return found;
        parent = found;
    }
}

void NewGui_TreePropSheet::BuildTree()
{
    m_guard = true;
    m_tree->clear();
    for (int i = 0; i < GetPageCount(); ++i)
        InsertPathItem(GetPage(i)->GetTitle())->setData(0, Qt::UserRole, i);
    if (m_expandRootItems) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            m_tree->topLevelItem(i)->setExpanded(true);
    }
    if (QTreeWidgetItem* item = FindPageItem(GetActiveIndex()))
        Select(item);
    m_guard = false;
}

QTreeWidgetItem* NewGui_TreePropSheet::FindPageItem(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= GetPageCount())
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == pageIndex)
            return *it;
    }
    return nullptr;
}

void NewGui_TreePropSheet::OnPagesChanged()
{
    BuildTree();
}

void NewGui_TreePropSheet::OnActivePageChanged()
{
    if (m_guard)
        return;
    m_guard = true;
    if (QTreeWidgetItem* item = FindPageItem(GetActiveIndex()))
        Select(item);
    m_guard = false;
}

void NewGui_TreePropSheet::Select(QTreeWidgetItem* item)
{
    m_tree->setCurrentItem(item);
    m_caption->setText(item->text(0));
}

void NewGui_TreePropSheet::OnSelectionChanged(QTreeWidgetItem* item, QTreeWidgetItem* previous)
{
    if (m_guard || !item)
        return;
    m_guard = true;
    int index = item->data(0, Qt::UserRole).toInt();
    bool allowed;
    if (index < 0) {
        allowed = DeactivateCurrentPage();
        if (allowed)
            ShowMessage(item->text(0));
    } else {
        allowed = SetActivePage(index);
    }
    if (!allowed && previous)
        m_tree->setCurrentItem(previous);  // the page refused to be left
    else
        m_caption->setText(item->text(0));
    m_tree->setFocus();
    m_guard = false;
}

void NewGui_TreePropSheet::GoToNextPage()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    QTreeWidgetItem* next = nullptr;
    if (item->childCount() > 0) {
        next = item->child(0);
    } else {
        for (QTreeWidgetItem* up = item; up && !next; up = up->parent()) {
            QTreeWidgetItem* parent = up->parent() ? up->parent() : m_tree->invisibleRootItem();
            int at = parent->indexOfChild(up);
            if (at + 1 < parent->childCount())
                next = parent->child(at + 1);
        }
        if (!next)
            next = m_tree->topLevelItem(0);
    }
    m_tree->setCurrentItem(next);
}

void NewGui_TreePropSheet::GoToPreviousPage()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : m_tree->invisibleRootItem();
    int at = parent->indexOfChild(item);
    QTreeWidgetItem* previous;
    if (at > 0)
        previous = parent->child(at - 1);
    else if (item->parent())
        previous = item->parent();
    else
        previous = m_tree->topLevelItem(m_tree->topLevelItemCount() - 1);
    if (at > 0 || !item->parent()) {
        while (previous->childCount() > 0)
            previous = previous->child(previous->childCount() - 1);
    }
    m_tree->setCurrentItem(previous);
}
