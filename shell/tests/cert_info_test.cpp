/*
 * Checks how a certificate's end date turns into days left, a colour and a text, first as a
 * calculation against a fixed time and then in the dialog that shows four such dates.
 */
#include "shell/RovCertInfo.h"

#include "gui/Controls.h"
#include "gui_test/Script.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace shell;

TEST(CertValidity, DaysAndColoursByInstant)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(22, 0), Qt::UTC);
    struct Case {
        QDateTime notAfter;
        qint64 days;
        QColor colour;
        const char* marker;
    };
    const QColor red(0xFF, 0, 0), orange(0xFF, 0x80, 0), green(0, 0x80, 0);
    // Days are whole and cut toward zero, so an hour before and an hour after the end both give 0;
    // colour and text must therefore come from comparing the instants. The last case reads 11:59
    // on the 14th in its own zone, yet is a minute before now, 22:00 UTC on the 13th.
    const Case cases[] = {
        {now.addDays(365), 365, orange, "pozostało 365 dni"},
        {now.addDays(366), 366, green, "(ponad rok)"},
        {now.addSecs(3600), 0, orange, "pozostało 0 dni"},
        // Expired an hour ago: invalid, not "0 days left".
        {now.addSecs(-3600), 0, red, "(nieważny)"},
        {now.addDays(-2), -2, red, "(nieważny)"},
        // The same instant written in another zone gives the same answer.
        {now.addDays(10).toOffsetFromUtc(-10 * 3600), 10, orange, "pozostało 10 dni"},
        {now.addSecs(-60).toOffsetFromUtc(14 * 3600), 0, red, "(nieważny)"},
    };
    for (const Case& c : cases) {
        const CertValidity v = ComputeCertValidity(c.notAfter, now);
        EXPECT_EQ(v.days, c.days) << c.notAfter.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(v.colour, c.colour) << c.notAfter.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(v.text.contains(QString::fromUtf8(c.marker))) << v.text.toStdString();
    }
}

TEST(CertInfoDialog, FieldsAndColours)
{
    gui_test::Script script;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The four dates fill fields 29688 to 29691 in order. They lie well away from the limits, so
    // the time that passes while the dialog is built cannot change a result.
    CRovCertInfo dialog(nullptr, {now.addDays(400), now.addDays(-3), now.addDays(30), std::nullopt});
    dialog.show();
    auto* op = gui::ctrl<QLineEdit>(&dialog, 29688);
    auto* term = gui::ctrl<QLineEdit>(&dialog, 29689);
    ASSERT_TRUE(op && term);
    EXPECT_TRUE(op->text().endsWith("(ponad rok)"));
    EXPECT_TRUE(term->text().endsWith("(nieważny)"));
    EXPECT_EQ(term->palette().color(QPalette::Text), QColor(0xFF, 0, 0));
    EXPECT_TRUE(gui::ctrl<QLineEdit>(&dialog, 29691)->text().isEmpty());
    QColor colour;
    EXPECT_TRUE(dialog.GetLabelColor(29690, colour));
    EXPECT_EQ(colour, QColor(0xFF, 0x80, 0));
    // A field without a date has no colour, and neither has an id outside the four.
    EXPECT_FALSE(dialog.GetLabelColor(29691, colour));
    EXPECT_FALSE(dialog.GetLabelColor(5000, colour));
}
