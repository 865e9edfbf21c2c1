// Small moves between option values and controls, shared by the pages.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>

#include "gui/Seams.h"

#include <initializer_list>

namespace options::page {

// A radio group as the index of its checked button counted from 0; -1 when
// none is checked.
inline int RadioIndex(std::initializer_list<QAbstractButton*> group)
{
    int i = 0;
    for (QAbstractButton* b : group) {
        if (b->isChecked())
            return i;
        ++i;
    }
    return -1;
}

inline void SetRadioIndex(std::initializer_list<QAbstractButton*> group, int index)
{
    int i = 0;
    for (QAbstractButton* b : group) {
        b->setAutoExclusive(false);
        b->setChecked(i++ == index);
        b->setAutoExclusive(true);
    }
}

// The entry whose item data equals value, else the first one.
inline void SelectData(QComboBox* combo, int value)
{
    const int at = combo->findData(value);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

// Opens the folder in the desktop's file manager; an empty path opens nothing.
inline void OpenFolder(const QString& path)
{
    if (!path.isEmpty())
        gui::StartProgram(QStringLiteral("xdg-open"), {path});
}

}  // namespace options::page
