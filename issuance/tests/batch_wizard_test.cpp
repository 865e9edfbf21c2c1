// The batch run's settings taken from the batch wizard's records and the
// program's options.
#include "issuance/BatchP12Wizard.h"

#include "core/KypKey.h"
#include "core/RovOption.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

// Fills the wizard's records and the options by hand, without opening a window, and checks the
// settings field by field. Most texts differ from each other, so a value copied from the wrong
// field shows up.
TEST(BatchWizard, TheSettingsComeFromTheWizardsRecordsAndTheOptions)
{
    editors::CDlgP12::DATA p12;
    p12.m_iNUSPass = 2;
    p12.m_iCbxPassType = 1;
    p12.m_iEdPassCount = 12;
    p12.m_strCbxPassTemplate = u"koperta.rtf"_s;
    p12.m_bBtnAddCerts = 1;
    // The placeholders in the file, folder and friendly names must reach the settings unexpanded,
    // since their values differ from record to record.
    p12.m_strEdFileName = u"$$PESEL.p12"_s;
    p12.m_strEdFriendlyName = u"$(ClientDisplayName)"_s;
    editors::CDlgKeyCert::DATA files;
    files.m_strEdPkName = u"klucz.key"_s;
    files.m_strEdCertName = u"cert.der"_s;
    files.m_iCbxCertFormat = 1;
    files.m_bBtnPub = 1;
    files.m_strEdPubName = u"klucz.pub"_s;
    files.m_bBtnExt = 1;
    requests::CDlgReqKeyCert::DATA request;
    request.m_strCbxCertPolicy = u"Certyfikaty osobiste"_s;
    request.m_iCbxCertPolicy = 7;
    request.m_iP12File = 1;
    request.m_bBtnCreateDir = 1;
    request.m_strEdDirName = u"$(ClientID)"_s;
    // The request holds plain pointers to the two local records, so both must live until the
    // conversion below has been called.
    request.m_pP12 = &p12;
    request.m_pKeyCert = &files;
    request.m_bBtnLabel = 1;
    request.m_strCbxTemplLabel = u"etykieta.rtf"_s;
    request.m_iEdLabelCount = 2;
    request.m_bBtnLabelSave = 1;
    requests::CDlgReqBatchConfig::DATA batch;
    batch.m_iAccountMode = 2;
    batch.m_bBtnSkipDifferent = 1;
    batch.m_strBatchFile = u"/dane/wsad.txt"_s;
    // The first-record switch is set and the last-record one is not, although m_iLast holds 9. The
    // number alone must not count as a limit, so lastGiven is expected to be false.
    batch.m_bBtnFirst = 1;
    batch.m_iFirst = 3;
    batch.m_iLast = 9;
    // The position decides the meaning: operations log, error log, good records, bad records,
    // report.
    batch.m_registers = {u"op.log"_s, u"err.log"_s, u"good.txt"_s, u"bad.txt"_s, u"rep.txt"_s};
    CRovOption options;
    options.SetSaveDefDir(u"/wyniki"_s);
    options.SetBatchRepFormat(u"$(CertID)"_s);
    options.SetPassTemplateDir(u"/szablony"_s);
    options.SetPinPrinterName(u"Koperty"_s);
    options.SetPinPrinterTmpDir(u"/tmp/koperty"_s);
    // The program path and %f are quoted here to check that the quotes are removed when the
    // command is split.
    options.SetPinPrintProg(u"\"/usr/bin/lp\" -d %p \"%f\""_s);
    // Names and paths are given as two lists; the settings take over the path.
    options.SetCertificates({u"CA"_s}, {u"/ca.pem"_s});
    options.SetLabelTemplateDir(u"/etykiety"_s);
    options.SetLabelOutputDir(u"/wydruki"_s);
    options.SetLabelPrintProg(u"/usr/bin/lp %f"_s);
    options.SetP12KeyGenType(kKeyGenCa);

    const issuance::BatchP12Settings s = issuance::BatchP12SettingsFrom(request, batch, options);
    EXPECT_EQ(s.policyId, 7);
    EXPECT_EQ(s.policyName, u"Certyfikaty osobiste"_s);
    EXPECT_EQ(s.keySource, kKeyGenCa);
    EXPECT_EQ(s.registrationMode, 2);
    // This comes from m_bBtnSkipDifferent, while registrationMode above comes from m_iAccountMode.
    EXPECT_EQ(s.updateMode, 1);
    EXPECT_EQ(s.inputFile, u"/dane/wsad.txt"_s);
    EXPECT_TRUE(s.firstGiven);
    EXPECT_EQ(s.firstRecord, 3);
    EXPECT_FALSE(s.lastGiven);
    EXPECT_EQ(QStringList({s.operationsLog, s.errorLog, s.goodRecords, s.badRecords, s.reportFile}),
              QStringList({u"op.log"_s, u"err.log"_s, u"good.txt"_s, u"bad.txt"_s, u"rep.txt"_s}));
    EXPECT_EQ(s.repFormat, u"$(CertID)"_s);
    EXPECT_EQ(s.baseFolder, u"/wyniki"_s);
    EXPECT_TRUE(s.createDir);
    EXPECT_EQ(s.dirName, u"$(ClientID)"_s);
    EXPECT_TRUE(s.separateFiles);
    EXPECT_EQ(s.keyFileName, u"klucz.key"_s);
    EXPECT_EQ(s.certFileName, u"cert.der"_s);
    EXPECT_EQ(s.certFormat, 1);
    EXPECT_TRUE(s.writePublicKey);
    EXPECT_EQ(s.publicKeyFileName, u"klucz.pub"_s);
    EXPECT_TRUE(s.copyTrustedFiles);
    EXPECT_EQ(s.p12FileName, u"$$PESEL.p12"_s);
    EXPECT_EQ(s.friendlyName, u"$(ClientDisplayName)"_s);
    EXPECT_EQ(s.passwordMode, 2);
    EXPECT_EQ(s.passwordType, 1);
    EXPECT_EQ(s.passwordLength, 12);
    // The password is not part of the wizard's records, so it starts empty here.
    EXPECT_TRUE(s.typedPassword.isEmpty());
    EXPECT_TRUE(s.addTrustedCertificates);
    EXPECT_EQ(s.trustedPaths, QStringList{u"/ca.pem"_s});
    // The template folder from the options and the bare file name from the wizard are joined with
    // a slash; the label template below is built the same way.
    EXPECT_EQ(s.envelopeTemplate, u"/szablony/koperta.rtf"_s);
    EXPECT_EQ(s.envelopeFolder, u"/tmp/koperty"_s);
    EXPECT_EQ(s.printerName, u"Koperty"_s);
    // The command is split into a program and a list of arguments: "/usr/bin/lp" -d %p "%f" gives
    // /usr/bin/lp with -d, %p and %f. The placeholders stay as they are, to be filled in for a
    // particular print.
    EXPECT_EQ(s.printProgram, u"/usr/bin/lp"_s);
    EXPECT_EQ(s.printArguments, (QStringList{u"-d"_s, u"%p"_s, u"%f"_s}));
    EXPECT_TRUE(s.label.asked);
    EXPECT_EQ(s.label.templatePath, u"/etykiety/etykieta.rtf"_s);
    EXPECT_EQ(s.label.copies, 2);
    EXPECT_EQ(s.label.outputFolder, u"/wydruki"_s);
    EXPECT_EQ(s.label.print.program, u"/usr/bin/lp"_s);
    EXPECT_EQ(s.label.print.arguments, QStringList{u"%f"_s});
    EXPECT_TRUE(s.label.keep);
    EXPECT_EQ(s.label.kind, issuance::kDocLabel);
    // Nothing about documentation was set in the request, so it is neither asked for nor kept, yet
    // its kind is still filled in.
    EXPECT_FALSE(s.documentation.asked);
    EXPECT_FALSE(s.documentation.keep);
    EXPECT_EQ(s.documentation.kind, issuance::kDocDocumentation);
}

} // namespace
