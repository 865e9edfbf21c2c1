/*
 * Turns the library's status codes into English or Polish text and passes failures to one optional
 * process-wide hook. Report copies the hook under a lock, calls it after the lock is released and
 * hands the same code back, so a caller can report and return in one statement. ua_error is a
 * separate lookup that indexes a fixed table by code and picks the column from the current
 * language. The language and the hook are shared by all threads, the first as an atomic, the
 * second behind a mutex.
 */
#include "internal.h"

#include <atomic>
#include <mutex>

namespace {

// Both texts are string literals, so the pointers given out by ua_error stay valid for the whole
// run and must not be freed.
struct ErrorText {
    const char* en;
    const char* pl;
};

// Indexed by code - 0x7000.
constexpr ErrorText kTexts[] = {
    {"", ""},
    {"Buffer is too small", "Podano zbyt mały bufor na dane"},
    {"Wrong Base64 format", "Nieprawidłowy format Base64"},
    {"Base64 encoding error", "Błąd kodowania Base64"},
    {"Base64 decoding error", "Błąd dekodowania Base64"},
    {"Null pointer value", "Wskaźnik ma wartość NULL"},
    {"Wrong input parameter of function", "Podano nieprawidłowy parametr wejściowy funkcji"},
    {"Memory allocation error", "Błąd alokacji pamięci"},
    {"File opening error", "Błąd otwarcia pliku"},
    {"File reading error", "Błąd odczytu pliku"},
    {"File writting error", "Błąd zapisu pliku"},
    {"Wrong HTTP method", "Nieprawidłowa metoda HTTP"},
    {"Wrong query format", "Nieprawidłowy format zapytania"},
    {"Wrong cookie format", "Nieprawidłowy format ciasteczka"},
    {"Whole allocated memory is full", "Cały zaalokowany obszar jest już zajęty"},
    {"Cannot get time", "Nie można pobrać czasu"},
    {"Item not found", "Brak podanego elementu"},
    {"Wrong string format", "Nieprawidłowy format ciągu wejściowego"},
    {"Bad file name", "Nieprawidłowa nazwa pliku"},
    {"File already exist", "Plik już istnieje"},
    {"Failed to generate unique UUID", "Nie udało się wygenerować unikalnego UUID"},
    {"Specified path is not a directory", "Podana ścieżka nie jest katalogiem"},
    {"Specified path is not a file", "Podana ścieżka nie jest plikiem"},
    {"Wrong session file format", "Nieprawidłowy format pliku sesji"},
    {"Cannot create thread", "Nie można utworzyć wątku"},
    {"Thread join failed", "Nie udało się doczekać zakończenia wątku"},
    {"Suspending thread failed", "Nie udało się wstrzymać wątku"},
    {"Detaching thread failed", "Nie udało się odłączyć wątku"},
    {"Canceling thread failed", "Nie udało się anulować wątku"},
    {"Fifo not found", "Nie znaleziono kolejki FIFO"},
    {"Cannot create fifo", "Nie można utworzyć kolejki FIFO"},
    {"Cannot remove fifo", "Nie można usunąć kolejki FIFO"},
    {"Cannot open fifo", "Nie można otworzyć kolejki FIFO"},
    {"Fifo is not initialized", "Kolejka FIFO nie została zainicjowana"},
    {"Fifo writting error", "Błąd zapisu do kolejki FIFO"},
    {"Fifo reading error", "Błąd odczytu z kolejki FIFO"},
    {"Fifo is empty", "Kolejka FIFO jest pusta"},
    {"Failed to open socket", "Nie udało się otworzyć gniazda"},
    {"Cannot connect to remote server", "Nie można połączyć się ze zdalnym serwerem"},
    {"Cannot bind to specified socket", "Nie można powiązać podanego gniazda z adresem"},
    {"Cannot listen on specified socket", "Nie można nasłuchiwać na podanym gnieździe"},
    {"Cannot accept client connection", "Nie można przyjąć połączenia klienta"},
    {"Cannot close socket", "Nie można zamknąć gniazda"},
    {"Cannot set options for socket", "Nie można ustawić opcji gniazda"},
    {"Cannot init WINSOCK", "Nie można zainicjować biblioteki WINSOCK"},
    {"Cannot read from socket", "Nie można odczytać danych z gniazda"},
    {"Cannot write to socket", "Nie można zapisać danych do gniazda"},
    {"Failed to create directory", "Nie udało się utworzyć katalogu"},
    {"This function requires libxml2 enabled version of library",
     "Ta funkcja wymaga wersji biblioteki z obsługą libxml2"},
    {"Not implemented", "Nie zaimplementowano"},
    {"Cannot create process", "Nie można utworzyć procesu"},
    {"No process", "Brak procesu"},
    {"Process has failed to execute function", "Proces nie zdołał wykonać funkcji"},
    {"Process timed out", "Upłynął limit czasu procesu"},
    {"Cookie not found", "Nie znaleziono ciasteczka"},
    {"Session timeout", "Upłynął limit czasu sesji"},
    {"Data already exist", "Dane już istnieją"},
    {"Cannot create new mutex", "Nie można utworzyć nowego muteksu"},
    {"Cannot destroy specified mutex", "Nie można zniszczyć podanego muteksu"},
    {"Cannot lock specified mutex", "Nie można zablokować podanego muteksu"},
    {"Cannot unlock specified mutex", "Nie można odblokować podanego muteksu"},
    {"Object deallocation error", "Błąd zwalniania obiektu"},
    {"Timeout", "Timeout"},
    {"Cannot create object", "Nie można utworzyć obiektu"},
    {"Conditional waiting error", "Błąd oczekiwania na zmienną warunkową"},
    {"Conditional signal error", "Błąd sygnalizowania zmiennej warunkowej"},
    {"Syntax error", "Błąd składni"},
    {"Data doesn't exist", "Dane nie istnieją"},
    {"Data parsing error", "Błąd analizy danych"},
    {"Cannot create semaphore", "Nie udało się utworzyć semafora"},
    {"Time conversion error", "Błąd konwersji czasu"},
    {"Cannot create new semaphore", "Nie udało się utworzyć semafora"},
    {"Cannot destroy specified semaphore", "Nie można zniszczyć podanego semafora"},
    {"Cannot lock specified semaphore", "Nie można zablokować podanego semafora"},
    {"Cannot signal specified semaphore", "Nie można zasygnalizować podanego semafora"},
    {"Cannot parse XML document", "Nie można przetworzyć dokumentu XML"},
    {"Unable to evaluate XPath expression", "Nie można obliczyć wyrażenia XPath"},
    {"Unable to register specified namespace and prefix",
     "Nie można zarejestrować podanej przestrzeni nazw i prefiksu"},
    {"Specified XPath expression returned more than one node",
     "Podane wyrażenie XPath zwróciło więcej niż jeden węzeł"},
    {"Unable to create a parser context for the XML schema",
     "Nie można utworzyć kontekstu parsera dla schematu XML"},
    {"The XML schema is not valid", "Schemat XML jest nieprawidłowy"},
    {"Unable to create a validation context for the XML schema",
     "Nie można utworzyć kontekstu walidacji dla schematu XML"},
    {"XML document is inconsistent with the schema", "Dokument XML jest niezgodny ze schematem"},
    {"Cannot create IPC pipe", "Nie można utworzyć potoku IPC"},
    {"Cannot read from IPC pipe", "Nie można odczytać danych z potoku IPC"},
    {"Cannot write to IPC pipe", "Nie można zapisać danych do potoku IPC"},
    {"Specified time doesn't match with schedule", "Podany czas nie pasuje do harmonogramu"},
    {"Cannot calculate next matching time for this schedule",
     "Nie można wyznaczyć następnego pasującego czasu dla tego harmonogramu"},
    {"Cannot calculate previous matching time for this schedule",
     "Nie można wyznaczyć poprzedniego pasującego czasu dla tego harmonogramu"},
    {"The call timed out before the semaphore could be locked",
     "Upłynął limit czasu, zanim udało się zablokować semafor"},
    {"The semaphore is not signaled yet", "Semafor nie został jeszcze zasygnalizowany"},
    {"Cannon create new pooled object", "Nie można utworzyć nowego obiektu w puli"},
    {"All pooled objects are used and the pool is full", "Wszystkie obiekty puli są zajęte, a pula jest pełna"},
    {"Cannot get current value of the semaphore", "Nie można pobrać bieżącej wartości semafora"},
    {"Invalid value type", "Nieprawidłowy typ wartości"},
    {"This error is not from morva API", "Podany błąd nie pochodzi z morva API"},
};
// A row's position is its code, so 0x7001 is row 1 and 0x7002 is row 2. A row added in the middle
// shifts the codes of the rows after it, and this check sees only the count, not the order.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == 96);
// The foreign-code text has to be the last row: 96 rows give indexes 0 to 95, and ua_error uses
// this one both as the upper bound and as the fallback. New rows go before it, with the constant
// and both checks moved together.
static_assert(UA_ERR_FOREIGN - 0x7000 == 95);

// Holds either UA_LANG_EN or UA_LANG_PL, since ua_set_lang refuses other values before the store.
std::atomic<int> g_lang{UA_LANG_EN};

// Guards the hook and its user pointer as a pair, so that a report can't combine a new hook with
// the user pointer of the old one.
std::mutex g_hook_mutex;
ua_error_hook_t g_hook = nullptr;
void* g_hook_user = nullptr;

constexpr char kErrorsSource[] = "ua_errors";

} // namespace

namespace morva {

int Report(const char* function, const char* source, int line, int code)
{
    ua_error_hook_t hook;
    void* user;
    {
        std::lock_guard lock(g_hook_mutex);
        hook = g_hook;
        user = g_hook_user;
    }
    // The lock is already released here, so a hook may itself call ua_set_error_hook or cause
    // another report without blocking on the mutex. In return, a thread that took its copy earlier
    // can still call the old hook after a replacement, so the old user pointer has to outlive such
    // calls.
    if (hook)
        hook(function, source, line, code, user);
    return code;
}

} // namespace morva

extern "C" const char* ua_error(int code)
{
    // Success is 0 and lies outside the 0x7000 range, so it is mapped by hand to row 0, the empty
    // text. Code 0x7003 gives index 3, the Base64 encoding error.
    int index = (code == 0) ? 0 : code - 0x7000;
    // Code 5 gives a negative index and 0x7060 gives 96, one past the table; both fall back to the
    // foreign-code text. Code 0x7000 itself also lands on index 0, and the last test sends it to
    // the fallback too, so that the empty text keeps meaning success.
    if (index < 0 || index > UA_ERR_FOREIGN - 0x7000 || (index == 0 && code != 0))
        index = UA_ERR_FOREIGN - 0x7000;
    const ErrorText& t = kTexts[index];
    // Relaxed order is enough because the language is a lone value: both columns are constant and
    // nothing else is published along with it.
    return g_lang.load(std::memory_order_relaxed) == UA_LANG_PL ? t.pl : t.en;
}

extern "C" int ua_set_lang(int lang)
{
    // A refused value leaves the current language as it was and also reaches the error hook.
    if (lang != UA_LANG_EN && lang != UA_LANG_PL)
        return UA_REPORT("ua_set_lang", kErrorsSource, UA_ERR_PARAM);
    g_lang.store(lang, std::memory_order_relaxed);
    return UA_OK;
}

extern "C" void ua_set_error_hook(ua_error_hook_t hook, void* user)
{
    // Passing a null hook turns reporting off, as Report tests its copy before the call.
    std::lock_guard lock(g_hook_mutex);
    g_hook = hook;
    g_hook_user = user;
}
