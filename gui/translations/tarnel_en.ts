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
    <context>
        <name>CLayout</name>
        <message>
            <source>Obiekt %1</source>
            <translation>Object %1</translation>
        </message>
    </context>
    <context>
        <name>CLayoutObject</name>
        <message>
            <source>Tekst</source>
            <translation>Text</translation>
        </message>
        <message>
            <source>Obraz</source>
            <translation>Image</translation>
        </message>
    </context>
    <context>
        <name>CLayoutEditDoc</name>
        <message>
            <source>Nie można zapisać pliku %1.</source>
            <translation>Cannot save the file %1.</translation>
        </message>
    </context>
    <context>
        <name>CLayoutEditView</name>
        <message>
            <source>Szablon</source>
            <translation>Layout</translation>
        </message>
        <message>
            <source>Kopia %1</source>
            <translation>Copy of %1</translation>
        </message>
    </context>
    <context>
        <name>CNewLayoutDlg</name>
        <message>
            <source>Nazwa szablonu nie może być pusta.</source>
            <translation>Layout name can not be empty.</translation>
        </message>
        <message>
            <source>Nieprawidłowa rozdzielczość.</source>
            <translation>Resolution is invalid.</translation>
        </message>
        <message>
            <source>Nieprawidłowa szerokość.</source>
            <translation>Width is invalid.</translation>
        </message>
        <message>
            <source>Nieprawidłowa wysokość.</source>
            <translation>Height is invalid.</translation>
        </message>
    </context>
    <context>
        <name>NewLayoutDlg</name>
        <message>
            <source>Nowy szablon</source>
            <translation>Create a new layout</translation>
        </message>
        <message>
            <source>&amp;Wzorzec:</source>
            <translation>&amp;Template:</translation>
        </message>
        <message>
            <source>Właściwości</source>
            <translation>Properties</translation>
        </message>
        <message>
            <source>&amp;Nazwa:</source>
            <translation>&amp;Name:</translation>
        </message>
        <message>
            <source>&amp;Rozdzielczość:</source>
            <translation>&amp;Resolution:</translation>
        </message>
        <message>
            <source>ppi</source>
            <translation>ppi</translation>
        </message>
        <message>
            <source>&amp;Szerokość:</source>
            <translation>&amp;Width:</translation>
        </message>
        <message>
            <source>&amp;Wysokość:</source>
            <translation>&amp;Height:</translation>
        </message>
        <message>
            <source>Jednostka</source>
            <translation>Unit</translation>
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
        <name>CPropertiesWnd</name>
        <message>
            <source>Właściwości</source>
            <translation>Properties</translation>
        </message>
        <message>
            <source>Rozwiń</source>
            <translation>Expand</translation>
        </message>
        <message>
            <source>Alfabetycznie</source>
            <translation>Alphabetical</translation>
        </message>
        <message>
            <source>Milimetry</source>
            <translation>Millimetres</translation>
        </message>
        <message>
            <source>Pliki obrazów (*.jpg;*.png;*.bmp)|*.jpg;*.png;*.bmp|All Files(*.*)|*.*||</source>
            <translation>Image Files (*.jpg;*.png;*.bmp)|*.jpg;*.png;*.bmp|All Files(*.*)|*.*||</translation>
        </message>
        <message>
            <source>Szablon</source>
            <translation>Layout</translation>
        </message>
        <message>
            <source>Zaznaczony tekst</source>
            <translation>Selected text</translation>
        </message>
        <message>
            <source>Zaznaczony obraz</source>
            <translation>Selected image</translation>
        </message>
        <message>
            <source>Nazwa</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Określa nazwę szablonu.</source>
            <translation>Specifies the layout's name.</translation>
        </message>
        <message>
            <source>Rozdzielczość</source>
            <translation>Resolution</translation>
        </message>
        <message>
            <source>Określa rozdzielczość szablonu.</source>
            <translation>Specifies the layout's resolution.</translation>
        </message>
        <message>
            <source>Szerokość</source>
            <translation>Width</translation>
        </message>
        <message>
            <source>Określa szerokość szablonu.</source>
            <translation>Specifies the layout's width.</translation>
        </message>
        <message>
            <source>Wysokość</source>
            <translation>Height</translation>
        </message>
        <message>
            <source>Określa wysokość szablonu.</source>
            <translation>Specifies the layout's height.</translation>
        </message>
        <message>
            <source>Obraz tła</source>
            <translation>Background image</translation>
        </message>
        <message>
            <source>Określa obraz tła szablonu.</source>
            <translation>Specifies the layout's background image.</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>Określa typ obiektu.</source>
            <translation>Specifies the object's type.</translation>
        </message>
        <message>
            <source>Identyfikator</source>
            <translation>Identifier</translation>
        </message>
        <message>
            <source>Określa identyfikator pola tekstowego.</source>
            <translation>Specifies the object's ID.</translation>
        </message>
        <message>
            <source>X</source>
            <translation>X</translation>
        </message>
        <message>
            <source>Określa pozycję X pola tekstowego.</source>
            <translation>Specifies the object's X position.</translation>
        </message>
        <message>
            <source>Y</source>
            <translation>Y</translation>
        </message>
        <message>
            <source>Określa pozycję Y pola tekstowego.</source>
            <translation>Specifies the object's Y position.</translation>
        </message>
        <message>
            <source>Określa szerokość pola tekstowego.</source>
            <translation>Specifies the object's width.</translation>
        </message>
        <message>
            <source>Określa wysokość pola tekstowego.</source>
            <translation>Specifies the object's height.</translation>
        </message>
        <message>
            <source>Czcionka</source>
            <translation>Font</translation>
        </message>
        <message>
            <source>Określa właściwości czcionki pola tekstowego.</source>
            <translation>Specifies the objects's font.</translation>
        </message>
        <message>
            <source>Wyrównanie</source>
            <translation>Alignment</translation>
        </message>
        <message>
            <source>Określa wyrównanie tekstu w poziomie pola tekstowego. Jedna z wartości: Do lewej, Do środka, Do prawej.</source>
            <translation>Specifies the object's text horizontal alignment. One of: Left, Center, Right.</translation>
        </message>
        <message>
            <source>Wartość</source>
            <translation>Value</translation>
        </message>
        <message>
            <source>Określa wartość pola tekstowego.</source>
            <translation>Specifies the object's value.</translation>
        </message>
        <message>
            <source>Określa identyfikator pola obrazu.</source>
            <translation>Specifies the object's ID.</translation>
        </message>
        <message>
            <source>Określa pozycję X pola obrazu.</source>
            <translation>Specifies the object's X position.</translation>
        </message>
        <message>
            <source>Określa pozycję Y pola obrazu.</source>
            <translation>Specifies the object's Y position.</translation>
        </message>
        <message>
            <source>Określa szerokość pola obrazu.</source>
            <translation>Specifies the object's width.</translation>
        </message>
        <message>
            <source>Określa wysokość pola obrazu.</source>
            <translation>Specifies the object's height.</translation>
        </message>
        <message>
            <source>Określa wartość tekstową pola obrazu.</source>
            <translation>Specifies the object's value.</translation>
        </message>
        <message>
            <source>Do lewej</source>
            <translation>Left</translation>
        </message>
        <message>
            <source>Do środka</source>
            <translation>Center</translation>
        </message>
        <message>
            <source>Do prawej</source>
            <translation>Right</translation>
        </message>
        <message>
            <source>pogrubiona</source>
            <translation>bold</translation>
        </message>
        <message>
            <source>kursywa</source>
            <translation>italic</translation>
        </message>
    </context>
    <context>
        <name>CMainFrame</name>
        <message>
            <source>Tarnel Layout Editor</source>
            <translation>Tarnel Layout Editor</translation>
        </message>
        <message>
            <source>Szablony (*.xml)</source>
            <translation>Layouts (*.xml)</translation>
        </message>
        <message>
            <source>Plik</source>
            <translation>File</translation>
        </message>
        <message>
            <source>&amp;Nowy...</source>
            <translation>&amp;New...</translation>
        </message>
        <message>
            <source>&amp;Otwórz...</source>
            <translation>&amp;Open...</translation>
        </message>
        <message>
            <source>&amp;Zapisz</source>
            <translation>&amp;Save</translation>
        </message>
        <message>
            <source>Zapisz &amp;jako...</source>
            <translation>Save &amp;As...</translation>
        </message>
        <message>
            <source>Z&amp;amknij</source>
            <translation>&amp;Close</translation>
        </message>
        <message>
            <source>&amp;Zakończ</source>
            <translation>E&amp;xit</translation>
        </message>
        <message>
            <source>Narzędzia</source>
            <translation>Tools</translation>
        </message>
        <message>
            <source>Obiekt</source>
            <translation>Object</translation>
        </message>
        <message>
            <source>Zaznacz</source>
            <translation>Select</translation>
        </message>
        <message>
            <source>Tekst</source>
            <translation>Text</translation>
        </message>
        <message>
            <source>Obraz</source>
            <translation>Image</translation>
        </message>
        <message>
            <source>Edycja</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Wklej</source>
            <translation>Paste</translation>
        </message>
        <message>
            <source>Kopiuj</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Wytnij</source>
            <translation>Cut</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Cofnij</source>
            <translation>Undo</translation>
        </message>
        <message>
            <source>Ponów</source>
            <translation>Redo</translation>
        </message>
        <message>
            <source>Widok</source>
            <translation>View</translation>
        </message>
        <message>
            <source>Powiększenie</source>
            <translation>Zoom</translation>
        </message>
        <message>
            <source>Powiększ</source>
            <translation>Zoom in</translation>
        </message>
        <message>
            <source>Pomniejsz</source>
            <translation>Zoom out</translation>
        </message>
        <message>
            <source>Obraz tła szablonu</source>
            <translation>Background image</translation>
        </message>
        <message>
            <source>Pasek statusu</source>
            <translation>Status bar</translation>
        </message>
        <message>
            <source>Okna</source>
            <translation>Windows</translation>
        </message>
        <message>
            <source>&amp;Nowe okno</source>
            <translation>&amp;New Window</translation>
        </message>
        <message>
            <source>Ostatnio otwierane szablony</source>
            <translation>Recent Documents</translation>
        </message>
        <message>
            <source>Język interfejsu</source>
            <translation>UI language</translation>
        </message>
        <message>
            <source>O programie</source>
            <translation>About</translation>
        </message>
        <message>
            <source>Pozycja kursora</source>
            <translation>Cursor position</translation>
        </message>
        <message>
            <source>Rozmiar obiektu</source>
            <translation>Object size</translation>
        </message>
        <message>
            <source>&amp;Aktywuj</source>
            <translation>&amp;Activate</translation>
        </message>
        <message>
            <source>Szablon</source>
            <translation>Layout</translation>
        </message>
        <message>
            <source>Otwórz</source>
            <translation>Open</translation>
        </message>
        <message>
            <source>Zapisz jako</source>
            <translation>Save As</translation>
        </message>
        <message>
            <source>Czy zapisać zmiany w %1?</source>
            <translation>Save changes to %1?</translation>
        </message>
        <message>
            <source>Informacje o programie</source>
            <translation>About</translation>
        </message>
        <message>
            <source>Tarnel Layout Editor wersja %1</source>
            <translation>Tarnel Layout Editor version %1</translation>
        </message>
        <message>
            <source>Edytor szablonów nadruku kart.</source>
            <translation>The editor of card-face layouts.</translation>
        </message>
    </context>
</TS>
