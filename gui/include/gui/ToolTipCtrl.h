// The tooltip control of a dialog or page: controls are registered with a
// text, or with a string-table number (by custom the control's identifier).
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

class NewGui_ToolTipCtrl {
public:
    void Create(QWidget* parent) { m_parent = parent; }
    bool IsCreated() const { return m_parent != nullptr; }
    // The tooltip of the control; an empty text removes it.
    void AddTool(QWidget* control, const QString& text);
    // The string-table text of the number; false when the table has none.
    bool AddTool(QWidget* control, uint32_t textId);
    // Every control under the parent with an identifier that is also a
    // string-table number gets that text; returns how many did.
    int AddToolsById();

private:
    QWidget* m_parent = nullptr;
};
