/*
 * Tests the steps around a report that need no server: the time stamp, the message for a server
 * result, the writing of the file with its style, the question for a file name and the selection
 * remembered in the registry. The file tests share a temporary tree with a styles folder and an
 * output folder. Message boxes and file dialogs are answered by a script, which has to be filled
 * before the call that opens them. The registry test clears its key before and after, as that
 * state outlives a single test.
 */
#include "shell/Reports.h"

#include "core/Registry.h"
#include "core/ResString.h"
#include "gui_test/Script.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Gives "<missing>" for a file that can't be opened, so a failed comparison tells an absent file
// from an empty one.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE can only be used in such a function. The file is closed at the
// end of the scope, so the data can be read back right after the call.
void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Starts each test with one style, raport.xsl, and an empty output folder; both lie in dir and
// vanish with it.
struct ReportFiles : testing::Test {
    QTemporaryDir dir;
    QString styles, out;
    gui_test::Script script;
    ReportFiles()
    {
        styles = dir.filePath("styles");
        out = dir.filePath("out");
        QDir().mkpath(styles);
        QDir().mkpath(out);
        Write(styles + "/raport.xsl", "<xsl/>");
    }
};

}  // namespace

TEST(Reports, StampAndServerResults)
{
    // Every part is padded to its full width: 4 March 05:06:07 gives 20260304050607, so a stamp
    // has 14 digits here.
    EXPECT_EQ(ReportStamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), "20260304050607");
    EXPECT_EQ(ReportStamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))), "20261231235959");

    gui_test::Script script;
    // Two boxes for three calls: result 0 shows nothing, a bad range has a text of its own, and
    // another code such as 7 shows the message passed in.
    script.MessageBox(IDOK, GetResString(IDS_REPORT_BAD_RANGE), MB_OK)
        .MessageBox(IDOK, GetResString(IDS_REPORT_MT_FAILED), MB_OK);
    EXPECT_TRUE(CheckReportResult(0, IDS_REPORT_MT_FAILED));
    EXPECT_FALSE(CheckReportResult(kReportBadRange, IDS_REPORT_MT_FAILED));
    EXPECT_FALSE(CheckReportResult(7, IDS_REPORT_MT_FAILED));
}

TEST_F(ReportFiles, XmlReportGetsItsStyleTextReportDoesNot)
{
    const QByteArray text = QStringLiteral("<raport>Zażółć</raport>").toUtf8();
    // An older style already lies beside the report and must be replaced. QFile::copy does not
    // overwrite an existing file, so a plain copy would leave "old" there.
    Write(out + "/raport.xsl", "old");
    ASSERT_TRUE(WriteReportFile(out + "/r.xml", text, kReportFormatXml, styles, "raport.xsl"));
    EXPECT_EQ(Read(out + "/r.xml"), text);
    EXPECT_EQ(Read(out + "/raport.xsl"), "<xsl/>");

    // Empties the output folder, as the style from the first half would otherwise spoil the last
    // check.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    ASSERT_TRUE(WriteReportFile(out + "/r.txt", "a;b\n", kReportFormatText, styles, "raport.xsl"));
    EXPECT_EQ(Read(out + "/r.txt"), "a;b\n");
    EXPECT_FALSE(QFile::exists(out + "/raport.xsl"));
}

TEST_F(ReportFiles, FailuresAreShownNotPassedOver)
{
    // A folder that does not exist, then a style that does not exist, then a
    // style name with folders, which only names a file of the style folder.
    script.MessageBox(IDOK, "nie.ma", MB_OK | MB_ICONERROR)
        .MessageBox(IDOK, "brak.xsl", MB_OK | MB_ICONERROR)
        .MessageBox(IDOK, "passwd", MB_OK | MB_ICONERROR);
    EXPECT_FALSE(WriteReportFile(dir.filePath("nie.ma/r.xml"), "x", kReportFormatXml, styles, "raport.xsl"));
    // The output folder exists here, so it is the missing style alone that makes the call return
    // false.
    EXPECT_FALSE(WriteReportFile(out + "/r.xml", "x", kReportFormatXml, styles, "brak.xsl"));
    EXPECT_FALSE(WriteReportFile(out + "/r2.xml", "x", kReportFormatXml, styles, "../../etc/passwd"));
    EXPECT_FALSE(QFile::exists(out + "/passwd"));
}

TEST_F(ReportFiles, SaveAsksWithTheProposedNameAndACancelSavesNothing)
{
    ReportRequest request;
    request.format = kReportFormatXml;
    request.style = "raport.xsl";
    request.styleFolder = styles;
    request.reportsFolder = out;
    // The first answer, nullopt, stands for a cancelled dialog, the second for a chosen file. They
    // are used up in this order by the two SaveReport calls.
    script.SaveFile(std::nullopt).SaveFile(out + "/wybrany.xml");
    EXPECT_FALSE(SaveReport(request, "<r/>", IDS_REPORT_MT_XML_NAME, IDS_REPORT_MT_TXT_NAME));
    // Checked between the calls: after a cancel neither the report nor its style may be there.
    EXPECT_TRUE(QDir(out).isEmpty());
    EXPECT_TRUE(SaveReport(request, "<r/>", IDS_REPORT_MT_XML_NAME, IDS_REPORT_MT_TXT_NAME));
    EXPECT_EQ(Read(out + "/wybrany.xml"), "<r/>");
    EXPECT_TRUE(QFile::exists(out + "/raport.xsl"));
    const auto seen = script.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].text.contains("Wybierz plik do zapisu raportu")) << seen[0].text.toStdString();
}

TEST(Reports, FormSelectionLivesUnderTheProgramsKey)
{
    CRegistry key;
    key.SetRoot(win::HKEY_CURRENT_USER);
    key.SetBasePath(QString::fromUtf16(kReportsFormKey));
    // Removes what an earlier run may have left, so that the first load shows the state before
    // anything is saved.
    key.DeleteKey(u"");
    const ReportSelection empty = LoadReportSelection();
    // Nothing stored reads as -1, which can't be mistaken for a valid index such as 0.
    EXPECT_EQ(empty.list, -1);
    EXPECT_EQ(empty.format, -1);
    EXPECT_TRUE(empty.styleXml.isEmpty());
    ASSERT_TRUE(SaveReportSelection({1, kReportFormatXml, "raport.xsl"}));
    const ReportSelection read = LoadReportSelection();
    EXPECT_EQ(read.list, 1);
    EXPECT_EQ(read.format, kReportFormatXml);
    EXPECT_EQ(read.styleXml, "raport.xsl");
    // Reads the value past LoadReportSelection, to pin down the key and the value name it is
    // stored under.
    EXPECT_EQ(key.ReadString(u"", u"StyleXml"), "raport.xsl");
    EXPECT_TRUE(QString::fromUtf16(kReportsFormKey).startsWith("Software\\Halvor\\Tarnel\\"));
    key.DeleteKey(u"");
}
