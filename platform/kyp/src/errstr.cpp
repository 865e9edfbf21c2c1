/*
 * Turns the library's integer error codes into short texts in English or Polish. A call to
 * kyp_errstr reads the current language, drops the sign of a negative code, and then either finds
 * a fixed text in a table or, for a token fault that carries a PKCS#11 return value, composes a
 * text with that value's name and number. Fixed texts are literals and composed ones are cached,
 * so a caller may keep the pointer it gets and must not free it. The language is one process-wide
 * atomic that kyp_set_lang changes.
 */
#include "kyp/errors.h"

#include <p11-kit-1/p11-kit/pkcs11.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Both texts must be string literals or live as long, because their pointers are handed straight
// to callers of kyp_errstr.
struct ErrorText {
    int code;
    const char* en;
    const char* pl;
};

// Lookup scans these rows from the top and takes the first match, so their order has no meaning as
// long as no code repeats. A code without a row here reads as "Unknown error".
constexpr ErrorText kTexts[] = {
    {KYP_OK, "Success", "Operacja zakończona pomyślnie"},
    {KYP_ERR_INVALID_ARG, "Invalid argument", "Nieprawidłowy argument"},
    {KYP_ERR_MEMORY, "Out of memory", "Brak pamięci"},
    {KYP_ERR_FILE_OPEN, "Cannot open the file", "Nie można otworzyć pliku"},
    {KYP_ERR_FILE_READ, "Cannot read the file", "Nie można odczytać pliku"},
    {KYP_ERR_FILE_WRITE, "Cannot write the file", "Nie można zapisać pliku"},
    {KYP_ERR_FILE_SIZE, "The file is too large", "Plik jest za duży"},
    {KYP_ERR_BUFFER_SMALL, "Buffer too small", "Za mały bufor"},
    {KYP_ERR_DECODE, "Malformed encoded data", "Nieprawidłowo zakodowane dane"},
    {KYP_ERR_ABSENT, "The object is absent", "Brak obiektu"},
    {KYP_ERR_ENCODE, "Cannot encode the object", "Nie można zakodować obiektu"},
    {KYP_ERR_UNSUPPORTED, "Unsupported algorithm, format or kind",
     "Nieobsługiwany algorytm, format lub rodzaj"},
    {KYP_ERR_DIGEST, "Digest computation failed", "Błąd obliczania skrótu"},
    {KYP_ERR_RANDOM, "Random generator failure", "Błąd generatora liczb losowych"},
    {KYP_ERR_CHARSET, "Invalid text encoding", "Nieprawidłowe kodowanie tekstu"},
    {KYP_ERR_SIGN, "Signing failed", "Błąd składania podpisu"},
    {KYP_ERR_VERIFY, "The signature does not verify", "Podpis jest nieprawidłowy"},
    {KYP_ERR_CERT_VERIFY, "The certificate does not verify", "Weryfikacja certyfikatu nie powiodła się"},
    {KYP_ERR_KEY_MISMATCH, "The key does not match the certificate", "Klucz nie pasuje do certyfikatu"},
    {KYP_ERR_PASSWORD, "Wrong password", "Nieprawidłowe hasło"},
    {KYP_ERR_MUTEX, "Mutex operation failed", "Błąd operacji na muteksie"},
    {KYP_ERR_MODULE, "Cannot load the PKCS#11 module", "Nie można załadować modułu PKCS#11"},
    {KYP_ERR_SLOT, "No such slot", "Brak takiego gniazda"},
    {KYP_ERR_SESSION, "No session is open on the token", "Brak otwartej sesji z tokenem"},
    {KYP_ERR_TLS, "TLS failure", "Błąd protokołu TLS"},
    {KYP_ERR_CONNECT, "Connection failed", "Nie można nawiązać połączenia"},
    {KYP_ERR_TIMEOUT, "Operation timed out", "Przekroczono czas oczekiwania"},
    {KYP_ERR_CLOSED, "The peer closed the connection", "Druga strona zamknęła połączenie"},
    {KYP_ERR_INTERNAL, "Internal error of the crypto library", "Błąd wewnętrzny biblioteki kryptograficznej"},
    {KYP_ERR_TOKEN, "Token fault", "Błąd tokenu"},
    {KYP_ERR_NOT_FOUND, "No matching entry", "Brak pasującego elementu"},
    {KYP_ERR_CERT_DIFFERS, "The certificates differ", "Certyfikaty są różne"},
    {KYP_ERR_PIN_CANCELLED, "PIN or password entry cancelled", "Anulowano wprowadzanie kodu PIN lub hasła"},
    {KYP_ERR_TOKEN_ABSENT, "No token in the slot", "Brak tokenu w gnieździe"},
    {KYP_ERR_PIN_INCORRECT, "Incorrect PIN", "Niepoprawny kod PIN"},
    {KYP_ERR_MECHANISM, "The token does not support the mechanism", "Token nie obsługuje mechanizmu"},
    {KYP_ERR_OTHER_METHOD, "Another login method was requested", "Wybrano inną metodę logowania"},
};

// This row stays out of kTexts, so it is reached only when the scan finds nothing. It is a
// namespace constant because Lookup returns it by reference.
constexpr ErrorText kUnknown = {-1, "Unknown error", "Nieznany błąd"};

// The # operator takes the argument before macro expansion, so the text is the constant's name and
// not its number. The cast narrows the header's constant to the unsigned type that CkrName stores.
#define KYP_CKR(name) {static_cast<unsigned>(name), #name}
struct CkrName {
    unsigned value;
    const char* name;
};
constexpr CkrName kCkrNames[] = {
    KYP_CKR(CKR_OK), KYP_CKR(CKR_CANCEL), KYP_CKR(CKR_HOST_MEMORY), KYP_CKR(CKR_SLOT_ID_INVALID),
    KYP_CKR(CKR_GENERAL_ERROR), KYP_CKR(CKR_FUNCTION_FAILED), KYP_CKR(CKR_ARGUMENTS_BAD),
    KYP_CKR(CKR_NO_EVENT), KYP_CKR(CKR_NEED_TO_CREATE_THREADS), KYP_CKR(CKR_CANT_LOCK),
    KYP_CKR(CKR_ATTRIBUTE_READ_ONLY), KYP_CKR(CKR_ATTRIBUTE_SENSITIVE),
    KYP_CKR(CKR_ATTRIBUTE_TYPE_INVALID), KYP_CKR(CKR_ATTRIBUTE_VALUE_INVALID),
    KYP_CKR(CKR_ACTION_PROHIBITED), KYP_CKR(CKR_DATA_INVALID), KYP_CKR(CKR_DATA_LEN_RANGE),
    KYP_CKR(CKR_DEVICE_ERROR), KYP_CKR(CKR_DEVICE_MEMORY), KYP_CKR(CKR_DEVICE_REMOVED),
    KYP_CKR(CKR_ENCRYPTED_DATA_INVALID), KYP_CKR(CKR_ENCRYPTED_DATA_LEN_RANGE),
    KYP_CKR(CKR_FUNCTION_CANCELED), KYP_CKR(CKR_FUNCTION_NOT_PARALLEL),
    KYP_CKR(CKR_FUNCTION_NOT_SUPPORTED), KYP_CKR(CKR_KEY_HANDLE_INVALID), KYP_CKR(CKR_KEY_SIZE_RANGE),
    KYP_CKR(CKR_KEY_TYPE_INCONSISTENT), KYP_CKR(CKR_KEY_NOT_NEEDED), KYP_CKR(CKR_KEY_CHANGED),
    KYP_CKR(CKR_KEY_NEEDED), KYP_CKR(CKR_KEY_INDIGESTIBLE), KYP_CKR(CKR_KEY_FUNCTION_NOT_PERMITTED),
    KYP_CKR(CKR_KEY_NOT_WRAPPABLE), KYP_CKR(CKR_KEY_UNEXTRACTABLE), KYP_CKR(CKR_MECHANISM_INVALID),
    KYP_CKR(CKR_MECHANISM_PARAM_INVALID), KYP_CKR(CKR_OBJECT_HANDLE_INVALID),
    KYP_CKR(CKR_OPERATION_ACTIVE), KYP_CKR(CKR_OPERATION_NOT_INITIALIZED), KYP_CKR(CKR_PIN_INCORRECT),
    KYP_CKR(CKR_PIN_INVALID), KYP_CKR(CKR_PIN_LEN_RANGE), KYP_CKR(CKR_PIN_EXPIRED),
    KYP_CKR(CKR_PIN_LOCKED), KYP_CKR(CKR_SESSION_CLOSED), KYP_CKR(CKR_SESSION_COUNT),
    KYP_CKR(CKR_SESSION_HANDLE_INVALID), KYP_CKR(CKR_SESSION_PARALLEL_NOT_SUPPORTED),
    KYP_CKR(CKR_SESSION_READ_ONLY), KYP_CKR(CKR_SESSION_EXISTS), KYP_CKR(CKR_SESSION_READ_ONLY_EXISTS),
    KYP_CKR(CKR_SESSION_READ_WRITE_SO_EXISTS), KYP_CKR(CKR_SIGNATURE_INVALID),
    KYP_CKR(CKR_SIGNATURE_LEN_RANGE), KYP_CKR(CKR_TEMPLATE_INCOMPLETE),
    KYP_CKR(CKR_TEMPLATE_INCONSISTENT), KYP_CKR(CKR_TOKEN_NOT_PRESENT),
    KYP_CKR(CKR_TOKEN_NOT_RECOGNIZED), KYP_CKR(CKR_TOKEN_WRITE_PROTECTED),
    KYP_CKR(CKR_UNWRAPPING_KEY_SIZE_RANGE), KYP_CKR(CKR_UNWRAPPING_KEY_TYPE_INCONSISTENT),
    KYP_CKR(CKR_USER_ALREADY_LOGGED_IN), KYP_CKR(CKR_USER_NOT_LOGGED_IN),
    KYP_CKR(CKR_USER_PIN_NOT_INITIALIZED), KYP_CKR(CKR_USER_TYPE_INVALID),
    KYP_CKR(CKR_USER_ANOTHER_ALREADY_LOGGED_IN), KYP_CKR(CKR_USER_TOO_MANY_TYPES),
    KYP_CKR(CKR_WRAPPED_KEY_INVALID), KYP_CKR(CKR_WRAPPED_KEY_LEN_RANGE),
    KYP_CKR(CKR_WRAPPING_KEY_HANDLE_INVALID), KYP_CKR(CKR_WRAPPING_KEY_SIZE_RANGE),
    KYP_CKR(CKR_WRAPPING_KEY_TYPE_INCONSISTENT), KYP_CKR(CKR_RANDOM_SEED_NOT_SUPPORTED),
    KYP_CKR(CKR_RANDOM_NO_RNG), KYP_CKR(CKR_DOMAIN_PARAMS_INVALID), KYP_CKR(CKR_CURVE_NOT_SUPPORTED),
    KYP_CKR(CKR_BUFFER_TOO_SMALL), KYP_CKR(CKR_SAVED_STATE_INVALID), KYP_CKR(CKR_INFORMATION_SENSITIVE),
    KYP_CKR(CKR_STATE_UNSAVEABLE), KYP_CKR(CKR_CRYPTOKI_NOT_INITIALIZED),
    KYP_CKR(CKR_CRYPTOKI_ALREADY_INITIALIZED), KYP_CKR(CKR_MUTEX_BAD), KYP_CKR(CKR_MUTEX_NOT_LOCKED),
    KYP_CKR(CKR_NEW_PIN_MODE), KYP_CKR(CKR_NEXT_OTP), KYP_CKR(CKR_EXCEEDED_MAX_ITERATIONS),
    KYP_CKR(CKR_FIPS_SELF_TEST_FAILED), KYP_CKR(CKR_LIBRARY_LOAD_FAILED), KYP_CKR(CKR_PIN_TOO_WEAK),
    KYP_CKR(CKR_PUBLIC_KEY_INVALID), KYP_CKR(CKR_FUNCTION_REJECTED),
};
#undef KYP_CKR

// Relaxed access is enough here: the value is a lone integer, and no other data is published
// through it.
std::atomic<int> g_lang{KYP_LANG_EN};

const ErrorText& Lookup(int code)
{
    for (const ErrorText& t : kTexts)
        if (t.code == code)
            return t;
    return kUnknown;
}

const char* InLanguage(const ErrorText& t, int lang)
{
    return lang == KYP_LANG_PL ? t.pl : t.en;
}

// Token fault texts carry the module's code; each distinct text is made once
// and kept for the life of the process so that the pointer stays valid.
const char* TokenFaultText(uint32_t ckr, int lang)
{
    // One lock covers both the search and the insertion, so two threads asking for the same new
    // text cannot build it twice or disturb the map.
    static std::mutex guard;
    static std::unordered_map<uint64_t, std::string> made;
    // The language fills the upper 32 bits and the module's code the lower 32, so the same fault
    // in English and in Polish gets two separate entries.
    uint64_t key = (static_cast<uint64_t>(lang) << 32) | ckr;
    std::lock_guard lock(guard);
    auto it = made.find(key);
    if (it != made.end())
        return it->second.c_str();
    const char* name = nullptr;
    // A value missing from the table leaves name null, and the text then shows the number alone.
    for (const CkrName& c : kCkrNames)
        if (c.value == ckr)
            name = c.name;
    // The longest name in the table, CKR_UNWRAPPING_KEY_TYPE_INCONSISTENT, has 36 characters. With
    // ": ", " (0x", eight hex digits and ")" that makes 51 plus the terminator, which fits. A
    // longer name would be cut short by snprintf.
    char detail[64];
    if (name)
        std::snprintf(detail, sizeof detail, ": %s (0x%X)", name, ckr);
    else
        std::snprintf(detail, sizeof detail, ": 0x%X", ckr);
    std::string text = std::string(InLanguage(Lookup(KYP_ERR_TOKEN), lang)) + detail;
    // Elements of an unordered_map keep their address when it rehashes, so pointers returned
    // earlier survive later insertions. Entries must not be erased or rewritten, since callers may
    // still hold them. In English, code 0xA0 gives "Token fault: CKR_PIN_INCORRECT (0xA0)".
    return made.emplace(key, std::move(text)).first->second.c_str();
}

} // namespace

extern "C" const char* kyp_errstr(int code)
{
    // The language is read once per call, so a concurrent kyp_set_lang cannot mix two languages
    // within one text.
    int lang = g_lang.load(std::memory_order_relaxed);
    // Private-key operations report their failures as negative codes.
    if (code < 0 && code != INT_MIN)
        code = -code;
    if (KYP_ERR_DETAIL(code) != 0 && KYP_ERR_BASE(code) == KYP_ERR_TOKEN)
        return TokenFaultText(KYP_ERR_DETAIL(code), lang);
    // Other codes with a detail in the high half read as their library code.
    if (KYP_ERR_DETAIL(code) != 0 && KYP_ERR_BASE(code) != KYP_OK)
        code = KYP_ERR_BASE(code);
    return InLanguage(Lookup(code), lang);
}

// A value other than the two languages is ignored without notice and the former setting stays.
// Texts already handed out keep the language they were made in.
extern "C" void kyp_set_lang(int lang)
{
    if (lang == KYP_LANG_EN || lang == KYP_LANG_PL)
        g_lang.store(lang, std::memory_order_relaxed);
}
