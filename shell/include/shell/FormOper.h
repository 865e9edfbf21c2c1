// The operator's task forms: request registration and mass operations
// (each for an operator and for an operator of a registration point) and the
// information page. Their buttons ask the session document for a wizard kind.
#pragma once

#include "shell/RovFormRight.h"

#include <QMenu>

#include <memory>
#include <span>

class CRovDoc;

namespace shell {

// A button or menu command of a task form: the wizard kind it asks for
// (0: none) and the privilege that enables it (0: none asked).
struct OperCommand {
    int id;
    int kind;
    int privilege;
};

// An item of a form's context menu; without a command in the form it stays disabled.
struct OperMenuItem {
    int id;
    const char* text;
};

// The common part: the session, the commands and the context menu.
class COperTaskForm : public CRovFormRight {
    Q_OBJECT
public:
    COperTaskForm(CRovDoc* doc, std::span<const OperCommand> commands, QWidget* parent);
    ~COperTaskForm() override;

    // A button or menu command: throws the user-interface abort without a
    // session, otherwise asks the session for the command's kind.
    void OnCommand(int id);
    // The form's context menu (null when it has none), items enabled by
    // whether the form handles them.
    QMenu* ContextMenu();

protected:
    bool HasDocument() const override { return m_doc != nullptr; }
    // Tooltips and the commands' buttons connected; call from the subclass constructor after setupUi.
    void ConnectButtons();
    void SetMenuItems(std::span<const OperMenuItem> items) { m_menuItems = items; }
    CRovDoc* Doc() const { return m_doc; }
    const OperCommand* Find(int id) const;

private:
    CRovDoc* m_doc;
    std::span<const OperCommand> m_commands;
    std::span<const OperMenuItem> m_menuItems;
    std::unique_ptr<QMenu> m_menu;
};

#define TARNEL_OPER_FORM(Name, View)                                          \
    class Name : public COperTaskForm {                                       \
    public:                                                                   \
        TARNEL_VERSION(Name, 1, 0)                                            \
        explicit Name(CRovDoc* doc, QWidget* parent = nullptr);               \
        ~Name() override;                                                     \
        ViewClass GetViewClass() const override { return ViewClass::View; }   \
                                                                              \
    protected:                                                                \
        void FillForm() override;                                             \
    }

// Buttons enabled by the operator's privileges.
TARNEL_OPER_FORM(CFormOperApplication, FormOperApplication);
TARNEL_OPER_FORM(CFormRaOperApplication, FormRaOperApplication);
// Buttons disabled; the operations are reached through the context menu.
TARNEL_OPER_FORM(CFormOperBatch, FormOperBatch);
// Buttons shown by the registration point's flags.
TARNEL_OPER_FORM(CFormRaOperBatch, FormRaOperBatch);
// An empty page.
TARNEL_OPER_FORM(CFormOperInformation, FormOperInformation);

#undef TARNEL_OPER_FORM

}  // namespace shell
