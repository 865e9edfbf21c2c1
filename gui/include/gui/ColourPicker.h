// A button that shows a colour and opens a palette popup: 40 named colours
// in 8 columns, an optional automatic box above and an optional box below
// that opens the colour dialog. Colours are COLORREF values (0x00BBGGRR).
#pragma once

#include "core/VersionObj.h"

#include <QPointer>
#include <QPushButton>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr uint32_t kColourAutomatic = 0xFF000000;
inline constexpr uint32_t kColourNone = 0xFFFFFFFF;

QColor ColorFromRef(uint32_t colour);
uint32_t RefFromColor(const QColor& colour);

class NewGui_ColourPopup;

class NewGui_ColourPicker : public QPushButton, public CVersionObj {
    Q_OBJECT
public:
    TARNEL_VERSION(NewGui_ColourPicker, 1, 0)

    struct PaletteEntry {
        uint32_t colour;
        QString name;
    };
    // The named colours of the popup.
    static const std::vector<PaletteEntry>& Palette();
    // Names from first + i when that text exists; 0 restores the built-in names.
    static void SetColourNames(uint32_t firstId);

    explicit NewGui_ColourPicker(QWidget* parent = nullptr);
    ~NewGui_ColourPicker() override;

    void SetColour(uint32_t colour);
    uint32_t GetColour() const { return m_colour; }
    void SetDefaultColour(uint32_t colour) { m_defaultColour = colour; }
    void SetDefaultText(const QString& text) { m_defaultText = text; }
    void SetCustomText(const QString& text) { m_customText = text; }
    void SetTrackSelection(bool on) { m_trackSelection = on; }
    void SetShowText(bool on);
    void SetRGBText(const QString& letters);
    void SetShowName(bool on);
    // Section under the program's registry key keeping the 16 custom colours.
    void SetRegistrySection(const QString& section) { m_registrySection = section; }
    // The text the combo style shows for the current colour.
    QString ColourText() const;

    // Opens the popup under the button.
    void OpenPopup();
    NewGui_ColourPopup* Popup() const { return m_popup; }
    bool IsDropDownOpen() const { return m_dropDown; }

    // From the popup.
    void OnPopupSelChange(uint32_t colour);
    void OnPopupSelEndOk(uint32_t colour);
    void OnPopupSelEndCancel(uint32_t colour);

signals:
    // The id is the picker's control identifier.
    void SelChange(int id, uint32_t colour);
    void DropDown(int id, uint32_t colour);
    void CloseUp(int id, uint32_t colour);
    void SelEndOk(int id, uint32_t colour);
    void SelEndCancel(int id, uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

private:
    uint32_t m_colour = kColourAutomatic;
    uint32_t m_defaultColour;
    QString m_defaultText;
    QString m_customText;
    bool m_dropDown = false;
    bool m_trackSelection = false;
    bool m_comboStyle = false;
    bool m_showNameWithRgb = false;
    QString m_rgbLetters = QStringLiteral("RGB");
    QString m_registrySection;
    QPointer<NewGui_ColourPopup> m_popup;
};

// Data exchange: saving reads the picker's colour (0xFFFFFF without one).
void DDX_ColourPicker(bool save, QWidget* dialog, int id, uint32_t& colour);

class NewGui_ColourPopup : public QWidget, public CVersionObj {
    Q_OBJECT
public:
    TARNEL_VERSION(NewGui_ColourPopup, 1, 0)

    // Boxes besides the cells 0..count-1.
    enum : int { kNone = -1, kCustomBox = -2, kDefaultBox = -3 };

    NewGui_ColourPopup(const QPoint& pos, uint32_t colour, NewGui_ColourPicker* picker, const QString& defaultText,
                       const QString& customText, const QString& registrySection);

    int HotIndex() const { return m_hot; }
    int InitialIndex() const { return m_initial; }
    QRect CellRect(int index) const;
    QRect DefaultBox() const { return m_defaultBox; }
    QRect CustomBox() const { return m_customBox; }
    // The box under a point of the popup, or kNone.
    int HitTest(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Layout(const QPoint& pos);
    void ChangeSelection(int index);
    void End(bool accept);
    int Count() const;
    int LastCell() const { return Count() - 1; }
    bool HasDefault() const { return !m_defaultText.isEmpty(); }
    bool HasCustom() const { return !m_customText.isEmpty(); }
    static std::optional<uint32_t> RunColourDialog(uint32_t initial, const QString& section, QWidget* owner);

    QPointer<NewGui_ColourPicker> m_picker;
    QString m_defaultText, m_customText, m_registrySection;
    int m_cell = 18;
    int m_margin = 2;
    int m_hot = kNone;
    int m_initial = kNone;
    uint32_t m_initialColour;
    uint32_t m_currentColour;
    QRect m_defaultBox, m_customBox, m_grid;
    bool m_ended = false;
};
