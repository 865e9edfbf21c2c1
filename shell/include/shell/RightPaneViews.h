// The views a session window is given: the shell's forms, the empty view,
// and the seam through which the program adds the list views, which live
// above the shell.
#pragma once

#include "shell/RightPaneView.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CRovDoc;

namespace shell {

class CMainFrame;

// What a new view is made with.
struct ViewContext {
    CRovDoc* doc = nullptr;  // null while the session window is being made
    CMainFrame* frame = nullptr;
    QString reportsFolder;
};

// Makes the view of a class, or null when it makes no view of that class.
using ViewFactory = std::function<std::unique_ptr<QWidget>(ViewClass, const ViewContext&)>;

// The view of entries without a view of their own; it draws nothing. It
// stands in for a class no factory makes, answering as that class.
class EmptyView : public QWidget, public IRightPaneView {
    Q_OBJECT
public:
    explicit EmptyView(ViewClass cls = ViewClass::EmptyView, QWidget* parent = nullptr);
    ViewClass GetViewClass() const override { return m_class; }
    int SwitchListKind(int) override { return 1; }

private:
    ViewClass m_class;
};

// The class's name, as the program log shows it.
const char* ViewClassName(ViewClass cls);

// The shell's forms and the empty view; any other class gets an empty view
// standing in for it.
std::unique_ptr<QWidget> MakeShellView(ViewClass cls, const ViewContext& context);

}  // namespace shell
