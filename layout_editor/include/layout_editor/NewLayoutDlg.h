// The dialog with which a new layout begins: card presets, name,
// resolution and the size in pixels or millimetres.
#pragma once

#include "card_layout/Layout.h"
#include "gui/RovDialog.h"

#include <QString>

#include <array>
#include <memory>

namespace Ui {
class NewLayoutDlg;
}

namespace layout_editor {

struct LayoutPreset {
    const char* name;
    int resolution;
    int width;
    int height;
};

inline constexpr std::array<LayoutPreset, 2> kLayoutPresets{{
    {"ISO 7816 (300 ppi)", 300, 1016, 648},
    {"ISO 7816 (600 ppi)", 600, 2032, 1296},
}};

// The dialog's fields as texts, and what its lists and spins do to them.
struct NewLayoutFields {
    QString name, resolution, width, height;
    card_layout::LayoutUnit unit = card_layout::LayoutUnit::Pixels;

    // The preset's values in the current unit.
    void ApplyPreset(const LayoutPreset& preset);
    // The sizes converted into the new unit; name and resolution stay.
    void ChangeUnit(card_layout::LayoutUnit newUnit);
    // One spin step of a size field, held within 1 to 10000.
    static QString Step(const QString& field, int delta, card_layout::LayoutUnit unit);

    // The checked result, or the number of the message that refuses it.
    struct Result {
        uint32_t message = 0;  // 0: accepted; else 104 to 107
        QString name;
        int resolution = 0, width = 0, height = 0;
        card_layout::LayoutUnit unit = card_layout::LayoutUnit::Pixels;
    };
    Result Check() const;
};

// Text of a refusal message of the dialog.
QString NewLayoutMessage(uint32_t message);

class CNewLayoutDlg : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CNewLayoutDlg, 1, 0)

    explicit CNewLayoutDlg(QWidget* parent = nullptr);
    ~CNewLayoutDlg() override;

    // The layout of the accepted values; its display unit is the chosen one.
    std::unique_ptr<card_layout::CLayout> CreateLayout() const;

protected:
    void FillDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelchangeTemplate();
    void OnSelchangeUnit();
    void OnOK();
    NewLayoutFields Fields() const;
    void Show(const NewLayoutFields& fields);

    std::unique_ptr<Ui::NewLayoutDlg> m_ui;
    card_layout::LayoutUnit m_shownUnit = card_layout::LayoutUnit::Pixels;
    NewLayoutFields::Result m_result;
};

}  // namespace layout_editor
