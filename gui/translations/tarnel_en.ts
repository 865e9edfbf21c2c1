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
    <name>DlgLoginMethod</name>
    <message>
        <source>Wybór metody logowania</source>
        <translation>Choice of the login method</translation>
    </message>
    <message>
        <source>Karta</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>PKCS#12</source>
        <translation>PKCS#12</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DlgInfoBrixStat</name>
    <message>
        <source>Statystyka połączenia z Rov-GATEWAY</source>
        <translation>Rov-GATEWAY connection statistics</translation>
    </message>
    <message>
        <source>Połączenie</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Serwer:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>Upłynęło:</source>
        <translation>Elapsed:</translation>
    </message>
    <message>
        <source>Połączenia:</source>
        <translation>Connections:</translation>
    </message>
    <message>
        <source>Zlecenia sesji</source>
        <translation>Session requests</translation>
    </message>
    <message>
        <source>Zlecenia ogólnie</source>
        <translation>All requests</translation>
    </message>
    <message>
        <source>Wszystkie:</source>
        <translation>All:</translation>
    </message>
    <message>
        <source>Odrzucone:</source>
        <translation>Rejected:</translation>
    </message>
    <message>
        <source>Zrealizowane:</source>
        <translation>Carried out:</translation>
    </message>
    <message>
        <source>Poprawne:</source>
        <translation>Successful:</translation>
    </message>
    <message>
        <source>Błędne:</source>
        <translation>Failed:</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>DlgInfoBrixUser</name>
    <message>
        <source>Informacja o połączeniu i zalogowanym użytkowniku</source>
        <translation>Connection and logged-in user</translation>
    </message>
    <message>
        <source>Połączenie</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Konfiguracja:</source>
        <translation>Configuration:</translation>
    </message>
    <message>
        <source>Adres:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Timeout:</source>
        <translation>Time-out:</translation>
    </message>
    <message>
        <source>Dopuszczalne algorytmy:</source>
        <translation>Allowed algorithms:</translation>
    </message>
    <message>
        <source>Dopuszczalne skróty:</source>
        <translation>Allowed digests:</translation>
    </message>
    <message>
        <source>Wersja SSLa:</source>
        <translation>SSL version:</translation>
    </message>
    <message>
        <source>Parametry HSM</source>
        <translation>HSM parameters</translation>
    </message>
    <message>
        <source>ID i slot karty użytkownika:</source>
        <translation>User card ID and slot:</translation>
    </message>
    <message>
        <source>PKCS#11 użytkownika:</source>
        <translation>User PKCS#11:</translation>
    </message>
    <message>
        <source>ID i slot karty terminala:</source>
        <translation>Terminal card ID and slot:</translation>
    </message>
    <message>
        <source>PKCS#11 terminala:</source>
        <translation>Terminal PKCS#11:</translation>
    </message>
    <message>
        <source>Personalizacja</source>
        <translation>Personalization</translation>
    </message>
    <message>
        <source>Slot karty do personalizacji:</source>
        <translation>Personalization card slot:</translation>
    </message>
    <message>
        <source>PKCS#11 personalizacji:</source>
        <translation>Personalization PKCS#11:</translation>
    </message>
    <message>
        <source>Parametry PKCS#12</source>
        <translation>PKCS#12 parameters</translation>
    </message>
    <message>
        <source>Plik PKCS#12:</source>
        <translation>PKCS#12 file:</translation>
    </message>
    <message>
        <source>Wirtualna przestrzeń</source>
        <translation>Virtual space</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>Nazwa:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Użytkownik</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Typ:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Identyfikator:</source>
        <translation>Identifier:</translation>
    </message>
    <message>
        <source>RA:</source>
        <translation>RA:</translation>
    </message>
    <message>
        <source>Terminal:</source>
        <translation>Terminal:</translation>
    </message>
    <message>
        <source>Certyfikat serwera</source>
        <translation>Server certificate</translation>
    </message>
    <message>
        <source>Certyfikat CA</source>
        <translation>CA certificate</translation>
    </message>
    <message>
        <source>Certyfikat usługi KA</source>
        <translation>KA service certificate</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>FormLogExport</name>
    <message>
        <source>Rejest:</source>
        <translation>Register:</translation>
    </message>
    <message>
        <source>Pliki logu:</source>
        <translation>Log files:</translation>
    </message>
    <message>
        <source>Eksportuj do pliku</source>
        <translation>Export to file</translation>
    </message>
    <message>
        <source>Eksportuj do sevrin</source>
        <translation>Export to sevrin</translation>
    </message>
    <message>
        <source>Usuń pliki</source>
        <translation>Delete files</translation>
    </message>
</context>
<context>
    <name>RovCertInfo</name>
    <message>
        <source>Ważność certyfikatów służących do logowania w Tarnel</source>
        <translation>Validity of the certificates used to log in to Tarnel</translation>
    </message>
    <message>
        <source>Certyfikat operatora ważny do:</source>
        <translation>Operator certificate valid until:</translation>
    </message>
    <message>
        <source>Certyfikat terminala ważny do:</source>
        <translation>Terminal certificate valid until:</translation>
    </message>
    <message>
        <source>Certyfikat infrastruktury ważny do:</source>
        <translation>Infrastructure certificate valid until:</translation>
    </message>
    <message>
        <source>Certyfikat serwera ważny do:</source>
        <translation>Server certificate valid until:</translation>
    </message>
</context>
<context>
    <name>RovAbout</name>
    <message>
        <source>Informacje o programie</source>
        <translation>About the program</translation>
    </message>
    <message>
        <source>Windows:</source>
        <translation>System:</translation>
    </message>
    <message>
        <source>Program:</source>
        <translation>Program:</translation>
    </message>
    <message>
        <source>Tarnel</source>
        <translation>Tarnel</translation>
    </message>
    <message>
        <source>Wersja:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Data generacji:</source>
        <translation>Build date:</translation>
    </message>
    <message>
        <source>Numer generacji:</source>
        <translation>Build number:</translation>
    </message>
</context>
</TS>
