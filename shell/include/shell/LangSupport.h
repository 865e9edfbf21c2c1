// The languages of the windows: the program's own Polish texts and the
// translations shipped as data files with it (English). A choice is stored
// and takes full effect at the next start.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace shell {

class CLangSupport {
public:
    // The program's own language.
    static constexpr uint16_t kExeLang = 0x0415;

    void EnumLanguages();
    const std::vector<uint16_t>& Languages() const { return m_languages; }
    uint16_t GetCurrentLanguage() const { return m_current; }
    void SetCurrentLanguage(uint16_t lang) { m_current = lang; }

    // Makes the current language the windows' and the texts' language;
    // false when it has no translation (a sublanguage falls back to its
    // primary language).
    bool LoadCurrentLanguage();
    // The first language that loads of: the option, the user's languages;
    // the program's own language otherwise.
    void LoadBestLang(uint16_t optionLangId);
    uint16_t GetLangIdFromCommand(int id) const;
    // True when the item's language differs from the current one; stores
    // it as the user's LangId.
    bool SelectLanguage(int id);

    static QString DisplayName(uint16_t lang);

private:
    std::vector<uint16_t> m_languages;
    uint16_t m_current = 0;
};

}  // namespace shell
