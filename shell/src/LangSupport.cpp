/*
 * Chooses the interface language and loads it into both the GUI and the string resources.
 * LoadBestLang puts one candidate after another into m_current and lets LoadCurrentLanguage match
 * it against m_languages, the list EnumLanguages builds. SelectLanguage turns a menu command into
 * a language by its position in that list and stores the result in the registry.
 */
#include "shell/LangSupport.h"

#include "core/Registry.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "shell/RoleRibbons.h"

#include <QLocale>

namespace shell {
namespace {

constexpr uint16_t kEnglish = 0x0409;

// The Windows language id of a locale, for the two languages we carry.
uint16_t LangIdOf(const QLocale& locale)
{
    // The low ten bits of an id are the language, the rest the regional variant. A 0 makes
    // LoadCurrentLanguage refuse the candidate.
    switch (locale.language()) {
    case QLocale::Polish:
        return 0x0415;
    case QLocale::English:
        return locale.territory() == QLocale::UnitedKingdom ? 0x0809 : kEnglish;
    default:
        return 0;
    }
}

}  // namespace

void CLangSupport::EnumLanguages()
{
    m_languages.clear();
    m_languages.push_back(kExeLang);
    // The English translation is compiled into the program's data.
    m_languages.push_back(kEnglish);
}

bool CLangSupport::LoadCurrentLanguage()
{
    if (m_current == 0)
        return false;
    // Tries the exact id, then the language alone, then its default variant. With 0x0409 in the
    // list but not 0x0809, the id 0x0809 fails the first pass and its low part 0x0009 then accepts
    // 0x0409.
    for (uint16_t lang : {m_current, static_cast<uint16_t>(m_current & 0x3FF),
                          static_cast<uint16_t>((m_current & 0x3FF) | 0x400)}) {
        for (uint16_t known : m_languages) {
            if ((known & 0x3FF) != (lang & 0x3FF) || (lang > 0x3FF && known != lang))
                continue;
            m_current = known;
            // A failure here sends LoadBestLang on to its next candidate. For kExeLang the result
            // is ignored, so the last resort can't fail at this point.
            if (known != kExeLang && !gui::SetUiLanguage(known))
                return false;
            if (known == kExeLang)
                gui::SetUiLanguage(known);
            SetResourceLanguage(known);
            return true;
        }
    }
    return false;
}

void CLangSupport::LoadBestLang(uint16_t optionLangId)
{
    const uint16_t candidates[] = {optionLangId, LangIdOf(QLocale::system()),
                                   LangIdOf(QLocale(QLocale::system().uiLanguages().value(0)))};
    for (uint16_t lang : candidates) {
        m_current = lang;
        if (LoadCurrentLanguage())
            return;
    }
    m_current = kExeLang;
    LoadCurrentLanguage();
}

uint16_t CLangSupport::GetLangIdFromCommand(int id) const
{
    const int index = id - ID_LANGUAGE_FIRST;
    return index >= 0 && index < static_cast<int>(m_languages.size()) ? m_languages[index] : 0;
}

bool CLangSupport::SelectLanguage(int id)
{
    const uint16_t lang = GetLangIdFromCommand(id);
    if (lang == 0 || lang == m_current)
        return false;
    // This may settle on another language than the one asked for, so m_current is what gets
    // stored, not lang.
    LoadBestLang(lang);
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
    reg.WriteDword(u"", u"LangId", m_current);
    return true;
}

QString CLangSupport::DisplayName(uint16_t lang)
{
    QLocale locale;
    switch (lang & 0x3FF) {
    case 0x15:
        locale = QLocale(QLocale::Polish, QLocale::Poland);
        break;
    case 0x09:
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
        break;
    default:
        return QStringLiteral("%1 - ???").arg(lang);
    }
    QString name = locale.nativeLanguageName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

}  // namespace shell
