// The base of the right-pane forms of a session window: fills itself once
// on its first initial update, may refuse to be replaced while busy, and
// carries the list kind it was shown for.
#pragma once

#include "core/VersionObj.h"
#include "gui/ToolTipCtrl.h"
#include "shell/RightPaneView.h"

#include <QWidget>

namespace shell {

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

protected:
    // True when the form has what it fills itself from.
    virtual bool HasDocument() const = 0;
    virtual void FillForm() = 0;
    void SetBusy(bool busy) { m_busy = busy; }
    NewGui_ToolTipCtrl& GetToolTip() { return m_toolTip; }

private:
    NewGui_ToolTipCtrl m_toolTip;
    bool m_busy = false;
    bool m_initialized = false;
    int m_listKind = 0;
    int m_contextMenu = -1;
    QString m_viewName;
};

}  // namespace shell
