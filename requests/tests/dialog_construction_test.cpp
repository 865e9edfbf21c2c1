// Every dialog and page that the list commands open, built as the commands
// build it: the constructor talks to no server, shows and creates no window,
// and gives the dialog its class name, its form's caption and its big icon.
#include "DialogTable.h"

#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/StaticTexts.h"

#include <iostream>

#include "administration/AccountSheet.h"
#include "administration/CaDialogs.h"
#include "administration/DlgAccountToken.h"
#include "administration/DlgPermAcc.h"
#include "administration/DlgNewAccount.h"
#include "administration/DlgNewAccountExt.h"
#include "administration/GroupDialogs.h"
#include "administration/RaDialogs.h"
#include "administration/SpaceDialogs.h"
#include "editors/DlgImportX509.h"
#include "lists/DlgProfileElem.h"
#include "policies/CertExpNotify.h"
#include "policies/DlgCertPolMapXml.h"
#include "policies/DlgCrlPolicy.h"
#include "policies/DlgNewNumber.h"
#include "policies/DlgPolicyPublisher.h"
#include "policies/DlgPubChannel.h"
#include "policies/TokenModelWizard.h"
#include "policies/TokenPolicyDialogs.h"
#include "requests/CaCeremonyDialogs.h"
#include "remote/UlvClient.h"
#include "requests/DlgReqP10Main.h"
#include "requests/DlgReqP10Policy.h"
#include "requests/RevocationDialogs.h"
#include "requests/DlgRequestClient.h"
#include "requests/DlgReqTokenPolicy.h"
#include "requests/DlgReqToken.h"
#include "requests/DlgReqKeyCert.h"
#include "session/ClientProfile.h"
#include "session/DlgCode.h"
#include "shell/DocViewers.h"
#include "subscribers/CaseDialogs.h"
#include "subscribers/DlgClientHist.h"
#include "subscribers/DlgClientProfile.h"
#include "subscribers/DlgNewClientExternal.h"
#include "subscribers/DlgNewClientPin.h"
#include "subscribers/EventHist.h"

namespace {

using dialog_table::Row;

// Builds dialogs and pages from one table and checks them in two ways. SetUp prepares a subscriber
// record and a profile from the open document, and Rows() then lists for each dialog what is
// expected of it together with a factory that builds it. One test hands the whole table to
// CheckQuietConstruction with the document and the server. The other switches the interface to
// English, builds each row itself and collects the Polish texts that remain. Both need SetUp to
// have finished, since the factories use the records kept in the fixture.
class DialogConstructionTest : public sessiontest::OpenSessionTest {
protected:
    void SetUp() override
    {
        // The base class comes first because both records below are built from the document it
        // opens.
        sessiontest::OpenSessionTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, and this one
        // would carry on. The check stops here before doc is dereferenced.
        ASSERT_TRUE(doc);
        // Records the commands borrow to a dialog, made before any count starts.
        external = std::make_unique<CUlvClient>(*doc, doc->GetVSpaceID(), 0, 0);
        // Shared and const, the form in which the CDlgModClientProfile row passes it on. The
        // fixture keeps its own reference, so the profile stays alive however many dialogs are
        // built and destroyed from it.
        profile = std::make_shared<const CClientProfile>(*doc);
    }
    std::vector<Row> Rows();

    // Owned here while rows pass it to dialogs by reference or by plain pointer, so it has to
    // outlive any dialog made from the table. GoogleTest makes a new fixture object for each test,
    // so the record is not carried from one test to the next.
    std::unique_ptr<CUlvClient> external;
    std::shared_ptr<const CClientProfile> profile;
};

// Returns a fresh table on each call. A row holds a factory and not a finished dialog: nothing is
// built until make is called with a document and a parent widget. A dialog with several ways of
// being constructed has a row for each combination tried, so class names repeat and cannot serve
// as unique keys. When a constructor changes its parameters, its rows here have to follow.
std::vector<Row> DialogConstructionTest::Rows()
{
    using namespace administration;
    using namespace policies;
    // Static because the factories run after this function has returned; an ordinary local would
    // be gone by then if a factory or a dialog kept a reference to it. The same holds for text
    // below.
    static const int id = 1;
    static const QString text = QStringLiteral("Tekst");
    // Local names for objects that belong to the fixture, not copies. The rows can then write
    // external and profile like any other argument, and what they refer to is still there when a
    // factory runs after Rows() has returned.
    CUlvClient& external = *this->external;
    std::shared_ptr<const CClientProfile>& profile = this->profile;

// The first argument is the class and the rest are its constructor arguments in order. Being
// variadic, the macro takes any number of them, and commas within braces are passed on intact. The
// names d and v are declared nowhere in this function: they come from the expansion of
// DIALOG_TABLE_MAKE, so they have a meaning only inside DLG. The macro is undefined right after
// the table to keep the short name from leaking into later code.
#define DLG(T, ...) DIALOG_TABLE_MAKE(T, __VA_ARGS__)
    // A row starts with the class name, the caption or nullptr where none is stated, a number and
    // the factory; some add further values. Arguments can decide the caption: CDlgReqRootCa with 1
    // and true expects the X.509 wording, with 2 and true the CV wording, and with false a sub CA
    // wording. The channel rows end in 0 for false and 1 for true, although both share one
    // caption. Wizard pages put -1 before their two texts. Paths under /nonexistent mean that
    // building those dialogs must not depend on reading the file.
    return {
        // Accounts, groups, registration points and spaces.
        {"CDlgAccountToken", "Numer wizualny tokenu", 733, DLG(CDlgAccountToken, d, v)},
        {"CDlgPermAcc", "Potwierdzenie trwałego zablokowania konta", 721, DLG(CDlgPermAcc, id, d, v)},
        {"CDlgDeleteGroup", "Potwierdzenie usunięcia grupy", 721, DLG(CDlgDeleteGroup, id, d, v)},
        {"CDlgNewAccountExt", "Nowe konto", 733, DLG(CDlgNewAccountExt, d, v)},
        {"CDlgNewAccount", "Nowe konto", 733, DLG(CDlgNewAccount, d, v)},
        {"CDlgNewGroup", "Nowa grupa", 733, DLG(CDlgNewGroup, d, v)},
        {"CDlgNewRa", "Nowy punkt rejestracji", 733, DLG(CDlgNewRa, d, v)},
        {"CDlgModRa", "Modyfikacja punktu rejestracji", 740, DLG(CDlgModRa, d, id, v)},
        {"CDlgNewVspace", "Nowa przestrzeń wirtualna", 733, DLG(CDlgNewVspace, d, v)},
        {"CDlgModAccountAttr", "Atrybuty konta", 0, DLG(CDlgModAccountAttr, d, id, true)},
        {"CDlgModAccountGroup", "Grupy", 0, DLG(CDlgModAccountGroup, d, id, false)},
        {"CDlgModAccountPriv", "Uprawnienia", 0, DLG(CDlgModAccountPriv, d, id, true, 1)},
        {"CDlgModVspace", "Przestrzeń", 0, DLG(CDlgModVspace, d, id, true, nullptr)},
        {"CDlgModVspaceItem", "Atrybuty przestrzeni", 0, DLG(CDlgModVspaceItem, d, id, false, nullptr)},
        {"CDlgModVspaceHsm", "Moduły HSM", 0, DLG(CDlgModVspaceHsm, d, 2, true, nullptr)},
        // Subscribers, e-mails and ID requests.
        {"CDlgClientHist", "Historia zmian danych subskrybenta", 709, DLG(CDlgClientHist, id, d, v)},
        {"CDlgEmailShow", "Komunikat E-mail", 733, DLG(CDlgEmailShow, id, d, v)},
        {"CDlgGroupPreprod", nullptr, 733, DLG(CDlgGroupPreprod, 0, d, v)},
        {"CDlgGroupPreprod", nullptr, 733, DLG(CDlgGroupPreprod, 1, d, v)},
        {"CDlgGroupPreprod", nullptr, 733, DLG(CDlgGroupPreprod, 2, d, v)},
        {"CDlgNewClientExternal", "Subskrybent z danymi pobieranymi przez API", 736,
         DLG(CDlgNewClientExternal, external, d, v)},
        {"CDlgNewClientPin", "Nadanie pinu uwierzytelniającego subskrybenta", 736, DLG(CDlgNewClientPin, d, id, v)},
        // Subscriber certificates.
        {"CDlgCode", "Kod unieważnienia certyfikatu", 501, DLG(::CDlgCode, 1, id, d, v)},
        {"CDlgCode", "Kod unieważnienia certyfikatu", 501, DLG(::CDlgCode, 2, id, d, v)},
        {"CDlgCode", "Kod unieważnienia certyfikatu", 501, DLG(::CDlgCode, 3, -1, d, nullptr)},
        // The first steps of the subscriber list's request wizards.
        {"CDlgReqP10Main", nullptr, 735, DLG(requests::CDlgReqP10Main, true, &external, 1, d, false, false, v)},
        {"CDlgReqP10Main", nullptr, 735, DLG(requests::CDlgReqP10Main, false, nullptr, 0, d, true, true, v)},
        {"CDlgReqP10Policy_F1", "Tworzenie wniosku o wydanie certyfikatu X.509", 735,
         DLG(requests::CDlgReqP10Policy, 1, false, &external, id, QString(), text, d, v)},
        {"CDlgReqP10Policy_F2", "Tworzenie wniosku o wydanie certyfikatu CV", 735,
         DLG(requests::CDlgReqP10Policy, 2, true, &external, id, text, text, d, v)},
        // The key pair, token and central issue requests.
        {"CDlgReqKeyCert", "Tworzenie wniosku o wygenerowanie pary kluczy i wydanie certyfikatu", 735,
         DLG(requests::CDlgReqKeyCert, &external, id, d, true, v)},
        {"CDlgReqToken", "Tworzenie wniosku o personalizację tokenu", 735,
         DLG(requests::CDlgReqToken, false, &external, d, true, v)},
        {"CDlgReqToken", "Tworzenie wniosku o personalizację tokenu", 735,
         DLG(requests::CDlgReqToken, true, &external, d, true, v)},
        {"CDlgReqTokenPolicy", "Tworzenie wniosku o wydanie certyfikatu", 735,
         DLG(requests::CDlgReqTokenPolicy, &external, id, 0, std::chrono::seconds(0), text, d, v)},
        {"CDlgRequestClient", "Wniosek o centralne wydanie karty", 736,
         DLG(requests::CDlgRequestClient, id, id, 3, d, v)},
        // Certificates: revocation, renewal; CRLs.
        {"CDlgReqRevCert", "Unieważnienie certyfikatu CA/subskrybenta", 735,
         DLG(requests::CDlgReqRevCert, d, id, false, v)},
        {"CDlgReqRevCert", "Unieważnienie certyfikatu CA/subskrybenta", 735,
         DLG(requests::CDlgReqRevCert, d, id, true, v)},
        {"CDlgReqRenewCert", "Wniosek o odnowienie certyfikatu subskrybenta", 735,
         DLG(requests::CDlgReqRenewCert, d, v)},
        {"CDlgReqCRL", "Wniosek o wygenerowanie listy CRL", 735, DLG(requests::CDlgReqCRL, d, v)},
        // CAs.
        {"CDlgNewCa", "Nowy urząd CA", 733, DLG(CDlgNewCa, d, v, -1)},
        {"CDlgNewCa", "Nowy urząd CA", 733, DLG(CDlgNewCa, d, v, id)},
        {"CDlgModCa", "Modyfikacja urzędu CA", 733, DLG(CDlgModCa, d, v, id, true)},
        // CA key ceremonies.
        {"CDlgReqRootCa", "Wniosek o generację autocertyfikatu urzędu CA (profil urzędu - X.509)", 735,
         DLG(requests::CDlgReqRootCa, 1, true, id, d, v)},
        {"CDlgReqRootCa", "Wniosek o generację autocertyfikatu urzędu CA (profil urzędu - CV)", 735,
         DLG(requests::CDlgReqRootCa, 2, true, id, d, v)},
        {"CDlgReqRootCa", "Wniosek o generację certyfikatu dla urzędu sub CA", 735,
         DLG(requests::CDlgReqRootCa, 1, false, id, d, v)},
        {"CDlgReqRootCa", "Wniosek o generację certyfikatu dla urzędu SUB CA", 735,
         DLG(requests::CDlgReqRootCa, 2, false, id, d, v)},
        {"CDlgReqCrossCa", "Wniosek o certyfikacje wzajemną", 735, DLG(requests::CDlgReqCrossCa, d, v)},
        {"CDlgReqImpCaCert", "Import certyfikatu dla urzędu CA", 735,
         DLG(requests::CDlgReqImpCaCert, 1, d, QStringLiteral("/nonexistent/ca.cer"), v)},
        {"CDlgReqImpSubCaCert", "Import certyfikatu urzędu typu SUB CA", 735,
         DLG(requests::CDlgReqImpSubCaCert, 2, QStringLiteral("/nonexistent/ca.cvcert"), v)},
        {"CDlgReqRecertRootCA", "Wniosek o recertyfikacje certyfikatu ROOT CA", 735,
         DLG(requests::CDlgReqRecertRootCA, v)},
        {"CDlgReqRecertSubCA", "Wniosek o recertyfikację certyfikatu SUB CA", 735,
         DLG(requests::CDlgReqRecertSubCA, v)},
        {"CDlgReqSubcaRecert", "Recertyfikacja Sub CA", 735, DLG(requests::CDlgReqSubcaRecert, v)},
        // Documents (built without a session document).
        {"CDocRtf", "Dokument", 709, DLG(shell::CDocRtf, id, 1, 4, QStringLiteral("/nonexistent/doc.rtf"), nullptr, v)},
        {"CDocJpg", "Dokument", 709, DLG(shell::CDocJpg, id, 1, 6, QStringLiteral("/nonexistent/doc.jpg"), nullptr, v)},
        // Policies, profiles, numbers, subscriber profiles and cases.
        {"CDlgAckOper", "Potwierdzenie operacji", 721, DLG(CDlgAckOper, id, text, text, d, v)},
        {"CDlgCertExpNotify", "Powiadamianie o wygasaniu certyfikatów dla polityki", 751,
         DLG(CDlgCertExpNotify, d, id, nullptr)},
        {"CDlgCertPolMapXml", "Reguły automatycznego uzupełniania pól certyfikatu", 735,
         DLG(CDlgCertPolMapXml, id, d, v)},
        {"CDlgImportX509", "Import profilu X.509", 732,
         DLG(editors::CDlgImportX509, 1, 1, text, text, QStringLiteral("<a/>"), d, v)},
        {"CDlgNewClientProfile", "Nowy profil obiektu", 733, DLG(CDlgNewClientProfile, d, v)},
        {"CDlgModClientProfile", "Modyfikacja profilu obiektu", 733, DLG(CDlgModClientProfile, d, profile, v)},
        {"CDlgNewCrlPolicy", "Nowa polityka wydawania list CRL", 733, DLG(CDlgNewCrlPolicy, d, v, -1)},
        {"CDlgNewCrlPolicy", "Nowa polityka wydawania list CRL", 733,
         DLG(CDlgNewCrlPolicy, d, v, id, CrlPolicyValues{})},
        {"CDlgModCrlPolicy", "Modyfikacja polityki wydawania list CRL", 733,
         DLG(CDlgModCrlPolicy, d, v, id, true, CrlPolicyValues{})},
        {"CDlgNewNumber", "Nowy autonumerator", 733, DLG(CDlgNewNumber, d, v, -1)},
        {"CDlgPolicyPublisher", "Konfiguracja kanałów publikacji polityki", 733,
         DLG(CDlgPolicyPublisher, d, id, 0, nullptr)},
        {"CDlgPolicyPublisher", "Konfiguracja kanałów publikacji polityki", 733,
         DLG(CDlgPolicyPublisher, d, id, 1, nullptr)},
        {"CDlgCaseItems", "Wniosek", 709, DLG(CDlgCaseItems, d, id, v)},
        // Publication channels, new and modified.
        {"CDlgPubLocal", "Konfiguracja kanału publikacji: plik", 733, DLG(CDlgPubLocal, d, false, v), 0},
        {"CDlgPubLocal", "Konfiguracja kanału publikacji: plik", 733, DLG(CDlgPubLocal, d, true, v), 1},
        {"CDlgPubFtp", "Konfiguracja kanału publikacji: serwer FTP", 733, DLG(CDlgPubFtp, d, false, v), 0},
        {"CDlgPubFtp", "Konfiguracja kanału publikacji: serwer FTP", 733, DLG(CDlgPubFtp, d, true, v), 1},
        {"CDlgPubSmtp", "Konfiguracja kanału publikacji: SMTP", 733, DLG(CDlgPubSmtp, d, false, v), 0},
        {"CDlgPubSmtp", "Konfiguracja kanału publikacji: SMTP", 733, DLG(CDlgPubSmtp, d, true, v), 1},
        {"CDlgPubHttp", "Konfiguracja kanału publikacji: serwer HTTP", 733, DLG(CDlgPubHttp, d, false, v), 0},
        {"CDlgPubHttp", "Konfiguracja kanału publikacji: serwer HTTP", 733, DLG(CDlgPubHttp, d, true, v), 1},
        {"CDlgPubLdap", "Konfiguracja kanału publikacji: LDAP", 733, DLG(CDlgPubLdap, d, false, v), 0},
        {"CDlgPubLdap", "Konfiguracja kanału publikacji: LDAP", 733, DLG(CDlgPubLdap, d, true, v), 1},
        {"CDlgPubAPI", "Konfiguracja kanału publikacji: API", 733, DLG(CDlgPubAPI, d, false, v), 0},
        {"CDlgPubAPI", "Konfiguracja kanału publikacji: API", 733, DLG(CDlgPubAPI, d, true, v), 1},
        // Token policies and token models.
        {"CDlgTokenPolicyModForms", "Zmiana wzorców dokumentów", 733, DLG(CDlgTokenPolicyModForms, id, d, v)},
        {"CDlgTokenPolicyModOptions", "Modyfikacja opcji profilu personalizacji tokenu", 733,
         DLG(CDlgTokenPolicyModOptions, id, d, v)},
        {"CDlgTokenPolicyShowLayouts", "Szaty graficzne profilu personalizacji tokenu", 709,
         DLG(CDlgTokenPolicyShowLayouts, d, id, nullptr)},
        {"CEditInfo", nullptr, 709, DLG(shell::CEditInfo, text, text, text, v)},
        {"CDlgNewTokenVendorSelect", "Nowy model tokenu", 721, DLG(CDlgNewTokenVendorSelect, d, v)},
        {"CDlgNewTokenVendorPlastic", "Nowy model tokenu (parametry personalizacji graficznej)", 721,
         DLG(CDlgNewTokenVendorPlastic, QStringLiteral("info plastic"), d, v)},
        {"CDlgNewTokenVendorMifare", "Nowy model tokenu (parametry personalizacji MIFARE)", 721,
         DLG(CDlgNewTokenVendorMifare, QStringLiteral("info plastic"), d, v)},
        {"CDlgNewTokenVendor", nullptr, 0,
         DLG(CDlgNewTokenVendor, nullptr), -1, "Nowy model tokenu",
         "Wybierz czytnik, bibliotekę PKCS#11 oraz wprowadź domyślne kody trasportoowe PIN i SO-PIN"},
        {"CDlgNewTokenVendorCsp", nullptr, 0,
         DLG(CDlgNewTokenVendorCsp, nullptr), -1, "Nowy model tokenu",
         "Wybierz dostawcę CSP oraz wprowadź domyślne kody trasportoowe PIN i SO-PIN"},
        {"CDlgNewTokenVendorSlots", nullptr, 0, DLG(CDlgNewTokenVendorSlots, nullptr),
         -1, "Mapowanie uchwytów", "Powiąż wirtualne uchwyty profilu z fizycznymi slotami karty"},
        {"CDlgNewTokenVendorSecurity", nullptr, 0, DLG(CDlgNewTokenVendorSecurity, nullptr), -1,
         "Parametry kodów zabezpieczających",
         "Definicja polityki nadawania kodów zabezpieczających PIN, SO-PIN, MasterPassword dla tokenu"},
        {"CDlgNewTokenVendorSummary", nullptr, 0, DLG(CDlgNewTokenVendorSummary, nullptr), -1,
         "Podsumowanie konfiguracji i zapis do bazy danych", "Podsumowanie wszystkich parametrów modelu"},
        // Tokens.
        {"CEventHist", "Historia zdarzeń", 709, DLG(CEventHist, 0, id, d, v)},
        // Search profiles (built without a session document).
        {"CDlgProfileElem", "Element profilu wyszukiwania", 721,
         DLG(lists::CDlgProfileElem, lists::ListKind{}, QStringList{QStringLiteral("Nazwa")}, text, text, v)},
        {"CDlgProfileElem", "Element profilu wyszukiwania", 721,
         DLG(lists::CDlgProfileElem, lists::ListKind{}, QStringList{}, QString(), QString(), v)},
        {"CDlgProfileName", "Nazwa profilu wyszukiwania", 721, DLG(lists::CDlgProfileName, v)},
    };
#undef DLG
}

TEST_F(DialogConstructionTest, ListCommandDialogsAreBuiltQuietly)
{
    // The table is a temporary that lives until the call returns, so its factories remain valid
    // throughout. The document is passed as a plain pointer and stays owned by the fixture.
    dialog_table::CheckQuietConstruction(Rows(), doc.get(), *server);
}

// In English no dialog's own texts keep a Polish letter. The request and
// session dialogs are held to it; what the others keep is listed in the
// output for their folders.
TEST_F(DialogConstructionTest, EnglishDialogsHaveNoPolishTexts)
{
    // Switched before the loop because the dialogs are built inside it and must get their texts
    // under English. If the switch fails the test stops, as dialogs still in Polish would fill
    // both lists with false findings.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    // Lines in found fail the test at the end, while those in elsewhere are only printed. Moving a
    // dialog from one list to the other therefore changes whether its leftovers are tolerated.
    QStringList found, elsewhere;
    for (const Row& row : Rows()) {
        // Declared before dlg so that it is destroyed after it. A Qt parent deletes the children
        // it still has, so if the parent went first, a dialog parented to it would be deleted a
        // second time by its unique_ptr. A new parent for each row also keeps one dialog's
        // leftovers away from the next.
        QWidget view;
        std::unique_ptr<QWidget> dlg = row.make(doc.get(), &view);
        // Checked before the dialog is dereferenced below. The class name in the message tells
        // which row returned nothing.
        ASSERT_TRUE(dlg) << row.name;
        const QString name = QString::fromLatin1(row.name);
        // The prefix takes in the whole request family, including names with a suffix:
        // CDlgReqP10Policy_F1 is held to the rule, as is CDlgCode by its exact name, while
        // CDlgPubFtp goes to elsewhere. A new dialog whose name starts with CDlgReq is held to it
        // as soon as it has a row.
        const bool held = name.startsWith(u"CDlgReq") || name == u"CDlgRequestClient" || name == u"CDlgCode";
        // Each finding becomes one line of the form name, bar, text, so it can be traced to its
        // dialog once the dialog itself has been destroyed at the end of this pass.
        for (const QString& text : gui_test::PolishOwnTexts(*dlg))
            (held ? found : elsewhere) << name + QStringLiteral(" | ") + text;
    }
    // Back to Polish, the language in which the captions in Rows() are written, as soon as the
    // last dialog has been read.
    gui::SetUiLanguage(kLangPolish);
    // A class with several rows reports the same leftover once for each row. Since the name is
    // part of the line, a text left in both CDlgPubLocal rows shrinks to one line, but the same
    // text in CDlgPubLocal and CDlgPubFtp stays as two.
    found.removeDuplicates();
    elsewhere.removeDuplicates();
    // Printed ahead of the final check and whatever its result, so these leftovers show up in a
    // passing run too.
    for (const QString& line : elsewhere)
        std::cout << "Polish in English: " << line.toStdString() << '\n';
    // One check after the loop instead of one per dialog, so a single failure lists all the
    // offending texts, each on its own line.
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
