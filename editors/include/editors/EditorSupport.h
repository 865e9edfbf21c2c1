// What the element editors share: the refusal of a bad value, and the value
// inputs they open (the country picker and the one-line text input), which
// the program registers once at start-up.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class CRovDialog;
class QEvent;
class QLineEdit;
class QObject;
class QComboBox;
class QWidget;

namespace editors {

// Why a value is refused: the message (empty: refused without one) and the
// identifier of the control that takes the focus.
struct Refusal {
    QString message;
    int focus = 0;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};
using Verdict = std::optional<Refusal>;

// The value fits the charset: "utf8" any text, "ia5" ASCII, anything else
// the printable set.
bool FitsCharset(const QString& value, const QString& charset);

// Shows the message (error icon) while the dialog shows validation messages
// and puts the focus on the control.
void Refuse(CRovDialog& dialog, const QString& message, QWidget* focus);
// The same for a refusal, the control found by its identifier in the dialog.
void Refuse(CRovDialog& dialog, const Refusal& refusal);

// The country picker in single selection, preset with codes: the picked
// code, nothing on Cancel.
using CountryPicker = std::function<std::optional<QString>(QWidget* parent, const QString& codes)>;
void SetCountryPicker(CountryPicker picker);
std::optional<QString> PickCountryCode(QWidget* parent, const QString& codes);

// F11 in a country field: consumed; when isCountry, the picker replaces the
// field's text. True when the event was F11 in the field.
bool HandleCountryKey(QObject* watched, QEvent* event, QLineEdit* field, bool isCountry);

// The one-line text input for a value of the ASN.1 string tag: the entered
// text, nothing on Cancel. Without a registered input the text prompt asks.
using StringInput = std::function<std::optional<QString>(QWidget* parent, const QString& value, int tag)>;
void SetStringInput(StringInput input);
std::optional<QString> InputString(QWidget* parent, const QString& value, int tag);

// Selects the combo's entry whose text is text (none when no entry has it).
void SelectText(QComboBox& combo, const QString& text);
// The current entry's text, empty when none is selected.
QString CurrentText(const QComboBox& combo);

} // namespace editors
