// What the show commands of the lists display: token models and policies of
// the demo server and of fixtures answered by the gateway, a profile's
// attribute rows and a token request's values.
#include "SessionFixture.h"

#include "session/AttrValueGrid.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"

#include "core/SmartTag.h"
#include "remote/UlvRequest.h"
#include "remote_gateway/CatalogueGateway.h"

#include <QMap>
#include <QTreeWidget>

using namespace sessiontest;

namespace {

// The width counts the dashes only: Line(58) gives 58 dashes and then CRLF, 60 characters in all.
// The expected texts therefore pin the exact length of the separators.
QString Line(int width)
{
    return QString(width, u'-') + QStringLiteral("\r\n");
}

// The fields of a model that the summary shows.
struct ModelFields {
    // The defaults describe a chip model with both transport codes set, so a case names only the
    // fields it changes. ModelReply narrows the four numbers to uint8_t, so they have to stay
    // within 0 to 255.
    int graphic = 0, chip = 1, mifare = 0, stock = 0;
    std::string soPin = "87654321", pin = "123456";
    QByteArray data;
};

// Each value goes to a fixed position of the call's output tuple, so an index here must follow any
// change in the order of the call's outputs. Positions that are not assigned keep their default
// values.
remote_gateway::Reply<brixfn::GetTokenModelByID> ModelReply(const ModelFields& m)
{
    remote_gateway::Reply<brixfn::GetTokenModelByID> r;
    std::get<3>(r.outputs) = "Model";
    std::get<4>(r.outputs) = "Opis modelu";
    std::get<5>(r.outputs) = static_cast<uint8_t>(m.graphic);
    std::get<6>(r.outputs) = static_cast<uint8_t>(m.chip);
    std::get<7>(r.outputs) = static_cast<uint8_t>(m.mifare);
    std::get<9>(r.outputs) = "libmodul.so";
    std::get<10>(r.outputs) = static_cast<uint8_t>(m.stock);
    std::get<11>(r.outputs) = m.soPin;
    std::get<12>(r.outputs) = m.pin;
    std::get<17>(r.outputs) = m.data.toStdString();
    return r;
}

// The body is put in as it stands, without escaping, so a case must pass ready markup with its own
// special characters already encoded.
QByteArray Xml(const std::string& body)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><vendor name=\"v\">" + body +
                                     "</vendor>");
}

} // namespace

class DescriptionsTest : public OpenSessionTest {
protected:
    // Get and Find in these tests both go through the caches of the one open document, so a model
    // read by Summary can afterwards be found by its id alone.
    CRovObjectCaches& Caches() { return ObjectCaches(*doc); }
    // Reads the model through the cache and returns the text that GetSummary writes. A model that
    // cannot be read is a recorded failure and gives an empty text. The check is an EXPECT because
    // the fatal ASSERT form works only in functions that return void.
    QString Summary(int id)
    {
        const auto model = Caches().tokenModel.Get(*doc, id);
        EXPECT_TRUE(model) << id;
        QString text;
        if (model)
            model->GetSummary(text);
        return text;
    }
};

// The demo server's two models as the show command of the model list gives them.
TEST_F(DescriptionsTest, TheDemoModelsAreDescribedWhole)
{
    // The text before each separator already ends its line, so the leading CRLF shows as an empty
    // line above the dashes.
    const QString sep = QStringLiteral("\r\n") + Line(58);
    // The text is compared whole, so a changed order, a lost blank line or a different separator
    // width fails as surely as a wrong value. Both transport codes appear as eight asterisks,
    // whatever their real length.
    const QString xmlModel =
        QStringLiteral("Możliwa automatyczna i manualna personalizacja tokenów.\r\n\r\n"
                       "Profile XML (charakterystyka)\r\n"
                       "Personalizacja graficzna: Tak\r\nCHIP: Tak\r\nMIFARE: Nie\r\n") +
        sep + QStringLiteral("Szata graficzna\r\nDrukowanie awersu: Tak\r\nDrukowanie rewersu: Nie\r\n\r\n") + sep +
        QStringLiteral("Układ kryptograficzny (CHIP)\r\nInterfejs: PKCS#11\r\n"
                       "Nazwa: Karta demonstracyjna\r\nOpis: Karta z układem PKCS#11\r\n"
                       "Biblioteka PKCS#11: /usr/lib/softhsm/libsofthsm2.so\r\n"
                       "Transportowy SO-PIN: ********\r\nTransportowy PIN: ********\r\n"
                       "Kody transportowe z modelu tokenu\r\n") +
        Line(34) + QStringLiteral("Ilość slotów: 1\r\nIlość mapowań uchwytów: 2\r\nH1 -> Slot0\r\n") + Line(34) +
        QStringLiteral("Kody PIN: jeden kod dla wszystkich slotów\r\n"
                       "Kody SO-PIN: nie zmieniaj bieżących kodów\r\n"
                       "\r\nKod generuje system Tarnel\r\nSkładnia kodu: ASCII numeryczny\r\nDługość kodu : 6\r\n"
                       "Kod zapisywany w centralnej bazie danych\r\nKod drukowany na lokalnej drukarce\r\n");
    EXPECT_EQ(Summary(1), xmlModel);

    // Unlike the XML model, this one has a configuration version line and lists its PIN rules slot
    // by slot: slot 0 gets a generated code, slot 1 a code chosen by the owner. The SO-PIN rule
    // shared by the slots follows after an empty line.
    const QString blockModel =
        QStringLiteral("Dozwolona TYLKO manualna personalizacja tokenów.\r\n\r\n"
                       "Profil binarny (konfiguracja)\r\nInterfejs: PKCS#11\r\n"
                       "Nazwa: Token USB\r\nOpis: Token administratora\r\n"
                       "Biblioteka PKCS#11: /usr/lib/softhsm/libsofthsm2.so\r\n"
                       "Transportowy SO-PIN: ********\r\nTransportowy PIN: ********\r\n") +
        Line(34) +
        QStringLiteral("Wersja konfiguracji: 1\r\nIlość slotów: 2\r\nIlość mapowań uchwytów: 2\r\n"
                       "H1 -> Slot0\r\nH2 -> Slot1\r\n"
                       "Kody PIN: indywidualny kod dla każdego slotu\r\n"
                       "Kody SO-PIN: jeden kod dla wszystkich slotów\r\n"
                       "\r\nKody PIN dla slotu 0: Kod generuje system Tarnel\r\nSkładnia kodu: ASCII numeryczny\r\n"
                       "Długość kodu : 6\r\nKod zapisywany w centralnej bazie danych\r\n"
                       "Kod drukowany na lokalnej drukarce\r\n"
                       "Kody PIN dla slotu 1: Kod nadaje właściciel\r\n"
                       "\r\nKod generuje system Tarnel\r\nSkładnia kodu: HEX binarny\r\nDługość kodu : 16\r\n"
                       "Kod zapisywany w centralnej bazie danych\r\nKod nie drukowany\r\n");
    EXPECT_EQ(Summary(2), blockModel);
    // Find takes no document, only the id. It relies on Summary(2) above having put the model into
    // the cache, so this line must stay after that call.
    const auto usb = Caches().tokenModel.Find(2);
    ASSERT_TRUE(usb);
    // The summary of this model has no line about the source of its transport codes, while that of
    // model 1 has one. The flag is therefore checked on the object itself.
    EXPECT_TRUE(usb->UsesStockCodes());
    EXPECT_EQ(QString::fromUtf16(usb->GetTransportSoPin()), QStringLiteral("11223344"));  // held, never shown
}

// Runs one summary per case and looks for fragments instead of comparing whole texts, so each case
// states only what its kind of model adds or leaves out.
TEST_F(DescriptionsTest, EveryKindOfModelIsDescribedWithoutItsTransportCodes)
{
    // Handles count from 0 here but from 1 in the text, while slots keep their number: index 0
    // with slot 1 is shown as H1 -> Slot1. The length of 65 given for slot 0 comes out as 4, and
    // code 0 for slot 1 reduces that slot to the single line saying that its code is not changed,
    // whatever its other attributes say.
    const std::string pkcs11 = "<tokenmodel type=\"pkcs11\" virtualReaders=\"1\"><slots count=\"2\"/>"
                               "<handles count=\"1\"><handle index=\"0\" slot=\"1\"/></handles>"
                               "<policy pin=\"1\" sopin=\"0\"/><pins>"
                               "<pin slot=\"0\" code=\"2\" type=\"2\" length=\"65\" save=\"0\" print=\"0\"/>"
                               "<pin slot=\"1\" code=\"0\" type=\"0\" length=\"4\" save=\"1\" print=\"1\"/>"
                               "</pins></tokenmodel>";
    // The fields build the reply, and the two lists are checked against the resulting text. A
    // fragment with several lines also fixes the order of those lines and that nothing stands
    // between them.
    const struct {
        const char* name;
        ModelFields fields;
        QStringList present;
        // These fragments prove that a section is left out altogether, not shown with empty
        // values: a model with chip 0 has neither the chip heading nor transport code lines.
        QStringList absent;
    } cases[] = {
        {"damaged XML with virtual readers",
         {.graphic = 0, .chip = 1, .mifare = 1, .stock = 1, .data = Xml(pkcs11)},
         {"Konfiguracja modelu tokenu jest uszkodzona!", "Możliwa automatyczna", "Interfejs: PKCS#11\r\nWirtualne czytniki\r\n",
          "Biblioteka PKCS#11: libmodul.so", "Kody transportowe z magazynu kart", "H1 -> Slot1",
          "Kody PIN dla slotu 0: Kod generuje system Tarnel\r\nSkładnia kodu: HEX string\r\nDługość kodu : 4\r\n"
          "Kod nie zapisywany w bazie danych\r\nKod nie drukowany\r\n",
          "Kody PIN dla slotu 1: Nie zmieniaj bieżącego kodu\r\n", "Moduł MIFARE"},
         {"Szata graficzna", "Ilość slotów: 3"}},
        {"XML CSP",
         {.data = Xml("<tokenmodel type=\"csp\"><pkcs11>libcsp.so</pkcs11><provider>Dostawca X</provider></tokenmodel>")},
         {"Interfejs: CSP\r\nNazwa: Model\r\nOpis: Opis modelu\r\nDostawca CSP: Dostawca X\r\n"
          "Transportowy SO-PIN: ********\r\nTransportowy PIN: ********\r\nKody transportowe z modelu tokenu\r\n"},
         {"Interfejs: PKCS#11", "Moduł MIFARE"}},
        {"XML without chip interface", {.data = Xml("<tokenmodel type=\"brak\"/>")},
         {"Nieokreślony interfejs układu"}, {"Interfejs:"}},
        {"XML, no chip", {.chip = 0, .data = Xml("<tokenmodel type=\"brak\"/>")},
         {"CHIP: Nie\r\n"}, {"Układ kryptograficzny", "Transportowy"}},
        {"binary CSP", {.data = Block({0x0002CDEF, 0, 0})},
         {"Dozwolona TYLKO manualna", "Profil binarny (konfiguracja)\r\nInterfejs: CSP\r\n",
          "Dostawca CSP: libmodul.so", "Wersja konfiguracji: 2\r\n"},
         {"Ilość slotów", "Kody transportowe"}},
        {"binary version 0", {.data = Block({0x0000FEDC, 2, 4, 5, 2, 0, 0, 0, 0})},
         {"Wersja konfiguracji: 0\r\nIlość slotów: 3 (domyślnie)\r\nIlość mapowań uchwytów: 2\r\nH1 -> Slot4\r\nH2 -> Slot5\r\n"
          "Kody PIN: jeden kod dla wszystkich slotów\r\nKody SO-PIN: nie zmieniaj bieżących kodów\r\n"},
         {"Kod generuje"}},
        {"no transport codes", {.soPin = "", .pin = "", .data = Block({0x0001CDEF, 0, 0})},
         {"Transportowy SO-PIN: brak\r\nTransportowy PIN: brak\r\n"}, {"********"}},
    };
    // Each case reads a new id, 1 to 7, so the cache cannot answer with the model of the case
    // before it.
    int id = 0;
    // The handler below is installed once and reads the fields through this pointer, which
    // therefore has to be set before each Summary call. It points into the cases array, which
    // outlives the loop.
    const ModelFields* current = nullptr;
    remote_gateway::On<brixfn::GetTokenModelByID>(*server->gw,
                                                  [&](const gateway::Call&, int32_t) { return ModelReply(*current); });
    for (const auto& c : cases) {
        current = &c.fields;
        const QString text = Summary(++id);
        for (const QString& p : c.present)
            EXPECT_TRUE(text.contains(p)) << c.name << ": " << p.toStdString() << "\n" << text.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << c.name << ": " << a.toStdString();
        // The transport codes never reach the text.
        for (const std::string& code : {c.fields.soPin, c.fields.pin}) {
            // An empty code must be skipped, because contains() is true for an empty string in any
            // text and the check would fail for the case without transport codes.
            if (!code.empty()) {
                EXPECT_FALSE(text.contains(Q(code))) << c.name;
            }
        }
    }
}

namespace {

// Packs the identifiers as four bytes each, without a count or separator, in the form the id list
// calls return. Ids({11, 12}) gives the eight bytes 00 00 00 0B 00 00 00 0C, and an empty list
// gives an empty string.
std::string Ids(std::initializer_list<uint32_t> ids)
{
    std::string out;
    // The inner loop shifts by 24, 16, 8 and 0 bits, so the most significant byte comes first. The
    // cast to char keeps just the lowest eight bits of each shifted value.
    for (uint32_t id : ids)
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<char>(id >> (8 * i)));
    return out;
}

// Policy entries: certificates 11 (handle 1, the default) and 12, object 21,
// number generator 41, layout 31; no certificate policies.
void AddEntries(gateway::Gateway& gw)
{
    using namespace remote_gateway;
    // The ids returned here must be ones the entry handler below can answer, since that handler
    // derives the handle and the label from the id it is asked for.
    On<brixfn::GetTokenPolicyCertID>(gw, [](const gateway::Call&, int32_t) {
        return Reply<brixfn::GetTokenPolicyCertID>{0, {Ids({11, 12})}};
    });
    On<brixfn::GetTokenPolicyCert>(gw, [](const gateway::Call&, int32_t id) {
        Reply<brixfn::GetTokenPolicyCert> r;
        std::get<1>(r.outputs) = 1;
        std::get<2>(r.outputs) = 3;
        // Turns the entry id into a handle id: 11 gives 1 and 12 gives 2, which the policy text
        // shows by their names, Podpis and Uwierzytelnienie.
        std::get<3>(r.outputs) = id - 10;
        // Entry 11 gets a key generation kind that has a name in the dictionary. Entry 12 gets 9,
        // which has none, so that the text for an unknown kind is covered as well.
        std::get<5>(r.outputs) = id == 11 ? 1 : 9;
        std::get<6>(r.outputs) = 1;
        // The value 5 is 1 + 4, the first and third usage bits. The usages between and after them,
        // nonRepudiation and dataEncipherment, must then read Nie.
        std::get<8>(r.outputs) = 5;  // digitalSignature and keyEncipherment
        std::get<10>(r.outputs) = "Etykieta " + std::to_string(id);
        // The placeholder is expected to reach the policy text unchanged, as a description shows
        // the pattern and not a value made from it.
        std::get<11>(r.outputs) = "$(hash)";
        std::get<12>(r.outputs) = 1;
        std::get<13>(r.outputs) = "kontener";
        return r;
    });
    On<brixfn::GetTokenPolicyObjID>(gw, [](const gateway::Call&, int32_t) {
        return Reply<brixfn::GetTokenPolicyObjID>{0, {Ids({21})}};
    });
    On<brixfn::GetTokenPolicyObject>(gw, [](const gateway::Call&, int32_t) {
        Reply<brixfn::GetTokenPolicyObject> r;
        std::get<1>(r.outputs) = 1;  // a certificate
        std::get<2>(r.outputs) = 1;
        // Handle 3 is shown as Szyfrowanie, a handle that neither certificate uses, so a mix-up
        // between the entries would be seen.
        std::get<3>(r.outputs) = 3;
        std::get<5>(r.outputs) = "$(ClientDisplayName)";
        return r;
    });
    On<brixfn::GetTokenPolicyNumberID>(gw, [](const gateway::Call&, int32_t) {
        return Reply<brixfn::GetTokenPolicyNumberID>{0, {Ids({41})}};
    });
    On<brixfn::GetTokenPolicyNumber>(gw, [](const gateway::Call&, int32_t) {
        Reply<brixfn::GetTokenPolicyNumber> r;
        std::get<1>(r.outputs) = 7;
        std::get<3>(r.outputs) = "$(Numer)";
        return r;
    });
    On<brixfn::GetTokenPolicyLayoutID>(gw, [](const gateway::Call&, int32_t) {
        return Reply<brixfn::GetTokenPolicyLayoutID>{0, {Ids({31})}};
    });
    On<brixfn::GetTokenPolicyLayout>(gw, [](const gateway::Call&, int32_t) {
        Reply<brixfn::GetTokenPolicyLayout> r;
        std::get<1>(r.outputs) = 1;
        // The layout has a front and no back, which the text turns into Awers: Tak and Rewers:
        // Nie.
        std::get<3>(r.outputs) = "<front/>";
        return r;
    });
    On<brixfn::TokenPolicyCertPolicyList>(gw, [](const gateway::Call&, int32_t) {
        return Reply<brixfn::TokenPolicyCertPolicyList>{};
    });
}

} // namespace

TEST_F(DescriptionsTest, APolicyIsDescribedWithItsCachedEntries)
{
    // The handlers have to be in place before the policy is read, or the entries would not be the
    // ones the expected text lists.
    AddEntries(*server->gw);
    const auto p = Caches().tokenPolicy.Get(*doc, 1);
    ASSERT_TRUE(p);
    // Text is already present because GetInfoText appends to its argument. The first expected
    // piece begins with this head and so proves that it is kept.
    QString text = QStringLiteral("head\r\n");
    EXPECT_TRUE(p->GetInfoText(text, doc->Dictionaries(), Caches()));
    const QString sep = QStringLiteral("\r\n") + Line(34);
    // The pieces must occur in this order, but other text may stand between them. That leaves room
    // for values not fixed here, such as the creation time that follows "Utworzony: ".
    const QStringList inOrder = {
        "head\r\nProfil personalizacji tokenu: Legitymacja pracownicza\r\nOpis: Karta z certyfikatem osobistym\r\n"
        "Przestrzeń: 1\r\nGUID: \r\nWzorzec unikalności: LEG-$(PESEL)\r\nUtworzony: ",
        "Zaakceptowany: brak\r\nWbudowany:  Nie \r\nUchwyt certyfikatu domyślnego: Podpis\r\n"
        "Ilość certyfikatów w profilu: 2\r\nIlość obiektów dodatkowych w profilu: 1\r\n"
        "Ilość autonumeratorów w profilu: 1\r\nIlość szat graficznych w profilu: 1\r\n" +
            sep + "Zezwolenia i blokady\r\n\r\n",
        "Karta pozwala na wielokrotną personalizację: Tak\r\n",
        "Zezwalaj na zdalne odblokowywanie karty przez użytkownika: Nie\r\n"
        "Zezwalaj na zdalne zablokowanie karty przez użytkownika: Nie\r\n",
        sep + "Wydruki\r\n\r\nEtykiety identyfikacyjnej 1 sztuka\r\nDokumentacja stowarzyszona nie drukowana\r\n"
              "Koperta z kodami zabezpieczającymi nie drukowana\r\n" +
            sep + "Certyfikaty\r\n",
        "\r\nCertyfikat 1 (domyślny)\r\nID: 11\r\nID Urzędu CA: 1\r\nID polityki wydawania certyfikatów: 3\r\n"
        "ID uchwytu: Podpis\r\n",
        "Generacja klucza: z zastosowaniem mechanizmu tokenu\r\nKlucz generowany na tokenie\r\n"
        "Do certyfikacji klucza publicznego wymagaj podpisania wniosku do CA z użyciem komplementarnego klucza "
        "prywatnego (Proof of Possesion): Tak\r\nParametry interfejsu PKCS#11\r\n"
        "\tIdentyfikator klucza i certyfikatu: $(hash)\r\n\tEtykieta klucza i certyfikatu: Etykieta 11\r\n"
        "\tdigitalSignature: Tak\r\n\tnonRepudiation: Nie\r\n\tkeyEncipherment: Tak\r\n\tdataEncipherment: Nie\r\n",
        "\tdecipherOnly: Nie\r\nParametry interfejsu CSP\r\n"
        "\tNazwa kontenera zawierającego klucz i certyfikat: kontener\r\n\tTyp kontenera: AT_SIGNATURE\r\n"
        "\r\nCertyfikat 2 \r\nID: 12\r\n",
        "ID uchwytu: Uwierzytelnienie\r\n",
        "Okres ważności certyfikatu: ",
        "\r\n\r\nDo certyfikacji",  // an unknown key generation kind: its empty name alone
        sep + "Obiekty\r\n\r\nObiekt 1 Certyfikat\r\nID: 21\r\nKlasyfikacja obiektu (ACL): Publiczny\r\n"
              "ID uchwytu: Szyfrowanie\r\nEtykieta obiektu: $(ClientDisplayName)\r\n" +
            sep + "Autonumeratory\r\n\r\nAutonumerator 1\r\nID: 41\r\nID numeru: 7\r\nTag: $(Numer)\r\n" + sep +
            "Szaty graficzne\r\n\r\nSzata 1 dla drukarki: Evolis Primacy\r\nID: 31\r\nAwers (CHIP): Tak\r\n"
            "Rewers: Nie\r\n",
    };
    // Marks the end of the last piece found. Each search starts there, so a line that occurs in
    // both certificate blocks cannot match twice at the same place.
    qsizetype at = 0;
    for (const QString& part : inOrder) {
        const qsizetype found = text.indexOf(part, at);
        // A missing piece gives -1. The test stops at once, because every later search would start
        // from a meaningless position, and the message prints the rest of the text from the last
        // match on.
        ASSERT_GE(found, 0) << part.toStdString() << "\n---\n" << text.mid(at).toStdString();
        at = found + part.size();
    }
    // The last piece must also be the end of the text, so nothing may follow the layouts.
    EXPECT_EQ(at, text.size());

    // With the certificate entries no longer cached: the count stays, the blocks go.
    Caches().tokenPolicyCert.Clear();
    QString later;
    // The policy object is still held by p and keeps its own count of 2, while the blocks are
    // taken from the cache that was just emptied.
    p->GetInfoText(later, doc->Dictionaries(), Caches());
    EXPECT_TRUE(later.contains(u"Ilość certyfikatów w profilu: 2\r\n"));
    // With no blocks left, the certificate heading is followed directly by the separator of the
    // next section. The heading itself stays because the count is not zero.
    EXPECT_TRUE(later.contains(sep + QStringLiteral("Certyfikaty\r\n") + sep + QStringLiteral("Obiekty")));
}

TEST_F(DescriptionsTest, APolicysFlagsAndCountsChooseTheirLines)
{
    using namespace remote_gateway;
    // This and the next three handlers answer with empty id lists, so the four entry counts are
    // zero and their sections must vanish together with their headings.
    On<brixfn::GetTokenPolicyCertID>(*server->gw, [](const gateway::Call&, int32_t) { return Reply<brixfn::GetTokenPolicyCertID>{}; });
    On<brixfn::GetTokenPolicyObjID>(*server->gw, [](const gateway::Call&, int32_t) { return Reply<brixfn::GetTokenPolicyObjID>{}; });
    On<brixfn::GetTokenPolicyNumberID>(*server->gw, [](const gateway::Call&, int32_t) { return Reply<brixfn::GetTokenPolicyNumberID>{}; });
    On<brixfn::GetTokenPolicyLayoutID>(*server->gw, [](const gateway::Call&, int32_t) { return Reply<brixfn::GetTokenPolicyLayoutID>{}; });
    On<brixfn::TokenPolicyCertPolicyList>(*server->gw, [](const gateway::Call&, int32_t) { return Reply<brixfn::TokenPolicyCertPolicyList>{}; });
    // The numbers go straight into the policy reply. The copy counts have three wordings: 0 reads
    // as not printed, 1 as "1 sztuka" and 3 as "w 3 kopiach". The single flag is shown inverted,
    // as 1 answers Nie to the question about repeated personalization.
    struct Case {
        int labels, docs, single, unblock, envelope, builtIn;
        int64_t accepted;
        int handle;
        QStringList present, absent;
    };
    // An accepted time of 0 reads as brak. The second case uses 86400, one day after the epoch,
    // and expects just the prefix 1970-01-0, so the day may shift with the time zone.
    const Case cases[] = {
        {0, 3, 1, 1, 1, 1, 0, 0,
         {"Zaakceptowany: brak\r\n", "Wbudowany:  Tak \r\n", "Uchwyt certyfikatu domyślnego: brak\r\n",
          "Etykieta identyfikacyjna nie drukowana\r\n", "Dokumentacja stowarzyszona w 3 kopiach\r\n",
          "wielokrotną personalizację: Nie\r\n",
          "użytkownika: Tak\r\n\tMaksymalna ilość odblokowań: 4\r\n\tMaksymalna ilość błędów: 6\r\n",
          "Koperta z kodami zabezpieczającymi drukowana\r\n"},
         {"Certyfikaty", "Obiekty", "Autonumeratory", "Szaty graficzne"}},
        {3, 1, 0, 0, 0, 0, 86400, 3,
         {"Etykiety identyfikacyjnej w 3 kopiach\r\n", "Dokumentacja stowarzyszona 1 sztuka\r\n",
          "wielokrotną personalizację: Tak\r\n", "Uchwyt certyfikatu domyślnego: Szyfrowanie\r\n",
          "Zaakceptowany: 1970-01-0"},
         {"Maksymalna ilość", "Zaakceptowany: brak"}},
    };
    const Case* current = nullptr;
    // The handler reads the case through current when it is called, so one installation serves
    // both cases.
    On<brixfn::GetTokenPolicyByID>(*server->gw, [&](const gateway::Call&, int32_t) {
        Reply<brixfn::GetTokenPolicyByID> r;
        std::get<4>(r.outputs) = current->accepted;
        std::get<5>(r.outputs) = "P";
        std::get<7>(r.outputs) = static_cast<uint8_t>(current->builtIn);
        std::get<10>(r.outputs) = current->handle;
        // Without entries the envelope line closes the text. It ends in "drukowana" for 1 and "nie
        // drukowana" for 0, and both satisfy the ending checked in the loop.
        std::get<14>(r.outputs) = current->envelope;
        std::get<16>(r.outputs) = current->labels;
        std::get<18>(r.outputs) = current->docs;
        std::get<20>(r.outputs) = static_cast<uint8_t>(current->single);
        std::get<23>(r.outputs) = static_cast<uint8_t>(current->unblock);
        // Both limits are sent in each case, but the text shows them only when unblocking is
        // allowed. The second case has unblock 0 and lists "Maksymalna ilość" among its absent
        // texts.
        std::get<26>(r.outputs) = 4;
        std::get<27>(r.outputs) = 6;
        return r;
    });
    int id = 100;
    for (const Case& c : cases) {
        // Set before Get, whose request makes the handler dereference the pointer. The ids 101 and
        // 102 keep the two cases apart in the cache.
        current = &c;
        const auto p = Caches().tokenPolicy.Get(*doc, ++id);
        ASSERT_TRUE(p);
        QString text;
        p->GetInfoText(text, doc->Dictionaries(), Caches());
        // No entries: the text ends after the printouts.
        EXPECT_TRUE(text.endsWith(u"drukowana\r\n")) << text.toStdString();
        for (const QString& s : c.present)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        for (const QString& s : c.absent)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
}

TEST_F(DescriptionsTest, AProfileListsItsAttributesAtTheRowCounter)
{
    const auto profile = Caches().clientProfile.Get(*doc, 1);
    ASSERT_TRUE(profile);
    QTreeWidget list;
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"Przestrzeń"}));
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"RA"}));
    // The counter is both input and output: it tells where the first attribute goes and is moved
    // past the last one. Four attributes starting at row 1 leave it at 5.
    int row = 1;
    EXPECT_TRUE(profile->FillListCtrl(&list, row));
    EXPECT_EQ(row, 5);
    // The attributes are inserted between the two existing rows, so Przestrzeń stays at 0 and RA
    // moves from 1 to 5.
    const QStringList labels = {"Przestrzeń", "Imię", "Nazwisko", "PESEL", "E-mail", "RA"};
    ASSERT_EQ(list.topLevelItemCount(), labels.size());
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(list.topLevelItem(i)->text(0), labels[i]);
    EXPECT_EQ(list.topLevelItem(3)->data(0, Qt::UserRole).toInt(), 3);  // PESEL's storage column
}

// The request dialog gives a token request the profile of its subscriber
// and shows the request's values like a subscriber's.
TEST_F(DescriptionsTest, ATokenRequestReadsItsValuesWithTheProfileItIsGiven)
{
    CUlvRequest request(*doc);
    request.Load(1);
    ASSERT_EQ(request.GetResult(), 0);
    EXPECT_EQ(request.GetProfile(), nullptr);  // the load sets none
    // Reloading without a profile succeeds but yields no values, so a caller cannot take the
    // result as proof that values are present.
    ASSERT_TRUE(request.Reload());
    EXPECT_FALSE(request.HasValues());
    // The profile id comes from the loaded request, so this has to follow Load.
    request.SetProfile(doc->GetSubscriberProfile(request.GetClientProfileId()));
    // The values are read by this second reload, now that the profile is set. The next check is
    // fatal because the lines after it dereference both values.
    ASSERT_TRUE(request.Reload());
    ASSERT_TRUE(request.GetValue(0) && request.GetValue(1));
    EXPECT_EQ(request.GetValue(0)->text.value_or(QString()), QStringLiteral("Zofia"));
    EXPECT_EQ(request.GetValue(1)->text.value_or(QString()), QStringLiteral("Wójcik"));
    // The subscriber has two values here, so index 2 is past the end and gives a null pointer.
    EXPECT_EQ(request.GetValue(2), nullptr);
    EXPECT_EQ(request.CountPictures(), 0);
    QTreeWidget list;
    FillValueList(request, &list);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // Joining the two columns checks the attribute's name and its value in one comparison.
    EXPECT_EQ(list.topLevelItem(1)->text(0) + list.topLevelItem(1)->text(1), QStringLiteral("NazwiskoWójcik"));
}

TEST_F(DescriptionsTest, TheSessionsPlaceholdersNameTheProgram)
{
    CSmartTag tags;
    // Set before SetSmartTags runs, so that the test can tell whether the session overwrites a tag
    // it finds.
    tags.SetTag(QStringLiteral("$(RaName)"), QStringLiteral("kept"));
    doc->SetSmartTags(tags);
    QMap<QString, QString> set;
    tags.ForEach([&](const QString& name, const QString& value) { set[name] = value; });
    EXPECT_EQ(set.value("$(RaName)"), QStringLiteral("kept"));  // a tag already set keeps its value
    EXPECT_FALSE(set.value("$(VOperID)").isEmpty());
    const QString program = set.value("$(ProgInfo)");
    ASSERT_TRUE(program.startsWith(u"Tarnel [") && program.endsWith(u"]")) << program.toStdString();
    // The prefix "Tarnel [" has 8 characters and the closing bracket makes 9, so this cuts out
    // what is between the brackets: "Tarnel [1.2]" has 12 characters, and mid(8, 3) gives "1.2".
    const QString version = program.mid(8, program.size() - 9);
    EXPECT_FALSE(version.isEmpty());
    EXPECT_FALSE(version.contains(u' ') || version.contains(u','));
}
