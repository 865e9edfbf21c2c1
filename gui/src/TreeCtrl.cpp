#include "gui/TreeCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

NewGui_TreeCtrl::NewGui_TreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { emit ItemExpandedOrCollapsed(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { emit ItemExpandedOrCollapsed(item, false); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { emit SelectionChanged(current); });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (!m_allHaveChildren)
            return;
        for (int row = first; row <= last; ++row) {
            if (QTreeWidgetItem* item = itemFromIndex(model()->index(row, 0, parent)))
                item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    });
}

void NewGui_TreeCtrl::SetAllHaveChildren(bool on)
{
    m_allHaveChildren = on;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        (*it)->setChildIndicatorPolicy(on ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void NewGui_TreeCtrl::SetDropTarget(QTreeWidgetItem* item)
{
    if (m_dropTarget == item)
        return;
    if (m_dropTarget)
        m_dropTarget->setData(0, Qt::BackgroundRole, QVariant());
    m_dropTarget = item;
    if (item) {
        item->setData(0, Qt::BackgroundRole, palette().brush(QPalette::Highlight));
        item->setExpanded(true);
    }
}

void NewGui_TreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    if (event->button() == Qt::RightButton) {
        m_rightClickItem = item;
        if (!item) {
            QTreeWidget::mousePressEvent(event);
            return;
        }
        clearSelection();
        item->setSelected(true);
        {
            QSignalBlocker block(this);
            setCurrentItem(item);
        }
        emit SelectionChanged(item);
        emit RightClicked(pos, item);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressed = item;
        m_pressPoint = pos;
    }
    QTreeWidget::mousePressEvent(event);
}

void NewGui_TreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_dragging && m_pressed && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_dragged = m_pressed;
        SetDropTarget(nullptr);
        emit BeginDrag(m_dragged);
    }
    if (m_dragging) {
        SetDropTarget(itemAt(pos));
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void NewGui_TreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_rightClickItem)
        return;  // the press already handled it
    QTreeWidgetItem* target = m_dropTarget;
    SetDropTarget(nullptr);
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        if (target)
            emit Dropped(m_dragged, target);
        m_dragged = nullptr;
        m_pressed = nullptr;
        return;
    }
    m_pressed = nullptr;
    QTreeWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------

NewGui_TransparentCtrl::NewGui_TransparentCtrl(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
}

void NewGui_TransparentCtrl::SetText(const QString& text)
{
    m_text = text;
    update();
}

void NewGui_TransparentCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
