// The batch PKCS#12 run against the demo server, in an operator's session:
// the PKCS#12 files of a subscriber import file checked with openssl, the
// run's log and record files, a record whose file cannot be written, and
// an abort while the run is paused.
#include "BatchRunKit.h"
#include "RunTestKit.h"
#include "../../core/tests/TestSupport.h"
#include "../../testing/gateway/demo/src/Store.h"

#include "issuance/BatchP12Run.h"
#include "issuance/BatchP12Worker.h"
#include "issuance/RequestTags.h"
#include "issuance/TxtDbase.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "core/TypedValue.h"
#include "core/XmlChars.h"
#include "resources/string_ids.h"
#include "remote/UlvClient.h"
#include "session/ObjectCaches.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

using namespace sessiontest;
using namespace Qt::Literals::StringLiterals;
using issuance::BatchP12Run;
using issuance::CTxtDbase;
using namespace batch_kit;

namespace {

// What the window would show, kept for the test; a hook sees every report line.
struct RecordedView : issuance::IBatchRunView {
    void AddReportLine(int state, const QString& text, bool, bool) override
    {
        lines << text;
        states.push_back(state);
        if (onLine)
            onLine(text);
    }
    void AddErrorLine(int, const QString& text, bool) override { errors << text; }
    void ShowRecordProgress(const QString& text) override { progress << text; }
    void OnRunFinished() override { finished = true; }
    QStringList lines, errors, progress;
    std::vector<int> states;
    bool finished = false;
    std::function<void(const QString&)> onLine;
};

// While it lives, every text begins with its number ("#32519 ..."), so a line
// shows which of two equal texts it was printed with. The texts are asked
// under a language of their own: none kept from before is given again.
class NumberedTexts : public IResourceStrings {
public:
    NumberedTexts() { SetResourceLanguage(0xFC15); }
    ~NumberedTexts() override { SetResourceLanguage(m_language); }
    std::optional<QString> LoadString(uint32_t id) override
    {
        const std::optional<QString> text = m_texts.LoadString(id);
        return text ? std::optional(u'#' + QString::number(id) + u' ' + *text) : std::nullopt;
    }

private:
    IResourceStrings& m_texts = Seam<IResourceStrings>::Get();
    const uint16_t m_language = GetResourceLanguage();
    ScopedSeam<IResourceStrings> m_installed{*this};
};

// The mode a file or folder was made with.
unsigned Mode(const QString& path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The common umask while it lives: outputs owner-only by their own doing.
struct CommonUmask {
    CommonUmask() : before(umask(022)) {}
    ~CommonUmask() { umask(before); }
    mode_t before;
};

class BatchRun : public batch_kit::BatchRunBase {
protected:
    // The settings with a base folder of their own.
    issuance::BatchP12Settings SettingsIn(const std::string& name)
    {
        issuance::BatchP12Settings s = Settings();
        s.baseFolder = QString::fromStdString(scratch(name));
        EXPECT_TRUE(QDir().mkpath(s.baseFolder));
        return s;
    }
    // A document of the template written under the name, into the folder out;
    // the print stub records the printer and the file it was given in calls.
    issuance::DocumentPrint Document(const char* name, const QByteArray& text, const QString& out,
                                     const QString& calls)
    {
        issuance::DocumentPrint d;
        d.asked = true;
        d.templatePath = QString::fromStdString(scratch(name));
        QFile t(d.templatePath);
        EXPECT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(text);
        d.outputFolder = out;
        d.filePattern = QString::fromLatin1(name) + u"_$(CertID).txt"_s;
        d.print = {u"/bin/sh"_s, u"Etykiety"_s,
                   {u"-c"_s, u"printf '%s|%s\\n' \"$0\" \"$1\" >> \"$2\""_s, u"%p"_s, u"%f"_s, calls}, QString()};
        return d;
    }
    RecordedView view;
};

TEST_F(BatchRun, EachRecordGetsItsOwnPkcs12WithItsOwnPasswordAndTheRunItsFiles)
{
    const CommonUmask common;
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    const issuance::BatchP12Settings s = Settings();
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();

    EXPECT_TRUE(view.finished);
    const issuance::BatchCounters& c = run.Counters();
    EXPECT_EQ(c.records, 3);
    EXPECT_EQ(c.goodRecords, 3);
    EXPECT_EQ(c.badRecords, 0);
    EXPECT_EQ(c.issues, 3);
    EXPECT_EQ(c.goodIssues, 3) << view.lines.join(u'\n').toStdString();
    // Each request's validity, certificate and key, under the request line.
    for (const QString& kind : {u"\t[Cert: "_s, u"\t[Key: "_s})
        EXPECT_EQ(view.lines.filter(QRegularExpression(u"^"_s + QRegularExpression::escape(kind) +
                                                       u"\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d \\.\\.\\. "_s))
                      .size(),
                  3)
            << kind.toStdString();
    EXPECT_EQ(view.progress, (QStringList{FormatRes(IDS_BATCH_RECORD_PROGRESS, 1, 3, 33),
                                          FormatRes(IDS_BATCH_RECORD_PROGRESS, 2, 3, 67),
                                          FormatRes(IDS_BATCH_RECORD_PROGRESS, 3, 3, 100)}));

    // One envelope a record, in order, each holding that record's password.
    const QList<QByteArray> passwords = ReadAll(printed).split('\n');
    ASSERT_EQ(passwords.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QByteArray& password = passwords[i];
        EXPECT_EQ(password.size(), 8);
        EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }));
        const std::string p12 = (folder + u"/"_s + QString::fromLatin1(kPesel[i]) + u".p12"_s).toStdString();
        struct stat st {};
        ASSERT_EQ(stat(p12.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::string out;
        EXPECT_EQ(testpki::Openssl({"pkcs12", "-info", "-in", p12, "-passin", "pass:" + password.toStdString(),
                                    "-nodes"},
                                   &out),
                  0)
            << out;
        EXPECT_NE(out.find("BEGIN PRIVATE KEY"), std::string::npos);
        EXPECT_NE(out.find("BEGIN CERTIFICATE"), std::string::npos);
        // Another record's password does not open it.
        EXPECT_NE(testpki::Openssl({"pkcs12", "-info", "-in", p12, "-passin",
                                    "pass:" + passwords[(i + 1) % 3].toStdString(), "-nokeys"}),
                  0);
        std::string subject;
        EXPECT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", "pass:" + password.toStdString(), "-nokeys",
                                    "-clcerts"},
                                   &subject),
                  0);
        EXPECT_NE(subject.find(QString::fromUtf8(kRecords[i]).split(u'\t')[8].toStdString()), std::string::npos)
            << subject;
    }

    // Good records: the header and each record as it was read; bad: the header.
    EXPECT_EQ(ReadAll(s.goodRecords), kHeader + kRecords[0] + kRecords[1] + kRecords[2]);
    EXPECT_EQ(ReadAll(s.badRecords), kHeader);
    const QString operations = FromUtf16(ReadAll(s.operationsLog));
    EXPECT_TRUE(operations.contains(FormatRes(IDS_BATCH_RECORD_BEGIN, 3)));
    EXPECT_TRUE(operations.contains(GetResString(IDS_BATCH_FINISHED)));
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join(u'\n').toStdString();
    // The logs and records hold subscriber data: their owner's alone.
    for (const QString& file : {s.operationsLog, s.errorLog, s.goodRecords, s.badRecords, s.reportFile})
        EXPECT_EQ(Mode(file), 0600u) << file.toStdString();
    // The report's lines name subscriber and certificate, never a password.
    const QList<QByteArray> report = ReadAll(s.reportFile).split('\n');
    ASSERT_EQ(report.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(report[i].endsWith(';')) << report[i].toStdString();
        for (const QByteArray& password : passwords.mid(0, 3)) {
            EXPECT_FALSE(report[i].contains(password));
            EXPECT_FALSE(operations.contains(QString::fromLatin1(password)));
        }
    }
}

TEST_F(BatchRun, SeparateFilesHoldTheKeyOwnerOnlyAndTheCertificateOfThatKey)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    issuance::BatchP12Settings s = Settings();
    s.separateFiles = true;
    s.keyFileName = u"$$PESEL.key"_s;
    s.certFileName = u"$$PESEL.der"_s;
    s.certFormat = 1;
    s.writePublicKey = true;
    s.publicKeyFileName = u"$$PESEL.pub"_s;
    // The trusted certificates' files are copied next to them; one is gone.
    s.copyTrustedFiles = true;
    const testpki::Pki& pki = testpki::Shared();
    const QString gone = QString::fromStdString(scratch("brak.crt"));
    s.trustedNames = {u"CA"_s, u"Brak"_s};
    s.trustedPaths = {QString::fromStdString(pki.ca_cert), gone};
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    EXPECT_EQ(run.Counters().goodIssues, 1) << view.lines.join(u'\n').toStdString();

    const std::string base = (folder + u"/"_s + QString::fromLatin1(kPesel[0])).toStdString();
    struct stat st {};
    ASSERT_EQ(stat((base + ".key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string fromKey, fromCert, published;
    ASSERT_EQ(testpki::Openssl({"pkey", "-in", base + ".key", "-pubout"}, &fromKey), 0);
    ASSERT_EQ(testpki::Openssl({"x509", "-inform", "DER", "-in", base + ".der", "-noout", "-pubkey"}, &fromCert), 0);
    ASSERT_EQ(testpki::Openssl({"pkey", "-pubin", "-in", base + ".pub", "-pubout"}, &published), 0);
    EXPECT_EQ(fromKey, fromCert);
    EXPECT_EQ(published, fromCert);
    const QString copy = folder + u"/"_s + QFileInfo(s.trustedPaths[0]).fileName();
    EXPECT_EQ(ReadAll(copy), ReadAll(s.trustedPaths[0]));
    EXPECT_TRUE(view.lines.contains(FormatRes(IDS_BATCH_TRUSTED_NOT_COPIED, folder + u"/brak.crt"_s)));
    // No PKCS#12 and no envelope: there is no password.
    EXPECT_FALSE(QFileInfo::exists(folder + u"/"_s + QString::fromLatin1(kPesel[0]) + u".p12"_s));
    EXPECT_TRUE(ReadAll(printed).isEmpty());
}

TEST_F(BatchRun, TheTrustedCertificatesThatCanBeReadGoIntoThePkcs12)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    issuance::BatchP12Settings s = Settings();
    s.addTrustedCertificates = true;
    const QString garbage = QString::fromStdString(scratch("garbage.crt"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a certificate");
    }
    const testpki::Pki& pki = testpki::Shared();
    s.trustedNames = {u"CA PEM"_s, u"Zły"_s, u"CA DER"_s};
    s.trustedPaths = {QString::fromStdString(pki.ca_cert), garbage, QString::fromStdString(pki.ca_cert_der)};
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    ASSERT_EQ(run.Counters().goodIssues, 1) << view.lines.join(u'\n').toStdString();
    EXPECT_EQ(view.lines.count(GetResString(IDS_BATCH_TRUSTED_ADDED)), 2);
    EXPECT_EQ(view.lines.count(GetResString(IDS_BATCH_TRUSTED_UNREADABLE)), 1);

    const QByteArray password = ReadAll(printed).split('\n').value(0);
    std::string out;
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", (folder + u"/"_s + QString::fromLatin1(kPesel[0]) + u".p12"_s).toStdString(),
                                "-passin", "pass:" + password.toStdString(), "-nokeys", "-cacerts"},
                               &out),
              0);
    size_t count = 0;
    for (size_t at = out.find("BEGIN CERTIFICATE"); at != std::string::npos; at = out.find("BEGIN CERTIFICATE", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << out;
}

TEST_F(BatchRun, ValuesOfARecordNeverLeadOutOfTheBaseFolder)
{
    const CommonUmask common;
    const QByteArray escaping =
        "Centrala\tJednostka\tPracownik\tUla\tUciekinier\t../../ucieczka\tula@example.pl\tPL\tUla Uciekinier\t"
        "ula@example.pl\r\n";
    ASSERT_TRUE(LoadInput({escaping}));
    issuance::BatchP12Settings s = Settings();
    s.createDir = true;
    s.dirName = u"$(ClientDisplayName)"_s;
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    EXPECT_EQ(run.Counters().goodIssues, 1) << view.lines.join(u'\n').toStdString();
    QStringList written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.dir()))
        if (entry.path().extension() == ".p12")
            written << QString::fromStdString(entry.path().string());
    ASSERT_EQ(written.size(), 1) << written.join(u' ').toStdString();
    EXPECT_TRUE(written[0].startsWith(folder + u"/Ula Uciekinier/"_s)) << written[0].toStdString();
    // The record's folder is its owner's alone.
    EXPECT_EQ(Mode(folder + u"/Ula Uciekinier"_s), 0700u);
}

// A file name that runs through a link the base folder holds is not
// written where the link leads: the record is a failed issue.
TEST_F(BatchRun, AFileNameThroughALinkInTheBaseFolderWritesNothingOutsideIt)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    struct Row {
        const char* name;
        bool separateFiles;
    };
    for (const Row& row : {Row{"pkcs12", false}, Row{"separate", true}}) {
        SCOPED_TRACE(row.name);
        RecordedView seen;
        issuance::BatchP12Settings s = SettingsIn(std::string("link-") + row.name);
        const QString outside = QString::fromStdString(scratch(std::string("outside-") + row.name));
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(QFile::link(outside, s.baseFolder + u"/a"_s));
        s.separateFiles = row.separateFiles;
        s.p12FileName = u"a/$$PESEL.p12"_s;
        s.keyFileName = u"a/$$PESEL.key"_s;
        s.certFileName = u"a/$$PESEL.crt"_s;
        BatchP12Run run(*doc, *input, builder, s, seen);
        run.Run();
        EXPECT_EQ(run.Counters().goodIssues, 0) << seen.lines.join(u'\n').toStdString();
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    }
}

// A record's subfolder that cannot be made is reported with its reason; a
// name that cannot be a folder falls back to the default folder, any other
// failure makes the record a failed issue.
TEST_F(BatchRun, ASubfolderThatCannotBeMadeIsReportedAndTheDefaultFolderTakesItsPlace)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    struct Row {
        const char* name;
        QString dirName;
        bool good;
    };
    const Row rows[] = {
        {"name too long", QString(300, u'k'), true},
        {"a file of that name", u"plik"_s, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordedView seen;
        issuance::BatchP12Settings s = SettingsIn(std::string("podkatalog-") + row.name);
        QFile file(s.baseFolder + u"/plik"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        s.createDir = true;
        s.dirName = row.dirName;
        BatchP12Run run(*doc, *input, builder, s, seen);
        run.Run();
        const QString all = seen.lines.join(u'\n');
        // The line ends with the system's error number.
        const QString notMade = FormatRes(IDS_FOLDER_NOT_CREATED, row.dirName, s.baseFolder, 0).chopped(1);
        EXPECT_TRUE(all.contains(notMade)) << all.toStdString();
        EXPECT_EQ(run.Counters().goodIssues, row.good ? 1 : 0) << all.toStdString();
        if (row.good) {
            QStringList p12 = QDir(s.baseFolder).entryList({u"*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
            ASSERT_EQ(p12.size(), 1);
            EXPECT_TRUE(seen.lines.contains(FormatRes(IDS_RUN_DEFAULT_FOLDER_MADE, p12[0], s.baseFolder)));
            EXPECT_TRUE(QFile::exists(s.baseFolder + u"/"_s + p12[0] + u"/"_s + QString::fromLatin1(kPesel[0]) + u".p12"_s));
        }
    }
}

TEST_F(BatchRun, ThePrinterAndTheEnvelopeFileGoIntoThePrintArgumentsWhereverTheyStand)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    issuance::BatchP12Settings s = Settings();
    s.printerName = u"Koperty"_s;
    const QString out = QString::fromStdString(scratch("wydruk"));
    s.printArguments = {u"-c"_s, u"cat \"${0#--file=}\" > \"$1\""_s, u"--file=%f"_s, out + u"-%p.txt"_s};
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    ASSERT_EQ(run.Counters().goodIssues, 1) << view.lines.join(u'\n').toStdString();
    const QByteArray printed = ReadAll(out + u"-Koperty.txt"_s);
    EXPECT_EQ(printed.size(), 9) << printed.toStdString();
}

// A generated password whose envelope was not printed exists nowhere: the
// record is a failed issue and a bad record, its line says why, and the end
// of the run names the file. The envelope opens with its own three lines. A
// template that holds nothing is unreadable: nothing goes to the printer and
// the failed read is the only line after them.
TEST_F(BatchRun, AFileWhosePasswordEnvelopeWasNotPrintedIsNoGoodIssueAndIsNamed)
{
    struct Row {
        const char* name;
        QString program;
        QStringList args;
        QString why;
        QByteArray templ = "$(PIN)\n";
    };
    const QString missing = QString::fromStdString(scratch("brak-programu"));
    const QString printedTo = QString::fromStdString(scratch("wydruk-pustej"));
    const QString envelope = QString::fromStdString(scratch("koperta.txt"));
    const NumberedTexts numbered;
    const Row rows[] = {
        {"exits non-zero", u"/bin/sh"_s, {u"-c"_s, u"exit 3"_s}, FormatRes(IDS_PRINT_EXIT_CODE, u"/bin/sh"_s, 3)},
        {"does not start", missing, {u"%f"_s}, FormatRes(IDS_PRINT_NOT_STARTED, missing, QString())},
        {"no program set", QString(), {u"%f"_s}, GetResString(IDS_PRINT_NO_PROGRAM)},
        {"an empty template", u"/bin/sh"_s, {u"-c"_s, u"cat \"$0\" >> \"$1\""_s, u"%f"_s, printedTo},
         FormatRes(IDS_BATCH_TEMPLATE_UNREADABLE, envelope), ""},
    };
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordedView seen;
        issuance::BatchP12Settings s = SettingsIn(std::string("pliki-") + row.name);
        s.printProgram = row.program;
        s.printArguments = row.args;
        ASSERT_EQ(s.envelopeTemplate, envelope);
        {
            QFile t(envelope);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
            t.write(row.templ);
        }
        BatchP12Run run(*doc, *input, builder, s, seen);
        run.Run();
        const QString all = seen.lines.join(u'\n');
        EXPECT_EQ(run.Counters().goodIssues, 0) << all.toStdString();
        EXPECT_EQ(run.Counters().failedIssues, 1);
        const qsizetype opening = seen.lines.indexOf(GetResString(IDS_BATCH_ENVELOPE_TEMPLATE));
        ASSERT_GE(opening, 0) << all.toStdString();
        EXPECT_EQ(seen.lines.mid(opening + 1, 2), (QStringList{FormatRes(IDS_BATCH_ENVELOPE_PRINT, u"koperta.txt"_s),
                                                               FormatRes(IDS_BATCH_DOC_TEMPLATE, u"koperta.txt"_s)}));
        const auto why = std::find_if(seen.lines.begin() + opening, seen.lines.end(),
                                      [&](const QString& l) { return l.contains(row.why); });
        ASSERT_NE(why, seen.lines.end()) << all.toStdString();
        EXPECT_EQ(seen.states[static_cast<size_t>(why - seen.lines.begin())], issuance::kLineFailed);
        EXPECT_EQ(seen.lines.contains(FormatRes(IDS_BATCH_PRINTING, row.program)), !row.templ.isEmpty());
        EXPECT_EQ(seen.lines.contains(GetResString(IDS_KEYCERT_ENVELOPE_NOT_PRINTED)), !row.templ.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(printedTo));
        const QString p12 = s.baseFolder + u"/"_s + QString::fromLatin1(kPesel[0]) + u".p12"_s;
        const QString named = FormatRes(IDS_BATCH_PASSWORDS_NOT_PRINTED, p12);
        EXPECT_TRUE(seen.lines.contains(named)) << all.toStdString();
        EXPECT_TRUE(seen.errors.contains(named)) << seen.errors.join(u'\n').toStdString();
        EXPECT_TRUE(ReadAll(s.badRecords).contains(kRecords[0].left(20)));
        EXPECT_FALSE(ReadAll(s.goodRecords).contains(kRecords[0].left(20)));
    }
}

namespace {

// The run where the clock skipped a whole day (Samoa, 30 December 2011); the
// zone is set before the session's threads start.
class BatchRunSkippedDay : public BatchRun {
protected:
    ScopedTimeZone zone{"Pacific/Apia"};
};

class FixedClock : public vocabulary::IClock {
public:
    explicit FixedClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }

private:
    QDateTime now_;
};

} // namespace

// A record whose validity ends on a day that never was is not issued: it is
// a bad record, and its line says why.
TEST_F(BatchRunSkippedDay, ARecordWhoseValidityCannotBeConvertedIsNotIssued)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    const issuance::BatchP12Settings s = Settings();
    const FixedClock clock(QDateTime(QDate(2011, 12, 29), QTime(12, 0)));
    vocabulary::IdReqInterface skipped(clock);
    ASSERT_NO_FATAL_FAILURE(Prepare(skipped));
    skipped.m_iKeyPeriod = skipped.m_iCertPeriod = 86400;
    BatchP12Run run(*doc, *input, skipped, s, view);
    run.Run();
    EXPECT_EQ(run.Counters().goodIssues, 0);
    EXPECT_EQ(run.Counters().failedIssues, 1);
    EXPECT_EQ(view.errors, QStringList{FormatRes(IDS_BATCH_CERT_DATA_ERROR, 1,
                                                 GetResString(IDS_TOKEN_VALIDITY_NOT_CONVERTED))});
    EXPECT_EQ(ReadAll(s.badRecords), kHeader + kRecords[0]);
    EXPECT_EQ(server->gw->Calls("CreateCert"), 0);
}

// A DSA key pair, in a session without a device, is made in software (as
// the key pair run makes it) and goes into the record's PKCS#12.
TEST_F(BatchRun, ADsaKeyPairWithoutADeviceIsMadeInSoftware)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    builder.m_iKeyAlgorithm = 2;
    builder.m_iKeyLength = 2048;
    const issuance::BatchP12Settings s = Settings();
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    ASSERT_EQ(run.Counters().goodIssues, 1) << view.lines.join(u'\n').toStdString();
    const std::string p12 = (folder + u"/"_s + QString::fromLatin1(kPesel[0]) + u".p12"_s).toStdString();
    const std::string key = scratch("dsa.pem");
    const std::string pass = "pass:" + ReadAll(printed).trimmed().toStdString();
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-nocerts", "-nodes", "-out", key}), 0);
    const std::string text = issuance_test::Out({"pkey", "-in", key, "-noout", "-text"});
    EXPECT_NE(text.find("G:"), std::string::npos) << text;
}

TEST_F(BatchRun, AnEmptyRangeWritesTheHeaderAndEnds)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    issuance::BatchP12Settings s = Settings();
    s.firstGiven = s.lastGiven = true;
    s.firstRecord = 5;
    s.lastRecord = 4;
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    EXPECT_TRUE(view.finished);
    EXPECT_EQ(run.Counters().records, 0);
    ASSERT_FALSE(view.lines.isEmpty());
    EXPECT_EQ(view.lines.first(), FormatRes(IDS_BATCH_POLICY, s.policyName));
    EXPECT_TRUE(view.lines.contains(FormatRes(IDS_BATCH_RECORD_COUNT, 0)));
    EXPECT_EQ(view.lines.last(), GetResString(IDS_BATCH_FINISHED));
}

TEST_F(BatchRun, ARecordWhoseFileCannotBeWrittenIsAFailedIssueAndABadRecord)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    const issuance::BatchP12Settings s = Settings();
    // The second record's file name is taken: it is never overwritten.
    const QString taken = folder + u"/"_s + QString::fromLatin1(kPesel[1]) + u".p12"_s;
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("inny plik");
    }
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();

    EXPECT_EQ(run.Counters().goodIssues, 2);
    EXPECT_EQ(run.Counters().failedIssues, 1);
    EXPECT_EQ(ReadAll(taken), "inny plik");
    EXPECT_EQ(ReadAll(s.goodRecords), kHeader + kRecords[0] + kRecords[2]);
    EXPECT_EQ(ReadAll(s.badRecords), kHeader + kRecords[1]);
    EXPECT_EQ(view.errors, QStringList{FormatRes(IDS_BATCH_SAVE_ERROR, 2)});
    EXPECT_TRUE(FromUtf16(ReadAll(s.errorLog)).contains(FormatRes(IDS_BATCH_SAVE_ERROR, 2)));
    // Two envelopes: none for the record without a file.
    EXPECT_EQ(ReadAll(printed).count('\n'), 2);
}

TEST_F(BatchRun, AnAbortWhilePausedEndsTheRunAfterTheCurrentRecord)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    const issuance::BatchP12Settings s = Settings();
    BatchP12Run run(*doc, *input, builder, s, view);
    // Paused as the first record begins; the operator then ends the run.
    std::atomic<bool> pausedOnce{false};
    view.onLine = [&](const QString& text) {
        if (text == FormatRes(IDS_BATCH_RECORD_BEGIN, 1) && !pausedOnce) {
            run.Pause();
            pausedOnce = true;
        }
    };
    std::thread worker([&] { run.Run(); });
    for (int i = 0; i < 100000 && !pausedOnce; ++i)
        std::this_thread::yield();
    ASSERT_TRUE(pausedOnce.load());
    EXPECT_TRUE(run.IsPaused());
    run.Abort();
    worker.join();

    EXPECT_EQ(run.Counters().records, 1);
    EXPECT_EQ(run.Counters().goodIssues, 1);
    EXPECT_EQ(view.lines.last(), GetResString(IDS_BATCH_ABORTED));
    EXPECT_EQ(ReadAll(s.goodRecords), kHeader + kRecords[0]);
}

TEST_F(BatchRun, RegistrationModesFindCreateOrUpdateTheSubscriber)
{
    const QByteArray jan = "Centrala\tJednostka\tPracownik\tJan\tKowalski\t80010112345\tjan.kowalski@example.pl\tPL\t"
                           "Jan Kowalski\tjan.kowalski@example.pl\r\n";
    const QByteArray janMoved = QByteArray(jan).replace("jan.kowalski@example.pl\tPL", "jan@nowy.example.pl\tPL");
    const QByteArray wrongProfile = QByteArray(kRecords[0]).replace("\tPracownik\t", "\tKursant\t");
    ASSERT_TRUE(LoadInput({kRecords[0], jan, janMoved, wrongProfile}));
    const struct Case {
        const char* what;
        int record, mode;
        bool stop, ok, created, updated;
        QString error;
    } cases[] = {
        {"must exist, absent", 1, CTxtDbase::kMustExist, false, false, false, false,
         GetResString(IDS_IMPORT_NO_ACCOUNT)},
        {"find or create, absent", 1, CTxtDbase::kFindOrCreate, false, true, true, false, {}},
        {"must exist, now present", 1, CTxtDbase::kMustExist, false, true, false, false, {}},
        {"the same data", 2, CTxtDbase::kMustExist, true, true, false, false, {}},
        {"other data, skipped", 3, CTxtDbase::kMustExist, true, false, false, false,
         FormatRes(IDS_IMPORT_DATA_MISMATCH, 1)},
        {"other data, updated", 3, CTxtDbase::kFindOrCreate, false, true, false, true, {}},
        {"an unknown mode", 1, 7, false, false, false, false, GetResString(IDS_IMPORT_BAD_PARAMETER)},
        {"another profile", 4, CTxtDbase::kFindOrCreate, false, false, false, false,
         GetResString(IDS_IMPORT_PROFILE_NAME)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUlvClient client(*doc, doc->GetVSpaceID(), doc->GetRaID(), 0);
        CUlvClient node(*doc, 0, 0, 1);
        bool created = false, updated = false;
        QString error;
        EXPECT_EQ(input->ImportSubscriber(false, c.record, client, node, c.mode, c.stop, created, updated, error),
                  c.ok);
        EXPECT_EQ(error, c.error);
        if (c.ok) {
            EXPECT_EQ(created, c.created);
            EXPECT_EQ(updated, c.updated);
            EXPECT_GT(client.GetId(), 0);
            EXPECT_EQ(node.GetId(), 5);  // "Centrala"
        }
    }
    // The update reached the server.
    CUlvClient held(*doc, doc->GetVSpaceID(), doc->GetRaID(), 1);
    held.Load(1);
    ASSERT_EQ(held.GetLastResult(), 0);
    EXPECT_TRUE(QString::fromUtf16(held.GetValueText()).contains(u"jan@nowy.example.pl"_s));
}

// A value of the subscriber's columns holding a separator or a NUL fails its
// record before anything is sent, the line (comments counted) and the field
// named: a separator would write other columns, a NUL would cut the text.
TEST_F(BatchRun, ARecordWithAValueThatWouldRewriteOrCutTheTextSendsNothing)
{
    const QByteArray records[] = {
        QByteArray(kRecords[0]).replace("\tPierwsza\t", "\tKowalski\x1E" "7\x1Fx\t"),
        QByteArray(kRecords[1]).replace("ola@example.pl\tPL", QByteArray("ola@example.pl") + '\0' + "Druga\tPL"),
        QByteArray(kRecords[2]).replace("Centrala", "Cen\x1Ftrala"),
    };
    ASSERT_TRUE(LoadInput({"# komentarz\r\n", records[0], records[1], records[2]}));
    BatchP12Run run(*doc, *input, builder, Settings(), view);
    run.Run();

    const auto refused = [](int line, const QString& field) {
        return FormatRes(IDS_BATCH_SUBSCRIBER_FAILED, GetResString(IDS_IMPORT_RECORD_LINE)
                                                          .arg(line)
                                                          .arg(GetResString(kMsgFieldNotStorable).arg(field)));
    };
    for (const QString& line : {refused(3, u"Nazwisko"_s), refused(4, u"E-mail"_s), refused(5, u"parentNodeName"_s)})
        EXPECT_TRUE(view.lines.contains(line)) << line.toStdString() << '\n' << view.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.Counters().badRecords, 3);
    EXPECT_EQ(run.Counters().goodIssues, 0);
    for (const char* call : {"GetClientNodeByUnique", "FindClient", "CreateClient", "ModifyClient"})
        EXPECT_EQ(server->gw->Calls(call), 0) << call;
}

namespace {

// The subscriber profile with one attribute's data type changed.
struct RetypedProfile : remote::ISubscriberProfile {
    RetypedProfile(const remote::ISubscriberProfile& base, const QString& label, int type)
        : id(base.GetId()), name(base.GetName())
    {
        for (const remote::SubscriberAttr* a : base.GetAttrs())
            if (a) {
                attrs.push_back(*a);
                if (a->label == label)
                    attrs.back().dataType = type;
            }
        for (const remote::SubscriberAttr& a : attrs)
            pointers.push_back(&a);
    }
    int GetId() const override { return id; }
    QString GetName() const override { return name; }
    std::span<const remote::SubscriberAttr* const> GetAttrs() const override { return pointers; }
    int id;
    QString name;
    std::vector<remote::SubscriberAttr> attrs;
    std::vector<const remote::SubscriberAttr*> pointers;
};

} // namespace

// An imported value is checked as the forms check it, by its attribute's
// type: a multi-line text (type 3) may hold a line break and up to 8,192
// characters, a one-line value neither.
TEST_F(BatchRun, AnImportedValueIsCheckedByItsAttributesType)
{
    const QString text(kMaxTypedText, u'x'), line(kMaxTypedLine, u'x');
    const QString broken = u"Pierwsza\rDruga"_s;
    const struct Case {
        const char* what;
        QString surname, email;
        std::optional<QString> refusal;  // nothing: accepted
    } cases[] = {
        {"a text at its bound", text, u"ewa@example.pl"_s, std::nullopt},
        {"a text over its bound", text + u'x', u"ewa@example.pl"_s,
         TypedValueRefusal(u"Nazwisko"_s, text + u'x', TypedValueKind::Text)},
        {"a line break in a text", broken, u"ewa@example.pl"_s, std::nullopt},
        {"a line at its bound", u"Pierwsza"_s, line, std::nullopt},
        {"a line over its bound", u"Pierwsza"_s, line + u'x', TypedValueRefusal(u"E-mail"_s, line + u'x')},
        {"a line break in a line", u"Pierwsza"_s, broken, TypedValueRefusal(u"E-mail"_s, broken)},
    };
    QList<QByteArray> records;
    for (const Case& c : cases)
        records << "Centrala\tJednostka\tPracownik\tEwa\t" + c.surname.toUtf8() + "\t44051401359\t" +
                       c.email.toUtf8() + "\tPL\tEwa Pierwsza\tewa@example.pl\r\n";
    const QString path = QString::fromStdString(scratch("typy.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kHeader + records.join());
    }
    CClientProfile loaded(*doc);
    ASSERT_TRUE(loaded.Load(kSubscriberProfile));
    CTxtDbase import(doc.get(), path, false);
    import.SetConversion(CTxtDbase::kUtf8);
    import.SetSubscriberProfile(std::make_shared<RetypedProfile>(loaded, u"Nazwisko"_s, 3));
    ASSERT_TRUE(import.Load());
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        CUlvClient client(*doc, doc->GetVSpaceID(), doc->GetRaID(), 0);
        CUlvClient node(*doc, 0, 0, 1);
        bool created = false, updated = false;
        QString error;
        EXPECT_EQ(import.ImportSubscriber(true, i + 1, client, node, CTxtDbase::kFindOrCreate, false, created, updated,
                                          error),
                  !c.refusal);
        EXPECT_EQ(error, c.refusal ? GetResString(IDS_IMPORT_RECORD_LINE).arg(i + 2).arg(*c.refusal) : QString());
    }
}

TEST_F(BatchRun, TheWorkerReportsThroughSignalsAndAStopEndsItAfterTheCurrentRecord)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    QStringList lines;
    bool ended = false;
    {
        issuance::BatchP12Worker worker(*doc, *input, builder, Settings());
        QObject::connect(&worker, &issuance::BatchP12Worker::reportLine,
                         [&](int, const QString& text, bool, bool) { lines << text; });
        QObject::connect(&worker, &issuance::BatchP12Worker::ended, [&] { ended = true; });
        ASSERT_TRUE(worker.Start());
        EXPECT_FALSE(worker.Start());
        worker.Pause();
        worker.Stop();
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_LE(worker.Counters().records, 1);
        for (int i = 0; i < 1000 && !ended; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(ended);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), GetResString(IDS_BATCH_ABORTED));
        EXPECT_TRUE(lines.contains(FormatRes(IDS_BATCH_POLICY, builder.m_strPolicyName)));
    }
    // A worker that is never started ends quietly.
    issuance::BatchP12Worker idle(*doc, *input, builder, Settings());
}

// The window pauses and resumes the run from its own thread, once as soon as
// the run is started and then at lines the worker writes: every pause and
// resume is in the operations log once, after its byte-order mark, beside
// every line of the run (tools/tsan.sh runs this under ThreadSanitizer).
TEST_F(BatchRun, PauseAndResumeFromTheWindowWhileTheWorkerWritesTheLog)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    const issuance::BatchP12Settings s = Settings();
    constexpr int kRounds = 12;
    int rounds = 0;
    bool ended = false;
    QStringList lines;
    issuance::BatchP12Worker worker(*doc, *input, builder, s);
    QObject::connect(&worker, &issuance::BatchP12Worker::reportLine, [&](int, const QString& text, bool, bool) {
        lines << text;
        if (rounds < kRounds && !ended) {
            ++rounds;
            worker.Pause();
            worker.Resume();
        }
    });
    QObject::connect(&worker, &issuance::BatchP12Worker::ended, [&] { ended = true; });
    ASSERT_TRUE(worker.Start());
    worker.Pause();
    worker.Resume();
    ASSERT_TRUE(issuance_test::WaitFor([&] { return ended; }));
    EXPECT_EQ(worker.Counters().goodIssues, 2) << lines.join(u'\n').toStdString();
    ASSERT_EQ(rounds, kRounds);
    const QByteArray bytes = ReadAll(s.operationsLog);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << bytes.left(40).toHex().toStdString();
    const QString log = FromUtf16(bytes);
    EXPECT_GE(log.count(u"\r\n"_s), lines.size());
    EXPECT_EQ(log.count(GetResString(IDS_BATCH_PAUSED)), kRounds + 1) << log.toStdString();
    EXPECT_EQ(log.count(GetResString(IDS_BATCH_RESUMED)), kRounds + 1);
    EXPECT_TRUE(log.contains(FormatRes(IDS_BATCH_POLICY, builder.m_strPolicyName)));
}

// The same without Qt between the threads: the window's thread pauses and
// resumes the run while the run's own thread writes the log. Both write
// lines; one at a time. Only ThreadSanitizer catches the run's log lock left
// out: in the ordinary build this test still passes without it (the two
// threads' lines seldom meet). tools/tsan.sh runs it under ThreadSanitizer,
// which sees only the locks of instrumented code (Qt's queued signals of the
// worker above hand data over under Qt's own locks, which it cannot see).
TEST_F(BatchRun, AnotherThreadPausesAndResumesWhileTheRunWritesTheLog)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    const issuance::BatchP12Settings s = Settings();
    BatchP12Run run(*doc, *input, builder, s, view);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        run.Run();
        done = true;
    });
    int rounds = 0;
    do {
        run.Pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        run.Resume();
        ++rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (!done && rounds < 500);
    worker.join();

    EXPECT_EQ(run.Counters().goodIssues, 2) << view.lines.join(u'\n').toStdString();
    const QString log = FromUtf16(ReadAll(s.operationsLog));
    EXPECT_EQ(log.count(u"\r\n"_s), view.lines.size());
    EXPECT_EQ(log.count(GetResString(IDS_BATCH_PAUSED)), rounds) << log.toStdString();
    EXPECT_EQ(log.count(GetResString(IDS_BATCH_RESUMED)), rounds);
    EXPECT_TRUE(log.contains(FormatRes(IDS_BATCH_POLICY, builder.m_strPolicyName)));
}

TEST_F(BatchRun, RequestTagsDescribeTheRequest)
{
    builder.m_bPublish = false;
    builder.m_certFromDate = builder.m_certFromTime = QDateTime(QDate(2025, 3, 5), QTime(8, 7, 9));
    builder.m_strSummary.clear();
    CSmartTag tags;
    tags.SetRtfEscape(false);
    tags.SetTag(u"$(CERT_TOCERT)"_s, u"wcześniej"_s);
    issuance::AddCertRequestTags(builder, tags);
    QString text = u"$(CERT_PUBLISH_MARK)|$(CERT_FROMCERT)|$(CERT_FROMCERT_DMR)|$(CERT_FROMCERT_MR)|$(CERT_TOCERT)|"
                   "$(CERT_REQ)|$(CERT_POLICYNAME)"_s;
    tags.ResetIterator();
    while (const CSmartTag::Tag* tag = tags.GetNextTag())
        text.replace(tag->name, tag->value);
    EXPECT_EQ(text, u" |2025-03-05 08:07:09|05.03.2025|03/2025|wcześniej|"_s + GetResString(IDS_CERT_REQ_HEADER) +
                        u"|Certyfikaty osobiste"_s);
    tags.ResetIterator();
    QString publish;
    while (const CSmartTag::Tag* tag = tags.GetNextTag())
        if (tag->name == u"$(CERT_PUBLISH)"_s)
            publish = tag->value;
    EXPECT_TRUE(publish.startsWith(u"[ ]"_s)) << publish.toStdString();
}

} // namespace

TEST_F(BatchRun, EachRecordGetsItsLabelAndDocumentationWithoutThePassword)
{
    const NumberedTexts numbered;
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    issuance::BatchP12Settings s = Settings();
    const auto path = [this](const char* name) { return QString::fromStdString(scratch(name)); };
    s.envelopeFolder = path("koperty");
    const QString out = path("dokumenty"), calls = path("argv.txt");
    ASSERT_TRUE(QDir().mkpath(s.envelopeFolder) && QDir().mkpath(out));
    s.label = Document("etykieta", "E $(CertID) [$(PIN)]", out, calls);
    s.label.keep = true;
    s.documentation = Document("dokumentacja", "D $(CertID) $(CERT_POLICYNAME) [$(PIN)]", out, calls);
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    ASSERT_EQ(run.Counters().goodIssues, 2) << view.lines.join(u'\n').toStdString();

    const QList<QByteArray> passwords = ReadAll(printed).split('\n');
    ASSERT_EQ(passwords.size(), 3);
    const QList<QByteArray> printedFiles = ReadAll(calls).split('\n');
    ASSERT_EQ(printedFiles.size(), 5) << ReadAll(calls).toStdString();
    QSet<QByteArray> certIds;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QList<QByteArray> argv = printedFiles[i].split('|');
        ASSERT_EQ(argv.size(), 2);
        EXPECT_EQ(argv[0], "Etykiety");
        // Label, then documentation, of the record's own certificate.
        const QString file = QFileInfo(QString::fromUtf8(argv[1])).fileName();
        const QByteArray certId = file.section(u'_', 1).chopped(4).toLatin1();
        certIds.insert(certId);
        const QByteArray text = ReadAll(QString::fromUtf8(argv[1]));
        if (i % 2 == 0) {
            EXPECT_EQ(file, u"etykieta_"_s + QString::fromLatin1(certId) + u".txt"_s);
            EXPECT_EQ(text, "E " + certId + " []");
        } else {
            EXPECT_EQ(file, u"dokumentacja_"_s + QString::fromLatin1(certId) + u".txt"_s);
            EXPECT_EQ(text, "D " + certId + " Certyfikaty osobiste []");
        }
        for (const QByteArray& password : passwords.mid(0, 2))
            EXPECT_FALSE(text.contains(password));
    }
    EXPECT_EQ(certIds.size(), 2);
    // Each document opens with the run's own lines, with no empty line, and
    // tells its file.
    for (const char* name : {"etykieta", "dokumentacja"}) {
        SCOPED_TRACE(name);
        const QStringList opening{GetResString(IDS_BATCH_LABEL_TEMPLATE),
                                  FormatRes(IDS_BATCH_LABEL_PRINT, QString::fromLatin1(name)),
                                  FormatRes(IDS_BATCH_DOC_TEMPLATE, QString::fromLatin1(name))};
        const qsizetype first = view.lines.indexOf(opening[1]) - 1;
        ASSERT_GT(first, 0) << view.lines.join(u'\n').toStdString();
        EXPECT_EQ(view.lines.mid(first, 3), opening);
        EXPECT_FALSE(view.lines[first - 1].isEmpty());
        const QString writing = FormatRes(IDS_BATCH_DOC_WRITING, QDir::toNativeSeparators(out) + u'/' + name);
        EXPECT_EQ(std::count_if(view.lines.begin(), view.lines.end(),
                                [&](const QString& l) { return l.startsWith(writing); }),
                  2);
    }
    // Each record's label is kept once, as its own subscriber's; the
    // documentation is not asked to be.
    const QString stored = FormatRes(IDS_BATCH_LABEL_STORED, 0).section(u'[', 0, 0);
    EXPECT_EQ(view.lines.count(GetResString(IDS_BATCH_DOC_STORING)), 2) << view.lines.join(u'\n').toStdString();
    std::set<std::string> owners;
    for (const QString& line : view.lines) {
        if (!line.startsWith(stored))
            continue;
        const std::optional<gateway_demo::Object> row = server->demo->store().Get("Doc", line.section(u'=', -1).chopped(1).toInt());
        ASSERT_TRUE(row && row->cells.size() > 4) << line.toStdString();
        owners.insert(row->cells[4]);
    }
    EXPECT_EQ(owners.size(), 2u);
    EXPECT_FALSE(owners.count(std::string()));
    // The envelopes' temporary files are gone.
    EXPECT_TRUE(QDir(s.envelopeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A kept documentation is told stored with its record's id, or refused with
// the server's code: one record's store is refused, the other's made.
TEST_F(BatchRun, AKeptDocumentationIsToldStoredOrRefused)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    issuance::BatchP12Settings s = Settings();
    const QString out = QString::fromStdString(scratch("dokumenty"));
    ASSERT_TRUE(QDir().mkpath(out));
    s.documentation = Document("dokumentacja", "D $(CertID)", out, QString::fromStdString(scratch("argv.txt")));
    s.documentation.kind = issuance::kDocDocumentation;
    s.documentation.keep = true;
    server->gw->Inject(gateway::Fault::WrongOperation, "CreateDoc");
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    const std::string all = view.lines.join(u'\n').toStdString();
    ASSERT_EQ(run.Counters().goodIssues, 2) << all;
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 2);
    // The refused store's code follows "0x", the stored record's id "ID=".
    const QString refused = FormatRes(IDS_BATCH_DOC_NOT_STORED, 0u).chopped(1);
    const QString stored = FormatRes(IDS_BATCH_DOC_STORED, 0).section(u'[', 0, 0);
    EXPECT_EQ(view.lines.filter(QRegularExpression(u'^' + QRegularExpression::escape(refused))).size(), 1) << all;
    const QStringList storedLines = view.lines.filter(QRegularExpression(u'^' + QRegularExpression::escape(stored)));
    ASSERT_EQ(storedLines.size(), 1) << all;
    const int id = storedLines[0].section(u'=', -1).chopped(1).toInt();
    EXPECT_EQ(storedLines[0], FormatRes(IDS_BATCH_DOC_STORED, id));
    const std::optional<gateway_demo::Object> row = server->demo->store().Get("Doc", id);
    ASSERT_TRUE(row && row->cells.size() > 4) << storedLines[0].toStdString();
    EXPECT_FALSE(row->cells[4].empty());
}
