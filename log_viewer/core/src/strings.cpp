/*
 * Holds Polish and English texts and hands them out by number. LoadText finds the entry by binary
 * search in a constant table and picks the language; FormatText gets its pattern from LoadText and
 * puts the arguments in place of the placeholders. The language is one setting shared by the whole
 * process and read at each lookup, so SetUiLanguage acts on later lookups and leaves strings
 * already handed out as they were.
 */
#include "log_viewer_core/strings.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace sevrin {

namespace {

// One text in both languages, stored as UTF-8, which LoadText relies on when it decodes.
// FormatText fills placeholders by position, so both versions need the same placeholders in the
// same order; a translation that swapped "%d" and "%s" would get its arguments swapped without any
// error.
struct Entry {
    int id;
    const char* pl;
    const char* en;
};

// Sorted by id.
constexpr Entry kTable[] = {
    {138, "Brak pamięci RAM.", "No free memory."},
    {139, "Operacja liczenia skrótu nie powiodła się.", "Hash function failed."},
    {140, "Operacja weryfikacji podpisu nie powiodła się.", "RSA public decrypt failed."},
    {141, "Odczytanie informacji o skrócie z bufora nie powiodło się.", "Failed to read hash from buffer."},
    {142, "Pobranie informacji o typie funkcji skrótu nie powiodło się.", "Failed to get information about hash type."},
    {143, "Nieznany typ funkcji skrótu.", "Unknown hash function type."},
    {144, "Operacja pobrania skrótu nie powiodła się.", "Failed to get hash value from object."},
    {154, "Nagłówek rejestru nie przeszedł weryfikacji integralności",
     "Registry header has not passed the integrity test"},
    {155, "Nagłówek rejestru przeszedł weryfikację integralności", "Registry header has passed the integrity test"},
    {156, "Integralność nagłówka rejestru nie była sprawdzana", "Registry header integrity was not checked"},
    {158, "Rejestr nie przeszedł weryfikacji integralności", "Registry has not passed the integrity test"},
    {159, "Rejestr przeszedł weryfikację integralności", "Registry has passed the integrity test"},
    {160, "Integralność rejestru nie była sprawdzana", "Register integrity was not checked"},
    {167, "Wystapił błąd w trakcie odczytu elementu.", "An error occurred while reading element."},
    {168, "Przeszedł test", "Test passed"},
    {169, "Nie przeszedł testu", "Test failed"},
    {170, "Nie sprawdzana", "Not checked"},
    {171, "Test nie powiódł się.", "Test failed"},
    {172, "Brak certyfikatu CA.", "No CA certificate."},
    {173, "Brak certyfikatu serwera rejestrów.", "No log server registry certificate."},
    {174, "Nie podano nazwy pliku rejestru.", "Registry file name not specified."},
    {175, "Nie można otworzyć pliku %s. Powód błędu: %u.", "Failed to open file %s. Error code: %u."},
    {176, "Plik rejestru jest pusty.", "Registry file is empyt."},
    {177, "Wczytanie nagłówka rejestru nie powiodło się.", "Failed to read registry header."},
    {179, "Wczytywanie danych rekordu nie powiodło się.", "Failed to load registry data."},
    {181, "Wczytywanie danych rekordu nie powiodło się.", "Failed to load record data."},
    {182, "Nie podano nazwy pliku z kluczem sesyjnym.", "Session key file name not specified."},
    {183, "Nie można otworzyć pliku %s. Powód błędu: %u.", "Failed to open file %s. Error code: %u."},
    {184, "Wczytanie zaszyfrowanego klucza z pliku nie powiodło się.", "Failed to load encrypted key file."},
    {185, "Numer rekordu", "Record number"},
    {186, "Data i czas zapisu rekordu", "Record save date and time"},
    {187, "Nazwa aplikacji", "Application name"},
    {188, "ID Aplikacji", "Application ID"},
    {189, "Data i czas", "Date and time"},
    {190, "ID Przestrzeni", "V-SPACE ID"},
    {191, "Domena", "Domain"},
    {192, "Subdomena", "Subdomain"},
    {193, "Host", "Host"},
    {194, "Sesja", "Session"},
    {195, "Identyfikator", "Identifier"},
    {196, "Kod", "Code"},
    {197, "Typ", "Type"},
    {198, "Opis", "Description"},
    {199, "Podpis poprzedniego pliku logu jest pusty.", "Previous file signature not found."},
    {200, "Pole głównego certyfikatu repozytorium serwera logów jest puste.",
     "Log server registry certificate is not specified."},
    {201, "Wczytanie certyfikatu nie powiodło się.", "Failed to read certificate."},
    {202, "Odczyt klucza publicznego z certyfikatu serwera logów nie powiódł się.",
     "Failed to read the public key from the log server certificate."},
    {204, "Próba nawiązania komunikacji z czytnikiem nie powiodła się. Sprawdź ustawienia.",
     "Failed to establish communication with the smartcard. Check the settings."},
    {220, "Błąd w trakcie weryfikacji integralności rejestru.", "Error while verifying the register's integrity."},
    {221, "Rejestr (%s) nie przeszedł weryfikacji integralności z poprzednim (%s).",
     "Register (%s) has not passed the integrity check with the previous one (%s)."},
    {222, "Rejestr (%s) przeszedł weryfikację integralności z poprzednim (%s).",
     "Register (%s) has passed the integrity check with the previous one (%s)."},
    {243, "Nie znaleziono katalogu z zapisanymi filtrami.", "Directory with saved filters not found."},
    {244, "zawiera", "contains"},
    {245, "nie zawiera", "not contains"},
    {246, "pusty", "empty"},
    {247, "nie pusty", "not empty"},
    {271, "Numer", "Number"},
    {272, "Czas zapisu", "Save time"},
    {273, "Nazwa aplikacji", "Application name"},
    {274, "ID Aplikacji", "Application ID"},
    {275, "Czas wystąpienia", "Event time"},
    {276, "Host", "Host"},
    {277, "Sesja", "Session"},
    {278, "Tożsamość", "Identity"},
    {279, "Domena", "Domain"},
    {280, "Subdomena", "Subdomain"},
    {281, "Element", "Item"},
    {282, "Typ", "Type"},
    {283, "Kod", "Code"},
    {284, "Szczegóły", "Description"},
    {285, "Nie można pobrać rekordu rejestru.", "Failed to read registry record."},
    {kTextKeyBlockShort, "Odszyfrowany blok klucza sesyjnego jest za krótki.",
     "The decrypted session key block is too short."},
    {kTextSignerNotTrusted, "Podpisujący rejestr nie jest zaufany", "The register's signer is not trusted"},
    {kTextFindingHeaderSignature, "Podpis nagłówka nie zgadza się z nagłówkiem.",
     "The header signature does not match the header."},
    {kTextFindingRecordSignature, "Rekord %d: podpis nie zgadza się z treścią rekordu.",
     "Record %d: the signature does not match the record."},
    {kTextFindingBrokenLink, "Rekord %d: powiązanie z poprzednim rekordem jest zerwane.",
     "Record %d: the link to the previous record is broken."},
    {kTextFindingMissingRecords, "Brak rekordów o numerach od %d do %d.", "Records %d to %d are missing."},
    {kTextFindingOutOfOrder, "Rekord %d stoi po rekordzie %d: kolejność jest naruszona.",
     "Record %d stands after record %d: the order is broken."},
    {kTextFindingChainMissing, "Brak podpisu łańcucha: rejestr jest niekompletny.",
     "The chain signature is missing: the register is incomplete."},
    {kTextFindingChainMismatch, "Podpis łańcucha nie zgadza się z zawartością rejestru.",
     "The chain signature does not match the register's contents."},
    {kTextFindingReadStopped, "Odczyt przerwany po %d rekordach: plik jest ucięty lub uszkodzony.",
     "Reading stopped after %d records: the file is truncated or damaged."},
    {kTextFindingUnexpectedItem, "Odczyt przerwany po %d rekordach: nieoczekiwany element %s.",
     "Reading stopped after %d records: unexpected item %s."},
    {kTextFindingForeignInRecord, "Rekord %d: element %s stoi w miejscu elementu %s; odczyt przerwany.",
     "Record %d: item %s stands where item %s should; reading stopped."},
    {kTextFindingTrailingBytes, "Po podpisie łańcucha stoi jeszcze %d bajtów, których nie obejmuje żaden podpis.",
     "%d bytes follow the chain signature; no signature covers them."},
    {kTextVerdictTrusted, "Rejestr jest nienaruszony i podpisany przez zaufany serwer logów.",
     "The register is intact and signed by the trusted log server."},
    {kTextVerdictFailed, "Rejestr nie przeszedł weryfikacji integralności.",
     "The register has not passed the integrity check."},
    {kTextVerdictNotChecked, "Integralność rejestru nie była sprawdzana.", "The register's integrity was not checked."},
    {kTextVerdictNotTrusted, "Rejestr nie jest podpisany przez zaufany serwer logów.",
     "The register is not signed by the trusted log server."},
    {kTextFindingNoRecords, "Rejestr nie zawiera żadnego rekordu, więc jego rekordy nie mogły przejść weryfikacji.",
     "The register holds no records, so no record could pass the check."},
};

// The binary search in LoadText needs this order; an entry out of place could make it miss texts
// that are in the table. The check runs at compile time and also covers the named ids at the end,
// whose values are set elsewhere. Two neighbours with equal ids still pass, and the search would
// then find the first of them.
static_assert(std::is_sorted(std::begin(kTable), std::end(kTable),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

// Atomic, so one thread may change the language while others load texts without a lock. English
// applies until SetUiLanguage is called.
std::atomic<int> g_lang{kLangEnglish};

} // namespace

// Any value other than kLangPolish selects English, so g_lang holds one of two values and LoadText
// can choose with a single test.
void SetUiLanguage(int lang)
{
    g_lang = lang == kLangPolish ? kLangPolish : kLangEnglish;
}

// Gives the value after that reduction, which may differ from the number passed to SetUiLanguage.
int UiLanguage()
{
    return g_lang;
}

// Gives a null string for an id that is not in the table; callers get no other sign of it.
QString LoadText(int id)
{
    // Finds the first entry whose id is not below the wanted one. That may be a different entry,
    // because the ids have gaps, or the end of the table. For 157 the search stops at 158, so the
    // id has to be compared before the entry is used, and the end has to be ruled out before the
    // id is read.
    auto it = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                               [](const Entry& e, int value) { return e.id < value; });
    if (it == std::end(kTable) || it->id != id)
        return {};
    return QString::fromUtf8(g_lang == kLangPolish ? it->pl : it->en);
}

// Arguments are finished strings, so "%s", "%d" and "%u" all mean "the next argument" and no
// number formatting takes place. With id 175 in English, the arguments "a.log" and "2" give
// "Failed to open file a.log. Error code: 2." Surplus arguments are ignored, and placeholders left
// without an argument stay in the text as written. An unknown id gives an empty result, whatever
// the arguments.
QString FormatText(int id, std::initializer_list<QString> args)
{
    const QString pattern = LoadText(id);
    QString out;
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // The bound on i + 1 keeps a "%" at the very end from reading past the pattern; it is
        // copied like other characters. "%%" is no escape here: the first sign is copied and the
        // second is looked at again, so "%%d" gives "%" and then an argument.
        if (c == u'%' && i + 1 < pattern.size() && QStringView(u"sdu").contains(pattern[i + 1]) &&
            next != args.end()) {
            // The argument goes straight to the output and is not scanned, so a file name that
            // contains "%d" takes no further argument.
            out += *next++;
            // Steps over the placeholder's letter; the loop's own increment then moves to the next
            // character.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace sevrin
