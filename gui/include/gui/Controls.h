// Control identifiers. Every control of a form keeps the identifier its
// dialog was designed with in the dynamic property "ctrlId"; label colours,
// tooltips, enabling and stored values key on it.
#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>

#include <optional>

namespace gui {

inline constexpr char kCtrlId[] = "ctrlId";

// The control's identifier, or -1 when it has none.
int CtrlId(const QObject* control);
void SetCtrlId(QObject* control, int id);

// The control with the identifier among parent's descendants (the first in
// creation order), or null.
template <class T = QWidget>
T* ctrl(const QObject* parent, int id)
{
    for (T* child : parent->findChildren<T*>()) {
        if (CtrlId(child) == id)
            return child;
    }
    return nullptr;
}

// Colour hooks of a dialog or page, asked in this order before and after
// the ranges (see ApplyLabelColors).
class ILabelColors {
public:
    virtual ~ILabelColors() = default;
    virtual bool GetCustomColor(int /*id*/, QColor& /*colour*/) { return false; }
    virtual bool IsRedLabel(int /*id*/) { return false; }
    virtual bool IsGreenLabel(int /*id*/) { return false; }
    virtual bool IsBlueLabel(int /*id*/) { return false; }
    virtual bool GetLabelColor(int /*id*/, QColor& /*colour*/) { return false; }
};

// The text colour of the control, first match wins: custom hook; 9100-9355
// or the red hook dark red; 9400-9655 or the green hook green; 9700-9855 or
// the blue hook blue; the free hook. Nothing keeps the default colour.
std::optional<QColor> LabelColor(ILabelColors& hooks, int id);
// Sets the text colour of every control under window that has an identifier.
void ApplyLabelColors(QWidget* window, ILabelColors& hooks);

}  // namespace gui
