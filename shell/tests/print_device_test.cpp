// The printer data of a print dialog, from the system's printers.
#include "shell/PrintDevice.h"

#include "card_devices/SystemPrinters.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

TEST(PrintDevice, ASystemPrinterGivesItsDefaultsAndAnUnknownNameNothing)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/dev/null"));
    printer.setPageSize(QPageSize(QPageSize::A5));
    for (const QString& name : {QStringLiteral("Drukarka, której nie ma"), QString()}) {
        EXPECT_FALSE(shell::GetPrinterDeviceInfo(name, printer));
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);  // left as it was
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    }

    // Only where the system has printers.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        SCOPED_TRACE(info.printerName().toStdString());
        QPrinter chosen;
        ASSERT_TRUE(shell::GetPrinterDeviceInfo(info.printerName(), chosen));
        EXPECT_EQ(chosen.printerName(), info.printerName());
        EXPECT_EQ(chosen.pageLayout().pageSize().id(), info.defaultPageSize().id());
    }
}

// A card face's print job needs a system printer of the name given.
TEST(PrintDevice, ACardPrintJobStartsOnlyOnASystemPrinter)
{
    const auto printers = shell::NewSystemPrinters();
    ASSERT_TRUE(printers);
    EXPECT_FALSE(printers->StartJob(QStringLiteral("Drukarka, której nie ma"), QStringLiteral("Tarnel card")));
    EXPECT_FALSE(printers->StartJob(QString(), QStringLiteral("Tarnel card")));
}
