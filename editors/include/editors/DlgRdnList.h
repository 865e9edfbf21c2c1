// The list editors of RDNs: CDlgRdnList edits the subject RDN rules of a
// directoryName rule (with the flag cells toggled by a double click),
// CDlgRdnBaseList the plain RDNs of a directoryName.
#pragma once

#include "editors/EditorSupport.h"
#include "editors/ElementRecords.h"
#include "editors/RecordList.h"

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgRdnList;
}

class CDlgRdnList : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgRdnList, 1, 0)

    explicit CDlgRdnList(QWidget* parent = nullptr);
    ~CDlgRdnList() override;

    bool SetData(const editors::CDlgRdnList_DATA* data);
    bool GetData(editors::CDlgRdnList_DATA* data) const;

    // A double click on a flag cell (4 required, 5 editable, 6 hidden): the
    // refusal, or nothing with the rule changed.
    static editors::Verdict ToggleFlag(editors::CDlgRDN_DATA& rule, int column);
    static QStringList Cells(const editors::CDlgRDN_DATA& rule);

public slots:
    void reject() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnAdd();
    void OnOpen(int row, int column);
    void OnOK();

    std::unique_ptr<Ui::DlgRdnList> m_ui;
    editors::CDlgRdnList_DATA m_rules;
    editors::RecordList<editors::CDlgRDN_DATA> m_rows;
};

class CDlgRdnBaseList : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgRdnBaseList, 1, 0)

    CDlgRdnBaseList(bool valueRequired, QWidget* parent = nullptr);
    ~CDlgRdnBaseList() override;

    bool SetData(const editors::CDlgRdnBaseList_DATA* data);
    bool GetData(editors::CDlgRdnBaseList_DATA* data) const;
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

    std::unique_ptr<Ui::DlgRdnList> m_ui;
    bool m_valueRequired;
    editors::CDlgRdnBaseList_DATA m_rdns;
    editors::RecordList<editors::CDlgRDNBase_DATA> m_rows;
};
