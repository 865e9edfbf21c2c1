/*
 * Small helpers for extension dialogs; Refused lets a caller leave its OK handler at once on true,
 * the refusal having already been reported.
 */
#include "editors/ExtDlgCommon.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/RovDialog.h"

#include <QWidget>

namespace editors {

bool Refused(CRovDialog& dialog, const Verdict& refusal)
{
    if (!refusal)
        return false;
    Refuse(dialog, *refusal);
    return true;
}

Refusal RefusalOf(uint32_t message, int control)
{
    return {GetResString(message), control};
}

QString ListKey(const char* name)
{
    return QStringLiteral("Software\\Halvor\\Tarnel\\List\\") + QLatin1String(name);
}

QStringList Titles(std::initializer_list<uint32_t> ids)
{
    QStringList titles;
    // A string that fails to load still takes a place, so later titles keep their columns.
    for (uint32_t id : ids)
        titles << LoadResString(id).value_or(QString());
    return titles;
}

}  // namespace editors
