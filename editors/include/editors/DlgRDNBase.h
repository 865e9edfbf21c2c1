// The editor of one RDN of a name inside an extension: attribute, value and
// charset.
#pragma once

#include "editors/EditorSupport.h"
#include "editors/ElementRecords.h"

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgRDNBase;
}

class CDlgRDNBase : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgRDNBase, 1, 0)

    explicit CDlgRDNBase(bool valueRequired, QWidget* parent = nullptr);
    // Defined out of line because m_ui holds a type that is only forward-declared here and must be
    // complete where it is deleted.
    ~CDlgRDNBase() override;

    bool SetData(const editors::CDlgRDNBase_DATA* data);
    bool GetData(editors::CDlgRDNBase_DATA* data) const;
    editors::CDlgRDNBase_DATA Data() const;
    bool IsValueRequired() const { return m_valueRequired; }

    // Static, so a record can be checked without a dialog; valueRequired has to be passed because
    // there is no instance to take m_valueRequired from.
    static editors::Verdict Check(const editors::CDlgRDNBase_DATA& rdn, bool valueRequired);

    QString m_attributeName, m_value, m_charset;

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgRDNBase> m_ui;
    bool m_valueRequired;
};
