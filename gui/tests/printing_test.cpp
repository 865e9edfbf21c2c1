// Print programs: the printer and the file put into each argument once, and
// a print that does not start, ends with a code other than 0 or runs past
// its limit reported with its message (real programs).
#include "core/Format.h"
#include "core/ResString.h"
#include "gui/Printing.h"
#include "resources/string_ids.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

TEST(Printing, ThePrinterAndTheFileFillEachArgumentOnce)
{
    struct Row {
        QStringList args, filled;
    };
    const Row rows[] = {
        {{u"-P%p"_s, u"%f"_s}, {u"-PKoperty %f"_s, u"/tmp/a b%p.txt"_s}},
        {{u"--file=%f"_s, u"%p-%p"_s}, {u"--file=/tmp/a b%p.txt"_s, u"Koperty %f-Koperty %f"_s}},
        {{u"100%"_s, u"%d"_s, u"%%p"_s}, {u"100%"_s, u"%d"_s, u"%Koperty %f"_s}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(gui::FillPrintArguments(row.args, u"Koperty %f"_s, u"/tmp/a b%p.txt"_s), row.filled)
            << row.args.join(u' ').toStdString();
}

TEST(Printing, APrintThatFailsSaysWhy)
{
    SetResourceLanguage(kLangPolish);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(u"lpr"_s);
    struct Row {
        const char* name;
        QString program;
        QStringList args;
        int limitMs;
        QString message;  // the start of it
    };
    // The limit row's program sleeps far past its limit, whatever the load.
    const Row rows[] = {
        {"prints", u"/bin/sh"_s, {u"-c"_s, u"exit 0"_s}, gui::kPrintTimeoutMs, QString()},
        {"exits non-zero", u"/bin/sh"_s, {u"-c"_s, u"exit 3"_s}, gui::kPrintTimeoutMs,
         FormatRes(IDS_PRINT_EXIT_CODE, u"/bin/sh"_s, 3)},
        {"does not start", missing, {}, gui::kPrintTimeoutMs, FormatRes(IDS_PRINT_NOT_STARTED, missing, QString())},
        {"no program set", QString(), {}, gui::kPrintTimeoutMs, GetResString(IDS_PRINT_NO_PROGRAM)},
        {"runs past its limit", u"/bin/sleep"_s, {u"600"_s}, 1000, FormatRes(IDS_PRINT_TIMED_OUT, u"/bin/sleep"_s, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString why = gui::RunPrintHere(row.program, row.args, row.limitMs);
        if (row.message.isEmpty())
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        else
            EXPECT_TRUE(why.startsWith(row.message)) << why.toStdString();
    }
}

} // namespace
