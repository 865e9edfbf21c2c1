// The controls of one general name, shared by the general name editor and
// the access description editor: the kind, and the fields of that kind.
#pragma once

#include "editors/EditorSupport.h"
#include "editors/ElementRecords.h"

#include <QWidget>

#include <memory>

namespace Ui {
class GeneralNamePanel;
}

class CGeneralNamePanel : public QWidget {
    Q_OBJECT
public:
    explicit CGeneralNamePanel(QWidget* parent = nullptr);
    ~CGeneralNamePanel() override;

    // Fills the kind and charset lists (a failure throws RovGUIException).
    void Fill();
    // Puts the values into the controls and shows the kind's fields.
    void Show(const editors::CExtDlgGNBase_DATA& values);
    // The values of the controls.
    editors::CExtDlgGNBase_DATA Read() const;
    void SetRequired(bool required) { m_required = required; }

    // The checks of OK. required: value fields must be filled (only checked
    // while messages are shown); the messages for no kind and an unknown
    // kind are the caller's. An IP address passes in any textual form the
    // encoder takes; Canonical gives the form that is stored.
    static editors::Verdict Check(const editors::CExtDlgGNBase_DATA& gn, bool required, bool showMessages,
                                  uint32_t noKindText, uint32_t unknownKindText);
    // The record as it is stored: an IP address in its canonical text.
    static editors::CExtDlgGNBase_DATA Canonical(editors::CExtDlgGNBase_DATA gn);
    // "attribute,value,charset" of an RDN, as the directory name list shows it.
    static QString RdnLine(const editors::CDlgRDNBase_DATA& rdn);

private:
    void OnKind();
    void OnRdnList();
    void OnAssigner();
    void OnForm();
    int Form() const;

    std::unique_ptr<Ui::GeneralNamePanel> m_ui;
    std::optional<std::vector<editors::CDlgRDNBase_DATA>> m_directoryName;
    bool m_required = true;
};
