// Pickers of ISO 3166 country codes and ISO 4217 currency codes.
#pragma once

#include "gui/RovDialog.h"

#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;

namespace Ui {
class DlgCountryCode;
}

namespace editors {

// Picks one or several countries; the codes are alpha-2 codes joined by
// commas without blanks, in the table's order.
class CDlgCountryCode : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgCountryCode, 1, 0)
    enum Mode { kCodes = 0, kNames = 1, kCodesAndNames = 2 };

    explicit CDlgCountryCode(QWidget* parent);
    ~CDlgCountryCode() override;

    void SetSingleSelect(bool single) { m_single = single; }
    void SetCodes(const QString& codes) { m_codes = codes; }
    const QString& GetCodes() const { return m_codes; }

    // The picker as every caller runs it: single selection, the field's codes
    // selected; the chosen code, or nothing when the user cancelled.
    static std::optional<QString> Pick(QWidget* parent, const QString& codes);

    // The rows of the country table (the list's rows) that the codes name,
    // in the order given; unknown codes are dropped, and with single only
    // the last match stays.
    static std::vector<int> RowsOfCodes(const QString& codes, bool single);
    // The alpha-2 codes of the rows, in the table's order, joined by commas.
    static QString CodesOfRows(std::vector<int> rows);
    // The item texts of the rows for the display mode, joined by commas.
    static QString TextsOfRows(const std::vector<int>& rows, int mode);

    int m_iBtnCodeAndName = 0;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void FillList();
    void LoadSelection();
    std::vector<int> SelectedRows() const;
    void OnMode(int mode);
    void OnSelectionChanged();
    void OnOK();

    std::unique_ptr<Ui::DlgCountryCode> m_ui;
    QButtonGroup* m_modes;
    bool m_single = false;
    QString m_codes;
    QString m_text;
    int m_shownMode = -1;
};

} // namespace editors
