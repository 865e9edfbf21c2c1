<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pl_PL">
<context>
    <name>DlgPrompt</name>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CRovPropertySheet</name>
    <message>
        <source>&lt; Wstecz</source>
        <translation>&lt; Back</translation>
    </message>
    <message>
        <source>Dalej &gt;</source>
        <translation>Next &gt;</translation>
    </message>
    <message>
        <source>Zakończ</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TnHeaderData</name>
    <message>
        <source>Szczegóły</source>
        <translation>Header details</translation>
    </message>
    <message>
        <source>Plik rejestru:</source>
        <translation>Registry file:</translation>
    </message>
    <message>
        <source>Nazwa rejestru:</source>
        <translation>Registry name:</translation>
    </message>
    <message>
        <source>Opis rejestru</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Numer rejestru:</source>
        <translation>Registry number:</translation>
    </message>
    <message>
        <source>Identyfikator przestrzeni:</source>
        <translation>V-SPACE identifier:</translation>
    </message>
    <message>
        <source>Data i czas utworzenia:</source>
        <translation>Creation date and time:</translation>
    </message>
    <message>
        <source>Certyfikat nagłówka:</source>
        <translation>Header certificate:</translation>
    </message>
    <message>
        <source>Pokaż</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Integralność nagłówka rejestru:</source>
        <translation>Registry header integrity:</translation>
    </message>
    <message>
        <source>Integralność rekordów rejestru:</source>
        <translation>Registry records integrity:</translation>
    </message>
    <message>
        <source>Integralność pliku rejestru:</source>
        <translation>Registry file integrity:</translation>
    </message>
    <message>
        <source>Weryfikacja:</source>
        <translation>Verification:</translation>
    </message>
</context>
<context>
    <name>TnProgressDialog</name>
    <message>
        <source>Operacja w toku. Proszę czekać.</source>
        <translation>Operation in progress. Please wait.</translation>
    </message>
    <message>
        <source>Postęp</source>
        <translation>Progress</translation>
    </message>
</context>
<context>
    <name>TnOpenActionDialog</name>
    <message>
        <source>Otwórz</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Rozmiar wskazanego pliku rejestru:</source>
        <translation>Selected registry file size:</translation>
    </message>
    <message>
        <source>Akcja</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Tylko otwórz rejestr</source>
        <translation>Just open file</translation>
    </message>
    <message>
        <source>Otwórz rejestr ze sprawdzaniem integralności</source>
        <translation>Open file and check integrity</translation>
    </message>
    <message>
        <source>Otwórz rejstr i sprawdź integralność w tle</source>
        <translation>Open file and check integrity in background process</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TnPinDialog</name>
    <message>
        <source>Kod PIN do karty</source>
        <translation>Card PIN</translation>
    </message>
    <message>
        <source>Aplikacja sevrin żąda dostępu do klucza prywatnego RSA osadzonego na karcie kryptograficznej i zabezpieczonego numerem PIN.</source>
        <translation>The application requests access to the private key stored on a smarcard and secured by a PIN.</translation>
    </message>
    <message>
        <source>Proces:</source>
        <translation>Process:</translation>
    </message>
    <message>
        <source>Czytnik PC/SC:</source>
        <translation>PC/SC reader:</translation>
    </message>
    <message>
        <source>Karta:</source>
        <translation>Smartcard:</translation>
    </message>
    <message>
        <source>Klucz RSA:</source>
        <translation>Key:</translation>
    </message>
    <message>
        <source>Kod PIN:</source>
        <translation>PIN:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TnSearchDialog</name>
    <message>
        <source>Znajdowanie</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Szukana fraza:</source>
        <translation>Search key:</translation>
    </message>
    <message>
        <source>Pole:</source>
        <translation>Field:</translation>
    </message>
    <message>
        <source>W dół</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>W górę</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>&amp;Szukaj</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>Za&amp;kończ</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>TnMoreDialog</name>
    <message>
        <source>Szczegółowe dane rekordu</source>
        <translation>Record details</translation>
    </message>
    <message>
        <source>Dane z serwera logów</source>
        <translation>Log server data</translation>
    </message>
    <message>
        <source>Numer rekordu:</source>
        <translation>Record number:</translation>
    </message>
    <message>
        <source>Data i czas zapisu:</source>
        <translation>Date and time:</translation>
    </message>
    <message>
        <source>Identyfikator aplikacji:</source>
        <translation>Application identifier:</translation>
    </message>
    <message>
        <source>Integralność:</source>
        <translation>Integrity:</translation>
    </message>
    <message>
        <source>Nazwa aplikacji:</source>
        <translation>Application name:</translation>
    </message>
    <message>
        <source>Dane zdarzenia</source>
        <translation>Event data</translation>
    </message>
    <message>
        <source>Data i czas:</source>
        <translation>Date and time:</translation>
    </message>
    <message>
        <source>Subdomena:</source>
        <translation>Subdomain:</translation>
    </message>
    <message>
        <source>Tożsamośc:</source>
        <translation>Identity:</translation>
    </message>
    <message>
        <source>Kod:</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>Domena:</source>
        <translation>Domain:</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>Typ:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Element:</source>
        <translation>Element:</translation>
    </message>
    <message>
        <source>Sesja:</source>
        <translation>Session:</translation>
    </message>
    <message>
        <source>Szczegóły zdarzenia</source>
        <translation>Event details</translation>
    </message>
    <message>
        <source>Zawijaj wiersze co</source>
        <translation>Wrap lines after</translation>
    </message>
    <message>
        <source>Szerokość wiersza</source>
        <translation>Line width</translation>
    </message>
    <message>
        <source>znaków</source>
        <translation>characters</translation>
    </message>
    <message>
        <source>Poprzedni lub następny rekord</source>
        <translation>Previous or next record</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TnExportDialog</name>
    <message>
        <source>Eksport</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Wejście i wyjście</source>
        <translation>Input and output</translation>
    </message>
    <message>
        <source>Plik szablonu:</source>
        <translation>Template file:</translation>
    </message>
    <message>
        <source>Wskaż</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>Plik wyjściowy:</source>
        <translation>Output file:</translation>
    </message>
    <message>
        <source>Opcje eksportu</source>
        <translation>Export options</translation>
    </message>
    <message>
        <source>Nazwa aplikacji eskportującej</source>
        <translation>Export application name</translation>
    </message>
    <message>
        <source>Wersja aplikacji eksportującej</source>
        <translation>Export application version</translation>
    </message>
    <message>
        <source>Data i czas utworzenia raportu</source>
        <translation>Report date and time</translation>
    </message>
    <message>
        <source>Nazwa pliku rejestru</source>
        <translation>Registry file name</translation>
    </message>
    <message>
        <source>Opis pliku rejestru</source>
        <translation>Registry file description</translation>
    </message>
    <message>
        <source>Numer pliku rejestru</source>
        <translation>Registry file number</translation>
    </message>
    <message>
        <source>Identyfikator przestrzeni</source>
        <translation>V-SPACE identifier</translation>
    </message>
    <message>
        <source>Data i czas utworzenia rejestru</source>
        <translation>Creation date and time</translation>
    </message>
    <message>
        <source>Informacja o integralności nagłówka</source>
        <translation>Information about header integrity</translation>
    </message>
    <message>
        <source>Nazwa zastosowanego filtru</source>
        <translation>Applied filter name</translation>
    </message>
    <message>
        <source>Informacja o integralnośći rejestru</source>
        <translation>Information about registry integrity</translation>
    </message>
    <message>
        <source>Zbiorcza informacja o integralności rekordów</source>
        <translation>Collective information about records integrity</translation>
    </message>
    <message>
        <source>Ilość rekordów rejestru</source>
        <translation>Number of registry records</translation>
    </message>
    <message>
        <source>Informacja o sortowaniu rekordów</source>
        <translation>Information about records sorting</translation>
    </message>
    <message>
        <source>Rekordy rejestru</source>
        <translation>Registry records</translation>
    </message>
    <message>
        <source>Data i czas wystąpienia pierwszego zdarzenia</source>
        <translation>Date and time of the first event</translation>
    </message>
    <message>
        <source>Data i czas wystąpienia ostatniego zdarzenia</source>
        <translation>Date and time of the last event</translation>
    </message>
    <message>
        <source>Atrybuty rekordów</source>
        <translation>Record attributes</translation>
    </message>
    <message>
        <source>Numer</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Data zapisu</source>
        <translation>Record date</translation>
    </message>
    <message>
        <source>Nazwa aplikacji</source>
        <translation>Application name</translation>
    </message>
    <message>
        <source>ID Aplikacji</source>
        <translation>Application ID</translation>
    </message>
    <message>
        <source>Data zdarzenia</source>
        <translation>Event date</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Sesja</source>
        <translation>Session</translation>
    </message>
    <message>
        <source>Tożsamość</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>Domena</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>Subdomena</source>
        <translation>Subdomain</translation>
    </message>
    <message>
        <source>Element</source>
        <translation>Element</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Kod</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Szczegóły</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Dane z karty</source>
        <translation>Card data</translation>
    </message>
    <message>
        <source>Numer seryjny karty</source>
        <translation>Card serial number</translation>
    </message>
    <message>
        <source>Podmiot certyfikatu skojrzonego z kluczem prywatnym, służącym do odszyfrowania klucza sesyjnego</source>
        <translation>Subject of the certificate associated with the private key used to decrypt the session key</translation>
    </message>
    <message>
        <source>Numer seryjny certyfikatu skojarzonego z kluczem prywatnym, służącym do odszyfrowania klucza sesyjnego</source>
        <translation>Serial number of certificate associated with the private key used to decrypt the session key</translation>
    </message>
    <message>
        <source>Wywołaj polecenie po eksporcie</source>
        <translation>Run a command after the export</translation>
    </message>
    <message>
        <source>Wywołaj polecenie po eksporcie (użyj %f dla nazwy pliku wyjściowego)</source>
        <translation>Run a command after the export (use %f for the output file name)</translation>
    </message>
    <message>
        <source>Polecenie</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Eksportuj</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
