// The PIN envelope of a chip printed again from the codes the server keeps
// for its last edition. The printing itself (document record, subscriber
// placeholders, the file and the print command) is the run outputs'; this
// gathers the codes and hands them over.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CDynBuff;
class CRovDoc;
class QWidget;

namespace personalization {

// The codes as the envelope's placeholders, in the order they are set.
// Secret: wiped when dropped.
struct EnvelopeCodes {
    int tokenId = 0, clientId = 0, editionId = 0;
    QString cardSerial;
    std::vector<std::pair<QString, QString>> tags;

    EnvelopeCodes() = default;
    EnvelopeCodes(const EnvelopeCodes&) = delete;
    EnvelopeCodes& operator=(const EnvelopeCodes&) = delete;
    ~EnvelopeCodes() { Wipe(); }
    void Wipe();
};

// The text of a reply buffer that may hold codes; the buffer is wiped.
QString TakeSecretText(CDynBuff& buffer);

// The token's serial number, subscriber and last edition's codes. False
// when the server refuses (it reported that itself).
bool ReadEnvelopeCodes(CRovDoc& doc, int tokenId, QString& pinList, int& pinCount, EnvelopeCodes& codes,
                       QString& unlockPass);
// The placeholders from the server's code list: 0, or the message that
// stops the reprint (an empty list, a list that does not hold the count).
uint32_t EnvelopeTags(QString pinList, int pinCount, const QString& unlockPass, EnvelopeCodes& codes);

// Prints the envelope from the template file (of the PIN template folder)
// with the codes; false when nothing was printed, the operator told why.
using PinEnvelopePrinter = std::function<bool(CRovDoc& doc, const QString& templateName, const EnvelopeCodes& codes)>;
// Installed by whatever prints envelopes; none: the reprint says it is not available.
void SetPinEnvelopePrinter(PinEnvelopePrinter printer);
// Through the installed printer; false when none is installed or nothing was printed.
bool PrintPinEnvelope(CRovDoc& doc, const QString& templateName, const EnvelopeCodes& codes);

// The whole reprint: codes, the template chosen by the operator, the printing.
void ReprintPinEnvelope(CRovDoc& doc, int tokenId, QWidget* parent);

} // namespace personalization
