// Small moves between option values and controls, shared by the pages.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/TextHelpers.h"
#include "gui/Seams.h"

#include <initializer_list>
#include <vector>

namespace options::page {

// A radio group as the index of its checked button counted from 0; -1 when
// none is checked.
inline int RadioIndex(std::initializer_list<QAbstractButton*> group)
{
    int i = 0;
    for (QAbstractButton* b : group) {
        if (b->isChecked())
            return i;
        ++i;
    }
    return -1;
}

inline void SetRadioIndex(std::initializer_list<QAbstractButton*> group, int index)
{
    int i = 0;
    for (QAbstractButton* b : group) {
        b->setAutoExclusive(false);
        b->setChecked(i++ == index);
        b->setAutoExclusive(true);
    }
}

// The entry whose item data equals value, else the first one.
inline void SelectData(QComboBox* combo, int value)
{
    const int at = combo->findData(value);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

// Opens the folder in the desktop's file manager; an empty path opens nothing.
inline void OpenFolder(const QString& path)
{
    if (!path.isEmpty())
        gui::StartProgram(QStringLiteral("xdg-open"), {path});
}

// The information texts of a printer: status, driver, port, location and
// comment.
struct PrinterInfoTexts {
    QLabel* status;
    QLabel* driver;
    QLabel* port;
    QLabel* location;
    QLabel* comment;
};

// Shows the information of the system's printer of that name; an unknown
// printer changes nothing and gives false.
inline bool ShowPrinterInfo(const QString& name, const PrinterInfoTexts& texts)
{
    const QPrinterInfo printer = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || printer.isNull())
        return false;
    // The status bits a print queue's state stands for.
    uint32_t bits = 0;
    switch (printer.state()) {
    case QPrinter::Active: bits = 0x00000400; break;   // printing
    case QPrinter::Aborted: bits = 0x00000001; break;  // paused
    case QPrinter::Error: bits = 0x00000002; break;
    default: break;
    }
    QString status;
    texts.status->setText(PrinterStatusText(bits, status));
    texts.driver->setText(printer.makeAndModel());
    texts.port->setText(printer.printerName());
    texts.location->setText(printer.location());
    texts.comment->setText(printer.description());
    return true;
}

// The printer's own settings dialog, landscape and short-side duplex
// preset; what the user chooses there is not kept.
inline void ShowPrinterProperties(QWidget* parent, const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull())
        return;
    QPrinter printer(info);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDuplex(QPrinter::DuplexShortSide);
    QPageSetupDialog dialog(&printer, parent);
    gui::ExecDialog(dialog);
}

// Paths of the file system completed inline as the fields are typed in;
// Enter then takes the completion and does not close the sheet. One model
// serves all the fields.
inline void CompletePaths(QObject* owner, const std::vector<QLineEdit*>& edits,
                          QDir::Filters filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs)
{
    auto* files = new QFileSystemModel(owner);
    files->setFilter(filter);
    files->setRootPath(QString());
    for (QLineEdit* edit : edits) {
        auto* completer = new QCompleter(files, edit);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        edit->setCompleter(completer);
    }
}

}  // namespace options::page
