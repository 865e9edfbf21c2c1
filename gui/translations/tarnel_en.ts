<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pl_PL">
    <context>
        <name>DlgCaseItems</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Podpisy wniosku</source>
            <translation>Request signatures</translation>
        </message>
        <message>
            <source>Treść wniosku</source>
            <translation>Request content</translation>
        </message>
        <message>
            <source>Wniosek</source>
            <translation>Request</translation>
        </message>
    </context>
    <context>
        <name>DlgEmailShow</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Treść</source>
            <translation>Body</translation>
        </message>
        <message>
            <source>Tytuł</source>
            <translation>Subject</translation>
        </message>
        <message>
            <source>Tytuł:</source>
            <translation>Subject:</translation>
        </message>
        <message>
            <source>BCC</source>
            <translation>BCC</translation>
        </message>
        <message>
            <source>BCC:</source>
            <translation>BCC:</translation>
        </message>
        <message>
            <source>CC</source>
            <translation>CC</translation>
        </message>
        <message>
            <source>CC:</source>
            <translation>CC:</translation>
        </message>
        <message>
            <source>TO</source>
            <translation>TO</translation>
        </message>
        <message>
            <source>TO:</source>
            <translation>TO:</translation>
        </message>
        <message>
            <source>FROM</source>
            <translation>FROM</translation>
        </message>
        <message>
            <source>FROM:</source>
            <translation>FROM:</translation>
        </message>
        <message>
            <source>Treść komunikatu email</source>
            <translation>E-mail message content</translation>
        </message>
        <message>
            <source>Komunikat E-mail</source>
            <translation>E-mail message</translation>
        </message>
    </context>
    <context>
        <name>DlgGroupPreprod</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Oblicz</source>
            <translation>Count</translation>
        </message>
        <message>
            <source>Ilość elementów</source>
            <translation>Number of items</translation>
        </message>
        <message>
            <source>0</source>
            <translation>0</translation>
        </message>
        <message>
            <source>Ilość elementów obiętych wskazanym kryterium:</source>
            <translation>Number of items the criteria cover:</translation>
        </message>
        <message>
            <source>Ilość wniosków</source>
            <translation>Number of requests</translation>
        </message>
        <message>
            <source>Aktualna data</source>
            <translation>Today</translation>
        </message>
        <message>
            <source>Wczoraj</source>
            <translation>Yesterday</translation>
        </message>
        <message>
            <source>Cofnij o jeden dzień</source>
            <translation>One day back</translation>
        </message>
        <message>
            <source>yyyy-MM-dd</source>
            <translation>yyyy-MM-dd</translation>
        </message>
        <message>
            <source>Data ograniczająca zakres danych, które będą uwzględnione przy operacji. Tylko te rekordy tokenów wyprodukowane do wskazanej daty będą uwzględnione przy operacji</source>
            <translation>The date that limits the data the operation covers. Only the token records produced up to this date are covered by the operation</translation>
        </message>
        <message>
            <source>Data ograniczająca zakres danych, które będą uwzględnione przy operacji. Tylko wnioski o wydanie tokenu zaakceptowane do wskazanej daty będą uwzględnione przy operacji</source>
            <translation>The date that limits the data the operation covers. Only the token requests accepted up to this date are covered by the operation</translation>
        </message>
        <message>
            <source>Data</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>Uwzględnij rownież całą galąź węzłów podrzędnych</source>
            <translation>Include the whole branch of child nodes too</translation>
        </message>
        <message>
            <source>Węzeł ograniczający zakres danych, które będą uwzględnione przy operacji</source>
            <translation>The node that limits the data the operation covers</translation>
        </message>
        <message>
            <source>Węzeł</source>
            <translation>Node</translation>
        </message>
        <message>
            <source>Title</source>
            <translation>Title</translation>
        </message>
    </context>
    <context>
        <name>DlgIDRequestShow</name>
        <message>
            <source>Odśwież</source>
            <translation>Reload</translation>
        </message>
        <message>
            <source>Zwolnij po produkcji</source>
            <translation>Release after production</translation>
        </message>
        <message>
            <source>Przyjmij do produkcji</source>
            <translation>Accept into production</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wznów obsługę</source>
            <translation>Resume</translation>
        </message>
        <message>
            <source>Wstrzymaj</source>
            <translation>Hold</translation>
        </message>
        <message>
            <source>Odrzuć</source>
            <translation>Reject</translation>
        </message>
        <message>
            <source>Zaakceptuj</source>
            <translation>Accept</translation>
        </message>
        <message>
            <source>Operacje na wnioskach</source>
            <translation>Request operations</translation>
        </message>
        <message>
            <source>Historia zmian statusu wniosku</source>
            <translation>Request status history</translation>
        </message>
        <message>
            <source>Zdjęcie</source>
            <translation>Photo</translation>
        </message>
        <message>
            <source>Dane wniosku</source>
            <translation>Request data</translation>
        </message>
        <message>
            <source>Wniosek</source>
            <translation>Request</translation>
        </message>
        <message>
            <source>Wnioske o wydanie tokenu</source>
            <translation>Token issue request</translation>
        </message>
    </context>
    <context>
        <name>DlgPutCase</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Powód</source>
            <translation>Reason</translation>
        </message>
        <message>
            <source>Powód ....</source>
            <translation>Reason ....</translation>
        </message>
    </context>
    <context>
        <name>DlgWniosek</name>
        <message>
            <source>Zamknij okno obsługi</source>
            <translation>Close the console</translation>
        </message>
        <message>
            <source>Akceptuj i pobierz kolejny</source>
            <translation>Accept and fetch the next</translation>
        </message>
        <message>
            <source>Pobierz wstrzymany wniosek</source>
            <translation>Fetch a held request</translation>
        </message>
        <message>
            <source>Akceptuj</source>
            <translation>Accept</translation>
        </message>
        <message>
            <source>Odrzuć</source>
            <translation>Reject</translation>
        </message>
        <message>
            <source>Wstrzymaj</source>
            <translation>Hold</translation>
        </message>
        <message>
            <source>Odłóż</source>
            <translation>Put back</translation>
        </message>
        <message>
            <source>Pobierz</source>
            <translation>Fetch</translation>
        </message>
        <message>
            <source>Typ wniosku</source>
            <translation>Request type</translation>
        </message>
        <message>
            <source>Dane o sposobie obsługi wniosku</source>
            <translation>Request handling data</translation>
        </message>
        <message>
            <source>Priorytet</source>
            <translation>Priority</translation>
        </message>
        <message>
            <source>Priorytet:</source>
            <translation>Priority:</translation>
        </message>
        <message>
            <source>Ilość brakujących akceptacji</source>
            <translation>Missing acceptances</translation>
        </message>
        <message>
            <source>Ilość brakujących akceptacji:</source>
            <translation>Missing acceptances:</translation>
        </message>
        <message>
            <source>Identyfikator wniosku</source>
            <translation>Request identifier</translation>
        </message>
        <message>
            <source>Identyfikator wniosku:</source>
            <translation>Request identifier:</translation>
        </message>
        <message>
            <source>Data wpłynięcia</source>
            <translation>Received</translation>
        </message>
        <message>
            <source>Data wpłynięcia:</source>
            <translation>Received:</translation>
        </message>
        <message>
            <source>Parametry treści wniosku</source>
            <translation>Request content parameters</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Status:</source>
            <translation>Status:</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Obsługa wniosku</source>
            <translation>Request handling</translation>
        </message>
    </context>
    <context>
        <name>DlgWniosekCert</name>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show certificate</translation>
        </message>
        <message>
            <source>Dane o certyfikacie</source>
            <translation>Certificate data</translation>
        </message>
        <message>
            <source>Dane o certyfikacie dla którego ma zostać uchylone zawieszenie</source>
            <translation>Data of the certificate whose suspension is to be cancelled</translation>
        </message>
    </context>
    <context>
        <name>DlgWniosekHistSatus</name>
        <message>
            <source>Historia zmian statusu certyfikatu</source>
            <translation>Certificate status history</translation>
        </message>
    </context>
    <context>
        <name>DlgWniosekHistZawiesz</name>
        <message>
            <source>Pokaż wniosek</source>
            <translation>Show request</translation>
        </message>
        <message>
            <source>Historia unieważnień, zawieszeń i uchyleń zawieszeń certyfikatu</source>
            <translation>Revocations, suspensions and suspension cancellations of the certificate</translation>
        </message>
    </context>
    <context>
        <name>DlgWniosekSubject</name>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów</source>
            <translation>Certificate issuing policy</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów:</source>
            <translation>Certificate issuing policy:</translation>
        </message>
        <message>
            <source>Koniec ważności klucza prywatnego</source>
            <translation>Private key valid to</translation>
        </message>
        <message>
            <source>Początek ważności klucza prywatnego</source>
            <translation>Private key valid from</translation>
        </message>
        <message>
            <source>Zakres ważności klucza prywatnego</source>
            <translation>Private key validity</translation>
        </message>
        <message>
            <source>Koniec ważności certyfikatu</source>
            <translation>Certificate valid to</translation>
        </message>
        <message>
            <source> -</source>
            <translation> -</translation>
        </message>
        <message>
            <source>Początek ważności certyfikatu</source>
            <translation>Certificate valid from</translation>
        </message>
        <message>
            <source>Zakres ważności certyfikatu</source>
            <translation>Certificate validity</translation>
        </message>
        <message>
            <source>Dane o podmiocie zawarte we wniosku</source>
            <translation>Subject data in the request</translation>
        </message>
    </context>
    <context>
        <name>DlgPrompt</name>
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
        <message>
            <source>Zastosuj</source>
            <translation>Apply</translation>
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
            <source>Rozdzielczość</source>
            <translation>Resolution</translation>
        </message>
        <message>
            <source>Szerokość</source>
            <translation>Width</translation>
        </message>
        <message>
            <source>Wysokość</source>
            <translation>Height</translation>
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
            <source>Wartość musi leżeć w zakresie od %1 do %2.</source>
            <translation>The value must lie between %1 and %2.</translation>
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
            <source>Tu dokładna informacja na temat błędów</source>
            <translation>Detailed information about the errors</translation>
        </message>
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
        <message>
            <source>Pasek narzędzi Szybki dostęp</source>
            <translation>Quick Access Toolbar</translation>
        </message>
        <message>
            <source>Dostosuj pasek narzędzi Szybki dostęp</source>
            <translation>Customize Quick Access Toolbar</translation>
        </message>
        <message>
            <source>&amp;Okna...</source>
            <translation>&amp;Windows...</translation>
        </message>
    </context>
    <context>
        <name>CWindowsDialog</name>
        <message>
            <source>Okna</source>
            <translation>Windows</translation>
        </message>
        <message>
            <source>&amp;Aktywuj</source>
            <translation>&amp;Activate</translation>
        </message>
        <message>
            <source>&amp;Zapisz</source>
            <translation>&amp;Save</translation>
        </message>
        <message>
            <source>Za&amp;mknij okna</source>
            <translation>&amp;Close Window(s)</translation>
        </message>
        <message>
            <source>&amp;Wybierz okno:</source>
            <translation>&amp;Select window:</translation>
        </message>
        <message>
            <source>Wybierz okno:</source>
            <translation>Select window:</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>TreeInfo</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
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
        <name>DlgPin</name>
        <message>
            <source>Wprowadź PIN do karty</source>
            <translation>Enter the card PIN</translation>
        </message>
        <message>
            <source>Status karty elektronicznej</source>
            <translation>Smart card status</translation>
        </message>
        <message>
            <source>Slot karty:</source>
            <translation>Card slot:</translation>
        </message>
        <message>
            <source>Czytnik:</source>
            <translation>Reader:</translation>
        </message>
        <message>
            <source>Nr czytnika:</source>
            <translation>Reader no.:</translation>
        </message>
        <message>
            <source>Nr Karty:</source>
            <translation>Card no.:</translation>
        </message>
        <message>
            <source>Rodzaj karty:</source>
            <translation>Card kind:</translation>
        </message>
        <message>
            <source>Kod PIN:</source>
            <translation>PIN code:</translation>
        </message>
        <message>
            <source>Zmień metodę</source>
            <translation>Change method</translation>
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
        <name>DlgPinP12</name>
        <message>
            <source>Wprowadź hasło do pliku PKCS#12</source>
            <translation>Enter the PKCS#12 file password</translation>
        </message>
        <message>
            <source>Hasło:</source>
            <translation>Password:</translation>
        </message>
        <message>
            <source>Zmień metodę</source>
            <translation>Change method</translation>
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
        <name>CDlgPin</name>
        <message>
            <source>Numer slotu używanego przez kartę</source>
            <translation>Number of the slot the card uses</translation>
        </message>
        <message>
            <source>Nazwa czytnika</source>
            <translation>Reader name</translation>
        </message>
        <message>
            <source>Numer seryjny karty elektronicznej</source>
            <translation>Serial number of the smart card</translation>
        </message>
        <message>
            <source>Rodzaj karty elektronicznej</source>
            <translation>Kind of smart card</translation>
        </message>
        <message>
            <source>W pole wpisz numer PIN</source>
            <translation>Type the PIN in the field</translation>
        </message>
    </context>
    <context>
        <name>DlgCode</name>
        <message>
            <source>Kod unieważnienia certyfikatu</source>
            <translation>Certificate revocation code</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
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
            <translation>The application requests access to the private key stored on a smartcard and secured by a PIN.</translation>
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
    <context>
        <name>TnOptionsDialog</name>
        <message>
            <source>Szczegóły</source>
            <translation>Details</translation>
        </message>
        <message>
            <source>Kod</source>
            <translation>Code</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>Element</source>
            <translation>Element</translation>
        </message>
        <message>
            <source>Subdomena</source>
            <translation>Subdomain</translation>
        </message>
        <message>
            <source>Domena</source>
            <translation>Domain</translation>
        </message>
        <message>
            <source>Tożsamość</source>
            <translation>Identity</translation>
        </message>
        <message>
            <source>Sesja</source>
            <translation>Session</translation>
        </message>
        <message>
            <source>Host</source>
            <translation>Host</translation>
        </message>
        <message>
            <source>Czas wystąpienia</source>
            <translation>Time of event</translation>
        </message>
        <message>
            <source>ID Aplikacji</source>
            <translation>Application ID</translation>
        </message>
        <message>
            <source>Nazwa aplikacji</source>
            <translation>Application name</translation>
        </message>
        <message>
            <source>Czas zapisu</source>
            <translation>Time written</translation>
        </message>
        <message>
            <source>Numer</source>
            <translation>Number</translation>
        </message>
        <message>
            <source>Wyświetlane dane</source>
            <translation>Displayed data</translation>
        </message>
        <message>
            <source>Wskaż certyfikat serwera logów</source>
            <translation>Choose the log server certificate</translation>
        </message>
        <message>
            <source>Certyfikat serwera rejestrów:</source>
            <translation>Register server certificate:</translation>
        </message>
        <message>
            <source>Pokaż</source>
            <translation>View</translation>
        </message>
        <message>
            <source>Wskaż certyfikat CA</source>
            <translation>Choose the CA certificate</translation>
        </message>
        <message>
            <source>Certyfikat CA:</source>
            <translation>CA certificate:</translation>
        </message>
        <message>
            <source>Domyślny slot czytnika:</source>
            <translation>Default reader slot:</translation>
        </message>
        <message>
            <source>Domyślna etykieta klucza:</source>
            <translation>Default key label:</translation>
        </message>
        <message>
            <source>Wskaż bibliotekę PKCS#11</source>
            <translation>Choose the PKCS#11 library</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Ścieżka do biblioteki PKCS #11:</source>
            <translation>PKCS #11 library path:</translation>
        </message>
        <message>
            <source>Język:</source>
            <translation>Language:</translation>
        </message>
        <message>
            <source>Ustawienia</source>
            <translation>Settings</translation>
        </message>
    </context>
    <context>
        <name>FormListBase</name>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Profil z danymi z systemu zewnętrznego. Możliwy tylko podgląd danych</source>
            <translation>Profile with data from an external system. The data can only be viewed</translation>
        </message>
        <message>
            <source>Podstawowe kryteria wyszukiwania obiektów</source>
            <translation>Basic object search criteria</translation>
        </message>
        <message>
            <source>Szukaj po:</source>
            <translation>Search by:</translation>
        </message>
        <message>
            <source>Wyszukaj</source>
            <translation>Search</translation>
        </message>
        <message>
            <source>Strona:</source>
            <translation>Page:</translation>
        </message>
        <message>
            <source>Static</source>
            <translation>Static</translation>
        </message>
        <message>
            <source>Klucz:</source>
            <translation>Key:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Data od</source>
            <translation>Date from</translation>
        </message>
        <message>
            <source>Data do</source>
            <translation>Date to</translation>
        </message>
    </context>
    <context>
        <name>OptBrixSRV</name>
        <message>
            <source>Nazwa konfiguracji:</source>
            <translation>Profile name:</translation>
        </message>
        <message>
            <source>Zapamiętaj</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Ustaw jako domyślną</source>
            <translation>Make default</translation>
        </message>
        <message>
            <source>Adres IP serwera:</source>
            <translation>Server IP address:</translation>
        </message>
        <message>
            <source>Nr portu:</source>
            <translation>Port:</translation>
        </message>
        <message>
            <source>Timeout połączenia:</source>
            <translation>Connection time-out:</translation>
        </message>
        <message>
            <source>Certyfikat modułu Rov-GATEWAY</source>
            <translation>Rov-GATEWAY certificate</translation>
        </message>
        <message>
            <source>Domyślna metoda logowania</source>
            <translation>Default login method</translation>
        </message>
    </context>
    <context>
        <name>OptBrixSSL</name>
        <message>
            <source>Certyfikat urzędu CA:</source>
            <translation>CA certificate:</translation>
        </message>
        <message>
            <source>Dopuszczalne algorytmy:</source>
            <translation>Allowed ciphers:</translation>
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
            <source>Dodatkowe certyfikaty podrzędnych urzędów CA</source>
            <translation>Certificates of subordinate CAs</translation>
        </message>
        <message>
            <source>Dodaj...</source>
            <translation>Add...</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Delete</translation>
        </message>
    </context>
    <context>
        <name>OptBrixHSM</name>
        <message>
            <source>Dozwolona metoda logowania przez kartę kryptograficzną</source>
            <translation>Login with a cryptographic card allowed</translation>
        </message>
        <message>
            <source>Czytnik z kartą użytkownika</source>
            <translation>Reader with the operator's card</translation>
        </message>
        <message>
            <source>Slot:</source>
            <translation>Slot:</translation>
        </message>
        <message>
            <source>Cert ID/Key ID:</source>
            <translation>Cert ID/Key ID:</translation>
        </message>
        <message>
            <source>PKCS#11 lib:</source>
            <translation>PKCS#11 lib:</translation>
        </message>
        <message>
            <source>Czytnik z kartą urządzenia (terminala)</source>
            <translation>Reader with the terminal's card</translation>
        </message>
        <message>
            <source>Czytnik do personalizacji kart systemowych</source>
            <translation>Reader for personalizing system cards</translation>
        </message>
    </context>
    <context>
        <name>OptBrixP12</name>
        <message>
            <source>Dozwolona metoda logowania poprzez plik PKCS#12</source>
            <translation>Login with a PKCS#12 file allowed</translation>
        </message>
        <message>
            <source>Plik PKCS#12 zawierający certyfikaty i klucze do logowania</source>
            <translation>PKCS#12 file with the login certificates and keys</translation>
        </message>
        <message>
            <source>Plik PKCS#12</source>
            <translation>PKCS#12 file</translation>
        </message>
    </context>
    <context>
        <name>options::COptBrixSRV</name>
        <message>
            <source>Serwer</source>
            <translation>Server</translation>
        </message>
    </context>
    <context>
        <name>options::COptBrixSSL</name>
        <message>
            <source>SSL</source>
            <translation>SSL</translation>
        </message>
        <message>
            <source>Wybierz certyfikat podrzędnego urzędu CA</source>
            <translation>Choose the certificate of a subordinate CA</translation>
        </message>
        <message>
            <source>Certyfikaty (*.cer *.pem *.der)</source>
            <translation>Certificates (*.cer *.pem *.der)</translation>
        </message>
    </context>
    <context>
        <name>options::COptBrixHSM</name>
        <message>
            <source>Karta</source>
            <translation>Card</translation>
        </message>
    </context>
    <context>
        <name>options::COptBrixP12</name>
        <message>
            <source>PKCS#12</source>
            <translation>PKCS#12</translation>
        </message>
    </context>
    <context>
        <name>options::COptBrixSheet</name>
        <message>
            <source>Opcje serwera</source>
            <translation>Server options</translation>
        </message>
    </context>
    <context>
        <name>COptBrixHSM</name>
        <message>
            <source>Karta</source>
            <translation>Card</translation>
        </message>
    </context>
    <context>
        <name>COptBrixP12</name>
        <message>
            <source>PKCS#12</source>
            <translation>PKCS#12</translation>
        </message>
    </context>
    <context>
        <name>COptBrixSRV</name>
        <message>
            <source>Serwer</source>
            <translation>Server</translation>
        </message>
    </context>
    <context>
        <name>COptBrixSSL</name>
        <message>
            <source>Certyfikaty (*.cer *.pem *.der)</source>
            <translation>Certificates (*.cer *.pem *.der)</translation>
        </message>
        <message>
            <source>Wybierz certyfikat podrzędnego urzędu CA</source>
            <translation>Choose the subordinate CA certificate</translation>
        </message>
        <message>
            <source>SSL</source>
            <translation>SSL</translation>
        </message>
    </context>
    <context>
        <name>COptBrixSheet</name>
        <message>
            <source>Opcje serwera</source>
            <translation>Server options</translation>
        </message>
    </context>
    <context>
        <name>TnQueriesDialog</name>
        <message>
            <source>Filtry</source>
            <translation>Filters</translation>
        </message>
        <message>
            <source>Nazwa filtru</source>
            <translation>Filter name</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Edytuj</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Zapisz do pliku</source>
            <translation>Save to file</translation>
        </message>
        <message>
            <source>Wczytaj z pliku</source>
            <translation>Load from file</translation>
        </message>
        <message>
            <source>Filtruj</source>
            <translation>Filter</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>TnQueryDialog</name>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>Filtr</source>
            <translation>Filter</translation>
        </message>
        <message>
            <source>Nazwa filtru:</source>
            <translation>Filter name:</translation>
        </message>
        <message>
            <source>Typ filtru:</source>
            <translation>Filter type:</translation>
        </message>
        <message>
            <source>AND</source>
            <translation>AND</translation>
        </message>
        <message>
            <source>OR</source>
            <translation>OR</translation>
        </message>
        <message>
            <source>Reguły filtrowania</source>
            <translation>Filter rules</translation>
        </message>
        <message>
            <source>Nazwa pola</source>
            <translation>Field name</translation>
        </message>
        <message>
            <source>Operator</source>
            <translation>Operator</translation>
        </message>
        <message>
            <source>Argument</source>
            <translation>Argument</translation>
        </message>
        <message>
            <source>Argument - Wartość</source>
            <translation>Argument value</translation>
        </message>
        <message>
            <source>Argument - Czas</source>
            <translation>Argument time</translation>
        </message>
        <message>
            <source>Czas bezwzględny</source>
            <translation>Absolute time</translation>
        </message>
        <message>
            <source>Data</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>Godzina</source>
            <translation>Time</translation>
        </message>
        <message>
            <source>Dziś</source>
            <translation>Today</translation>
        </message>
        <message>
            <source>Znak</source>
            <translation>Sign</translation>
        </message>
        <message>
            <source>dni</source>
            <translation>days</translation>
        </message>
        <message>
            <source>Nowa reguła filtrowania</source>
            <translation>New filter rule</translation>
        </message>
        <message>
            <source>Usuń regułę filtrowania</source>
            <translation>Remove filter rule</translation>
        </message>
        <message>
            <source>&amp;Zapisz</source>
            <translation>&amp;Save</translation>
        </message>
        <message>
            <source>A&amp;nuluj</source>
            <translation>&amp;Cancel</translation>
        </message>
    </context>
    <context>
        <name>TnAboutDialog</name>
        <message>
            <source>Informacje o aplikacji</source>
            <translation>About</translation>
        </message>
        <message>
            <source>Tarnel Log Viewer</source>
            <translation>Tarnel Log Viewer</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>ListInfo</name>
        <message>
            <source>Informacja o...</source>
            <translation>Information about...</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>InfoIDDaNaOp</name>
        <message>
            <source>ID:</source>
            <translation>ID:</translation>
        </message>
        <message>
            <source>Utworzony:</source>
            <translation>Created:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>FormAdmStat</name>
        <message>
            <source>Statystyki i raporty</source>
            <translation>Statistics and reports</translation>
        </message>
        <message>
            <source>Bieżące raporty podsumowujące</source>
            <translation>Current summary reports</translation>
        </message>
        <message>
            <source>Charakterystyki dobowe</source>
            <translation>Daily characteristics</translation>
        </message>
        <message>
            <source>Raporty za wskazany okres</source>
            <translation>Reports for a chosen period</translation>
        </message>
    </context>
    <context>
        <name>FormAdmStructure</name>
        <message>
            <source>Struktura</source>
            <translation>Structure</translation>
        </message>
        <message>
            <source>Utwórz węzeł główny</source>
            <translation>Create root node</translation>
        </message>
        <message>
            <source>Utwórz węzeł pośredni</source>
            <translation>Create intermediate node</translation>
        </message>
        <message>
            <source>Modyfikuj</source>
            <translation>Modify</translation>
        </message>
        <message>
            <source>Odśwież</source>
            <translation>Refresh</translation>
        </message>
        <message>
            <source>Pokaż wszystko</source>
            <translation>Show all</translation>
        </message>
        <message>
            <source>Dane wskazanego węzła struktury</source>
            <translation>Data of the selected structure node</translation>
        </message>
    </context>
    <context>
        <name>shell::CFormAdmStructure</name>
        <message>
            <source>Nowy węzeł pośredni	Ctrl-N</source>
            <translation>New intermediate node	Ctrl-N</translation>
        </message>
        <message>
            <source>Modyfikuj węzeł	Ctrl-M</source>
            <translation>Modify node	Ctrl-M</translation>
        </message>
        <message>
            <source>Aktywuj węzeł	Ctrl-A</source>
            <translation>Activate node	Ctrl-A</translation>
        </message>
        <message>
            <source>Zablokuj węzeł	Ctrl-Z</source>
            <translation>Block node	Ctrl-Z</translation>
        </message>
    </context>
    <context>
        <name>FormOperApplication</name>
        <message>
            <source>Wniosek o wygenerowanie listy CRL
(na żądanie operatora)</source>
            <translation>Request to generate a CRL
(on the operator's demand)</translation>
        </message>
        <message>
            <source>Wydaj certyfikat na podstawie
wniosku PKCS#10</source>
            <translation>Issue a certificate from
a PKCS#10 request</translation>
        </message>
        <message>
            <source>Wydaj certyfikat na podstawie
klucza publicznego</source>
            <translation>Issue a certificate from
a public key</translation>
        </message>
        <message>
            <source>Personalizuj token</source>
            <translation>Personalize a token</translation>
        </message>
        <message>
            <source>Wygeneruj klucz i wydaj certyfikat</source>
            <translation>Generate a key and issue a certificate</translation>
        </message>
    </context>
    <context>
        <name>FormRaOperApplication</name>
        <message>
            <source>Wydaj certyfikat na podstawie
wniosku PKCS#10</source>
            <translation>Issue a certificate from
a PKCS#10 request</translation>
        </message>
        <message>
            <source>Wydaj certyfikat na podstawie
klucza publicznego</source>
            <translation>Issue a certificate from
a public key</translation>
        </message>
        <message>
            <source>Personalizuj token</source>
            <translation>Personalize a token</translation>
        </message>
        <message>
            <source>Wygeneruj klucz i wydaj certyfikat</source>
            <translation>Generate a key and issue a certificate</translation>
        </message>
    </context>
    <context>
        <name>FormOperBatch</name>
        <message>
            <source>Masowa personalizacja tokenów
na podstawie wsadu</source>
            <translation>Mass token personalization
from a batch</translation>
        </message>
        <message>
            <source>Masowa generacja kluczy i wydawanie certyfikatów
na podstawie wsadu</source>
            <translation>Mass key generation and certificate issue
from a batch</translation>
        </message>
        <message>
            <source>Masowe wydawanie certyfikatów
na podstawie wsadu z kluczami publicznymi</source>
            <translation>Mass certificate issue
from a batch of public keys</translation>
        </message>
        <message>
            <source>Masowa personalizacja tokenów
na podstawie wniosków o wydanie tokenu</source>
            <translation>Mass token personalization
from token requests</translation>
        </message>
        <message>
            <source>Masowa personalizacja tokenów subskrybentów
z danymi pobieranymi przez API na podstawie wsadu</source>
            <translation>Mass token personalization of subscribers
with data fetched through the API from a batch</translation>
        </message>
    </context>
    <context>
        <name>FormRaOperBatch</name>
        <message>
            <source>Obsługa masowa wniosków o
personalizację tokenu</source>
            <translation>Mass handling of token
personalization requests</translation>
        </message>
        <message>
            <source>Obługa masowa wniosków o
wydanie certyfikatu PKCS#12</source>
            <translation>Mass handling of PKCS#12
certificate requests</translation>
        </message>
    </context>
    <context>
        <name>FormOperInformation</name>
        <message>
            <source>Informacje</source>
            <translation>Information</translation>
        </message>
    </context>
    <context>
        <name>FormOperReports</name>
        <message>
            <source>Raporty</source>
            <translation>Reports</translation>
        </message>
        <message>
            <source>Nazwa raportu:</source>
            <translation>Report name:</translation>
        </message>
        <message>
            <source>Forma raportu</source>
            <translation>Report form</translation>
        </message>
        <message>
            <source>Styl raportu XML</source>
            <translation>XML report style</translation>
        </message>
        <message>
            <source>Ustaw parametry generowanego raportu...</source>
            <translation>Set the parameters of the report...</translation>
        </message>
    </context>
    <context>
        <name>DocJpg</name>
        <message>
            <source>Dokument</source>
            <translation>Document</translation>
        </message>
    </context>
    <context>
        <name>DocRtf</name>
        <message>
            <source>Dokument</source>
            <translation>Document</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>EditInfo</name>
        <message>
            <source>Info</source>
            <translation>Info</translation>
        </message>
        <message>
            <source>Kopiuj do schowka</source>
            <translation>Copy to clipboard</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>StatHist</name>
        <message>
            <source>Historia zmian statusu </source>
            <translation>Status change history</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>DlgReportMT</name>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>Raport z nieoddanych kart</source>
            <translation>Report of cards not returned</translation>
        </message>
        <message>
            <source>Profil karty głownej:</source>
            <translation>Main card profile:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Cały dzień</source>
            <translation>Whole day</translation>
        </message>
        <message>
            <source>-W</source>
            <translation>-W</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>T</source>
            <translation>T</translation>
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
        <name>DlgReportIUO</name>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>Raport ilościowy utworzonych obiektów</source>
            <translation>Quantity report of created objects</translation>
        </message>
        <message>
            <source>Okres</source>
            <translation>Period</translation>
        </message>
        <message>
            <source>Pełne dni (od godziny 00:00:00 do godziny 23:59:59)</source>
            <translation>Full days (from 00:00:00 to 23:59:59)</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Urzędy CA</source>
            <translation>CAs</translation>
        </message>
        <message>
            <source>Wszystkie urzędy</source>
            <translation>All CAs</translation>
        </message>
        <message>
            <source>Wskazany urząd</source>
            <translation>Chosen CA</translation>
        </message>
        <message>
            <source>Certyfikaty</source>
            <translation>Certificates</translation>
        </message>
        <message>
            <source>Generuj raport o certyfikatach</source>
            <translation>Report on certificates</translation>
        </message>
        <message>
            <source>Wszystkie polityki</source>
            <translation>All policies</translation>
        </message>
        <message>
            <source>Wskazana polityka</source>
            <translation>Chosen policy</translation>
        </message>
        <message>
            <source>Wygenerowane certyfikaty</source>
            <translation>Issued certificates</translation>
        </message>
        <message>
            <source>Uchylono zawieszenie</source>
            <translation>Suspension lifted</translation>
        </message>
        <message>
            <source>Unieważnione</source>
            <translation>Revoked</translation>
        </message>
        <message>
            <source>Zawieszone</source>
            <translation>Suspended</translation>
        </message>
        <message>
            <source>Listy CRL</source>
            <translation>CRLs</translation>
        </message>
        <message>
            <source>Generuj raport o listach CRL</source>
            <translation>Report on CRLs</translation>
        </message>
        <message>
            <source>Tokeny</source>
            <translation>Tokens</translation>
        </message>
        <message>
            <source>Generuj raport o tokenach</source>
            <translation>Report on tokens</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Run</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>COptBrixHSM</name>
        <message>
            <source>Wybierz moduł biblioteki PKCS#11</source>
            <translation>Choose the PKCS#11 library module</translation>
        </message>
        <message>
            <source>Biblioteka (*.so)</source>
            <translation>Library (*.so)</translation>
        </message>
    </context>
    <context>
        <name>COptBrixP12</name>
        <message>
            <source>Wybierz plik zawierający certyfikaty do logowania</source>
            <translation>Choose the file with the login certificates</translation>
        </message>
        <message>
            <source>PKCS#12 PFX (*.pfx)|PKCS#12 PEM (*.pem)|PKCS#12 DER (*.der)</source>
            <translation>PKCS#12 PFX (*.pfx)|PKCS#12 PEM (*.pem)|PKCS#12 DER (*.der)</translation>
        </message>
    </context>
    <context>
        <name>COptBrixSRV</name>
        <message>
            <source>Wybierz certyfikat serwera Rov-GATEWAY</source>
            <translation>Choose the Rov-GATEWAY server certificate</translation>
        </message>
    </context>
    <context>
        <name>COptBrixSSL</name>
        <message>
            <source>Wybierz certyfikat urzędu CA</source>
            <translation>Choose the CA certificate</translation>
        </message>
    </context>
    <context>
        <name>COptCerts</name>
        <message>
            <source>Personalizacja::Zaufane certyfikaty</source>
            <translation>Personalization::Trusted certificates</translation>
        </message>
    </context>
    <context>
        <name>COptEmpty</name>
        <message>
            <source>Aplikacja</source>
            <translation>Application</translation>
        </message>
        <message>
            <source>Wydruki</source>
            <translation>Printouts</translation>
        </message>
    </context>
    <context>
        <name>DlgInputCert</name>
        <message>
            <source>Nowy zaufany certyfikat</source>
            <translation>New trusted certificate</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Ścieżka:</source>
            <translation>Path:</translation>
        </message>
        <message>
            <source>Przeglądaj...</source>
            <translation>Browse...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show the certificate</translation>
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
        <name>OptBrixHSM</name>
        <message>
            <source>Odśwież listę czytników</source>
            <translation>Refresh the reader list</translation>
        </message>
        <message>
            <source>Przeglądaj...</source>
            <translation>Browse...</translation>
        </message>
    </context>
    <context>
        <name>OptBrixP12</name>
        <message>
            <source>Przeglądaj...</source>
            <translation>Browse...</translation>
        </message>
    </context>
    <context>
        <name>OptBrixSRV</name>
        <message>
            <source>Przeglądaj...</source>
            <translation>Browse...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show the certificate</translation>
        </message>
    </context>
    <context>
        <name>OptBrixSSL</name>
        <message>
            <source>Przeglądaj...</source>
            <translation>Browse...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show the certificate</translation>
        </message>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
    </context>
    <context>
        <name>OptCerts</name>
        <message>
            <source>Zaufane certyfikaty</source>
            <translation>Trusted certificates</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
    </context>
    <context>
        <name>OptEmpty</name>
        <message>
            <source>Rozwiń element Wydruki a następnie wybierz jedną z opcji

 - Etykiety

 - Dokumenty

 - Numery PIN

 - Nadruk na karty</source>
            <translation>Expand the Printouts item and choose one of the options

 - Labels

 - Documents

 - PIN numbers

 - Card printing</translation>
        </message>
        <message>
            <source>Zapisz</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Wczytaj</source>
            <translation>Load</translation>
        </message>
    </context>
    <context>
        <name>Pictomenu</name>
        <message>
            <source>&amp;Plik</source>
            <translation>&amp;File</translation>
        </message>
        <message>
            <source>&amp;Otwórz...</source>
            <translation>&amp;Open...</translation>
        </message>
        <message>
            <source>&amp;Eksportuj</source>
            <translation>&amp;Export</translation>
        </message>
        <message>
            <source>&amp;Zamknij</source>
            <translation>&amp;Close</translation>
        </message>
        <message>
            <source>Ostatnio otwierane</source>
            <translation>Recent files</translation>
        </message>
        <message>
            <source>&amp;Ustawienia...</source>
            <translation>&amp;Settings...</translation>
        </message>
        <message>
            <source>Za&amp;kończ</source>
            <translation>E&amp;xit</translation>
        </message>
        <message>
            <source>&amp;Widok</source>
            <translation>&amp;View</translation>
        </message>
        <message>
            <source>Pasek &amp;narzędzi</source>
            <translation>&amp;Toolbar</translation>
        </message>
        <message>
            <source>Pasek &amp;stanu</source>
            <translation>&amp;Status Bar</translation>
        </message>
        <message>
            <source>&amp;Rejestr</source>
            <translation>&amp;Registry</translation>
        </message>
        <message>
            <source>&amp;Szczegóły rejestru</source>
            <translation>Registry &amp;details</translation>
        </message>
        <message>
            <source>S&amp;zczegóły rekordu</source>
            <translation>&amp;Record details</translation>
        </message>
        <message>
            <source>Weryfikuj integralność</source>
            <translation>Verify integrity</translation>
        </message>
        <message>
            <source>&amp;Filtruj</source>
            <translation>&amp;Filter</translation>
        </message>
        <message>
            <source>&amp;Wyłącz filtrowanie</source>
            <translation>&amp;Remove filter</translation>
        </message>
        <message>
            <source>&amp;Znajdź</source>
            <translation>&amp;Find</translation>
        </message>
        <message>
            <source>&amp;Okno</source>
            <translation>&amp;Window</translation>
        </message>
        <message>
            <source>Okna &amp;kaskadowo</source>
            <translation>&amp;Cascade</translation>
        </message>
        <message>
            <source>Okna &amp;sąsiadująco</source>
            <translation>&amp;Tile</translation>
        </message>
        <message>
            <source>Po&amp;moc</source>
            <translation>&amp;Help</translation>
        </message>
        <message>
            <source>&amp;Informacje o aplikacji...</source>
            <translation>&amp;About...</translation>
        </message>
    </context>
    <context>
        <name>DlgProfileElem</name>
        <message>
            <source>Element profilu wyszukiwania</source>
            <translation>Search profile element</translation>
        </message>
        <message>
            <source>Standardowe</source>
            <translation>Standard</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Predefiniowane</source>
            <translation>Predefined</translation>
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
        <name>DlgProfileName</name>
        <message>
            <source>Nazwa profilu wyszukiwania</source>
            <translation>Search profile name</translation>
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
        <name>SearchPanel</name>
        <message>
            <source>Podstawowe kryteria wyszukiwania obiektów</source>
            <translation>Basic object search criteria</translation>
        </message>
        <message>
            <source>Rozszerzone kryteria wyszukiwania obiektów</source>
            <translation>Extended object search criteria</translation>
        </message>
        <message>
            <source>Profil wyszukiwania</source>
            <translation>Search profile</translation>
        </message>
        <message>
            <source>ID</source>
            <translation>ID</translation>
        </message>
        <message>
            <source>Nazwa</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Wartość</source>
            <translation>Value</translation>
        </message>
        <message>
            <source>Zapisz profil</source>
            <translation>Save profile</translation>
        </message>
        <message>
            <source>Usuń profil</source>
            <translation>Delete profile</translation>
        </message>
        <message>
            <source>Dodaj element</source>
            <translation>Add element</translation>
        </message>
        <message>
            <source>Usuń element</source>
            <translation>Remove element</translation>
        </message>
    </context>
    <context>
        <name>FormListExt</name>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Podstawowe kryteria wyszukiwania obiektów</source>
            <translation>Basic object search criteria</translation>
        </message>
        <message>
            <source>Klucz:</source>
            <translation>Key:</translation>
        </message>
        <message>
            <source>Wyszukaj</source>
            <translation>Search</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
    </context>
    <context>
        <name>COptMain</name>
        <message>
            <source>Aplikacja::Główne okno</source>
            <translation>Application::Main window</translation>
        </message>
        <message>
            <source>Wybierz aplikację sevrin</source>
            <translation>Choose the sevrin application</translation>
        </message>
        <message>
            <source>Aplikacja (*)</source>
            <translation>Application (*)</translation>
        </message>
    </context>
    <context>
        <name>OptMain</name>
        <message>
            <source>Okna aplikacji</source>
            <translation>Application windows</translation>
        </message>
        <message>
            <source>Ikona</source>
            <translation>Icon</translation>
        </message>
        <message>
            <source>Pełen ekran</source>
            <translation>Full screen</translation>
        </message>
        <message>
            <source>Domyślne</source>
            <translation>Default</translation>
        </message>
        <message>
            <source>Ostatnie</source>
            <translation>Last</translation>
        </message>
        <message>
            <source>Okna robocze</source>
            <translation>Working windows</translation>
        </message>
        <message>
            <source>Pełne okno</source>
            <translation>Full window</translation>
        </message>
        <message>
            <source>Automatycznie połącz do serwera</source>
            <translation>Connect to the server automatically</translation>
        </message>
        <message>
            <source>Sesje równoległe</source>
            <translation>Parallel sessions</translation>
        </message>
        <message>
            <source>Wyświetlaj dymki podpowiedzi</source>
            <translation>Show tooltips</translation>
        </message>
        <message>
            <source>Aktualizuj listę po dodaniu elementu</source>
            <translation>Refresh the list after an item is added</translation>
        </message>
        <message>
            <source>Aktualizuj listę po zmianie kryteriów sortowania</source>
            <translation>Refresh the list after the sort order changes</translation>
        </message>
        <message>
            <source>Wyświetl siatkę na listach</source>
            <translation>Show grid lines in lists</translation>
        </message>
        <message>
            <source>Operacje grupowe</source>
            <translation>Group operations</translation>
        </message>
        <message>
            <source>Aktywuj kontekst kategorii po załadowaniu nowego widoku</source>
            <translation>Activate the category context when a new view is loaded</translation>
        </message>
        <message>
            <source>Aktywuj kontekst kategorii po wybraniu elementu widoku</source>
            <translation>Activate the category context when an item of a view is selected</translation>
        </message>
        <message>
            <source>sevrin</source>
            <translation>sevrin</translation>
        </message>
        <message>
            <source>Ścieżka programu sevrin</source>
            <translation>Path of the sevrin program</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
    </context>
    <context>
        <name>COptBatch</name>
        <message>
            <source>Personalizacja::Procesy Masowe</source>
            <translation>Personalization::Batch runs</translation>
        </message>
        <message>
            <source>Katalog z raportami</source>
            <translation>Reports folder</translation>
        </message>
        <message>
            <source>Format raportu spersonalizowanego tokenu</source>
            <translation>Report format of a personalized token</translation>
        </message>
        <message>
            <source>Brak wybranego sposobu przekodowania danych z wsadu.</source>
            <translation>No conversion of the batch data selected.</translation>
        </message>
    </context>
    <context>
        <name>COptBatchList</name>
        <message>
            <source>Personalizacja::Listy</source>
            <translation>Personalization::Lists</translation>
        </message>
        <message>
            <source>Przykładowe teksty informacji</source>
            <translation>Sample information texts</translation>
        </message>
        <message>
            <source>Rodzaj operacji: lokalna personalizacja tokenu</source>
            <translation>Operation: local token personalization</translation>
        </message>
        <message>
            <source>Ręczne podawanie tokenów</source>
            <translation>Tokens fed by hand</translation>
        </message>
        <message>
            <source>17:21:06 Początek procesu personalizacji tokenu</source>
            <translation>17:21:06 Token personalization starts</translation>
        </message>
        <message>
            <source>17:21:06 Zamiana statusu tokena na EDYCJA</source>
            <translation>17:21:06 Token status changed to EDIT</translation>
        </message>
        <message>
            <source>        Status został zmieniony</source>
            <translation>        The status has been changed</translation>
        </message>
        <message>
            <source>17:21:23 Tworzenie wniosku o certyfikat</source>
            <translation>17:21:23 Creating the certificate request</translation>
        </message>
        <message>
            <source>17:21:25 Wysłanie wniosku do serwera</source>
            <translation>17:21:25 Sending the request to the server</translation>
        </message>
        <message>
            <source>        Wniosek został odrzucony</source>
            <translation>        The request has been rejected</translation>
        </message>
        <message>
            <source>        Konto subskrybenta zostało zablokowane</source>
            <translation>        The subscriber account has been locked</translation>
        </message>
    </context>
    <context>
        <name>COptNotification</name>
        <message>
            <source>Aplikacja::Powiadomienia</source>
            <translation>Application::Notifications</translation>
        </message>
    </context>
    <context>
        <name>COptP12</name>
        <message>
            <source>Personalizacja::Wnioski PKCS#12</source>
            <translation>Personalization::PKCS#12 requests</translation>
        </message>
        <message>
            <source>Brak wybranego sposobu generacji kluczy.</source>
            <translation>No key generation method selected.</translation>
        </message>
    </context>
    <context>
        <name>COptPcSc</name>
        <message>
            <source>Czytnik</source>
            <translation>Reader</translation>
        </message>
    </context>
    <context>
        <name>COptPcscAuto</name>
        <message>
            <source>Personalizacja::Automatyczna</source>
            <translation>Personalization::Automatic</translation>
        </message>
    </context>
    <context>
        <name>COptPcscManual</name>
        <message>
            <source>Personalizacja::Manualna</source>
            <translation>Personalization::Manual</translation>
        </message>
    </context>
    <context>
        <name>COptPersonalization</name>
        <message>
            <source>Personalizacja</source>
            <translation>Personalization</translation>
        </message>
        <message>
            <source>do zapisu certyfikatu</source>
            <translation>for saving the certificate</translation>
        </message>
    </context>
    <context>
        <name>OptBatch</name>
        <message>
            <source>Maksymalna ilość linii w raporcie operacji</source>
            <translation>Largest number of lines in the operations report</translation>
        </message>
        <message>
            <source>Zachowaj ostatnie</source>
            <translation>Keep the last</translation>
        </message>
        <message>
            <source>Zachowaj ostatnie linie raportu operacji</source>
            <translation>Keep the last lines of the operations report</translation>
        </message>
        <message>
            <source>% linii</source>
            <translation>% of the lines</translation>
        </message>
        <message>
            <source>Maksymalna ilość linii w raporcie błędów</source>
            <translation>Largest number of lines in the error report</translation>
        </message>
        <message>
            <source>Zachowaj ostatnie linie raportu błędów</source>
            <translation>Keep the last lines of the error report</translation>
        </message>
        <message>
            <source>Przekodowanie danych z wsadu</source>
            <translation>Conversion of the batch data</translation>
        </message>
        <message>
            <source>Katalog z raportami</source>
            <translation>Reports folder</translation>
        </message>
        <message>
            <source>Wybierz katalog</source>
            <translation>Choose the folder</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Otwórz katalog</source>
            <translation>Open the folder</translation>
        </message>
        <message>
            <source>Wzorzec raportu dla personalizowanych karty i wydanych certyfikatów</source>
            <translation>Report template for personalized cards and issued certificates</translation>
        </message>
        <message>
            <source>Edytuj wzorzec</source>
            <translation>Edit the template</translation>
        </message>
        <message>
            <source>Generuj wspólny raport z procesów manualnych</source>
            <translation>Generate one common report of manual runs</translation>
        </message>
        <message>
            <source>Sprawdzenie wydruku</source>
            <translation>Print check</translation>
        </message>
        <message>
            <source>Pierwsza sprawdzenie po [sek]:</source>
            <translation>First check after [s]:</translation>
        </message>
        <message>
            <source>Pierwsze sprawdzenie po sekundach</source>
            <translation>First check after seconds</translation>
        </message>
        <message>
            <source>Kolejne co [sek]:</source>
            <translation>Then every [s]:</translation>
        </message>
        <message>
            <source>Kolejne sprawdzenia co sekund</source>
            <translation>Further checks every seconds</translation>
        </message>
        <message>
            <source>Maksymalnie</source>
            <translation>At most</translation>
        </message>
        <message>
            <source>Największa liczba sprawdzeń</source>
            <translation>Largest number of checks</translation>
        </message>
        <message>
            <source>sprawdzeń</source>
            <translation>checks</translation>
        </message>
    </context>
    <context>
        <name>OptBatchList</name>
        <message>
            <source>Informacje o procesie</source>
            <translation>Run information</translation>
        </message>
        <message>
            <source>Kolory wierszy</source>
            <translation>Row colours</translation>
        </message>
        <message>
            <source>Informacje</source>
            <translation>Information</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Sukces</source>
            <translation>Success</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Błędy</source>
            <translation>Errors</translation>
        </message>
        <message>
            <source>Błąd</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Statystyka</source>
            <translation>Statistics</translation>
        </message>
        <message>
            <source>Inne</source>
            <translation>Other</translation>
        </message>
    </context>
    <context>
        <name>OptNotification</name>
        <message>
            <source>Powiadomienie o wygasaniu certyfikatów uwierzytelniających użytkowników aplikacji Rov</source>
            <translation>Warning about expiring login certificates of the Rov application's users</translation>
        </message>
        <message>
            <source>Nie informuj o wygasających certyfikatach</source>
            <translation>Do not warn about expiring certificates</translation>
        </message>
        <message>
            <source>Informuj o wygasających certyfikatach na</source>
            <translation>Warn about expiring certificates</translation>
        </message>
        <message>
            <source>Dni przed upływem terminu ważności</source>
            <translation>Days before the end of validity</translation>
        </message>
        <message>
            <source>dni przed upływem terminu ważności certyfikatu</source>
            <translation>days before the certificate's validity ends</translation>
        </message>
    </context>
    <context>
        <name>OptP12</name>
        <message>
            <source>Sposób generacji klucza prywatnego</source>
            <translation>Private key generation</translation>
        </message>
    </context>
    <context>
        <name>OptPcSc</name>
        <message>
            <source>PIN Cache użytkownik/terminal</source>
            <translation>PIN cache user/terminal</translation>
        </message>
        <message>
            <source>w bibliotece PKCS#11</source>
            <translation>in the PKCS#11 library</translation>
        </message>
        <message>
            <source>Czas [s]</source>
            <translation>Time [s]</translation>
        </message>
        <message>
            <source>Ilość [razy]</source>
            <translation>Count [times]</translation>
        </message>
        <message>
            <source>Wartość PIN Cache użytkownik/terminal</source>
            <translation>PIN cache value, user/terminal</translation>
        </message>
        <message>
            <source>PIN Cache personalizacja</source>
            <translation>PIN cache personalization</translation>
        </message>
        <message>
            <source>Wartość PIN Cache personalizacja</source>
            <translation>PIN cache value, personalization</translation>
        </message>
        <message>
            <source>Maksymalny czas oczekiwania na gotowość karty:</source>
            <translation>Longest wait for the card to be ready:</translation>
        </message>
        <message>
            <source>Maksymalny czas oczekiwania na gotowość karty</source>
            <translation>Longest wait for the card to be ready</translation>
        </message>
        <message>
            <source>[sek.]</source>
            <translation>[s]</translation>
        </message>
    </context>
    <context>
        <name>OptPcscAuto</name>
        <message>
            <source>CHIP</source>
            <translation>CHIP</translation>
        </message>
        <message>
            <source>Czytnik CHIP</source>
            <translation>CHIP reader</translation>
        </message>
        <message>
            <source>Wyszukaj</source>
            <translation>Search</translation>
        </message>
        <message>
            <source>Producent:</source>
            <translation>Vendor:</translation>
        </message>
        <message>
            <source> - </source>
            <translation> - </translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Urządzenie:</source>
            <translation>Device:</translation>
        </message>
        <message>
            <source>MIFARE</source>
            <translation>MIFARE</translation>
        </message>
        <message>
            <source>Czytnik MIFARE</source>
            <translation>MIFARE reader</translation>
        </message>
        <message>
            <source>Drukarka kart</source>
            <translation>Card printer</translation>
        </message>
        <message>
            <source>Drukarka:</source>
            <translation>Printer:</translation>
        </message>
        <message>
            <source>Właściwości</source>
            <translation>Properties</translation>
        </message>
        <message>
            <source>Stan:</source>
            <translation>Status:</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>Port:</translation>
        </message>
        <message>
            <source>Gdzie:</source>
            <translation>Where:</translation>
        </message>
        <message>
            <source>Komentarz:</source>
            <translation>Comment:</translation>
        </message>
        <message>
            <source>Typ drukarki:</source>
            <translation>Printer type:</translation>
        </message>
        <message>
            <source>Typ drukarki</source>
            <translation>Printer type</translation>
        </message>
        <message>
            <source>Sterownik (DLL):</source>
            <translation>Driver (DLL):</translation>
        </message>
        <message>
            <source>Sterownik drukarki</source>
            <translation>Printer driver</translation>
        </message>
        <message>
            <source>Wybierz moduł drukarki</source>
            <translation>Choose the printer module</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nie pobieraj karty gdy TYLKO nadruk graficzny (FARGO,Matica) </source>
            <translation>Do not take the card in for a graphic print ONLY (FARGO, Matica) </translation>
        </message>
    </context>
    <context>
        <name>OptPcscManual</name>
        <message>
            <source>CHIP</source>
            <translation>CHIP</translation>
        </message>
        <message>
            <source>Czytnik CHIP</source>
            <translation>CHIP reader</translation>
        </message>
        <message>
            <source>Wyszukaj</source>
            <translation>Search</translation>
        </message>
        <message>
            <source>Producent:</source>
            <translation>Vendor:</translation>
        </message>
        <message>
            <source> - </source>
            <translation> - </translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Urządzenie:</source>
            <translation>Device:</translation>
        </message>
        <message>
            <source>MIFARE</source>
            <translation>MIFARE</translation>
        </message>
        <message>
            <source>Czytnik MIFARE</source>
            <translation>MIFARE reader</translation>
        </message>
    </context>
    <context>
        <name>OptPersonalization</name>
        <message>
            <source>Komunikaty po uzupełnieniu wniosku danymi subskrybenta</source>
            <translation>Messages after the request is filled with the subscriber's data</translation>
        </message>
        <message>
            <source>Automatycznie wypełnij wniosek danymi subskrybenta</source>
            <translation>Fill the request with the subscriber's data automatically</translation>
        </message>
        <message>
            <source>Katalog do zapisu certyfikatu</source>
            <translation>Folder for saving the certificate</translation>
        </message>
        <message>
            <source>Ostatnio wybrany</source>
            <translation>Last chosen</translation>
        </message>
        <message>
            <source>Domyślny</source>
            <translation>Default</translation>
        </message>
        <message>
            <source>Wybierz katalog</source>
            <translation>Choose the folder</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Otwórz katalog</source>
            <translation>Open the folder</translation>
        </message>
        <message>
            <source>Ignoruj błędy unlock_pin jeśli login domyślnym kodem PIN do slotu poprawny</source>
            <translation>Ignore unlock_pin errors when the login with the slot's default PIN succeeds</translation>
        </message>
        <message>
            <source>Nie zmieniaj domyślnych PINów transportowych</source>
            <translation>Do not change the default transport PINs</translation>
        </message>
        <message>
            <source>Zmieniaj terminy ważności kluczy i certyfikatów dla wszystkich polityk</source>
            <translation>Change the validity dates of keys and certificates for all policies</translation>
        </message>
        <message>
            <source>Ignoruj błąd ustawienia etykiety klucza</source>
            <translation>Ignore errors setting the key label</translation>
        </message>
        <message>
            <source>Ignoruj błąd ustawienia etykiety certyfikatu</source>
            <translation>Ignore errors setting the certificate label</translation>
        </message>
        <message>
            <source>Powtórz błędną operację ustawienia etykiety klucza</source>
            <translation>Repeat a failed setting of the key label</translation>
        </message>
        <message>
            <source>Powtórz błędną operację ustawienia etykiety certyfikatu</source>
            <translation>Repeat a failed setting of the certificate label</translation>
        </message>
        <message>
            <source>Pokaż zaawansowane opcje personalizacji tokenu</source>
            <translation>Show the advanced token personalization options</translation>
        </message>
    </context>
    <context>
        <name>COptClient</name>
        <message>
            <source>Aplikacja::Subskrybent</source>
            <translation>Application::Subscriber</translation>
        </message>
    </context>
    <context>
        <name>COptList</name>
        <message>
            <source>Aplikacja::Listy</source>
            <translation>Application::Lists</translation>
        </message>
    </context>
    <context>
        <name>COptPrnDoc</name>
        <message>
            <source>Drukarka do drukowania dokumentacji stowarzyszonej (%p)</source>
            <translation>Printer for the accompanying documents (%p)</translation>
        </message>
        <message>
            <source>Wydruki::Dokumenty</source>
            <translation>Printouts::Documents</translation>
        </message>
    </context>
    <context>
        <name>COptPrnLabel</name>
        <message>
            <source>Drukarka do drukowania etykiety identyfikacyjnej (%p)</source>
            <translation>Printer for the identification label (%p)</translation>
        </message>
        <message>
            <source>Wydruki::Etykiety</source>
            <translation>Printouts::Labels</translation>
        </message>
    </context>
    <context>
        <name>COptPrnPin</name>
        <message>
            <source>Drukarka do drukowania koperty kodów zabezpieczających(%p)</source>
            <translation>Printer for the security code envelope (%p)</translation>
        </message>
        <message>
            <source>Wydruki::Numery PIN</source>
            <translation>Printouts::PIN numbers</translation>
        </message>
    </context>
    <context>
        <name>OptClient</name>
        <message>
            <source>Auto uzupełnianie pól</source>
            <translation>Fill in fields automatically</translation>
        </message>
        <message>
            <source>Ilość znaków</source>
            <translation>Number of characters</translation>
        </message>
        <message>
            <source>Ilość znaków:</source>
            <translation>Number of characters:</translation>
        </message>
        <message>
            <source>Składnia kodu</source>
            <translation>Code syntax</translation>
        </message>
        <message>
            <source>Składnia kodu:</source>
            <translation>Code syntax:</translation>
        </message>
        <message>
            <source>Automatycznie generuj i nadawaj hasło do konta subskrybenta</source>
            <translation>Generate and set the subscriber account password automatically</translation>
        </message>
        <message>
            <source>Konfiguracja funkcjonalności generowania haseł do kont subskrybenta</source>
            <translation>Generating passwords for subscriber accounts</translation>
        </message>
    </context>
    <context>
        <name>OptList</name>
        <message>
            <source>Kursywa</source>
            <translation>Italic</translation>
        </message>
        <message>
            <source>Pogrubiony</source>
            <translation>Bold</translation>
        </message>
        <message>
            <source>Koloruj statusy</source>
            <translation>Colour statuses</translation>
        </message>
        <message>
            <source>Statusy</source>
            <translation>Statuses</translation>
        </message>
        <message>
            <source>Automatyczna</source>
            <translation>Automatic</translation>
        </message>
        <message>
            <source>Ilość elementów listy</source>
            <translation>Number of list elements</translation>
        </message>
        <message>
            <source>Nieparzyste</source>
            <translation>Odd</translation>
        </message>
        <message>
            <source>1:</source>
            <translation>1:</translation>
        </message>
        <message>
            <source>Parzyste</source>
            <translation>Even</translation>
        </message>
        <message>
            <source>0:</source>
            <translation>0:</translation>
        </message>
        <message>
            <source>Koloruj wiersze</source>
            <translation>Colour rows</translation>
        </message>
        <message>
            <source>Kolory wierszy</source>
            <translation>Row colours</translation>
        </message>
    </context>
    <context>
        <name>OptPrinter</name>
        <message>
            <source>Aplikacja drukująca</source>
            <translation>Printing program</translation>
        </message>
        <message>
            <source>Wstaw znaczniki</source>
            <translation>Insert tags</translation>
        </message>
        <message>
            <source>Nazwa pliku</source>
            <translation>File name</translation>
        </message>
        <message>
            <source>Nazwa pliku:</source>
            <translation>File name:</translation>
        </message>
        <message>
            <source>Otwórz katalog</source>
            <translation>Open the folder</translation>
        </message>
        <message>
            <source>Wybierz katalog</source>
            <translation>Choose the folder</translation>
        </message>
        <message>
            <source>Tymczasowy katalog roboczy</source>
            <translation>Temporary working folder</translation>
        </message>
        <message>
            <source>Plik (%f)</source>
            <translation>File (%f)</translation>
        </message>
        <message>
            <source>Komentarz:</source>
            <translation>Comment:</translation>
        </message>
        <message>
            <source>Gdzie:</source>
            <translation>Where:</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>Port:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Stan:</source>
            <translation>Status:</translation>
        </message>
        <message>
            <source>Właściwości</source>
            <translation>Properties</translation>
        </message>
        <message>
            <source>Drukarka</source>
            <translation>Printer</translation>
        </message>
    </context>
    <context>
        <name>COptPreview</name>
        <message>
            <source>Aplikacja::Podgląd</source>
            <translation>Application::Preview</translation>
        </message>
    </context>
    <context>
        <name>COptPrnCard</name>
        <message>
            <source>Wydruki::Nadruk graficzny na karty</source>
            <translation>Printouts::Graphic printing on cards</translation>
        </message>
    </context>
    <context>
        <name>COptTemplate</name>
        <message>
            <source>Personalizacja::Wzorce</source>
            <translation>Personalization::Templates</translation>
        </message>
    </context>
    <context>
        <name>OptPreview</name>
        <message>
            <source>Komenda do podglądu dokumentu RTF</source>
            <translation>Command that shows an RTF document</translation>
        </message>
        <message>
            <source>Wbudowana przeglądarka RTF</source>
            <translation>Built-in RTF viewer</translation>
        </message>
        <message>
            <source>Dokumenty</source>
            <translation>Documents</translation>
        </message>
        <message>
            <source>Komenda do podglądu pliku CRL</source>
            <translation>Command that shows a CRL file</translation>
        </message>
        <message>
            <source>Listy CRL</source>
            <translation>CRLs</translation>
        </message>
        <message>
            <source>Znaczniki komendy</source>
            <translation>Command tags</translation>
        </message>
        <message>
            <source>Komenda do podglądu pliku certyfikatu</source>
            <translation>Command that shows a certificate file</translation>
        </message>
        <message>
            <source>Wbudowana przeglądarka systemu (cryptext.dll)</source>
            <translation>Built-in system viewer (cryptext.dll)</translation>
        </message>
        <message>
            <source>Certyfikaty</source>
            <translation>Certificates</translation>
        </message>
        <message>
            <source>Czekaj [sek]</source>
            <translation>Wait [s]</translation>
        </message>
        <message>
            <source>Usuwaj pliki po aktywacji przeglądarki</source>
            <translation>Delete the files once the viewer is started</translation>
        </message>
        <message>
            <source>Otwórz katalog</source>
            <translation>Open the folder</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Wybierz katalog</source>
            <translation>Choose the folder</translation>
        </message>
        <message>
            <source>Katalog roboczy na pliki tymczasowe</source>
            <translation>Working folder for temporary files</translation>
        </message>
    </context>
    <context>
        <name>OptPrnCard</name>
        <message>
            <source>Dodaj sekwencje startu przed wysunięciem karty</source>
            <translation>Send the start sequence before the card is ejected</translation>
        </message>
        <message>
            <source>Przesuń kartę do czytnika przed wysunięciem karty</source>
            <translation>Move the card to the reader before it is ejected</translation>
        </message>
        <message>
            <source>Laminuj</source>
            <translation>Laminate</translation>
        </message>
        <message>
            <source>Laminowanie</source>
            <translation>Lamination</translation>
        </message>
        <message>
            <source>Wykonaj nadruk w technologi laserowej</source>
            <translation>Print with laser engraving</translation>
        </message>
        <message>
            <source>Nadruk laserowy</source>
            <translation>Laser printing</translation>
        </message>
        <message>
            <source>Taśma rewersu</source>
            <translation>Reverse ribbon</translation>
        </message>
        <message>
            <source>Rewers</source>
            <translation>Reverse</translation>
        </message>
        <message>
            <source>Taśma awersu</source>
            <translation>Obverse ribbon</translation>
        </message>
        <message>
            <source>Awers (chip)</source>
            <translation>Obverse (chip)</translation>
        </message>
        <message>
            <source>Drukuj</source>
            <translation>Print</translation>
        </message>
        <message>
            <source>Nadruk na istniejących kartach</source>
            <translation>Print on existing cards</translation>
        </message>
        <message>
            <source>Generuj podgląd graficzny</source>
            <translation>Generate a graphic preview</translation>
        </message>
    </context>
    <context>
        <name>OptTemplate</name>
        <message>
            <source>Katalog ze stylami XML</source>
            <translation>Folder of XML styles</translation>
        </message>
        <message>
            <source>Katalog z wzorcami haseł</source>
            <translation>Folder of password templates</translation>
        </message>
        <message>
            <source>Katalog z wzorcami PINów</source>
            <translation>Folder of PIN templates</translation>
        </message>
        <message>
            <source>Katalog z wzorcami kart</source>
            <translation>Folder of card templates</translation>
        </message>
        <message>
            <source>Katalog z wzorcami etykiet</source>
            <translation>Folder of label templates</translation>
        </message>
        <message>
            <source>Otwórz katalog</source>
            <translation>Open the folder</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Wybierz katalog</source>
            <translation>Choose the folder</translation>
        </message>
        <message>
            <source>Katalog z wzorcami dokumentów stowarzyszonych</source>
            <translation>Folder of accompanying document templates</translation>
        </message>
    </context>
    <context>
        <name>TagDlg</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wstaw</source>
            <translation>Insert</translation>
        </message>
        <message>
            <source>Modyfikacja wyniku reguły zabroniona</source>
            <translation>Modification of the rule result forbidden</translation>
        </message>
        <message>
            <source>Modyfikacja wyniku reguły dozwolona</source>
            <translation>Modification of the rule result allowed</translation>
        </message>
        <message>
            <source>Restrykcje stosowania reguły</source>
            <translation>Rule usage restrictions</translation>
        </message>
        <message>
            <source>Reguła:</source>
            <translation>Rule:</translation>
        </message>
        <message>
            <source>Lista dostępnych tagów:</source>
            <translation>Available tags:</translation>
        </message>
        <message>
            <source>Edytor tagów</source>
            <translation>Tag editor</translation>
        </message>
    </context>
    <context>
        <name>ContextMenu</name>
        <message>
            <source>Pokaż subskrybenta z danymi ładowanymi przez API</source>
            <translation>Show the subscriber with the data loaded through the API</translation>
        </message>
        <message>
            <source>Wniosek o generację kluczy i certyfikatu	Ctrl-G</source>
            <translation>Key and certificate generation request	Ctrl-G</translation>
        </message>
        <message>
            <source>Wniosek o certyfikat (klucz publiczny)	Ctrl-K</source>
            <translation>Certificate request (public key)	Ctrl-K</translation>
        </message>
        <message>
            <source>Wniosek o certyfikat (z pliku)	Ctrl-P</source>
            <translation>Certificate request (from file)	Ctrl-P</translation>
        </message>
        <message>
            <source>Odwróć zaznaczenie</source>
            <translation>Invert selection</translation>
        </message>
        <message>
            <source>Odznacz wszystko</source>
            <translation>Deselect all</translation>
        </message>
        <message>
            <source>Zaznacz wszystko</source>
            <translation>Select all</translation>
        </message>
        <message>
            <source>Akceptowanie grupowe...</source>
            <translation>Group acceptance...</translation>
        </message>
        <message>
            <source>Wyślij ponownie</source>
            <translation>Send again</translation>
        </message>
        <message>
            <source>Akceptuj</source>
            <translation>Accept</translation>
        </message>
        <message>
            <source>Pokaż wiadomość	Ctrl-S</source>
            <translation>Show message	Ctrl-S</translation>
        </message>
        <message>
            <source>Historia zmian statusu kodów...</source>
            <translation>Code status history...</translation>
        </message>
        <message>
            <source>Historia zmian statusu tokena...</source>
            <translation>Token status history...</translation>
        </message>
        <message>
            <source>Historia zmian statusu towaru...	Ctrl-H</source>
            <translation>Item status history...	Ctrl-H</translation>
        </message>
        <message>
            <source>Token skradziony</source>
            <translation>Token stolen</translation>
        </message>
        <message>
            <source>Token sprawny</source>
            <translation>Token working</translation>
        </message>
        <message>
            <source>Token zaimportowany</source>
            <translation>Token imported</translation>
        </message>
        <message>
            <source>Towar zniszczony</source>
            <translation>Item destroyed</translation>
        </message>
        <message>
            <source>Towar brak</source>
            <translation>Item missing</translation>
        </message>
        <message>
            <source>Towar przesunięty</source>
            <translation>Item moved</translation>
        </message>
        <message>
            <source>Towar wydany</source>
            <translation>Item issued</translation>
        </message>
        <message>
            <source>Towar przyjęty</source>
            <translation>Item received</translation>
        </message>
        <message>
            <source>Towar zaimportowany</source>
            <translation>Item imported</translation>
        </message>
        <message>
            <source>Dodaj do magazynu...	Ctrl-N</source>
            <translation>Add to stock...	Ctrl-N</translation>
        </message>
        <message>
            <source>MIFARE zniszczony</source>
            <translation>MIFARE destroyed</translation>
        </message>
        <message>
            <source>MIFARE uszkodzony</source>
            <translation>MIFARE damaged</translation>
        </message>
        <message>
            <source>MIFARE zagubiony</source>
            <translation>MIFARE lost</translation>
        </message>
        <message>
            <source>MIFARE zastrzeżony</source>
            <translation>MIFARE reserved</translation>
        </message>
        <message>
            <source>MIFARE zablokowany</source>
            <translation>MIFARE blocked</translation>
        </message>
        <message>
            <source>MIFARE aktywny</source>
            <translation>MIFARE active</translation>
        </message>
        <message>
            <source>MIFARE zainicjowany</source>
            <translation>MIFARE initialized</translation>
        </message>
        <message>
            <source>Drukuj kopertę z kodami...</source>
            <translation>Print the code envelope...</translation>
        </message>
        <message>
            <source>Napraw numer...</source>
            <translation>Repair number...</translation>
        </message>
        <message>
            <source>CHIP zniszczony</source>
            <translation>CHIP destroyed</translation>
        </message>
        <message>
            <source>CHIP uszkodzony</source>
            <translation>CHIP damaged</translation>
        </message>
        <message>
            <source>CHIP zagubiony</source>
            <translation>CHIP lost</translation>
        </message>
        <message>
            <source>CHIP zastrzeżony</source>
            <translation>CHIP reserved</translation>
        </message>
        <message>
            <source>CHIP zablokowany</source>
            <translation>CHIP blocked</translation>
        </message>
        <message>
            <source>CHIP aktywny</source>
            <translation>CHIP active</translation>
        </message>
        <message>
            <source>CHIP zainicjowany</source>
            <translation>CHIP initialized</translation>
        </message>
        <message>
            <source>Grupowe zwalnianie po produkcji</source>
            <translation>Group release after production</translation>
        </message>
        <message>
            <source>Grupowe przyjmowanie do produkcji</source>
            <translation>Group intake into production</translation>
        </message>
        <message>
            <source>Zwolnij po produkcji</source>
            <translation>Release after production</translation>
        </message>
        <message>
            <source>Przyjmnij do produkcji</source>
            <translation>Take into production</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wznów obsługę</source>
            <translation>Resume</translation>
        </message>
        <message>
            <source>Wstrzymaj</source>
            <translation>Pause</translation>
        </message>
        <message>
            <source>Odrzuć</source>
            <translation>Reject</translation>
        </message>
        <message>
            <source>Zaakceptuj</source>
            <translation>Accept</translation>
        </message>
        <message>
            <source>Pokaż obiekty subskrybenta</source>
            <translation>Show the subscriber's objects</translation>
        </message>
        <message>
            <source>Status dystrybucji tokenu</source>
            <translation>Token distribution status</translation>
        </message>
        <message>
            <source>Unieważnij certyfikaty...</source>
            <translation>Revoke certificates...</translation>
        </message>
        <message>
            <source>Token zniszczony</source>
            <translation>Token destroyed</translation>
        </message>
        <message>
            <source>Token uszkodzony</source>
            <translation>Token damaged</translation>
        </message>
        <message>
            <source>Token zagubiony</source>
            <translation>Token lost</translation>
        </message>
        <message>
            <source>Token zastrzeżony</source>
            <translation>Token reserved</translation>
        </message>
        <message>
            <source>Token zablokowany</source>
            <translation>Token blocked</translation>
        </message>
        <message>
            <source>Token aktywny</source>
            <translation>Token active</translation>
        </message>
        <message>
            <source>Eksportuj dokument...	Ctrl-E</source>
            <translation>Export document...	Ctrl-E</translation>
        </message>
        <message>
            <source>Pokaż dokument...	Ctrl-S</source>
            <translation>Show document...	Ctrl-S</translation>
        </message>
        <message>
            <source>Publikuj listę CRL</source>
            <translation>Publish CRL</translation>
        </message>
        <message>
            <source>Eksportuj listę CRL...	Ctrl-E</source>
            <translation>Export CRL...	Ctrl-E</translation>
        </message>
        <message>
            <source>Pokaż listę CRL...	Ctrl-S</source>
            <translation>Show CRL...	Ctrl-S</translation>
        </message>
        <message>
            <source>Eksportuj wynik wyszukiwania</source>
            <translation>Export the search result</translation>
        </message>
        <message>
            <source>Eksportuj widok wyszukiwania</source>
            <translation>Export the search view</translation>
        </message>
        <message>
            <source>Historia zmian danych subskrybenta</source>
            <translation>Subscriber data history</translation>
        </message>
        <message>
            <source>Wniosek o centralne wydanie tokenu	Ctrl-T</source>
            <translation>Request central token issue	Ctrl-T</translation>
        </message>
        <message>
            <source>Personalizacja dodatkowych obiektów na tokenie	Ctrl-A</source>
            <translation>Personalize additional objects on the token	Ctrl-A</translation>
        </message>
        <message>
            <source>Personalizuj token	Ctrl-L</source>
            <translation>Personalize token	Ctrl-L</translation>
        </message>
        <message>
            <source>Wygeneruj klucz i wydaj certyfikat	Ctrl-G</source>
            <translation>Generate a key and issue a certificate	Ctrl-G</translation>
        </message>
        <message>
            <source>Wydaj certyfikat na podstawie klucza publicznego	Ctrl-K</source>
            <translation>Issue a certificate from a public key	Ctrl-K</translation>
        </message>
        <message>
            <source>Wydaj certyfikat na podstawie wniosku PKCS#10	Ctrl-P</source>
            <translation>Issue a certificate from a PKCS#10 request	Ctrl-P</translation>
        </message>
        <message>
            <source>Zablokuj subskrybenta	Ctrl-Num-</source>
            <translation>Block subscriber	Ctrl-Num-</translation>
        </message>
        <message>
            <source>Aktywuj subskrybenta	Ctrl-Num+</source>
            <translation>Activate subscriber	Ctrl-Num+</translation>
        </message>
        <message>
            <source>Ustaw pin uwierzytelniający</source>
            <translation>Set the authentication PIN</translation>
        </message>
        <message>
            <source>Pokaż subskrybenta...	Ctrl-S</source>
            <translation>Show subscriber...	Ctrl-S</translation>
        </message>
        <message>
            <source>Modyfikuj subskrybenta...	Ctrl-M</source>
            <translation>Modify subscriber...	Ctrl-M</translation>
        </message>
        <message>
            <source>Nowy subskrybent...	Ctrl-N</source>
            <translation>New subscriber...	Ctrl-N</translation>
        </message>
        <message>
            <source>Historia publikacji certyfikatu...</source>
            <translation>Certificate publication history...</translation>
        </message>
        <message>
            <source>Ustaw kod do unieważnienia</source>
            <translation>Set the revocation code</translation>
        </message>
        <message>
            <source>Pokaż kod do unieważnienia</source>
            <translation>Show the revocation code</translation>
        </message>
        <message>
            <source>Historia unieważnień</source>
            <translation>Revocation history</translation>
        </message>
        <message>
            <source>Zeruj licznik prób odnowień</source>
            <translation>Reset the renewal counter</translation>
        </message>
        <message>
            <source>Odnowienie certyfikatu...</source>
            <translation>Certificate renewal...</translation>
        </message>
        <message>
            <source>Publikuj certyfikat</source>
            <translation>Publish certificate</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat...	Ctrl-E</source>
            <translation>Export certificate...	Ctrl-E</translation>
        </message>
        <message>
            <source>Pokaż wniosek...	Ctrl-S</source>
            <translation>Show request...	Ctrl-S</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat CA...	Ctrl-E</source>
            <translation>Export CA certificate...	Ctrl-E</translation>
        </message>
        <message>
            <source>Pokaż certyfikat CA...	Ctrl-S</source>
            <translation>Show CA certificate...	Ctrl-S</translation>
        </message>
        <message>
            <source>Pokaż edycje CHIPu...	Ctrl-S</source>
            <translation>Show CHIP editions...	Ctrl-S</translation>
        </message>
        <message>
            <source>Historia zmian statusu dystrybucji</source>
            <translation>Distribution status history</translation>
        </message>
        <message>
            <source>Historia zdarzeń</source>
            <translation>Event history</translation>
        </message>
        <message>
            <source>Historia zmian statusu	Ctrl-H</source>
            <translation>Status history	Ctrl-H</translation>
        </message>
        <message>
            <source>Pokaż zawartość tokenu...	Ctrl-S</source>
            <translation>Show token contents...	Ctrl-S</translation>
        </message>
        <message>
            <source>Pokaż przestrzeń...</source>
            <translation>Show space...</translation>
        </message>
        <message>
            <source>Pokaż politykę...</source>
            <translation>Show policy...</translation>
        </message>
        <message>
            <source>Pokaż grupę...</source>
            <translation>Show group...</translation>
        </message>
        <message>
            <source>Eksportuj listę CRL...</source>
            <translation>Export CRL...</translation>
        </message>
        <message>
            <source>Pokaż listę CRL...</source>
            <translation>Show CRL...</translation>
        </message>
        <message>
            <source>Pokaż subskrybenta...</source>
            <translation>Show subscriber...</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat subskrybenta...</source>
            <translation>Export subscriber certificate...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat subskrybenta...</source>
            <translation>Show subscriber certificate...</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat CA...</source>
            <translation>Export CA certificate...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat CA...</source>
            <translation>Show CA certificate...</translation>
        </message>
        <message>
            <source>Pokaż urząd CA...</source>
            <translation>Show CA authority...</translation>
        </message>
        <message>
            <source>Pokaż konto...</source>
            <translation>Show account...</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat KA...</source>
            <translation>Export KA certificate...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat KA...</source>
            <translation>Show KA certificate...</translation>
        </message>
        <message>
            <source>Modyfikuj profil obiektu...	Ctrl-M</source>
            <translation>Modify object profile...	Ctrl-M</translation>
        </message>
        <message>
            <source>Nowy profil obiektu...	Ctrl-N</source>
            <translation>New object profile...	Ctrl-N</translation>
        </message>
        <message>
            <source>Zablokuj autonumerator	Ctrl-Z</source>
            <translation>Block auto-numberer	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj autonumerator	Ctrl-A</source>
            <translation>Activate auto-numberer	Ctrl-A</translation>
        </message>
        <message>
            <source>Nowy autonumerator...	Ctrl-N</source>
            <translation>New auto-numberer...	Ctrl-N</translation>
        </message>
        <message>
            <source>Zablokuj certyfikat KA	Ctrl-Z</source>
            <translation>Block KA certificate	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj certyfikat KA	Ctrl-A</source>
            <translation>Activate KA certificate	Ctrl-A</translation>
        </message>
        <message>
            <source>Dodaj nowy certyfikat KA	Ctrl-N</source>
            <translation>Add a new KA certificate	Ctrl-N</translation>
        </message>
        <message>
            <source>Eksportuj...</source>
            <translation>Export...</translation>
        </message>
        <message>
            <source>Importuj...</source>
            <translation>Import...</translation>
        </message>
        <message>
            <source>Pokaż XML profilu...</source>
            <translation>Show the profile's XML...</translation>
        </message>
        <message>
            <source>Pokaż profil...</source>
            <translation>Show profile...</translation>
        </message>
        <message>
            <source>Utwórz na podstawie wskazanego profilu...</source>
            <translation>Create from the selected profile...</translation>
        </message>
        <message>
            <source>Edytuj profil...</source>
            <translation>Edit profile...</translation>
        </message>
        <message>
            <source>Nowy profil...</source>
            <translation>New profile...</translation>
        </message>
        <message>
            <source>Pokaż przestrzeń	Ctrl-S</source>
            <translation>Show space	Ctrl-S</translation>
        </message>
        <message>
            <source>Importuj konta</source>
            <translation>Import accounts</translation>
        </message>
        <message>
            <source>Eksportuj konta</source>
            <translation>Export accounts</translation>
        </message>
        <message>
            <source>Zablokuj przestrzeń	Ctrl-Z</source>
            <translation>Block space	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj przestrzeń	Ctrl-A</source>
            <translation>Activate space	Ctrl-A</translation>
        </message>
        <message>
            <source>Modyfikuj przestrzeń...	Ctrl-M</source>
            <translation>Modify space...	Ctrl-M</translation>
        </message>
        <message>
            <source>Nowa przestrzeń...	Ctrl-N</source>
            <translation>New space...	Ctrl-N</translation>
        </message>
        <message>
            <source>Pokaż model tokenu...	Ctrl-S</source>
            <translation>Show token model...	Ctrl-S</translation>
        </message>
        <message>
            <source>Nie pokazuj modelu w portalu</source>
            <translation>Hide the model in the portal</translation>
        </message>
        <message>
            <source>Pokazuj model w portalu</source>
            <translation>Show the model in the portal</translation>
        </message>
        <message>
            <source>Zablokuj model tokenu	Ctrl-Z</source>
            <translation>Block token model	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj model tokenu	Ctrl-A</source>
            <translation>Activate token model	Ctrl-A</translation>
        </message>
        <message>
            <source>Nowy model tokenów (CSP)...</source>
            <translation>New token model (CSP)...</translation>
        </message>
        <message>
            <source>Nowy model tokenów (PKCS#11)...</source>
            <translation>New token model (PKCS#11)...</translation>
        </message>
        <message>
            <source>Nowy model tokenu...	Ctrl-N</source>
            <translation>New token model...	Ctrl-N</translation>
        </message>
        <message>
            <source>Zablokuj kanał	Ctrl-Z</source>
            <translation>Block channel	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj kanał	Ctrl-A</source>
            <translation>Activate channel	Ctrl-A</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Modyfikuj...	Ctrl-M</source>
            <translation>Modify...	Ctrl-M</translation>
        </message>
        <message>
            <source>Nowy kanał typu API...</source>
            <translation>New API channel...</translation>
        </message>
        <message>
            <source>Nowy kanał typu LDAP...</source>
            <translation>New LDAP channel...</translation>
        </message>
        <message>
            <source>Nowy kanał typu HTTP...</source>
            <translation>New HTTP channel...</translation>
        </message>
        <message>
            <source>Nowy kanał typu SMTP...</source>
            <translation>New SMTP channel...</translation>
        </message>
        <message>
            <source>Nowy kanał typu FTP...</source>
            <translation>New FTP channel...</translation>
        </message>
        <message>
            <source>Nowy kanał typu PLIK...</source>
            <translation>New FILE channel...</translation>
        </message>
        <message>
            <source>Eksportuj wzorce dokumentów...</source>
            <translation>Export document templates...</translation>
        </message>
        <message>
            <source>Pokaż szaty graficzne...</source>
            <translation>Show card layouts...</translation>
        </message>
        <message>
            <source>Pokaż informacje o profilu...	Ctrl-S</source>
            <translation>Show profile information...	Ctrl-S</translation>
        </message>
        <message>
            <source>Zablokuj profil	Ctrl-Z</source>
            <translation>Block profile	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj profil	Ctrl-A</source>
            <translation>Activate profile	Ctrl-A</translation>
        </message>
        <message>
            <source>Modyfikacja opcji...	Ctrl-M</source>
            <translation>Modify options...	Ctrl-M</translation>
        </message>
        <message>
            <source>Zmiana szaty graficznej...</source>
            <translation>Change card layout...</translation>
        </message>
        <message>
            <source>Zmiana wzorców dokumentów...</source>
            <translation>Change document templates...</translation>
        </message>
        <message>
            <source>Nowy profil personalizacji tokenów...	Ctrl-N</source>
            <translation>New token personalization profile...	Ctrl-N</translation>
        </message>
        <message>
            <source>Kanały publikacji</source>
            <translation>Publication channels</translation>
        </message>
        <message>
            <source>Nowa polityka wydawania list CRL...	Ctrl-N</source>
            <translation>New CRL issuing policy...	Ctrl-N</translation>
        </message>
        <message>
            <source>Publikuj wszystkie certyfikaty z polityki</source>
            <translation>Publish every certificate of the policy</translation>
        </message>
        <message>
            <source>Reguły automatycznego uzupełniania pól certyfikatu...</source>
            <translation>Certificate field autofill rules...</translation>
        </message>
        <message>
            <source>Kanały publikacji...</source>
            <translation>Publication channels...</translation>
        </message>
        <message>
            <source>Powiadomienia o wygasaniu certyfikatów...</source>
            <translation>Certificate expiry notifications...</translation>
        </message>
        <message>
            <source>Zablokuj politykę	Ctrl-Z</source>
            <translation>Block policy	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj politykę	Ctrl-A</source>
            <translation>Activate policy	Ctrl-A</translation>
        </message>
        <message>
            <source>Utwórz na podstawie wskazanej polityki...</source>
            <translation>Create from the selected policy...</translation>
        </message>
        <message>
            <source>Edytuj politykę...</source>
            <translation>Edit policy...</translation>
        </message>
        <message>
            <source>Nowa polityka wydawania certyfikatów...	Ctrl-N</source>
            <translation>New certificate issuing policy...	Ctrl-N</translation>
        </message>
        <message>
            <source>Zablokuj grupę	Ctrl-Z</source>
            <translation>Block group	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj grupę	Ctrl-A</source>
            <translation>Activate group	Ctrl-A</translation>
        </message>
        <message>
            <source>Usuń grupę</source>
            <translation>Delete group</translation>
        </message>
        <message>
            <source>Modyfikuj grupę...	Ctrl-M</source>
            <translation>Modify group...	Ctrl-M</translation>
        </message>
        <message>
            <source>Nowa grupa...	Ctrl-N</source>
            <translation>New group...	Ctrl-N</translation>
        </message>
        <message>
            <source>Historia unieważnień...</source>
            <translation>Revocation history...</translation>
        </message>
        <message>
            <source>Generuj wniosek o certyfikat wzajemny z użyciem aktualnej pary kluczy...</source>
            <translation>Generate a cross-certificate request with the current key pair...</translation>
        </message>
        <message>
            <source>Generuj wniosek o certyfikat urzędu z użyciem aktualnej pary kluczy...</source>
            <translation>Generate an authority certificate request with the current key pair...</translation>
        </message>
        <message>
            <source>Recertyfikacja klucza publicznego urzędu SUB CA</source>
            <translation>Recertify the SUB CA's public key</translation>
        </message>
        <message>
            <source>Recertyfikacja klucza publicznego urzędu ROOT CA</source>
            <translation>Recertify the ROOT CA's public key</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat...</source>
            <translation>Export certificate...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat...	Ctrl-S</source>
            <translation>Show certificate...	Ctrl-S</translation>
        </message>
        <message>
            <source>Cofnięcie zawieszenia certyfikatu</source>
            <translation>Cancel the certificate's suspension</translation>
        </message>
        <message>
            <source>Unieważnienie certyfikatu...</source>
            <translation>Certificate revocation...</translation>
        </message>
        <message>
            <source>Aktywuj certyfikat urzędu	Ctrl-A</source>
            <translation>Activate the authority's certificate	Ctrl-A</translation>
        </message>
        <message>
            <source>Importuj certyfikat i klucz urzędu...</source>
            <translation>Import the authority's certificate and key...</translation>
        </message>
        <message>
            <source>Importuj certyfikat urzędu dla wniosku ...</source>
            <translation>Import the authority's certificate for the request ...</translation>
        </message>
        <message>
            <source>Generuj wniosek o certyfikat dla urzędu...</source>
            <translation>Generate a certificate request for the authority...</translation>
        </message>
        <message>
            <source>Generuj autocertyfikat...</source>
            <translation>Generate self-signed certificate...</translation>
        </message>
        <message>
            <source>Zablokuj urząd	Ctrl-Z</source>
            <translation>Block authority	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj urząd	Ctrl-A</source>
            <translation>Activate authority	Ctrl-A</translation>
        </message>
        <message>
            <source>Utwórz na podstawie wskazanego urzędu...</source>
            <translation>Create from the selected authority...</translation>
        </message>
        <message>
            <source>Edytuj urząd...</source>
            <translation>Edit authority...</translation>
        </message>
        <message>
            <source>Nowy urząd...	Ctrl-N</source>
            <translation>New authority...	Ctrl-N</translation>
        </message>
        <message>
            <source>Odnów certyfikat dla konta(a)</source>
            <translation>Renew the certificate of the account(s)</translation>
        </message>
        <message>
            <source>Trwale zablokuj konto(a)</source>
            <translation>Block account(s) permanently</translation>
        </message>
        <message>
            <source>Zablokuj konto(a)	Ctrl-Z</source>
            <translation>Block account(s)	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj konto(a)	Ctrl-A</source>
            <translation>Activate account(s)	Ctrl-A</translation>
        </message>
        <message>
            <source>Generuj klucz i certyfikat w pliku PKCS#12</source>
            <translation>Generate key and certificate in a PKCS#12 file</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show certificate</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat do pliku</source>
            <translation>Export the certificate to a file</translation>
        </message>
        <message>
            <source>Osadź certyfikat na tokenie</source>
            <translation>Put the certificate on the token</translation>
        </message>
        <message>
            <source>Utwórz certyfikat na podstawie wniosku PKCS#10</source>
            <translation>Create a certificate from a PKCS#10 request</translation>
        </message>
        <message>
            <source>Personalizuj kartę...</source>
            <translation>Personalize card...</translation>
        </message>
        <message>
            <source>Modyfikuj konto...	Ctrl-M</source>
            <translation>Modify account...	Ctrl-M</translation>
        </message>
        <message>
            <source>Nowe konto...	Ctrl-N</source>
            <translation>New account...	Ctrl-N</translation>
        </message>
        <message>
            <source>Historia zmian statusu...	Ctrl-H</source>
            <translation>Status history...	Ctrl-H</translation>
        </message>
        <message>
            <source>Zablokuj punkt rejestracji	Ctrl-Z</source>
            <translation>Block registration point	Ctrl-Z</translation>
        </message>
        <message>
            <source>Aktywuj punkt rejestracji	Ctrl-A</source>
            <translation>Activate registration point	Ctrl-A</translation>
        </message>
        <message>
            <source>Modyfikuj punkt rejestracji...	Ctrl-M</source>
            <translation>Modify registration point...	Ctrl-M</translation>
        </message>
        <message>
            <source>Nowy punkt rejestracji...	Ctrl-N</source>
            <translation>New registration point...	Ctrl-N</translation>
        </message>
    </context>
    <context>
        <name>DlgClientHist</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Historyczne: </source>
            <translation>Historical: </translation>
        </message>
        <message>
            <source>Aktualne: </source>
            <translation>Current: </translation>
        </message>
        <message>
            <source>Porównanie różnic</source>
            <translation>Differences</translation>
        </message>
        <message>
            <source>Historia zmian</source>
            <translation>Change history</translation>
        </message>
        <message>
            <source>Historia zmian danych subskrybenta</source>
            <translation>Subscriber data change history</translation>
        </message>
    </context>
    <context>
        <name>DlgClientPass</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Sprawdź</source>
            <translation>Check</translation>
        </message>
        <message>
            <source>Podaj znak</source>
            <translation>Enter the character</translation>
        </message>
        <message>
            <source>&lt;---&gt;</source>
            <translation>&lt;---&gt;</translation>
        </message>
        <message>
            <source>Znak hasła</source>
            <translation>Password character</translation>
        </message>
        <message>
            <source>Weryfikacja subskrybenta %d z %d</source>
            <translation>Subscriber verification %d of %d</translation>
        </message>
    </context>
    <context>
        <name>DlgClientProfileAttr</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Zezwalaj na prezentację atrybutu w portalu</source>
            <translation>Allow showing the attribute in the portal</translation>
        </message>
        <message>
            <source>Zezwalaj na eksport atrybutu do systemu zewnętrznego</source>
            <translation>Allow exporting the attribute to an external system</translation>
        </message>
        <message>
            <source>Atrybut jest wymagalny</source>
            <translation>The attribute is required</translation>
        </message>
        <message>
            <source>piewszy znak listy to znak separatora pól</source>
            <translation>the first character of the list separates the entries</translation>
        </message>
        <message>
            <source>Słownik:</source>
            <translation>Dictionary:</translation>
        </message>
        <message>
            <source>Reguła walidacji:</source>
            <translation>Validation rule:</translation>
        </message>
        <message>
            <source>Nazwa atrybutu LDAP:</source>
            <translation>LDAP attribute name:</translation>
        </message>
        <message>
            <source>Nazwa klasy LDAP:</source>
            <translation>LDAP class name:</translation>
        </message>
        <message>
            <source>Tag:</source>
            <translation>Tag:</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Etykieta:</source>
            <translation>Label:</translation>
        </message>
        <message>
            <source>Indeks kolumny składowania danych:</source>
            <translation>Storage column index:</translation>
        </message>
        <message>
            <source>Typ danych:</source>
            <translation>Data type:</translation>
        </message>
        <message>
            <source>Atrybut profilu obiektu</source>
            <translation>Object profile attribute</translation>
        </message>
    </context>
    <context>
        <name>DlgModClientProfile</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Pobieraj dane z systemów zewnętrznych przez API</source>
            <translation>Fetch data from external systems through the API</translation>
        </message>
        <message>
            <source>Profil dostępny w portalu</source>
            <translation>Profile available in the portal</translation>
        </message>
        <message>
            <source>Definicja wyświetlanej nazwy</source>
            <translation>Display name definition</translation>
        </message>
        <message>
            <source>Nazwa wyświetlana:</source>
            <translation>Display name:</translation>
        </message>
        <message>
            <source>Definicja unikalności profilu</source>
            <translation>Profile uniqueness definition</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Wzorzec unikalności:</source>
            <translation>Uniqueness pattern:</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj nowy...</source>
            <translation>Add new...</translation>
        </message>
        <message>
            <source>Modyfikuj...</source>
            <translation>Modify...</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Atrybuty</source>
            <translation>Attributes</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Modyfikacja profilu obiektu</source>
            <translation>Modify object profile</translation>
        </message>
    </context>
    <context>
        <name>DlgNewClient</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Pokaż obiekty subskrybenta</source>
            <translation>Show subscriber objects</translation>
        </message>
        <message>
            <source>Weryfikuj subskrybenta</source>
            <translation>Verify subscriber</translation>
        </message>
        <message>
            <source>Powtórz PIN:</source>
            <translation>Repeat PIN:</translation>
        </message>
        <message>
            <source>PIN:</source>
            <translation>PIN:</translation>
        </message>
        <message>
            <source>Generuj PIN</source>
            <translation>Generate PIN</translation>
        </message>
        <message>
            <source>PIN subskrybenta</source>
            <translation>Subscriber PIN</translation>
        </message>
        <message>
            <source>Pin uwierzytelniający subskrybenta</source>
            <translation>Subscriber authentication PIN</translation>
        </message>
        <message>
            <source>Atrybuty subskrybenta</source>
            <translation>Subscriber attributes</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Przywiązanie do węzła</source>
            <translation>Node binding</translation>
        </message>
        <message>
            <source>Subskrybent</source>
            <translation>Subscriber</translation>
        </message>
    </context>
    <context>
        <name>DlgNewClientPin</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Generuj PIN</source>
            <translation>Generate PIN</translation>
        </message>
        <message>
            <source>Powtórz PIN:</source>
            <translation>Repeat PIN:</translation>
        </message>
        <message>
            <source>PIN:</source>
            <translation>PIN:</translation>
        </message>
        <message>
            <source>Pin uwierzytelniający subskrybenta</source>
            <translation>Subscriber authentication PIN</translation>
        </message>
        <message>
            <source>Nadanie pinu uwierzytelniającego subskrybenta</source>
            <translation>Set the subscriber authentication PIN</translation>
        </message>
    </context>
    <context>
        <name>DlgNewClientProfile</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Pobieraj dane z systemów zewnętrznych przez API</source>
            <translation>Fetch data from external systems through the API</translation>
        </message>
        <message>
            <source>Profil dostępny w portalu</source>
            <translation>Profile available in the portal</translation>
        </message>
        <message>
            <source>Definicja wyświetlanej nazwy</source>
            <translation>Display name definition</translation>
        </message>
        <message>
            <source>Nazwa wyświetlana:</source>
            <translation>Display name:</translation>
        </message>
        <message>
            <source>Definicja unikalności profilu</source>
            <translation>Profile uniqueness definition</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Wzorzec unikalności:</source>
            <translation>Uniqueness pattern:</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Atrybuty</source>
            <translation>Attributes</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Nowy profil obiektu</source>
            <translation>New object profile</translation>
        </message>
    </context>
    <context>
        <name>DlgFixCertAcc</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>W celu potwierdzenia proszę o przepisanie powyższego kodu w poniższe pole</source>
            <translation>To confirm, please retype the code above in the field below</translation>
        </message>
        <message>
            <source>Kod potwierdzający</source>
            <translation>Confirmation code</translation>
        </message>
        <message>
            <source>ID:</source>
            <translation>ID:</translation>
        </message>
        <message>
            <source>Dane certyfikatu:</source>
            <translation>Certificate data:</translation>
        </message>
        <message>
            <source>Potwierdzenie naprawy powiązania unikalności</source>
            <translation>Uniqueness binding repair confirmation</translation>
        </message>
    </context>
    <context>
        <name>EventHist</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Historia zdarzeń</source>
            <translation>Event history</translation>
        </message>
    </context>
    <context>
        <name>DlgClientExtBatchSel</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej&gt;</source>
            <translation>Next&gt;</translation>
        </message>
        <message>
            <source>Klucz wyszukiwania:</source>
            <translation>Search key:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Wybór profilu subskrybenta z danymi pobieranymi przez API i klucza </source>
            <translation>Choice of the profile of subscribers with data fetched through the API and of the key </translation>
        </message>
    </context>
    <context>
        <name>DlgNewClientExternal</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Pokaż subskrybenta</source>
            <translation>Show subscriber</translation>
        </message>
        <message>
            <source>Subskrybent nie jest zarejestrowany w lokalnej bazie danych</source>
            <translation>The subscriber is not registered in the local database</translation>
        </message>
        <message>
            <source>Atrybuty subskrybenta</source>
            <translation>Subscriber attributes</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Węzeł:</source>
            <translation>Node:</translation>
        </message>
        <message>
            <source>Subskrybent z danymi pobieranymi przez API</source>
            <translation>Subscriber with data fetched through the API</translation>
        </message>
    </context>
    <context>
        <name>DlgNewNodeClient</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Atrybuty węzła</source>
            <translation>Node attributes</translation>
        </message>
        <message>
            <source>Profil węzła:</source>
            <translation>Node profile:</translation>
        </message>
        <message>
            <source>Aktualne przywiązanie do obiektu nadrzędnego</source>
            <translation>Current binding to the parent object</translation>
        </message>
        <message>
            <source>Obiekt</source>
            <translation>Object</translation>
        </message>
    </context>
    <context>
        <name>Ribbon</name>
        <message>
            <source>Widok</source>
            <translation>View</translation>
        </message>
        <message>
            <source>Oficer</source>
            <translation>Officer</translation>
        </message>
        <message>
            <source>Eksploatacja</source>
            <translation>Operation</translation>
        </message>
        <message>
            <source>Audyt</source>
            <translation>Audit</translation>
        </message>
        <message>
            <source>Administracja</source>
            <translation>Administration</translation>
        </message>
        <message>
            <source>Informacje o programie</source>
            <translation>About the program</translation>
        </message>
        <message>
            <source>Pomoc</source>
            <translation>Help</translation>
        </message>
        <message>
            <source>Dokumentacja</source>
            <translation>Documentation</translation>
        </message>
        <message>
            <source>Etykieta identyfikacyjna</source>
            <translation>Identification label</translation>
        </message>
        <message>
            <source>Koperta z PIN'em</source>
            <translation>PIN envelope</translation>
        </message>
        <message>
            <source>Ponowny wydruk z pliku</source>
            <translation>Reprint from file</translation>
        </message>
        <message>
            <source>Narzędzia</source>
            <translation>Tools</translation>
        </message>
        <message>
            <source>Windows 7</source>
            <translation>Windows 7</translation>
        </message>
        <message>
            <source>Office 2007 (morski)</source>
            <translation>Office 2007 (aqua)</translation>
        </message>
        <message>
            <source>Office 2007 (srebrny)</source>
            <translation>Office 2007 (silver)</translation>
        </message>
        <message>
            <source>Office 2007 (czarny)</source>
            <translation>Office 2007 (black)</translation>
        </message>
        <message>
            <source>Office 2007 (niebieski)</source>
            <translation>Office 2007 (blue)</translation>
        </message>
        <message>
            <source>Język</source>
            <translation>Language</translation>
        </message>
        <message>
            <source>Style</source>
            <translation>Styles</translation>
        </message>
        <message>
            <source>Aplikacja</source>
            <translation>Application</translation>
        </message>
        <message>
            <source>Serwer</source>
            <translation>Server</translation>
        </message>
        <message>
            <source>Opcje</source>
            <translation>Options</translation>
        </message>
        <message>
            <source>Ostatnio używane połączenia</source>
            <translation>Recent connections</translation>
        </message>
        <message>
            <source>Rozłącz</source>
            <translation>Disconnect</translation>
        </message>
        <message>
            <source>Połącz</source>
            <translation>Connect</translation>
        </message>
        <message>
            <source>Połączenie</source>
            <translation>Connection</translation>
        </message>
        <message>
            <source>Główna</source>
            <translation>Home</translation>
        </message>
        <message>
            <source>Grupa</source>
            <translation>Group</translation>
        </message>
        <message>
            <source>Odnów certyfikat</source>
            <translation>Renew certificate</translation>
        </message>
        <message>
            <source>Generuj PKCS#12</source>
            <translation>Generate PKCS#12</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show certificate</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat</source>
            <translation>Export certificate</translation>
        </message>
        <message>
            <source>Osadź certyfikat na karcie</source>
            <translation>Put the certificate on the card</translation>
        </message>
        <message>
            <source>Certyfikat z PKCS#10</source>
            <translation>Certificate from PKCS#10</translation>
        </message>
        <message>
            <source>Personalizuj kartę</source>
            <translation>Personalize card</translation>
        </message>
        <message>
            <source>Trwale zablokuj</source>
            <translation>Block permanently</translation>
        </message>
        <message>
            <source>Nowe</source>
            <translation>New</translation>
        </message>
        <message>
            <source>Konto</source>
            <translation>Account</translation>
        </message>
        <message>
            <source>Autonumerator</source>
            <translation>Auto-numberer</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Kanał</source>
            <translation>Channel</translation>
        </message>
        <message>
            <source>API</source>
            <translation>API</translation>
        </message>
        <message>
            <source>LDAP</source>
            <translation>LDAP</translation>
        </message>
        <message>
            <source>HTTP</source>
            <translation>HTTP</translation>
        </message>
        <message>
            <source>SMTP</source>
            <translation>SMTP</translation>
        </message>
        <message>
            <source>FTP</source>
            <translation>FTP</translation>
        </message>
        <message>
            <source>Nowy kanał</source>
            <translation>New channel</translation>
        </message>
        <message>
            <source>Model tokenu</source>
            <translation>Token model</translation>
        </message>
        <message>
            <source>Zmian statusu</source>
            <translation>Status changes</translation>
        </message>
        <message>
            <source>Punkt rejestracji</source>
            <translation>Registration point</translation>
        </message>
        <message>
            <source>Certyfikat KA</source>
            <translation>KA certificate</translation>
        </message>
        <message>
            <source>Eksportuj wzorce</source>
            <translation>Export templates</translation>
        </message>
        <message>
            <source>Pokaż szaty</source>
            <translation>Show layouts</translation>
        </message>
        <message>
            <source>Modyfikuj szaty</source>
            <translation>Modify layouts</translation>
        </message>
        <message>
            <source>Modyfikuj wzorce</source>
            <translation>Modify templates</translation>
        </message>
        <message>
            <source>Publikuj wszystko</source>
            <translation>Publish all</translation>
        </message>
        <message>
            <source>Reguły autouzupełniania</source>
            <translation>Autofill rules</translation>
        </message>
        <message>
            <source>Powiadomienia o wygasaniu certyfikatów</source>
            <translation>Certificate expiry notifications</translation>
        </message>
        <message>
            <source>Powiadomienia</source>
            <translation>Notifications</translation>
        </message>
        <message>
            <source>Polityka</source>
            <translation>Policy</translation>
        </message>
        <message>
            <source>Importuj certyfikat i klucz</source>
            <translation>Import certificate and key</translation>
        </message>
        <message>
            <source>Importuj certyfikat</source>
            <translation>Import certificate</translation>
        </message>
        <message>
            <source>Generuj wniosek o certyfikat</source>
            <translation>Generate certificate request</translation>
        </message>
        <message>
            <source>Generuj autocertyfikat</source>
            <translation>Generate self-signed certificate</translation>
        </message>
        <message>
            <source>Certyfikat urzędu</source>
            <translation>Authority certificate</translation>
        </message>
        <message>
            <source>Urząd</source>
            <translation>Authority</translation>
        </message>
        <message>
            <source>Plik</source>
            <translation>File</translation>
        </message>
        <message>
            <source>Pokaż XML</source>
            <translation>Show XML</translation>
        </message>
        <message>
            <source>Utwórz na podstawie</source>
            <translation>Create from selected</translation>
        </message>
        <message>
            <source>Profil</source>
            <translation>Profile</translation>
        </message>
        <message>
            <source>Importuj</source>
            <translation>Import</translation>
        </message>
        <message>
            <source>Nowa</source>
            <translation>New</translation>
        </message>
        <message>
            <source>Przestrzeń</source>
            <translation>Space</translation>
        </message>
        <message>
            <source>Drukuj kopertę z kodami</source>
            <translation>Print the code envelope</translation>
        </message>
        <message>
            <source>Napraw numer</source>
            <translation>Repair number</translation>
        </message>
        <message>
            <source>Pokaż edycje</source>
            <translation>Show editions</translation>
        </message>
        <message>
            <source>Zainicjowany</source>
            <translation>Initialized</translation>
        </message>
        <message>
            <source>Dystrybucja</source>
            <translation>Distribution</translation>
        </message>
        <message>
            <source>Zdarzenia</source>
            <translation>Events</translation>
        </message>
        <message>
            <source>Unieważnij certyfikaty</source>
            <translation>Revoke certificates</translation>
        </message>
        <message>
            <source>Aktywny</source>
            <translation>Active</translation>
        </message>
        <message>
            <source>Zmiany statusu kodów</source>
            <translation>Code status changes</translation>
        </message>
        <message>
            <source>Zmiany statusu tokena</source>
            <translation>Token status changes</translation>
        </message>
        <message>
            <source>Zmiany statusu towaru</source>
            <translation>Item status changes</translation>
        </message>
        <message>
            <source>Uszkodzony</source>
            <translation>Damaged</translation>
        </message>
        <message>
            <source>Zagubiony</source>
            <translation>Lost</translation>
        </message>
        <message>
            <source>Skradziony</source>
            <translation>Stolen</translation>
        </message>
        <message>
            <source>Zastrzeżony</source>
            <translation>Reserved</translation>
        </message>
        <message>
            <source>Zablokowany</source>
            <translation>Blocked</translation>
        </message>
        <message>
            <source>Sprawny</source>
            <translation>Working</translation>
        </message>
        <message>
            <source>Zniszczony</source>
            <translation>Destroyed</translation>
        </message>
        <message>
            <source>Brak</source>
            <translation>Missing</translation>
        </message>
        <message>
            <source>Przesunięty</source>
            <translation>Moved</translation>
        </message>
        <message>
            <source>Wydany</source>
            <translation>Issued</translation>
        </message>
        <message>
            <source>Przyjęty</source>
            <translation>Received</translation>
        </message>
        <message>
            <source>Zaimportowany</source>
            <translation>Imported</translation>
        </message>
        <message>
            <source>Towar</source>
            <translation>Item</translation>
        </message>
        <message>
            <source>Dodaj do magazynu</source>
            <translation>Add to stock</translation>
        </message>
        <message>
            <source>Zwolnij po produkcji</source>
            <translation>Release after production</translation>
        </message>
        <message>
            <source>Przyjmij do produkcji</source>
            <translation>Take into production</translation>
        </message>
        <message>
            <source>Produkcja</source>
            <translation>Production</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wznów obsługę</source>
            <translation>Resume</translation>
        </message>
        <message>
            <source>Wstrzymaj</source>
            <translation>Pause</translation>
        </message>
        <message>
            <source>Zaakceptuj</source>
            <translation>Accept</translation>
        </message>
        <message>
            <source>Obsługa</source>
            <translation>Handling</translation>
        </message>
        <message>
            <source>Pokaż obiekty subskrybenta</source>
            <translation>Show the subscriber's objects</translation>
        </message>
        <message>
            <source>Akceptuj grupowo</source>
            <translation>Accept group</translation>
        </message>
        <message>
            <source>Grupowo</source>
            <translation>Group</translation>
        </message>
        <message>
            <source>Wyślij ponownie</source>
            <translation>Send again</translation>
        </message>
        <message>
            <source>Odrzuć</source>
            <translation>Reject</translation>
        </message>
        <message>
            <source>Akceptuj</source>
            <translation>Accept</translation>
        </message>
        <message>
            <source>Wiadomość</source>
            <translation>Message</translation>
        </message>
        <message>
            <source>Dokument</source>
            <translation>Document</translation>
        </message>
        <message>
            <source>Lista CRL</source>
            <translation>CRL</translation>
        </message>
        <message>
            <source>Publikacja</source>
            <translation>Publication</translation>
        </message>
        <message>
            <source>Unieważnienia</source>
            <translation>Revocations</translation>
        </message>
        <message>
            <source>Ustaw kod</source>
            <translation>Set code</translation>
        </message>
        <message>
            <source>Pokaż kod</source>
            <translation>Show code</translation>
        </message>
        <message>
            <source>Cofnij zawieszenie</source>
            <translation>Cancel suspension</translation>
        </message>
        <message>
            <source>Unieważnij</source>
            <translation>Revoke</translation>
        </message>
        <message>
            <source>Unieważnienie</source>
            <translation>Revocation</translation>
        </message>
        <message>
            <source>Zeruj licznik prób odnowień</source>
            <translation>Reset the renewal counter</translation>
        </message>
        <message>
            <source>Odnów</source>
            <translation>Renew</translation>
        </message>
        <message>
            <source>Odnowienie</source>
            <translation>Renewal</translation>
        </message>
        <message>
            <source>Publikuj</source>
            <translation>Publish</translation>
        </message>
        <message>
            <source>Certyfikat</source>
            <translation>Certificate</translation>
        </message>
        <message>
            <source>Pokaż pobrane przez API</source>
            <translation>Show data fetched through the API</translation>
        </message>
        <message>
            <source>Wynik wyszukiwania</source>
            <translation>Search result</translation>
        </message>
        <message>
            <source>Widok wyszukiwania</source>
            <translation>Search view</translation>
        </message>
        <message>
            <source>Eksport</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Zmiany danych subskrybenta</source>
            <translation>Subscriber data changes</translation>
        </message>
        <message>
            <source>Zmiany statusu</source>
            <translation>Status changes</translation>
        </message>
        <message>
            <source>Historia</source>
            <translation>History</translation>
        </message>
        <message>
            <source>Centralne wydanie</source>
            <translation>Central issue</translation>
        </message>
        <message>
            <source>Wniosek</source>
            <translation>Request</translation>
        </message>
        <message>
            <source>Dodatkowe obiekty</source>
            <translation>Additional objects</translation>
        </message>
        <message>
            <source>Token</source>
            <translation>Token</translation>
        </message>
        <message>
            <source>Klucz i certyfikat</source>
            <translation>Key and certificate</translation>
        </message>
        <message>
            <source>Klucz publiczny</source>
            <translation>Public key</translation>
        </message>
        <message>
            <source>PKCS#10</source>
            <translation>PKCS#10</translation>
        </message>
        <message>
            <source>Wydanie certyfikatu</source>
            <translation>Certificate issue</translation>
        </message>
        <message>
            <source>Zablokuj</source>
            <translation>Block</translation>
        </message>
        <message>
            <source>Aktywuj</source>
            <translation>Activate</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Ustaw PIN</source>
            <translation>Set PIN</translation>
        </message>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Modyfikuj</source>
            <translation>Modify</translation>
        </message>
        <message>
            <source>Nowy</source>
            <translation>New</translation>
        </message>
        <message>
            <source>Subskrybent</source>
            <translation>Subscriber</translation>
        </message>
        <message>
            <source>RA</source>
            <translation>RA</translation>
        </message>
        <message>
            <source>Polityki</source>
            <translation>Policies</translation>
        </message>
        <message>
            <source>Profile</source>
            <translation>Profiles</translation>
        </message>
        <message>
            <source>Profile X.509, CVC</source>
            <translation>X.509, CVC profiles</translation>
        </message>
        <message>
            <source>Magazyn</source>
            <translation>Stock</translation>
        </message>
        <message>
            <source>Wnioski</source>
            <translation>Requests</translation>
        </message>
        <message>
            <source>Wiadomości</source>
            <translation>Messages</translation>
        </message>
        <message>
            <source>CRL</source>
            <translation>CRL</translation>
        </message>
        <message>
            <source>Certyfikaty</source>
            <translation>Certificates</translation>
        </message>
        <message>
            <source>Subskrybenci przez API</source>
            <translation>Subscribers through the API</translation>
        </message>
        <message>
            <source>Raporty</source>
            <translation>Reports</translation>
        </message>
        <message>
            <source>Magazyn kart</source>
            <translation>Card stock</translation>
        </message>
        <message>
            <source>Obsługa procesów masowych</source>
            <translation>Batch processes</translation>
        </message>
        <message>
            <source>Wnioski o wydanie tokenu</source>
            <translation>Token issue requests</translation>
        </message>
        <message>
            <source>Obsługa wniosków CA/RA</source>
            <translation>CA/RA request handling</translation>
        </message>
        <message>
            <source>Wiadomości e-mail</source>
            <translation>E-mail messages</translation>
        </message>
        <message>
            <source>Dokumenty</source>
            <translation>Documents</translation>
        </message>
        <message>
            <source>Pobierz dane subskrybentów</source>
            <translation>Fetch subscriber data</translation>
        </message>
        <message>
            <source>Rejestruj wniosek</source>
            <translation>Register request</translation>
        </message>
        <message>
            <source>Subskrybenci</source>
            <translation>Subscribers</translation>
        </message>
        <message>
            <source>MIFARE</source>
            <translation>MIFARE</translation>
        </message>
        <message>
            <source>CHIP</source>
            <translation>CHIP</translation>
        </message>
        <message>
            <source>Tokeny</source>
            <translation>Tokens</translation>
        </message>
        <message>
            <source>Listy CRL</source>
            <translation>CRLs</translation>
        </message>
        <message>
            <source>Certyfikaty subskrybentów</source>
            <translation>Subscriber certificates</translation>
        </message>
        <message>
            <source>Eksportuj</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Statystyki i raporty</source>
            <translation>Statistics and reports</translation>
        </message>
        <message>
            <source>Punkty rejestracji</source>
            <translation>Registration points</translation>
        </message>
        <message>
            <source>Struktura organizacji</source>
            <translation>Organization structure</translation>
        </message>
        <message>
            <source>Profile obiektów struktury</source>
            <translation>Structure object profiles</translation>
        </message>
        <message>
            <source>Wnioski CA/RA</source>
            <translation>CA/RA requests</translation>
        </message>
        <message>
            <source>Autonumeratory</source>
            <translation>Auto-numberers</translation>
        </message>
        <message>
            <source>Certyfikaty KA</source>
            <translation>KA certificates</translation>
        </message>
        <message>
            <source>Komunikaty systemowe</source>
            <translation>System messages</translation>
        </message>
        <message>
            <source>Kanały publikacji</source>
            <translation>Publication channels</translation>
        </message>
        <message>
            <source>Modele tokenów</source>
            <translation>Token models</translation>
        </message>
        <message>
            <source>Grupy</source>
            <translation>Groups</translation>
        </message>
        <message>
            <source>Profile personalizacji tokenów</source>
            <translation>Token personalization profiles</translation>
        </message>
        <message>
            <source>Polityki wydawania certyfikatów</source>
            <translation>Certificate issuing policies</translation>
        </message>
        <message>
            <source>Polityki wydawania CRL</source>
            <translation>CRL issuing policies</translation>
        </message>
        <message>
            <source>Certyfikaty CA</source>
            <translation>CA certificates</translation>
        </message>
        <message>
            <source>Urzędy CA</source>
            <translation>CA authorities</translation>
        </message>
        <message>
            <source>Profile X.509 i CVC</source>
            <translation>X.509 and CVC profiles</translation>
        </message>
        <message>
            <source>HSM</source>
            <translation>HSM</translation>
        </message>
        <message>
            <source>Przestrzenie</source>
            <translation>Spaces</translation>
        </message>
        <message>
            <source>Konta</source>
            <translation>Accounts</translation>
        </message>
    </context>
    <context>
        <name>NewGui_FilenameEdit</name>
        <message>
            <source>Podpowiedzi ścieżki</source>
            <translation>Path suggestions</translation>
        </message>
    </context>
    <context>
        <name>NewGui_TreePropSheet</name>
        <message>
            <source>Ikona strony</source>
            <translation>Page icon</translation>
        </message>
        <message>
            <source>Strony</source>
            <translation>Pages</translation>
        </message>
    </context>
    <context>
        <name>ConnectionProfile</name>
        <message>
            <source>Błąd utworzenia klucza rejestru z konfiguracją.</source>
            <translation>The registry key of the configuration could not be created.</translation>
        </message>
        <message>
            <source>Konfiguracja o takiej nazwie już istnieje.</source>
            <translation>A configuration of this name already exists.</translation>
        </message>
        <message>
            <source>Brak pliku PKCS#12</source>
            <translation>No PKCS#12 file</translation>
        </message>
        <message>
            <source>Nie wybrano metody logowania</source>
            <translation>No login method chosen</translation>
        </message>
        <message>
            <source>Pliki klucza i certyfikatu</source>
            <translation>Key and certificate files</translation>
        </message>
        <message>
            <source>Brak biblioteki PKCS#11</source>
            <translation>No PKCS#11 library</translation>
        </message>
        <message>
            <source>Identyfikator klucza i certyfikatu nie został określony</source>
            <translation>The key and certificate identifier is not set</translation>
        </message>
        <message>
            <source>Czytnik kart CHIP nie wybrany</source>
            <translation>No chip card reader chosen</translation>
        </message>
        <message>
            <source>Wprowadź liczbę całkowitą z zakresu od %1 do %2.</source>
            <translation>Enter a whole number from %1 to %2.</translation>
        </message>
        <message>
            <source>Numer IP jest niewłaściwy.</source>
            <translation>The IP number is not valid.</translation>
        </message>
        <message>
            <source>W numerze IP mogą występować wyłącznie cyfry i znak '.' (kropka).</source>
            <translation>An IP number may hold only digits and the '.' (dot) character.</translation>
        </message>
        <message>
            <source>Błąd zapisu konfiguracji.</source>
            <translation>The configuration could not be saved.</translation>
        </message>
    </context>
    <context>
        <name>TxtConversion</name>
        <message>
            <source>Brak konwersji</source>
            <translation>No conversion</translation>
        </message>
        <message>
            <source>bazowe litery łacińskie</source>
            <translation>basic Latin letters</translation>
        </message>
    </context>
    <context>
        <name>StartProgram</name>
        <message>
            <source>Program nie jest zainstalowany albo nie może zostać wykonany.</source>
            <translation>The program is not installed or cannot be run.</translation>
        </message>
        <message>
            <source>Nie można uruchomić programu %1.
%2</source>
            <translation>The program %1 could not be started.
%2</translation>
        </message>
        <message>
            <source>Program %1 zakończył pracę z kodem %2.
%3</source>
            <translation>The program %1 ended with code %2.
%3</translation>
        </message>
    </context>
    <context>
        <name>Rtf</name>
        <message>
            <source>Dokument RTF jest niekompletny: grupy nie są zamknięte.</source>
            <translation>The RTF document is incomplete: its groups are not closed.</translation>
        </message>
        <message>
            <source>Dokument RTF ma nadmiarowy nawias '}' lub tekst za swoim końcem.</source>
            <translation>The RTF document has a surplus '}' or text after its end.</translation>
        </message>
        <message>
            <source>Dokument RTF ma nadmiarowy nawias '}'.</source>
            <translation>The RTF document has a surplus '}'.</translation>
        </message>
        <message>
            <source>Dokument RTF ma zbyt głęboko zagnieżdżone grupy.</source>
            <translation>The RTF document's groups are nested too deeply.</translation>
        </message>
        <message>
            <source>Tekst nie jest dokumentem RTF.</source>
            <translation>The text is not an RTF document.</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgAIA</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>AccessDescription</source>
            <translation>AccessDescription</translation>
        </message>
        <message>
            <source>Authority Information Access</source>
            <translation>Authority Information Access</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgAKI</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Zaznaczenie tej opcji w przypadku jeżeli urząd CA nie posiada rozszeżenia SubjectKeyIdentifier spowoduje błąd przy generowaniu certyfikatu</source>
            <translation>Checking this option when the CA has no SubjectKeyIdentifier extension makes certificate generation fail</translation>
        </message>
        <message>
            <source>Pole keyIdentyfier może zostać prawidłowo dodane w certyfikacie urzędu CA tylko wtedy, gdy wystepuje rozszeżenie SubjectKeyIdentyfier.</source>
            <translation>The keyIdentifier field can be added to a CA certificate only when the CA has the SubjectKeyIdentifier extension.</translation>
        </message>
        <message>
            <source>authorityCertIssuer i authorityCertSerialNumber</source>
            <translation>authorityCertIssuer and authorityCertSerialNumber</translation>
        </message>
        <message>
            <source>keyIdentifier</source>
            <translation>keyIdentifier</translation>
        </message>
        <message>
            <source>Authority Key Identifier</source>
            <translation>Authority Key Identifier</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgBC</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>pathLenConstraint:</source>
            <translation>pathLenConstraint:</translation>
        </message>
        <message>
            <source>cA</source>
            <translation>cA</translation>
        </message>
        <message>
            <source>Basic Constraints</source>
            <translation>Basic Constraints</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgCDP</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>DistributionPoint</source>
            <translation>DistributionPoint</translation>
        </message>
        <message>
            <source>CRL Disribution Points</source>
            <translation>CRL Disribution Points</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgCP</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>PolicyInformation</source>
            <translation>PolicyInformation</translation>
        </message>
        <message>
            <source>Certificate Policies</source>
            <translation>Certificate Policies</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgCPPI</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>qualifier</source>
            <translation>qualifier</translation>
        </message>
        <message>
            <source>policyQualifierId</source>
            <translation>policyQualifierId</translation>
        </message>
        <message>
            <source>PolicyQualifierInfo</source>
            <translation>PolicyQualifierInfo</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgCPQU</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>explicitText charset</source>
            <translation>explicitText charset</translation>
        </message>
        <message>
            <source>explicitText</source>
            <translation>explicitText</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>noticeNumbers:</source>
            <translation>noticeNumbers:</translation>
        </message>
        <message>
            <source>organization charset</source>
            <translation>organization charset</translation>
        </message>
        <message>
            <source>organization:</source>
            <translation>organization:</translation>
        </message>
        <message>
            <source>noticeRef</source>
            <translation>noticeRef</translation>
        </message>
        <message>
            <source>userNotice</source>
            <translation>userNotice</translation>
        </message>
        <message>
            <source>cPSuri</source>
            <translation>cPSuri</translation>
        </message>
        <message>
            <source>Qualifier</source>
            <translation>Qualifier</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgDER</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Wczytaj z pliku</source>
            <translation>Load from file</translation>
        </message>
        <message>
            <source>Data (DER encoded)</source>
            <translation>Data (DER encoded)</translation>
        </message>
        <message>
            <source>OID:</source>
            <translation>OID:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Rozszerzenie DER</source>
            <translation>DER extension</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgEKU</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>OID:</source>
            <translation>OID:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Własne ID</source>
            <translation>Own ID</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Do dołu</source>
            <translation>Down</translation>
        </message>
        <message>
            <source>Do góry</source>
            <translation>Up</translation>
        </message>
        <message>
            <source>KeyPurposeId</source>
            <translation>KeyPurposeId</translation>
        </message>
        <message>
            <source>Extended Key Usage</source>
            <translation>Extended Key Usage</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgHIC</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>holdInstruction</source>
            <translation>holdInstruction</translation>
        </message>
        <message>
            <source>Hold Instruction Code</source>
            <translation>Hold Instruction Code</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgInputInt</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Wprowadź liczbę</source>
            <translation>Enter a number</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgKU</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>decipherOnly</source>
            <translation>decipherOnly</translation>
        </message>
        <message>
            <source>encipherOnly</source>
            <translation>encipherOnly</translation>
        </message>
        <message>
            <source>cRLSign</source>
            <translation>cRLSign</translation>
        </message>
        <message>
            <source>keyCertSign</source>
            <translation>keyCertSign</translation>
        </message>
        <message>
            <source>keyAgreement</source>
            <translation>keyAgreement</translation>
        </message>
        <message>
            <source>dataEncipherment</source>
            <translation>dataEncipherment</translation>
        </message>
        <message>
            <source>keyEncipherment</source>
            <translation>keyEncipherment</translation>
        </message>
        <message>
            <source>nonRepudiation</source>
            <translation>nonRepudiation</translation>
        </message>
        <message>
            <source>digitalSignature</source>
            <translation>digitalSignature</translation>
        </message>
        <message>
            <source>Key Usage</source>
            <translation>Key Usage</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgQcStatement</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>qcStatements</source>
            <translation>qcStatements</translation>
        </message>
        <message>
            <source>QcStatements</source>
            <translation>QcStatements</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgSDA</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>subjectDirectoryAttributes</source>
            <translation>subjectDirectoryAttributes</translation>
        </message>
        <message>
            <source>Subject Directory Attributes</source>
            <translation>Subject Directory Attributes</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgSIA</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>AccessDescription</source>
            <translation>AccessDescription</translation>
        </message>
        <message>
            <source>Subject Information Access</source>
            <translation>Subject Information Access</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgSKI</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Konwertuj do HEX</source>
            <translation>Convert to HEX</translation>
        </message>
        <message>
            <source>Usuwaj znaki końca wiersza</source>
            <translation>Remove line ends</translation>
        </message>
        <message>
            <source>Hex string</source>
            <translation>Hex string</translation>
        </message>
        <message>
            <source>KeyIdentifier:</source>
            <translation>KeyIdentifier:</translation>
        </message>
        <message>
            <source>SubjectKeyIdentifier</source>
            <translation>SubjectKeyIdentifier</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgfCRL</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>DistributionPoint</source>
            <translation>DistributionPoint</translation>
        </message>
        <message>
            <source>Freshest CRL</source>
            <translation>Freshest CRL</translation>
        </message>
    </context>
    <context>
        <name>DlgAD</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>labelDer</source>
            <translation>labelDer</translation>
        </message>
        <message>
            <source>labelValue</source>
            <translation>labelValue</translation>
        </message>
        <message>
            <source>labelName</source>
            <translation>labelName</translation>
        </message>
        <message>
            <source>DER</source>
            <translation>DER</translation>
        </message>
        <message>
            <source>permanentIdentifier</source>
            <translation>permanentIdentifier</translation>
        </message>
        <message>
            <source>ntdsReplicationGUID</source>
            <translation>ntdsReplicationGUID</translation>
        </message>
        <message>
            <source>principalName</source>
            <translation>principalName</translation>
        </message>
        <message>
            <source>partyName charset</source>
            <translation>partyName charset</translation>
        </message>
        <message>
            <source>partyNAme</source>
            <translation>partyNAme</translation>
        </message>
        <message>
            <source>nameAssigner charset</source>
            <translation>nameAssigner charset</translation>
        </message>
        <message>
            <source>nameAssigner</source>
            <translation>nameAssigner</translation>
        </message>
        <message>
            <source>RDN...</source>
            <translation>RDN...</translation>
        </message>
        <message>
            <source>RDN</source>
            <translation>RDN</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>accessMethod:</source>
            <translation>accessMethod:</translation>
        </message>
        <message>
            <source>Access Description</source>
            <translation>Access Description</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgGN</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>labelDer</source>
            <translation>labelDer</translation>
        </message>
        <message>
            <source>labelValue</source>
            <translation>labelValue</translation>
        </message>
        <message>
            <source>labelName</source>
            <translation>labelName</translation>
        </message>
        <message>
            <source>DER</source>
            <translation>DER</translation>
        </message>
        <message>
            <source>permanentIdentifier</source>
            <translation>permanentIdentifier</translation>
        </message>
        <message>
            <source>ntdsReplicationGUID</source>
            <translation>ntdsReplicationGUID</translation>
        </message>
        <message>
            <source>principalName</source>
            <translation>principalName</translation>
        </message>
        <message>
            <source>partyName charset</source>
            <translation>partyName charset</translation>
        </message>
        <message>
            <source>partyNAme</source>
            <translation>partyNAme</translation>
        </message>
        <message>
            <source>nameAssigner charset</source>
            <translation>nameAssigner charset</translation>
        </message>
        <message>
            <source>nameAssigner</source>
            <translation>nameAssigner</translation>
        </message>
        <message>
            <source>RDN...</source>
            <translation>RDN...</translation>
        </message>
        <message>
            <source>RDN</source>
            <translation>RDN</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Pole ukryte</source>
            <translation>Hidden field</translation>
        </message>
        <message>
            <source>Pole edytowalne</source>
            <translation>Editable field</translation>
        </message>
        <message>
            <source>Pole wymagane</source>
            <translation>Required field</translation>
        </message>
        <message>
            <source>Etykieta:</source>
            <translation>Label:</translation>
        </message>
        <message>
            <source>GeneralName</source>
            <translation>GeneralName</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgGNBase</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>labelDer</source>
            <translation>labelDer</translation>
        </message>
        <message>
            <source>labelValue</source>
            <translation>labelValue</translation>
        </message>
        <message>
            <source>labelName</source>
            <translation>labelName</translation>
        </message>
        <message>
            <source>DER</source>
            <translation>DER</translation>
        </message>
        <message>
            <source>permanentIdentifier</source>
            <translation>permanentIdentifier</translation>
        </message>
        <message>
            <source>ntdsReplicationGUID</source>
            <translation>ntdsReplicationGUID</translation>
        </message>
        <message>
            <source>principalName</source>
            <translation>principalName</translation>
        </message>
        <message>
            <source>partyName charset</source>
            <translation>partyName charset</translation>
        </message>
        <message>
            <source>partyNAme</source>
            <translation>partyNAme</translation>
        </message>
        <message>
            <source>nameAssigner charset</source>
            <translation>nameAssigner charset</translation>
        </message>
        <message>
            <source>nameAssigner</source>
            <translation>nameAssigner</translation>
        </message>
        <message>
            <source>RDN...</source>
            <translation>RDN...</translation>
        </message>
        <message>
            <source>RDN</source>
            <translation>RDN</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>GeneralName</source>
            <translation>GeneralName</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgIDP</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>aACompromise</source>
            <translation>aACompromise</translation>
        </message>
        <message>
            <source>privilegeWithdrawn</source>
            <translation>privilegeWithdrawn</translation>
        </message>
        <message>
            <source>certificateHold</source>
            <translation>certificateHold</translation>
        </message>
        <message>
            <source>cessationOfOperation</source>
            <translation>cessationOfOperation</translation>
        </message>
        <message>
            <source>superseded</source>
            <translation>superseded</translation>
        </message>
        <message>
            <source>affiliationChanged</source>
            <translation>affiliationChanged</translation>
        </message>
        <message>
            <source>cACompromise</source>
            <translation>cACompromise</translation>
        </message>
        <message>
            <source>keyCompromise</source>
            <translation>keyCompromise</translation>
        </message>
        <message>
            <source>unused</source>
            <translation>unused</translation>
        </message>
        <message>
            <source>onlySomeReasons</source>
            <translation>onlySomeReasons</translation>
        </message>
        <message>
            <source>onlyContainsAttributeCerts</source>
            <translation>onlyContainsAttributeCerts</translation>
        </message>
        <message>
            <source>indirectCRL</source>
            <translation>indirectCRL</translation>
        </message>
        <message>
            <source>onlyContainsCaCerts</source>
            <translation>onlyContainsCaCerts</translation>
        </message>
        <message>
            <source>onlyContainsUserCerts</source>
            <translation>onlyContainsUserCerts</translation>
        </message>
        <message>
            <source>distributionPoint (nameRelativeToCRLIssuer)</source>
            <translation>distributionPoint (nameRelativeToCRLIssuer)</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>distributionPoint (generalName)</source>
            <translation>distributionPoint (generalName)</translation>
        </message>
        <message>
            <source>nameRelativeToCRLIssuer</source>
            <translation>nameRelativeToCRLIssuer</translation>
        </message>
        <message>
            <source>generalName</source>
            <translation>generalName</translation>
        </message>
        <message>
            <source>distributionPoint</source>
            <translation>distributionPoint</translation>
        </message>
        <message>
            <source>Issuing Distribution Point</source>
            <translation>Issuing Distribution Point</translation>
        </message>
    </context>
    <context>
        <name>DlgImportX509</name>
        <name>DlgDP</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Zapisz</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>XML</source>
            <translation>XML</translation>
        </message>
        <message>
            <source>Opis profilu:</source>
            <translation>Profile description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa profilu:</source>
            <translation>Profile name:</translation>
        </message>
        <message>
            <source>Typ profilu:</source>
            <translation>Profile type:</translation>
        </message>
        <message>
            <source>Import profilu X.509</source>
            <translation>X.509 profile import</translation>
        </message>
    </context>
    <context>
        <name>PageCVC</name>
        <message>
            <source>encodeExtHeaderList</source>
            <translation>encodeExtHeaderList</translation>
        </message>
        <message>
            <source>pukAsPrimitiveDO</source>
            <translation>pukAsPrimitiveDO</translation>
        </message>
        <message>
            <source>Rola:</source>
            <translation>Role:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Uprawnienia</source>
            <translation>Rights</translation>
        </message>
        <message>
            <source>DiscretionaryData (HEX):</source>
            <translation>DiscretionaryData (HEX):</translation>
        </message>
        <message>
            <source>Object ID(OID):</source>
            <translation>Object ID (OID):</translation>
        </message>
        <message>
            <source>Role ID:</source>
            <translation>Role ID:</translation>
        </message>
        <message>
            <source>App ID (HEX):</source>
            <translation>App ID (HEX):</translation>
        </message>
        <message>
            <source>AuthorizationTemplate</source>
            <translation>AuthorizationTemplate</translation>
        </message>
        <message>
            <source>Authorization</source>
            <translation>Authorization</translation>
        </message>
        <message>
            <source>Użycie klucza (OID):</source>
            <translation>Key usage (OID):</translation>
        </message>
        <message>
            <source>Tożsamość:</source>
            <translation>Identity:</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Wybierz kraj</source>
            <translation>Choose the country</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Tożsamość (TR03110)</source>
            <translation>Identity (TR03110)</translation>
        </message>
        <message>
            <source>0x00</source>
            <translation>0x00</translation>
        </message>
        <message>
            <source>Profil ID:</source>
            <translation>Profile ID:</translation>
        </message>
        <message>
            <source>CWA148900</source>
            <translation>CWA148900</translation>
        </message>
        <message>
            <source>TR03110</source>
            <translation>TR03110</translation>
        </message>
        <message>
            <source>Norma</source>
            <translation>Standard</translation>
        </message>
        <message>
            <source>Certyfikat CVC</source>
            <translation>CVC certificate</translation>
        </message>
    </context>
    <context>
        <name>PageX509Ext</name>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Rozszerzenia</source>
            <translation>Extensions</translation>
        </message>
    </context>
    <context>
        <name>PageX509New</name>
        <message>
            <source>Profil zawiera rozszerzenia Entry CRL</source>
            <translation>The profile has CRL entry extensions</translation>
        </message>
        <message>
            <source>Profil zawiera rozszerzenia CRL</source>
            <translation>The profile has CRL extensions</translation>
        </message>
        <message>
            <source>Dane wiążce tożsamość podmiotu z kluczem znajdują się tylko w "Subject Alternative Name"</source>
            <translation>The data binding the subject to the key are only in the "Subject Alternative Name"</translation>
        </message>
        <message>
            <source>Profil zawiera rozszerzenia certyfikatu</source>
            <translation>The profile has certificate extensions</translation>
        </message>
        <message>
            <source>Typ krzywej eliptycznej:</source>
            <translation>Elliptic curve:</translation>
        </message>
        <message>
            <source>Padding RSA:</source>
            <translation>RSA padding:</translation>
        </message>
        <message>
            <source>Parametry klucza do podpisu:</source>
            <translation>Signing key parameters:</translation>
        </message>
        <message>
            <source>Typ algorytmu podpisu:</source>
            <translation>Signature algorithm:</translation>
        </message>
        <message>
            <source>Funkcja skrótu:</source>
            <translation>Hash function:</translation>
        </message>
        <message>
            <source>Parametry klucza</source>
            <translation>Key parameters</translation>
        </message>
        <message>
            <source>Numer wersji certyfikatu:</source>
            <translation>Certificate version:</translation>
        </message>
        <message>
            <source>Pola podstawowe</source>
            <translation>Basic fields</translation>
        </message>
        <message>
            <source>Opis profilu:</source>
            <translation>Profile description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa profilu:</source>
            <translation>Profile name:</translation>
        </message>
        <message>
            <source>Typ profilu:</source>
            <translation>Profile type:</translation>
        </message>
        <message>
            <source>Elementy podstawowe</source>
            <translation>Basic elements</translation>
        </message>
    </context>
    <context>
        <name>PageX509Subject</name>
        <message>
            <source>Pola rozszerzenia Subject Alternative Name</source>
            <translation>Subject Alternative Name fields</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Pola podstawowe</source>
            <translation>Basic fields</translation>
        </message>
        <message>
            <source>Pola opisujące tożsamość</source>
            <translation>Identity fields</translation>
        </message>
    </context>
    <context>
        <name>DlgDP</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>aACompromise</source>
            <translation>aACompromise</translation>
        </message>
        <message>
            <source>privilegeWithdrawn</source>
            <translation>privilegeWithdrawn</translation>
        </message>
        <message>
            <source>certificateHold</source>
            <translation>certificateHold</translation>
        </message>
        <message>
            <source>cessationOfOperation</source>
            <translation>cessationOfOperation</translation>
        </message>
        <message>
            <source>superseded</source>
            <translation>superseded</translation>
        </message>
        <message>
            <source>affiliationChanged</source>
            <translation>affiliationChanged</translation>
        </message>
        <message>
            <source>cACompromise</source>
            <translation>cACompromise</translation>
        </message>
        <message>
            <source>keyCompromise</source>
            <translation>keyCompromise</translation>
        </message>
        <message>
            <source>unused</source>
            <translation>unused</translation>
        </message>
        <message>
            <source>distributionPoint (nameRelativeToCRLIssuer)</source>
            <translation>distributionPoint (nameRelativeToCRLIssuer)</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>distributionPoint (generalName)</source>
            <translation>distributionPoint (generalName)</translation>
        </message>
        <message>
            <source>nameRelativeToCRLIssuer</source>
            <translation>nameRelativeToCRLIssuer</translation>
        </message>
        <message>
            <source>generalName</source>
            <translation>generalName</translation>
        </message>
        <message>
            <source>reasons</source>
            <translation>reasons</translation>
        </message>
        <message>
            <source>cRLIssuer</source>
            <translation>cRLIssuer</translation>
        </message>
        <message>
            <source>distributionPoint</source>
            <translation>distributionPoint</translation>
        </message>
        <message>
            <source>DistributionPoint</source>
            <translation>DistributionPoint</translation>
        </message>
    </context>
    <context>
        <name>DlgInputClearance</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>securityCategories</source>
            <translation>securityCategories</translation>
        </message>
        <message>
            <source>Topsecret</source>
            <translation>Topsecret</translation>
        </message>
        <message>
            <source>Secret</source>
            <translation>Secret</translation>
        </message>
        <message>
            <source>Confidiential</source>
            <translation>Confidential</translation>
        </message>
        <message>
            <source>Restricted</source>
            <translation>Restricted</translation>
        </message>
        <message>
            <source>Unclassiefied</source>
            <translation>Unclassified</translation>
        </message>
        <message>
            <source>unMarked</source>
            <translation>unMarked</translation>
        </message>
        <message>
            <source>policyId</source>
            <translation>policyId</translation>
        </message>
        <message>
            <source>Wprowadź wartości dla zakresu dostępu</source>
            <translation>Enter the clearance values</translation>
        </message>
    </context>
    <context>
        <name>DlgInputSecurityCategory</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>secretOfficeEmail</source>
            <translation>secretOfficeEmail</translation>
        </message>
        <message>
            <source>Czas do</source>
            <translation>Time to</translation>
        </message>
        <message>
            <source>Data do</source>
            <translation>Date to</translation>
        </message>
        <message>
            <source>clearanceValidTo</source>
            <translation>clearanceValidTo</translation>
        </message>
        <message>
            <source>Czas od</source>
            <translation>Time from</translation>
        </message>
        <message>
            <source>Data od</source>
            <translation>Date from</translation>
        </message>
        <message>
            <source>clearanceValidFrom</source>
            <translation>clearanceValidFrom</translation>
        </message>
        <message>
            <source>clearanceIssuer</source>
            <translation>clearanceIssuer</translation>
        </message>
        <message>
            <source>Wprowadź wartości dla SecurityCategory</source>
            <translation>Enter the SecurityCategory values</translation>
        </message>
    </context>
    <context>
        <name>DlgRDN</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Pole ukryte</source>
            <translation>Hidden field</translation>
        </message>
        <message>
            <source>Pole edytowalne</source>
            <translation>Editable field</translation>
        </message>
        <message>
            <source>Pole wymagane</source>
            <translation>Required field</translation>
        </message>
        <message>
            <source>Typ danych:</source>
            <translation>Data type:</translation>
        </message>
        <message>
            <source>Wartość domyślna:</source>
            <translation>Default value:</translation>
        </message>
        <message>
            <source>Typ elementu RDN:</source>
            <translation>RDN type:</translation>
        </message>
        <message>
            <source>Etykieta:</source>
            <translation>Label:</translation>
        </message>
        <message>
            <source>Nowy element</source>
            <translation>New element</translation>
        </message>
        <message>
            <source>RelativeDistinguishedName</source>
            <translation>RelativeDistinguishedName</translation>
        </message>
    </context>
    <context>
        <name>DlgRDNBase</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Typ danych:</source>
            <translation>Data type:</translation>
        </message>
        <message>
            <source>Wartość domyślna:</source>
            <translation>Default value:</translation>
        </message>
        <message>
            <source>Typ elementu RDN:</source>
            <translation>RDN type:</translation>
        </message>
        <message>
            <source>Nowy element</source>
            <translation>New element</translation>
        </message>
        <message>
            <source>RelativeDistinguishedName</source>
            <translation>RelativeDistinguishedName</translation>
        </message>
    </context>
    <context>
        <name>DlgRdnList</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>relativeDistinguishedName</source>
            <translation>relativeDistinguishedName</translation>
        </message>
        <message>
            <source>Lista RDNów</source>
            <translation>RDN list</translation>
        </message>
    </context>
    <context>
        <name>DlgSdA</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>securityCategories</source>
            <translation>securityCategories</translation>
        </message>
        <message>
            <source>Topsecret</source>
            <translation>Topsecret</translation>
        </message>
        <message>
            <source>Secret</source>
            <translation>Secret</translation>
        </message>
        <message>
            <source>Confidential</source>
            <translation>Confidential</translation>
        </message>
        <message>
            <source>Restricted</source>
            <translation>Restricted</translation>
        </message>
        <message>
            <source>Unclassiefied</source>
            <translation>Unclassified</translation>
        </message>
        <message>
            <source>unMarked</source>
            <translation>unMarked</translation>
        </message>
        <message>
            <source>policyId</source>
            <translation>policyId</translation>
        </message>
        <message>
            <source>roleName</source>
            <translation>roleName</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>roleAuthority</source>
            <translation>roleAuthority</translation>
        </message>
        <message>
            <source>Kraj</source>
            <translation>Country</translation>
        </message>
        <message>
            <source>Płeć</source>
            <translation>Gender</translation>
        </message>
        <message>
            <source>Data urodzenia</source>
            <translation>Date of birth</translation>
        </message>
        <message>
            <source>Data urodzenia ustawiona</source>
            <translation>Date of birth set</translation>
        </message>
        <message>
            <source>Kodowanie:</source>
            <translation>Encoding:</translation>
        </message>
        <message>
            <source>Wartość</source>
            <translation>Value</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>subject Directory Attribute</source>
            <translation>subject Directory Attribute</translation>
        </message>
    </context>
    <context>
        <name>DlgSecurityCategory</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>secretOfficeEmail</source>
            <translation>secretOfficeEmail</translation>
        </message>
        <message>
            <source>Czas do</source>
            <translation>Time to</translation>
        </message>
        <message>
            <source>Data do</source>
            <translation>Date to</translation>
        </message>
        <message>
            <source>clearanceValidTo</source>
            <translation>clearanceValidTo</translation>
        </message>
        <message>
            <source>Czas od</source>
            <translation>Time from</translation>
        </message>
        <message>
            <source>Data od</source>
            <translation>Date from</translation>
        </message>
        <message>
            <source>clearanceValidFrom</source>
            <translation>clearanceValidFrom</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>clearanceIssuer</source>
            <translation>clearanceIssuer</translation>
        </message>
        <message>
            <source>SecurityCategory</source>
            <translation>SecurityCategory</translation>
        </message>
    </context>
    <context>
        <name>ExtDlgGNBase</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>GeneralName</source>
            <translation>GeneralName</translation>
        </message>
    </context>
    <context>
        <name>GeneralNamePanel</name>
        <message>
            <source>labelDer</source>
            <translation>labelDer</translation>
        </message>
        <message>
            <source>DER</source>
            <translation>DER</translation>
        </message>
        <message>
            <source>permanentIdentifier</source>
            <translation>permanentIdentifier</translation>
        </message>
        <message>
            <source>ntdsReplicationGUID</source>
            <translation>ntdsReplicationGUID</translation>
        </message>
        <message>
            <source>principalName</source>
            <translation>principalName</translation>
        </message>
        <message>
            <source>labelValue</source>
            <translation>labelValue</translation>
        </message>
        <message>
            <source>labelName</source>
            <translation>labelName</translation>
        </message>
        <message>
            <source>Zestaw znaków partyName</source>
            <translation>partyName charset</translation>
        </message>
        <message>
            <source>partyNAme</source>
            <translation>partyName</translation>
        </message>
        <message>
            <source>Zestaw znaków nameAssigner</source>
            <translation>nameAssigner charset</translation>
        </message>
        <message>
            <source>nameAssigner</source>
            <translation>nameAssigner</translation>
        </message>
        <message>
            <source>directoryName</source>
            <translation>directoryName</translation>
        </message>
        <message>
            <source>RDN...</source>
            <translation>RDN...</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
    </context>
    <context>
        <name>CDlgModAccountAttr</name>
        <message>
            <source>Atrybuty konta</source>
            <translation>Account attributes</translation>
        </message>
    </context>
    <context>
        <name>CDlgModAccountCliProf</name>
        <message>
            <source>Profile subskrybentów</source>
            <translation>Subscriber profiles</translation>
        </message>
    </context>
    <context>
        <name>CDlgModAccountGroup</name>
        <message>
            <source>Grupy</source>
            <translation>Groups</translation>
        </message>
    </context>
    <context>
        <name>CDlgModAccountParent</name>
        <message>
            <source>Lokalizacja</source>
            <translation>Location</translation>
        </message>
    </context>
    <context>
        <name>CDlgModAccountPriv</name>
        <message>
            <source>Uprawnienia</source>
            <translation>Privileges</translation>
        </message>
    </context>
    <context>
        <name>CDlgModVspace</name>
        <message>
            <source>Przestrzeń</source>
            <translation>Space</translation>
        </message>
    </context>
    <context>
        <name>CDlgModVspaceHsm</name>
        <message>
            <source>Moduły HSM</source>
            <translation>HSM modules</translation>
        </message>
    </context>
    <context>
        <name>CDlgModVspaceItem</name>
        <message>
            <source>Atrybuty przestrzeni</source>
            <translation>Space attributes</translation>
        </message>
    </context>
    <context>
        <name>DlgAckOper</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>W celu potwierdzenia proszę o przepisanie powyższego kodu w poniższe pole</source>
            <translation>To confirm, please copy the code above into the field below</translation>
        </message>
        <message>
            <source>Kod potwierdzający</source>
            <translation>Confirmation code</translation>
        </message>
        <message>
            <source>Operacja:</source>
            <translation>Operation:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>ID:</source>
            <translation>ID:</translation>
        </message>
        <message>
            <source>Informacje dodatkowe</source>
            <translation>Additional information</translation>
        </message>
        <message>
            <source>Potwierdzenie operacji</source>
            <translation>Confirm the operation</translation>
        </message>
    </context>
    <context>
        <name>DlgDeleteGroup</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>W celu potwierdzenia proszę o przepisanie powyższego kodu w poniższe pole</source>
            <translation>To confirm, please copy the code above into the field below</translation>
        </message>
        <message>
            <source>Kod potwierdzający</source>
            <translation>Confirmation code</translation>
        </message>
        <message>
            <source>Przestrzen:</source>
            <translation>Space:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>ID:</source>
            <translation>ID:</translation>
        </message>
        <message>
            <source>Dane grupy</source>
            <translation>Group data</translation>
        </message>
        <message>
            <source>Potwierdzenie usunięcia grupy</source>
            <translation>Confirm the group removal</translation>
        </message>
    </context>
    <context>
        <name>DlgPermAcc</name>
        <message>
            <source>Potwierdzenie trwałego zablokowania konta</source>
            <translation>Confirm blocking the account for good</translation>
        </message>
        <message>
            <source>Dane blokowanego konta</source>
            <translation>Account to block</translation>
        </message>
        <message>
            <source>ID:</source>
            <translation>ID:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Przestrzeń:</source>
            <translation>Space:</translation>
        </message>
        <message>
            <source>Punk rejestracji:</source>
            <translation>Registration point:</translation>
        </message>
        <message>
            <source>Kod potwierdzający</source>
            <translation>Confirmation code</translation>
        </message>
        <message>
            <source>W celu potwierdzenia proszę o przepisanie powyższego kodu w poniższe pole</source>
            <translation>To confirm, please copy the code above into the field below</translation>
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
        <name>DlgModAccountAttr</name>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Nowy atrybut</source>
            <translation>New attribute</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Wartość</source>
            <translation>Value</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>Przydzielone atrybuty dla konta</source>
            <translation>Attributes of the account</translation>
        </message>
        <message>
            <source>Atrybuty konta</source>
            <translation>Account attributes</translation>
        </message>
    </context>
    <context>
        <name>DlgModAccountCliProf</name>
        <message>
            <source>Odśwież</source>
            <translation>Refresh</translation>
        </message>
        <message>
            <source>Usuń wszystkie</source>
            <translation>Remove all</translation>
        </message>
        <message>
            <source>Dodaj wszystkie</source>
            <translation>Add all</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Przyznane profile subskrybentów</source>
            <translation>Granted subscriber profiles</translation>
        </message>
        <message>
            <source>Dostępne profile subskrybentów</source>
            <translation>Available subscriber profiles</translation>
        </message>
        <message>
            <source>Profile subskrybentów</source>
            <translation>Subscriber profiles</translation>
        </message>
    </context>
    <context>
        <name>DlgModAccountGroup</name>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Grupy</source>
            <translation>Groups</translation>
        </message>
    </context>
    <context>
        <name>DlgModAccountParent</name>
        <message>
            <source>Ustaw</source>
            <translation>Set</translation>
        </message>
        <message>
            <source>Odśwież</source>
            <translation>Refresh</translation>
        </message>
        <message>
            <source>Aktualne przywiązanie:</source>
            <translation>Current binding:</translation>
        </message>
        <message>
            <source>Lokalizacja</source>
            <translation>Location</translation>
        </message>
    </context>
    <context>
        <name>DlgModAccountPki</name>
        <message>
            <source>Odśwież</source>
            <translation>Refresh</translation>
        </message>
        <message>
            <source>Usuń wszystkie</source>
            <translation>Remove all</translation>
        </message>
        <message>
            <source>Dodaj wszystkie</source>
            <translation>Add all</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Przyznane polityki</source>
            <translation>Granted policies</translation>
        </message>
        <message>
            <source>Dostępne polityki</source>
            <translation>Available policies</translation>
        </message>
        <message>
            <source>Polityki</source>
            <translation>Policies</translation>
        </message>
    </context>
    <context>
        <name>DlgModAccountPriv</name>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Dodaj wszystkie</source>
            <translation>Add all</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Usuń wszystkie</source>
            <translation>Remove all</translation>
        </message>
        <message>
            <source>Odśwież</source>
            <translation>Refresh</translation>
        </message>
        <message>
            <source>Uprawnienia</source>
            <translation>Privileges</translation>
        </message>
    </context>
    <context>
        <name>DlgModCa</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Numer certyfikatu jest to numer seryjny od jakiego system ma rozpocząć numerowanie wydawanych certyfikatów.
Dozwolone znaki od 0 do F (parzysta ilość znaków w liczbie heksadecymalnej) np. 00, 01, 013F, 05283E</source>
            <translation>The certificate number is the serial number from which the system starts numbering the certificates it issues.
Allowed characters are 0 to F (an even number of hexadecimal digits), e.g. 00, 01, 013F, 05283E</translation>
        </message>
        <message>
            <source>Generuj IV</source>
            <translation>Generate the IV</translation>
        </message>
        <message>
            <source>IV AES256:</source>
            <translation>AES256 IV:</translation>
        </message>
        <message>
            <source>Generuj klucz</source>
            <translation>Generate the key</translation>
        </message>
        <message>
            <source>Klucz AES256:</source>
            <translation>AES256 key:</translation>
        </message>
        <message>
            <source>Maksymalna długość:</source>
            <translation>Maximum length:</translation>
        </message>
        <message>
            <source>Wartość początkowa:</source>
            <translation>Initial value:</translation>
        </message>
        <message>
            <source>Numery seryjne certyfikatów</source>
            <translation>Certificate serial numbers</translation>
        </message>
        <message>
            <source>Kontroluj unikalność kluczy</source>
            <translation>Check that keys are unique</translation>
        </message>
        <message>
            <source>Udzielanie odpowiedzi OCSP dozwolone</source>
            <translation>OCSP answers allowed</translation>
        </message>
        <message>
            <source>Opis urzędu CA:</source>
            <translation>CA description:</translation>
        </message>
        <message>
            <source>Nazwa urzędu CA:</source>
            <translation>CA name:</translation>
        </message>
        <message>
            <source>Informacja o profilu</source>
            <translation>Profile information</translation>
        </message>
        <message>
            <source>Profil certyfikatu:</source>
            <translation>Certificate profile:</translation>
        </message>
        <message>
            <source>Typ urzędu CA:</source>
            <translation>CA type:</translation>
        </message>
        <message>
            <source>Modyfikacja urzędu CA</source>
            <translation>Modify the CA</translation>
        </message>
    </context>
    <context>
        <name>DlgModRa</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Zapisz</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Adres rejestracji podmiotu</source>
            <translation>Registered address</translation>
        </message>
        <message>
            <source>Masowe generowanie pary kluczy i generowanie certyfikatów i ich zapis do pliku</source>
            <translation>Bulk key pair and certificate generation saved to files</translation>
        </message>
        <message>
            <source>Masowa personalizacja kart</source>
            <translation>Bulk card personalization</translation>
        </message>
        <message>
            <source>Wniosek o generowanie pary kluczy i wydanie certyfikatu oraz ich zapis do pliku</source>
            <translation>Request for a key pair and certificate saved to a file</translation>
        </message>
        <message>
            <source>Wniosek o wydanie tokenu z certyfikatami</source>
            <translation>Request for a token with certificates</translation>
        </message>
        <message>
            <source>Wniosek o wydanie certyfikatu (na podstawie klucza publicznego)</source>
            <translation>Certificate request (from a public key)</translation>
        </message>
        <message>
            <source>Wniosek o wydanie certyfikatu (na podstawie PKCS#10)</source>
            <translation>Certificate request (from PKCS#10)</translation>
        </message>
        <message>
            <source>Dostępne wnioski i personalizacja masowa</source>
            <translation>Available requests and bulk personalization</translation>
        </message>
        <message>
            <source>Identyfikator:</source>
            <translation>Identifier:</translation>
        </message>
        <message>
            <source>Dodatkowe informacje:</source>
            <translation>Additional information:</translation>
        </message>
        <message>
            <source>NIP:</source>
            <translation>Tax number (NIP):</translation>
        </message>
        <message>
            <source>WWW:</source>
            <translation>WWW:</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Email:</source>
            <translation>E-mail:</translation>
        </message>
        <message>
            <source>Organizacja:</source>
            <translation>Organisation:</translation>
        </message>
        <message>
            <source>Fax:</source>
            <translation>Fax:</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Telefon:</source>
            <translation>Phone:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Wybierz kraj</source>
            <translation>Choose the country</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Poczta</source>
            <translation>Post office</translation>
        </message>
        <message>
            <source>Kod</source>
            <translation>Postal code</translation>
        </message>
        <message>
            <source>Województwo</source>
            <translation>Province</translation>
        </message>
        <message>
            <source>Miejscowość</source>
            <translation>City</translation>
        </message>
        <message>
            <source>M.</source>
            <translation>Flat</translation>
        </message>
        <message>
            <source>Nr.</source>
            <translation>No.</translation>
        </message>
        <message>
            <source>Ulica</source>
            <translation>Street</translation>
        </message>
        <message>
            <source>Adres do korespondencji</source>
            <translation>Correspondence address</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Modyfikacja punktu rejestracji</source>
            <translation>Modify the registration point</translation>
        </message>
    </context>
    <context>
        <name>DlgModVspace</name>
        <message>
            <source>Wbudowana:</source>
            <translation>Built in:</translation>
        </message>
        <message>
            <source>Status:</source>
            <translation>Status:</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>yyyy-MM-dd HH:mm</source>
            <translation>yyyy-MM-dd HH:mm</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Zakres czasu funkcjonowania przestrzeni</source>
            <translation>Period of operation of the space</translation>
        </message>
        <message>
            <source>Jednostka organizacyjna:</source>
            <translation>Organisational unit:</translation>
        </message>
        <message>
            <source>Organizacja:</source>
            <translation>Organisation:</translation>
        </message>
        <message>
            <source>Wybierz kraj</source>
            <translation>Choose the country</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Statyczne dane umieszczane w certyfikatach infrastruktury</source>
            <translation>Fixed data put into the infrastructure certificates</translation>
        </message>
        <message>
            <source>Opis przestrzeni:</source>
            <translation>Space description:</translation>
        </message>
        <message>
            <source>Przestrzeń</source>
            <translation>Space</translation>
        </message>
    </context>
    <context>
        <name>DlgModVspaceHsm</name>
        <message>
            <source>Odśwież</source>
            <translation>Refresh</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Przydzielone moduły</source>
            <translation>Assigned modules</translation>
        </message>
        <message>
            <source>Dostępne moduły</source>
            <translation>Available modules</translation>
        </message>
        <message>
            <source>Uprawnienia do sprzętowych modułów kryptograficznych HSM</source>
            <translation>Rights to hardware security modules (HSM)</translation>
        </message>
        <message>
            <source>Moduły HSM</source>
            <translation>HSM modules</translation>
        </message>
    </context>
    <context>
        <name>DlgModVspaceItem</name>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Informacja:</source>
            <translation>Information:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Opis</source>
            <translation>Description</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>Info</translation>
        </message>
        <message>
            <source>Utworzony</source>
            <translation>Created</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>ID</source>
            <translation>ID</translation>
        </message>
        <message>
            <source>Dodatkowe atrybuty przestrzeni</source>
            <translation>Additional space attributes</translation>
        </message>
        <message>
            <source>Atrybuty przestrzeni</source>
            <translation>Space attributes</translation>
        </message>
    </context>
    <context>
        <name>DlgNewCa</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Numer certyfikatu jest to numer seryjny od jakiego system ma rozpocząć numerowanie wydawanych certyfikatów.
Dozwolone znaki od 0 do F (parzysta ilość znaków w liczbie heksadecymalnej) np. 00, 01, 013F, 05283E</source>
            <translation>The certificate number is the serial number from which the system starts numbering the certificates it issues.
Allowed characters are 0 to F (an even number of hexadecimal digits), e.g. 00, 01, 013F, 05283E</translation>
        </message>
        <message>
            <source>Generuj IV</source>
            <translation>Generate the IV</translation>
        </message>
        <message>
            <source>IV aes256:</source>
            <translation>AES256 IV:</translation>
        </message>
        <message>
            <source>Generuj klucz</source>
            <translation>Generate the key</translation>
        </message>
        <message>
            <source>Klucz aes256:</source>
            <translation>AES256 key:</translation>
        </message>
        <message>
            <source>Maksymalna długość:</source>
            <translation>Maximum length:</translation>
        </message>
        <message>
            <source>Wartość początkowa:</source>
            <translation>Initial value:</translation>
        </message>
        <message>
            <source>Numery seryjne certyfikatów</source>
            <translation>Certificate serial numbers</translation>
        </message>
        <message>
            <source>Kontroluj unikalność kluczy</source>
            <translation>Check that keys are unique</translation>
        </message>
        <message>
            <source>Udzielanie odpowiedzi OCSP dozwolone</source>
            <translation>OCSP answers allowed</translation>
        </message>
        <message>
            <source>Opis urzędu CA:</source>
            <translation>CA description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>Nazwa urzędu CA:</source>
            <translation>CA name:</translation>
        </message>
        <message>
            <source>Informacja o profilu</source>
            <translation>Profile information</translation>
        </message>
        <message>
            <source>Profil certyfikatu:</source>
            <translation>Certificate profile:</translation>
        </message>
        <message>
            <source>Typ urzędu CA:</source>
            <translation>CA type:</translation>
        </message>
        <message>
            <source>Nowy urząd CA</source>
            <translation>New CA</translation>
        </message>
    </context>
    <context>
        <name>DlgNewGroup</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Nowa grupa</source>
            <translation>New group</translation>
        </message>
    </context>
    <context>
        <name>DlgNewRa</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Adres rejestracji podmiotu</source>
            <translation>Registered address</translation>
        </message>
        <message>
            <source>Masowe generowanie pary kluczy i generowanie certyfikatów i ich zapis do pliku</source>
            <translation>Bulk key pair and certificate generation saved to files</translation>
        </message>
        <message>
            <source>Masowa personalizacja kart</source>
            <translation>Bulk card personalization</translation>
        </message>
        <message>
            <source>Wniosek o generowanie pary kluczy i wydanie certyfikatu oraz ich zapis do pliku</source>
            <translation>Request for a key pair and certificate saved to a file</translation>
        </message>
        <message>
            <source>Wniosek o wydanie tokenu z certyfikatami</source>
            <translation>Request for a token with certificates</translation>
        </message>
        <message>
            <source>Wniosek o wydanie certyfikatu (na podstawie klucza publicznego)</source>
            <translation>Certificate request (from a public key)</translation>
        </message>
        <message>
            <source>Wniosek o wydanie certyfikatu (na podstawie PKCS#10)</source>
            <translation>Certificate request (from PKCS#10)</translation>
        </message>
        <message>
            <source>Dostępne wnioski i personalizacja masowa</source>
            <translation>Available requests and bulk personalization</translation>
        </message>
        <message>
            <source>Identyfikator:</source>
            <translation>Identifier:</translation>
        </message>
        <message>
            <source>Dodatkowe informacje:</source>
            <translation>Additional information:</translation>
        </message>
        <message>
            <source>NIP:</source>
            <translation>Tax number (NIP):</translation>
        </message>
        <message>
            <source>WWW:</source>
            <translation>WWW:</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Email:</source>
            <translation>E-mail:</translation>
        </message>
        <message>
            <source>Organizacja:</source>
            <translation>Organisation:</translation>
        </message>
        <message>
            <source>Fax:</source>
            <translation>Fax:</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Telefon:</source>
            <translation>Phone:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Wybierz kraj</source>
            <translation>Choose the country</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Poczta</source>
            <translation>Post office</translation>
        </message>
        <message>
            <source>Kod</source>
            <translation>Postal code</translation>
        </message>
        <message>
            <source>Województwo</source>
            <translation>Province</translation>
        </message>
        <message>
            <source>Miejscowość</source>
            <translation>City</translation>
        </message>
        <message>
            <source>M.</source>
            <translation>Flat</translation>
        </message>
        <message>
            <source>Nr.</source>
            <translation>No.</translation>
        </message>
        <message>
            <source>Ulica</source>
            <translation>Street</translation>
        </message>
        <message>
            <source>Adres do korespondencji</source>
            <translation>Correspondence address</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Nowy punkt rejestracji</source>
            <translation>New registration point</translation>
        </message>
    </context>
    <context>
        <name>DlgNewVspace</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>yyyy-MM-dd HH:mm</source>
            <translation>yyyy-MM-dd HH:mm</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Zakres czasu funkcjonowania przestrzeni</source>
            <translation>Period of operation of the space</translation>
        </message>
        <message>
            <source>Jednostka organizacyjna:</source>
            <translation>Organisational unit:</translation>
        </message>
        <message>
            <source>Organizacja:</source>
            <translation>Organisation:</translation>
        </message>
        <message>
            <source>Wybierz kraj</source>
            <translation>Choose the country</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Statyczne dane umieszczane w certyfikatach infrastruktury</source>
            <translation>Fixed data put into the infrastructure certificates</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Nowa przestrzeń wirtualna</source>
            <translation>New virtual space</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>Kod kraju (ISO 3166, dwie litery):</source>
            <translation>Country code (ISO 3166, two letters):</translation>
        </message>
        <message>
            <source>Kraj</source>
            <translation>Country</translation>
        </message>
    </context>
    <context>
        <name>DlgImportX509</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Zapisz</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>XML</source>
            <translation>XML</translation>
        </message>
        <message>
            <source>Opis profilu:</source>
            <translation>Profile description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa profilu:</source>
            <translation>Profile name:</translation>
        </message>
        <message>
            <source>Typ profilu:</source>
            <translation>Profile type:</translation>
        </message>
        <message>
            <source>Import profilu X.509</source>
            <translation>X.509 profile import</translation>
        </message>
        <message>
            <source>Sprawdź, czy profil o tej nazwie jest już w przestrzeni</source>
            <translation>Check whether a profile of this name is already in the space</translation>
        </message>
    </context>
    <context>
        <name>PageCVC</name>
        <message>
            <source>encodeExtHeaderList</source>
            <translation>encodeExtHeaderList</translation>
        </message>
        <message>
            <source>pukAsPrimitiveDO</source>
            <translation>pukAsPrimitiveDO</translation>
        </message>
        <message>
            <source>Rola:</source>
            <translation>Role:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>subject Directory Attribute</source>
            <translation>subject Directory Attribute</translation>
        </message>
    </context>
    <context>
        <name>DlgSecurityCategory</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>secretOfficeEmail</source>
            <translation>secretOfficeEmail</translation>
        </message>
        <message>
            <source>Czas do</source>
            <translation>Time to</translation>
        </message>
        <message>
            <source>Data do</source>
            <translation>Date to</translation>
        </message>
        <message>
            <source>clearanceValidTo</source>
            <translation>clearanceValidTo</translation>
        </message>
        <message>
            <source>Czas od</source>
            <translation>Time from</translation>
        </message>
        <message>
            <source>Data od</source>
            <translation>Date from</translation>
        </message>
        <message>
            <source>clearanceValidFrom</source>
            <translation>clearanceValidFrom</translation>
            <source>Uprawnienia</source>
            <translation>Rights</translation>
        </message>
        <message>
            <source>DiscretionaryData (HEX):</source>
            <translation>DiscretionaryData (HEX):</translation>
        </message>
        <message>
            <source>Object ID(OID):</source>
            <translation>Object ID (OID):</translation>
        </message>
        <message>
            <source>Role ID:</source>
            <translation>Role ID:</translation>
        </message>
        <message>
            <source>App ID (HEX):</source>
            <translation>App ID (HEX):</translation>
        </message>
        <message>
            <source>AuthorizationTemplate</source>
            <translation>AuthorizationTemplate</translation>
        </message>
        <message>
            <source>Authorization</source>
            <translation>Authorization</translation>
        </message>
        <message>
            <source>Użycie klucza (OID):</source>
            <translation>Key usage (OID):</translation>
        </message>
        <message>
            <source>Tożsamość:</source>
            <translation>Identity:</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Wybierz kraj</source>
            <translation>Choose the country</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Tożsamość (TR03110)</source>
            <translation>Identity (TR03110)</translation>
        </message>
        <message>
            <source>0x00</source>
            <translation>0x00</translation>
        </message>
        <message>
            <source>Profil ID:</source>
            <translation>Profile ID:</translation>
        </message>
        <message>
            <source>CWA148900</source>
            <translation>CWA148900</translation>
        </message>
        <message>
            <source>TR03110</source>
            <translation>TR03110</translation>
        </message>
        <message>
            <source>Norma</source>
            <translation>Standard</translation>
        </message>
        <message>
            <source>Certyfikat CVC</source>
            <translation>CVC certificate</translation>
        </message>
    </context>
    <context>
        <name>PageX509Ext</name>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Rozszerzenia</source>
            <translation>Extensions</translation>
        </message>
    </context>
    <context>
        <name>PageX509New</name>
        <message>
            <source>Profil zawiera rozszerzenia Entry CRL</source>
            <translation>The profile has CRL entry extensions</translation>
        </message>
        <message>
            <source>Profil zawiera rozszerzenia CRL</source>
            <translation>The profile has CRL extensions</translation>
        </message>
        <message>
            <source>Dane wiążce tożsamość podmiotu z kluczem znajdują się tylko w "Subject Alternative Name"</source>
            <translation>The data binding the subject to the key are only in the "Subject Alternative Name"</translation>
        </message>
        <message>
            <source>Profil zawiera rozszerzenia certyfikatu</source>
            <translation>The profile has certificate extensions</translation>
        </message>
        <message>
            <source>Typ krzywej eliptycznej:</source>
            <translation>Elliptic curve:</translation>
        </message>
        <message>
            <source>Padding RSA:</source>
            <translation>RSA padding:</translation>
        </message>
        <message>
            <source>Parametry klucza do podpisu:</source>
            <translation>Signing key parameters:</translation>
        </message>
        <message>
            <source>Typ algorytmu podpisu:</source>
            <translation>Signature algorithm:</translation>
        </message>
        <message>
            <source>Funkcja skrótu:</source>
            <translation>Hash function:</translation>
        </message>
        <message>
            <source>Parametry klucza</source>
            <translation>Key parameters</translation>
        </message>
        <message>
            <source>Numer wersji certyfikatu:</source>
            <translation>Certificate version:</translation>
        </message>
        <message>
            <source>Pola podstawowe</source>
            <translation>Basic fields</translation>
        </message>
        <message>
            <source>Opis profilu:</source>
            <translation>Profile description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa profilu:</source>
            <translation>Profile name:</translation>
        </message>
        <message>
            <source>Typ profilu:</source>
            <translation>Profile type:</translation>
        </message>
        <message>
            <source>Elementy podstawowe</source>
            <translation>Basic elements</translation>
        </message>
    </context>
    <context>
        <name>PageX509Subject</name>
        <message>
            <source>Pola rozszerzenia Subject Alternative Name</source>
            <translation>Subject Alternative Name fields</translation>
        </message>
        <message>
            <source>Przesuń w dół</source>
            <translation>Move down</translation>
        </message>
        <message>
            <source>Przesuń w górę</source>
            <translation>Move up</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>clearanceIssuer</source>
            <translation>clearanceIssuer</translation>
        </message>
        <message>
            <source>SecurityCategory</source>
            <translation>SecurityCategory</translation>
        </message>
    </context>
    <context>
        <name>GeneralNamePanel</name>
        <message>
            <source>labelDer</source>
            <translation>labelDer</translation>
        </message>
        <message>
            <source>DER</source>
            <translation>DER</translation>
        </message>
        <message>
            <source>permanentIdentifier</source>
            <translation>permanentIdentifier</translation>
        </message>
        <message>
            <source>ntdsReplicationGUID</source>
            <translation>ntdsReplicationGUID</translation>
        </message>
        <message>
            <source>principalName</source>
            <translation>principalName</translation>
        </message>
        <message>
            <source>labelValue</source>
            <translation>labelValue</translation>
        </message>
        <message>
            <source>labelName</source>
            <translation>labelName</translation>
        </message>
        <message>
            <source>Zestaw znaków partyName</source>
            <translation>partyName charset</translation>
        </message>
        <message>
            <source>partyNAme</source>
            <translation>partyName</translation>
        </message>
        <message>
            <source>Zestaw znaków nameAssigner</source>
            <translation>nameAssigner charset</translation>
        </message>
        <message>
            <source>nameAssigner</source>
            <translation>nameAssigner</translation>
        </message>
        <message>
            <source>directoryName</source>
            <translation>directoryName</translation>
        </message>
        <message>
            <source>RDN...</source>
            <translation>RDN...</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
            <source>Pola podstawowe</source>
            <translation>Basic fields</translation>
        </message>
        <message>
            <source>Pola opisujące tożsamość</source>
            <translation>Identity fields</translation>
        </message>
    </context>
    <context>
        <name>DlgCountryCode</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Naciśnij na przycisk, aby przełączyć na widok
 zawierający kody oraz nazwy krajów</source>
            <translation>Press the button to switch to the view
with country codes and names</translation>
        </message>
        <message>
            <source>Kody + Nazwy</source>
            <translation>Codes + Names</translation>
        </message>
        <message>
            <source>Naciśnij na przycisk, aby przełączyć na widok
 zawierający nazwy krajów</source>
            <translation>Press the button to switch to the view
with country names</translation>
        </message>
        <message>
            <source>Nazwy</source>
            <translation>Names</translation>
        </message>
        <message>
            <source>Naciśnij na przycisk, aby przełączyć na widok
zawierający kody krajów</source>
            <translation>Press the button to switch to the view
with country codes</translation>
        </message>
        <message>
            <source>Kody</source>
            <translation>Codes</translation>
        </message>
        <message>
            <source>Kody ISO krajów</source>
            <translation>ISO country codes</translation>
        </message>
    </context>
    <context>
        <name>DlgCurrencyCode</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Kod numeryczny</source>
            <translation>Numeric code</translation>
        </message>
        <message>
            <source>Kod literowy</source>
            <translation>Letter code</translation>
        </message>
        <message>
            <source>Wybór waluty</source>
            <translation>Currency</translation>
        </message>
    </context>
    <context>
        <name>DlgEmptyFeeder</name>
        <message>
            <source>Przerwij proces</source>
            <translation>Abort process</translation>
        </message>
        <message>
            <source>Wznów proces</source>
            <translation>Resume process</translation>
        </message>
        <message>
            <source>Wybór opcji [Przerwij proces] spowoduje przerwanie i zakończenie personalizacji</source>
            <translation>Choosing [Abort process] stops and ends the personalization</translation>
        </message>
        <message>
            <source>Prosze uzupełnić zasobnik z kartami a następnie wybrać opcję [Wznów proces]</source>
            <translation>Please refill the card feeder and then choose [Resume process]</translation>
        </message>
        <message>
            <source>Brak karty w zasobniku !</source>
            <translation>No card in the feeder!</translation>
        </message>
        <message>
            <source>Rov</source>
            <translation>Rov</translation>
        </message>
    </context>
    <context>
        <name>DlgEvolisError</name>
        <message>
            <source>Przerwij proces</source>
            <translation>Abort process</translation>
        </message>
        <message>
            <source>Kontynuuj proces</source>
            <translation>Continue process</translation>
        </message>
        <message>
            <source>Powtórz operacje</source>
            <translation>Repeat operation</translation>
        </message>
        <message>
            <source>Wybór opcji [Przerwij proces] spowoduje przerwanie i zakończenie personalizacji</source>
            <translation>Choosing [Abort process] stops and ends the personalization</translation>
        </message>
        <message>
            <source>Wybór opcji [Kontunuuj proces] wznawia proces personalizacji od przerwanego miejsca</source>
            <translation>Choosing [Continue process] resumes the personalization where it stopped</translation>
        </message>
        <message>
            <source>Wybór opcji [Powtórz opercje] spowoduje próbę ponownego wykonania operacji</source>
            <translation>Choosing [Repeat operation] tries the operation again</translation>
        </message>
        <message>
            <source>Drukarka wymaga interwencji operatora. Proszę wyknać sugerowane czynności naprawcze, a następnie wybrać jedną z opcji poniżej</source>
            <translation>The printer needs the operator. Please carry out the suggested repair steps and then choose one of the options below</translation>
        </message>
        <message>
            <source>Komunikat operacji</source>
            <translation>Operation message</translation>
        </message>
        <message>
            <source>Rov</source>
            <translation>Rov</translation>
        </message>
    </context>
    <context>
        <name>DlgInputCspToken</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Numer seryjny karty:</source>
            <translation>Card serial number:</translation>
        </message>
        <message>
            <source>Typ karty:</source>
            <translation>Card type:</translation>
        </message>
        <message>
            <source>Producent:</source>
            <translation>Manufacturer:</translation>
        </message>
        <message>
            <source>Wprowadź dane dla tokenu CSP</source>
            <translation>Enter the CSP token data</translation>
        </message>
    </context>
    <context>
        <name>DlgInputP12Pass</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Przyjazna nazwa </source>
            <translation>Friendly name</translation>
        </message>
        <message>
            <source>Powtórz hasło:</source>
            <translation>Repeat password:</translation>
        </message>
        <message>
            <source>Hasło:</source>
            <translation>Password:</translation>
        </message>
        <message>
            <source>Zabezpieczenie pliku PKCS#12</source>
            <translation>PKCS#12 file protection</translation>
        </message>
        <message>
            <source>Parametry pliku PKCS#12</source>
            <translation>PKCS#12 file parameters</translation>
        </message>
    </context>
    <context>
        <name>DlgInputQcS</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>SubjectSignatureType</source>
            <translation>SubjectSignatureType</translation>
        </message>
    </context>
    <context>
        <name>DlgInputTokenPin</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Slot %d</source>
            <translation>Slot %d</translation>
        </message>
        <message>
            <source>Wprowadź PIN dla tokenu</source>
            <translation>Enter the token PIN</translation>
        </message>
    </context>
    <context>
        <name>CodePrompts</name>
        <message>
            <source>Wpisz nowy %1</source>
            <translation>Enter the new %1</translation>
        </message>
        <message>
            <source>Wpisz nowy %1 jeszcze raz</source>
            <translation>Enter the new %1 again</translation>
        </message>
        <message>
            <source>Drugi raz wpisany %1 różni się od pierwszego. Wpisz go jeszcze raz.</source>
            <translation>The %1 entered the second time differs from the first. Enter it again.</translation>
        </message>
    </context>
    <context>
        <name>DlgQcS</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>qcRetentionPeriod</source>
            <translation>qcRetentionPeriod</translation>
        </message>
        <message>
            <source>Z listy wybierz domyślną wartość typu subjectSignatureType, którą można zmienić przy wypełnianiu wniosku o certyfikat</source>
            <translation>Choose from the list the default subjectSignatureType value; it can be changed when the certificate request is filled in</translation>
        </message>
        <message>
            <source>subjectSignatureType</source>
            <translation>subjectSignatureType</translation>
        </message>
        <message>
            <source>Exponent:</source>
            <translation>Exponent:</translation>
        </message>
        <message>
            <source>Amount:</source>
            <translation>Amount:</translation>
        </message>
        <message>
            <source>Wybór waluty (F11)</source>
            <translation>Choose the currency (F11)</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Waluta:</source>
            <translation>Currency:</translation>
        </message>
        <message>
            <source>qcLimitValue</source>
            <translation>qcLimitValue</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>qcStatement</source>
            <translation>qcStatement</translation>
        </message>
    </context>
    <context>
        <name>DlgKeyCert</name>
        <message>
            <source>Załącz łańcuch zaufanych certyfikatów w formacie:</source>
            <translation>Attach the chain of trusted certificates in the format:</translation>
        </message>
        <message>
            <source>Nazwa pliku z kluczem pub.:</source>
            <translation>Public key file name:</translation>
        </message>
        <message>
            <source>Format pliku z kluczem pub.:</source>
            <translation>Public key file format:</translation>
        </message>
        <message>
            <source>Dołącz plik z kluczem publicznym</source>
            <translation>Add a public key file</translation>
        </message>
        <message>
            <source>Nazwa pliku z certyfikatem:</source>
            <translation>Certificate file name:</translation>
        </message>
        <message>
            <source>Format pliku z certyfikatem:</source>
            <translation>Certificate file format:</translation>
        </message>
        <message>
            <source>Plik z kluczem publicznym i certyfikatem</source>
            <translation>Public key and certificate file</translation>
        </message>
        <message>
            <source>Wstaw znacznik</source>
            <translation>Insert a tag</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa pliku:</source>
            <translation>File name:</translation>
        </message>
        <message>
            <source>Format pliku:</source>
            <translation>File format:</translation>
        </message>
        <message>
            <source>Plik z kluczem prywatnym</source>
            <translation>Private key file</translation>
        </message>
    </context>
    <context>
        <name>DlgP12</name>
        <message>
            <source>Przyjazna nazwa PKCS#12:</source>
            <translation>PKCS#12 friendly name:</translation>
        </message>
        <message>
            <source>Wstaw znacznik</source>
            <translation>Insert a tag</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa pliku:</source>
            <translation>File name:</translation>
        </message>
        <message>
            <source>Dołącz kompletny łańcuch certyfikatów</source>
            <translation>Include the complete certificate chain</translation>
        </message>
        <message>
            <source>Szablon koperty z hasłem:</source>
            <translation>Password envelope template:</translation>
        </message>
        <message>
            <source>Ilość znaków</source>
            <translation>Number of characters</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Parametry generowania haseł automatycznych</source>
            <translation>Parameters of generated passwords</translation>
        </message>
        <message>
            <source>Zabezpiecz hasłem wygenerowanym przez system</source>
            <translation>Protect with a password generated by the system</translation>
        </message>
        <message>
            <source>Zabezpiecz hasłem wprowadzonym przez użytkownika</source>
            <translation>Protect with a password entered by the user</translation>
        </message>
        <message>
            <source>Nie zabezpieczaj hasłem</source>
            <translation>Do not protect with a password</translation>
        </message>
        <message>
            <source>Sposób zabezpieczenia pliku</source>
            <translation>File protection</translation>
        </message>
        <message>
            <source>Parametry tworzenia pliku PKCS#12</source>
            <translation>PKCS#12 file parameters</translation>
        </message>
    </context>
    <context>
        <name>CDlgInputRdn</name>
        <message>
            <source>Wymagane</source>
            <translation>Required</translation>
        </message>
        <message>
            <source>Edytowalne</source>
            <translation>Editable</translation>
        </message>
        <message>
            <source>Rodzaj</source>
            <translation>Kind</translation>
        </message>
        <message>
            <source>Typ danych</source>
            <translation>Data type</translation>
        </message>
        <message>
            <source>Wartość</source>
            <translation>Value</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>Etykieta</source>
            <translation>Label</translation>
        </message>
    </context>
    <context>
        <name>CDlgInputRdnBase</name>
        <message>
            <source>Typ danych</source>
            <translation>Data type</translation>
        </message>
        <message>
            <source>Wartość</source>
            <translation>Value</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
    </context>
    <context>
        <name>DlgInputRdn</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Elementy relativeDistinguishedName</source>
            <translation>relativeDistinguishedName elements</translation>
        </message>
        <message>
            <source>Wprowadź wartości dla relativeDistinguishedName</source>
            <translation>Enter the relativeDistinguishedName values</translation>
        </message>
    </context>
    <context>
        <name>DlgInputString</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Wprowadź tekst</source>
            <translation>Enter the text</translation>
        </message>
    </context>
    <context>
        <name>DlgInputStringExt</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Wprowadź tekst</source>
            <translation>Enter the text</translation>
        </message>
    </context>
    <context>
        <name>CDlgInputRole</name>
        <message>
            <source>Wartość</source>
            <translation>Value</translation>
        </message>
        <message>
            <source>Typ</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>Lokalizacja</source>
            <translation>Location</translation>
        </message>
    </context>
    <context>
        <name>DlgInputDER</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Wartość DER:</source>
            <translation>DER value:</translation>
        </message>
        <message>
            <source>ID:</source>
            <translation>ID:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Ustaw parametry DER</source>
            <translation>Set the DER parameters</translation>
        </message>
    </context>
    <context>
        <name>DlgInputData</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Ustaw datę</source>
            <translation>Set the date</translation>
        </message>
    </context>
    <context>
        <name>DlgInputEdi</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>partyName:</source>
            <translation>partyName:</translation>
        </message>
        <message>
            <source>nameAssigner:</source>
            <translation>nameAssigner:</translation>
        </message>
        <message>
            <source>Wprowadź ediPartyName</source>
            <translation>Enter the ediPartyName</translation>
        </message>
    </context>
    <context>
        <name>DlgInputPemID</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>assigner:</source>
            <translation>assigner:</translation>
        </message>
        <message>
            <source>value:</source>
            <translation>value:</translation>
        </message>
        <message>
            <source>Wprowadź permanentIdentifier</source>
            <translation>Enter the permanentIdentifier</translation>
        </message>
    </context>
    <context>
        <name>DlgInputRole</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Elementy roleAuthority oraz roleName</source>
            <translation>roleAuthority and roleName elements</translation>
        </message>
        <message>
            <source>Wprowadź wartości dla roli</source>
            <translation>Enter the role values</translation>
        </message>
    </context>
    <context>
        <name>DlgInputSex</name>
        <message>
            <source>Naciśnij przycisk, aby anulować wprowadzone dane</source>
            <translation>Press the button to cancel the data entered</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Naciśnij przycisk, aby zaakceptować wprowadzone dane</source>
            <translation>Press the button to accept the data entered</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Wybierz płeć</source>
            <translation>Choose the gender</translation>
        </message>
    </context>
    <context>
        <name>DlgNewCrlPolicy</name>
        <message>
            <source>Nowa polityka wydawania list CRL</source>
            <translation>New CRL issuing policy</translation>
        </message>
        <message>
            <source>Urząd CA:</source>
            <translation>CA:</translation>
        </message>
        <message>
            <source>Nazwa polityki:</source>
            <translation>Policy name:</translation>
        </message>
        <message>
            <source>Opis polityki:</source>
            <translation>Policy description:</translation>
        </message>
        <message>
            <source>Zakres:</source>
            <translation>Scope:</translation>
        </message>
        <message>
            <source>Tryb:</source>
            <translation>Mode:</translation>
        </message>
        <message>
            <source>Reakcja na unieważnienie lub zawieszenie certyfikatu:</source>
            <translation>Reaction to a certificate's revocation or suspension:</translation>
        </message>
        <message>
            <source>Sposób uporządkowania elementów na liście:</source>
            <translation>Order of the list entries:</translation>
        </message>
        <message>
            <source>Opóźnienie w generacji listy CRL po unieważnieniu certyfikatu</source>
            <translation>Delay of CRL generation after a certificate's revocation</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Profil X.509 pełnej listy:</source>
            <translation>X.509 profile of the full list:</translation>
        </message>
        <message>
            <source>Okres ważności listy</source>
            <translation>Validity period of the list</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period value [s] :</translation>
        </message>
        <message>
            <source>Sposób automatycznej generacji listy CRL:</source>
            <translation>Automatic CRL generation:</translation>
        </message>
        <message>
            <source>Okresowość automatycznej generacji listy</source>
            <translation>Period of automatic list generation</translation>
        </message>
        <message>
            <source>Harmonogram automatycznej generacji listy</source>
            <translation>Schedule of automatic list generation</translation>
        </message>
        <message>
            <source>Przyrostowa lista CRL</source>
            <translation>Delta CRL</translation>
        </message>
        <message>
            <source>Profil X.509 przyrostowej listy:</source>
            <translation>X.509 profile of the delta list:</translation>
        </message>
        <message>
            <source>Sposób automatycznej generacji przyrostowej listy CRL:</source>
            <translation>Automatic delta CRL generation:</translation>
        </message>
        <message>
            <source>Pozwól na publikację wygenerowanej listy z użyciem modułu PUBLISHER</source>
            <translation>Allow the generated list to be published with the PUBLISHER module</translation>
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
        <name>DlgModCrlPolicy</name>
        <message>
            <source>Modyfikacja polityki wydawania list CRL</source>
            <translation>Modify CRL issuing policy</translation>
        </message>
        <message>
            <source>Urząd CA:</source>
            <translation>CA:</translation>
        </message>
        <message>
            <source>Nazwa polityki:</source>
            <translation>Policy name:</translation>
        </message>
        <message>
            <source>Opis polityki:</source>
            <translation>Policy description:</translation>
        </message>
        <message>
            <source>Zakres:</source>
            <translation>Scope:</translation>
        </message>
        <message>
            <source>Tryb:</source>
            <translation>Mode:</translation>
        </message>
        <message>
            <source>Reakcja na unieważnienie lub zawieszenie certyfikatu:</source>
            <translation>Reaction to a certificate's revocation or suspension:</translation>
        </message>
        <message>
            <source>Sposób uporządkowania elementów na liście:</source>
            <translation>Order of the list entries:</translation>
        </message>
        <message>
            <source>Opóźnienie w generacji listy CRL po unieważnieniu certyfikatu</source>
            <translation>Delay of CRL generation after a certificate's revocation</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Profil X.509 pełnej listy:</source>
            <translation>X.509 profile of the full list:</translation>
        </message>
        <message>
            <source>Okres ważności listy</source>
            <translation>Validity period of the list</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period value [s] :</translation>
        </message>
        <message>
            <source>Sposób automatycznej generacji listy CRL:</source>
            <translation>Automatic CRL generation:</translation>
        </message>
        <message>
            <source>Okresowość automatycznej generacji listy</source>
            <translation>Period of automatic list generation</translation>
        </message>
        <message>
            <source>Harmonogram automatycznej generacji listy</source>
            <translation>Schedule of automatic list generation</translation>
        </message>
        <message>
            <source>Przyrostowa lista CRL</source>
            <translation>Delta CRL</translation>
        </message>
        <message>
            <source>Profil X.509 przyrostowej listy:</source>
            <translation>X.509 profile of the delta list:</translation>
        </message>
        <message>
            <source>Sposób automatycznej generacji przyrostowej listy CRL:</source>
            <translation>Automatic delta CRL generation:</translation>
        </message>
        <message>
            <source>Pozwól na publikacje wygenerowanej listy z użyciem modułu PUBLISHER</source>
            <translation>Allow the generated list to be published with the PUBLISHER module</translation>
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
        <name>DlgAccountToken</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Usuń poprzednią zawartość tokenu</source>
            <translation>Remove the token's previous contents</translation>
        </message>
        <message>
            <source>Numer wizualny karty</source>
            <translation>The card's visual number</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Model:</source>
            <translation>Model:</translation>
        </message>
        <message>
            <source>Producent:</source>
            <translation>Manufacturer:</translation>
        </message>
        <message>
            <source>Informacje o tokenie:</source>
            <translation>Token information:</translation>
        </message>
        <message>
            <source>Numer wizualny tokenu</source>
            <translation>Token visual number</translation>
        </message>
    </context>
    <context>
        <name>DlgCertExpNotify</name>
        <message>
            <source>Treść powiadomienia</source>
            <translation>Notice body</translation>
        </message>
        <message>
            <source>Tytuł powiadomienia</source>
            <translation>Notice subject</translation>
        </message>
        <message>
            <source>BCC:</source>
            <translation>BCC:</translation>
        </message>
        <message>
            <source>CC:</source>
            <translation>CC:</translation>
        </message>
        <message>
            <source>TO:</source>
            <translation>TO:</translation>
        </message>
        <message>
            <source>Edytor znaczników</source>
            <translation>Tag editor</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>FROM:</source>
            <translation>FROM:</translation>
        </message>
        <message>
            <source>Poczta email</source>
            <translation>E-mail</translation>
        </message>
        <message>
            <source>Okresowość</source>
            <translation>Repeat every</translation>
        </message>
        <message>
            <source>[Godziny:Minuty:Sekundy]</source>
            <translation>[Hours:Minutes:Seconds]</translation>
        </message>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>Moment czasu w ciągu doby:</source>
            <translation>Time of day:</translation>
        </message>
        <message>
            <source>Harmonogram realizacji powiadomień</source>
            <translation>Notice schedule</translation>
        </message>
        <message>
            <source>[Dni]</source>
            <translation>[Days]</translation>
        </message>
        <message>
            <source>Powiadomienie o wygasaniu certyfikatu z wyprzedzeniem</source>
            <translation>Notify of a certificate's expiry in advance by</translation>
        </message>
        <message>
            <source>Powiadom subskrybenta o wygasaniu certyfikatów wydanych według polityki</source>
            <translation>Notify the subscriber of the expiry of certificates issued under the policy</translation>
        </message>
        <message>
            <source>Powiadamianie o wygasaniu certyfikatów dla polityki</source>
            <translation>Certificate expiry notices of the policy</translation>
        </message>
    </context>
    <context>
        <name>DlgNewCertPolicy</name>
        <message>
            <source>Profil X.509:</source>
            <translation>X.509 profile:</translation>
        </message>
        <message>
            <source>Modyfikuj polityke wydawania certyfikatów</source>
            <translation>Modify certificate policy</translation>
        </message>
        <message>
            <source>Maksymalny okres zakładki certyfikatu</source>
            <translation>Maximum certificate overlap</translation>
        </message>
        <message>
            <source>Dwa ważne certyfikaty zakładkowe</source>
            <translation>Two overlapping valid certificates</translation>
        </message>
        <message>
            <source>Jeden ważny certyfikat</source>
            <translation>One valid certificate</translation>
        </message>
        <message>
            <source>Wiele ważnych certyfikatów</source>
            <translation>Many valid certificates</translation>
        </message>
        <message>
            <source>Reguły wydawania certyfikatów dla unikalnego subskrybenta</source>
            <translation>Issuing rules for a unique subscriber</translation>
        </message>
        <message>
            <source>Automatycznie unieważniaj zawieszone certyfikaty po</source>
            <translation>Automatically revoke suspended certificates after</translation>
        </message>
        <message>
            <source>Certyfikat jest unieważniany przez:</source>
            <translation>The certificate is revoked by:</translation>
        </message>
        <message>
            <source>Certyfikat jest unieważniany przy użyciu kodu</source>
            <translation>The certificate is revoked with a code</translation>
        </message>
        <message>
            <source>opertorów (a)</source>
            <translation>operator(s)</translation>
        </message>
        <message>
            <source>Wniosek jest zatwierdzany przez:</source>
            <translation>The request is approved by:</translation>
        </message>
        <message>
            <source>Ilość akceptacji i zatwierdzeń wniosków związanych z polityką</source>
            <translation>Number of acceptances and approvals of the policy's requests</translation>
        </message>
        <message>
            <source>Termin ważności użycia kluczy prywatnych</source>
            <translation>Private key usage period</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period [s]:</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Maksymalny termin ważności wydanych certyfikatów</source>
            <translation>Maximum validity of issued certificates</translation>
        </message>
        <message>
            <source>Archiwizuj klucz prywatny</source>
            <translation>Archive the private key</translation>
        </message>
        <message>
            <source>Publikacja certyfikatów</source>
            <translation>Certificate publication</translation>
        </message>
        <message>
            <source>Informacje o polityce CRL</source>
            <translation>CRL policy information</translation>
        </message>
        <message>
            <source>Polityka CRL:</source>
            <translation>CRL policy:</translation>
        </message>
        <message>
            <source>Listy CRL</source>
            <translation>CRLs</translation>
        </message>
        <message>
            <source>Definicja unikalności certyfikatu</source>
            <translation>Certificate uniqueness definition</translation>
        </message>
        <message>
            <source>Definicja unikalności certyfikatu:</source>
            <translation>Certificate uniqueness definition:</translation>
        </message>
        <message>
            <source>Opis polityki:</source>
            <translation>Policy description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>Nazwa polityki:</source>
            <translation>Policy name:</translation>
        </message>
        <message>
            <source>Informacje o profilu X.509</source>
            <translation>X.509 profile information</translation>
        </message>
        <message>
            <source>Profil:</source>
            <translation>Profile:</translation>
        </message>
        <message>
            <source>Informacje o urzędzie CA</source>
            <translation>CA information</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Urząd CA:</source>
            <translation>CA:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów</source>
            <translation>Certificate policy</translation>
        </message>
    </context>
    <context>
        <name>DlgNewCertPolicyRenew</name>
        <message>
            <source>Certyfikaty unieważnione i w trakcie okresu zawieszenia nie podlegają odnowieńiu.
Jeżeli w ramach urzędu włączono kontrole unikalności kluczy odnawianie certyfikaty muszą posiadać nową parę kluczy</source>
            <translation>Revoked and suspended certificates cannot be renewed.
If the CA checks key uniqueness, renewed certificates must have a new key pair</translation>
        </message>
        <message>
            <source>Klucz prywatny</source>
            <translation>Private key</translation>
        </message>
        <message>
            <source>Certyfikat</source>
            <translation>Certificate</translation>
        </message>
        <message>
            <source>Data wygaśnięcia odnawianego certyfikatu</source>
            <translation>Expiry date of the renewed certificate</translation>
        </message>
        <message>
            <source>Data wydania certyfikatu</source>
            <translation>Certificate issue date</translation>
        </message>
        <message>
            <source>Początek okresu ważności nowego certyfikatu</source>
            <translation>Start of the new certificate's validity</translation>
        </message>
        <message>
            <source>Okres ważności</source>
            <translation>Validity period</translation>
        </message>
        <message>
            <source>Przedział czasu liczony do daty końca ważności odnawianego certyfikatu</source>
            <translation>Time counted back from the expiry of the renewed certificate</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period [s]:</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Okno czasowe w którym można odnowić certyfikat</source>
            <translation>Time window in which a certificate can be renewed</translation>
        </message>
        <message>
            <source>Brak ograniczenia w zakresie ilości odnowień</source>
            <translation>No limit on the number of renewals</translation>
        </message>
        <message>
            <source>Ilość odnowień ograniczona do:</source>
            <translation>Number of renewals limited to:</translation>
        </message>
        <message>
            <source>Dopuszczalna ilość odnowień certyfikatu</source>
            <translation>Allowed number of certificate renewals</translation>
        </message>
        <message>
            <source>Wymagaj zachowania odnawianego certyfikatu i klucza subskrybenta</source>
            <translation>Require the subscriber to keep the renewed certificate and key</translation>
        </message>
        <message>
            <source>Można odnawiać ważne lub przeterminowane certyfikaty</source>
            <translation>Valid or expired certificates can be renewed</translation>
        </message>
        <message>
            <source>Można odnawiać jedynie ważne certyfikaty</source>
            <translation>Only valid certificates can be renewed</translation>
        </message>
        <message>
            <source>Brak możliwości odnawiania certyfikatów</source>
            <translation>Certificates cannot be renewed</translation>
        </message>
        <message>
            <source>Opcje odnawiania certyfikatów</source>
            <translation>Certificate renewal options</translation>
        </message>
        <message>
            <source>Polityka odnawiania certyfikatów</source>
            <translation>Certificate renewal policy</translation>
        </message>
    </context>
    <context>
        <name>DlgNewCertPolicySelfService</name>
        <message>
            <source>prób</source>
            <translation>attempts</translation>
        </message>
        <message>
            <source>Ogranicz do </source>
            <translation>Limit to </translation>
        </message>
        <message>
            <source>Bez ograniczeń</source>
            <translation>Unlimited</translation>
        </message>
        <message>
            <source>Auto</source>
            <translation>Auto</translation>
        </message>
        <message>
            <source>Maksymalna ilość operacji pobrania odnowionego certyfikatu przez subskrybenta</source>
            <translation>Maximum number of downloads of a renewed certificate by the subscriber</translation>
        </message>
        <message>
            <source>Wymagaj uwierzytelnienia kodem wydanym dla karty</source>
            <translation>Require authentication with the card's code</translation>
        </message>
        <message>
            <source>Wymagaj podpisanego wniosku o odnowienie certyfikatu</source>
            <translation>Require a signed renewal request</translation>
        </message>
        <message>
            <source>Zezwalaj na samodzielne odnawianie certyfikatów wydanych dla tokenu</source>
            <translation>Allow self-renewal of token certificates</translation>
        </message>
        <message>
            <source>Samodzielne odnawianie certyfikatów wydanych dla tokenu</source>
            <translation>Self-renewal of token certificates</translation>
        </message>
        <message>
            <source>Wymagaj uwierzytelnienia kodem współdzielonym portalu Tarnel PORTAL</source>
            <translation>Require authentication with the shared code of the Tarnel PORTAL</translation>
        </message>
        <message>
            <source>Wymagaj uwierzytelnienia kodem użytkownika</source>
            <translation>Require authentication with the user's code</translation>
        </message>
        <message>
            <source>Wymagaj uwierzytelnienia kodem wydanym dla certyfikatu</source>
            <translation>Require authentication with the certificate's code</translation>
        </message>
        <message>
            <source>Wymagaj uwierzytelnienia kodem</source>
            <translation>Require authentication with a code</translation>
        </message>
        <message>
            <source>Wymagaj podpisanego wniosku o odnowienie certyfikatu aktualnym kluczem</source>
            <translation>Require a renewal request signed with the current key</translation>
        </message>
        <message>
            <source>Bez autoryzacji</source>
            <translation>No authorization</translation>
        </message>
        <message>
            <source>Zezwalaj na samodzielne odnawianie certyfikatów</source>
            <translation>Allow self-renewal of certificates</translation>
        </message>
        <message>
            <source>Samodzielne odnawianie certyfikatów</source>
            <translation>Self-renewal of certificates</translation>
        </message>
        <message>
            <source>Procesy powydawnicze obsługiwane przez użytkownika (SelfService)</source>
            <translation>Post-issuance processes handled by the user (SelfService)</translation>
        </message>
    </context>
    <context>
        <name>DlgNewAccount</name>
        <message>
            <source>Zakończ</source>
            <translation>Finish</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show the certificate</translation>
        </message>
        <message>
            <source>Osadź na tokenie</source>
            <translation>Put on the token</translation>
        </message>
        <message>
            <source>Zapisz do pliku</source>
            <translation>Save to file</translation>
        </message>
        <message>
            <source>Personalizuj kartę</source>
            <translation>Personalize the card</translation>
        </message>
        <message>
            <source>Wniosek PKCS#10</source>
            <translation>PKCS#10 request</translation>
        </message>
        <message>
            <source>Wybierz wniosek</source>
            <translation>Choose the request</translation>
        </message>
        <message>
            <source>Plik wniosku PKCS#10</source>
            <translation>PKCS#10 request file</translation>
        </message>
        <message>
            <source>Twórz certyfikat na podstawie wniosku PKCS#10</source>
            <translation>Make the certificate from a PKCS#10 request</translation>
        </message>
        <message>
            <source>Wyczyść zawartość tokenu przed personalizacją</source>
            <translation>Empty the token before personalization</translation>
        </message>
        <message>
            <source>Personalizuj token kryptograficzny</source>
            <translation>Personalize a cryptographic token</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Create</translation>
        </message>
        <message>
            <source>Identyfikator:</source>
            <translation>Identifier:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Informacje o przestrzeni</source>
            <translation>Space information</translation>
        </message>
        <message>
            <source>Przestrzeń:</source>
            <translation>Space:</translation>
        </message>
        <message>
            <source>Punkt rejestracji:</source>
            <translation>Registration point:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Nowe konto</source>
            <translation>New account</translation>
        </message>
    </context>
    <context>
        <name>DlgPolicyPublisher</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Przyznane kanały publikacji</source>
            <translation>Assigned publication channels</translation>
        </message>
        <message>
            <source>Dostępne kanały publikacji</source>
            <translation>Available publication channels</translation>
        </message>
        <message>
            <source>Konfiguracja kanałów publikacji polityki</source>
            <translation>Publication channels of the policy</translation>
        </message>
    </context>
    <context>
        <name>DlgPubAPI</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>&lt;/&gt;</source>
            <translation>&lt;/&gt;</translation>
        </message>
        <message>
            <source>Parametry:</source>
            <translation>Parameters:</translation>
        </message>
        <message>
            <source>Moduł:</source>
            <translation>Module:</translation>
        </message>
        <message>
            <source>API</source>
            <translation>API</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Odstęp czasowy:</source>
            <translation>Interval:</translation>
        </message>
        <message>
            <source>razy</source>
            <translation>times</translation>
        </message>
        <message>
            <source>Ilość powtórzeń:</source>
            <translation>Retries:</translation>
        </message>
        <message>
            <source>Powtórzenia</source>
            <translation>Retries</translation>
        </message>
        <message>
            <source>Harmonogram:</source>
            <translation>Schedule:</translation>
        </message>
        <message>
            <source>Tryb publikacji:</source>
            <translation>Publication mode:</translation>
        </message>
        <message>
            <source>Publikacja</source>
            <translation>Publication</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa kanału publikacji:</source>
            <translation>Channel name:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Konfiguracja kanału publikacji: API</source>
            <translation>Publication channel: API</translation>
        </message>
    </context>
    <context>
        <name>DlgPubFtp</name>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Klucz prywatny klienta:</source>
            <translation>Client private key:</translation>
        </message>
        <message>
            <source>Certyfikat klienta:</source>
            <translation>Client certificate:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Certyfikat CA:</source>
            <translation>CA certificate:</translation>
        </message>
        <message>
            <source>Weryfikacja drugiej strony</source>
            <translation>Verify the other side</translation>
        </message>
        <message>
            <source>Implicit FTPS (FTP over SSL)</source>
            <translation>Implicit FTPS (FTP over SSL)</translation>
        </message>
        <message>
            <source>Explicit FTPS (AUTH TLS)</source>
            <translation>Explicit FTPS (AUTH TLS)</translation>
        </message>
        <message>
            <source>Parametry SSL</source>
            <translation>SSL parameters</translation>
        </message>
        <message>
            <source>Łącz przez SSL</source>
            <translation>Connect over SSL</translation>
        </message>
        <message>
            <source>Usuwaj unieważnione certyfikaty</source>
            <translation>Remove revoked certificates</translation>
        </message>
        <message>
            <source>Twórz nieistniejący katalog</source>
            <translation>Create a missing folder</translation>
        </message>
        <message>
            <source>Nadpisuj istniejący plik</source>
            <translation>Overwrite an existing file</translation>
        </message>
        <message>
            <source>Hasło użytkownika:</source>
            <translation>User password:</translation>
        </message>
        <message>
            <source>Nazwa użytkownika:</source>
            <translation>User name:</translation>
        </message>
        <message>
            <source>Port serwera:</source>
            <translation>Server port:</translation>
        </message>
        <message>
            <source>Adres serwera:</source>
            <translation>Server address:</translation>
        </message>
        <message>
            <source>Ścieżka do pliku:</source>
            <translation>File path:</translation>
        </message>
        <message>
            <source>&lt;/&gt;</source>
            <translation>&lt;/&gt;</translation>
        </message>
        <message>
            <source>Nazwa pliku:</source>
            <translation>File name:</translation>
        </message>
        <message>
            <source>Serwer FTP</source>
            <translation>FTP server</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Odstęp czasowy:</source>
            <translation>Interval:</translation>
        </message>
        <message>
            <source>razy</source>
            <translation>times</translation>
        </message>
        <message>
            <source>Ilość powtórzeń:</source>
            <translation>Retries:</translation>
        </message>
        <message>
            <source>Powtórzenia</source>
            <translation>Retries</translation>
        </message>
        <message>
            <source>Harmonogram:</source>
            <translation>Schedule:</translation>
        </message>
        <message>
            <source>Tryb publikacji:</source>
            <translation>Publication mode:</translation>
        </message>
        <message>
            <source>Publikacja</source>
            <translation>Publication</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa kanału publikacji:</source>
            <translation>Channel name:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Konfiguracja kanału publikacji: serwer FTP</source>
            <translation>Publication channel: FTP server</translation>
        </message>
    </context>
    <context>
        <name>DlgPubHttp</name>
        <message>
            <source>SSL</source>
            <translation>SSL</translation>
        </message>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Klucz prywatny klienta:</source>
            <translation>Client private key:</translation>
        </message>
        <message>
            <source>Certyfikat klienta:</source>
            <translation>Client certificate:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Certyfikat CA:</source>
            <translation>CA certificate:</translation>
        </message>
        <message>
            <source>Weryfikacja drugiej strony</source>
            <translation>Verify the other side</translation>
        </message>
        <message>
            <source>Parametry SSL</source>
            <translation>SSL parameters</translation>
        </message>
        <message>
            <source>Łącz przez SSL</source>
            <translation>Connect over SSL</translation>
        </message>
        <message>
            <source>Data:</source>
            <translation>Data:</translation>
        </message>
        <message>
            <source>Extra data</source>
            <translation>Extra data</translation>
        </message>
        <message>
            <source>Add Extra data</source>
            <translation>Add Extra data</translation>
        </message>
        <message>
            <source>&lt;/&gt;</source>
            <translation>&lt;/&gt;</translation>
        </message>
        <message>
            <source>HTTP Server Response OK:</source>
            <translation>HTTP Server Response OK:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Data Name:</source>
            <translation>Data Name:</translation>
        </message>
        <message>
            <source>Data Field Name:</source>
            <translation>Data Field Name:</translation>
        </message>
        <message>
            <source>App address:</source>
            <translation>App address:</translation>
        </message>
        <message>
            <source>Port serwera:</source>
            <translation>Server port:</translation>
        </message>
        <message>
            <source>Adres serwera:</source>
            <translation>Server address:</translation>
        </message>
        <message>
            <source>Serwer HTTP</source>
            <translation>HTTP server</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Odstęp czasowy:</source>
            <translation>Interval:</translation>
        </message>
        <message>
            <source>razy</source>
            <translation>times</translation>
        </message>
        <message>
            <source>Ilość powtórzeń:</source>
            <translation>Retries:</translation>
        </message>
        <message>
            <source>Powtórzenia</source>
            <translation>Retries</translation>
        </message>
        <message>
            <source>Harmonogram:</source>
            <translation>Schedule:</translation>
        </message>
        <message>
            <source>Tryb publikacji:</source>
            <translation>Publication mode:</translation>
        </message>
        <message>
            <source>Publikacja</source>
            <translation>Publication</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa kanału publikacji:</source>
            <translation>Channel name:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Konfiguracja kanału publikacji: serwer HTTP</source>
            <translation>Publication channel: HTTP server</translation>
        </message>
    </context>
    <context>
        <name>DlgPubLdap</name>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>LDIF:</source>
            <translation>LDIF:</translation>
        </message>
        <message>
            <source>Szablon nazwy:</source>
            <translation>Name template:</translation>
        </message>
        <message>
            <source>Usuwaj unieważnione certyfikaty</source>
            <translation>Remove revoked certificates</translation>
        </message>
        <message>
            <source>Utwórz węzeł jeżeli nie istnieje</source>
            <translation>Create the node when missing</translation>
        </message>
        <message>
            <source>Nadpisz dane istniejącego węzła</source>
            <translation>Overwrite an existing node's data</translation>
        </message>
        <message>
            <source>Typ atrybutu:</source>
            <translation>Attribute type:</translation>
        </message>
        <message>
            <source>&lt;/&gt;</source>
            <translation>&lt;/&gt;</translation>
        </message>
        <message>
            <source>Bazowy DN:</source>
            <translation>Base DN:</translation>
        </message>
        <message>
            <source>Parametry publikacji dla obiektu LDAP</source>
            <translation>Publication parameters of the LDAP object</translation>
        </message>
        <message>
            <source>Klucz prywatny użytkownika:</source>
            <translation>User private key:</translation>
        </message>
        <message>
            <source>Certyfikat użytkownika:</source>
            <translation>User certificate:</translation>
        </message>
        <message>
            <source>Uwierzytelnij użytkownika przy pomocy certyfikatu</source>
            <translation>Authenticate the user with a certificate</translation>
        </message>
        <message>
            <source>Certyfikat serwera LDAP:</source>
            <translation>LDAP server certificate:</translation>
        </message>
        <message>
            <source>Weryfikuj certyfikat serwera LDAP</source>
            <translation>Verify the LDAP server certificate</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Certyfikat CA:</source>
            <translation>CA certificate:</translation>
        </message>
        <message>
            <source>Parametry SSL/TLS</source>
            <translation>SSL/TLS parameters</translation>
        </message>
        <message>
            <source>Łącz przez SSL/TLS</source>
            <translation>Connect over SSL/TLS</translation>
        </message>
        <message>
            <source>Hasło:</source>
            <translation>Password:</translation>
        </message>
        <message>
            <source>Użytkownik:</source>
            <translation>User:</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>Port:</translation>
        </message>
        <message>
            <source>Serwer:</source>
            <translation>Server:</translation>
        </message>
        <message>
            <source>Parametry połączenia</source>
            <translation>Connection</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Odstęp czasowy:</source>
            <translation>Interval:</translation>
        </message>
        <message>
            <source>razy</source>
            <translation>times</translation>
        </message>
        <message>
            <source>Ilość powtórzeń:</source>
            <translation>Retries:</translation>
        </message>
        <message>
            <source>Powtórzenia</source>
            <translation>Retries</translation>
        </message>
        <message>
            <source>Harmonogram:</source>
            <translation>Schedule:</translation>
        </message>
        <message>
            <source>Tryb publikacji:</source>
            <translation>Publication mode:</translation>
        </message>
        <message>
            <source>Publikacja</source>
            <translation>Publication</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa kanału publikacji:</source>
            <translation>Channel name:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Konfiguracja kanału publikacji: LDAP</source>
            <translation>Publication channel: LDAP</translation>
        </message>
    </context>
    <context>
        <name>DlgPubLocal</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Usuwaj unieważnione certyfikaty</source>
            <translation>Remove revoked certificates</translation>
        </message>
        <message>
            <source>Twórz nieistniejący katalog</source>
            <translation>Create a missing folder</translation>
        </message>
        <message>
            <source>Nadpisuj istniejący plik</source>
            <translation>Overwrite an existing file</translation>
        </message>
        <message>
            <source>Ścieżka do pliku:</source>
            <translation>File path:</translation>
        </message>
        <message>
            <source>&lt;/&gt;</source>
            <translation>&lt;/&gt;</translation>
        </message>
        <message>
            <source>Nazwa pliku:</source>
            <translation>File name:</translation>
        </message>
        <message>
            <source>Plik</source>
            <translation>File</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Odstęp czasowy:</source>
            <translation>Interval:</translation>
        </message>
        <message>
            <source>razy</source>
            <translation>times</translation>
        </message>
        <message>
            <source>Ilość powtórzeń:</source>
            <translation>Retries:</translation>
        </message>
        <message>
            <source>Powtórzenia</source>
            <translation>Retries</translation>
        </message>
        <message>
            <source>Harmonogram:</source>
            <translation>Schedule:</translation>
        </message>
        <message>
            <source>Tryb publikacji:</source>
            <translation>Publication mode:</translation>
        </message>
        <message>
            <source>Publikacja</source>
            <translation>Publication</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa kanału publikacji:</source>
            <translation>Channel name:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Konfiguracja kanału publikacji: plik</source>
            <translation>Publication channel: file</translation>
        </message>
    </context>
    <context>
        <name>DlgPubSmtp</name>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Klucz prywatny klienta:</source>
            <translation>Client private key:</translation>
        </message>
        <message>
            <source>Certyfikat klienta:</source>
            <translation>Client certificate:</translation>
        </message>
        <message>
            <source>Weryfikacja drugiej strony</source>
            <translation>Verify the other side</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Certyfikat CA:</source>
            <translation>CA certificate:</translation>
        </message>
        <message>
            <source>SMTP over SSL</source>
            <translation>SMTP over SSL</translation>
        </message>
        <message>
            <source>Start TLS</source>
            <translation>Start TLS</translation>
        </message>
        <message>
            <source>Parametry TLS</source>
            <translation>TLS parameters</translation>
        </message>
        <message>
            <source>TLS</source>
            <translation>TLS</translation>
        </message>
        <message>
            <source>Wiadomość:</source>
            <translation>Message:</translation>
        </message>
        <message>
            <source>Temat:</source>
            <translation>Subject:</translation>
        </message>
        <message>
            <source>Nazwa załącznika:</source>
            <translation>Attachment name:</translation>
        </message>
        <message>
            <source>Hasło użytkownika:</source>
            <translation>User password:</translation>
        </message>
        <message>
            <source>Nazwa użytkownika:</source>
            <translation>User name:</translation>
        </message>
        <message>
            <source>Port serwera:</source>
            <translation>Server port:</translation>
        </message>
        <message>
            <source>Adres serwera:</source>
            <translation>Server address:</translation>
        </message>
        <message>
            <source>&lt;/&gt;</source>
            <translation>&lt;/&gt;</translation>
        </message>
        <message>
            <source>Adres odbiorcy:</source>
            <translation>Recipient address:</translation>
        </message>
        <message>
            <source>Adres nadawcy:</source>
            <translation>Sender address:</translation>
        </message>
        <message>
            <source>Domena nadawcy:</source>
            <translation>Sender domain:</translation>
        </message>
        <message>
            <source>SMTP</source>
            <translation>SMTP</translation>
        </message>
        <message>
            <source>[s]</source>
            <translation>[s]</translation>
        </message>
        <message>
            <source>Odstęp czasowy:</source>
            <translation>Interval:</translation>
        </message>
        <message>
            <source>razy</source>
            <translation>times</translation>
        </message>
        <message>
            <source>Ilość powtórzeń:</source>
            <translation>Retries:</translation>
        </message>
        <message>
            <source>Powtórzenia</source>
            <translation>Retries</translation>
        </message>
        <message>
            <source>Harmonogram:</source>
            <translation>Schedule:</translation>
        </message>
        <message>
            <source>Tryb publikacji:</source>
            <translation>Publication mode:</translation>
        </message>
        <message>
            <source>Publikacja</source>
            <translation>Publication</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa kanału publikacji:</source>
            <translation>Channel name:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Konfiguracja kanału publikacji: SMTP</source>
            <translation>Publication channel: SMTP</translation>
        </message>
    </context>
    <context>
        <name>CDlgNewTokenPolicyMain</name>
        <message>
            <source>Tag</source>
            <translation>Tag</translation>
        </message>
        <message>
            <source>Nazwa</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Etykieta</source>
            <translation>Label</translation>
        </message>
        <message>
            <source>Plik</source>
            <translation>File</translation>
        </message>
        <message>
            <source>Opis obiektu</source>
            <translation>Object description</translation>
        </message>
        <message>
            <source>Typ obiektu</source>
            <translation>Object type</translation>
        </message>
        <message>
            <source>Typ CSP</source>
            <translation>CSP type</translation>
        </message>
        <message>
            <source>Kontener CSP</source>
            <translation>CSP container</translation>
        </message>
        <message>
            <source>Etykieta PKCS#11</source>
            <translation>PKCS#11 label</translation>
        </message>
        <message>
            <source>Identyfikator PKCS#11</source>
            <translation>PKCS#11 identifier</translation>
        </message>
        <message>
            <source>Certyfikat ważny</source>
            <translation>Certificate valid</translation>
        </message>
        <message>
            <source>Klucz ważny</source>
            <translation>Key valid</translation>
        </message>
        <message>
            <source>ProofOfPossesion</source>
            <translation>ProofOfPossession</translation>
        </message>
        <message>
            <source>Generacja kluczy</source>
            <translation>Key generation</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów</source>
            <translation>Certificate issuing policy</translation>
        </message>
        <message>
            <source>Urząd CA</source>
            <translation>CA</translation>
        </message>
        <message>
            <source>Uchwyt</source>
            <translation>Handle</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenPolicyConf</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Typ kontenera:</source>
            <translation>Container type:</translation>
        </message>
        <message>
            <source>Nazwa kontenera zawierającego klucz i certyfikat:</source>
            <translation>Name of the container holding the key and certificate:</translation>
        </message>
        <message>
            <source>Parametry interfejsu CSP</source>
            <translation>CSP interface parameters</translation>
        </message>
        <message>
            <source>decipherOnly</source>
            <translation>decipherOnly</translation>
        </message>
        <message>
            <source>encipherOnly</source>
            <translation>encipherOnly</translation>
        </message>
        <message>
            <source>cRLSign</source>
            <translation>cRLSign</translation>
        </message>
        <message>
            <source>keyCertSign</source>
            <translation>keyCertSign</translation>
        </message>
        <message>
            <source>keyAgreement</source>
            <translation>keyAgreement</translation>
        </message>
        <message>
            <source>dataEncipherment</source>
            <translation>dataEncipherment</translation>
        </message>
        <message>
            <source>keyEncipherment</source>
            <translation>keyEncipherment</translation>
        </message>
        <message>
            <source>nonRepudiation</source>
            <translation>nonRepudiation</translation>
        </message>
        <message>
            <source>digitalSignature</source>
            <translation>digitalSignature</translation>
        </message>
        <message>
            <source>Użycie klucza</source>
            <translation>Key usage</translation>
        </message>
        <message>
            <source>Nadaj obiektowi klucza prywatnego i certyfikatu nastepującą etykietę:</source>
            <translation>Give the private key and certificate objects this label:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nadaj obiektowi klucza prywatnego i certyfikatu nastepujący identyfikator:</source>
            <translation>Give the private key and certificate objects this identifier:</translation>
        </message>
        <message>
            <source>Do certyfikacji klucza publicznego wymagaj podpisania wniosku do CA z użyciem komplementarnego klucza prywatnego (Proof of Possesion)</source>
            <translation>To certify the public key, require the request to the CA to be signed with the matching private key (Proof of Possession)</translation>
        </message>
        <message>
            <source>Parametry personalizacji</source>
            <translation>Personalization parameters</translation>
        </message>
        <message>
            <source>Parametry interfejsu PKCS#11</source>
            <translation>PKCS#11 interface parameters</translation>
        </message>
        <message>
            <source>Okres ważności certyfikatu</source>
            <translation>Certificate validity period</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period value [s] :</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Okres ważności klucza</source>
            <translation>Key validity period</translation>
        </message>
        <message>
            <source>Uchwyt:</source>
            <translation>Handle:</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów:</source>
            <translation>Certificate issuing policy:</translation>
        </message>
        <message>
            <source>Urząd CA:</source>
            <translation>CA:</translation>
        </message>
        <message>
            <source>Konfiguracja parametrów osadzenia obiektów na tokenie</source>
            <translation>Configuration of the objects placed on the token</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenPolicyEmail</name>
        <message>
            <source>Treść</source>
            <translation>Body</translation>
        </message>
        <message>
            <source>Tytuł:</source>
            <translation>Subject:</translation>
        </message>
        <message>
            <source>BCC:</source>
            <translation>BCC:</translation>
        </message>
        <message>
            <source>CC:</source>
            <translation>CC:</translation>
        </message>
        <message>
            <source>TO:</source>
            <translation>TO:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>FROM:</source>
            <translation>FROM:</translation>
        </message>
        <message>
            <source>Treść komunikatu email</source>
            <translation>E-mail message</translation>
        </message>
        <message>
            <source>Wysyłanie kodów karty za pomocą poczty elektronicznej</source>
            <translation>Send the card codes by e-mail</translation>
        </message>
        <message>
            <source>Parametry konfiguracji wysyłania kodów pocztą</source>
            <translation>Sending codes by e-mail</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenPolicyExt</name>
        <message>
            <source>Wniosek o samoobsługowe wydanie karty</source>
            <translation>Self-service card issue request</translation>
        </message>
        <message>
            <source>Wymagaj akceptacji wniosku przez operatora</source>
            <translation>Require the operator to accept the request</translation>
        </message>
        <message>
            <source>Profil dostępny w portalu</source>
            <translation>Profile available in the portal</translation>
        </message>
        <message>
            <source>Wniosek o centralne wydanie karty</source>
            <translation>Central card issue request</translation>
        </message>
        <message>
            <source>Wnioski składane przez użytkownika końcowego w portalu FELSPAR</source>
            <translation>Requests made by the end user in the FELSPAR portal</translation>
        </message>
        <message>
            <source>Zezwalaj na zdalne odnawianie certyfikatów przez użytkownika</source>
            <translation>Allow the user to renew certificates remotely</translation>
        </message>
        <message>
            <source>Zezwalaj na zdalne zablokowanie karty przez użytkownika</source>
            <translation>Allow the user to block the card remotely</translation>
        </message>
        <message>
            <source>Maksymalna ilość błędów:</source>
            <translation>Maximum number of errors:</translation>
        </message>
        <message>
            <source>Maksymalna ilość odblokowań:</source>
            <translation>Maximum number of unblockings:</translation>
        </message>
        <message>
            <source>Zezwalaj na zdalne odblokowywanie karty przez użytkownika</source>
            <translation>Allow the user to unblock the card remotely</translation>
        </message>
        <message>
            <source>Personalizuj wyłącznie karty zarejestrowane w magazynie kart</source>
            <translation>Personalize only cards registered in the card stock</translation>
        </message>
        <message>
            <source>Karta pozwala na wielokrotną personalizację</source>
            <translation>The card may be personalized more than once</translation>
        </message>
        <message>
            <source>Edytuj</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Szablony szaty graficznej karty</source>
            <translation>Card graphics templates</translation>
        </message>
        <message>
            <source>Wydrukuj dokumentację stowarzyszoną (Document Printer)</source>
            <translation>Print the accompanying documentation (Document Printer)</translation>
        </message>
        <message>
            <source>Ilość kopii:</source>
            <translation>Copies:</translation>
        </message>
        <message>
            <source>Wydrukuj etykietę identyfikacyjną dla tokenu (Label Printer)</source>
            <translation>Print an identification label for the token (Label Printer)</translation>
        </message>
        <message>
            <source>Szablon:</source>
            <translation>Template:</translation>
        </message>
        <message>
            <source>Wydrukuj kopertę z kodami zabezpieczającymi (Pin Printer)</source>
            <translation>Print the envelope with the security codes (Pin Printer)</translation>
        </message>
        <message>
            <source>Wydruki</source>
            <translation>Printouts</translation>
        </message>
        <message>
            <source>Parametry konfiguracji profilu edytowalne po utworzeniu profilu</source>
            <translation>Profile settings editable after creation</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenPolicyLayout</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Rewers:</source>
            <translation>Back:</translation>
        </message>
        <message>
            <source>Awers (CHIP):</source>
            <translation>Front (CHIP):</translation>
        </message>
        <message>
            <source>Pliki źródłowe XML z szablonami szaty graficznynej karty</source>
            <translation>XML source files of the card graphics templates</translation>
        </message>
        <message>
            <source>Rewers karty</source>
            <translation>Card back</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj...</source>
            <translation>Add...</translation>
        </message>
        <message>
            <source>Awers karty (CHIP)</source>
            <translation>Card front (CHIP)</translation>
        </message>
        <message>
            <source>Typ drukarki</source>
            <translation>Printer type</translation>
        </message>
        <message>
            <source>Definicja szaty graficznej karty</source>
            <translation>Card graphics definition</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenPolicyMain</name>
        <message>
            <source>Przywiąż token do subskrybenta</source>
            <translation>Bind the token to the subscriber</translation>
        </message>
        <message>
            <source>Dodatkowe obiekty, które zostaną osadzone na tokenie kryptograficznym</source>
            <translation>Additional objects to be placed on the cryptographic token</translation>
        </message>
        <message>
            <source>Ustaw atrybut certyfikatu domślnego</source>
            <translation>Set the default certificate attribute</translation>
        </message>
        <message>
            <source>Polityki wydawania certyfikatów, według których zostaną wygenerowane certyfikaty i osadzone na tokenie kryptograficznym</source>
            <translation>Certificate issuing policies under which certificates are made and placed on the cryptographic token</translation>
        </message>
        <message>
            <source>Wzorzec identyfikatora tokenu:</source>
            <translation>Token identifier pattern:</translation>
        </message>
        <message>
            <source>Edytuj</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Usuń</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Dodaj</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Autonumeratory</source>
            <translation>Number generators</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period value [s] :</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Okres ważności tokenu</source>
            <translation>Token validity period</translation>
        </message>
        <message>
            <source>Opis profilu:</source>
            <translation>Profile description:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa profilu:</source>
            <translation>Profile name:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Parametry profilu nie podlegające modyfikacji po utworzeniu profilu</source>
            <translation>Profile settings fixed at creation</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenPolicyNumber</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Tag:</source>
            <translation>Tag:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Konfiguracja parametrów autonumeratora</source>
            <translation>Number generator configuration</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenPolicyObject</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Nadaj obiektowi etykietę</source>
            <translation>Give the object a label</translation>
        </message>
        <message>
            <source>Klasyfikacja obiektu (ACL):</source>
            <translation>Object classification (ACL):</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Ścieżka do pliku zawierającego obiekt</source>
            <translation>Path of the file holding the object</translation>
        </message>
        <message>
            <source>Uchwyt:</source>
            <translation>Handle:</translation>
        </message>
        <message>
            <source>Typ obiektu:</source>
            <translation>Object type:</translation>
        </message>
        <message>
            <source>Konfiguracja parametrów osadzania dodatkowych obiektów na tokenie</source>
            <translation>Configuration of an additional object placed on the token</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenPolicyModOptions</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Treść</source>
            <translation>Body</translation>
        </message>
        <message>
            <source>Tytuł:</source>
            <translation>Subject:</translation>
        </message>
        <message>
            <source>BCC:</source>
            <translation>BCC:</translation>
        </message>
        <message>
            <source>CC:</source>
            <translation>CC:</translation>
        </message>
        <message>
            <source>TO:</source>
            <translation>TO:</translation>
        </message>
        <message>
            <source>FROM:</source>
            <translation>FROM:</translation>
        </message>
        <message>
            <source>Treść komunikatu email</source>
            <translation>E-mail message</translation>
        </message>
        <message>
            <source>Wysyłanie kodów karty za pomocą poczty elektronicznej</source>
            <translation>Send the card codes by e-mail</translation>
        </message>
        <message>
            <source>Wniosek o samoobsługowe wydanie karty</source>
            <translation>Self-service card issue request</translation>
        </message>
        <message>
            <source>Wymagaj akceptacji wniosku przez operatora</source>
            <translation>Require the operator to accept the request</translation>
        </message>
        <message>
            <source>Profil dostępny w portalu</source>
            <translation>Profile available in the portal</translation>
        </message>
        <message>
            <source>Wniosek o centralne wydanie karty</source>
            <translation>Central card issue request</translation>
        </message>
        <message>
            <source>Wnioski składane przez użytkownika końcowego w portalu FELSPAR</source>
            <translation>Requests made by the end user in the FELSPAR portal</translation>
        </message>
        <message>
            <source>Zezwalaj na zdalne odnawianie certyfikatów przez użytkownika</source>
            <translation>Allow the user to renew certificates remotely</translation>
        </message>
        <message>
            <source>Zezwalaj na zdalne zablokowanie karty przez użytkownika</source>
            <translation>Allow the user to block the card remotely</translation>
        </message>
        <message>
            <source>Maksymalna ilość błędów:</source>
            <translation>Maximum number of errors:</translation>
        </message>
        <message>
            <source>Maksymalna ilość odblokowań:</source>
            <translation>Maximum number of unblockings:</translation>
        </message>
        <message>
            <source>Zezwalaj na zdalne odblokowywanie karty przez użytkownika</source>
            <translation>Allow the user to unblock the card remotely</translation>
        </message>
        <message>
            <source>Personalizuj wyłącznie karty zarejestrowane w magazynie kart</source>
            <translation>Personalize only cards registered in the card stock</translation>
        </message>
        <message>
            <source>Karta pozwala na wielokrotną personalizację</source>
            <translation>The card may be personalized more than once</translation>
        </message>
        <message>
            <source>Modyfikacja opcji profilu personalizacji tokenu</source>
            <translation>Token personalization profile options</translation>
        </message>
    </context>
    <context>
        <name>CDlgTokenPolicyModForms</name>
        <message>
            <source>(bez zmian)</source>
            <translation>(unchanged)</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenPolicyModForms</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Wydrukuj dokumentację stowarzyszoną (Document Printer)</source>
            <translation>Print the accompanying documentation (Document Printer)</translation>
        </message>
        <message>
            <source>Ilość kopii:</source>
            <translation>Copies:</translation>
        </message>
        <message>
            <source>Wydrukuj etykietę identyfikacyjną dla tokenu (Label Printer)</source>
            <translation>Print an identification label for the token (Label Printer)</translation>
        </message>
        <message>
            <source>Szablon:</source>
            <translation>Template:</translation>
        </message>
        <message>
            <source>Wydrukuj kopertę z kodami zabezpieczającymi (Pin Printer)</source>
            <translation>Print the envelope with the security codes (Pin Printer)</translation>
        </message>
        <message>
            <source>Wydruki</source>
            <translation>Printouts</translation>
        </message>
        <message>
            <source>Zmiana wzorców dokumentów</source>
            <translation>Change of the document templates</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenPolicyShowLayouts</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Rewers karty</source>
            <translation>Card back</translation>
        </message>
        <message>
            <source>Awers karty (CHIP)</source>
            <translation>Card front (CHIP)</translation>
        </message>
        <message>
            <source>Edycje szat graficznych</source>
            <translation>Card face editions</translation>
        </message>
        <message>
            <source>Pokaż szczególy...</source>
            <translation>Show details...</translation>
        </message>
        <message>
            <source>Szaty graficzne profilu personalizacji tokenu</source>
            <translation>Card graphics of the token personalization profile</translation>
        </message>
    </context>
    <context>
        <name>CDlgNewTokenVendorSummary</name>
        <message>
            <source>Podsumowanie</source>
            <translation>Summary</translation>
        </message>
    </context>
    <context>
        <name>CTokenModelSheet</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Zakończ</source>
            <translation>Finish</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenVendorMifare</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa pliku:</source>
            <translation>File name:</translation>
        </message>
        <message>
            <source>Pobieraj indywidualne kody karty z magazynu kart</source>
            <translation>Take the card's individual codes from the card stock</translation>
        </message>
        <message>
            <source>Wczytaj domyslne kody transportowe karty z pliku</source>
            <translation>Read the card's default transport codes from a file</translation>
        </message>
        <message>
            <source>Nowy model tokenu (parametry personalizacji MIFARE)</source>
            <translation>New token model (MIFARE personalization settings)</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenVendorPlastic</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Możliwość nadruku rewersu karty</source>
            <translation>The card's reverse can be printed</translation>
        </message>
        <message>
            <source>Możliwość nadruku awersu karty (CHIP)</source>
            <translation>The card's obverse can be printed (CHIP)</translation>
        </message>
        <message>
            <source>Nowy model tokenu (parametry personalizacji graficznej)</source>
            <translation>New token model (graphic personalization settings)</translation>
        </message>
    </context>
    <context>
        <name>DlgNewTokenVendorSelect</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>Model tokenu dostępny w portalu</source>
            <translation>Token model available in the portal</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Profiluj nowe tokeny</source>
            <translation>Profile new tokens</translation>
        </message>
        <message>
            <source>Profilowanie tokenu</source>
            <translation>Token profiling</translation>
        </message>
        <message>
            <source>Typ interfejsu API:</source>
            <translation>API interface type:</translation>
        </message>
        <message>
            <source>Mikroprocesor kryptograficzny (CHIP)</source>
            <translation>Cryptographic microprocessor (CHIP)</translation>
        </message>
        <message>
            <source>CHIP</source>
            <translation>CHIP</translation>
        </message>
        <message>
            <source>Moduł zbliżeniowy (MIFARE)</source>
            <translation>Contactless module (MIFARE)</translation>
        </message>
        <message>
            <source>MIFARE</source>
            <translation>MIFARE</translation>
        </message>
        <message>
            <source>Możliwość personalizacji graficznej karty</source>
            <translation>The card can be personalized graphically</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Nowy model tokenu</source>
            <translation>New token model</translation>
        </message>
    </context>
    <context>
        <name>PageNewTokenVendor</name>
        <message>
            <source>Piny transportowe pobieraj z magazynu kart</source>
            <translation>Take the transport PINs from the card stock</translation>
        </message>
        <message>
            <source>Domyślny PIN</source>
            <translation>Default PIN</translation>
        </message>
        <message>
            <source>00</source>
            <translation>00</translation>
        </message>
        <message>
            <source>Domyślny SO-PIN</source>
            <translation>Default SO-PIN</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Biblioteka PKCS#11:</source>
            <translation>PKCS#11 library:</translation>
        </message>
        <message>
            <source>Biblioteka modułu PKCS#11</source>
            <translation>PKCS#11 module library</translation>
        </message>
        <message>
            <source>Wirtualne czytniki</source>
            <translation>Virtual readers</translation>
        </message>
        <message>
            <source>Urządzenie:</source>
            <translation>Device:</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source> - </source>
            <translation> - </translation>
        </message>
        <message>
            <source>Producent:</source>
            <translation>Manufacturer:</translation>
        </message>
        <message>
            <source>Informacje o czytniku:</source>
            <translation>Reader information:</translation>
        </message>
        <message>
            <source>Czytnik:</source>
            <translation>Reader:</translation>
        </message>
        <message>
            <source>Nowy model tokenu (parametry personalizacji CHIP)</source>
            <translation>New token model (CHIP personalization settings)</translation>
        </message>
    </context>
    <context>
        <name>PageNewTokenVendorCsp</name>
        <message>
            <source>Nazwa kontenera:</source>
            <translation>Container name:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Biblioteka PKCS#11:</source>
            <translation>PKCS#11 library:</translation>
        </message>
        <message>
            <source>Biblioteka modułu PKCS#11</source>
            <translation>PKCS#11 module library</translation>
        </message>
        <message>
            <source>Domyślny PIN</source>
            <translation>Default PIN</translation>
        </message>
        <message>
            <source>00</source>
            <translation>00</translation>
        </message>
        <message>
            <source>Domyślny SO-PIN</source>
            <translation>Default SO-PIN</translation>
        </message>
        <message>
            <source>Piny transportowe pobieraj z magazynu kart</source>
            <translation>Take the transport PINs from the card stock</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>CSP</source>
            <translation>CSP</translation>
        </message>
        <message>
            <source>Nowy model tokenu (parametry personalizacji CHIP)</source>
            <translation>New token model (CHIP personalization settings)</translation>
        </message>
    </context>
    <context>
        <name>PageNewTokenVendorPin</name>
        <message>
            <source>Wydrukuj kod na lokalnej drukarce</source>
            <translation>Print the code on the local printer</translation>
        </message>
        <message>
            <source>Zapisz kod do centralnej bazy danych</source>
            <translation>Save the code to the central database</translation>
        </message>
        <message>
            <source>Archiwizacja kodu</source>
            <translation>Code archiving</translation>
        </message>
        <message>
            <source>Maksymalna ilość znaków:</source>
            <translation>Maximum number of characters:</translation>
        </message>
        <message>
            <source>Składnia kodu:</source>
            <translation>Code syntax:</translation>
        </message>
        <message>
            <source>Wymagania i ograniczenia dla kodów</source>
            <translation>Code requirements and limits</translation>
        </message>
        <message>
            <source>Kod generuje system Tarnel</source>
            <translation>The Tarnel system generates the code</translation>
        </message>
        <message>
            <source>Kod nadaje właściciel</source>
            <translation>The owner sets the code</translation>
        </message>
        <message>
            <source>Nie zmieniaj bieżącego kodu</source>
            <translation>Do not change the current code</translation>
        </message>
        <message>
            <source>Nadawanie kodu</source>
            <translation>Setting the code</translation>
        </message>
        <message>
            <source>Nowy model tokenu (Kody zabezpieczające CHIP)</source>
            <translation>New token model (CHIP security codes)</translation>
        </message>
    </context>
    <context>
        <name>PageNewTokenVendorSecurity</name>
        <message>
            <source>Wygeneruj i nadaj identyczne kody SO-PIN dla wszystkich slotów karty</source>
            <translation>Generate and set identical SO-PIN codes for all the card's slots</translation>
        </message>
        <message>
            <source>Wygeneruj i nadaj indywidualne kody SO-PIN dla wszystkich slotów tokenu</source>
            <translation>Generate and set individual SO-PIN codes for all the token's slots</translation>
        </message>
        <message>
            <source>Nie zmieniaj bieżących kodów SO-PIN</source>
            <translation>Do not change the current SO-PIN codes</translation>
        </message>
        <message>
            <source>Kody SO-PIN</source>
            <translation>SO-PIN codes</translation>
        </message>
        <message>
            <source>Wygeneruj i nadaj identyczne kody PIN dla wszystkich slotów karty</source>
            <translation>Generate and set identical PIN codes for all the card's slots</translation>
        </message>
        <message>
            <source>Wygeneruj i nadaj indywidualne kody PIN dla wszystkich slotów tokenu</source>
            <translation>Generate and set individual PIN codes for all the token's slots</translation>
        </message>
        <message>
            <source>Nie zmieniaj bieżących kodów PIN</source>
            <translation>Do not change the current PIN codes</translation>
        </message>
        <message>
            <source>Kody PIN</source>
            <translation>PIN codes</translation>
        </message>
        <message>
            <source>Kody zabezpieczające</source>
            <translation>Security codes</translation>
        </message>
    </context>
    <context>
        <name>PageNewTokenVendorSlots</name>
        <message>
            <source>Brak karty w czytniku
Do czytnika należy włożyć wzorcową kartę w celu weryfikacji parametrów karty</source>
            <translation>No card in the reader
Insert the sample card into the reader so that the card's parameters can be checked</translation>
        </message>
        <message>
            <source>Usuń wszystkie powiązania</source>
            <translation>Remove all mappings</translation>
        </message>
        <message>
            <source>Dodaj do wszystkich uchwytów</source>
            <translation>Add to all handles</translation>
        </message>
        <message>
            <source>Usuń powiązanie</source>
            <translation>Remove the mapping</translation>
        </message>
        <message>
            <source>Dodaj do uchwytu</source>
            <translation>Add to the handle</translation>
        </message>
        <message>
            <source>Sloty karty:</source>
            <translation>Card slots:</translation>
        </message>
        <message>
            <source>Uchwyty wirtualne:</source>
            <translation>Virtual handles:</translation>
        </message>
        <message>
            <source>Mapowanie uchytów do slotów karty</source>
            <translation>Mapping handles to card slots</translation>
        </message>
    </context>
    <context>
        <name>PageNewTokenVendorSummary</name>
        <message>
            <source>Podsumowanie</source>
            <translation>Summary</translation>
        </message>
    </context>
    <context>
        <name>DlgNewAccountExt</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Zakończ</source>
            <translation>Finish</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Run</translation>
        </message>
        <message>
            <source>Zaawansowane tworzenie konta</source>
            <translation>Advanced account creation</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Email:</source>
            <translation>Email:</translation>
        </message>
        <message>
            <source>Fax:</source>
            <translation>Fax:</translation>
        </message>
        <message>
            <source>Telefon:</source>
            <translation>Phone:</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Poczta:</source>
            <translation>Post office:</translation>
        </message>
        <message>
            <source>Kod pocztowy:</source>
            <translation>Postal code:</translation>
        </message>
        <message>
            <source>Miasto:</source>
            <translation>City:</translation>
        </message>
        <message>
            <source>Adres:</source>
            <translation>Address:</translation>
        </message>
        <message>
            <source>Jed. organizacyjna:</source>
            <translation>Organizational unit:</translation>
        </message>
        <message>
            <source>Dok. tożsamości:</source>
            <translation>Identity document:</translation>
        </message>
        <message>
            <source>Organizacja:</source>
            <translation>Organization:</translation>
        </message>
        <message>
            <source>Rola:</source>
            <translation>Role:</translation>
        </message>
        <message>
            <source>PESEL:</source>
            <translation>PESEL:</translation>
        </message>
        <message>
            <source>Imię i nazwisko:</source>
            <translation>Full name:</translation>
        </message>
        <message>
            <source>Dane opisowe konta - Atrybuty konta</source>
            <translation>Descriptive data of the account - Account attributes</translation>
        </message>
        <message>
            <source>Rozszerzone dane opisowe konta</source>
            <translation>Extended descriptive data of the account</translation>
        </message>
        <message>
            <source>Tylko konto</source>
            <translation>Account only</translation>
        </message>
        <message>
            <source>Generuj plik PKCS#12</source>
            <translation>Generate a PKCS#12 file</translation>
        </message>
        <message>
            <source>Wyczyść zawartość tokenu przed personalizacją</source>
            <translation>Empty the token before personalization</translation>
        </message>
        <message>
            <source>Automatycznie personalizuj token</source>
            <translation>Personalize the token</translation>
        </message>
        <message>
            <source>Automatycznie uaktywnij utworzone konto(a)</source>
            <translation>Activate the created account(s)</translation>
        </message>
        <message>
            <source>Automatycznie utwórz konto Wirtualnego terminala CA</source>
            <translation>Also create the CA virtual terminal account</translation>
        </message>
        <message>
            <source>Szablon etykiety:</source>
            <translation>Label template:</translation>
        </message>
        <message>
            <source>Wydrukuj etykietę identyfikacyjną</source>
            <translation>Print the identification label</translation>
        </message>
        <message>
            <source>Szablon dokumentacji:</source>
            <translation>Documentation template:</translation>
        </message>
        <message>
            <source>Wydrukuj dokumentację</source>
            <translation>Print the documentation</translation>
        </message>
        <message>
            <source>Grupa:</source>
            <translation>Group:</translation>
        </message>
        <message>
            <source>Automatycznie dodaj uprawnienia konta do wskazanej grupy</source>
            <translation>Add the account's rights to the chosen group</translation>
        </message>
        <message>
            <source>Uprawnienia konta operatora:</source>
            <translation>Operator account's rights:</translation>
        </message>
        <message>
            <source>Numer karty:</source>
            <translation>Card number:</translation>
        </message>
        <message>
            <source>Dane wizualne karty</source>
            <translation>Card's visual data</translation>
        </message>
        <message>
            <source>Identyfikator:</source>
            <translation>Identifier:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Punkt rejestracji:</source>
            <translation>Registration point:</translation>
        </message>
        <message>
            <source>Informacje o przestrzeni</source>
            <translation>Space information</translation>
        </message>
        <message>
            <source>Przestrzeń:</source>
            <translation>Space:</translation>
        </message>
        <message>
            <source>Typ:</source>
            <translation>Type:</translation>
        </message>
        <message>
            <source>Nowe konto</source>
            <translation>New account</translation>
        </message>
    </context>
    <context>
        <name>DlgCertPolMapXml</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Mapowanie pola</source>
            <translation>Field mapping</translation>
        </message>
        <message>
            <source>Reguła</source>
            <translation>Rule</translation>
        </message>
        <message>
            <source>Reguły autouzupełniania</source>
            <translation>Completion rules</translation>
        </message>
        <message>
            <source>Reguły automatycznego uzupełniania pól certyfikatu</source>
            <translation>Rules that complete certificate fields</translation>
        </message>
    </context>
    <context>
        <name>DlgNewNumber</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Zeruj co dzień</source>
            <translation>Reset every day</translation>
        </message>
        <message>
            <source>Zeruj co miesiąc</source>
            <translation>Reset every month</translation>
        </message>
        <message>
            <source>Zeruj co rok</source>
            <translation>Reset every year</translation>
        </message>
        <message>
            <source>Bez zerowania</source>
            <translation>No reset</translation>
        </message>
        <message>
            <source>Zawijaj</source>
            <translation>Wrap around</translation>
        </message>
        <message>
            <source>Wartość początkowa:</source>
            <translation>Start value:</translation>
        </message>
        <message>
            <source>Wartość maksymalna:</source>
            <translation>Maximum value:</translation>
        </message>
        <message>
            <source>Wartość minimalna:</source>
            <translation>Minimum value:</translation>
        </message>
        <message>
            <source>Format autonumeratora</source>
            <translation>Number generator format</translation>
        </message>
        <message>
            <source>Format autonumeratora:</source>
            <translation>Number generator format:</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Sprawdź nazwę</source>
            <translation>Check the name</translation>
        </message>
        <message>
            <source>Nazwa numeratora:</source>
            <translation>Generator name:</translation>
        </message>
        <message>
            <source>Nowy autonumerator</source>
            <translation>New number generator</translation>
        </message>
    </context>
    <context>
        <name>DlgReqCRL</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>DELTA CRL</source>
            <translation>DELTA CRL</translation>
        </message>
        <message>
            <source>Polityka wydawania listy CRL</source>
            <translation>CRL issuing policy</translation>
        </message>
        <message>
            <source>Wniosek o wygenerowanie listy CRL</source>
            <translation>CRL generation request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqRenewCert</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Subskrybent wyraża zgodę na publikację certyfikatów w repozytorium</source>
            <translation>The subscriber agrees to the publication of the certificates in the repository</translation>
        </message>
        <message>
            <source>Wniosek o odnowienie certyfikatu subskrybenta</source>
            <translation>Subscriber certificate renewal request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqRevCert</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Kod autoryzacyjny:</source>
            <translation>Authorisation code:</translation>
        </message>
        <message>
            <source>Kod zawieszenia certyfikatu</source>
            <translation>Certificate hold code</translation>
        </message>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>Godzina</source>
            <translation>Time</translation>
        </message>
        <message>
            <source>Data</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>Invalidity Date</source>
            <translation>Invalidity Date</translation>
        </message>
        <message>
            <source>Umieść deklarowaną przez subskrybenta datę "Invalidity Date"</source>
            <translation>Include the "Invalidity Date" the subscriber declares</translation>
        </message>
        <message>
            <source>Uzasadnienie</source>
            <translation>Justification</translation>
        </message>
        <message>
            <source>Powód unieważnienia</source>
            <translation>Revocation reason</translation>
        </message>
        <message>
            <source>Powód i uzasadnienie unieważnienia certyfikatu</source>
            <translation>Reason for and justification of the revocation</translation>
        </message>
        <message>
            <source>Info1
Info2</source>
            <translation>Info1
Info2</translation>
        </message>
        <message>
            <source>Informacje dodatkowe</source>
            <translation>Additional information</translation>
        </message>
        <message>
            <source>Unieważnienie certyfikatu CA/subskrybenta</source>
            <translation>Revocation of a CA/subscriber certificate</translation>
        </message>
    </context>
    <context>
        <name>CDlgReqRootCa</name>
        <message>
            <source>Funkcja skrótu do podpisania wniosku CV</source>
            <translation>Hash function to sign the CV request</translation>
        </message>
        <message>
            <source>Wniosek o generację certyfikatu dla urzędu sub CA</source>
            <translation>Request for a sub CA certificate</translation>
        </message>
        <message>
            <source>Wniosek o generację certyfikatu dla urzędu SUB CA</source>
            <translation>Request for a SUB CA certificate</translation>
        </message>
        <message>
            <source>Wniosek o generację autocertyfikatu urzędu CA (profil urzędu - X.509)</source>
            <translation>Request for the CA's self-certificate (CA profile - X.509)</translation>
        </message>
        <message>
            <source>Wniosek o generację autocertyfikatu urzędu CA (profil urzędu - CV)</source>
            <translation>Request for the CA's self-certificate (CA profile - CV)</translation>
        </message>
    </context>
    <context>
        <name>DlgReqCrossCa</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Funkcja skrótu do podpisania wniosku PKCS#10</source>
            <translation>Hash function to sign the PKCS#10 request</translation>
        </message>
        <message>
            <source>Tożsamość podmiotu</source>
            <translation>Subject identity</translation>
        </message>
        <message>
            <source>Profil certyfikatu wzajemnego:</source>
            <translation>Cross-certificate profile:</translation>
        </message>
        <message>
            <source>Wniosek o certyfikacje wzajemną</source>
            <translation>Cross-certification request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqImpCaCert</name>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>ID Klucza</source>
            <translation>Key ID</translation>
        </message>
        <message>
            <source>Moduł przechowujący klucz</source>
            <translation>Module that holds the key</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show certificate</translation>
        </message>
        <message>
            <source>Treść certyfikatu</source>
            <translation>Certificate content</translation>
        </message>
        <message>
            <source>Import certyfikatu dla urzędu CA</source>
            <translation>Import of a certificate for the CA</translation>
        </message>
    </context>
    <context>
        <name>DlgReqImpSubCaCert</name>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Pokaż certyfikat</source>
            <translation>Show certificate</translation>
        </message>
        <message>
            <source>Treść certyfikatu</source>
            <translation>Certificate content</translation>
        </message>
        <message>
            <source>Import certyfikatu urzędu typu SUB CA</source>
            <translation>Import of a SUB CA certificate</translation>
        </message>
    </context>
    <context>
        <name>DlgReqRecertRootCA</name>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu</source>
            <translation>Certificate validity</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Wniosek o recertyfikacje certyfikatu ROOT CA</source>
            <translation>ROOT CA certificate recertification request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqRecertSubCA</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Funkcja skrótu do podpisania wniosku PKCS#10</source>
            <translation>Hash function to sign the PKCS#10 request</translation>
        </message>
        <message>
            <source>Wniosek o recertyfikację certyfikatu SUB CA</source>
            <translation>SUB CA certificate recertification request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqRootCa</name>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Identyfikator klucza w module kryptograficznym</source>
            <translation>Key identifier in the cryptographic module</translation>
        </message>
        <message>
            <source>Użyj istniejący klucz zarządzany przez moduł kryptograficzny</source>
            <translation>Use an existing key managed by the cryptographic module</translation>
        </message>
        <message>
            <source>Generuj nowy klucz z użyciem mechanizmów modułu kryptograficznego</source>
            <translation>Generate a new key with the cryptographic module</translation>
        </message>
        <message>
            <source>Metoda uzyskania klucza urzędu</source>
            <translation>How the CA key is obtained</translation>
        </message>
        <message>
            <source>Moduł kryptograficzny w ramach którego będzie zarządzany klucz urzędu</source>
            <translation>Cryptographic module that will manage the CA key</translation>
        </message>
        <message>
            <source>Funkcja skrótu do podpisania wniosku PKCS#10</source>
            <translation>Hash function to sign the PKCS#10 request</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu</source>
            <translation>Certificate validity</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Tożsamość CVC (CWA)</source>
            <translation>CVC identity (CWA)</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Tożsamość CVC</source>
            <translation>CVC identity</translation>
        </message>
        <message>
            <source>Tożsamość podmiotu</source>
            <translation>Subject identity</translation>
        </message>
        <message>
            <source>Wniosek o generację autocertyfikatu urzędu CA (profil urzędu - X.509)</source>
            <translation>Request for the CA's self-certificate (CA profile - X.509)</translation>
        </message>
    </context>
    <context>
        <name>DlgReqSubcaRecert</name>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Wykonaj</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Skrót</source>
            <translation>Hash</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Recertyfikacja Sub CA</source>
            <translation>Sub CA recertification</translation>
        </message>
    </context>
    <context>
        <name>CDlgReqP10Policy</name>
        <message>
            <source>Subskrybent wyraża zgodę na publikację certyfikatu w repozytorium</source>
            <translation>The subscriber consents to the publication of the certificate in the repository</translation>
        </message>
        <message>
            <source>Tworzenie wniosku o wydanie certyfikatu CV</source>
            <translation>CV certificate request</translation>
        </message>
        <message>
            <source>Edytowalne</source>
            <translation>Editable</translation>
        </message>
        <message>
            <source>Wymagane</source>
            <translation>Required</translation>
        </message>
    </context>
    <context>
        <name>DlgReqP10Main</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Liczba kopii etykiety</source>
            <translation>Label copies</translation>
        </message>
        <message>
            <source>Etykieta</source>
            <translation>Label</translation>
        </message>
        <message>
            <source>Wydrukuj etykietę identyfikacyjną dla tokenu (Label Printer)</source>
            <translation>Print the token's identification label (Label Printer)</translation>
        </message>
        <message>
            <source>Zachowaj oryginał</source>
            <translation>Keep the original</translation>
        </message>
        <message>
            <source>Liczba kopii dokumentacji</source>
            <translation>Documentation copies</translation>
        </message>
        <message>
            <source>Dokumentacja</source>
            <translation>Documentation</translation>
        </message>
        <message>
            <source>Wydrukuj automatycznie dokumentację stowarzyszoną (Document Printer)</source>
            <translation>Print the associated documentation automatically (Document Printer)</translation>
        </message>
        <message>
            <source>PEM</source>
            <translation>PEM</translation>
        </message>
        <message>
            <source>Zapisz wygenerowany certyfikat w pliku o fromacie PEM</source>
            <translation>Save the issued certificate in a PEM file</translation>
        </message>
        <message>
            <source>DER</source>
            <translation>DER</translation>
        </message>
        <message>
            <source>Zapisz wygenerowany certyfikat w pliku o fromacie DER</source>
            <translation>Save the issued certificate in a DER file</translation>
        </message>
        <message>
            <source>Nazwa certyfikatu:</source>
            <translation>Certificate name:</translation>
        </message>
        <message>
            <source>Wstaw znacznik</source>
            <translation>Insert a tag</translation>
        </message>
        <message>
            <source>Nazwa podkatalogu:</source>
            <translation>Subfolder name:</translation>
        </message>
        <message>
            <source>Twórz katalog dla zapisanych danych</source>
            <translation>Make a folder for the saved data</translation>
        </message>
        <message>
            <source>Zawartość pliku</source>
            <translation>File content</translation>
        </message>
        <message>
            <source>Wybierz plik</source>
            <translation>Choose a file</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Plik</source>
            <translation>File</translation>
        </message>
        <message>
            <source>Klucz publiczny / Wniosek PKCS#10</source>
            <translation>Public key / PKCS#10 request</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów:</source>
            <translation>Certificate issuing policy:</translation>
        </message>
        <message>
            <source>Tworzenie wniosku o wydanie certyfikatu na podstawie PKCS#10</source>
            <translation>Certificate request from PKCS#10</translation>
        </message>
    </context>
    <context>
        <name>DlgReqP10Policy</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Akceptuj wypełniony wniosek</source>
            <translation>Accept the filled request</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Subskrybent wyraża zgodę na publikacje certyfikatu w repozytorium</source>
            <translation>The subscriber consents to the publication of the certificate in the repository</translation>
        </message>
        <message>
            <source>Uzupełnij pola zgodnie z regułą</source>
            <translation>Fill the fields by the rule</translation>
        </message>
        <message>
            <source>Konfiguruj regułę wypełniania terminów ważności</source>
            <translation>Configure the validity rule</translation>
        </message>
        <message>
            <source>Certyfikat do, godzina</source>
            <translation>Certificate to, time</translation>
        </message>
        <message>
            <source>Certyfikat do</source>
            <translation>Certificate to</translation>
        </message>
        <message>
            <source>Certyfikat od, godzina</source>
            <translation>Certificate from, time</translation>
        </message>
        <message>
            <source>Certyfikat od</source>
            <translation>Certificate from</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu</source>
            <translation>Certificate validity</translation>
        </message>
        <message>
            <source>Klucz do, godzina</source>
            <translation>Key to, time</translation>
        </message>
        <message>
            <source>Klucz do</source>
            <translation>Key to</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Klucz od, godzina</source>
            <translation>Key from, time</translation>
        </message>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>Klucz od</source>
            <translation>Key from</translation>
        </message>
        <message>
            <source>yyyy-MM-dd</source>
            <translation>yyyy-MM-dd</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Dane o żądanych czasach ważności obiektów PKI</source>
            <translation>Requested validity of the PKI objects</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Nazwa:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Kraj:</source>
            <translation>Country:</translation>
        </message>
        <message>
            <source>Zawartość wniosku</source>
            <translation>Request content</translation>
        </message>
        <message>
            <source>Tworzenie wniosku o wydanie certyfikatu X.509</source>
            <translation>X.509 certificate request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqKeyCert</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Wydrukuj etykietę identyfikacyjną dla tokenu (Label Printer)</source>
            <translation>Print an identification label for the token (Label Printer)</translation>
        </message>
        <message>
            <source>Graficzna personalizacja etykiety identyfikacyjnej</source>
            <translation>Graphic personalization of the identification label</translation>
        </message>
        <message>
            <source>Zachowaj oryginał</source>
            <translation>Keep the original</translation>
        </message>
        <message>
            <source>Ilość kopii:</source>
            <translation>Number of copies:</translation>
        </message>
        <message>
            <source>Szablon:</source>
            <translation>Template:</translation>
        </message>
        <message>
            <source>Wydrukuj automatycznie dokumentację stowarzyszoną (Document Printer)</source>
            <translation>Print the associated documentation automatically (Document Printer)</translation>
        </message>
        <message>
            <source>Dokumentacja stowarzyszona</source>
            <translation>Associated documentation</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Nazwa podkatalogu:</source>
            <translation>Subfolder name:</translation>
        </message>
        <message>
            <source>Twórz katalog dla zapisanych danych</source>
            <translation>Create a folder for the saved data</translation>
        </message>
        <message>
            <source>Nazewnictwo utworzonych obiektów przy zapisie</source>
            <translation>Naming of the objects created when saving</translation>
        </message>
        <message>
            <source>Zapisz oddzielnie pliki z wygenerowanymi kluczami i wydanym certyfikatem</source>
            <translation>Save the generated keys and the issued certificate in separate files</translation>
        </message>
        <message>
            <source>Zapisz wszystko w jednym pliku w postaci PKCS#12</source>
            <translation>Save everything in one PKCS#12 file</translation>
        </message>
        <message>
            <source>Sposób zapisu danych</source>
            <translation>How the data are saved</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów:</source>
            <translation>Certificate policy:</translation>
        </message>
        <message>
            <source>Tworzenie wniosku o wygenerowanie pary kluczy i wydanie certyfikatu</source>
            <translation>Request for a generated key pair and an issued certificate</translation>
        </message>
    </context>
    <context>
        <name>DlgReqP10PolicyBatch</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Subskrybent wyraża zgodę na publikacje certyfikatu w repozytorium</source>
            <translation>The subscriber agrees to the publication of the certificate in the repository</translation>
        </message>
        <message>
            <source>Uzupełnij pola zgodnie z regułą</source>
            <translation>Fill in the fields by the rule</translation>
        </message>
        <message>
            <source>Konfiguruj regułą wypełniania terminów ważności</source>
            <translation>Configure the rule that fills in the validity dates</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu</source>
            <translation>Certificate validity</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>yyyy-MM-dd</source>
            <translation>yyyy-MM-dd</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Dane o żądanych czasach ważności obiektów PKI</source>
            <translation>Requested validity of the PKI objects</translation>
        </message>
        <message>
            <source>Tworzenie wniosku o wydanie certyfikatu na podstawie pliku wsadu</source>
            <translation>Certificate requests from a batch file</translation>
        </message>
    </context>
    <context>
        <name>DlgReqBatchConfig</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Rozpocznij personalizację</source>
            <translation>Start personalization</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Plik raportu operatora dla spersonalizowanej karty lub wydanego certyfikatu</source>
            <translation>Operator report for a personalized card or an issued certificate</translation>
        </message>
        <message>
            <source>Plik rejestru z błędnie przetworzonymi rekordami</source>
            <translation>Register of wrongly processed records</translation>
        </message>
        <message>
            <source>Plik rejestru z poprawnie przetworzonymi rekordami</source>
            <translation>Register of correctly processed records</translation>
        </message>
        <message>
            <source>Plik rejestru błędów</source>
            <translation>Error register</translation>
        </message>
        <message>
            <source>Plik rejestru wykonanych operacji</source>
            <translation>Register of performed operations</translation>
        </message>
        <message>
            <source>Zakończ na rekordzie nr</source>
            <translation>End at record no.</translation>
        </message>
        <message>
            <source>Rozpocznij od rekordu nr</source>
            <translation>Start at record no.</translation>
        </message>
        <message>
            <source>Zakres przetwarzania danych z wsadu</source>
            <translation>Range of batch records to process</translation>
        </message>
        <message>
            <source>Przeprowadź wstępną walidację danych</source>
            <translation>Pre-validate the data</translation>
        </message>
        <message>
            <source>Ilość rekordów:</source>
            <translation>Number of records:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Plik wsadu z danymi</source>
            <translation>Batch data file</translation>
        </message>
        <message>
            <source>Źródło danych</source>
            <translation>Data source</translation>
        </message>
        <message>
            <source>W przypadku niezgodności danych istniejącego subskrybenta z danymi z pliku wsadu pomiń rekord</source>
            <translation>Skip the record when an existing subscriber's data differ from the batch file</translation>
        </message>
        <message>
            <source>Nie zakładaj nowych kont tylko wykorzystuj istniejące konta</source>
            <translation>Create no new accounts, use existing accounts only</translation>
        </message>
        <message>
            <source>Zakładaj nowe konta subskrybentów i nie wykorzystuj istniejących kont</source>
            <translation>Create new subscriber accounts and do not use existing ones</translation>
        </message>
        <message>
            <source>Zakładaj nowe konta subskrybentów i wykorzystuj istniejące</source>
            <translation>Create new subscriber accounts and use existing ones</translation>
        </message>
        <message>
            <source>Opcje rejestracji danych</source>
            <translation>Data registration options</translation>
        </message>
        <message>
            <source>Obsługa masowa na podstawie wsadu - Konfiguracja</source>
            <translation>Batch processing from a batch file - Configuration</translation>
        </message>
    </context>
    <context>
        <name>DlgReqIDBatchConfig</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Rozpocznij personalizację</source>
            <translation>Start personalization</translation>
        </message>
        <message>
            <source>Usuń wszystkie obiekty z karty przed personalizacją</source>
            <translation>Remove every object from the card before personalization</translation>
        </message>
        <message>
            <source>T</source>
            <translation>T</translation>
        </message>
        <message>
            <source>HH:mm:ss</source>
            <translation>HH:mm:ss</translation>
        </message>
        <message>
            <source>yyyy-MM-dd</source>
            <translation>yyyy-MM-dd</translation>
        </message>
        <message>
            <source>Rozpocznij personalizacje od wniosków z:</source>
            <translation>Start personalization with the requests from:</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period value [s] :</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Przesunięcie okresu ważnosci klucza/certyfikatu/karty</source>
            <translation>Shift of the key/certificate/card validity</translation>
        </message>
        <message>
            <source>Plik raportu operatora dla poprawnie spersonalizowanych kart lub wydanych certyfikatów</source>
            <translation>Operator report for correctly personalized cards or issued certificates</translation>
        </message>
        <message>
            <source>Plik rejestru z błędnie przetworzonymi rekordami</source>
            <translation>Register of wrongly processed records</translation>
        </message>
        <message>
            <source>Plik rejestru błędów</source>
            <translation>Error register</translation>
        </message>
        <message>
            <source>Plik rejestru z poprawnie przetworzonymi rekordami</source>
            <translation>Register of correctly processed records</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Plik rejestru wykonanych operacji</source>
            <translation>Register of performed operations</translation>
        </message>
        <message>
            <source>wniosków</source>
            <translation>requests</translation>
        </message>
        <message>
            <source>Nie więcej niż</source>
            <translation>No more than</translation>
        </message>
        <message>
            <source>Bez ograniczania ilości (wszystkie z selekcji)</source>
            <translation>No limit (all of the selection)</translation>
        </message>
        <message>
            <source>Ilość przetwarzanych wniosków</source>
            <translation>Number of requests to process</translation>
        </message>
        <message>
            <source>Rodzaj:</source>
            <translation>Order:</translation>
        </message>
        <message>
            <source>Kryteria sortowania wniosków przy przetwarzaniu (brak definicji kryteriów oznacza że wnioski bedą przetwarzane w kolejności rejestracji [FIFO])</source>
            <translation>Sort criteria of the requests (without criteria the requests are processed in the order of registration [FIFO])</translation>
        </message>
        <message>
            <source>4. Nazwa pola:</source>
            <translation>4. Field name:</translation>
        </message>
        <message>
            <source>3. Nazwa pola:</source>
            <translation>3. Field name:</translation>
        </message>
        <message>
            <source>2. Nazwa pola:</source>
            <translation>2. Field name:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>1. Nazwa pola:</source>
            <translation>1. Field name:</translation>
        </message>
        <message>
            <source>Kryteria zawężania selekcji wniosków do obsługi masowej (brak definicji kryteriów oznacza selekcje wszystkich dostępnych wniosków)</source>
            <translation>Criteria narrowing the selection of requests (without criteria every available request is selected)</translation>
        </message>
        <message>
            <source>Ilość</source>
            <translation>Count</translation>
        </message>
        <message>
            <source>Nazwa</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>ID</source>
            <translation>ID</translation>
        </message>
        <message>
            <source>Wybór typów profili personalizacji tokenów do realizacji z pośród aktualnie zarejestrowanych wniosków</source>
            <translation>Token personalization profile types to serve among the registered requests</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Model tokenu wniosku :</source>
            <translation>Token model of the request :</translation>
        </message>
        <message>
            <source>Obsługa masowa wniosków o wydanie tokenu - Konfiguracja</source>
            <translation>Batch processing of token requests - Configuration</translation>
        </message>
    </context>
    <context>
        <name>CDlgReqToken</name>
        <message>
            <source>Tworzenie wniosku o personalizację tokenów z wsadu</source>
            <translation>Token personalization request from a batch</translation>
        </message>
    </context>
    <context>
        <name>DlgReqToken</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Inicjuj używane tokeny</source>
            <translation>Initialise used tokens</translation>
        </message>
        <message>
            <source>Usuń wszystkie obiekty z karty przed personalizacją</source>
            <translation>Delete all objects from the card before personalization</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period value [s]:</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Przesunięcie okresu ważnosci klucza/certyfikatu/karty</source>
            <translation>Offset of the key/certificate/card validity</translation>
        </message>
        <message>
            <source>Sposób podawania tokenów:</source>
            <translation>Token feed method:</translation>
        </message>
        <message>
            <source>Metoda personalizacji tokenu</source>
            <translation>Token personalization method</translation>
        </message>
        <message>
            <source>Model tokenu:</source>
            <translation>Token model:</translation>
        </message>
        <message>
            <source>Profil personalizacji tokenu:</source>
            <translation>Token personalization profile:</translation>
        </message>
        <message>
            <source>Dane o personalizowanym tokenie</source>
            <translation>Personalized token</translation>
        </message>
        <message>
            <source>Tworzenie wniosku o personalizację tokenu</source>
            <translation>Token personalization request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqTokenPolicy</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Akceptuj wypełniony wniosek</source>
            <translation>Accept the completed request</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Subskrybent wyraża zgodę na publikacje certyfikatu w repozytorium</source>
            <translation>The subscriber agrees to the publication of the certificate in the repository</translation>
        </message>
        <message>
            <source>UWAGA!!! Zmiana dowolnego czasu ważności aktualizuje czasy we wszystkich pozostałych politykach</source>
            <translation>NOTE!!! Changing any validity time updates the times in all other policies</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu Do:</source>
            <translation>Certificate validity To:</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu Od:</source>
            <translation>Certificate validity From:</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu</source>
            <translation>Certificate validity</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego: Do:</source>
            <translation>Private key validity: To:</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego: Od:</source>
            <translation>Private key validity: From:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Dane o żądanych czasach ważności obiektów PKI</source>
            <translation>Requested validity of the PKI objects</translation>
        </message>
        <message>
            <source>Wartości wniosku</source>
            <translation>Request values</translation>
        </message>
        <message>
            <source>Tworzenie wniosku o wydanie certyfikatu</source>
            <translation>Certificate issue request</translation>
        </message>
    </context>
    <context>
        <name>DlgReqTokenPolicyBatch</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Dalej &gt;</source>
            <translation>Next &gt;</translation>
        </message>
        <message>
            <source>&lt; Wstecz</source>
            <translation>&lt; Back</translation>
        </message>
        <message>
            <source>Subskrybent wyraża zgodę na publikacje certyfikatu w repozytorium</source>
            <translation>The subscriber agrees to the publication of the certificate in the repository</translation>
        </message>
        <message>
            <source>UWAGA!!! Zmiana dowolnego czasu ważności aktualizuje czasy we wszystkich pozostałych politykach</source>
            <translation>NOTE!!! Changing any validity time updates the times in all other policies</translation>
        </message>
        <message>
            <source>Uzupełnij pola zgodnie z regułą</source>
            <translation>Fill in the fields by the rule</translation>
        </message>
        <message>
            <source>Konfiguruj regułę wypełniania terminów ważności</source>
            <translation>Configure the rule that fills the validity dates</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu Do:</source>
            <translation>Certificate validity To:</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu Od:</source>
            <translation>Certificate validity From:</translation>
        </message>
        <message>
            <source>Termin ważności certyfikatu</source>
            <translation>Certificate validity</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego: Do:</source>
            <translation>Private key validity: To:</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego: Od:</source>
            <translation>Private key validity: From:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Termin ważności klucza prywatnego:</source>
            <translation>Private key validity:</translation>
        </message>
        <message>
            <source>Dane o żądanych czasach ważności obiektów PKI</source>
            <translation>Requested validity of the PKI objects</translation>
        </message>
        <message>
            <source>Masowa personalizacja na podstawie wsadu - Konfiguracja polityk certyfikacji</source>
            <translation>Bulk personalization from a batch - Certificate policy configuration</translation>
        </message>
    </context>
    <context>
        <name>DlgReqTokenTime</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Zablokuj możliwość modyfikacji zakresów czasu w interfejsie dla użytkownika</source>
            <translation>Lock the time ranges against changes by the user</translation>
        </message>
        <message>
            <source>Do:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>Od:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Okres bezwzględny</source>
            <translation>Absolute period</translation>
        </message>
        <message>
            <source>Pełne dni oznaczają modyfikację czasu w następujący sposób: od 00:00:00 do 23:59:59</source>
            <translation>Full days change the times as follows: from 00:00:00 to 23:59:59</translation>
        </message>
        <message>
            <source>Dopełnij czas w proponowanym okresie do pełnych dni</source>
            <translation>Widen the proposed period to full days</translation>
        </message>
        <message>
            <source>Okres ważności klucza prywatnego</source>
            <translation>Private key validity period</translation>
        </message>
        <message>
            <source>Okres ważności certyfikatu</source>
            <translation>Certificate validity period</translation>
        </message>
        <message>
            <source>Wartość okresu [s] :</source>
            <translation>Period value [s]:</translation>
        </message>
        <message>
            <source>Jednostka:</source>
            <translation>Unit:</translation>
        </message>
        <message>
            <source>Wartość:</source>
            <translation>Value:</translation>
        </message>
        <message>
            <source>Z przesunięciem względem czasu aktualnego o:</source>
            <translation>With an offset from the current time of:</translation>
        </message>
        <message>
            <source>Od następnego dnia</source>
            <translation>From the next day</translation>
        </message>
        <message>
            <source>Początek ważności certyfikatu</source>
            <translation>Start of the certificate validity</translation>
        </message>
        <message>
            <source>Okres względny</source>
            <translation>Relative period</translation>
        </message>
        <message>
            <source>Na zadany okres (bezwzględnie)</source>
            <translation>For a given period (absolute)</translation>
        </message>
        <message>
            <source>Na zadany okres (względnie)</source>
            <translation>For a given period (relative)</translation>
        </message>
        <message>
            <source>Na pełny okres przewidziany w polityce wydawania certyfikatów</source>
            <translation>For the full period of the certificate issuing policy</translation>
        </message>
        <message>
            <source>Okres ważności certyfikatu i klucza prywatnego proponowany przez aplikację</source>
            <translation>Certificate and private key validity proposed by the application</translation>
        </message>
        <message>
            <source>Czasy ważności obiektów PKI subskrybenta</source>
            <translation>Validity of the subscriber's PKI objects</translation>
        </message>
    </context>
    <context>
        <name>DlgRequestClient</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Zarejestruj wniosek</source>
            <translation>Register the request</translation>
        </message>
        <message>
            <source>Profil personalizacji tokenu:</source>
            <translation>Token personalization profile:</translation>
        </message>
        <message>
            <source>Profil subskrybenta:</source>
            <translation>Subscriber profile:</translation>
        </message>
        <message>
            <source>Wniosek o centralne wydanie karty</source>
            <translation>Request for the central issue of a card</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenCert</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Zeruj licznik prób odnowień</source>
            <translation>Reset renewal attempts</translation>
        </message>
        <message>
            <source>Unieważnij wszystkie</source>
            <translation>Revoke all</translation>
        </message>
        <message>
            <source>Napraw</source>
            <translation>Repair</translation>
        </message>
        <message>
            <source>Cofnij zawieszenie</source>
            <translation>Cancel suspension</translation>
        </message>
        <message>
            <source>Zawieś lub unieważnij</source>
            <translation>Suspend or revoke</translation>
        </message>
        <message>
            <source>Odnów</source>
            <translation>Renew</translation>
        </message>
        <message>
            <source>Publikuj</source>
            <translation>Publish</translation>
        </message>
        <message>
            <source>Eksportuj</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Certyfikaty osadzone na tokenie</source>
            <translation>Certificates on the token</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenDist</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Opis:</source>
            <translation>Description:</translation>
        </message>
        <message>
            <source>Status dystrybucji karty:</source>
            <translation>Card distribution status:</translation>
        </message>
        <message>
            <source>Status dystrybucji karty [%d]</source>
            <translation>Card distribution status [%d]</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenEdition</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Pokaż historię statusu</source>
            <translation>Show status history</translation>
        </message>
        <message>
            <source>Zmień status</source>
            <translation>Change status</translation>
        </message>
        <message>
            <source>Pokaż zawartość edycji</source>
            <translation>Show edition contents</translation>
        </message>
        <message>
            <source>Model tokenu:</source>
            <translation>Token model:</translation>
        </message>
        <message>
            <source>Numer seryjny:</source>
            <translation>Serial number:</translation>
        </message>
        <message>
            <source>Status tokenu:</source>
            <translation>Token status:</translation>
        </message>
        <message>
            <source>ID tokenu:</source>
            <translation>Token ID:</translation>
        </message>
        <message>
            <source>Edycje tokenu</source>
            <translation>Token editions</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenObject</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Odśwież tokeny</source>
            <translation>Reload tokens</translation>
        </message>
        <message>
            <source>Dokumenty</source>
            <translation>Documents</translation>
        </message>
        <message>
            <source>Komunikaty email</source>
            <translation>E-mail messages</translation>
        </message>
        <message>
            <source>Zmień status dystrybucji</source>
            <translation>Change distribution status</translation>
        </message>
        <message>
            <source>Pokaż historię statusu</source>
            <translation>Show status history</translation>
        </message>
        <message>
            <source>Zmień status</source>
            <translation>Change status</translation>
        </message>
        <message>
            <source>Pokaż zawartość tokenu</source>
            <translation>Show token contents</translation>
        </message>
        <message>
            <source>Status tokenu:</source>
            <translation>Token status:</translation>
        </message>
        <message>
            <source>Identyfikator tokenu:</source>
            <translation>Token identifier:</translation>
        </message>
        <message>
            <source>Tokeny</source>
            <translation>Tokens</translation>
        </message>
        <message>
            <source>Odśwież certyfikaty</source>
            <translation>Reload certificates</translation>
        </message>
        <message>
            <source>Napraw</source>
            <translation>Repair</translation>
        </message>
        <message>
            <source>Cofnij zawieszenie</source>
            <translation>Cancel suspension</translation>
        </message>
        <message>
            <source>Zawieś lub unieważnij</source>
            <translation>Suspend or revoke</translation>
        </message>
        <message>
            <source>Odnów</source>
            <translation>Renew</translation>
        </message>
        <message>
            <source>Publikuj</source>
            <translation>Publish</translation>
        </message>
        <message>
            <source>Eksportuj</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Pokaż</source>
            <translation>Show</translation>
        </message>
        <message>
            <source>Certyfikaty</source>
            <translation>Certificates</translation>
        </message>
        <message>
            <source>Odśwież wnioski</source>
            <translation>Reload requests</translation>
        </message>
        <message>
            <source>Pokaż zawartość wniosku</source>
            <translation>Show request contents</translation>
        </message>
        <message>
            <source>Pokaż historię obsługi wniosku</source>
            <translation>Show request handling history</translation>
        </message>
        <message>
            <source>Wnioski o wydanie tokenu</source>
            <translation>Token issue requests</translation>
        </message>
        <message>
            <source>Obiekty subskrybenta</source>
            <translation>Subscriber objects</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenPins</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Kod odblokowujący:</source>
            <translation>Unlock code:</translation>
        </message>
        <message>
            <source>Piny edycji tokenu</source>
            <translation>Token edition PINs</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenUnique</name>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Rewers karty</source>
            <translation>Card back</translation>
        </message>
        <message>
            <source>Awers karty</source>
            <translation>Card front</translation>
        </message>
        <message>
            <source>Awers karty (CHIP)</source>
            <translation>Card front (CHIP)</translation>
        </message>
        <message>
            <source>Edycje szat graficznych</source>
            <translation>Card face editions</translation>
        </message>
        <message>
            <source>Edycje MIFARE</source>
            <translation>MIFARE editions</translation>
        </message>
        <message>
            <source>Odblokuj licznik</source>
            <translation>Unlock counter</translation>
        </message>
        <message>
            <source>Kody</source>
            <translation>Codes</translation>
        </message>
        <message>
            <source>Drukuj kopertę z kodami zabezpieczającymi</source>
            <translation>Print the security code envelope</translation>
        </message>
        <message>
            <source>Pokaż historię statusu</source>
            <translation>Show status history</translation>
        </message>
        <message>
            <source>Zmień status</source>
            <translation>Change status</translation>
        </message>
        <message>
            <source>Pokaż zawartość edycji</source>
            <translation>Show edition contents</translation>
        </message>
        <message>
            <source>Edycje CHIP</source>
            <translation>CHIP editions</translation>
        </message>
        <message>
            <source>Status dystrybucji:</source>
            <translation>Distribution status:</translation>
        </message>
        <message>
            <source>Status tokenu:</source>
            <translation>Token status:</translation>
        </message>
        <message>
            <source>Identyfikator tokenu:</source>
            <translation>Token identifier:</translation>
        </message>
        <message>
            <source>Zawartość tokenu</source>
            <translation>Token contents</translation>
        </message>
    </context>
    <context>
        <name>TokenMenus</name>
        <message>
            <source>Token aktywny</source>
            <translation>Token active</translation>
        </message>
        <message>
            <source>Pokaż zawartość..</source>
            <translation>Show contents..</translation>
        </message>
        <message>
            <source>Napraw nieprawidłowe powiązanie unikalności</source>
            <translation>Repair a wrong uniqueness binding</translation>
        </message>
        <message>
            <source>Pokaż wniosek...</source>
            <translation>Show request...</translation>
        </message>
        <message>
            <source>Historia zmian statusu...</source>
            <translation>Status history...</translation>
        </message>
        <message>
            <source>Pokaż historię statusu...</source>
            <translation>Show status history...</translation>
        </message>
        <message>
            <source>Token zniszczony</source>
            <translation>Token destroyed</translation>
        </message>
        <message>
            <source>Token uszkodzony</source>
            <translation>Token damaged</translation>
        </message>
        <message>
            <source>Token zagubiony</source>
            <translation>Token lost</translation>
        </message>
        <message>
            <source>Token zastrzeżony</source>
            <translation>Token reported</translation>
        </message>
        <message>
            <source>Token zablokowany</source>
            <translation>Token blocked</translation>
        </message>
        <message>
            <source>Uaktywnij token</source>
            <translation>Activate token</translation>
        </message>
        <message>
            <source>Pokaż certyfikat edycji..</source>
            <translation>Show edition certificate..</translation>
        </message>
        <message>
            <source>Cofnięcie zawieszenia certyfikatu</source>
            <translation>Cancel certificate suspension</translation>
        </message>
        <message>
            <source>Unieważnienie certyfikatu...</source>
            <translation>Revoke certificate...</translation>
        </message>
        <message>
            <source>Odnowienie certyfikatu...</source>
            <translation>Renew certificate...</translation>
        </message>
        <message>
            <source>Publikuj certyfikat</source>
            <translation>Publish certificate</translation>
        </message>
        <message>
            <source>Eksportuj certyfikat...</source>
            <translation>Export certificate...</translation>
        </message>
        <message>
            <source>Pokaż certyfikat...</source>
            <translation>Show certificate...</translation>
        </message>
    </context>
    <context>
        <name>DlgPersInfo</name>
        <message>
            <source>Przerwij</source>
            <translation>Abort</translation>
        </message>
        <message>
            <source>Zamknij</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Drukuj ponownie kopertę z hasłem</source>
            <translation>Reprint the password envelope</translation>
        </message>
        <message>
            <source>Drukuj ponownie dokumentację stowarzyszoną</source>
            <translation>Reprint the associated documentation</translation>
        </message>
        <message>
            <source>Drukuj ponownie etykietę identyfikacyjną</source>
            <translation>Reprint the identification label</translation>
        </message>
        <message>
            <source>Zapisz dane i drukuj dokumentację</source>
            <translation>Save the data and print the documentation</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Zapisz raport</source>
            <translation>Save report</translation>
        </message>
        <message>
            <source>Kopiuj raport</source>
            <translation>Copy report</translation>
        </message>
        <message>
            <source>Upłynęło 00:00:00</source>
            <translation>Elapsed 00:00:00</translation>
        </message>
        <message>
            <source>Subskrybent:</source>
            <translation>Subscriber:</translation>
        </message>
        <message>
            <source>Polityka wydawania certyfikatów:</source>
            <translation>Certificate issuing policy:</translation>
        </message>
        <message>
            <source>Katalog bazowy dla zapisu danych</source>
            <translation>Base folder for saving the data</translation>
        </message>
        <message>
            <source>Raport</source>
            <translation>Report</translation>
        </message>
        <message>
            <source>Przetwarzanie wniosku PKCS#10/Klucza publicznego</source>
            <translation>Processing a PKCS#10/public key request</translation>
        </message>
    </context>
    <context>
        <name>DlgPinTemplate</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Drukuj</source>
            <translation>Print</translation>
        </message>
        <message>
            <source>Szablon koperty:</source>
            <translation>Envelope template:</translation>
        </message>
        <message>
            <source>Wybór szblonu koperty z kodami zabezpieczjącymi</source>
            <translation>Choice of the security code envelope template</translation>
        </message>
    </context>
    <context>
        <name>DlgRepairToken</name>
        <message>
            <source>Anuluj</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>W celu potwierdzenia proszę o przepisanie powyższego kodu w poniższe pole</source>
            <translation>To confirm, please retype the code above in the field below</translation>
        </message>
        <message>
            <source>Kod potwierdzający</source>
            <translation>Confirmation code</translation>
        </message>
        <message>
            <source>Prefiks:</source>
            <translation>Prefix:</translation>
        </message>
        <message>
            <source>Info:</source>
            <translation>Info:</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>ID:</source>
            <translation>ID:</translation>
        </message>
        <message>
            <source>Dane tokenu CHIP</source>
            <translation>CHIP token data</translation>
        </message>
        <message>
            <source>Potwierdzenie naprawy numeru seryjnego tokenu CHIP</source>
            <translation>Confirm the repair of the CHIP token serial number</translation>
        </message>
    </context>
    <context>
        <name>DlgTokenLayout</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Rewers karty</source>
            <translation>Card reverse</translation>
        </message>
        <message>
            <source>Awers karty (CHIP)</source>
            <translation>Card obverse (CHIP)</translation>
        </message>
        <message>
            <source>Widok szaty graficznej tokenu</source>
            <translation>Token card face view</translation>
        </message>
    </context>
    <context>
        <name>DlgUnlockPin</name>
        <message>
            <source>Inicjiuj token</source>
            <translation>Initialise token</translation>
        </message>
        <message>
            <source>Przywróć</source>
            <translation>Restore</translation>
        </message>
        <message>
            <source>Przywrócenie PINów tokenu z ostatniej edycji</source>
            <translation>Restoring the token PINs from the last edition</translation>
        </message>
        <message>
            <source>Zakończ</source>
            <translation>Finish</translation>
        </message>
        <message>
            <source>Ustaw</source>
            <translation>Set</translation>
        </message>
        <message>
            <source>Odblokuj PIN</source>
            <translation>Unlock PIN</translation>
        </message>
        <message>
            <source>Usuń wszystkie obiekty tokenu</source>
            <translation>Delete all token objects</translation>
        </message>
        <message>
            <source>Szablon koperty:</source>
            <translation>Envelope template:</translation>
        </message>
        <message>
            <source>Kody zabezpieczające</source>
            <translation>Security codes</translation>
        </message>
        <message>
            <source>Drukuj nową kopertę z kodami zabezpieczającymi</source>
            <translation>Print a new security code envelope</translation>
        </message>
        <message>
            <source>Status dystrybucji:</source>
            <translation>Distribution status:</translation>
        </message>
        <message>
            <source>Informacje o dystrybucji tokenu:</source>
            <translation>Token distribution information:</translation>
        </message>
        <message>
            <source>ID edycji:</source>
            <translation>Edition ID:</translation>
        </message>
        <message>
            <source>Informacje o ostatniej edycji:</source>
            <translation>Last edition information:</translation>
        </message>
        <message>
            <source>Status tokenu:</source>
            <translation>Token status:</translation>
        </message>
        <message>
            <source>ID tokenu:</source>
            <translation>Token ID:</translation>
        </message>
        <message>
            <source>Informacje o tokenie:</source>
            <translation>Token information:</translation>
        </message>
        <message>
            <source>Rozpoznaj kartę</source>
            <translation>Recognise card</translation>
        </message>
        <message>
            <source>Numer:</source>
            <translation>Number:</translation>
        </message>
        <message>
            <source>Typ karty:</source>
            <translation>Card type:</translation>
        </message>
        <message>
            <source>Informacje o karcie:</source>
            <translation>Card information:</translation>
        </message>
        <message>
            <source>Model tokenu:</source>
            <translation>Token model:</translation>
        </message>
        <message>
            <source>Ustawienie domyślnych PINów i PUKów</source>
            <translation>Setting the default PINs and PUKs</translation>
        </message>
    </context>
    <context>
        <name>DlgPersInfoP12Batch</name>
        <message>
            <source>Zakończ</source>
            <translation>Finish</translation>
        </message>
        <message>
            <source>Wznów proces</source>
            <translation>Resume the run</translation>
        </message>
        <message>
            <source>Wstrzymaj proces</source>
            <translation>Pause the run</translation>
        </message>
        <message>
            <source>Rekord 1 z 2</source>
            <translation>Record 1 of 2</translation>
        </message>
        <message>
            <source>Upłynęło 00:00:00</source>
            <translation>Elapsed 00:00:00</translation>
        </message>
        <message>
            <source>Błędnie wygenerowane:</source>
            <translation>Failed:</translation>
        </message>
        <message>
            <source>Poprawnie wygenerowane:</source>
            <translation>Generated correctly:</translation>
        </message>
        <message>
            <source>Błędnie przetworzone:</source>
            <translation>Failed:</translation>
        </message>
        <message>
            <source>Poprawnie przetworzone:</source>
            <translation>Processed correctly:</translation>
        </message>
        <message>
            <source>Łączna ilość:</source>
            <translation>Total:</translation>
        </message>
        <message>
            <source>Numer przetworzonego rekordu:</source>
            <translation>Record being processed:</translation>
        </message>
        <message>
            <source>Profil personalizacji:</source>
            <translation>Personalization profile:</translation>
        </message>
        <message>
            <source>Raport błędów</source>
            <translation>Error report</translation>
        </message>
        <message>
            <source>Raport wykonanych operacji</source>
            <translation>Report of the operations</translation>
        </message>
        <message>
            <source>Wygenerowane klucze i wydane certyfikaty</source>
            <translation>Keys generated and certificates issued</translation>
        </message>
        <message>
            <source>Rekordy</source>
            <translation>Records</translation>
        </message>
        <message>
            <source>Obsługa masowa na podstawie wsadu</source>
            <translation>Batch processing from an import file</translation>
        </message>
    </context>
    <context>
        <name>CDlgNewClient</name>
        <message>
            <source>%s o ID:%d</source>
            <translation>%s, ID:%d</translation>
        </message>
        <message>
            <source>%s o ID:%d [%s]</source>
            <translation>%s, ID:%d [%s]</translation>
        </message>
    </context>
    <context>
        <name>Connect</name>
        <message>
            <source>Certyfikat użytkownika został odrzucony: %1</source>
            <translation>The user&apos;s certificate was refused: %1</translation>
        </message>
        <message>
            <source>Certyfikat terminala został odrzucony: %1</source>
            <translation>The terminal&apos;s certificate was refused: %1</translation>
        </message>
        <message>
            <source>Certyfikat serwera został odrzucony: %1</source>
            <translation>The server&apos;s certificate was refused: %1</translation>
        </message>
        <message>
            <source>jego wystawcy nie ma wśród zaufanych certyfikatów CA</source>
            <translation>its issuer is not among the trusted CA certificates</translation>
        </message>
        <message>
            <source>jego ważność minęła</source>
            <translation>it has expired</translation>
        </message>
        <message>
            <source>nie jest jeszcze ważny</source>
            <translation>it is not valid yet</translation>
        </message>
        <message>
            <source>jego podpis nie zgadza się z kluczem wystawcy</source>
            <translation>its signature does not match its issuer&apos;s key</translation>
        </message>
        <message>
            <source>nie przeszedł weryfikacji</source>
            <translation>it did not pass verification</translation>
        </message>
    </context>
</TS>
