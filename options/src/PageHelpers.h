// Small moves between option values and controls, shared by the pages.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QIcon>
#include <QLineEdit>

#include "gui/Seams.h"

#include <initializer_list>
#include <vector>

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

// Paths of the file system completed inline as the fields are typed in;
// Enter then takes the completion and does not close the sheet. One model
// serves all the fields.
inline void CompletePaths(QObject* owner, const std::vector<QLineEdit*>& edits,
                          QDir::Filters filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs)
{
    auto* files = new QFileSystemModel(owner);
    files->setFilter(filter);
    files->setRootPath(QString());
    for (QLineEdit* edit : edits) {
        auto* completer = new QCompleter(files, edit);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        edit->setCompleter(completer);
    }
}

}  // namespace options::page
