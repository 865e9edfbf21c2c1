#include "shell/PropertiesPane.h"

#include "core/ResString.h"
#include "resources/string_ids.h"
#include "gui/Icons.h"
#include "gui/Seams.h"

#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {
namespace {

constexpr QChar kRecordSep(0x1E);
constexpr QChar kFieldSep(0x1F);

// Calls add(name, value) per record; stops at a record without a separator.
template <class F>
void ForEachRecord(const QString& text, F add)
{
    int number = 0;
    for (const QString& record : text.split(kRecordSep, Qt::SkipEmptyParts)) {
        const qsizetype sep = record.indexOf(kFieldSep);
        if (sep < 0)
            return;
        add(++number, record.left(sep), record.mid(sep + 1));
    }
}

void AppendRows(const QTreeWidgetItem* item, QString& out)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        if (child->childCount() > 0 || child->data(0, Qt::UserRole).toBool())
            AppendRows(child, out);
        else
            out += child->text(0) + QStringLiteral(": ") + child->text(1) + QStringLiteral("\r\n");
    }
}

}  // namespace

CDialogPaneProp::CDialogPaneProp(QWidget* parent)
    : QDockWidget(GetResString(IDS_PROPERTIES), parent), m_grid(new QTreeWidget), m_copy(new QToolButton)
{
    setObjectName("propertiesPane");
    setProperty("ctrlId", ID_PROPERTIES_PANE);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_copy->setObjectName("copyAllButton");
    m_copy->setProperty("ctrlId", ID_COPY_ALL);
    m_copy->setIcon(gui::TarnelIcon(ID_COPY_ALL));
    m_copy->setToolTip(QStringLiteral("Kopiuj"));
    m_copy->setAccessibleName(QStringLiteral("Kopiuj"));
    m_copy->setAutoRaise(true);
    connect(m_copy, &QToolButton::clicked, this, &CDialogPaneProp::OnCopyAll);
    m_grid->setObjectName("propertyGrid");
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setRootIsDecorated(true);
    m_grid->setAccessibleName(GetResString(IDS_PROPERTIES));
    layout->addWidget(m_copy, 0, Qt::AlignLeft);
    layout->addWidget(m_grid);
    setWidget(body);
    ClearProperties();
}

void CDialogPaneProp::ClearProperties()
{
    m_grid->clear();
    m_copy->setEnabled(false);
}

bool CDialogPaneProp::HasItems() const
{
    return m_grid->topLevelItemCount() > 0;
}

int CDialogPaneProp::AddProperty(const QString& text)
{
    ClearProperties();
    if (text.isNull())
        return 0;
    auto* group = new QTreeWidgetItem(QStringList{QStringLiteral("All")});
    group->setData(0, Qt::UserRole, true);
    ForEachRecord(text, [&](int, const QString& name, const QString& value) {
        new QTreeWidgetItem(group, QStringList{name, value});
    });
    m_grid->addTopLevelItem(group);
    group->setExpanded(true);
    m_copy->setEnabled(true);
    return 0;
}

int CDialogPaneProp::AddPropertyEx(const QString& text, const std::array<bool, 5>& states)
{
    std::array<bool, 5> expanded = states;
    GetGroupStates(expanded);
    ClearProperties();
    if (text.isNull())
        return 0;
    static constexpr uint32_t kCaptions[5] = {IDS_GROUP_PARENT_OBJECT, IDS_GROUP_OBJECT_PROFILE, IDS_GROUP_LABEL,
                                              IDS_GROUP_OBJECT_DATA, IDS_GROUP_SYSTEM_METADATA};
    std::array<QTreeWidgetItem*, 5> groups{};
    for (int g = 0; g < 5; ++g) {
        groups[g] = new QTreeWidgetItem(QStringList{GetResString(kCaptions[g])});
        groups[g]->setData(0, Qt::UserRole, true);
        QFont font = groups[g]->font(0);
        font.setBold(true);
        groups[g]->setFont(0, font);
    }
    ForEachRecord(text, [&](int number, const QString& name, const QString& value) {
        int g = 4;
        if (number >= 4 && number <= 6)
            g = 0;
        else if (number == 7)
            g = 1;
        else if (number == 13)
            g = 2;
        else if (number >= 15)
            g = 3;
        if (number == 5 || number == 7 || number == 13)
            groups[g]->setText(0, QStringLiteral("%1 - %2").arg(GetResString(kCaptions[g]), value));
        new QTreeWidgetItem(groups[g], QStringList{name, value});
    });
    for (int g = 0; g < 5; ++g) {
        m_grid->addTopLevelItem(groups[g]);
        groups[g]->setExpanded(expanded[g]);
    }
    m_copy->setEnabled(true);
    return 0;
}

bool CDialogPaneProp::GetGroupStates(std::array<bool, 5>& states) const
{
    if (m_grid->topLevelItemCount() != 5)
        return false;
    for (int g = 0; g < 5; ++g)
        states[g] = m_grid->topLevelItem(g)->isExpanded();
    return true;
}

QString CDialogPaneProp::FormatPropertyText() const
{
    QString out;
    AppendRows(m_grid->invisibleRootItem(), out);
    return out;
}

void CDialogPaneProp::OnCopyAll()
{
    if (HasItems())
        gui::SetClipboardText(FormatPropertyText());
}

}  // namespace shell
