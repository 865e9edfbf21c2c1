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
</TS>
