#include "support.h"

#include "kyp/errors.h"
#include "morva/ua_errors.h"
#include "ulv/ulv.h"

#include <string>

using namespace brixtest;

namespace {

// Sets the language of the library and of this program's own copies of the
// crypto and validation libraries; English again afterwards.
struct Lang {
    explicit Lang(int lang) { Set(lang); }
    ~Lang() { Set(1); }
    static void Set(int lang)
    {
        brixapi_set_lang(lang);
        kyp_set_lang(lang);
        ua_set_lang(lang);
        ulv_set_lang(lang);
    }
};

TEST(ErrorTexts, TablesInBothLanguages)
{
    const struct {
        int code;
        const char* en;
        const char* pl;
    } cases[] = {
        {0, "OK", "OK"},
        {1, "Invalid input parameter of function", "Nieprawidłowy parametr funkcji, brak parametru lub brak wartości"},
        {24, "Failed to receive data from the peer", "Błąd funkcji pobierajacej dane z serwera przez socket"},
        {51, "Authentication failed", "Autoryzacja użytkownika nie powiodła się"},
        {117, "Card PIN is expired. PIN code needs to be changed.", "PIN na tej karcie wygasł. Wymagana zmiana kodu PIN"},
        {122, "Invalid version of Rov-GATEWAY server", "Nieprawidłowa wersja serwera Rov-GATEWAY"},
        {122 + 65536, "Invalid version of Rov-GATEWAY server", "Nieprawidłowa wersja serwera Rov-GATEWAY"},
        {77, "Inny nieznany błąd", "Inny nieznany błąd"},    // no row of its own
        {123, "Inny nieznany błąd", "Inny nieznany błąd"},
        {65535, "Inny nieznany błąd", "Inny nieznany błąd"},
        {-1, "Inny nieznany błąd", "Inny nieznany błąd"},
    };
    for (int lang : {1, 2}) {
        Lang l(lang);
        for (const auto& c : cases)
            EXPECT_STREQ(brixapi_errstr(c.code), lang == 1 ? c.en : c.pl) << c.code;
    }
}

TEST(ErrorTexts, OtherLibrariesTextsInTheChosenLanguage)
{
    for (int lang : {1, 2}) {
        Lang l(lang);
        EXPECT_STREQ(brixapi_errstr(BRIXAPI_COMPOSITE(KYP_ERR_MEMORY, 52)), kyp_errstr(KYP_ERR_MEMORY));
        EXPECT_STREQ(brixapi_errstr(BRIXAPI_COMPOSITE(ULV_ERR_EMAIL, 110)), ulv_errstr(ULV_ERR_EMAIL));
        EXPECT_STREQ(brixapi_errstr(BRIXAPI_COMPOSITE(UA_ERR_MEMORY, 106)), ua_error(UA_ERR_MEMORY));
        EXPECT_STRNE(brixapi_errstr(BRIXAPI_COMPOSITE(KYP_ERR_MEMORY, 52)), brixapi_errstr(52));
    }
    // The libraries' own texts change with the language too.
    std::string en, pl;
    {
        Lang l(1);
        en = brixapi_errstr(BRIXAPI_COMPOSITE(KYP_ERR_PASSWORD, 52));
    }
    {
        Lang l(2);
        pl = brixapi_errstr(BRIXAPI_COMPOSITE(KYP_ERR_PASSWORD, 52));
    }
    EXPECT_NE(en, pl);
}

TEST(ErrorTexts, OtherLanguageNumbersAreIgnored)
{
    Lang l(2);
    for (int ignored : {0, 3, -1})
        brixapi_set_lang(ignored);
    EXPECT_STREQ(brixapi_errstr(18), "Brak połączenia z serwerem BRIX");
}

} // namespace
