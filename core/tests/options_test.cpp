/*
 * Checks how the program options move between the object, the registry and a binary archive that
 * holds values in a fixed order without names. A load reads the machine root first and the user
 * root second, and the tests write values through OptionsKey to see which root wins. Two archives
 * are built beside the code under test: one written field by field, and one generated from a table
 * of rows that also fills the registry, so a wrong name or order shows up as wrong bytes. Tests
 * that use the registry hold a TempRegistry while they load or save.
 */
#include "TestSupport.h"

#include "core/Archive.h"
#include "core/Format.h"
#include "core/Registry.h"
#include "core/RovOption.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Source of the fallbacks that a load uses for missing values: the Templates folder gets Doc,
// Label and so on appended, and the last two numbers become the language and the look.
const CRovOption::LoadContext kContext{QStringLiteral("/opt/tarnel/Templates"), QStringLiteral("/home/u/Temp"),
                                       QStringLiteral("/home/u/Reports"), 0x0415, 1505};

// Opens the options' own path below the chosen root, so the tests name just subkey and value. The
// base path can be changed afterwards, as the App Paths case does.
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
    // The order matters. The second load can replace a text even where the user root lacks it,
    // while numbers missing there keep the machine's value.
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
        // Low byte first: 0x0415 becomes 15 04.
        d.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
        return *this;
    }
    Hand& I(uint32_t v, int n = 1)
    {
        // Low half first, so 0x00C000 becomes 00 C0 00 00.
        while (n--)
            W(v & 0xFFFF).W(v >> 16);
        return *this;
    }
    // A short string: 0xFF, 0xFFFE, length byte, UTF-16LE.
    Hand& S(const QString& s, int n = 1)
    {
        while (n--) {
            // The length byte counts UTF-16 units and this form ends at 254; 255 there announces a
            // longer length field. A string takes 4 + 2 * length bytes, an empty one 4.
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
    // Whatever is set here must appear in HandArchive at its field's place, apart from the value
    // marked as not archived; the rest stays at the constructor's defaults.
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
    // Reload reads the registry, so an empty temporary one is in place before the call.
    TempRegistry temp;
    // Sets up the list with identifier 7, whose line Update then changes.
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
    // Takes 4 + 2 * 15 = 34 bytes, an offset at which the tests of refused archives cut.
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
    // The length is the constructor's 4: no registry load has run here that would raise it to 8.
    h.B(0).I(0).I(4).B(0);                        // AutoGenerClientPin, ClientPinType, ClientPinLength, AutoFill
    h.I(0);                                       // P12KeyGenType
    h.B(1);                                       // ShowPinPuk
    h.B(1).I(200).B(0);                           // ListLengthDef, ListLength, RowColor
    h.I(0xFFFFFF).I(0xFFFFFF).B(0);               // RowColorEven, RowColorOdd, EnableStatuses
    h.I(0).I(0x00C000).I(0x0000FF).I(0xC00000);   // Info colours
    h.I(1).S(QStringLiteral("30"));               // LoginCertNotificationTimeout, LoginCertNotification
    h.W(0x0415).I(1505);                          // LangId, AppLook
    h.B(0, 3).S("", 8).S(QStringLiteral("A"));    // Matica
    // A list begins with its count. The names and the paths take 4 + 4 + 2 = 10 bytes each.
    h.I(1).S(QStringLiteral("n"));                // certificate names
    h.I(1).S(QStringLiteral("p"));                // certificate paths
    // Count, identifier, two flags and colour: 4 + 4 + 1 + 1 + 4 = 14 bytes. With the two lists
    // before it this makes the last 34 bytes, and other tests cut the archive at these distances
    // from its end.
    h.I(1).I(7).B(1).B(0).I(0x0000C0);            // status list
    return h.d;
}

// Every archived option in archive order, as the options table lists
// them: subkey, value name, kind and, for a flag, its value that is not
// the default.
enum class Kind { Text, Flag, Int32, Word, Dword };
struct OptionRow {
    const char16_t* subkey;
    const char16_t* name;
    Kind kind;
    int flag = 0;
};
// A new option belongs at its archive position, not beside its subkey: DistinctArchive writes the
// rows in this order, which is why CardPrinter and Personalization appear in several runs. A flag
// must name the value that is not its default, because a test deletes the registry value and
// expects the bytes to change.
const OptionRow kOptionRows[] = {
    {u"", u"sevrin", Kind::Text},
    {u"", u"AppWindow", Kind::Int32},
    {u"", u"ChildWindow", Kind::Int32},
    {u"", u"ConnectAtStartup", Kind::Flag, 0},
    {u"", u"MultiSession", Kind::Flag, 1},
    {u"", u"ShowToolTips", Kind::Flag, 0},
    {u"", u"UpdateAfterAdd", Kind::Flag, 0},
    {u"", u"UpdateAfterSortOrder", Kind::Flag, 0},
    {u"", u"ShowListGrid", Kind::Flag, 0},
    {u"", u"ShowListCheckBox", Kind::Flag, 0},
    {u"", u"UserCache", Kind::Int32},
    {u"", u"PersCache", Kind::Int32},
    {u"", u"UserCacheValue", Kind::Int32},
    {u"", u"PersCacheValue", Kind::Int32},
    {u"Templates", u"Doc", Kind::Text},
    {u"Templates", u"Label", Kind::Text},
    {u"Templates", u"Card", Kind::Text},
    {u"Templates", u"Pin", Kind::Text},
    {u"Templates", u"Pass", Kind::Text},
    {u"Templates", u"Xml", Kind::Text},
    {u"ManualPcSc", u"Reader", Kind::Text},
    {u"ManualPcSc", u"Vendor", Kind::Text},
    {u"ManualPcSc", u"Type", Kind::Text},
    {u"ManualPcSc", u"Serial", Kind::Text},
    {u"ManualPcSc", u"DeviceName", Kind::Text},
    {u"ManualPcSc", u"MifareReader", Kind::Text},
    {u"ManualPcSc", u"MifareVendor", Kind::Text},
    {u"ManualPcSc", u"MifareType", Kind::Text},
    {u"ManualPcSc", u"MifareSerial", Kind::Text},
    {u"ManualPcSc", u"MifareDeviceName", Kind::Text},
    {u"AutoPcSc", u"Reader", Kind::Text},
    {u"AutoPcSc", u"Vendor", Kind::Text},
    {u"AutoPcSc", u"Type", Kind::Text},
    {u"AutoPcSc", u"Serial", Kind::Text},
    {u"AutoPcSc", u"DeviceName", Kind::Text},
    {u"AutoPcSc", u"MifareReader", Kind::Text},
    {u"AutoPcSc", u"MifareVendor", Kind::Text},
    {u"AutoPcSc", u"MifareType", Kind::Text},
    {u"AutoPcSc", u"MifareSerial", Kind::Text},
    {u"AutoPcSc", u"MifareDeviceName", Kind::Text},
    {u"AutoPcSc", u"FargoPrintOnlyOptimize", Kind::Flag, 0},
    {u"PcscParam", u"Timeout", Kind::Int32},
    {u"DocPrinter", u"Name", Kind::Text},
    {u"DocPrinter", u"TmpDir", Kind::Text},
    {u"DocPrinter", u"FileName", Kind::Text},
    {u"DocPrinter", u"PrintProg", Kind::Text},
    {u"LabelPrinter", u"Name", Kind::Text},
    {u"LabelPrinter", u"TmpDir", Kind::Text},
    {u"LabelPrinter", u"FileName", Kind::Text},
    {u"LabelPrinter", u"PrintProg", Kind::Text},
    {u"PinPrinter", u"Name", Kind::Text},
    {u"PinPrinter", u"TmpDir", Kind::Text},
    {u"PinPrinter", u"FileName", Kind::Text},
    {u"PinPrinter", u"PrintProg", Kind::Text},
    {u"PassPrinter", u"Name", Kind::Text},
    {u"PassPrinter", u"TmpDir", Kind::Text},
    {u"PassPrinter", u"FileName", Kind::Text},
    {u"PassPrinter", u"PrintProg", Kind::Text},
    {u"CardPrinter", u"Name", Kind::Text},
    {u"CardPrinter", u"Dll", Kind::Text},
    {u"CardPrinter", u"Type", Kind::Text},
    {u"CardPrinter", u"Index", Kind::Int32},
    {u"Personalization", u"MsgAutoFill", Kind::Flag, 0},
    {u"Personalization", u"DoAutoFill", Kind::Flag, 0},
    {u"Personalization", u"IgnoreUnlockPin", Kind::Flag, 1},
    {u"Personalization", u"DoLoginOnly", Kind::Flag, 1},
    {u"Personalization", u"ChangeAllPolicyDate", Kind::Flag, 1},
    {u"Personalization", u"IgnoreKeyLabelError", Kind::Flag, 1},
    {u"Personalization", u"RepeatKeyLabelOper", Kind::Flag, 1},
    {u"Personalization", u"IgnoreCertLabelError", Kind::Flag, 1},
    {u"Personalization", u"RepeatCertLabelOper", Kind::Flag, 1},
    {u"Personalization", u"ShowAdvancedPersOpt", Kind::Flag, 1},
    {u"Personalization", u"SaveDefLastDir", Kind::Int32},
    {u"Personalization", u"SaveDefDir", Kind::Text},
    {u"Preview", u"TmpDirPreview", Kind::Text},
    {u"Preview", u"TmpDirDelWait", Kind::Int32},
    {u"Preview", u"TmpDirTimeout", Kind::Text},
    {u"Preview", u"DefCertPreview", Kind::Flag, 0},
    {u"Preview", u"PathCertPreview", Kind::Text},
    {u"Preview", u"DefCrlPreview", Kind::Flag, 0},
    {u"Preview", u"PathCrlPreview", Kind::Text},
    {u"Preview", u"DefRtfPreview", Kind::Flag, 0},
    {u"Preview", u"PathRtfPreview", Kind::Text},
    {u"Batch", u"BatchMaxCommand", Kind::Int32},
    {u"Batch", u"BatchSaveCommand", Kind::Int32},
    {u"Batch", u"BatchMaxErrors", Kind::Int32},
    {u"Batch", u"BatchSaveErrors", Kind::Int32},
    {u"Batch", u"BatchConversion", Kind::Int32},
    {u"Batch", u"Reports", Kind::Text},
    {u"Batch", u"RepFormat", Kind::Text},
    {u"Batch", u"ManualRep", Kind::Int32},
    {u"Batch", u"FirstPrnCheck", Kind::Int32},
    {u"Batch", u"NextPrnCheck", Kind::Int32},
    {u"Batch", u"MaxPrnCheck", Kind::Int32},
    {u"CardPrinter", u"CardLamination", Kind::Flag, 1},
    {u"CardPrinter", u"CardLamAwers", Kind::Flag, 1},
    {u"CardPrinter", u"CardLamRewers", Kind::Flag, 1},
    {u"CardPrinter", u"CardPrintNew", Kind::Flag, 0},
    {u"CardPrinter", u"CardPrint", Kind::Flag, 0},
    {u"CardPrinter", u"CardPrintAwers", Kind::Flag, 1},
    {u"CardPrinter", u"CardPrintRewers", Kind::Flag, 0},
    {u"CardPrinter", u"CardRibbonAwers", Kind::Int32},
    {u"CardPrinter", u"CardRibbonRewers", Kind::Int32},
    {u"CardPrinter", u"CardPreview", Kind::Flag, 1},
    {u"CardPrinter", u"EvolisGotoReader", Kind::Flag, 1},
    {u"CardPrinter", u"EvolisStartSeq", Kind::Flag, 1},
    {u"CardPrinter", u"CardPrintLaser", Kind::Flag, 1},
    {u"Subscriber", u"AutoGenerClientPin", Kind::Flag, 1},
    {u"Subscriber", u"ClientPinType", Kind::Int32},
    {u"Subscriber", u"ClientPinLength", Kind::Int32},
    {u"Subscriber", u"AutoFill", Kind::Flag, 1},
    {u"Personalization", u"P12KeyGenType", Kind::Int32},
    {u"Ukryte", u"ShowPinPuk", Kind::Flag, 1},
    {u"Lists", u"ListLengthDef", Kind::Flag, 0},
    {u"Lists", u"ListLength", Kind::Int32},
    {u"Lists", u"RowColor", Kind::Flag, 1},
    {u"Lists", u"RowColorEven", Kind::Dword},
    {u"Lists", u"RowColorOdd", Kind::Dword},
    {u"Lists", u"EnableStatuses", Kind::Flag, 1},
    {u"Lists", u"InfoStatusColor", Kind::Dword},
    {u"Lists", u"InfoOkColor", Kind::Dword},
    {u"Lists", u"InfoFailedColor", Kind::Dword},
    {u"Lists", u"InfoRunColor", Kind::Dword},
    {u"Notification", u"LoginCertNotificationTimeout", Kind::Int32},
    {u"Notification", u"LoginCertNotification", Kind::Text},
    {u"", u"LangId", Kind::Word},
    {u"", u"AppLook", Kind::Dword},
    {u"AutoPcSc\\Matica", u"MaticaRetransfer", Kind::Flag, 1},
    {u"AutoPcSc\\Matica", u"MaticaLaser", Kind::Flag, 1},
    {u"AutoPcSc\\Matica", u"MaticaLaminator", Kind::Flag, 1},
    {u"AutoPcSc\\Matica", u"RetransferHardware", Kind::Text},
    {u"AutoPcSc\\Matica", u"RetransferPort", Kind::Text},
    {u"AutoPcSc\\Matica", u"RetransferAddress", Kind::Text},
    {u"AutoPcSc\\Matica", u"LaserHardware", Kind::Text},
    {u"AutoPcSc\\Matica", u"LaserPort", Kind::Text},
    {u"AutoPcSc\\Matica", u"LaserAddress", Kind::Text},
    {u"AutoPcSc\\Matica", u"LaminatorHardware", Kind::Text},
    {u"AutoPcSc\\Matica", u"LaminatorPort", Kind::Text},
    {u"AutoPcSc\\Matica", u"LaminatorAddress", Kind::Text},
};

// The values of row i: distinct from every other row's and from the defaults.
QString TextOf(size_t i)
{
    // The index makes the text unique: row 0 gives "wartość 0", nine characters, far below the 255
    // at which a load cuts a text.
    return QStringLiteral("wartość %1").arg(i);
}
uint32_t NumberOf(size_t i)
{
    const OptionRow& r = kOptionRows[i];
    // A flag takes the value from its row. A word starts at 0x0400 so that it fits 16 bits, and
    // the other numbers start at 10000 in steps of 37: row 1 gives 10037. These lie above 8, so
    // the load does not change the PIN length.
    return r.kind == Kind::Flag ? uint32_t(r.flag) : r.kind == Kind::Word ? uint32_t(0x0400 + i) : uint32_t(10000 + 37 * i);
}

// PINs in the clear are read from the machine root only.
OptionsKey KeyOf(const OptionRow& r)
{
    return OptionsKey(std::u16string_view(r.name) == u"ShowPinPuk" ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
}

void WriteRow(size_t i)
{
    const OptionRow& r = kOptionRows[i];
    OptionsKey key = KeyOf(r);
    if (r.kind == Kind::Text)
        ASSERT_TRUE(key.WriteString(r.subkey, r.name, TextOf(i)));
    else
        ASSERT_TRUE(key.WriteDword(r.subkey, r.name, NumberOf(i)));
}

// The archive of the rows' values, two certificate files and two statuses;
// where each row's bytes start.
QByteArray DistinctArchive(std::vector<qsizetype>* starts = nullptr)
{
    Hand h;
    // Notes the offset before each row, so row i covers the bytes from starts[i] up to starts[i +
    // 1]; one more offset after the loop gives the last row its end.
    for (size_t i = 0; i < std::size(kOptionRows); ++i) {
        if (starts)
            starts->push_back(h.d.size());
        switch (kOptionRows[i].kind) {
        case Kind::Text: h.S(TextOf(i)); break;
        case Kind::Flag: h.B(kOptionRows[i].flag); break;
        case Kind::Int32:
        case Kind::Dword: h.I(NumberOf(i)); break;
        case Kind::Word: h.W(static_cast<uint16_t>(NumberOf(i))); break;
        }
    }
    if (starts)
        starts->push_back(h.d.size());
    h.I(2).S(QStringLiteral("Główny")).S(QStringLiteral("Zapasowy"));
    h.I(2).S(QStringLiteral("/etc/ca/glowny.cer")).S(QStringLiteral("/etc/ca/zapasowy.cer"));
    // The registry text has the colour as red, green, blue and the archive has red in the low
    // byte, so 0x123456 from Status_9 becomes 0x563412 and 0xC00000 becomes 0x0000C0. Identifier 9
    // stands first because LoadDistinct lists it first.
    h.I(2).I(9).B(0).B(1).I(0x563412).I(7).B(1).B(0).I(0x0000C0);
    return h.d;
}

// The registry that DistinctArchive describes, loaded as at start.
CRovOption LoadDistinct()
{
    CRovOption o = LoadBoth();
    const uint32_t ids[] = {9, 7};
    // The identifiers come from the test, and their order here is the order of the status lines in
    // the archive.
    o.GetStatusLines().Reload(true, ids);
    return o;
}

// Gives the rows, both certificate pairs and both statuses their registry values. ASSERT_TRUE
// returns from the function it stands in, so a failed write here is recorded but does not stop the
// calling test.
void WriteDistinctRegistry()
{
    for (size_t i = 0; i < std::size(kOptionRows); ++i)
        WriteRow(i);
    OptionsKey user(win::HKEY_CURRENT_USER);
    // Numbered from 0 without a gap, since a load stops at the first incomplete pair.
    const char16_t* certs[][2] = {{u"Główny", u"/etc/ca/glowny.cer"}, {u"Zapasowy", u"/etc/ca/zapasowy.cer"}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(user.WriteString(u"Certificates", FormatText(u"Name%d", i), QString::fromUtf16(certs[i][0])));
        ASSERT_TRUE(user.WriteString(u"Certificates", FormatText(u"Path%d", i), QString::fromUtf16(certs[i][1])));
    }
    // The three parts are the bold flag, the second flag and the colour, in the order in which the
    // archive holds them.
    ASSERT_TRUE(user.WriteString(u"Statuses", u"Status_9", QStringLiteral("0,1,0x123456")));
    ASSERT_TRUE(user.WriteString(u"Statuses", u"Status_7", QStringLiteral("1,0,0xC00000")));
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
    // Begins with the constructor's defaults and lists the fallbacks that the load puts in their
    // place, so any other change made by the load fails the comparison.
    CRovOption want;
    want.SetDocTemplateDir(QStringLiteral("/opt/tarnel/Templates/Doc"));
    want.SetLabelTemplateDir(QStringLiteral("/opt/tarnel/Templates/Label"));
    want.SetCardTemplateDir(QStringLiteral("/opt/tarnel/Templates/Card"));
    want.SetTemplatesPin(QStringLiteral("/opt/tarnel/Templates/Pin"));
    want.SetPassTemplateDir(QStringLiteral("/opt/tarnel/Templates/Pass"));
    want.SetXmlTemplateDir(QStringLiteral("/opt/tarnel/Templates/Xml"));
    // Six folders share the temporary folder as fallback. The loop works on member pointers, so
    // the setters must all have the same signature.
    for (auto set : {&CRovOption::SetDocOutputDir, &CRovOption::SetLabelOutputDir, &CRovOption::SetPinPrinterTmpDir,
                     &CRovOption::SetPassPrinterTmpDir, &CRovOption::SetSaveDefDir, &CRovOption::SetTmpDirPreview})
        (want.*set)(QStringLiteral("/home/u/Temp"));
    want.SetBatchReports(QStringLiteral("/home/u/Reports"));
    // No value is stored, but the default 4 is raised to the minimum of 8.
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
             // Both roots have the value, so 2 shows that the user root is read last. The
             // upper-case name shows that the lookup ignores case.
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
             // The user's 70 is a text under a number's name and is passed over, so the machine's
             // 50 stays.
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
             // The roots disagree on purpose: 0 from the user root would win if this switch
             // followed the rule for other numbers.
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
             // Moves the same machine key to another base path, so the next write lands outside
             // the options. Its value then wins over the options' own sevrin value in the machine
             // root.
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
             // Path1 is left out, so reading the user's pairs ends there and the complete pair 2
             // is not reached.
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
        // A new registry for each case, created before the keys, so that no value from an earlier
        // case is left over.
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
    // The same Exchange writes to an archive made without an argument and reads from one made with
    // bytes.
    ASSERT_TRUE(HandOptions().Exchange(out));
    EXPECT_EQ(out.GetBytes().toHex(), hand.toHex());

    // Read back into a fresh object and stored again: the same bytes, the
    // same values, except that an archive never switches PINs in the clear on.
    CRovOption read;
    CArchive in(hand);
    ASSERT_TRUE(read.Exchange(in));
    CRovOption want = HandOptions();
    // The archive holds 1 for this switch, yet the object that reads it keeps false.
    want.SetShowPinPuk(false);
    // Set in HandOptions but absent from the archive, so reading leaves the default.
    want.SetRibbonCtxView(false);
    EXPECT_TRUE(read == want);
    // Turned on by hand, since the hand-written bytes hold 1 here and the second archive has to
    // match them.
    read.SetShowPinPuk(true);
    CArchive again;
    read.Exchange(again);
    EXPECT_EQ(again.GetBytes(), hand);
}

TEST(RovOption, ArchiveStringLengths)
{
    // The length field grows in steps. One byte serves up to 254; 0xFF there announces 16 bits,
    // which serve up to 0xFFFD; 0xFFFF there announces 32 bits. So 255 gives ff ff00, and 0xFFFE
    // gives ff ffff feff0000, low byte first.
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
    // The first byte is not 0xFF, so it is the length itself: 4 bytes follow, and 0xBF, 0xF3 and
    // 0xB3 become ż, ó and ł.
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
    // 70,000 empty names and paths (one byte each): more files than the options hold.
    const QByteArray values = hand.left(hand.size() - 34);
    // The 34 bytes cut off above are the names (10), the paths (10) and the status list (14). A
    // zero byte is an empty string in the 8-bit form. The counts match the bytes that follow, so
    // the number of files is the one reason to refuse this archive.
    QByteArray manyFiles = values + Hand().I(70000).B(0, 70000).I(70000).B(0, 70000).I(0).d;
    // Counts that the bytes left cannot hold.
    QByteArray namesBeyondEnd = values + Hand().I(1000).S("n").d;
    // The count claims 0x7FFFFFFF lines while the bytes hold one. The refusal has to be the
    // archive's end-of-file error, not a failure to reserve that much memory.
    QByteArray statusesBeyondEnd = hand.left(hand.size() - 14) + Hand().I(0x7FFFFFFF).I(7).B(1).B(0).I(0xC0).d;
    // Another build: one more number after the window states.
    QByteArray added = hand.left(connectAtStartup) + Hand().I(5).d + hand.mid(connectAtStartup);
    using Cause = std::optional<CArchiveException::Cause>;
    struct Case {
        const char* what;
        QByteArray bytes;
        // Left empty where a missing or added field shifts all later bytes: the refusal is
        // certain, but which check notices the shift first is not part of the rule. An empty
        // message is likewise not compared.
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
        {"more certificate files than the options hold", manyFiles, CArchiveException::badSchema, {}},
        {"more names than bytes left", namesBeyondEnd, CArchiveException::endOfFile, {}},
        {"more statuses than bytes left", statusesBeyondEnd, CArchiveException::endOfFile, {}},
        {"a field missing", hand.left(34) + hand.mid(38), std::nullopt, {}},
        {"a field added", added, std::nullopt, {}},
    };
    // Checks the computed offset first: the flag there is 1, the value that badFlag replaced.
    ASSERT_EQ(hand[connectAtStartup], 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRovOption o;
        // A value other than the default, so a reset to defaults shows in the final comparison as
        // clearly as a partial read.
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
        // Holds after the throw as well: values read before the bad byte must not have reached the
        // object.
        EXPECT_TRUE(o == before);
    }
}

TEST(RovOption, ArchiveOfDistinctValuesFollowsTheOptionsTable)
{
    TempRegistry temp;
    WriteDistinctRegistry();
    CRovOption loaded = LoadDistinct();
    const QByteArray want = DistinctArchive();
    CArchive out;
    ASSERT_TRUE(loaded.Exchange(out));
    EXPECT_EQ(out.GetBytes().toHex().toStdString(), want.toHex().toStdString());

    // Read back, every value lands where it came from.
    CRovOption read;
    CArchive in(want);
    ASSERT_TRUE(read.Exchange(in));
    CRovOption expected = loaded;
    expected.SetShowPinPuk(false);  // never switched on by an archive
    EXPECT_TRUE(read == expected);
}

TEST(RovOption, EachRegistryValueMovesOnlyItsOwnArchiveBytes)
{
    // Without one value, only that option's bytes change: a misspelt or
    // swapped value name, or two options out of order, change others.
    TempRegistry temp;
    WriteDistinctRegistry();
    std::vector<qsizetype> starts;
    const QByteArray all = DistinctArchive(&starts);
    for (size_t i = 0; i < std::size(kOptionRows); ++i) {
        const OptionRow& r = kOptionRows[i];
        SCOPED_TRACE(QString::fromUtf16(r.subkey).toStdString() + "\\" + QString::fromUtf16(r.name).toStdString());
        // Deleted under the root that KeyOf picks, so the load falls back for this option alone.
        ASSERT_TRUE(KeyOf(r).DeleteValue(r.subkey, r.name));
        CArchive out;
        LoadDistinct().Exchange(out);
        const QByteArray& got = out.GetBytes();
        // Here before counts the bytes ahead of row i and after those behind it. For row 1 the
        // text of row 0 takes 4 + 2 * 9 = 22 bytes and the number 4, so before is 22 and after is
        // the full size less 26.
        const qsizetype before = starts[i], after = all.size() - starts[i + 1];
        // A fallback text can have another length, so the tail is measured from the end. Both
        // parts must fit without overlapping, or the middle part below would have a negative
        // length.
        ASSERT_GE(got.size(), before + after);
        EXPECT_EQ(got.left(before).toHex().toStdString(), all.left(before).toHex().toStdString());
        EXPECT_EQ(got.right(after).toHex().toStdString(), all.right(after).toHex().toStdString());
        // The row's own bytes must change; that is why the rows hold values other than the
        // defaults.
        EXPECT_NE(got.mid(before, got.size() - before - after), all.mid(before, starts[i + 1] - before));
        // Puts the value back, so the next round again lacks just one.
        WriteRow(i);
    }
}

TEST(RovOption, SaveWritesEveryValueWhereTheLoadReadsIt)
{
    CRovOption distinct;
    {
        TempRegistry temp;
        WriteDistinctRegistry();
        distinct = LoadBoth();
    }
    // Empty at first, so whatever is found below has been written by Save.
    TempRegistry fresh;
    ASSERT_TRUE(distinct.Save());
    OptionsKey user(win::HKEY_CURRENT_USER);
    for (size_t i = 0; i < std::size(kOptionRows); ++i) {
        const OptionRow& r = kOptionRows[i];
        SCOPED_TRACE(QString::fromUtf16(r.subkey).toStdString() + "\\" + QString::fromUtf16(r.name).toStdString());
        // ReadDword returns its last argument when the value is absent: 77 coming back shows that
        // Save wrote nothing here. For the other numbers 0xDEAD, 57005, lies above all row values,
        // so it cannot pass for a stored one.
        if (std::u16string_view(r.name) == u"ShowPinPuk")
            EXPECT_EQ(user.ReadDword(r.subkey, r.name, 77), 77u);  // the machine's switch stays the machine's
        else if (r.kind == Kind::Text)
            EXPECT_EQ(user.ReadString(r.subkey, r.name), TextOf(i));
        else
            EXPECT_EQ(user.ReadDword(r.subkey, r.name, 0xDEAD), NumberOf(i));
    }
    // Certificate files keep their roots: the writer leaves them alone.
    EXPECT_EQ(user.ReadString(u"Certificates", u"Name0"), QString());

    // Save leaves two things out, so the second load lacks them: the PIN switch, which comes from
    // the machine root, and the certificate files.
    CRovOption expected = distinct;
    expected.SetShowPinPuk(false);
    expected.SetCertificates({}, {});
    EXPECT_TRUE(LoadBoth() == expected);
}

TEST(RovOption, SaveReportsAFailedWrite)
{
    TempRegistry temp;
    // A plain file where the path needs a folder: user.db below it cannot be created.
    const auto blocker = temp.Dir() / "blocker";
    FILE* f = fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The user root now points at a path that cannot be opened; the final argument 1 replaces a
    // value already set.
    setenv("TARNEL_REGISTRY_USER", (blocker / "user.db").c_str(), 1);
    EXPECT_FALSE(CRovOption().Save());
}
