// What the three card-printer drivers share: their result codes and the
// operator messages a driver asks for.
#pragma once

namespace card_devices {

enum CardPrinterResult {
    CardPrinterOk = 0,
    CardPrinterWrongPosition = 12270,
    CardPrinterNoPrinter = 12271,
    CardPrinterRibbonError = 12272,
    CardPrinterNotAvailable = 12273,
    CardPrinterRejectBox = 12274,
    CardPrinterRefused = 12275,
    CardPrinterOtherAnswer = 12276,
    CardPrinterTimeOut = 12277,
    CardPrinterFeederEmpty = 12278,
    CardPrinterOpenFailed = 12280,
    CardPrinterReadFailed = 12282,
    CardPrinterWriteFailed = 12283,
    CardPrinterAlreadyOpen = 12285,
    CardPrinterNotOpen = 12286,
    CardPrinterNotLoaded = 12287,
};

// Shows the operator an information message from the string table.
class IPrinterMessages {
public:
    virtual ~IPrinterMessages() = default;
    virtual void Information(unsigned stringId) = 0;
};

// String numbers of the driver's messages.
inline constexpr unsigned kMsgCardNotEjected = 31264;
inline constexpr unsigned kMsgEjectedCardWrong = 31513;
// String numbers of the texts the program hands a Fargo printer.
inline constexpr unsigned kTextFargoEnd = 31721;
inline constexpr unsigned kTextFargoTokenRequest = 33173;

} // namespace card_devices
