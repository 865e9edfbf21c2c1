// What the policy dialogs share: button bitmaps, the dialog icon, the top of
// their spins, the id lists' selection and the message of a failed check.
#pragma once

#include "core/MessageBox.h"

#include <QComboBox>
#include <QWidget>

#include <cstdint>

namespace policies {

inline constexpr int kCheckNameBitmap = 817, kTagBitmap = 820;
inline constexpr int kDialogIcon = 733;
inline constexpr int kSpinMax = 32767;

// The selected entry's data, -1 when none.
inline int Selected(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// Selects the entry of the data (none when no entry has it).
inline void Select(QComboBox* combo, int id)
{
    combo->setCurrentIndex(combo->findData(id));
}

// As Select, but a negative id always clears the selection.
inline void SelectId(QComboBox* combo, int id)
{
    combo->setCurrentIndex(id < 0 ? -1 : combo->findData(id));
}

// Shows the message (when show) with the error icon and puts the focus on the control.
inline bool Fail(uint32_t message, QWidget* focus, bool show = true)
{
    if (show)
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    if (focus)
        focus->setFocus();
    return false;
}

} // namespace policies
