// The system's printers, on which Fargo and Matica card faces go as ordinary
// print jobs, and the card-printer drivers the program hands the card runs.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace card_devices {

class IFargoComponents;
class IMaticaServer;

// One print job, a page per card face.
class ICardPrintJob {
public:
    virtual ~ICardPrintJob() = default;
    // Ends the page before, if any, and starts a new one; its painter, or
    // null when the page cannot be started.
    virtual QPainter* StartPage() = 0;
    // Ends the job; false when the printer did not take it.
    virtual bool End() = 0;
    // Drops the job.
    virtual void Abort() = 0;
};

class ISystemPrinters {
public:
    virtual ~ISystemPrinters() = default;
    // A landscape job with the document name on the printer of that name;
    // null when the system has no such printer or the job cannot start.
    virtual std::unique_ptr<ICardPrintJob> StartJob(const QString& printer, const QString& document) = 0;
    // Gives a printer that many seconds to work through its job.
    virtual void Wait(int seconds) = 0;
};

// What the program supplies (null: none): the Fargo printer's components,
// the Matica driver's server and the system's printers.
struct PrinterDrivers {
    using Fargo = std::function<std::shared_ptr<IFargoComponents>()>;
    using Matica = std::function<std::shared_ptr<IMaticaServer>()>;
    PrinterDrivers() = default;
    PrinterDrivers(Fargo f, Matica m, std::shared_ptr<ISystemPrinters> p = nullptr)
        : fargo(std::move(f)), matica(std::move(m)), printers(std::move(p))
    {
    }

    Fargo fargo;
    Matica matica;
    std::shared_ptr<ISystemPrinters> printers;
};

// The drivers the card runs use, set when the program starts.
void SetPrinterDrivers(PrinterDrivers drivers);
PrinterDrivers GetPrinterDrivers();

} // namespace card_devices
