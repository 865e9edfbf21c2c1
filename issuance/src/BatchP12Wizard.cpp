/*
 * Turns the answers held by the request and batch dialogs, plus the stored options, into one
 * settings value for a PKCS#12 batch. The code copies and normalises only: it opens no file,
 * starts no process and reports no error, so odd input travels on into the result. Dialog integers
 * become booleans, template names become paths under their configured folders, and print command
 * lines are broken into program and arguments. Label and documentation printing share one building
 * routine, so both follow the same rules.
 */
#include "issuance/BatchP12Wizard.h"

#include "core/KypKey.h"
#include "core/RovOption.h"

#include <QDir>
#include <QProcess>

namespace issuance {

void SetDocumentPrints(const DocumentChoice& labelChoice, const DocumentChoice& docChoice, const CRovOption& options,
                       DocumentPrint& label, DocumentPrint& documentation)
{
    const auto document = [](bool asked, const QString& folder, const QString& name, int copies, const QString& out,
                             const QString& pattern, const PrintCommand& print) {
        DocumentPrint doc;
        doc.asked = asked;
        // filePath only joins strings and does not check that the file exists; an absolute name is
        // returned as it is, ignoring the folder.
        doc.templatePath = QDir(folder).filePath(name);
        doc.copies = copies;
        doc.outputFolder = out;
        // An empty option must not overwrite the pattern that DocumentPrint starts with.
        if (!pattern.isEmpty())
            doc.filePattern = pattern;
        doc.print = print;
        return doc;
    };
    label = document(labelChoice.asked, options.GetLabelTemplateDir(), labelChoice.templateName, labelChoice.copies,
                     options.GetLabelOutputDir(), options.GetLabelFileNamePattern(),
                     PrintCommandOf(options.GetLabelPrintProg(), options.GetLabelPrinterName(), QString()));
    documentation = document(docChoice.asked, options.GetDocTemplateDir(), docChoice.templateName, docChoice.copies,
                             options.GetDocOutputDir(), options.GetDocFileNamePattern(),
                             PrintCommandOf(options.GetDocPrintProg(), options.GetDocPrinterName(), QString()));
    // Set only after the assignments above, because those replace the whole struct and would wipe
    // an earlier keep or kind.
    label.keep = labelChoice.keep;
    label.kind = kDocLabel;
    documentation.keep = docChoice.keep;
    documentation.kind = kDocDocumentation;
}

BatchP12Settings BatchP12SettingsFrom(const requests::CDlgReqKeyCert::DATA& request,
                                      const requests::CDlgReqBatchConfig::DATA& batch, const CRovOption& options)
{
    BatchP12Settings s;
    s.policyId = request.m_iCbxCertPolicy;
    s.policyName = request.m_strCbxCertPolicy;
    // Any value other than kKeyGenCa falls back to kKeyGenHsm, so an unexpected option value never
    // reaches the settings.
    s.keySource = options.GetP12KeyGenType() == kKeyGenCa ? kKeyGenCa : kKeyGenHsm;
    s.registrationMode = batch.m_iAccountMode;
    s.updateMode = batch.m_bBtnSkipDifferent ? 1 : 0;
    s.inputFile = batch.m_strBatchFile;
    // Flag and number are copied independently and no range is checked: first 10 with last 5
    // passes through unchanged, and a number is stored even when its flag is off.
    s.firstGiven = batch.m_bBtnFirst != 0;
    s.firstRecord = batch.m_iFirst;
    s.lastGiven = batch.m_bBtnLast != 0;
    s.lastRecord = batch.m_iLast;
    s.operationsLog = batch.m_registers[requests::kRegOperations];
    s.errorLog = batch.m_registers[requests::kRegErrors];
    s.goodRecords = batch.m_registers[requests::kRegCorrect];
    s.badRecords = batch.m_registers[requests::kRegWrong];
    s.reportFile = batch.m_registers[requests::kRegReport];
    s.repFormat = options.GetBatchRepFormat();
    s.baseFolder = options.GetSaveDefDir();
    s.createDir = request.m_bBtnCreateDir != 0;
    s.dirName = request.m_strEdDirName;
    s.separateFiles = request.m_iP12File != 0;
    s.trustedNames = options.GetCertificateNames();
    s.trustedPaths = options.GetCertificatePaths();
    // A null page pointer is accepted; the fields set in this block then keep the values
    // BatchP12Settings was constructed with. The same holds for m_pKeyCert below.
    if (const auto* p12 = request.m_pP12) {
        s.p12FileName = p12->m_strEdFileName;
        s.friendlyName = p12->m_strEdFriendlyName;
        s.passwordMode = p12->m_iNUSPass;
        s.passwordType = p12->m_iCbxPassType;
        s.passwordLength = p12->m_iEdPassCount;
        s.addTrustedCertificates = p12->m_bBtnAddCerts != 0;
        // Without this test an empty name would resolve to the template folder itself, and the
        // setting would no longer look unset.
        if (!p12->m_strCbxPassTemplate.isEmpty())
            s.envelopeTemplate = QDir(options.GetPassTemplateDir()).filePath(p12->m_strCbxPassTemplate);
    }
    if (const auto* files = request.m_pKeyCert) {
        s.keyFileName = files->m_strEdPkName;
        s.certFileName = files->m_strEdCertName;
        s.certFormat = files->m_iCbxCertFormat;
        s.writePublicKey = files->m_bBtnPub != 0;
        s.publicKeyFileName = files->m_strEdPubName;
        s.copyTrustedFiles = files->m_bBtnExt != 0;
    }
    // The envelope's print command, never through a shell.
    s.envelopeFolder = options.GetPinPrinterTmpDir();
    s.printerName = options.GetPinPrinterName();
    // Splits on spaces while honouring double quotes: lpr -o "two words" yields lpr, -o and two
    // words. A program path containing spaces therefore has to be quoted in the option.
    QStringList command = QProcess::splitCommand(options.GetPinPrintProg());
    if (!command.isEmpty()) {
        // takeFirst needs a non-empty list, hence the guard, and also removes the program, so what
        // remains is exactly the argument list. Swapping these two lines would pass the program
        // name as its own first argument.
        s.printProgram = command.takeFirst();
        s.printArguments = command;
    }
    // This call hands over the whole request instead of two separate choices, so it uses a
    // different overload from the one defined above.
    SetDocumentPrints(request, options, s.label, s.documentation);
    return s;
}

} // namespace issuance
