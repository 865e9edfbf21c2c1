// The register window's status bar, whose panes can hold controls, and the
// two controls it places in them.
#pragma once

#include "gui/StatusBar.h"

#include <QLabel>
#include <QProgressBar>

#include <cstdint>

namespace sevrin {

class CExtStatusControlBar : public NewGui_StatusBar {
    Q_OBJECT
public:
    // A pane's settings as the bar saves and restores them.
    struct _STATUSBAR_PANE_ {
        uint32_t id = 0;
        int width = -1;
        uint32_t style = 0;
        QString text;
    };
    static constexpr uint32_t kSeparator = 0;

    explicit CExtStatusControlBar(QWidget* parent = nullptr);
    ~CExtStatusControlBar() override;

    // New panes; a separator in the first place stretches and has no
    // borders, any other separator is a quarter of the screen wide.
    void SetIndicators(const std::vector<uint32_t>& ids);
    // Inserts a pane at the index; the new pane gets the string-table text
    // of its id and that text's width. false for an index outside 0..count
    // or an id already on the bar.
    bool InsertPane(uint32_t id, int index);
    // false when no pane has the id or it is the bar's only pane.
    using NewGui_StatusBar::DeletePane;
    void SetPaneWidth(int index, int width);
    using NewGui_StatusBar::AttachPaneControl;
    bool GetPaneRecord(int index, _STATUSBAR_PANE_& pane) const;
    bool SetPaneRecord(int index, const _STATUSBAR_PANE_& pane);
    using NewGui_StatusBar::EnablePaneControls;
    void RepositionControls() { LayoutPaneControls(); }
    // The text of the pane with the id ("" when there is none).
    QString PaneText(uint32_t id) const { return GetPaneText(CommandToIndex(id)); }
    QRect PaneRect(uint32_t id) const { return GetItemRect(CommandToIndex(id)); }

private:
    void GiveDefaults(int index);
};

// The control of a progress pane.
class CExtStatusBarProgressCtrl : public QProgressBar {
    Q_OBJECT
public:
    explicit CExtStatusBarProgressCtrl(QWidget* parent = nullptr);
};

// The control of an icon pane: a double click shows the register's header.
class CExtStaticCtrl : public QLabel {
    Q_OBJECT
public:
    explicit CExtStaticCtrl(QWidget* parent = nullptr);
    ~CExtStaticCtrl() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace sevrin
