/*
 * Gives editors shared ways to refuse input, set and read combo boxes, and ask for a country code
 * or a string. The two asking functions go through replaceable callbacks kept in function-local
 * statics; with none set, the country picker yields nothing and the string input falls back to a
 * plain prompt.
 */
#include "editors/EditorSupport.h"

#include "gui/RovDialog.h"
#include "gui/Seams.h"

#include "core/MessageBox.h"
#include "core/StrConv.h"
#include "core/TextHelpers.h"
#include "vocabulary/ValueRules.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace editors {

namespace {

CountryPicker& Picker()
{
    static CountryPicker picker;
    return picker;
}

StringInput& Input()
{
    static StringInput input;
    return input;
}

} // namespace

void Refuse(CRovDialog& dialog, const QString& message, QWidget* focus)
{
    if (dialog.GetShowValidationMessages() && !message.isEmpty())
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    // Focus moves even when messages are off, and only after any message box has closed.
    if (focus)
        focus->setFocus();
}

void Refuse(CRovDialog& dialog, const Refusal& refusal)
{
    Refuse(dialog, refusal.message, gui::ctrl<QWidget>(&dialog, refusal.focus));
}

bool FitsCharset(const QString& value, const QString& charset)
{
    return vocabulary::FitsCharset(value, charset);
}

void SetCountryPicker(CountryPicker picker)
{
    Picker() = std::move(picker);
}

std::optional<QString> PickCountryCode(QWidget* parent, const QString& codes)
{
    return Picker() ? Picker()(parent, codes) : std::nullopt;
}

bool HandleCountryKey(QObject* watched, QEvent* event, QLineEdit* field, bool isCountry)
{
    // The type test comes before the cast, which is valid only for key events.
    if (watched != field || event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F11)
        return false;
    if (isCountry)
        if (auto codes = PickCountryCode(field->window(), field->text()))
            field->setText(*codes);
    // F11 counts as handled even if the field holds no country or nothing was picked.
    return true;
}

void SetStringInput(StringInput input)
{
    Input() = std::move(input);
}

std::optional<QString> InputString(QWidget* parent, const QString& value, int tag)
{
    if (Input())
        return Input()(parent, value, tag);
    return gui::PromptText(parent, gui::PromptKind::Text, QString(), value);
}

void SelectText(QComboBox& combo, const QString& text)
{
    // findText gives -1 for an unknown text, which clears the selection just as an empty text
    // does.
    combo.setCurrentIndex(text.isEmpty() ? -1 : combo.findText(text, Qt::MatchExactly));
}

QString CurrentText(const QComboBox& combo)
{
    return combo.currentIndex() < 0 ? QString() : combo.currentText();
}

} // namespace editors
