/*
 * Small helpers for pages that edit token settings: a registry key per page class, a text field
 * tied to a spin box, and period and selection handling for combo boxes. The unit index passed to
 * PeriodSecondsText matches the row order that FillPeriodUnits creates, as both rely on
 * kPeriodUnitTextIds.
 */
#include "requests/TokenPageHelpers.h"

#include "core/DateTime.h"
#include "core/ResString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace requests {

namespace {
constexpr int kSpinMax = 32767;
}

PageDataKey::PageDataKey(const QString& className)
{
    SetRoot(win::HKEY_CURRENT_USER);
    SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\") + className);
}

void BindValueSpin(QLineEdit* edit, QSpinBox* spin)
{
    spin->setRange(0, kSpinMax);
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        // Text that is not a number from 0 to 32767 leaves the spin box at its last value.
        if (ok && v >= 0 && v <= kSpinMax) {
            // Without the block, the spin box would write back into the field during typing and
            // turn "007" into "7".
            const QSignalBlocker block(spin);
            spin->setValue(v);
        }
    });
}

bool FillPeriodUnits(QComboBox* combo)
{
    combo->clear();
    for (const uint32_t id : kPeriodUnitTextIds)
        combo->addItem(GetResString(id));
    return combo->count() == int(kPeriodUnitTextIds.size());
}

QString PeriodSecondsText(const QString& value, int unit, int64_t* seconds)
{
    // No selected unit (-1) gives empty text and zero seconds, which differs from a real zero
    // period, returned as "0".
    if (unit < 0 || unit >= int(kPeriodUnitTextIds.size())) {
        if (seconds)
            *seconds = 0;
        return {};
    }
    const int64_t s = PeriodToSpan(value, unit, nullptr, nullptr).count();
    if (seconds)
        *seconds = s;
    return QString::number(s);
}

void SelectByIdOrText(QComboBox* combo, int32_t id, const QString& text)
{
    // The id takes precedence; -1 or an unknown id falls back to the first item starting with the
    // text, and no match clears the selection.
    int index = id == -1 ? -1 : combo->findData(id);
    if (index < 0 && !text.isEmpty())
        for (int i = 0; i < combo->count() && index < 0; ++i)
            if (combo->itemText(i).startsWith(text))
                index = i;
    combo->setCurrentIndex(index);
}

} // namespace requests
