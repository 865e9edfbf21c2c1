// Grabs of a window as its user sees it, in Polish and in English.
#pragma once

#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"

#include <QByteArray>
#include <QCoreApplication>

// Saves the window in Polish, then once more made anew in English.
template <class Make>
void Shots(const char* name, Make make)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        auto dlg = make();
        dlg->show();
        QCoreApplication::processEvents();
        gui_test::SaveShot(dlg->grab(), (QByteArray(name) + (language == kLangPolish ? "_pl" : "_en")).constData());
    }
    gui::SetUiLanguage(kLangPolish);
}
