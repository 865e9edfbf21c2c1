// Groups of operator accounts: a new group in the operator's space, and the
// confirmations of an operation of wide effect (deleting a group, publishing
// all certificates of a policy) by retyping a random 8-digit code.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgNewGroup;
class DlgDeleteGroup;
class DlgAckOper;
}

class QLabel;
class QLineEdit;

namespace administration {

class CDlgNewGroup : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewGroup, 1, 0)
    CDlgNewGroup(CRovDoc* doc, QWidget* parent);
    ~CDlgNewGroup() override;

protected:
    void FillDialog() override;

private:
    void OnCheckName();
    void OnCreate();

    std::unique_ptr<Ui::DlgNewGroup> m_ui;
};

// The code shown, the one typed, and OK only when both are the same.
class CDlgCode : public CRovDialog {
    Q_OBJECT
public:
    const QString& GetCode() const { return m_code; }

protected:
    CDlgCode(CRovDoc* doc, QWidget* parent, const QString& className);
    void Setup(QLabel* code, QLineEdit* typed, int codeId, int instructionId, std::initializer_list<int> valueIds);
    // The messages of a missing and of a wrong code.
    void SetMessages(uint32_t missing, uint32_t wrong)
    {
        m_missingText = missing;
        m_wrongText = wrong;
    }
    bool IsRedLabel(int id) override { return id == m_codeId; }
    bool IsGreenLabel(int id) override { return id == m_instructionId; }
    bool IsBlueLabel(int id) override { return std::find(m_valueIds.begin(), m_valueIds.end(), id) != m_valueIds.end(); }
    void MakeCode();
    // Checks of the dialog's other input, before the code's; false keeps the dialog open.
    virtual bool CheckInput() { return true; }
    // The code was right: the dialog's results are set before it closes.
    virtual void Confirmed() {}

private:
    void OnOK();

    QString m_code;
    QLabel* m_codeLabel = nullptr;
    QLineEdit* m_typed = nullptr;
    int m_codeId = 0, m_instructionId = 0;
    std::vector<int> m_valueIds;
    uint32_t m_missingText, m_wrongText;
};

class CDlgDeleteGroup : public CDlgCode {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgDeleteGroup, 1, 0)
    CDlgDeleteGroup(int groupId, CRovDoc* doc, QWidget* parent);
    ~CDlgDeleteGroup() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgDeleteGroup> m_ui;
    int m_groupId;
};

class CDlgAckOper : public CDlgCode {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgAckOper, 1, 0)
    CDlgAckOper(int objectId, const QString& name, const QString& operation, CRovDoc* doc, QWidget* parent);
    ~CDlgAckOper() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgAckOper> m_ui;
    int m_objectId;
    QString m_name, m_operation;
};

} // namespace administration
