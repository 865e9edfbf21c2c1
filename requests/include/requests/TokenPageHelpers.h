// What the token request pages share: the digits-only value edit with its
// spin, the unit list of periods, and the remembered-values key.
#pragma once

#include "core/Registry.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace requests {

// The key of a page's remembered values: Software\Halvor\Tarnel\DATA\<class>.
class PageDataKey : public CRegistry {
public:
    explicit PageDataKey(const QString& className);
};

// The spin (0 to 32767) writes its number into the edit; a number typed
// into the edit moves the spin.
void BindValueSpin(QLineEdit* edit, QSpinBox* spin);
// The seven period units (years to seconds); false when the list refused one.
bool FillPeriodUnits(QComboBox* combo);
// The period of the value and the unit position in seconds as the label
// shows it (empty without a unit); the seconds go to *seconds when given.
QString PeriodSecondsText(const QString& value, int unit, int64_t* seconds = nullptr);

// Selects the item whose data is id, else the first whose text begins with
// text; with neither, nothing is selected.
void SelectByIdOrText(QComboBox* combo, int32_t id, const QString& text);

} // namespace requests
