/*
 * Checks the size-bounded file readers and the test for text that XML 1.0 can carry. Each refused
 * input goes through ReadRegularFile, CheckRegularFile and ReadUserFile, which must agree on the
 * result and its message, and a file exactly at the bound then shows where the limit lies. The XML
 * cases go through the UTF-16 overload and, where the text has a UTF-8 form, through the byte
 * overload too.
 */
#include "TestSupport.h"

#include "core/RegularFile.h"
#include "core/XmlChars.h"
#include "core_test/InputFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RegularFile, RefusesWhatIsNoRegularFileOrOverTheBoundWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The inputs are made for the same bound of 1000 that the loop passes, and each carries the
    // result it should give; the two numbers have to change together.
    core_test::RefusedInputs refused(dir.path().toStdString(), 1000);
    ASSERT_TRUE(refused.Ok());
    for (const core_test::RefusedInput& input : refused.Inputs()) {
        SCOPED_TRACE(input.kind);
        // Starts with old content to show that a refused read empties the caller's buffer instead
        // of leaving stale bytes that look like a result.
        QByteArray bytes("old");
        EXPECT_EQ(ReadRegularFile(input.path, 1000, bytes), input.result);
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_TRUE(RegularFileMessage(input.result, input.path).contains(input.path));
        EXPECT_EQ(CheckRegularFile(input.path, 1000), input.result);
        QString why;
        EXPECT_FALSE(ReadUserFile(input.path, 1000, &why));
        EXPECT_EQ(why, RegularFileMessage(input.result, input.path));
    }
    EXPECT_EQ(RegularFileMessageId(RegularFileResult::NotRegular), kMsgFileNotRegular);
    EXPECT_EQ(RegularFileMessageId(RegularFileResult::TooLarge), kMsgFileTooLarge);

    QByteArray bytes;
    EXPECT_EQ(ReadRegularFile(dir.filePath(QStringLiteral("missing")), 1000, bytes), RegularFileResult::OpenFailed);
    EXPECT_EQ(ReadRegularFile(QString(), 1000, bytes), RegularFileResult::OpenFailed);
    QFile exact(dir.filePath(QStringLiteral("exact")));
    ASSERT_TRUE(exact.open(QIODevice::WriteOnly));
    // The bound is inclusive: 1000 bytes are accepted with a bound of 1000 and refused with 999.
    ASSERT_EQ(exact.write(QByteArray(1000, 'x')), 1000);
    exact.close();
    EXPECT_EQ(ReadRegularFile(exact.fileName(), 1000, bytes), RegularFileResult::Ok);
    EXPECT_EQ(bytes, QByteArray(1000, 'x'));
    EXPECT_EQ(ReadRegularFile(exact.fileName(), 999, bytes), RegularFileResult::TooLarge);
    EXPECT_EQ(CheckRegularFile(exact.fileName(), 1000), RegularFileResult::Ok);
    EXPECT_EQ(ReadUserFile(exact.fileName(), 1000), QByteArray(1000, 'x'));
}

TEST(XmlChars, WhatXml10CanCarry)
{
    // Control characters below space are refused except tab, line feed and carriage return, while
    // 0x7F is allowed. At the top, 0xFFFD is the last accepted unit and 0xFFFE and 0xFFFF are not.
    const struct Case {
        QString text;
        bool carried;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("Łódź\t\r\n &<>\""), true},
        {QString(QChar(0x1)), false},
        {QStringLiteral("a") + QChar(0x0) + QStringLiteral("b"), false},
        {QString(QChar(0x1F)), false},
        {QString(QChar(0x7F)), true},
        {QString(QChar(0xFFFE)), false},
        {QString(QChar(0xFFFF)), false},
        {QString(QChar(0xFFFD)), true},
        {QString(QChar(0xD800)), false},                    // a lone surrogate
        {QString::fromUcs4(U"\U0001F600"), true},           // a pair
        {QString(QChar(0xDC00)) + QChar(0xD800), false},    // the pair's halves reversed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsXmlText(c.text), c.carried);
        // A lone surrogate has no UTF-8 form, and toUtf8 would put a replacement character there
        // that XML does carry, so those rows skip the byte overload. The pair for U+1F600 uses
        // other halves, D83D and DE00, and is still checked.
        if (!c.text.contains(QChar(0xD800)) && !c.text.contains(QChar(0xDC00))) {
            const QByteArray utf8 = c.text.toUtf8();
            EXPECT_EQ(IsXmlText(std::string_view(utf8.constData(), size_t(utf8.size()))), c.carried);
        }
    }
}

} // namespace
