// The property sheet of an operator account or a group: each page edits one
// relation of the object on the server (attributes, groups, privileges,
// subscriber profiles, certificate and token policies, the place in the
// subscriber tree) by one remote call per button, at once; the sheet's OK
// and Cancel commit nothing. A read-only page changes nothing and calls
// nothing that changes.
#pragma once

#include "gui/RovPropertyPage.h"

#include <QString>

#include <memory>
#include <vector>

namespace Ui {
class DlgModAccountAttr;
class DlgModAccountGroup;
class DlgModAccountPriv;
class DlgModAccountCliProf;
class DlgModAccountPki;
class DlgModAccountParent;
}

class QListWidget;
class QPushButton;
class QTreeWidgetItem;

namespace administration {

enum class AccountPage { Attributes, Groups, ClientProfiles, Privileges, CertPolicies, TokenPolicies, Location };

// The pages of the sheet, in tab order, for an account of the type (group:
// a group of any type).
std::vector<AccountPage> AccountSheetPages(int accountType, bool editable);
std::vector<AccountPage> GroupSheetPages();

class CDlgModAccountAttr : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModAccountAttr, 1, 0)
    CDlgModAccountAttr(CRovDoc* doc, int accountId, bool editable);
    ~CDlgModAccountAttr() override;

protected:
    void FillPage() override;

private:
    void UpdateAdd();
    void OnAdd();
    void OnRemove();
    void AddRow(int id, const QString& type, const QString& value);

    std::unique_ptr<Ui::DlgModAccountAttr> m_ui;
    int m_accountId;
    // The attribute id of each row.
    std::vector<int> m_attrIds;
};

class CDlgModAccountGroup : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModAccountGroup, 1, 0)
    CDlgModAccountGroup(CRovDoc* doc, int accountId, bool editable);
    ~CDlgModAccountGroup() override;

protected:
    void FillPage() override;

private:
    void OnAdd();
    void OnRemove();

    std::unique_ptr<Ui::DlgModAccountGroup> m_ui;
    int m_accountId;
};

class CDlgModAccountPriv : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModAccountPriv, 1, 0)
    // type: the account's or group's type, which chooses the privilege dictionary.
    CDlgModAccountPriv(CRovDoc* doc, int accountId, bool editable, int type);
    ~CDlgModAccountPriv() override;

protected:
    void FillPage() override;

private:
    void Reload();
    bool Grant(int code, const QString& text);
    bool RemoveRow(int row);
    void OnAdd();
    void OnRemove();
    void OnAddAll();
    void OnRemoveAll();

    std::unique_ptr<Ui::DlgModAccountPriv> m_ui;
    int m_accountId;
    int m_type;
};

// Two lists, available and granted, and the buttons that move entries
// between them; each move is one grant or revoke.
class CGrantListsPage : public CRovPropertyPage {
    Q_OBJECT
public:
    struct Lists {
        QListWidget* available;
        QListWidget* granted;
        QPushButton *add, *remove, *refresh, *addAll, *removeAll;
    };

protected:
    CGrantListsPage(CRovDoc* doc, int accountId, bool editable, const QString& title);
    void Connect(const Lists& lists);
    // Both lists anew; false when a call failed.
    virtual bool FillLists() = 0;
    virtual int Grant(int id) = 0;
    virtual int Revoke(int id) = 0;
    virtual uint32_t GrantFailed() const = 0;
    virtual uint32_t RevokeFailed() const = 0;
    void OpenPage();
    bool Move(QListWidget* from, QListWidget* to, int row, bool grant);
    void MoveAll(bool grant);
    void ClearSelection();

    int m_accountId;
    Lists m_lists{};
};

class CDlgModAccountCliProf : public CGrantListsPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModAccountCliProf, 1, 0)
    CDlgModAccountCliProf(CRovDoc* doc, int accountId, bool editable);
    ~CDlgModAccountCliProf() override;

protected:
    void FillPage() override;
    bool FillLists() override;
    int Grant(int id) override;
    int Revoke(int id) override;
    uint32_t GrantFailed() const override;
    uint32_t RevokeFailed() const override;

private:
    std::unique_ptr<Ui::DlgModAccountCliProf> m_ui;
};

class CDlgModAccountPki : public CGrantListsPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModAccountPki, 1, 0)
    static constexpr int kCertPolicies = 1;
    static constexpr int kTokenPolicies = 2;
    CDlgModAccountPki(CRovDoc* doc, int accountId, bool editable, int kind);
    ~CDlgModAccountPki() override;

protected:
    void FillPage() override;
    bool FillLists() override;
    int Grant(int id) override;
    int Revoke(int id) override;
    uint32_t GrantFailed() const override;
    uint32_t RevokeFailed() const override;

private:
    std::unique_ptr<Ui::DlgModAccountPki> m_ui;
    int m_kind;
};

// The subscriber tree, filled a level at a time as its nodes open.
class CDlgModAccountParent : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModAccountParent, 1, 0)
    CDlgModAccountParent(CRovDoc* doc, int accountId, bool editable);
    ~CDlgModAccountParent() override;

protected:
    void FillPage() override;

private:
    void ShowBinding();
    void BuildTree();
    void OnExpanded(QTreeWidgetItem* item);
    void OnSet();
    QString ClientName(int id, bool* loaded);

    std::unique_ptr<Ui::DlgModAccountParent> m_ui;
    int m_accountId;
    int m_nodeId = 0;
};

// The sheets of the list commands: the account (editable or read-only) of
// the type, and the group of the type. The result of DoModal.
int RunAccountSheet(CRovDoc& doc, QWidget* parent, int accountId, int accountType, bool editable);
int RunGroupSheet(CRovDoc& doc, QWidget* parent, int groupId, int groupType, bool editable);

} // namespace administration
