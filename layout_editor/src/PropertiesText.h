// Texts of the properties pane's translation context (the class name, without the namespace).
#pragma once

#include <QCoreApplication>
#include <QString>

namespace layout_editor {

inline QString PropertiesTr(const char* text)
{
    return QCoreApplication::translate("CPropertiesWnd", text);
}

} // namespace layout_editor
