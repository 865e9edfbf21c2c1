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
    <name>CPropertyGrid</name>
    <message>
        <source>To nie jest liczba.</source>
        <translation>This is not a number.</translation>
    </message>
    <message>
        <source>To nie jest liczba całkowita.</source>
        <translation>This is not a whole number.</translation>
    </message>
</context>
</TS>
