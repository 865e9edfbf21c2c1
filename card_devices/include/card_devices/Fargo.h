// The Fargo card-printer driver: card moves and texts through the printer
// maker's components.
#pragma once

#include "card_devices/CardPrinter.h"
#include "card_devices/Matica.h"

#include <QString>

#include <memory>

namespace card_devices {

// Calls return a status; negative means failure.
class IFargoTextStatus {
public:
    virtual ~IFargoTextStatus() = default;
    virtual long Status(const QString& printer, int& value) = 0;
    virtual long Text(const QString& printer, const QString& text) = 0;
};

class IFargoCardMove {
public:
    virtual ~IFargoCardMove() = default;
    // result: 1 when the card was moved.
    virtual long Move(const QString& printer, int code, int& result) = 0;
};

// Required to be present; nothing is called on it.
class IFargoThird {
public:
    virtual ~IFargoThird() = default;
};

class IFargoComponents {
public:
    virtual ~IFargoComponents() = default;
    virtual long CreateTextStatus(std::shared_ptr<IFargoTextStatus>& out) = 0;
    virtual long CreateCardMove(std::shared_ptr<IFargoCardMove>& out) = 0;
    virtual long CreateThird(std::shared_ptr<IFargoThird>& out) = 0;
};

// Status of a call on a component that is not there.
inline constexpr long kStatusNoObject = -2147467261;  // 0x80004003

class CFargo {
public:
    enum MoveCode { MoveOut = 0, MoveReject = 1, MoveContact = 2, MoveContactless = 5 };

    explicit CFargo(std::shared_ptr<IFargoComponents> components) : m_components(std::move(components)) {}
    ~CFargo() { Close(); }
    CFargo(const CFargo&) = delete;
    CFargo& operator=(const CFargo&) = delete;

    bool Load(const QString&)
    {
        m_loaded = true;
        return true;
    }
    int Open(const QString& printerName);
    void Close() { m_loaded = false; }

    // A failing component call throws ComError.
    int EjectCard() { return Move(MoveOut); }
    int RejectCard() { return Move(MoveReject); }
    int ToContactStation() { return Move(MoveContact); }
    int ToContactlessStation() { return Move(MoveContactless); }
    int FeedToContactStation();
    void SendText(const QString& text);
    // The text of the string-table number, in the program's language.
    void SendTextById(unsigned stringId);
    int SendSib() { return CardPrinterNotAvailable; }
    int SendSv() { return CardPrinterNotAvailable; }
    int SendSr() { return CardPrinterNotAvailable; }
    int PrintPanels(const char*, long, bool) { return CardPrinterNotAvailable; }

    QString GetModel() const { return {}; }
    QString GetSerialNumber() const { return {}; }
    QString GetKit() const { return {}; }
    QString GetFirmware() const { return {}; }
    QString GetCardsLoaded() const { return {}; }
    QString GetCardsPrinted() const { return {}; }

private:
    int Move(int code);

    std::shared_ptr<IFargoComponents> m_components;
    std::shared_ptr<IFargoTextStatus> m_text;
    std::shared_ptr<IFargoCardMove> m_move;
    std::shared_ptr<IFargoThird> m_third;
    QString m_name;
    int m_lastMove = -1;
    bool m_loaded = false;
};

} // namespace card_devices
