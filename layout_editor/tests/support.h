// Helpers of the layout editor's window tests.
#pragma once

#include "layout_editor/LayoutEditView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace editor_test {

// A mouse event on the view's viewport at a device point, with the buttons held.
inline void Mouse(layout_editor::CLayoutEditView* view, QEvent::Type type, QPoint at, Qt::MouseButton button,
                  Qt::MouseButtons held)
{
    QWidget* target = view->viewport();
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses at a card point, moves through to another one and releases there
// (card pixels at 100 % zoom, scrolled to the origin).
inline void Drag(layout_editor::CLayoutEditView* view, QPoint from, QPoint to)
{
    const QPoint margin(card_layout::kLayoutMargin, card_layout::kLayoutMargin);
    const QPoint a = view->LogicalToDevice(from + margin), b = view->LogicalToDevice(to + margin);
    Mouse(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

inline void Click(layout_editor::CLayoutEditView* view, QPoint card, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = view->LogicalToDevice(card + QPoint(card_layout::kLayoutMargin, card_layout::kLayoutMargin));
    Mouse(view, QEvent::MouseButtonPress, at, button, button);
    Mouse(view, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

}  // namespace editor_test
