#include "layout_editor/PropertiesWnd.h"

#include "layout_editor/LayoutEditDoc.h"

#include "gui/Guard.h"
#include "gui/Seams.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace layout_editor {
namespace {

// Texts of this class's translation context (the class name, without the namespace).
QString Tr(const char* text)
{
    return QCoreApplication::translate("CPropertiesWnd", text);
}

}  // namespace

using card_layout::CLayoutText;

namespace {

constexpr int kDataRole = Qt::UserRole + 1;

// The alignment row is a choice of three texts; the others are typed.
class PropertyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(kDataRole).toInt() == 58) {
            auto* combo = new QComboBox(parent);
            for (int alignment : {0, 1, 2})
                combo->addItem(AlignmentText(alignment));
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

}  // namespace

CPropertiesWnd::CPropertiesWnd(QWidget* parent) : QDockWidget(Tr("Właściwości"), parent)
{
    setObjectName(QStringLiteral("propertiesPane"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(body);
    m_toolBar->addAction(Tr("Rozwiń"), this, &CPropertiesWnd::OnExpand);
    m_sortAction = m_toolBar->addAction(Tr("Alfabetycznie"), this, &CPropertiesWnd::OnSort);
    m_sortAction->setCheckable(true);
    m_unitsAction = m_toolBar->addAction(Tr("Milimetry"), this, &CPropertiesWnd::OnUnits);
    m_unitsAction->setCheckable(true);
    m_grid = new QTreeWidget(body);
    m_grid->setObjectName(QStringLiteral("propertyGrid"));
    m_grid->setAccessibleName(Tr("Właściwości"));
    m_grid->setColumnCount(2);
    m_grid->header()->hide();
    m_grid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->setItemDelegate(new PropertyDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);
    m_description = new QLabel(body);
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(48);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_description);
    setWidget(body);
    InitPropList();
    connect(m_grid, &QTreeWidget::itemChanged, this, &CPropertiesWnd::OnItemChanged);
    connect(m_grid, &QTreeWidget::itemActivated, this, &CPropertiesWnd::OnItemActivated);
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { OnCurrentChanged(item); });
    Update(nullptr);
}

CPropertiesWnd::~CPropertiesWnd() = default;

void CPropertiesWnd::InitPropList()
{
    m_loading = true;
    for (int g = 0; g < CPropertiesModel::GroupCount; ++g) {
        auto* group = new QTreeWidgetItem(m_grid, {CPropertiesModel::GroupName(CPropertiesModel::Group(g))});
        group->setFirstColumnSpanned(true);
        group->setHidden(true);
        group->setExpanded(true);
        m_groups[g] = group;
    }
    for (const auto& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_groups[row.group], {CPropertiesModel::Name(row.data), QString()});
        item->setData(0, kDataRole, row.data);
        item->setData(1, kDataRole, row.data);
        item->setToolTip(0, CPropertiesModel::Description(row.data));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (row.editable && row.kind != CPropertiesModel::Font && row.kind != CPropertiesModel::File)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        m_items[row.data] = item;
    }
    for (QTreeWidgetItem* group : m_groups)
        group->setExpanded(true);
    m_loading = false;
}

QTreeWidgetItem* CPropertiesWnd::Item(int data) const
{
    const auto it = m_items.find(data);
    return it == m_items.end() ? nullptr : it->second;
}

void CPropertiesWnd::Update(CLayoutEditDoc* doc)
{
    m_model.Update(doc);
    Reload();
}

void CPropertiesWnd::Reload()
{
    m_loading = true;
    for (const auto& row : m_model.Rows())
        m_items[row.data]->setText(1, row.value);
    for (int g = 0; g < CPropertiesModel::GroupCount; ++g)
        m_groups[g]->setHidden(!m_model.IsGroupVisible(CPropertiesModel::Group(g)));
    m_loading = false;
    UpdateToolbar();
}

void CPropertiesWnd::UpdateToolbar()
{
    m_unitsAction->setEnabled(m_model.CanToggleUnits());
    m_unitsAction->setChecked(m_model.IsMillimetres());
    m_sortAction->setChecked(m_grid->isSortingEnabled());
}

bool CPropertiesWnd::Commit(int data, const QString& text)
{
    bool done = false;
    gui::Guarded(this, ExceptionSite::Message::Command, [&] { done = m_model.Edit(data, text); });
    Reload();
    return done;
}

void CPropertiesWnd::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_loading || column != 1)
        return;
    const int data = item->data(1, kDataRole).toInt();
    const CPropertiesModel::Row* row = m_model.Find(data);
    if (!row || row->value == item->text(1))
        return;
    // Reloading the rows inside the change signal would edit the item under the
    // tree's feet: it is done once the signal has returned.
    const QString text = item->text(1);
    QMetaObject::invokeMethod(this, [this, data, text] { Commit(data, text); }, Qt::QueuedConnection);
}

void CPropertiesWnd::OnItemActivated(QTreeWidgetItem* item, int)
{
    const int data = item->data(1, kDataRole).toInt();
    const CPropertiesModel::Row* row = m_model.Find(data);
    if (!row || !row->editable)
        return;
    if (row->kind == CPropertiesModel::File) {
        if (auto path = gui::PickOpenFile(this, CPropertiesModel::Name(data), QString(),
                                          Tr("Pliki obrazów (*.jpg *.png *.bmp);;Wszystkie pliki (*)")))
            Commit(data, *path);
    } else if (row->kind == CPropertiesModel::Font) {
        auto* text = m_model.GetLayout() ? dynamic_cast<CLayoutText*>(m_model.GetLayout()->GetSelected()) : nullptr;
        if (!text)
            return;
        QFont font(text->m_font.faceName);
        font.setPointSize(std::max(1, text->m_font.height));
        font.setBold(text->m_font.weight == 700);
        font.setItalic(text->m_font.italic);
        QFontDialog fontDialog(font, this);
        fontDialog.setObjectName(QStringLiteral("fontDialog"));
        if (gui::ExecDialog(fontDialog) != QDialog::Accepted)
            return;
        QColorDialog colorDialog(text->m_textColor, this);
        colorDialog.setObjectName(QStringLiteral("colorDialog"));
        const QColor color = gui::ExecDialog(colorDialog) == QDialog::Accepted ? colorDialog.selectedColor()
                                                                                : text->m_textColor;
        const QFont chosen = fontDialog.selectedFont();
        card_layout::LayoutFont layoutFont = text->m_font;
        layoutFont.faceName = chosen.family().left(31);
        layoutFont.height = chosen.pointSize() > 0 ? chosen.pointSize() : layoutFont.height;
        layoutFont.weight = chosen.bold() ? 700 : 400;
        layoutFont.italic = chosen.italic();
        gui::Guarded(this, ExceptionSite::Message::Command, [&] { m_model.EditFont(layoutFont, color); });
        Reload();
    }
}

void CPropertiesWnd::OnCurrentChanged(QTreeWidgetItem* item)
{
    const int data = item ? item->data(0, kDataRole).toInt() : 0;
    m_description->setText(data ? QStringLiteral("<b>%1</b><br>%2")
                                      .arg(CPropertiesModel::Name(data).toHtmlEscaped(),
                                           CPropertiesModel::Description(data).toHtmlEscaped())
                                : QString());
}

void CPropertiesWnd::OnExpand()
{
    if (!m_grid->isSortingEnabled())
        m_grid->expandAll();
}

void CPropertiesWnd::OnSort()
{
    const bool sorted = !m_grid->isSortingEnabled();
    m_grid->setSortingEnabled(sorted);
    if (sorted) {
        m_grid->sortItems(0, Qt::AscendingOrder);
    } else {
        // Back to the order of the groups and of their rows.
        for (int g = 0; g < CPropertiesModel::GroupCount; ++g) {
            m_grid->takeTopLevelItem(m_grid->indexOfTopLevelItem(m_groups[g]));
            m_grid->insertTopLevelItem(g, m_groups[g]);
            QList<QTreeWidgetItem*> rows = m_groups[g]->takeChildren();
            std::sort(rows.begin(), rows.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                return a->data(0, kDataRole).toInt() < b->data(0, kDataRole).toInt();
            });
            m_groups[g]->addChildren(rows);
            m_groups[g]->setExpanded(true);
            m_groups[g]->setFirstColumnSpanned(true);
        }
    }
    UpdateToolbar();
}

void CPropertiesWnd::OnUnits()
{
    m_model.ToggleUnits();
    Reload();
}

}  // namespace layout_editor
