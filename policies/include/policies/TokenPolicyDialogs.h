// The dialogs that make one entry of a token policy: a certificate
// configuration, an additional object, a number generator and the card
// graphics of one printer type. Each checks its fields on OK and hands its
// record back with ToData.
#pragma once

#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"
#include "policies/TokenPolicyData.h"

#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QLabel;
class QCheckBox;
class NewGui_PictureCtrl;

namespace Ui {
class DlgNewTokenPolicyConf;
class DlgNewTokenPolicyObject;
class DlgNewTokenPolicyNumber;
class DlgNewTokenPolicyLayout;
class DlgTokenPolicyModOptions;
class DlgTokenPolicyModForms;
class DlgTokenPolicyShowLayouts;
}

namespace policies {

// Key handles offered by a dialog: identifier and name.
using HandleList = std::vector<std::pair<int, QString>>;

// The value edit of a period, its spin and unit list, and the seconds shown.
void BindPeriod(QLineEdit* value, QSpinBox* spin, QComboBox* unit, QLabel* seconds, QObject* owner);

class CDlgNewTokenPolicyConf : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewTokenPolicyConf, 1, 0)
    CDlgNewTokenPolicyConf(int clientProfile, HandleList handles, CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgNewTokenPolicyConf() override;

    void FromData(const TokenCertConf& data);
    TokenCertConf ToData() const { return m_data; }
    void OnOK();

protected:
    void FillDialog() override;

private:
    void OnCaChanged(bool emptyValidities);
    void OnCertPolicyChanged();
    void OnKeyGenChanged();
    void OnTag(QLineEdit* edit, uint32_t title, bool clientTags);

    std::unique_ptr<Ui::DlgNewTokenPolicyConf> m_ui;
    int m_profile;
    HandleList m_handles;
    TokenCertConf m_data;
    bool m_fromData = false;
};

class CDlgNewTokenPolicyObject : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewTokenPolicyObject, 1, 0)
    CDlgNewTokenPolicyObject(HandleList handles, CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgNewTokenPolicyObject() override;

    void FromData(const TokenObjectConf& data) { m_data = data; }
    TokenObjectConf ToData() const { return m_data; }
    void OnOK();

protected:
    void FillDialog() override;

private:
    void OnBrowse();

    std::unique_ptr<Ui::DlgNewTokenPolicyObject> m_ui;
    HandleList m_handles;
    TokenObjectConf m_data;
};

class CDlgNewTokenPolicyNumber : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewTokenPolicyNumber, 1, 0)
    explicit CDlgNewTokenPolicyNumber(CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgNewTokenPolicyNumber() override;

    void FromData(const TokenNumberConf& data) { m_data = data; }
    TokenNumberConf ToData() const { return m_data; }
    void OnOK();

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgNewTokenPolicyNumber> m_ui;
    TokenNumberConf m_data;
};

class CDlgNewTokenPolicyLayout : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewTokenPolicyLayout, 1, 0)
    explicit CDlgNewTokenPolicyLayout(CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgNewTokenPolicyLayout() override;

    void FromData(const TokenLayoutConf& data) { m_data = data; }
    TokenLayoutConf ToData() const { return m_data; }
    void OnOK();

protected:
    void FillDialog() override;

private:
    struct Side {
        NewGui_PictureCtrl* preview;
        QLabel* path;
        QString* file;
        uint32_t title;
    };
    void Choose(const Side& side);
    void Remove(const Side& side);
    void Show(const Side& side);
    Side Front();
    Side Back();

    std::unique_ptr<Ui::DlgNewTokenPolicyLayout> m_ui;
    TokenLayoutConf m_data;
};

// The options and the code e-mail of a stored policy, changed in one call;
// the dialog stays open when the server refuses them.
class CDlgTokenPolicyModOptions : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenPolicyModOptions, 1, 0)
    CDlgTokenPolicyModOptions(int policyId, CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgTokenPolicyModOptions() override;

    void OnOK();

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgTokenPolicyModOptions> m_ui;
    int m_policyId;
};

// The printouts of a stored policy: whether each is printed, its copies and
// a new template from the template folders; what is left alone is kept.
class CDlgTokenPolicyModForms : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenPolicyModForms, 1, 0)
    CDlgTokenPolicyModForms(int policyId, CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgTokenPolicyModForms() override;

    void OnOK();

protected:
    void FillDialog() override;

private:
    struct Printout {
        QCheckBox* check;
        QComboBox* templates;
        QSpinBox* copies;  // none for the PIN envelope
        QString folder;
        int stored = 0;    // stored copies (the envelope: 1 when printed)
        QByteArray storedTemplate;
    };

    std::unique_ptr<Ui::DlgTokenPolicyModForms> m_ui;
    int m_policyId;
    std::vector<Printout> m_printouts;  // PIN envelope, label, documentation
};

// The card layouts of a stored policy: one row per printer type, the
// selected one previewed, and the card face viewer opened for it.
class CDlgTokenPolicyShowLayouts : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenPolicyShowLayouts, 1, 0)
    CDlgTokenPolicyShowLayouts(CRovDoc* doc, int policyId, QWidget* parent = nullptr);
    ~CDlgTokenPolicyShowLayouts() override;

    // The layout of the selected row; -1 when no row is selected.
    int GetSelectedLayoutId() const { return m_selected < 0 ? -1 : m_layoutId; }

public slots:
    void done(int result) override;

protected:
    void FillDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitLayoutListCtrl();
    void FillLayouts();
    void OnLayoutChanged();
    void OnDetails();

    std::unique_ptr<Ui::DlgTokenPolicyShowLayouts> m_ui;
    int m_policyId;
    int m_selected = -1;
    int m_layoutId = -1;
};

} // namespace policies
