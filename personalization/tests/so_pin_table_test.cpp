/*
 * Checks a text table that gives the SO-PIN for a token's serial number, one tab-separated record
 * to a line. A test usually writes the bytes to a temporary file, passes its path to SetPath and
 * calls Load, then Check and FindSoPin. Load refuses files it cannot accept and lines without
 * exactly one tab, while Check looks at the fields of the loaded records. Problems are shown as
 * message boxes, so the expected one has to be scripted before the call that raises it.
 */
#include "personalization/InitTokenTxtDbase.h"

#include "core_test/InputFiles.h"
#include "core_test/Script.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using personalization::CInitTokenTxtDbase;

namespace {

class SoPinTable : public ::testing::Test {
protected:
    // A table file with the bytes, loaded and (when it loads) checked.
    QString Write(const QByteArray& bytes)
    {
        // One file name serves every call, and Truncate drops the earlier bytes, so a table must
        // be loaded before the next Write.
        const QString path = dir.filePath(u"sopins.txt"_s);
        QFile f(path);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The file
        // is flushed and closed when f goes out of scope, before the caller loads it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    core_test::Script script;
};

} // namespace

TEST_F(SoPinTable, LoadsChecksAndFindsTheFirstRecord)
{
    CInitTokenTxtDbase table;
    table.SetPath(Write("SN001\t11112222\r\nSN002\t33334444\nSN001\t55556666\n"));
    EXPECT_EQ(table.GetFolder(), dir.path() + u'/');
    ASSERT_TRUE(table.Load());
    // The repeated SN001 is counted as a record of its own, and Check accepts it too.
    EXPECT_EQ(table.GetLineCount(), 3);
    EXPECT_TRUE(table.Check());
    EXPECT_EQ(table.FindSoPin(u"SN001"_s), u"11112222"_s) << "the first of two records wins";
    EXPECT_EQ(table.FindSoPin(u"SN002"_s), u"33334444"_s) << "the carriage return is not part of the SO-PIN";
    EXPECT_TRUE(table.FindSoPin(u"sn001"_s).isEmpty()) << "letter case counts";
    EXPECT_TRUE(table.FindSoPin(u"SN003"_s).isEmpty());

    CInitTokenTxtDbase copy;
    copy.Copy(table);
    EXPECT_EQ(copy.FindSoPin(u"SN002"_s), u"33334444"_s);
    EXPECT_EQ(copy.GetLineCount(), 3);
    table.Clear();
    EXPECT_EQ(table.GetLineCount(), 0);
    EXPECT_TRUE(table.FindSoPin(u"SN001"_s).isEmpty());
}

// A line of any length is one record.
TEST_F(SoPinTable, LongLinesStayOneRecord)
{
    CInitTokenTxtDbase table;
    // Long enough that reading in short fixed pieces would split the line or cut the serial.
    const QByteArray serial(5000, 'S');
    table.SetPath(Write(serial + "\t12345678\n"));
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetLineCount(), 1);
    EXPECT_EQ(table.FindSoPin(QString::fromLatin1(serial)), u"12345678"_s);
}

TEST_F(SoPinTable, RefusedFilesAndRecords)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool loads, checks;
        QString message;
    };
    // Records are numbered from 1 in the messages. An empty field still has its tab, so it passes
    // Load and is refused by Check. Differing lengths bring only a notice and Check returns true:
    // lengths 8, 8 and 6 give a message naming 8, and serials SN1 and SN22 one naming 3.
    const Case cases[] = {
        {"empty line", "SN1\tA\n\nSN2\tB\n", false, false, u"Rekord nr 2 nie ma porawnego formatu."_s},
        {"two tabs", "SN1\tA\tB\n", false, false, u"Rekord nr 1 nie ma porawnego formatu."_s},
        {"no serial", "SN1\tA\n\tB\n", true, false, u"Brak numeru seryjnego tokenu dla rekordu nr 2."_s},
        {"no SO-PIN", "SN1\t\n", true, false, u"Brak kodu SO-PIN dla rekordu nr 1."_s},
        {"SO-PIN lengths", "SN1\t12345678\nSN2\t12345678\nSN3\t123456\n", true, true,
         u"dlugość kodu SO-PIN wynoszącą 8 znaków"_s},
        {"serial lengths", "SN1\t1234\nSN22\t1234\n", true, true, u"dlugość numeru seryjnego wynoszącą 3 znaków"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInitTokenTxtDbase table;
        table.SetPath(Write(c.bytes));
        // Scripted ahead of both calls, because the case decides whether Load or Check shows the
        // message.
        script.MessageBox(1, c.message);
        EXPECT_EQ(table.Load(), c.loads);
        if (c.loads) {
            EXPECT_EQ(table.Check(), c.checks);
        }
        // Confirms that the message did appear in this case, so it cannot be left over for the
        // next one.
        script.CheckDone();
    }
}

TEST_F(SoPinTable, MissingFileIsReported)
{
    CInitTokenTxtDbase table;
    table.SetPath(dir.filePath(u"none.txt"_s));
    script.MessageBox(1, u"Błąd otwarcia pliku."_s);
    EXPECT_FALSE(table.Load());
}

TEST_F(SoPinTable, OnlyARegularFileWithinTheBoundIsReadAndNeverWaitedFor)
{
    core_test::RefusedInputs refused(dir.path().toStdString(), CInitTokenTxtDbase::kMaxSoPinTableBytes);
    ASSERT_TRUE(refused.Ok());
    // The messages are matched to the refused inputs by position: two that are not regular files,
    // then one above the size bound. %1 takes the input's path.
    const QString messages[] = {u"%1 nie jest zwykłym plikiem."_s, u"%1 nie jest zwykłym plikiem."_s,
                                u"Plik %1 jest zbyt duży."_s};
    for (size_t i = 0; i < refused.Inputs().size(); ++i) {
        const core_test::RefusedInput& input = refused.Inputs()[i];
        SCOPED_TRACE(input.kind);
        CInitTokenTxtDbase table;
        table.SetPath(input.path);
        script.MessageBox(1, messages[i].arg(input.path));
        EXPECT_FALSE(table.Load());
        EXPECT_EQ(table.GetLineCount(), 0);
        script.CheckDone();
    }
}

TEST_F(SoPinTable, FolderOfEitherSeparator)
{
    CInitTokenTxtDbase table;
    // The cut is made after the last separator of either kind, which is kept. Looking only for a
    // slash would give "C:\tables/" here.
    table.SetFolder(u"C:\\tables/sub\\file.txt"_s);
    EXPECT_EQ(table.GetFolder(), u"C:\\tables/sub\\"_s);
    table.SetFolder(u"plain.txt"_s);
    EXPECT_EQ(table.GetFolder(), u"C:\\tables/sub\\"_s) << "a path without a separator changes nothing";
}
