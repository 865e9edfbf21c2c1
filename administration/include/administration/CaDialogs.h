// The certification authorities of the operator's space: a new CA (empty or
// copied from another one) and the change of one. The serial numbers of a
// CA's certificates follow one of three schemes: counted from an initial
// value, encrypted with an AES-256 key and IV, or random of a maximum length.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <memory>

namespace Ui {
class DlgNewCa;
class DlgModCa;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace administration {

// The CA form: combo indexes while the dialog is open, identifiers once checked.
struct CaForm {
    int type = -1;
    int profile = -1;
    QString name, description;
    bool ocsp = false, unique = false;
    QString serialText;
    int serial = -1;
    QString initial;
    int maxLength = 0;
    QString key, iv;
};

inline constexpr int kSerialCounted = 1;
inline constexpr int kSerialAes = 2;
inline constexpr int kSerialRandom = 3;

// The form of the CA as the server keeps it; false when it cannot be loaded.
// The AES key and IV are never read back.
bool LoadCaForm(CRovDoc& doc, int caId, CaForm& form);

class CDlgCaBase : public CRovDialog {
    Q_OBJECT
public:
    CaForm& Form() { return m_form; }

protected:
    struct Controls {
        QComboBox *type, *profile, *serial;
        QToolButton *info, *check;
        QLineEdit* name;
        QPlainTextEdit* description;
        QCheckBox *ocsp, *unique;
        QGroupBox* group;
        QLabel *initialLabel, *maxLabel, *keyLabel, *ivLabel, *hint;
        QLineEdit *initial, *key, *iv;
        QSpinBox* max;
        QToolButton *keyButton, *ivButton;
        QPushButton *ok, *cancel;
    };
    CDlgCaBase(CRovDoc* doc, QWidget* parent, const QString& className, bool modify);
    void Wire(const Controls& c);
    void FillDialog() override;
    bool IsRedLabel(int id) override;
    bool IsBlueLabel(int id) override { return id == m_hintId; }
    // The form from the controls, checked; false (message, focus) at the first fault.
    bool ReadForm();
    virtual void Store() = 0;

    Controls m_c{};
    CaForm m_form;
    bool m_modify;
    bool m_preselect = false; // the form's type and profile are shown at opening
    std::vector<int> m_redIds;
    int m_hintId = 0;

private:
    void FillProfiles();
    void ShowSerialFields();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CDlgNewCa : public CDlgCaBase {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewCa, 1, 0)
    // templateId: -1 for an empty form, else the CA whose form the caller filled.
    CDlgNewCa(CRovDoc* doc, QWidget* parent, int templateId);
    ~CDlgNewCa() override;

protected:
    void FillDialog() override;
    void Store() override;

private:
    void OnCheckName();

    std::unique_ptr<Ui::DlgNewCa> m_ui;
    int m_templateId;
};

class CDlgModCa : public CDlgCaBase {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModCa, 1, 0)
    // active: the CA is active, so its type, profile and numbering stay.
    CDlgModCa(CRovDoc* doc, QWidget* parent, int caId, bool active);
    ~CDlgModCa() override;

protected:
    void FillDialog() override;
    void Store() override;

private:
    std::unique_ptr<Ui::DlgModCa> m_ui;
    int m_caId;
    bool m_active;
};

} // namespace administration
