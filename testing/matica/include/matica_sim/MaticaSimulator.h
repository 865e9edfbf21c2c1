// A simulated Matica printer driver server for tests: a table of printers
// that answers the driver's XML requests and records them.
#pragma once

#include <card_devices/Matica.h>

#include <QString>

#include <deque>
#include <vector>

namespace matica_sim {

struct SimPrinter {
    SimPrinter(const char* g, const QString& number, const char* p, const char* type, const char* s = "Ready",
               const char* pause = "false")
        : group(QString::fromUtf8(g)), portNumber(number), port(QString::fromUtf8(p)),
          hardwareType(QString::fromUtf8(type)), status(QString::fromUtf8(s)), paused(QString::fromUtf8(pause))
    {
    }
    QString group, portNumber, port, hardwareType, status, paused;
    QString position;  // where its card is; reported as the sub-status
};

class MaticaSimulator : public card_devices::IMaticaServer {
public:
    long Call(const QString& request, QString& reply, int& result) override;

    std::vector<SimPrinter> printers;
    std::vector<QString> requests;   // every request as received
    std::deque<QString> replies;     // given instead of the printer's own reply, in order
    int resultValue = 0;             // result out-value of the next calls
    long status = 0;                 // returned by the next calls
    bool misplace = false;           // cards end up in the print position whatever was asked
    QString refuse;                  // card moves to this destination are not accepted
};

} // namespace matica_sim
