// The list extension editors: access descriptions, distribution points,
// certificate policies, QC statements and subject directory attributes,
// with the policy and qualifier editors.
#pragma once

#include "editors/ExtDlgCommon.h"
#include "editors/ExtDlgForm.h"
#include "editors/ExtListRows.h"
#include "editors/ExtensionXml.h"
#include "editors/ItemEditors.h"
#include "editors/ItemRecord.h"

#include "gui/SortedListCtrl.h"

namespace Ui {
// The forms are only declared here, yet the templates below reach into m_ui. A source that
// instantiates their constructors, FillDialog or OnOK, or destroys an editor, needs the full form
// class first, which is why the concrete editors define constructors and destructors out of line.
class ExtDlgAIA;
class ExtDlgSIA;
class ExtDlgCDP;
class ExtDlgfCRL;
class ExtDlgCP;
class ExtDlgCPPI;
class ExtDlgCPQU;
class ExtDlgQcStatement;
class ExtDlgSDA;
}  // namespace Ui

namespace editors {

// An editor of one list of items: while it is open the rows own the items;
// OK gathers them back in row order, Cancel leaves the record untouched.
template <class Record, class Item, class Form>
class CExtDlgList : public CExtDlgForm<Record, Form> {
public:
    // items is a pointer to member that picks the vector of the record to edit, such as
    // &Record::accessDescriptions. The virtual hooks are called from lambdas or from FillDialog,
    // not directly here, because the derived overrides are not in place while this constructor
    // runs.
    CExtDlgList(QWidget* parent, const char* className, std::vector<Item> Record::*items)
        : CExtDlgForm<Record, Form>(parent, className), m_items(items)
    {
        this->setSizeGripEnabled(true);
        auto& ui = *this->m_ui;
        m_rows.Attach(this, ui.itemList, {ui.addButton, ui.removeButton, ui.upButton, ui.downButton},
                      [this](const Item& item) { return Texts(item); });
        m_rows.onAdd = [this] {
            Item item = NewItem();
            if (EditItem(item, -1))
                m_rows.Append(std::move(item));
        };
        // The dialog works on a copy, so Cancel leaves the row as it was. The row number is used
        // unchecked, before and again after the dialog, so it must be a valid index and the rows
        // must not change in between.
        m_rows.onEdit = [this](int row) {
            if (!CanEditItems())
                return;
            Item copy = m_rows.Items()[size_t(row)];
            if (EditItem(copy, row)) {
                m_rows.Items()[size_t(row)] = std::move(copy);
                m_rows.Refresh(row);
            }
        };
    }

    void reject() override
    {
        // The list state is saved on Cancel as well as on OK; the rows are not gathered, so their
        // edits stay out of m_data.
        m_rows.List()->SaveState();
        CRovDialog::reject();
    }

protected:
    virtual QStringList Texts(const Item& item) const = 0;
    virtual Item NewItem() const { return Item(); }
    // Runs the item's dialog on item (row -1 for a new one); true on OK.
    virtual bool EditItem(Item& item, int row) = 0;
    virtual QString LayoutKey() const = 0;
    virtual QStringList ColumnTitles() const = 0;
    // Whether the item dialog is there; without it the list offers no Add.
    virtual bool CanEditItems() const { return true; }
    // The message that refuses an empty list; 0 when an empty list is fine.
    virtual uint32_t EmptyListMessage() const { return 0; }

    // Only the Add button follows CanEditItems here. Opening a row makes the same test in onEdit,
    // so without an item dialog existing rows are still listed but cannot be changed.
    void FillDialog() override
    {
        m_rows.SetUp(LayoutKey(), ColumnTitles());
        m_rows.Fill(this->m_data.*m_items);
        this->m_ui->addButton->setEnabled(CanEditItems());
    }
    // The emptiness test looks at the rows because m_data is not up to date until Gather, and a
    // refusal returns with the dialog still open. With no rows and a message of 0 the condition is
    // false, so an empty vector is gathered and accepted. Gather has to precede accept, since the
    // caller builds the fragment and the record from m_data after OK.
    void OnOK() override
    {
        m_rows.List()->SaveState();
        if (m_rows.Items().empty() && EmptyListMessage()
            && Refused(*this, RefusalOf(EmptyListMessage(), this->m_ui->itemList->property("ctrlId").toInt())))
            return;
        m_rows.Gather(this->m_data.*m_items);
        this->accept();
    }
    ExtListRows<Item> m_rows;

private:
    // Names a member, not a particular vector, so it stays right when Load assigns a new record to
    // m_data.
    std::vector<Item> Record::*m_items;
};

// The rows of the twin editors.
QStringList AccessTexts(const vocabulary::CDlgAD_DATA& ad);
bool EditAccess(QWidget* parent, vocabulary::CDlgAD_DATA& ad, int mode);
QStringList AccessTitles();
QStringList PointTexts(const vocabulary::CDlgDP_DATA& dp);
bool EditPoint(QWidget* parent, vocabulary::CDlgDP_DATA& dp);
QStringList PointTitles();

// The access-description twins: mode 0 authorityInfoAccess, 1 subjectInfoAccess.
template <class Record, class Form>
class CExtDlgAccessList : public CExtDlgList<Record, vocabulary::CDlgAD_DATA, Form> {
public:
    // element and layoutKey are kept as bare pointers without a copy, so they must outlive the
    // editor, as string literals do.
    CExtDlgAccessList(QWidget* parent, const char* className, int mode, const char* element, const char* layoutKey,
                      uint32_t emptyMessage)
        : CExtDlgList<Record, vocabulary::CDlgAD_DATA, Form>(parent, className, &Record::accessDescriptions),
          m_mode(mode),
          m_element(element),
          m_layoutKey(layoutKey),
          m_emptyMessage(emptyMessage)
    {
    }
    // Reads m_data and not the rows, so it also serves an editor that was loaded but never shown.
    // The answer does not depend on the number of items; the minimum is enforced in OnOK.
    bool GetXml(QString& xml) override
    {
        xml = AccessInfoXml(m_element, this->m_data.accessDescriptions);
        return true;
    }

protected:
    QStringList Texts(const vocabulary::CDlgAD_DATA& item) const override { return AccessTexts(item); }
    bool EditItem(vocabulary::CDlgAD_DATA& item, int) override { return EditAccess(this, item, m_mode); }
    // Asked afresh on each call and never cached, so the answer follows what is registered at that
    // moment.
    bool CanEditItems() const override { return bool(ItemEditors().accessDescription); }
    QString LayoutKey() const override { return ListKey(m_layoutKey); }
    QStringList ColumnTitles() const override { return AccessTitles(); }
    uint32_t EmptyListMessage() const override { return m_emptyMessage; }

private:
    int m_mode;
    const char* m_element;
    const char* m_layoutKey;
    uint32_t m_emptyMessage;
};

// authorityInfoAccess: at least one access description.
class CExtDlgAIA : public CExtDlgAccessList<vocabulary::CExtDlgAIA_DATA, Ui::ExtDlgAIA> {
public:
    TARNEL_VERSION(CExtDlgAIA, 1, 0)
    explicit CExtDlgAIA(QWidget* parent);
    ~CExtDlgAIA() override;
};

class CExtDlgSIA : public CExtDlgAccessList<vocabulary::CExtDlgSIA_DATA, Ui::ExtDlgSIA> {
public:
    TARNEL_VERSION(CExtDlgSIA, 1, 0)
    explicit CExtDlgSIA(QWidget* parent);
    ~CExtDlgSIA() override;
};

// The distribution-point twins; they share the column layout.
template <class Record, class Form>
class CExtDlgPointList : public CExtDlgList<Record, vocabulary::CDlgDP_DATA, Form> {
public:
    CExtDlgPointList(QWidget* parent, const char* className, const char* element, uint32_t emptyMessage)
        : CExtDlgList<Record, vocabulary::CDlgDP_DATA, Form>(parent, className, &Record::distributionPoints),
          m_element(element),
          m_emptyMessage(emptyMessage)
    {
    }
    bool GetXml(QString& xml) override
    {
        xml = DistributionPointsXml(m_element, this->m_data.distributionPoints);
        return true;
    }

protected:
    QStringList Texts(const vocabulary::CDlgDP_DATA& item) const override { return PointTexts(item); }
    bool EditItem(vocabulary::CDlgDP_DATA& item, int) override { return EditPoint(this, item); }
    bool CanEditItems() const override { return bool(ItemEditors().distributionPoint); }
    // A fixed key for both editors, where the access lists take theirs from the constructor.
    // Changing it would leave layouts saved under the old key unused.
    QString LayoutKey() const override { return ListKey("CRLDistributionPoint"); }
    QStringList ColumnTitles() const override { return PointTitles(); }
    uint32_t EmptyListMessage() const override { return m_emptyMessage; }

private:
    const char* m_element;
    uint32_t m_emptyMessage;
};

class CExtDlgCDP : public CExtDlgPointList<vocabulary::CExtDlgCDP_DATA, Ui::ExtDlgCDP> {
public:
    TARNEL_VERSION(CExtDlgCDP, 1, 0)
    explicit CExtDlgCDP(QWidget* parent);
    ~CExtDlgCDP() override;
};

// freshestCRL: at least one distribution point.
class CExtDlgfCRL : public CExtDlgPointList<vocabulary::CExtDlgfCRL_DATA, Ui::ExtDlgfCRL> {
public:
    TARNEL_VERSION(CExtDlgfCRL, 1, 0)
    explicit CExtDlgfCRL(QWidget* parent);
    ~CExtDlgfCRL() override;
};

// Keeps the base answers of CanEditItems and EmptyListMessage: Add is enabled without any
// registered item editor, and OK accepts a list with no policies.
class CExtDlgCP : public CExtDlgList<vocabulary::CExtDlgCP_DATA, vocabulary::CExtDlgCPPI_DATA, Ui::ExtDlgCP> {
public:
    TARNEL_VERSION(CExtDlgCP, 1, 0)
    explicit CExtDlgCP(QWidget* parent);
    ~CExtDlgCP() override;
    bool GetXml(QString& xml) override;

protected:
    QStringList Texts(const vocabulary::CExtDlgCPPI_DATA& item) const override;
    bool EditItem(vocabulary::CExtDlgCPPI_DATA& item, int row) override;
    QString LayoutKey() const override;
    QStringList ColumnTitles() const override;
};

// One policy: its identifier and its qualifiers.
class CExtDlgCPPI : public CRovDialog, public CItemRecord<vocabulary::CExtDlgCPPI_DATA> {
public:
    TARNEL_VERSION(CExtDlgCPPI, 1, 0)
    explicit CExtDlgCPPI(QWidget* parent);
    ~CExtDlgCPPI() override;
    void reject() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOK();
    std::unique_ptr<Ui::ExtDlgCPPI> m_ui;
    // This dialog is not an extension editor and inherits nothing from CExtDlgList, so it holds
    // the row helper itself. A qualifier changed here reaches the extension's record only after
    // two confirmations: this dialog's OK, which lets the policy list take over its edited copy,
    // and then the OK of that list, which gathers the rows.
    ExtListRows<vocabulary::CExtDlgCPQU_DATA> m_rows;
};

// One qualifier: a CPS pointer or a user notice.
class CExtDlgCPQU : public CRovDialog, public CItemRecord<vocabulary::CExtDlgCPQU_DATA> {
public:
    TARNEL_VERSION(CExtDlgCPQU, 1, 0)
    explicit CExtDlgCPQU(QWidget* parent);
    ~CExtDlgCPQU() override;
    // Depends on the id alone, so the answer is the same for both kinds of qualifier.
    bool IsRedLabel(int id) override { return id == 3405; }

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void ApplyKind();
    void UpdateNumberButtons();
    void EditNumber(int row);
    void MoveNumber(int delta);
    void OnOK();
    std::unique_ptr<Ui::ExtDlgCPQU> m_ui;
};

class CExtDlgQcStatement
    : public CExtDlgList<vocabulary::CExtDlgQcStatement_DATA, vocabulary::CDlgQcS_DATA, Ui::ExtDlgQcStatement> {
public:
    TARNEL_VERSION(CExtDlgQcStatement, 1, 0)
    explicit CExtDlgQcStatement(QWidget* parent);
    ~CExtDlgQcStatement() override;
    bool GetXml(QString& xml) override;

protected:
    QStringList Texts(const vocabulary::CDlgQcS_DATA& item) const override;
    bool EditItem(vocabulary::CDlgQcS_DATA& item, int row) override;
    // Without a registered statement editor Add is disabled and opening a row does nothing.
    bool CanEditItems() const override { return bool(ItemEditors().qcStatement); }
    QString LayoutKey() const override;
    QStringList ColumnTitles() const override;
};

// EmptyListMessage is not overridden, so OK accepts an empty attribute list.
class CExtDlgSDA : public CExtDlgList<vocabulary::CExtDlgSDA_DATA, vocabulary::CDlgSdA_DATA, Ui::ExtDlgSDA> {
public:
    TARNEL_VERSION(CExtDlgSDA, 1, 0)
    explicit CExtDlgSDA(QWidget* parent);
    ~CExtDlgSDA() override;
    bool GetXml(QString& xml) override;

protected:
    QStringList Texts(const vocabulary::CDlgSdA_DATA& item) const override;
    bool EditItem(vocabulary::CDlgSdA_DATA& item, int row) override;
    bool CanEditItems() const override { return bool(ItemEditors().directoryAttribute); }
    QString LayoutKey() const override;
    QStringList ColumnTitles() const override;
};

}  // namespace editors
