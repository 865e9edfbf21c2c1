/*
 * A status bar whose panes can be added at run time, and the controls that sit in them.
 * SetIndicators and InsertPane pass new panes through GiveDefaults, which reads a pane, sets its
 * width and text, and writes it back. GetPaneRecord and SetPaneRecord copy the same four fields,
 * so a caller changes a pane by reading, editing and writing its record.
 */
#include "log_viewer_app/StatusControlBar.h"

#include "log_viewer_app/MainFrame.h"
#include "log_viewer_core/messages.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace sevrin {

CExtStatusControlBar::CExtStatusControlBar(QWidget* parent) : NewGui_StatusBar(parent)
{
    setSizeGripEnabled(false);
}

CExtStatusControlBar::~CExtStatusControlBar() = default;

void CExtStatusControlBar::GiveDefaults(int index)
{
    NG_STATUSBAR_PANE pane;
    ReadPane(index, pane);
    if (pane.id == kSeparator) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        pane.width = screen ? screen->geometry().width() / 4 : 0;
        // A separator set up alone has index 0 and gets the stretch style. It keeps that style
        // when panes are later inserted before it, because InsertPane gives defaults to the new
        // pane alone.
        pane.style = index == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NOBORDERS;
        pane.text.clear();
    } else {
        pane.text = Text(pane.id);
        pane.width = fontMetrics().horizontalAdvance(pane.text);
    }
    WritePane(index, pane);
}

void CExtStatusControlBar::SetIndicators(const std::vector<uint32_t>& ids)
{
    NewGui_StatusBar::SetIndicators(ids);
    for (int i = 0; i < GetCount(); ++i)
        GiveDefaults(i);
}

bool CExtStatusControlBar::InsertPane(uint32_t id, int index)
{
    // Leaving here matters: GiveDefaults would otherwise reset the pane that already stands at
    // index.
    if (!NewGui_StatusBar::InsertPane(id, index))
        return false;
    GiveDefaults(index);
    RepositionControls();
    return true;
}

void CExtStatusControlBar::SetPaneWidth(int index, int width)
{
    ChangePaneWidth(index, width);
}

bool CExtStatusControlBar::GetPaneRecord(int index, _STATUSBAR_PANE_& pane) const
{
    NG_STATUSBAR_PANE p;
    if (!ReadPane(index, p))
        return false;
    pane = {p.id, p.width, p.style, p.text};
    return true;
}

bool CExtStatusControlBar::SetPaneRecord(int index, const _STATUSBAR_PANE_& pane)
{
    NG_STATUSBAR_PANE p;
    p.id = pane.id;
    p.width = pane.width;
    p.style = pane.style;
    p.text = pane.text;
    return WritePane(index, p);
}

CExtStatusBarProgressCtrl::CExtStatusBarProgressCtrl(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

CExtStaticCtrl::CExtStaticCtrl(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

CExtStaticCtrl::~CExtStaticCtrl() = default;

void CExtStaticCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Climbs to the enclosing register window; outside one, the double click gets just QLabel's
    // handling.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CTnChildFrame*>(w)) {
            frame->doc().ShowHeader();
            break;
        }
    }
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace sevrin
