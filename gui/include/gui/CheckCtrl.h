// Check boxes and group boxes that keep dependent controls in step: a check
// box enables or disables controls by identifier, enables or shows whole
// group boxes, re-applies dependent check boxes and tells a command target
// that it was clicked; a group box passes enabling and showing on to the
// controls that belong to it.
#pragma once

#include "core/VersionObj.h"

#include <QCheckBox>
#include <QGroupBox>

#include <functional>
#include <vector>

namespace gui {
class CCmdTarget;
}

class NewGui_GroupCtrl : public QGroupBox, public CVersionObj {
    Q_OBJECT
public:
    TARNEL_VERSION(NewGui_GroupCtrl, 1, 0)

    explicit NewGui_GroupCtrl(QWidget* parent = nullptr);
    NewGui_GroupCtrl(const QString& title, QWidget* parent = nullptr);

    // With members listed, exactly these belong to the group; without, the
    // sibling controls inside the box's rectangle (and the box's own children).
    void AddControl(QWidget* member) { m_members.push_back(member); }
    void AddExcluded(QWidget* w) { m_excluded.push_back(w); }
    void AddForced(QWidget* w) { m_forced.push_back(w); }
    void SetIncludePartlyCovered(bool on) { m_partly = on; }
    void SetFollowingSiblingsOnly(bool on) { m_followingOnly = on; }

    // Enables or disables the box and its members.
    void SetCheck(bool enable);
    // Shows or hides the box and its members.
    void ShowGroup(bool visible);
    bool IsGroupEnabled() const { return m_enabled; }
    bool IsGroupVisible() const { return m_visible; }

    // The members as the group operations find them now.
    std::vector<QWidget*> Members() const;

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Cover { None, Partly, Fully };
    Cover Covered(const QWidget* w) const;
    bool Listed(const std::vector<QWidget*>& list, const QWidget* w) const;
    void ForMembers(const std::function<void(QWidget*)>& f) const;

    std::vector<QWidget*> m_members, m_excluded, m_forced;
    bool m_partly = false;
    bool m_followingOnly = false;
    bool m_enabled = true;
    bool m_visible = true;
};

class NewGui_CheckCtrl : public QCheckBox, public CVersionObj {
    Q_OBJECT
public:
    TARNEL_VERSION(NewGui_CheckCtrl, 1, 0)

    explicit NewGui_CheckCtrl(QWidget* parent = nullptr);
    NewGui_CheckCtrl(const QString& text, QWidget* parent = nullptr);

    void AddControlId(int id) { m_controlIds.push_back(id); }
    // show: the group is shown and hidden; otherwise enabled and disabled.
    void AddControl(NewGui_GroupCtrl* group, bool show);
    void AddChildCheck(NewGui_CheckCtrl* check) { m_childChecks.push_back(check); }
    // Controls whose change handlers run when this box turns its dependents on.
    void AddNotifyId(int id) { m_notifyIds.push_back(id); }
    void SetInverted(bool on) { m_inverted = on; }
    void SetEnableOnly(bool on) { m_enableOnly = on; }
    void SetNotifyTarget(gui::CCmdTarget* target) { m_notifyTarget = target; }

    // Applies the state to the dependents, then checks the box (0, 1 or 2).
    void SetCheck(int state);
    // Enables or disables the box together with its dependents.
    void SetCheckLinked(bool enable);
    // The click handler; a dialog calls it to apply the current state.
    void OnClicked();
    // A missing control identifier throws RovGUIException.
    void ApplyState(bool state);

private:
    QWidget* FindControl(int id) const;

    std::vector<int> m_controlIds;
    std::vector<NewGui_GroupCtrl*> m_shownGroups;
    std::vector<NewGui_GroupCtrl*> m_enabledGroups;
    std::vector<NewGui_CheckCtrl*> m_childChecks;
    std::vector<int> m_notifyIds;
    bool m_inverted = false;
    bool m_enabled = true;
    bool m_enableOnly = false;
    gui::CCmdTarget* m_notifyTarget = nullptr;
    bool m_notifying = false;
};
