// What a session window needs of the view in its right pane.
#pragma once

#include "shell/ViewTables.h"

namespace gui {
class CCmdTarget;
}

namespace shell {

// What the session window needs of a right-pane view.
class IRightPaneView {
public:
    virtual ~IRightPaneView() = default;
    virtual ViewClass GetViewClass() const = 0;
    virtual bool CanClose() { return true; }
    virtual void SaveState() {}
    virtual void SetListKind(int /*kind*/) {}
    // A reused view takes a new kind itself; 1 when it shows it.
    virtual int SwitchListKind(int /*kind*/) { return 0; }
    // Throws the user-interface abort when the view cannot fill itself.
    virtual void OnInitialUpdate() {}
    // The commands the view handles while it is the active view (null: none).
    virtual gui::CCmdTarget* CommandTarget() { return nullptr; }
};

}  // namespace shell
