// Registration points of the operator's space: new ones, one after another,
// and the change of one (all but its type and name).
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <array>
#include <memory>

namespace Ui {
class DlgNewRa;
class DlgModRa;
}

class QCheckBox;
class QLineEdit;

namespace administration {

// The permission bits, in the order of the check boxes.
inline constexpr std::array<int, 6> kRaPermissionBits{1, 2, 4, 8, 256, 512};

// Asks for a country code (ISO 3166 alpha-2) with the current one shown; the
// edit takes a known code.
void ChooseCountry(QWidget* parent, QLineEdit* edit);
// Whether the text is empty or a known alpha-2 code.
bool IsCountryOrEmpty(const QString& code);

class CDlgRaBase : public CRovDialog {
    Q_OBJECT
protected:
    CDlgRaBase(CRovDoc* doc, QWidget* parent, const QString& className);
    // texts: the 26 edits from the description to the additional
    // information, in the order the server takes them.
    void Wire(std::array<QLineEdit*, 26> texts, std::array<QCheckBox*, 6> permissions, QLineEdit* regCountry,
              QLineEdit* corrCountry);
    template <class Form>
    static void WireForm(CDlgRaBase& dlg, Form& form);
    int Permissions() const;
    void SetPermissions(int word);
    // The country checks; false (message, focus) at the first fault.
    bool CheckCountries();
    bool IsGreenLabel(int id) override;

    std::array<QLineEdit*, 26> m_texts{};
    std::array<QCheckBox*, 6> m_permissions{};
    QLineEdit* m_regCountry = nullptr;
    QLineEdit* m_corrCountry = nullptr;
};

class CDlgNewRa : public CDlgRaBase {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewRa, 1, 0)
    CDlgNewRa(CRovDoc* doc, QWidget* parent);
    ~CDlgNewRa() override;

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;

private:
    bool ReadForm(bool show);
    void OnCheckName();
    void OnCreate();
    // The registration address into the correspondence one: every empty
    // field (index -1), or the one field.
    void CopyAddress(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Ui::DlgNewRa> m_ui;
};

class CDlgModRa : public CDlgRaBase {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModRa, 1, 0)
    CDlgModRa(CRovDoc* doc, int raId, QWidget* parent);
    ~CDlgModRa() override;

protected:
    void FillDialog() override;
    bool IsBlueLabel(int id) override;

private:
    void OnStore();

    std::unique_ptr<Ui::DlgModRa> m_ui;
    int m_raId;
    QString m_name;
    bool m_loaded = false;
};

} // namespace administration
