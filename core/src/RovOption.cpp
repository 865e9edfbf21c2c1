/*
 * Keeps the program's options in the registry and carries them through an archive. One table,
 * Fields, ties each option's registry place to its member, and Load, Save, Store and Read all walk
 * it, choosing the value's form by the member's type. Certificate pairs and status lines are
 * outside the table: Load adds the pairs from numbered values, and the archive carries both after
 * the table's fields. Exchange is the entry for archives and replaces the object only once a whole
 * archive has been read.
 */
#include "core/RovOption.h"

#include "core/Archive.h"
#include "core/Format.h"
#include "core/Registry.h"

#include <variant>

namespace {

const QString kOptionsKey = QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options");
const QString kAppPathsKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");
// Counted in bytes, two for each UTF-16 unit.
constexpr uint32_t kTextBytes = 510;  // texts are read back to 255 characters
// Named certificate files an archive may bring: far more than the options
// page lists, few enough that their texts cannot take memory out of
// proportion to the file.
constexpr int32_t kMaxCertificates = 0xFFFF;

// What a text missing under the root becomes at load.
enum class Fallback : uint8_t { Empty, Template, Temp, Reports, Current };

} // namespace

// One row of the option table. The type of the member pointer selects how the value is stored:
// numbers and flags are DWORDs in the registry and have their own width in the archive, texts are
// strings in both. A new member type needs a new alternative here and a handler in each of the
// four visits, or the build fails.
struct CRovOption::Field {
    using Member = std::variant<bool CRovOption::*, int32_t CRovOption::*, uint16_t CRovOption::*,
                                uint32_t CRovOption::*, QString CRovOption::*>;
    // Relative to kOptionsKey; empty means the options key itself.
    const char16_t* subkey;
    // For a Template fallback this is also the folder's name below the template folder, so
    // renaming such a value moves its default folder too.
    const char16_t* name;
    Member member;
    // Looked at by Load, and for texts only; a number or flag that is missing keeps the member's
    // current value.
    Fallback fallback = Fallback::Empty;
    // Exceptions to the common treatment. ViewerPath is skipped by the loop of Load, which has
    // read it beforehand, but is saved and archived. MachineOnly is loaded from the machine root
    // only and is not saved; its byte is in the archive. NotArchived is loaded and saved, but left
    // out by both Store and Read.
    enum Use : uint8_t { Plain, ViewerPath, MachineOnly, NotArchived } use = Plain;
};

// The order of the rows is the order of the archive, which holds no names. Moving, adding or
// removing an archived row, or changing its member's type, makes existing archives unreadable or
// puts their values into the wrong members. The registry goes by subkey and name, so there the
// order does not matter.
std::span<const CRovOption::Field> CRovOption::Fields()
{
    using C = CRovOption;
    using F = Field;
    // Static because the returned span only points at the rows.
    static const Field fields[] = {
        {u"", u"sevrin", &C::m_ViewerPath, Fallback::Empty, F::ViewerPath},
        {u"", u"AppWindow", &C::m_AppWindow},
        {u"", u"ChildWindow", &C::m_ChildWindow},
        {u"", u"ConnectAtStartup", &C::m_ConnectAtStartup},
        {u"", u"MultiSession", &C::m_MultiSession},
        {u"", u"ShowToolTips", &C::m_ShowToolTips},
        {u"", u"UpdateAfterAdd", &C::m_UpdateAfterAdd},
        {u"", u"UpdateAfterSortOrder", &C::m_UpdateAfterSortOrder},
        {u"", u"ShowListGrid", &C::m_ShowListGrid},
        {u"", u"ShowListCheckBox", &C::m_ShowListCheckBox},
        {u"", u"UserCache", &C::m_UserCache},
        {u"", u"PersCache", &C::m_PersCache},
        {u"", u"UserCacheValue", &C::m_UserCacheValue},
        {u"", u"PersCacheValue", &C::m_PersCacheValue},
        {u"Templates", u"Doc", &C::m_DocTemplateDir, Fallback::Template},
        {u"Templates", u"Label", &C::m_LabelTemplateDir, Fallback::Template},
        {u"Templates", u"Card", &C::m_CardTemplateDir, Fallback::Template},
        {u"Templates", u"Pin", &C::m_TemplatesPin, Fallback::Template},
        {u"Templates", u"Pass", &C::m_PassTemplateDir, Fallback::Template},
        {u"Templates", u"Xml", &C::m_XmlTemplateDir, Fallback::Template},
        {u"ManualPcSc", u"Reader", &C::m_ManualPcScReader},
        {u"ManualPcSc", u"Vendor", &C::m_ManualPcScVendor},
        {u"ManualPcSc", u"Type", &C::m_ManualPcScType},
        {u"ManualPcSc", u"Serial", &C::m_ManualPcScSerial},
        {u"ManualPcSc", u"DeviceName", &C::m_ManualPcScDeviceName},
        {u"ManualPcSc", u"MifareReader", &C::m_ManualPcScMifareReader},
        {u"ManualPcSc", u"MifareVendor", &C::m_ManualPcScMifareVendor},
        {u"ManualPcSc", u"MifareType", &C::m_ManualPcScMifareType},
        {u"ManualPcSc", u"MifareSerial", &C::m_ManualPcScMifareSerial},
        {u"ManualPcSc", u"MifareDeviceName", &C::m_ManualPcScMifareDeviceName},
        {u"AutoPcSc", u"Reader", &C::m_AutoPcScReader},
        {u"AutoPcSc", u"Vendor", &C::m_AutoPcScVendor},
        {u"AutoPcSc", u"Type", &C::m_AutoPcScType},
        {u"AutoPcSc", u"Serial", &C::m_AutoPcScSerial},
        {u"AutoPcSc", u"DeviceName", &C::m_AutoPcScDeviceName},
        {u"AutoPcSc", u"MifareReader", &C::m_AutoPcScMifareReader},
        {u"AutoPcSc", u"MifareVendor", &C::m_AutoPcScMifareVendor},
        {u"AutoPcSc", u"MifareType", &C::m_AutoPcScMifareType},
        {u"AutoPcSc", u"MifareSerial", &C::m_AutoPcScMifareSerial},
        {u"AutoPcSc", u"MifareDeviceName", &C::m_AutoPcScMifareDeviceName},
        {u"AutoPcSc", u"FargoPrintOnlyOptimize", &C::m_AutoPcScFargoPrintOnlyOptimize},
        {u"PcscParam", u"Timeout", &C::m_Timeout},
        {u"DocPrinter", u"Name", &C::m_DocPrinterName},
        {u"DocPrinter", u"TmpDir", &C::m_DocOutputDir, Fallback::Temp},
        {u"DocPrinter", u"FileName", &C::m_DocFileNamePattern},
        {u"DocPrinter", u"PrintProg", &C::m_DocPrintProg},
        {u"LabelPrinter", u"Name", &C::m_LabelPrinterName},
        {u"LabelPrinter", u"TmpDir", &C::m_LabelOutputDir, Fallback::Temp},
        {u"LabelPrinter", u"FileName", &C::m_LabelFileNamePattern},
        {u"LabelPrinter", u"PrintProg", &C::m_LabelPrintProg},
        {u"PinPrinter", u"Name", &C::m_PinPrinterName},
        {u"PinPrinter", u"TmpDir", &C::m_PinPrinterTmpDir, Fallback::Temp},
        {u"PinPrinter", u"FileName", &C::m_PinPrinterFileName},
        {u"PinPrinter", u"PrintProg", &C::m_PinPrintProg},
        {u"PassPrinter", u"Name", &C::m_PassPrinterName},
        {u"PassPrinter", u"TmpDir", &C::m_PassPrinterTmpDir, Fallback::Temp},
        {u"PassPrinter", u"FileName", &C::m_PassPrinterFileName},
        {u"PassPrinter", u"PrintProg", &C::m_PassPrintProg},
        {u"CardPrinter", u"Name", &C::m_CardPrinterName},
        {u"CardPrinter", u"Dll", &C::m_CardPrinterDll},
        {u"CardPrinter", u"Type", &C::m_CardPrinterType},
        {u"CardPrinter", u"Index", &C::m_CardPrinterIndex},
        {u"Personalization", u"MsgAutoFill", &C::m_MsgAutoFill},
        {u"Personalization", u"DoAutoFill", &C::m_DoAutoFill},
        {u"Personalization", u"IgnoreUnlockPin", &C::m_IgnoreUnlockPin},
        {u"Personalization", u"DoLoginOnly", &C::m_PersonalizationDoLoginOnly},
        {u"Personalization", u"ChangeAllPolicyDate", &C::m_ChangeAllPolicyDate},
        {u"Personalization", u"IgnoreKeyLabelError", &C::m_PersonalizationIgnoreKeyLabelError},
        {u"Personalization", u"RepeatKeyLabelOper", &C::m_PersonalizationRepeatKeyLabelOper},
        {u"Personalization", u"IgnoreCertLabelError", &C::m_PersonalizationIgnoreCertLabelError},
        {u"Personalization", u"RepeatCertLabelOper", &C::m_PersonalizationRepeatCertLabelOper},
        {u"Personalization", u"ShowAdvancedPersOpt", &C::m_ShowAdvancedPersOpt},
        {u"Personalization", u"SaveDefLastDir", &C::m_SaveDefLastDir},
        {u"Personalization", u"SaveDefDir", &C::m_SaveDefDir, Fallback::Temp},
        {u"Preview", u"TmpDirPreview", &C::m_TmpDirPreview, Fallback::Temp},
        {u"Preview", u"TmpDirDelWait", &C::m_TmpDirDelWait},
        {u"Preview", u"TmpDirTimeout", &C::m_TmpDirTimeout},
        {u"Preview", u"DefCertPreview", &C::m_DefCertPreview},
        {u"Preview", u"PathCertPreview", &C::m_PathCertPreview},
        {u"Preview", u"DefCrlPreview", &C::m_DefCrlPreview},
        {u"Preview", u"PathCrlPreview", &C::m_PathCrlPreview},
        {u"Preview", u"DefRtfPreview", &C::m_DefRtfPreview},
        {u"Preview", u"PathRtfPreview", &C::m_PathRtfPreview},
        {u"Batch", u"BatchMaxCommand", &C::m_BatchMaxCommand},
        {u"Batch", u"BatchSaveCommand", &C::m_BatchSaveCommand},
        {u"Batch", u"BatchMaxErrors", &C::m_BatchMaxErrors},
        {u"Batch", u"BatchSaveErrors", &C::m_BatchSaveErrors},
        {u"Batch", u"BatchConversion", &C::m_BatchConversion},
        {u"Batch", u"Reports", &C::m_BatchReports, Fallback::Reports},
        {u"Batch", u"RepFormat", &C::m_BatchRepFormat},
        {u"Batch", u"ManualRep", &C::m_BatchManualRep},
        {u"Batch", u"FirstPrnCheck", &C::m_FirstPrnCheck},
        {u"Batch", u"NextPrnCheck", &C::m_NextPrnCheck},
        {u"Batch", u"MaxPrnCheck", &C::m_MaxPrnCheck},
        {u"CardPrinter", u"CardLamination", &C::m_CardLamination},
        {u"CardPrinter", u"CardLamAwers", &C::m_CardLamAwers},
        {u"CardPrinter", u"CardLamRewers", &C::m_CardLamRewers},
        {u"CardPrinter", u"CardPrintNew", &C::m_CardPrinterCardPrintNew},
        {u"CardPrinter", u"CardPrint", &C::m_CardPrint},
        {u"CardPrinter", u"CardPrintAwers", &C::m_CardPrintAwers},
        {u"CardPrinter", u"CardPrintRewers", &C::m_CardPrintRewers},
        {u"CardPrinter", u"CardRibbonAwers", &C::m_CardRibbonAwers},
        {u"CardPrinter", u"CardRibbonRewers", &C::m_CardRibbonRewers},
        {u"CardPrinter", u"CardPreview", &C::m_CardPreview},
        {u"CardPrinter", u"EvolisGotoReader", &C::m_CardPrinterEvolisGotoReader},
        {u"CardPrinter", u"EvolisStartSeq", &C::m_CardPrinterEvolisStartSeq},
        {u"CardPrinter", u"CardPrintLaser", &C::m_CardPrintLaser},
        {u"Subscriber", u"AutoGenerClientPin", &C::m_AutoGenerClientPin},
        {u"Subscriber", u"ClientPinType", &C::m_ClientPinType},
        {u"Subscriber", u"ClientPinLength", &C::m_ClientPinLength},
        {u"Subscriber", u"AutoFill", &C::m_AutoFill},
        {u"Personalization", u"P12KeyGenType", &C::m_P12KeyGenType},
        {u"Ukryte", u"ShowPinPuk", &C::m_ShowPinPuk, Fallback::Empty, F::MachineOnly},
        {u"Lists", u"ListLengthDef", &C::m_ListLengthDef},
        {u"Lists", u"ListLength", &C::m_ListLength},
        {u"Lists", u"RowColor", &C::m_RowColor},
        {u"Lists", u"RowColorEven", &C::m_RowColorEven},
        {u"Lists", u"RowColorOdd", &C::m_RowColorOdd},
        {u"Lists", u"EnableStatuses", &C::m_EnableStatuses},
        {u"Lists", u"InfoStatusColor", &C::m_InfoStatusColor},
        {u"Lists", u"InfoOkColor", &C::m_InfoOkColor},
        {u"Lists", u"InfoFailedColor", &C::m_InfoFailedColor},
        {u"Lists", u"InfoRunColor", &C::m_InfoRunColor},
        {u"Notification", u"LoginCertNotificationTimeout", &C::m_LoginCertNotificationTimeout},
        {u"Notification", u"LoginCertNotification", &C::m_LoginCertNotification, Fallback::Current},
        {u"", u"LangId", &C::m_LangId},
        {u"", u"AppLook", &C::m_AppLook},
        {u"AutoPcSc\\Matica", u"MaticaRetransfer", &C::m_MaticaRetransfer},
        {u"AutoPcSc\\Matica", u"MaticaLaser", &C::m_MaticaLaser},
        {u"AutoPcSc\\Matica", u"MaticaLaminator", &C::m_MaticaLaminator},
        {u"AutoPcSc\\Matica", u"RetransferHardware", &C::m_RetransferHardware},
        {u"AutoPcSc\\Matica", u"RetransferPort", &C::m_RetransferPort},
        {u"AutoPcSc\\Matica", u"RetransferAddress", &C::m_RetransferAddress},
        {u"AutoPcSc\\Matica", u"LaserHardware", &C::m_LaserHardware},
        {u"AutoPcSc\\Matica", u"LaserPort", &C::m_LaserPort},
        {u"AutoPcSc\\Matica", u"LaserAddress", &C::m_LaserAddress},
        {u"AutoPcSc\\Matica", u"LaminatorHardware", &C::m_LaminatorHardware},
        {u"AutoPcSc\\Matica", u"LaminatorPort", &C::m_LaminatorPort},
        {u"AutoPcSc\\Matica", u"LaminatorAddress", &C::m_LaminatorAddress},
        {u"", u"RibbonCtxView", &C::m_RibbonCtxView, Fallback::Empty, F::NotArchived},
        {u"", u"RibbonCtxItem", &C::m_RibbonCtxItem, Fallback::Empty, F::NotArchived},
    };
    return fields;
}

namespace {

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Joins several lambdas into one object whose call operators are all visible, so that std::visit
// picks the one for the member pointer's type. Without the using line, calls inherited from
// different bases would be ambiguous.
template <class... F>
struct Visit : F... {
    using F::operator()...;
};
// Lets Visit{...} work out the lambdas' types, which cannot be written down.
template <class... F>
Visit(F...) -> Visit<F...>;

} // namespace

// Reads the options of the machine or of the current user into this object. Values already in the
// members serve as the defaults for numbers and flags, so the object should hold its wanted
// defaults before the call. Nothing is reported for a missing value; the defaults simply stand.
void CRovOption::Load(bool machine, const LoadContext& context)
{
    CRegistry reg;
    reg.SetBasePath(kOptionsKey);

    // The log viewer: the user's value, else the machine's application path.
    QString viewer = reg.ReadString(QString(), QStringLiteral("sevrin"), QString(), kTextBytes);
    if (viewer.isEmpty()) {
        // The one reader is turned to another root and path for this lookup. Both have to be set
        // back before the table is read: the path just below, the root after this block.
        reg.SetRoot(win::HKEY_LOCAL_MACHINE);
        reg.SetBasePath(kAppPathsKey);
        viewer = reg.ReadString(QString(), QStringLiteral("sevrin.exe"), QString(), kTextBytes);
        reg.SetBasePath(kOptionsKey);
    }
    m_ViewerPath = viewer;
    // This is set whether or not the lookup above changed the root, so the viewer's source has no
    // effect on where the other options come from.
    reg.SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);

    for (const Field& f : Fields()) {
        // A user's load leaves a MachineOnly member as it is, so a value of that name under the
        // user's root has no effect.
        if (f.use == Field::ViewerPath || (f.use == Field::MachineOnly && !machine))
            continue;
        const QString subkey = Str(f.subkey);
        const QString name = Str(f.name);
        // For a flag only a stored 1 counts as true; 0, 2 or any other number is false. A 16-bit
        // member keeps the low half of the stored DWORD.
        std::visit(Visit{
                       [&](bool CRovOption::*m) { this->*m = reg.ReadDword(subkey, name, this->*m ? 1 : 0) == 1; },
                       [&](int32_t CRovOption::*m) {
                           // The registry holds unsigned numbers, so a signed one travels by its
                           // bit pattern: -1 is kept as 0xFFFFFFFF and comes back as -1.
                           this->*m = static_cast<int32_t>(reg.ReadDword(subkey, name, static_cast<uint32_t>(this->*m)));
                       },
                       [&](uint16_t CRovOption::*m) { this->*m = static_cast<uint16_t>(reg.ReadDword(subkey, name, this->*m)); },
                       [&](uint32_t CRovOption::*m) { this->*m = reg.ReadDword(subkey, name, this->*m); },
                       [&](QString CRovOption::*m) {
                           // Left empty for Fallback::Empty: a text missing in the registry then
                           // clears the member, unlike a missing number.
                           QString def;
                           switch (f.fallback) {
                           case Fallback::Empty: break;
                           // For the row named Doc this gives the template folder followed by
                           // "/Doc".
                           case Fallback::Template: def = context.templateDir + u'/' + name; break;
                           case Fallback::Temp: def = context.tempDir; break;
                           case Fallback::Reports: def = context.reportsDir; break;
                           // The one fallback that keeps what the member held before the load.
                           case Fallback::Current: def = this->*m; break;
                           }
                           // The byte limit applies to the fallback too: a longer default folder
                           // path is cut to 254 characters.
                           this->*m = reg.ReadString(subkey, name, def, kTextBytes);
                       },
                   },
                   f.member);
    }
    // Zero stands for "not chosen", whether it was stored or was the member's value before; the
    // look below is treated the same way.
    if (m_LangId == 0)
        m_LangId = context.systemLangId;
    if (m_AppLook == 0)
        m_AppLook = context.appLook;
    // Done after the table so that a stored length below 8 is raised as well. Read has no such
    // step and takes an archived length as it is.
    if (m_ClientPinLength < 8)
        m_ClientPinLength = 8;

    // Certificate pairs, appended after those of an earlier load.
    for (int i = 0;; ++i) {
        // Pairs are numbered from 0 without gaps. The first index that lacks its name or its path
        // ends the list: with Name0, Path0 and Name2, Path2 stored, only the first pair is loaded.
        QString name = reg.ReadString(QStringLiteral("Certificates"), FormatText(u"Name%d", i), QString(), kTextBytes);
        QString path = reg.ReadString(QStringLiteral("Certificates"), FormatText(u"Path%d", i), QString(), kTextBytes);
        if (name.isEmpty() || path.isEmpty())
            break;
        // Both lists grow together, so the same index in each belongs to one pair. Read depends on
        // this when it compares the two counts.
        m_certNames.append(name);
        m_certPaths.append(path);
    }
}

// Writes to the current user's root, even when the options were loaded from the machine's.
// Certificate pairs and status lines are not written here. The result is false when at least one
// value could not be written.
bool CRovOption::Save() const
{
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(kOptionsKey);
    bool ok = true;
    for (const Field& f : Fields()) {
        if (f.use == Field::MachineOnly)
            continue;
        const QString subkey = Str(f.subkey);
        const QString name = Str(f.name);
        // The &= has no short circuit, so the values after a failed write are still written.
        ok &= std::visit(Visit{
                             [&](bool CRovOption::*m) { return reg.WriteDword(subkey, name, this->*m ? 1 : 0); },
                             [&](int32_t CRovOption::*m) {
                                 return reg.WriteDword(subkey, name, static_cast<uint32_t>(this->*m));
                             },
                             [&](uint16_t CRovOption::*m) { return reg.WriteDword(subkey, name, this->*m); },
                             [&](uint32_t CRovOption::*m) { return reg.WriteDword(subkey, name, this->*m); },
                             [&](QString CRovOption::*m) { return reg.WriteString(subkey, name, this->*m); },
                         },
                         f.member);
    }
    return ok;
}

// Writes the table's fields in row order, then the certificate names, the certificate paths and
// the status lines. Read takes them back in the same order and with the same widths, so a change
// here needs the same change there.
void CRovOption::Store(CArchive& ar) const
{
    for (const Field& f : Fields()) {
        if (f.use == Field::NotArchived)
            continue;
        std::visit(Visit{
                       [&](bool CRovOption::*m) { ar.WriteByte(this->*m ? 1 : 0); },
                       [&](int32_t CRovOption::*m) { ar.WriteI32(this->*m); },
                       [&](uint16_t CRovOption::*m) { ar.WriteU16(this->*m); },
                       [&](uint32_t CRovOption::*m) { ar.WriteU32(this->*m); },
                       [&](QString CRovOption::*m) { ar.WriteString(this->*m); },
                   },
                   f.member);
    }
    // Each list is preceded by its own count: two pairs are written as 2, both names, 2, both
    // paths.
    for (const QStringList* list : {&m_certNames, &m_certPaths}) {
        ar.WriteI32(static_cast<int32_t>(list->size()));
        for (const QString& s : *list)
            ar.WriteString(s);
    }
    m_statusLines.Write(ar);
}

// Fills the members as it goes and throws at the first fault, which leaves the object partly
// changed. Exchange therefore calls it on a copy.
void CRovOption::Read(CArchive& ar)
{
    // The archive carries a byte for this flag, and the loop must consume it to stay in step with
    // the layout. The value itself is not taken over: the one held before is put back after the
    // loop.
    const bool showPinPuk = m_ShowPinPuk;
    for (const Field& f : Fields()) {
        if (f.use == Field::NotArchived)
            continue;
        std::visit(Visit{
                       [&](bool CRovOption::*m) {
                           // A flag is written as 0 or 1; another byte is another layout.
                           uint8_t b = ar.ReadByte();
                           if (b > 1)
                               throw CArchiveException(CArchiveException::badSchema);
                           this->*m = b == 1;
                       },
                       [&](int32_t CRovOption::*m) { this->*m = ar.ReadI32(); },
                       [&](uint16_t CRovOption::*m) { this->*m = ar.ReadU16(); },
                       [&](uint32_t CRovOption::*m) { this->*m = ar.ReadU32(); },
                       [&](QString CRovOption::*m) { this->*m = ar.ReadString(); },
                   },
                   f.member);
    }
    m_ShowPinPuk = showPinPuk;
    // Kept until both lists are read, because the lists' own sizes may include entries from
    // before.
    int32_t counts[2] = {0, 0};
    int index = 0;
    for (QStringList* list : {&m_certNames, &m_certPaths}) {
        int32_t count = counts[index++] = ar.ReadI32();
        // Tested before the count is used: a negative one would shrink the reservation below, and
        // a huge one would ask for memory out of all proportion.
        if (count < 0 || count > kMaxCertificates)
            throw CArchiveException(CArchiveException::badSchema);
        // Each text takes at least one byte: refused before anything is allocated.
        if (count > ar.Remaining())
            throw CArchiveException(CArchiveException::endOfFile);
        // The texts join those already in the list: an object with 2 pairs that reads an archive
        // with 3 ends up with 5.
        list->reserve(list->size() + count);
        for (int32_t i = 0; i < count; ++i)
            list->append(ar.ReadString());
    }
    // Names and paths are written in pairs.
    if (counts[0] != counts[1])
        throw CArchiveException(CArchiveException::badSchema);
    m_statusLines.Read(ar);
    // The options must be the last thing in the archive. Bytes left over mean that the layout
    // differs from this table, even though each single read succeeded.
    if (ar.Remaining() != 0)
        throw CArchiveException(CArchiveException::badSchema);
}

// Stores or reads, depending on the archive's direction. Either way the result is true; an archive
// that cannot be read is reported by an exception.
bool CRovOption::Exchange(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return true;
    }
    // Starting from a copy carries over what the archive does not set: the NotArchived members,
    // m_ShowPinPuk and the certificate pairs present so far. If reading throws, the copy is
    // dropped and this object keeps all its values.
    CRovOption read(*this);
    try {
        read.Read(ar);
    } catch (const CArchiveException& e) {
        // The cause is passed on unchanged and the second argument tells the cases apart: 15900
        // for an archive that ended too early, 15901 for every other cause. Exceptions of other
        // types pass through as they are.
        bool truncated = e.GetCause() == CArchiveException::endOfFile;
        throw CArchiveException(e.GetCause(), truncated ? 15900 : 15901);
    }
    *this = read;
    return true;
}
