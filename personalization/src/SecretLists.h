// Lists of codes wiped before they are let go.
#pragma once

#include "personalization/PersReport.h"

#include <QStringList>

namespace personalization {

inline void WipeList(QStringList& list)
{
    for (QString& s : list)
        WipeText(s);
    list.clear();
}

} // namespace personalization
