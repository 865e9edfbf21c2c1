// The base of the right-pane forms of a session window: fills itself once
// on its first initial update, may refuse to be replaced while busy,
// carries the list kind it was shown for, and lends its context menu to the
// main window's item "Menu kontekstowe prawego widoku".
#pragma once

#include "core/VersionObj.h"
#include "gui/Commands.h"
#include "gui/ToolTipCtrl.h"
#include "shell/RightPaneView.h"

#include <QWidget>

class QMenu;

namespace shell {

class CMainFrame;

class CRovFormRight : public QWidget, public CVersionObj, public IRightPaneView {
    Q_OBJECT
public:
    explicit CRovFormRight(QWidget* parent = nullptr);

    void SetListKind(int kind) override { m_listKind = kind; }
    int GetListKind() const { return m_listKind; }
    void SetContextMenu(int id) { m_contextMenu = id; }
    int GetContextMenu() const { return m_contextMenu; }
    bool IsInitialized() const { return m_initialized; }
    void SetViewName(const QString& name) { m_viewName = name; }
    const QString& GetViewName() const { return m_viewName; }

    // The first call fills the form; later calls do nothing. Throws the
    // user-interface abort when the form has no session.
    void OnInitialUpdate() override;
    // True when not busy, or when the user cancels the running operation.
    bool CanClose() override;
    gui::CCmdTarget* CommandTarget() override { return &m_commands; }
    // The form's context menu with its items brought up to date; null when
    // the form has none or it cannot be made.
    virtual QMenu* ContextMenu() { return nullptr; }
    // Update of the right view item: the form's context menu becomes the
    // item's menu; a form without one gives the plain item back.
    void OnUpdateContextMenu(gui::CCmdUI& ui);

protected:
    // True when the form has what it fills itself from.
    virtual bool HasDocument() const = 0;
    virtual void FillForm() = 0;
    void SetBusy(bool busy) { m_busy = busy; }
    NewGui_ToolTipCtrl& GetToolTip() { return m_toolTip; }

private:
    // The main window the form is shown in, null outside one.
    CMainFrame* MainFrame() const;

    gui::CCmdTarget m_commands;
    NewGui_ToolTipCtrl m_toolTip;
    bool m_busy = false;
    bool m_initialized = false;
    int m_listKind = 0;
    int m_contextMenu = -1;
    QString m_viewName;
};

}  // namespace shell
