// The subscriber import file read against a profile: its header, records and
// checks, the files its records name, and the report files it writes.
#include "issuance/TxtDbase.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "core/RegularFile.h"
#include "core_test/InputFiles.h"
#include "core_test/Script.h"
#include "remote/CliAttrValueBase.h"
#include "resources/string_ids.h"
#include "testpki/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Qt::Literals::StringLiterals;
using issuance::CTxtDbase;

namespace {

// A subscriber profile whose attributes have the labels given.
struct Profile : remote::ISubscriberProfile {
    explicit Profile(const QStringList& labels)
    {
        // Ids and columns count from 1, positions from 0. The description differs from the label
        // ("b" has "b opis"), so a test can tell which of the two a message quotes.
        for (int i = 0; i < labels.size(); ++i) {
            remote::SubscriberAttr a;
            a.id = i + 1;
            a.dataType = 1;
            a.column = i + 1;
            a.label = labels[i];
            a.description = labels[i] + u" opis"_s;
            a.position = i;
            attrs.push_back(a);
        }
        // The pointers are taken in a second loop because push_back may move the elements while
        // attrs still grows. For the same reason attrs must not change after construction.
        for (const auto& a : attrs)
            views.push_back(&a);
    }
    int GetId() const override { return 1; }
    QString GetName() const override { return u"Pracownik"_s; }
    std::span<const remote::SubscriberAttr* const> GetAttrs() const override { return views; }
    std::vector<remote::SubscriberAttr> attrs;
    std::vector<const remote::SubscriberAttr*> views;
};

// There is no tab or line end after the third name; each test adds its own columns and line end.
const QByteArray kFixed = "parentNodeName\tparentNodeProfileName\tclientProfileName";

class ImportFile : public ::testing::Test {
protected:
    // Calls with the default name overwrite the same wsad.txt. The QFile is closed when the
    // function returns, so the bytes are on disk before a load opens them.
    QString Write(const QByteArray& bytes, const char* name = "wsad.txt")
    {
        const QString path = QString::fromStdString(scratch(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The file loaded against a profile of the labels.
    std::unique_ptr<CTxtDbase> Loaded(const QByteArray& bytes, const QStringList& labels, bool* ok,
                                      int conversion = CTxtDbase::kUtf8)
    {
        // The encoding and the profile are both set before Load, which checks the header against
        // the profile's labels.
        auto file = std::make_unique<CTxtDbase>(nullptr, Write(bytes), false);
        file->SetConversion(conversion);
        file->SetSubscriberProfile(std::make_shared<Profile>(labels));
        *ok = file->Load();
        return file;
    }

    testpki::Scratch scratch;
    core_test::Script boxes;
};

TEST_F(ImportFile, TheHeaderExampleLoadsWithItsColumnsAndCertificates)
{
    bool ok = false;
    // The header keeps no line end: a subscriber field may come last too.
    const QByteArray header = kFixed + "\tA\tB\tCert_1_CN\tCert_1_E\tCert_2_CN\r\n";
    auto file = Loaded(header + "Centrala\tJednostka\tPracownik\tx\ty\tJan\tjan@example.pl\tJan\r\n"
                                "# a comment line\n"
                                "\tJednostka\tPracownik\tx\ty\tAnna\t\tAnna\n",
                       {u"a"_s, u"b"_s}, &ok);
    ASSERT_TRUE(ok) << file->LastError().toStdString();
    // Three fixed columns, the fields A and B, and three certificate columns make 8.
    EXPECT_EQ(file->GetColumnCount(), 8);
    // The header's spelling is returned although the profile says "a" and "b", so labels are
    // matched without regard to case.
    EXPECT_EQ(file->GetSubscriberFieldNames(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(file->GetCertificateColumns(1), (QStringList{u"CN"_s, u"E"_s}));
    EXPECT_EQ(file->GetCertificateColumns(2), (QStringList{u"CN"_s}));
    EXPECT_EQ(file->GetHighestCertificate(), 2);
    // The line starting with # is skipped and takes no index, so Anna's record is number 1,
    // counted from 0.
    ASSERT_EQ(file->GetRecordCount(), 2);
    // The leading tab and the doubled tab are empty values and must stay, or the later values
    // would shift to other columns.
    EXPECT_EQ(file->GetRecord(1), u"\tJednostka\tPracownik\tx\ty\tAnna\t\tAnna"_s);
    // An index past the last record gives an empty string.
    EXPECT_EQ(file->GetRecord(2), QString());

    bool last = false;
    // B stands right before the CRLF. A carriage return left on it would give "B\r", which matches
    // no label.
    auto lastField = Loaded(kFixed + "\tA\tB\r\nw\tx\ty\tz\tv\r\n", {u"a"_s, u"b"_s}, &last);
    EXPECT_TRUE(last) << lastField->LastError().toStdString();
}

TEST_F(ImportFile, HeaderAndRecordFaultsAreRefusedWithTheirMessage)
{
    // The rows fix the accepted certificate numbers as 1 to 31: Cert_31_CN loads, 32 and 0 each
    // get a message of their own, and x is no number. The prefix is case-sensitive, so CERT_1_CN
    // has to match a subscriber label instead. The field name message pairs the header's "C" with
    // the profile's description "b opis".
    const struct Case {
        const char* name;
        QByteArray header;
        QStringList labels;
        QString message;  // empty: the file loads
    } cases[] = {
        {"CERT_ in capitals is a field", kFixed + "\tA\tCERT_1_CN", {u"a"_s, u"cert_1_cn"_s}, {}},
        {"highest number", kFixed + "\tA\tCert_31_CN", {u"a"_s}, {}},
        {"no number", kFixed + "\tA\tCert_x_CN", {u"a"_s}, FormatRes(IDS_IMPORT_CERT_COLUMN, u"Cert_x_CN"_s)},
        {"too high", kFixed + "\tA\tCert_32_CN", {u"a"_s}, GetResString(IDS_IMPORT_TOO_MANY_CERTS)},
        {"zero", kFixed + "\tA\tCert_0_CN", {u"a"_s}, FormatRes(IDS_IMPORT_CERT_NUMBER, u"Cert_0_CN"_s)},
        {"first column", "parent\tparentNodeProfileName\tclientProfileName\tA", {u"a"_s},
         GetResString(IDS_IMPORT_FIRST_COLUMN)},
        {"third column missing", "parentNodeName\tparentNodeProfileName", {}, GetResString(IDS_IMPORT_THIRD_COLUMN)},
        {"field count", kFixed + "\tA", {u"a"_s, u"b"_s}, GetResString(IDS_IMPORT_FIELD_COUNT)},
        {"field name", kFixed + "\tA\tC", {u"a"_s, u"b"_s}, FormatRes(IDS_IMPORT_FIELD_NAME, u"C"_s, u"b opis"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A box is queued just for the rows that are refused; a header without any record loads
        // silently.
        if (!c.message.isEmpty())
            boxes.MessageBox(IDOK, c.message);
        bool ok = false;
        auto file = Loaded(c.header + "\n", c.labels, &ok);
        EXPECT_EQ(ok, c.message.isEmpty());
        EXPECT_EQ(file->LastError(), c.message);
        boxes.CheckDone();
    }

    // A record with a value too few; a long line stays one record.
    boxes.MessageBox(IDOK, FormatRes(IDS_IMPORT_RECORD_FIELDS, 2, 4, 5));
    // Starts as true, so the false expected below can come only from Load.
    bool ok = true;
    // The message's numbers are record 2, 4 values found and 5 needed (three fixed, A and B). If
    // the 5000-character value were split over several records, the short line would no longer be
    // the second.
    Loaded(kFixed + "\tA\tB\n" + "a\tb\tc\t" + QByteArray(5000, 'x') + "\te\n" + "a\tb\tc\td\n", {u"a"_s, u"b"_s},
           &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ImportFile, OnlyARegularFileWithinTheBoundIsReadAndNeverWaitedFor)
{
    core_test::RefusedInputs refused(scratch("refused"), CTxtDbase::kMaxImportFileBytes);
    ASSERT_TRUE(refused.Ok());
    for (const core_test::RefusedInput& input : refused.Inputs()) {
        SCOPED_TRACE(input.kind);
        const QString message = RegularFileMessage(input.result, input.path);
        boxes.MessageBox(IDOK, message);
        // Built by hand because Loaded would write a file of its own instead of opening the
        // refused input.
        CTxtDbase file(nullptr, input.path, false);
        file.SetConversion(CTxtDbase::kUtf8);
        file.SetSubscriberProfile(std::make_shared<Profile>(QStringList{u"a"_s}));
        EXPECT_FALSE(file.Load());
        EXPECT_EQ(file.LastError(), message);
        // After a failed load a negative count is accepted as well as zero.
        EXPECT_LE(file.GetRecordCount(), 0);
        boxes.CheckDone();
    }
}

// A file in the encoding the option names reads as iconv reads it; an
// encoding that cannot be used, or bytes that are none of UTF-8, are refused
// with its message.
TEST_F(ImportFile, RecordsAreReadInTheEncodingTheOptionNames)
{
    const QString text = u"Centrala\tJednostka\tPracownik\tŁódź\tŻółć"_s;
    const struct Row {
        const char* iconvName;  // null: the bytes are the text's UTF-8
        // The rows pair 1 with ISO-8859-2, 2 with CP1250 and 3 with CP852; 7 and 99 name no usable
        // encoding, so even good text is refused under them.
        int conversion;
        bool loads;
        // Empty means that the row uses the text above. The _ba suffix in the last row keeps the
        // bytes after the NUL, where a plain char pointer would end the value at "Ko".
        QByteArray bytes = {};  // these instead of the text
    } rows[] = {
        {"ISO-8859-2", 1, true}, {"CP1250", 2, true}, {"CP852", 3, true}, {nullptr, 7, false}, {nullptr, 99, false},
        {nullptr, CTxtDbase::kUtf8, true},
        {"CP1250", CTxtDbase::kUtf8, false},
        {nullptr, CTxtDbase::kUtf8, false, "Centrala\tJednostka\tPracownik\t\xC5\tx"},  // half a character
        // A NUL stays in its value, for the import to refuse with its field.
        {nullptr, 0, true, "Centrala\tJednostka\tPracownik\tKo\0wal\tx"_ba},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.conversion);
        QByteArray bytes = row.bytes.isEmpty() ? text.toUtf8() : row.bytes;
        // The bytes come from the iconv program, so the expected encoding does not depend on the
        // reader under test.
        if (row.iconvName) {
            QProcess iconv;
            iconv.start(u"iconv"_s, {u"-f"_s, u"UTF-8"_s, u"-t"_s, QString::fromLatin1(row.iconvName)});
            ASSERT_TRUE(iconv.waitForStarted(60'000)) << "iconv is needed";
            iconv.write(bytes);
            // iconv reads until the end of its input; with the channel left open it would not exit
            // and the wait below would time out.
            iconv.closeWriteChannel();
            ASSERT_TRUE(iconv.waitForFinished(60'000));
            bytes = iconv.readAllStandardOutput();
            // Unchanged bytes would mean the row tests UTF-8 again and not the encoding it names.
            ASSERT_NE(bytes, text.toUtf8());
        }
        if (!row.loads)
            boxes.MessageBox(IDOK, GetResString(IDS_IMPORT_CONVERSION));
        bool ok = false;
        // The header is plain ASCII, which has the same bytes in these encodings, so it needs no
        // conversion.
        auto file = Loaded(kFixed + "\tA\tB\r\n" + bytes + "\r\n", {u"a"_s, u"b"_s}, &ok, row.conversion);
        EXPECT_EQ(ok, row.loads) << file->LastError().toStdString();
        if (row.loads) {
            ASSERT_EQ(file->GetRecordCount(), 1);
            // The one loading row with bytes of its own is ASCII plus a NUL, so fromLatin1
            // restores it exactly, NUL included.
            EXPECT_EQ(file->GetRecord(0), row.bytes.isEmpty() ? text : QString::fromLatin1(row.bytes));
        } else {
            EXPECT_EQ(file->LastError(), GetResString(IDS_IMPORT_CONVERSION));
        }
        boxes.CheckDone();
    }
}

TEST_F(ImportFile, ARecordNamesOnlyFilesInsideTheImportFolder)
{
    std::filesystem::create_directories(scratch("wsad/zdjecia"));
    const QString folder = QString::fromStdString(scratch("wsad/"));
    QFile photo(folder + u"zdjecia/jan.jpg"_s);
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("JPEG");
    photo.close();
    // This file lies one level above wsad, the import folder, and is what the outside names below
    // try to reach.
    QFile secret(QString::fromStdString(scratch("tajne.key")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("KEY");
    secret.close();
    std::filesystem::create_symlink(scratch("tajne.key"), scratch("wsad/link.key"));

    // wsad.txt is never written or loaded here: ReadRecordFile works from the folder of the path
    // given to the constructor.
    CTxtDbase file(nullptr, folder + u"wsad.txt"_s, false);
    QString error;
    const auto bytes = file.ReadRecordFile(u"zdjecia/jan.jpg"_s, error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "JPEG");
    // The names cover a step up, a climb through a subfolder that does exist, an absolute path, a
    // link inside the folder whose target is outside, and a backslash as separator. The link shows
    // that comparing the path's text would not be enough.
    for (const QString& outside : {u"../tajne.key"_s, u"zdjecia/../../tajne.key"_s,
                                   QString::fromStdString(scratch("tajne.key")), u"link.key"_s, u"..\\tajne.key"_s}) {
        SCOPED_TRACE(outside.toStdString());
        EXPECT_FALSE(file.ReadRecordFile(outside, error));
        // The message quotes the name as the record gives it, not the resolved path.
        EXPECT_EQ(error, FormatRes(IDS_IMPORT_FILE_OUTSIDE, outside));
    }
    // A missing file inside the folder gets the read error, so the two messages tell a wrong place
    // from a missing file.
    EXPECT_FALSE(file.ReadRecordFile(u"zdjecia/brak.jpg"_s, error));
    EXPECT_EQ(error, FormatRes(IDS_IMPORT_FILE_READ, u"zdjecia/brak.jpg"_s));
    // Inside the folder, too, only a regular file within the bound is read,
    // and a named pipe is never waited for.
    core_test::RefusedInputs refused(scratch("wsad/zdjecia"), kMaxInputFileBytes);
    ASSERT_TRUE(refused.Ok());
    for (const core_test::RefusedInput& input : refused.Inputs()) {
        // The name is made relative to the import folder, as a record would give it, and the
        // message must quote it in that form.
        const QString name = u"zdjecia/"_s + QFileInfo(input.path).fileName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(file.ReadRecordFile(name, error));
        EXPECT_EQ(error, RegularFileMessage(input.result, name));
    }
}

TEST_F(ImportFile, ReportFilesKeepTheLinesAsReadAndTagsFillTheFormat)
{
    bool ok = false;
    auto file = Loaded(kFixed + "\tA\tPESEL\r\n" + "n\tp\tPracownik\tZażółć\t../../etc\r\n", {u"a"_s, u"pesel"_s}, &ok);
    ASSERT_TRUE(ok);
    const QString good = QString::fromStdString(scratch("good.txt"));
    ASSERT_TRUE(file->CreateReportFile(good, true));
    // Records are numbered from 1 here, unlike in GetRecord: the file has a single record and 1
    // names it.
    ASSERT_TRUE(file->AppendRecordLine(good, 1));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header and one record give back the input byte for byte, with CRLF line ends and the
    // Polish letters in UTF-8.
    EXPECT_EQ(f.readAll(), kFixed + "\tA\tPESEL\r\n" + "n\tp\tPracownik\tZażółć\t../../etc\r\n");
    // The folder "none" does not exist; the call fails and does not create it.
    EXPECT_FALSE(file->CreateReportFile(QString::fromStdString(scratch("none/good.txt")), true));

    CSmartTag a;
    a.SetRtfEscape(false);
    a.SetTag(u"$(X)"_s, u"x"_s);
    QString format = u"$(X);$(X)"_s;
    const QString report = QString::fromStdString(scratch("report.txt"));
    // The tags are replaced in the caller's own string, so format holds "x;x" afterwards and a
    // further record needs a fresh copy. The line ends with a bare LF, unlike the record lines
    // above.
    ASSERT_TRUE(file->AppendReport(report, &a, nullptr, format, true));
    EXPECT_EQ(format, u"x;x"_s);
    QFile r(report);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), "x;x\n");

    // A log found readable by others is its owner's alone once written to.
    const QString log = QString::fromStdString(scratch("operacje.log"));
    {
        QFile l(log);
        ASSERT_TRUE(l.open(QIODevice::WriteOnly));
    }
    // Read access for others is set explicitly, so the starting mode does not depend on the umask.
    ASSERT_TRUE(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther));
    ASSERT_TRUE(file->AppendUtf16Text(log, u"wiersz"_s));
    EXPECT_EQ(QFile::permissions(log) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // Record values put into a file name cannot climb out of its folder.
    QString name = u"$$PESEL_$$A.p12"_s;
    // PESEL is "../../etc" in record 1 and must lose its slashes and double dots. The value of A
    // and the "_" between the tags come through unchanged, which gives the ending "_Zażółć.p12".
    file->ReplaceRecordTags(name, 1, true);
    EXPECT_FALSE(name.contains(u"/"_s)) << name.toStdString();
    EXPECT_FALSE(name.contains(u".."_s)) << name.toStdString();
    EXPECT_TRUE(name.endsWith(u"_Zażółć.p12"_s)) << name.toStdString();
}

} // namespace
