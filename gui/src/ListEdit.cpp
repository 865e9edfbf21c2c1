#include "gui/SortedListCtrl.h"

#include <QKeyEvent>

NewGui_ListEdit::NewGui_ListEdit(CSortedListCtrl* list, int row, int column, const QString& text)
    : QLineEdit(list->viewport()), m_list(list), m_row(row), m_column(column), m_initial(text)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("listEdit"));
    setProperty("ctrlId", CSortedListCtrl::kEditId);
    setFont(list->font());
    setText(text);
    connect(this, &QLineEdit::textEdited, this, &NewGui_ListEdit::Grow);
}

bool NewGui_ListEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Neither accelerators nor the dialog's buttons take these keys.
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Delete:
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
            event->accept();
            return true;
        default:
            if (key->modifiers() & Qt::ControlModifier) {
                event->accept();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void NewGui_ListEdit::keyPressEvent(QKeyEvent* event)
{
    if (!m_list) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int rows = m_list->Model()->rowCount();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_list->EndEdit(this, false);
        if (m_row + 1 < rows)
            m_list->OnEditKey(m_row + 1, m_column, 1);
        else
            m_list->setFocus();
        return;
    case Qt::Key_Escape:
        m_cancelled = true;
        m_list->setFocus();
        return;
    case Qt::Key_Up:
        if (m_row <= 0)
            m_list->setFocus();
        else
            m_list->OnEditKey(m_row - 1, m_column, -1);
        return;
    case Qt::Key_Down:
        if (m_row + 1 < rows)
            m_list->OnEditKey(m_row + 1, m_column, 1);
        else
            m_list->setFocus();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return;  // moves on release
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void NewGui_ListEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_list || event->isAutoRepeat()) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    const int rows = m_list->Model()->rowCount();
    const int page = m_list->GetCountPerPage();
    if (event->key() == Qt::Key_PageUp) {
        const int target = m_row - page;
        if (target <= 0)
            m_list->OnEditKey(0, m_column, 1);
        else
            m_list->OnEditKey(target, m_column, -1);
        return;
    }
    if (event->key() == Qt::Key_PageDown) {
        const int target = m_row + page;
        if (target < rows)
            m_list->OnEditKey(target, m_column, 1);
        else
            m_list->OnEditKey(rows - 1, m_column, -1);
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void NewGui_ListEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Finish();
}

void NewGui_ListEdit::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_list)
        m_list->EndEdit(this, m_cancelled);
    hide();
    deleteLater();
}

void NewGui_ListEdit::Grow()
{
    if (!m_list)
        return;
    const int wanted = fontMetrics().horizontalAdvance(text()) + 5;
    if (wanted <= width())
        return;
    const int limit = m_list->viewport()->width() - x();
    resize(std::min(wanted, limit), height());
}
