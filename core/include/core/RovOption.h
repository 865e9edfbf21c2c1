// Every option of the program in one object: its values with their
// defaults, the load from the registry (machine root, then user root) and
// the options archive ("Options.cfg").
//
// Values live under Software\Halvor\Tarnel\Settings\Options and its
// subkeys; numbers and flags are REG_DWORD (a flag is on only when it is
// exactly 1), texts REG_SZ (at most 255 characters are read). The members
// below are declared in the order of the archive; each has a Get and a Set
// accessor. A text accessor gives the empty text for an unset value.
#pragma once

#include "core/StatusLineParam.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

class CArchive;

#define TARNEL_OPTION(Type, Name)                       \
public:                                                 \
    Type Get##Name() const { return m_##Name; }         \
    void Set##Name(Type value) { m_##Name = value; }    \
                                                        \
private:                                                \
    Type m_##Name

#define TARNEL_TEXT_OPTION(Name)                                   \
public:                                                            \
    const QString& Get##Name() const { return m_##Name; }          \
    void Set##Name(const QString& value) { m_##Name = value; }     \
                                                                   \
private:                                                           \
    QString m_##Name

class CRovOption {
public:
    // What the load takes from the application: the fallback folders of
    // the texts that have one, and the values that stand for 0 in LangId
    // and AppLook.
    struct LoadContext {
        QString templateDir;  // the program's template folder
        QString tempDir;      // the per-user temporary folder
        QString reportsDir;   // the per-user reports folder
        uint16_t systemLangId = 0;
        uint32_t appLook = 0;
    };

    CRovOption() = default;
    CRovOption(const CRovOption&) = default;
    CRovOption& operator=(const CRovOption&) = default;
    virtual ~CRovOption() = default;

    // Reads every option from the machine root or the user root. A value
    // missing there leaves a number as it was and sets a text to the empty
    // text or its fallback. ShowPinPuk is read only from the machine root.
    void Load(bool machine, const LoadContext& context);
    // Writes every option under the user root, each under the name and
    // type the load reads (a flag as 0 or 1); ShowPinPuk, which is read
    // from the machine root only, the certificate files and the status
    // lines are not written. Every value is tried; false when one failed.
    bool Save() const;

    // Stores the options into the archive or loads them from it. A load
    // reads the whole archive before it changes anything: an archive that
    // ends early (CArchiveException endOfFile, string 15900) or does not
    // have the layout of this version (badSchema, string 15901) leaves the
    // object as it was. A count larger than the bytes left could hold, or
    // more than 65535 certificate files, is refused before anything is
    // allocated. A loaded archive never switches ShowPinPuk on.
    bool Exchange(CArchive& ar);

    CStatusLineList& GetStatusLines() { return m_statusLines; }
    const CStatusLineList& GetStatusLines() const { return m_statusLines; }
    const QStringList& GetCertificateNames() const { return m_certNames; }
    const QStringList& GetCertificatePaths() const { return m_certPaths; }
    void SetCertificates(const QStringList& names, const QStringList& paths)
    {
        m_certNames = names;
        m_certPaths = paths;
    }

    bool operator==(const CRovOption&) const = default;

    // Options, in archive order.
    TARNEL_TEXT_OPTION(ViewerPath);  // "sevrin"
    TARNEL_OPTION(int32_t, AppWindow) = 3;
    TARNEL_OPTION(int32_t, ChildWindow) = 1;
    TARNEL_OPTION(bool, ConnectAtStartup) = true;
    TARNEL_OPTION(bool, MultiSession) = false;
    TARNEL_OPTION(bool, ShowToolTips) = true;
    TARNEL_OPTION(bool, UpdateAfterAdd) = true;
    TARNEL_OPTION(bool, UpdateAfterSortOrder) = true;
    TARNEL_OPTION(bool, ShowListGrid) = true;
    TARNEL_OPTION(bool, ShowListCheckBox) = true;
    TARNEL_OPTION(int32_t, UserCache) = 0;
    TARNEL_OPTION(int32_t, PersCache) = 0;
    TARNEL_OPTION(int32_t, UserCacheValue) = 0;
    TARNEL_OPTION(int32_t, PersCacheValue) = 0;
    // Templates
    TARNEL_TEXT_OPTION(DocTemplateDir);
    TARNEL_TEXT_OPTION(LabelTemplateDir);
    TARNEL_TEXT_OPTION(CardTemplateDir);
    TARNEL_TEXT_OPTION(TemplatesPin);
    TARNEL_TEXT_OPTION(PassTemplateDir);
    TARNEL_TEXT_OPTION(XmlTemplateDir);
    // ManualPcSc
    TARNEL_TEXT_OPTION(ManualPcScReader);
    TARNEL_TEXT_OPTION(ManualPcScVendor);
    TARNEL_TEXT_OPTION(ManualPcScType);
    TARNEL_TEXT_OPTION(ManualPcScSerial);
    TARNEL_TEXT_OPTION(ManualPcScDeviceName);
    TARNEL_TEXT_OPTION(ManualPcScMifareReader);
    TARNEL_TEXT_OPTION(ManualPcScMifareVendor);
    TARNEL_TEXT_OPTION(ManualPcScMifareType);
    TARNEL_TEXT_OPTION(ManualPcScMifareSerial);
    TARNEL_TEXT_OPTION(ManualPcScMifareDeviceName);
    // AutoPcSc
    TARNEL_TEXT_OPTION(AutoPcScReader);
    TARNEL_TEXT_OPTION(AutoPcScVendor);
    TARNEL_TEXT_OPTION(AutoPcScType);
    TARNEL_TEXT_OPTION(AutoPcScSerial);
    TARNEL_TEXT_OPTION(AutoPcScDeviceName);
    TARNEL_TEXT_OPTION(AutoPcScMifareReader);
    TARNEL_TEXT_OPTION(AutoPcScMifareVendor);
    TARNEL_TEXT_OPTION(AutoPcScMifareType);
    TARNEL_TEXT_OPTION(AutoPcScMifareSerial);
    TARNEL_TEXT_OPTION(AutoPcScMifareDeviceName);
    TARNEL_OPTION(bool, AutoPcScFargoPrintOnlyOptimize) = true;
    // PcscParam
    TARNEL_OPTION(int32_t, Timeout) = 0;
    // DocPrinter, LabelPrinter, PinPrinter, PassPrinter
    TARNEL_TEXT_OPTION(DocPrinterName);
    TARNEL_TEXT_OPTION(DocOutputDir);
    TARNEL_TEXT_OPTION(DocFileNamePattern);
    TARNEL_TEXT_OPTION(DocPrintProg);
    TARNEL_TEXT_OPTION(LabelPrinterName);
    TARNEL_TEXT_OPTION(LabelOutputDir);
    TARNEL_TEXT_OPTION(LabelFileNamePattern);
    TARNEL_TEXT_OPTION(LabelPrintProg);
    TARNEL_TEXT_OPTION(PinPrinterName);
    TARNEL_TEXT_OPTION(PinPrinterTmpDir);
    TARNEL_TEXT_OPTION(PinPrinterFileName);
    TARNEL_TEXT_OPTION(PinPrintProg);
    TARNEL_TEXT_OPTION(PassPrinterName);
    TARNEL_TEXT_OPTION(PassPrinterTmpDir);
    TARNEL_TEXT_OPTION(PassPrinterFileName);
    TARNEL_TEXT_OPTION(PassPrintProg);
    // CardPrinter
    TARNEL_TEXT_OPTION(CardPrinterName);
    TARNEL_TEXT_OPTION(CardPrinterDll);
    TARNEL_TEXT_OPTION(CardPrinterType);
    TARNEL_OPTION(int32_t, CardPrinterIndex) = 0;
    // Personalization
    TARNEL_OPTION(bool, MsgAutoFill) = true;
    TARNEL_OPTION(bool, DoAutoFill) = true;
    TARNEL_OPTION(bool, IgnoreUnlockPin) = false;
    TARNEL_OPTION(bool, PersonalizationDoLoginOnly) = false;
    TARNEL_OPTION(bool, ChangeAllPolicyDate) = false;
    TARNEL_OPTION(bool, PersonalizationIgnoreKeyLabelError) = false;
    TARNEL_OPTION(bool, PersonalizationRepeatKeyLabelOper) = false;
    TARNEL_OPTION(bool, PersonalizationIgnoreCertLabelError) = false;
    TARNEL_OPTION(bool, PersonalizationRepeatCertLabelOper) = false;
    TARNEL_OPTION(bool, ShowAdvancedPersOpt) = false;
    TARNEL_OPTION(int32_t, SaveDefLastDir) = 0;
    TARNEL_TEXT_OPTION(SaveDefDir);
    // Preview
    TARNEL_TEXT_OPTION(TmpDirPreview);
    TARNEL_OPTION(int32_t, TmpDirDelWait) = 0;
    TARNEL_TEXT_OPTION(TmpDirTimeout);
    TARNEL_OPTION(bool, DefCertPreview) = true;
    TARNEL_TEXT_OPTION(PathCertPreview);
    TARNEL_OPTION(bool, DefCrlPreview) = true;
    TARNEL_TEXT_OPTION(PathCrlPreview);
    TARNEL_OPTION(bool, DefRtfPreview) = true;
    TARNEL_TEXT_OPTION(PathRtfPreview);
    // Batch
    TARNEL_OPTION(int32_t, BatchMaxCommand) = 1000;
    TARNEL_OPTION(int32_t, BatchSaveCommand) = 10;
    TARNEL_OPTION(int32_t, BatchMaxErrors) = 100;
    TARNEL_OPTION(int32_t, BatchSaveErrors) = 10;
    TARNEL_OPTION(int32_t, BatchConversion) = 0;
    TARNEL_TEXT_OPTION(BatchReports);
    TARNEL_TEXT_OPTION(BatchRepFormat);
    TARNEL_OPTION(int32_t, BatchManualRep) = 0;
    TARNEL_OPTION(int32_t, FirstPrnCheck) = 180;
    TARNEL_OPTION(int32_t, NextPrnCheck) = 20;
    TARNEL_OPTION(int32_t, MaxPrnCheck) = 20;
    // CardPrinter
    TARNEL_OPTION(bool, CardLamination) = false;
    TARNEL_OPTION(bool, CardLamAwers) = false;
    TARNEL_OPTION(bool, CardLamRewers) = false;
    TARNEL_OPTION(bool, CardPrinterCardPrintNew) = true;
    TARNEL_OPTION(bool, CardPrint) = true;
    TARNEL_OPTION(bool, CardPrintAwers) = false;
    TARNEL_OPTION(bool, CardPrintRewers) = true;
    TARNEL_OPTION(int32_t, CardRibbonAwers) = 0;
    TARNEL_OPTION(int32_t, CardRibbonRewers) = 0;
    TARNEL_OPTION(bool, CardPreview) = false;
    TARNEL_OPTION(bool, CardPrinterEvolisGotoReader) = false;
    TARNEL_OPTION(bool, CardPrinterEvolisStartSeq) = false;
    TARNEL_OPTION(bool, CardPrintLaser) = false;
    // Subscriber
    TARNEL_OPTION(bool, AutoGenerClientPin) = false;
    TARNEL_OPTION(int32_t, ClientPinType) = 0;
    TARNEL_OPTION(int32_t, ClientPinLength) = 4;
    TARNEL_OPTION(bool, AutoFill) = false;
    // Personalization
    TARNEL_OPTION(int32_t, P12KeyGenType) = 0;
    // Ukryte: new PINs shown in the clear in personalization reports
    TARNEL_OPTION(bool, ShowPinPuk) = false;
    // Lists
    TARNEL_OPTION(bool, ListLengthDef) = true;
    TARNEL_OPTION(int32_t, ListLength) = 200;
    TARNEL_OPTION(bool, RowColor) = false;
    TARNEL_OPTION(uint32_t, RowColorEven) = 0xFFFFFF;
    TARNEL_OPTION(uint32_t, RowColorOdd) = 0xFFFFFF;
    TARNEL_OPTION(bool, EnableStatuses) = false;
    TARNEL_OPTION(uint32_t, InfoStatusColor) = 0x000000;
    TARNEL_OPTION(uint32_t, InfoOkColor) = 0x00C000;
    TARNEL_OPTION(uint32_t, InfoFailedColor) = 0x0000C0;
    TARNEL_OPTION(uint32_t, InfoRunColor) = 0xC00000;
    // Notification
    TARNEL_OPTION(int32_t, LoginCertNotificationTimeout) = 1;
    TARNEL_TEXT_OPTION(LoginCertNotification) = QStringLiteral("30");
    // Options key
    TARNEL_OPTION(uint16_t, LangId) = 0;
    TARNEL_OPTION(uint32_t, AppLook) = 0;
    // AutoPcSc\Matica
    TARNEL_OPTION(bool, MaticaRetransfer) = false;
    TARNEL_OPTION(bool, MaticaLaser) = false;
    TARNEL_OPTION(bool, MaticaLaminator) = false;
    TARNEL_TEXT_OPTION(RetransferHardware);
    TARNEL_TEXT_OPTION(RetransferPort);
    TARNEL_TEXT_OPTION(RetransferAddress);
    TARNEL_TEXT_OPTION(LaserHardware);
    TARNEL_TEXT_OPTION(LaserPort);
    TARNEL_TEXT_OPTION(LaserAddress);
    TARNEL_TEXT_OPTION(LaminatorHardware);
    TARNEL_TEXT_OPTION(LaminatorPort);
    TARNEL_TEXT_OPTION(LaminatorAddress);
    // Not archived
    TARNEL_OPTION(bool, RibbonCtxView) = false;
    TARNEL_OPTION(bool, RibbonCtxItem) = false;

private:
    struct Field;
    static std::span<const Field> Fields();
    void Store(CArchive& ar) const;
    void Read(CArchive& ar);

    QStringList m_certNames;  // Certificates\Name%d
    QStringList m_certPaths;  // Certificates\Path%d
    CStatusLineList m_statusLines;
};

#undef TARNEL_OPTION
#undef TARNEL_TEXT_OPTION
