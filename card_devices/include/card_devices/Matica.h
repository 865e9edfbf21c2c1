// The Matica card-printer driver: XML requests to the printer driver's
// server, one reply each.
#pragma once

#include "card_devices/CardPrinter.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

struct ua_log_s;

namespace card_devices {

// The printer driver's server: one method taking a request and giving a
// reply and a result value; the return value is a status (negative: failure).
class IMaticaServer {
public:
    virtual ~IMaticaServer() = default;
    virtual long Call(const QString& request, QString& reply, int& result) = 0;
};

// A failing call of a printer maker's component, with its status.
class ComError : public std::runtime_error {
public:
    explicit ComError(long status) : std::runtime_error("printer component call failed"), m_status(status) {}
    long Status() const { return m_status; }

private:
    long m_status;
};

struct CMaticaPrinter {
    QString portNumber, port, hardwareType, status, paused, subStatus;
    bool IsReady() const;
};

class CMatica {
public:
    CMatica() = default;
    ~CMatica() = default;
    CMatica(const CMatica&) = delete;
    CMatica& operator=(const CMatica&) = delete;

    // The process-wide server; InitComInterface creates it once with the factory.
    static bool InitComInterface(const std::function<std::shared_ptr<IMaticaServer>()>& create);
    static void ReleaseComInterface();
    // The application log the driver writes its lines to (not owned, shared
    // by threads); null writes none.
    static void SetLog(ua_log_s* log);

    static QString Execute(const QString& request);
    // False for no group, no server or a failing server (never throws).
    bool Open(const QString* group);
    void QueryPrinters(const QString& group);
    const CMaticaPrinter* GetSelectedPrinter() const { return m_xid.get(); }
    const CMaticaPrinter* GetLeu8Printer() const { return m_leu8.get(); }
    const CMaticaPrinter* GetIlmPrinter() const { return m_ilm.get(); }
    static bool ParseResult(CMaticaPrinter& printer, const QString& reply);
    static bool GetPrinterStatus(CMaticaPrinter& printer);

    int RejectCard() { return Move("RejectPosition", true); }
    int FeedToContactStation() { return Move("ContactEncoderPosition", false); }
    int ToContactStation() { return Move("ContactEncoderPosition", false); }
    int ToPrintPosition() { return Move("PrintPosition", false); }
    int ToContactlessStation() { return Move("ContactlessEncoderPosition", false); }
    int EjectCard() { return CardPrinterOk; }
    void Close() {}
    QString GetCardsLoaded() const { return {}; }
    QString GetCardsPrinted() const { return QStringLiteral("0"); }
    static int QueryPrinterState();
    static void QueryPrintersWithStatus();
    // The arguments are not looked at.
    int CheckState(int = 0, int = 0) const;
    int CheckState(int, int, int, int) const { return CheckState(); }

private:
    int Move(const char* destination, bool reject);

    QString m_group;
    bool m_selected = false;
    std::unique_ptr<CMaticaPrinter> m_xid, m_leu8, m_ilm;
};

} // namespace card_devices
