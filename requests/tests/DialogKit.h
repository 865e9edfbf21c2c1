// What the dialog tests of this folder share: controls by identifier, a
// list choice the user makes, and the shots of a dialog in both languages.
#pragma once

#include "FormControls.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace requests_test {

inline void Choose(QComboBox* combo, int id)
{
    const int index = combo->findData(id);
    ASSERT_GE(index, 0) << id;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Saves the dialog in Polish, then once more made anew in English.
template <class Make>
void Shots(const char* name, Make make)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        auto dlg = make();
        dlg->show();
        QCoreApplication::processEvents();
        gui_test::SaveShot(dlg->grab(), (QByteArray(name) + (language == kLangPolish ? "_pl" : "_en")).constData());
        dlg->hide();
    }
    gui::SetUiLanguage(kLangPolish);
}

} // namespace requests_test
