/*
 * Looks a result code up in a table of English and Polish texts and returns the one for the
 * language chosen last. That language is a single process-wide atomic, so ulv_set_lang in one
 * thread changes what ulv_errstr returns in the others.
 */
#include "ulv/ulv.h"

#include <atomic>

namespace {

struct Text {
    int code;
    const char* en;
    const char* pl;
};

constexpr Text kTexts[] = {
    {ULV_OK, "The value is valid", "Wartość jest poprawna"},
    {ULV_ERR_ARG, "No value given", "Nie podano wartości"},
    {ULV_ERR_LENGTH, "Wrong number of characters", "Nieprawidłowa liczba znaków"},
    {ULV_ERR_DIGIT, "Only digits are allowed", "Dozwolone są tylko cyfry"},
    {ULV_ERR_CHECKSUM, "Wrong check digit", "Nieprawidłowa cyfra kontrolna"},
    {ULV_ERR_DATE, "The date of birth in the PESEL number does not exist",
     "Data urodzenia w numerze PESEL nie istnieje"},
    {ULV_ERR_EMAIL, "Invalid e-mail address", "Nieprawidłowy adres e-mail"},
    {ULV_ERR_REGEX, "Invalid regular expression", "Nieprawidłowe wyrażenie regularne"},
    {ULV_ERR_NO_MATCH, "The value does not match the regular expression",
     "Wartość nie pasuje do wyrażenia regularnego"},
    {ULV_ERR_MATCH_LIMIT, "Matching the regular expression takes too long",
     "Dopasowanie wyrażenia regularnego trwa zbyt długo"},
    {ULV_ERR_MEMORY, "Out of memory", "Brak pamięci"},
};

constexpr Text kUnknown = {-1, "Unknown error", "Nieznany błąd"};

std::atomic<int> g_lang{ULV_LANG_EN};

} // namespace

extern "C" const char* ulv_errstr(int code)
{
    // Stays selected when no row matches, so code 99 gives "Unknown error" rather than null.
    const Text* text = &kUnknown;
    for (const Text& t : kTexts)
        if (t.code == code)
            text = &t;
    // Relaxed order is enough because the language guards no other data: the texts are constants
    // that live as long as the process.
    return g_lang.load(std::memory_order_relaxed) == ULV_LANG_PL ? text->pl : text->en;
}

extern "C" void ulv_set_lang(int lang)
{
    if (lang == ULV_LANG_EN || lang == ULV_LANG_PL)
        g_lang.store(lang, std::memory_order_relaxed);
}
