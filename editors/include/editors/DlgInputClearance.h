// The request-side inputs of a clearance: its policy identifier and classes,
// and the values of each security category that the profile defines.
#pragma once

#include "editors/EditorSupport.h"
#include "editors/ElementRecords.h"
#include "editors/RecordList.h"

#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"

#include <array>
#include <memory>

namespace Ui {
class DlgInputClearance;
class DlgInputSecurityCategory;
}

class CDlgInputClearance : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputClearance, 1, 0)

    // categories is the caller's list: it takes the edited categories on OK
    // and is left as it was on Cancel.
    CDlgInputClearance(const QString& policyId, const std::array<int32_t, 6>& classes,
                       std::vector<editors::CDlgSecurityCategory_DATA>* categories, QWidget* parent = nullptr);
    ~CDlgInputClearance() override;

    // The policy identifier check of OK.
    static editors::Verdict CheckPolicyId(const QString& policyId, bool showMessages);

    QString m_policyId;
    std::array<int32_t, 6> m_classes = {0, 1, 0, 0, 0, 0};

public slots:
    void reject() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOpen(int row);
    void OnOK();

    std::unique_ptr<Ui::DlgInputClearance> m_ui;
    std::vector<editors::CDlgSecurityCategory_DATA>* m_categories;
    editors::RecordList<editors::CDlgSecurityCategory_DATA> m_rows;
};

class CDlgInputSecurityCategory : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputSecurityCategory, 1, 0)

    // The record is changed in place by every accepted edit and by OK.
    explicit CDlgInputSecurityCategory(editors::CDlgSecurityCategory_DATA& category, QWidget* parent = nullptr);
    ~CDlgInputSecurityCategory() override;

    // The first issuer RDN whose value does not pass, with its message.
    static std::optional<std::pair<int, QString>> CheckIssuer(const editors::CDlgSecurityCategory_DATA& category);

    bool ColorRow1(ListCellColors& cell) override;
    bool FindEditRow(int& row, int& column, int direction) override;

public slots:
    void reject() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void Refill();
    void SetValue(int row, const QString& value);
    void OnOpen(int row);
    void OnOK();

    std::unique_ptr<Ui::DlgInputSecurityCategory> m_ui;
    editors::CDlgSecurityCategory_DATA& m_category;
};
