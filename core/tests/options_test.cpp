#include "TestSupport.h"

#include "core/Archive.h"
#include "core/Registry.h"
#include "core/RovOption.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const CRovOption::LoadContext kContext{QStringLiteral("/opt/tarnel/Templates"), QStringLiteral("/home/u/Temp"),
                                       QStringLiteral("/home/u/Reports"), 0x0415, 1505};

class OptionsKey : public CRegistry {
public:
    explicit OptionsKey(win::RegRoot root)
    {
        SetRoot(root);
        SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
    }
};

// The start-up load: machine values, then user values.
CRovOption LoadBoth()
{
    CRovOption o;
    o.Load(true, kContext);
    o.Load(false, kContext);
    return o;
}

// Archive bytes written by hand.
class Hand {
public:
    Hand& B(int v, int n = 1)
    {
        while (n--)
            d.append(static_cast<char>(v));
        return *this;
    }
    Hand& W(uint16_t v)
    {
        d.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
        return *this;
    }
    Hand& I(uint32_t v, int n = 1)
    {
        while (n--)
            W(v & 0xFFFF).W(v >> 16);
        return *this;
    }
    // A short string: 0xFF, 0xFFFE, length byte, UTF-16LE.
    Hand& S(const QString& s, int n = 1)
    {
        while (n--) {
            B(0xFF).W(0xFFFE).B(static_cast<int>(s.size()));
            for (QChar c : s)
                W(c.unicode());
        }
        return *this;
    }
    QByteArray d;
};

// The options of Hand() below.
CRovOption HandOptions()
{
    CRovOption o;
    o.SetViewerPath(QStringLiteral("/usr/bin/sevrin"));
    o.SetTemplatesPin(QStringLiteral("żółw"));
    o.SetCardPrinterIndex(3);
    o.SetShowPinPuk(true);
    o.SetInfoFailedColor(0x0000FF);
    o.SetLangId(0x0415);
    o.SetAppLook(1505);
    o.SetLaminatorAddress(QStringLiteral("A"));
    o.SetRibbonCtxView(true);  // not archived
    o.SetCertificates({QStringLiteral("n")}, {QStringLiteral("p")});
    const uint32_t ids[] = {7};
    TempRegistry temp;
    o.GetStatusLines().Reload(true, ids);
    CStatusLineParam e(7);
    e.SetBold(true);
    e.SetColor(0x0000C0);
    o.GetStatusLines().Update(e);
    return o;
}

// The archive of HandOptions, field by field.
QByteArray HandArchive()
{
    Hand h;
    h.S(QStringLiteral("/usr/bin/sevrin"));       // sevrin
    h.I(3).I(1);                                  // AppWindow, ChildWindow
    h.B(1).B(0).B(1).B(1).B(1).B(1).B(1);         // ConnectAtStartup .. ShowListCheckBox
    h.I(0, 4);                                    // UserCache, PersCache, UserCacheValue, PersCacheValue
    h.S("", 3).S(QStringLiteral("żółw")).S("", 2);  // Templates Doc Label Card Pin Pass Xml
    h.S("", 10);                                  // ManualPcSc
    h.S("", 10);                                  // AutoPcSc
    h.B(1);                                       // FargoPrintOnlyOptimize
    h.I(0);                                       // PcscParam Timeout
    h.S("", 16);                                  // Doc, Label, Pin and Pass printers
    h.S("", 3).I(3);                              // CardPrinter Name Dll Type, Index
    h.B(1).B(1).B(0, 8);                          // Personalization flags
    h.I(0).S("");                                 // SaveDefLastDir, SaveDefDir
    h.S("").I(0).S("");                           // TmpDirPreview, TmpDirDelWait, TmpDirTimeout
    h.B(1).S("").B(1).S("").B(1).S("");           // Def/Path Cert, Crl, Rtf
    h.I(1000).I(10).I(100).I(10);                 // Batch limits
    h.I(0).S("").S("").I(0);                      // BatchConversion, Reports, RepFormat, ManualRep
    h.I(180).I(20).I(20);                         // FirstPrnCheck, NextPrnCheck, MaxPrnCheck
    h.B(0, 3);                                    // CardLamination, CardLamAwers, CardLamRewers
    h.B(1).B(1).B(0).B(1);                        // CardPrintNew, CardPrint, CardPrintAwers, CardPrintRewers
    h.I(0).I(0);                                  // CardRibbonAwers, CardRibbonRewers
    h.B(0, 4);                                    // CardPreview, EvolisGotoReader, EvolisStartSeq, CardPrintLaser
    h.B(0).I(0).I(4).B(0);                        // AutoGenerClientPin, ClientPinType, ClientPinLength, AutoFill
    h.I(0);                                       // P12KeyGenType
    h.B(1);                                       // ShowPinPuk
    h.B(1).I(200).B(0);                           // ListLengthDef, ListLength, RowColor
    h.I(0xFFFFFF).I(0xFFFFFF).B(0);               // RowColorEven, RowColorOdd, EnableStatuses
    h.I(0).I(0x00C000).I(0x0000FF).I(0xC00000);   // Info colours
    h.I(1).S(QStringLiteral("30"));               // LoginCertNotificationTimeout, LoginCertNotification
    h.W(0x0415).I(1505);                          // LangId, AppLook
    h.B(0, 3).S("", 8).S(QStringLiteral("A"));    // Matica
    h.I(1).S(QStringLiteral("n"));                // certificate names
    h.I(1).S(QStringLiteral("p"));                // certificate paths
    h.I(1).I(7).B(1).B(0).I(0x0000C0);            // status list
    return h.d;
}

} // namespace

TEST(RovOption, DefaultsAfterConstruction)
{
    CRovOption o;
    EXPECT_EQ(o.GetAppWindow(), 3);
    EXPECT_EQ(o.GetClientPinLength(), 4);
    EXPECT_EQ(o.GetLoginCertNotification(), QStringLiteral("30"));
    EXPECT_TRUE(o.GetTmpDirPreview().isEmpty());
    EXPECT_EQ(o.GetInfoFailedColor() & 0xFF, 0xC0u);  // red in the low byte
    EXPECT_EQ(o.GetBatchMaxCommand(), 1000);
    EXPECT_EQ(o.GetFirstPrnCheck(), 180);
    EXPECT_TRUE(o.GetStatusLines().Snapshot()->empty());
}

TEST(RovOption, LoadFromAnEmptyRegistryGivesTheFallbacks)
{
    TempRegistry temp;
    CRovOption o = LoadBoth();
    CRovOption want;
    want.SetDocTemplateDir(QStringLiteral("/opt/tarnel/Templates/Doc"));
    want.SetLabelTemplateDir(QStringLiteral("/opt/tarnel/Templates/Label"));
    want.SetCardTemplateDir(QStringLiteral("/opt/tarnel/Templates/Card"));
    want.SetTemplatesPin(QStringLiteral("/opt/tarnel/Templates/Pin"));
    want.SetPassTemplateDir(QStringLiteral("/opt/tarnel/Templates/Pass"));
    want.SetXmlTemplateDir(QStringLiteral("/opt/tarnel/Templates/Xml"));
    for (auto set : {&CRovOption::SetDocOutputDir, &CRovOption::SetLabelOutputDir, &CRovOption::SetPinPrinterTmpDir,
                     &CRovOption::SetPassPrinterTmpDir, &CRovOption::SetSaveDefDir, &CRovOption::SetTmpDirPreview})
        (want.*set)(QStringLiteral("/home/u/Temp"));
    want.SetBatchReports(QStringLiteral("/home/u/Reports"));
    want.SetClientPinLength(8);
    want.SetLangId(0x0415);
    want.SetAppLook(1505);
    EXPECT_TRUE(o == want);
}

TEST(RovOption, MachineAndUserValues)
{
    using Setup = std::function<void(OptionsKey& machine, OptionsKey& user)>;
    using Check = std::function<void(const CRovOption&)>;
    struct Case {
        const char* what;
        Setup setup;
        Check check;
    } cases[] = {
        {"a machine number survives a user root without it",
         [](OptionsKey& m, OptionsKey&) { m.WriteDword({}, u"AppWindow", 1); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetAppWindow(), 1); }},
        {"a user number wins",
         [](OptionsKey& m, OptionsKey& u) {
             m.WriteDword({}, u"AppWindow", 1);
             u.WriteDword({}, u"APPWINDOW", 2);
         },
         [](const CRovOption& o) { EXPECT_EQ(o.GetAppWindow(), 2); }},
        {"a machine text does not survive a user root without it",
         [](OptionsKey& m, OptionsKey&) { m.WriteString(u"DocPrinter", u"Name", QStringLiteral("HP")); },
         [](const CRovOption& o) { EXPECT_TRUE(o.GetDocPrinterName().isEmpty()); }},
        {"a user text wins, cut to 255 characters",
         [](OptionsKey&, OptionsKey& u) { u.WriteString(u"docprinter", u"NAME", QString(300, u'x')); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetDocPrinterName(), QString(255, u'x')); }},
        {"a missing folder falls back",
         [](OptionsKey& m, OptionsKey&) { m.WriteString(u"DocPrinter", u"TmpDir", QStringLiteral("/m")); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetDocOutputDir(), QStringLiteral("/home/u/Temp")); }},
        {"the notification text keeps the machine's",
         [](OptionsKey& m, OptionsKey&) { m.WriteString(u"Notification", u"LoginCertNotification", QStringLiteral("45")); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetLoginCertNotification(), QStringLiteral("45")); }},
        {"a flag stored as 2 is off",
         [](OptionsKey&, OptionsKey& u) { u.WriteDword({}, u"ConnectAtStartup", 2); },
         [](const CRovOption& o) { EXPECT_FALSE(o.GetConnectAtStartup()); }},
        {"a number stored as text keeps its value",
         [](OptionsKey& m, OptionsKey& u) {
             m.WriteDword(u"Lists", u"ListLength", 50);
             u.WriteString(u"Lists", u"ListLength", QStringLiteral("70"));
         },
         [](const CRovOption& o) { EXPECT_EQ(o.GetListLength(), 50); }},
        {"a short PIN length is raised to 8",
         [](OptionsKey&, OptionsKey& u) { u.WriteDword(u"Subscriber", u"ClientPinLength", 5); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetClientPinLength(), 8); }},
        {"a longer PIN length stays",
         [](OptionsKey&, OptionsKey& u) { u.WriteDword(u"Subscriber", u"ClientPinLength", 12); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetClientPinLength(), 12); }},
        {"the language keeps the low 16 bits",
         [](OptionsKey&, OptionsKey& u) { u.WriteDword({}, u"LangId", 0x10409); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetLangId(), 0x0409); }},
        {"colours are numbers",
         [](OptionsKey& m, OptionsKey&) { m.WriteDword(u"Lists", u"InfoRunColor", 0x123456); },
         [](const CRovOption& o) { EXPECT_EQ(o.GetInfoRunColor(), 0x123456u); }},
        {"Matica values come from their own subkey",
         [](OptionsKey&, OptionsKey& u) {
             u.WriteDword(u"AutoPcSc\\Matica", u"MaticaLaser", 1);
             u.WriteString(u"AutoPcSc\\Matica", u"LaserPort", QStringLiteral("COM3"));
         },
         [](const CRovOption& o) {
             EXPECT_TRUE(o.GetMaticaLaser());
             EXPECT_EQ(o.GetLaserPort(), QStringLiteral("COM3"));
         }},
        {"PINs in the clear only from the machine root",
         [](OptionsKey&, OptionsKey& u) { u.WriteDword(u"Ukryte", u"ShowPinPuk", 1); },
         [](const CRovOption& o) { EXPECT_FALSE(o.GetShowPinPuk()); }},
        {"PINs in the clear from the machine root, whatever the user root says",
         [](OptionsKey& m, OptionsKey& u) {
             m.WriteDword(u"Ukryte", u"ShowPinPuk", 1);
             u.WriteDword(u"Ukryte", u"ShowPinPuk", 0);
         },
         [](const CRovOption& o) { EXPECT_TRUE(o.GetShowPinPuk()); }},
        {"the viewer from the user root",
         [](OptionsKey& m, OptionsKey& u) {
             m.WriteString({}, u"sevrin", QStringLiteral("/machine/sevrin"));
             u.WriteString({}, u"sevrin", QStringLiteral("/user/sevrin"));
         },
         [](const CRovOption& o) { EXPECT_EQ(o.GetViewerPath(), QStringLiteral("/user/sevrin")); }},
        {"the viewer from the machine's application paths",
         [](OptionsKey& m, OptionsKey&) {
             m.WriteString({}, u"sevrin", QStringLiteral("/machine/sevrin"));
             m.SetBasePath(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"));
             m.WriteString({}, u"sevrin.exe", QStringLiteral("/opt/sevrin"));
         },
         [](const CRovOption& o) { EXPECT_EQ(o.GetViewerPath(), QStringLiteral("/opt/sevrin")); }},
        {"certificate pairs up to the first incomplete one, machine's first",
         [](OptionsKey& m, OptionsKey& u) {
             m.WriteString(u"Certificates", u"Name0", QStringLiteral("m0"));
             m.WriteString(u"Certificates", u"Path0", QStringLiteral("/m0"));
             u.WriteString(u"Certificates", u"Name0", QStringLiteral("u0"));
             u.WriteString(u"Certificates", u"Path0", QStringLiteral("/u0"));
             u.WriteString(u"Certificates", u"Name1", QStringLiteral("u1"));
             u.WriteString(u"Certificates", u"Name2", QStringLiteral("u2"));
             u.WriteString(u"Certificates", u"Path2", QStringLiteral("/u2"));
         },
         [](const CRovOption& o) {
             EXPECT_EQ(o.GetCertificateNames(), (QStringList{QStringLiteral("m0"), QStringLiteral("u0")}));
             EXPECT_EQ(o.GetCertificatePaths(), (QStringList{QStringLiteral("/m0"), QStringLiteral("/u0")}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry temp;
        OptionsKey machine(win::HKEY_LOCAL_MACHINE), user(win::HKEY_CURRENT_USER);
        c.setup(machine, user);
        c.check(LoadBoth());
    }
}

TEST(RovOption, ArchiveMatchesTheFieldOrderByteForByte)
{
    const QByteArray hand = HandArchive();
    CArchive out;
    ASSERT_TRUE(HandOptions().Exchange(out));
    EXPECT_EQ(out.GetBytes().toHex(), hand.toHex());

    // Read back into a fresh object and stored again: the same bytes, the
    // same values, except that an archive never switches PINs in the clear on.
    CRovOption read;
    CArchive in(hand);
    ASSERT_TRUE(read.Exchange(in));
    CRovOption want = HandOptions();
    want.SetShowPinPuk(false);
    want.SetRibbonCtxView(false);
    EXPECT_TRUE(read == want);
    read.SetShowPinPuk(true);
    CArchive again;
    read.Exchange(again);
    EXPECT_EQ(again.GetBytes(), hand);
}

TEST(RovOption, ArchiveStringLengths)
{
    struct Case {
        int length;
        QByteArray head;
    } cases[] = {
        {254, QByteArray::fromHex("fffeff" "fe")},
        {255, QByteArray::fromHex("fffeff" "ff" "ff00")},
        {0xFFFD, QByteArray::fromHex("fffeff" "ff" "fdff")},
        {0xFFFE, QByteArray::fromHex("fffeff" "ff" "ffff" "feff0000")},
    };
    for (const Case& c : cases) {
        const QString text(c.length, u'ą');
        CArchive out;
        out.WriteString(text);
        EXPECT_EQ(out.GetBytes().left(c.head.size()).toHex(), c.head.toHex()) << c.length;
        EXPECT_EQ(out.GetBytes().size(), c.head.size() + 2 * c.length);
        CArchive in(out.GetBytes());
        EXPECT_EQ(in.ReadString(), text);
    }
    // The 8-bit form that older archives hold: length byte and Windows-1250 bytes.
    CArchive narrow(QByteArray("\x04\xBF\xF3\xB3w", 5));
    EXPECT_EQ(narrow.ReadString(), QStringLiteral("żółw"));
}

TEST(RovOption, ForeignArchivesAreRefusedAndChangeNothing)
{
    const QByteArray hand = HandArchive();
    // ConnectAtStartup follows the viewer path (4 + 2 * 15 bytes) and two numbers.
    const int connectAtStartup = 34 + 8;
    QByteArray badFlag = hand;
    badFlag[connectAtStartup] = 2;
    // One name and no path: the paths (count and "p") and the status list replaced.
    QByteArray unpaired = hand.left(hand.size() - 10 - 14) + Hand().I(0).I(1).I(7).B(1).B(0).I(0xC0).d;
    // Another build: one more number after the window states.
    QByteArray added = hand.left(connectAtStartup) + Hand().I(5).d + hand.mid(connectAtStartup);
    using Cause = std::optional<CArchiveException::Cause>;
    struct Case {
        const char* what;
        QByteArray bytes;
        Cause cause;
        QString message;
    } cases[] = {
        {"empty", QByteArray(), CArchiveException::endOfFile, QStringLiteral("Plik opcji jest niekompletny. Opcje nie zostały zmienione.")},
        {"cut in a string", hand.left(10), CArchiveException::endOfFile, {}},
        {"cut before the status list", hand.left(hand.size() - 14), CArchiveException::endOfFile, {}},
        {"one byte short", hand.left(hand.size() - 1), CArchiveException::endOfFile, {}},
        {"trailing bytes", hand + QByteArray(4, '\0'), CArchiveException::badSchema,
         QStringLiteral("Plik opcji pochodzi z innej wersji programu. Opcje nie zostały zmienione.")},
        {"a flag that is not 0 or 1", badFlag, CArchiveException::badSchema, {}},
        {"names without paths", unpaired, CArchiveException::badSchema, {}},
        {"a field missing", hand.left(34) + hand.mid(38), std::nullopt, {}},
        {"a field added", added, std::nullopt, {}},
    };
    ASSERT_EQ(hand[connectAtStartup], 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRovOption o;
        o.SetDocPrinterName(QStringLiteral("keep"));
        const CRovOption before = o;
        CArchive in(c.bytes);
        try {
            o.Exchange(in);
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            if (c.cause) {
                EXPECT_EQ(e.GetCause(), *c.cause);
            }
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.GetErrorMessage(), c.message);
            }
        }
        EXPECT_TRUE(o == before);
    }
}
