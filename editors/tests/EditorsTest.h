// Helpers of the editors' tests: check results and pictures of windows.
#pragma once

#include "core/ResString.h"
#include "editors/InputCheck.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace editors_test {

// The check failed on control with a message holding text, or passed when control is 0.
inline void ExpectCheck(const editors::Verdict& result, int control, const char* text)
{
    EXPECT_EQ(result ? result->focus : 0, control);
    if (result) {
        EXPECT_TRUE(result->message.contains(QString::fromUtf8(text))) << result->message.toStdString();
    }
}

// make builds the window (after the language is set); it is shown, grabbed
// as NAME_pl.png and NAME_en.png, and destroyed.
inline void ShootBoth(const char* name, const std::function<std::unique_ptr<QWidget>()>& make)
{
    for (uint16_t lang : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(lang);
        std::unique_ptr<QWidget> w = make();
        w->show();
        const std::string file = std::string(name) + (lang == kLangPolish ? "_pl" : "_en");
        gui_test::SaveShot(w->grab(), file.c_str());
    }
    gui::SetUiLanguage(kLangPolish);
}

} // namespace editors_test
