// The first step of the external-subscriber token batch: the subscriber
// profile and the search key, one of the profile's search attributes.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <memory>

class CRovDoc;

namespace Ui {
class DlgClientExtBatchSel;
}

class CDlgClientExtBatchSel : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgClientExtBatchSel, 1, 0)
    struct DATA {
        int m_iCbxProfile = -1;
        int m_iCbxKey = -1;
        QString m_strCbxKey;
    };

    CDlgClientExtBatchSel(CRovDoc* doc, QWidget* parent);
    ~CDlgClientExtBatchSel() override;

    const DATA& GetData() const { return m_data; }

protected:
    void FillDialog() override;

private:
    void FillKeys();
    void OnOK();

    std::unique_ptr<Ui::DlgClientExtBatchSel> m_ui;
    DATA m_data;
};
