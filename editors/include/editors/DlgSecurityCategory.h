// The editor of one security category of a clearance (a personal security
// clearance entry): issuer RDNs, validity and the secret office's e-mail.
#pragma once

#include "editors/ElementRecords.h"
#include "editors/RecordList.h"

#include "gui/RovDialog.h"

#include <memory>

class QDateEdit;
class QTimeEdit;

namespace Ui {
class DlgSecurityCategory;
}

class CDlgSecurityCategory : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgSecurityCategory, 1, 0)

    explicit CDlgSecurityCategory(QWidget* parent = nullptr);
    ~CDlgSecurityCategory() override;

    bool SetData(const editors::CDlgSecurityCategory_DATA* data);
    bool GetData(editors::CDlgSecurityCategory_DATA* data) const;
    const editors::CDlgSecurityCategory_DATA& Data() const { return m_data; }

    static QStringList Cells(const editors::CDlgRDNBase_DATA& rdn);

public slots:
    void reject() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnAdd();
    void OnOpen(int row);
    void OnOK();

    std::unique_ptr<Ui::DlgSecurityCategory> m_ui;
    editors::CDlgSecurityCategory_DATA m_data;
    editors::RecordList<editors::CDlgRDNBase_DATA> m_rows;
};

namespace editors {

// A new category: both bounds now, in local time.
CDlgSecurityCategory_DATA NewSecurityCategory();
// Puts a bound into a date and a time edit, in local time.
void ShowBound(const QDateTime& bound, QDateEdit& date, QTimeEdit& time);
// The bound of a date and a time edit (local time), kept as both the date
// and the time value.
QDateTime ReadBound(const QDateEdit& date, const QTimeEdit& time);

} // namespace editors
