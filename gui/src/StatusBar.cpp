/*
 * Provides a status bar divided into panes, each drawn by a label, plus two progress bars: one
 * that sits inside a pane and one that animates on a timer. Panes are addressed by position, but
 * attached controls remember the pane id, so they find their pane again after an insert or delete
 * rebuilds the labels. Style and width changes pass through ApplyPane, and LayoutPaneControls then
 * places the controls over the label geometry. The pane progress bar borrows its pane's text while
 * it runs and puts text back in Clear.
 */
#include "gui/StatusBar.h"

#include "core/ResString.h"

#include <QStyle>
#include <QTimerEvent>

#include <algorithm>

namespace {
constexpr uint32_t kIdleMessage = 57345;

int Edge(const QWidget* w)
{
    // At least 1, so that insets and padding built on it never vanish in a style that reports no
    // frame.
    return std::max(1, w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w));
}
}  // namespace

NewGui_StatusBar::NewGui_StatusBar(QWidget* parent) : QStatusBar(parent) {}

NewGui_StatusBar::~NewGui_StatusBar()
{
    for (PaneControl& control : m_controls) {
        if (!control.window)
            continue;
        control.window->hide();
        if (control.autoDestroy)
            delete control.window.data();
    }
}

// The pane must be an element of m_panes, not a copy, because its position is worked out from its
// address below.
void NewGui_StatusBar::ApplyPane(Pane& pane)
{
    pane.label->setEnabled(!(pane.style & SBPS_DISABLED));
    pane.label->setFrameShape(pane.style & SBPS_NOBORDERS ? QFrame::NoFrame : QFrame::StyledPanel);
    // A fixed width applies only to a non-negative width without SBPS_STRETCH. A width of 100 with
    // an edge of 1 gives a label of 103 pixels.
    if (pane.width >= 0 && !(pane.style & SBPS_STRETCH))
        pane.label->setFixedWidth(pane.width + 3 * Edge(this));
    else
        pane.label->setMinimumWidth(0);
    // setFixedWidth sets both limits, so a pane that becomes flexible needs its maximum lifted as
    // well as its minimum cleared.
    if (pane.width < 0 || pane.style & SBPS_STRETCH)
        pane.label->setMaximumWidth(QWIDGETSIZE_MAX);
    // A stretching pane takes the bar's free width.
    const int stretch = pane.style & SBPS_STRETCH ? 1 : 0;
    if (stretch != pane.stretch) {
        pane.stretch = stretch;
        // The stretch factor is given when a widget is inserted, so changing it means taking the
        // label out and putting it back at the same position. removeWidget hides the label, hence
        // the show() afterwards.
        removeWidget(pane.label);
        insertPermanentWidget(static_cast<int>(&pane - m_panes.data()), pane.label, stretch);
        pane.label->show();
    }
}

void NewGui_StatusBar::SetIndicators(const std::vector<uint32_t>& ids)
{
    for (Pane& pane : m_panes) {
        removeWidget(pane.label);
        delete pane.label;
    }
    m_panes.clear();
    for (uint32_t id : ids) {
        // A width of -1 means no fixed width. The attached controls in m_controls are not touched
        // here.
        Pane pane{id, 0, -1, new QLabel(this)};
        addPermanentWidget(pane.label, 0);
        pane.label->show();
        m_panes.push_back(pane);
    }
}

int NewGui_StatusBar::CommandToIndex(uint32_t id) const
{
    auto it = std::find_if(m_panes.begin(), m_panes.end(), [id](const Pane& p) { return p.id == id; });
    return it == m_panes.end() ? -1 : static_cast<int>(it - m_panes.begin());
}

QRect NewGui_StatusBar::GetItemRect(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].label->geometry() : QRect();
}

QString NewGui_StatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].label->text() : QString();
}

bool NewGui_StatusBar::SetPaneText(int index, const QString& text)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_panes[index].label->setText(text);
    // Paints at once instead of waiting for the event loop, so the text shows even while the
    // caller is busy with long work.
    m_panes[index].label->repaint();
    return true;
}

bool NewGui_StatusBar::ReadPane(int index, NG_STATUSBAR_PANE& pane) const
{
    if (index < 0 || index >= GetCount())
        return false;
    const Pane& p = m_panes[index];
    pane.id = p.id;
    pane.style = p.style;
    pane.width = p.width;
    pane.text = p.label->text();
    return true;
}

bool NewGui_StatusBar::WritePane(int index, const NG_STATUSBAR_PANE& pane)
{
    if (index < 0 || index >= GetCount())
        return false;
    SetPaneInfo(index, pane.id, pane.style, pane.width);
    SetPaneText(index, pane.text);
    return true;
}

void NewGui_StatusBar::SetPaneInfo(int index, uint32_t id, uint32_t style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = m_panes[index];
    pane.id = id;
    pane.style = style;
    pane.width = width;
    ApplyPane(pane);
    // Runs after the new id is stored, because controls are matched by the pane's current id.
    EnablePaneControls(index, !(style & SBPS_DISABLED));
}

void NewGui_StatusBar::SetPaneStyle(int index, uint32_t style)
{
    if (index < 0 || index >= GetCount())
        return;
    m_panes[index].style = style;
    ApplyPane(m_panes[index]);
    EnablePaneControls(index, !(style & SBPS_DISABLED));
}

// Recreates all labels and then restores their saved state, so label pointers and geometry
// obtained earlier are no longer valid. The pane at skipIndex keeps the defaults from
// SetIndicators; -1 restores every pane.
void NewGui_StatusBar::Rebuild(const std::vector<NG_STATUSBAR_PANE>& panes, int skipIndex)
{
    std::vector<uint32_t> ids;
    for (const NG_STATUSBAR_PANE& p : panes)
        ids.push_back(p.id);
    SetIndicators(ids);
    for (int i = 0; i < static_cast<int>(panes.size()); ++i) {
        if (i != skipIndex)
            WritePane(i, panes[i]);
    }
}

bool NewGui_StatusBar::InsertPane(uint32_t id, int position)
{
    // Ids must be unique for lookups by id to work, so a duplicate is refused. A position equal to
    // the count is allowed and appends.
    if (position < 0 || position > GetCount() || CommandToIndex(id) >= 0)
        return false;
    std::vector<NG_STATUSBAR_PANE> panes;
    for (int i = 0; i < GetCount(); ++i) {
        NG_STATUSBAR_PANE p;
        ReadPane(i, p);
        panes.push_back(p);
    }
    NG_STATUSBAR_PANE added;
    added.id = id;
    added.style = 0;
    panes.insert(panes.begin() + position, added);
    Rebuild(panes, position);
    LayoutPaneControls();
    return true;
}

bool NewGui_StatusBar::DeletePane(uint32_t id)
{
    // The last remaining pane cannot be deleted.
    if (CommandToIndex(id) < 0 || GetCount() <= 1)
        return false;
    std::vector<NG_STATUSBAR_PANE> panes;
    for (int i = 0; i < GetCount(); ++i) {
        NG_STATUSBAR_PANE p;
        ReadPane(i, p);
        if (p.id != id)
            panes.push_back(p);
    }
    Rebuild(panes, -1);
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [id](const PaneControl& c) { return c.id == id; });
    if (it != m_controls.end()) {
        if (it->window) {
            it->window->hide();
            if (it->autoDestroy)
                delete it->window.data();
        }
        m_controls.erase(it);
    }
    LayoutPaneControls();
    return true;
}

bool NewGui_StatusBar::AttachPaneControl(QWidget* control, uint32_t id, bool autoDestroy)
{
    if (CommandToIndex(id) < 0)
        return false;
    // The control must not be null. setParent also hides it, and LayoutPaneControls shows it again
    // once it has its place.
    control->setParent(this);
    m_controls.push_back({control, id, autoDestroy});
    LayoutPaneControls();
    return true;
}

bool NewGui_StatusBar::ChangePaneWidth(int index, int width)
{
    NG_STATUSBAR_PANE pane;
    if (!ReadPane(index, pane))
        return false;
    pane.width = width;
    return WritePane(index, pane);
}

void NewGui_StatusBar::EnablePaneControls(int index, bool enable)
{
    if (index < 0 || index >= GetCount())
        return;
    for (PaneControl& control : m_controls) {
        if (control.id == m_panes[index].id && control.window)
            control.window->setEnabled(enable);
    }
}

// The index must be valid, since m_panes is read without a check; LayoutPaneControls tests it
// before calling.
QRect NewGui_StatusBar::PaneControlRect(int index) const
{
    QRect r = GetItemRect(index);
    const int edge = Edge(this);
    const Pane& pane = m_panes[index];
    if (index == GetCount() - 1) {
        if (pane.style & SBPS_STRETCH) {
            // A stretching last pane runs to the bar's right end, less room for the size grip:
            // with right at 799, an icon size of 16 and an edge of 1, it ends at 782.
            int right = rect().right();
            if (isSizeGripEnabled())
                right -= style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + edge;
            r.setRight(right);
        } else if (pane.width >= 0) {
            r.setWidth(pane.width + 3 * edge);
        }
    }
    if (pane.style & SBPS_NOBORDERS)
        return r.adjusted(edge, 1, -edge, -1);
    return r.adjusted(edge, edge, -edge, -edge);
}

void NewGui_StatusBar::LayoutPaneControls()
{
    if (layout())
        layout()->activate();
    for (PaneControl& control : m_controls) {
        const int index = CommandToIndex(control.id);
        if (!control.window || index < 0)
            continue;
        control.window->setGeometry(PaneControlRect(index));
        control.window->show();
        control.window->raise();
    }
}

void NewGui_StatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    LayoutPaneControls();
}

// ---------------------------------------------------------------------------

NewGui_ProgressBar::NewGui_ProgressBar(const QString& message, int widthShare, int maximum, bool smooth, int pane,
                                       NewGui_StatusBar* statusBar)
    : m_statusBar(statusBar)
{
    Create(message, widthShare, maximum, smooth, pane);
}

NewGui_ProgressBar::~NewGui_ProgressBar()
{
    Clear();
}

bool NewGui_ProgressBar::Create(const QString& message, int widthShare, int maximum, bool /*smooth*/, int pane)
{
    if (!m_statusBar)
        return false;
    setParent(m_statusBar);
    setTextVisible(false);
    setRange(0, maximum);
    setValue(0);
    m_message = message;
    m_share = widthShare;
    m_pane = pane;
    m_savedText = m_statusBar->GetPaneText(pane);
    m_created = true;
    // The bar must be visible before FitToPane, which writes the message only then. The old pane
    // text has to be saved earlier still, or the message would be saved in its place.
    setVisible(true);
    FitToPane();
    return true;
}

void NewGui_ProgressBar::Show()
{
    setVisible(true);
}

void NewGui_ProgressBar::FitToPane()
{
    if (!m_created || !m_statusBar)
        return;
    if (isVisible() && !m_message.isEmpty())
        m_statusBar->SetPaneText(m_pane, m_message);
    // Setting the text can change the label's width, so the layout is brought up to date before
    // the pane rectangle is read.
    if (m_statusBar->layout())
        m_statusBar->layout()->activate();
    const QFontMetrics metrics(m_statusBar->font());
    const int margin = 2 * metrics.horizontalAdvance(QChar(' '));
    QRect r = m_statusBar->GetItemRect(m_pane);
    if (!m_message.isEmpty())
        r.setLeft(r.left() + metrics.horizontalAdvance(m_message) + 2 * margin);
    // The bar takes m_share percent of the space right of the message. With left 76, right 275 and
    // a share of 25, cut is 200 * 75 / 100 = 150, so right becomes 125 and the width 50. The limit
    // below gives width 0, not a negative one, when the message fills the pane.
    const int cut = (r.right() + 1 - r.left()) * (100 - m_share) / 100;
    r.setRight(std::max(r.left() - 1, r.right() - cut));
    const int tenth = r.height() / 10;
    r.adjust(0, tenth, 0, -tenth);
    if (r != m_lastRect) {
        setGeometry(r);
        m_lastRect = r;
    }
}

void NewGui_ProgressBar::Clear()
{
    if (!m_created)
        return;
    hide();
    // Pane 0 goes back to the idle message from the resources, while other panes get the text
    // saved in Create.
    if (m_statusBar)
        m_statusBar->SetPaneText(m_pane, m_pane == 0 ? GetResString(kIdleMessage) : m_savedText);
}

// ---------------------------------------------------------------------------

NewGui_ProgressCtrl::~NewGui_ProgressCtrl()
{
    StopTimer();
}

bool NewGui_ProgressCtrl::StartAnimation(int interval, int step, int lower, int upper, int start)
{
    // The range comes first because QProgressBar ignores a value outside its current range.
    setRange(lower, upper);
    setValue(start);
    m_step = step;
    // Any earlier timer is ended first; otherwise its id would be overwritten and it could no
    // longer be stopped.
    StopTimer();
    m_timer = startTimer(interval);
    return m_timer != 0;
}

void NewGui_ProgressCtrl::StopTimer()
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void NewGui_ProgressCtrl::Tick()
{
    int next = value() + m_step;
    // Stepping past the end wraps to the start, as a progress control does.
    if (next > maximum())
        next = minimum() + (next - maximum() - 1);
    setValue(next);
    // The end action runs on landing exactly on either limit. A step that wraps past the minimum,
    // such as to 4, triggers nothing.
    if (value() != minimum() && value() != maximum())
        return;
    switch (m_endAction) {
    case Stop:
        StopTimer();
        break;
    case Cycle:
        // Jumps to the opposite limit, so reaching 100 in a 0 to 100 range continues from 0.
        setValue(value() == minimum() ? maximum() : minimum());
        break;
    case Hide:
        // The timer keeps running while the bar is hidden; only Stop ends it here.
        hide();
        break;
    case Show:
        show();
        break;
    }
}

void NewGui_ProgressCtrl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        Tick();
    else
        QProgressBar::timerEvent(event);
}
