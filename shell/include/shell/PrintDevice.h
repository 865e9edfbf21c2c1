// The printer data a print dialog starts from: a system printer by name
// with its own defaults (page size, duplex, colour).
#pragma once

#include <QString>

#include <memory>

class QPrinter;

namespace card_devices {
class ISystemPrinters;
}  // namespace card_devices

namespace shell {

// Sets printer to the named system printer and its defaults; false, with
// printer left as it was, when the system has no printer of that name.
bool GetPrinterDeviceInfo(const QString& printerName, QPrinter& printer);

// The system's printers as the card runs print on them.
std::shared_ptr<card_devices::ISystemPrinters> NewSystemPrinters();

}  // namespace shell
