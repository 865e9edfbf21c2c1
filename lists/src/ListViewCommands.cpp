#include "lists/ListViewCommands.h"

#include "lists/FormListBase.h"
#include "lists/ListContextMenu.h"
#include "session/RovDoc.h"

#include <QKeyEvent>
#include <QTreeView>

namespace lists {

CListViewCommands::CListViewCommands(CFormListBase& view, CRovDoc& doc, IObjectInfoSource* source)
    : QObject(&view), m_view(view), m_doc(doc), m_target(&view)
{
    if (!source) {
        m_ownSource = std::make_unique<CRemoteObjectInfo>(doc);
        source = m_ownSource.get();
    }
    m_source = source;
    std::set<int> privileges;
    for (auto it = doc.GetPrivileges().cbegin(); it != doc.GetPrivileges().cend(); ++it)
        privileges.insert(it.key());
    const int accountType = doc.GetAccountType();
    m_state.SetIssuePermissions(accountType, accountType == 8 ? std::optional(doc.GetRaFlags()) : std::nullopt);
    m_commands = std::make_unique<CListCommands>(*this, accountType, std::move(privileges));
    m_commands->Register(m_target);
    m_menus = new CListContextMenu(view, *this);
    connect(&view, &CFormListBase::SelectionChanged, this, &CListViewCommands::OnSelectionChanged);
    connect(&view, &CFormListBase::RowDoubleClicked, this,
            [this](int, bool shift) { m_commands->OnDoubleClick(shift); });
    if (QTreeView* list = view.List())
        list->installEventFilter(this);
}

CListViewCommands::~CListViewCommands() = default;

ListKind CListViewCommands::Kind() const
{
    return m_view.Kind();
}

int CListViewCommands::RowCount() const
{
    return m_view.Model().rowCount();
}

bool CListViewCommands::ShowCheckBoxes() const
{
    return m_view.ShowCheckBoxes();
}

bool CListViewCommands::AnyRowChecked() const
{
    return m_view.Model().AnyChecked();
}

bool CListViewCommands::IsRowChecked(int row) const
{
    return m_view.Model().IsChecked(row);
}

void CListViewCommands::SetRowChecked(int row, bool checked)
{
    m_view.Model().SetChecked(row, checked);
}

void CListViewCommands::OnSelectionChanged(int row)
{
    const int id = row >= 0 && row < RowCount() ? m_view.GetRowId(row) : 0;
    emit PropertiesChanged(
        ShowSelectionProperties(m_state, m_view.Kind(), row, RowCount(), id, *m_source, m_doc));
}

bool CListViewCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        m_state.m_bListFocus = event->type() == QEvent::FocusIn;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<ListKey> listKey =
            CListCommands::KeyOf(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
        m_state.m_bListFocus = true; // the list has the key, so it has the focus
        if (listKey && m_commands->OnAccelerator(*listKey, key->modifiers().testFlag(Qt::ControlModifier)))
            return true;
        if (listKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_commands->OnKeypadKey(*listKey))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lists
