// The dialogs of the extended search: one criteria element (a column name
// and a value, or a predefined criterion of the list kind) and the name of
// a new search profile.
#pragma once

#include "lists/ListKinds.h"

#include "gui/RovDialog.h"

#include <QStringList>

#include <memory>

namespace Ui {
class DlgProfileElem;
class DlgProfileName;
}

namespace lists {

class CDlgProfileElem : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgProfileElem, 1, 0)

    // keyNames: the list's column names; name and value: the element to
    // edit (both empty for a new one).
    CDlgProfileElem(ListKind kind, QStringList keyNames, QString name, QString value, QWidget* parent = nullptr);
    ~CDlgProfileElem() override;

    const QString& Name() const { return m_name; }
    const QString& Value() const { return m_value; }

protected:
    void FillDialog() override;

private:
    void OnModeChanged();
    void OnOK();
    void Refuse(uint32_t message, QWidget* focus);

    std::unique_ptr<Ui::DlgProfileElem> m_ui;
    ListKind m_kind;
    QStringList m_keyNames;
    QString m_name, m_value;
};

class CDlgProfileName : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgProfileName, 1, 0)

    explicit CDlgProfileName(QWidget* parent = nullptr);
    ~CDlgProfileName() override;

    const QString& Name() const { return m_name; }

protected:
    void FillDialog() override {}

private:
    void OnOK();

    std::unique_ptr<Ui::DlgProfileName> m_ui;
    QString m_name;
};

} // namespace lists
