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
    <name>TreeInfo</name>
    <message>
        <source>Informacja o...</source>
        <translation>Information on...</translation>
    </message>
</context>
<context>
    <name>CTreeInfo</name>
    <message>
        <source>Tekst nie jest poprawnym dokumentem XML: %1</source>
        <translation>The text is not a well-formed XML document: %1</translation>
    </message>
</context>
</TS>
