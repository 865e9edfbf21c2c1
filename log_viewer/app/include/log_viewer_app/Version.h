// The program's version text, the choice of its window language and the
// about box.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class TnAboutDialog;
}

namespace sevrin {

// The product version of a program file as "major.minor.build" (the
// fourth number never shown); the running program's without a path. Empty
// when the file carries no version.
QString GetFileVersionText(const QString& path = {});
// "3.4.5.6" gives "3.4.5", "1.0" gives "1.0.0"; empty when the text does
// not start with a number.
QString VersionText(const QString& product_version);

// The language id of a locale name ("pl_PL.UTF-8", "en_GB"); 0 when the
// table has none (C, POSIX, an empty name).
uint16_t LanguageOfLocale(const QString& locale);
// The system's language: the LANG of /etc/default/locale (the file can be
// named for tests); 0 when none is found.
uint16_t GetSystemUILanguage(const QString& file = QStringLiteral("/etc/default/locale"));
// The first candidate that is in the list; else the list's first; 0 for an
// empty list.
uint16_t ChooseLanguage(const std::vector<uint16_t>& list, const std::vector<uint16_t>& candidates);
// The best language of the list for this user and system: the user's
// message language (LANGUAGE, LC_ALL, LC_MESSAGES), the system's, the
// user's language (LANG).
uint16_t ChooseUILanguage(const std::vector<uint16_t>& list);
// The windows and the numbered texts in the language; false when it
// cannot be loaded.
bool ApplyUILanguage(uint16_t language);

// The about box: the program's name and version.
class CTnAboutDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnAboutDialog, 1, 0)
    explicit CTnAboutDialog(QWidget* parent = nullptr);
    ~CTnAboutDialog() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::TnAboutDialog> m_ui;
};

} // namespace sevrin
