/*
 * Reprints the PIN envelope of a token from the codes kept for its last edition. The brix calls
 * deliver the codes as one packed text, which is turned into pairs of tag and value and goes with
 * a template name to the printer set through SetPinEnvelopePrinter. ReadEnvelopeCodes has to run
 * before EnvelopeTags, since the latter takes the token id, edition id and card serial from the
 * structure that the former filled.
 */
#include "personalization/EnvelopeReprint.h"

#include "personalization/PersReport.h"
#include "personalization/TokenPersParams.h"

#include "issuance/ConfirmDialogs.h"

#include "core/DynBuff.h"
#include "core/MessageBox.h"
#include "core/TextHelpers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QDate>

#include <algorithm>

namespace personalization {

namespace {

PinEnvelopePrinter& Printer()
{
    // Built on first use, so registering a printer does not depend on the order in which static
    // objects of other files are built.
    static PinEnvelopePrinter printer;
    return printer;
}

} // namespace

QString TakeSecretText(CDynBuff& buffer)
{
    QString text = buffer.GetString() ? QString::fromUtf16(buffer.GetString()) : QString();
    // The zeroing comes after the copy into text, and goes through a volatile pointer so that the
    // compiler cannot drop writes to a buffer nobody reads again.
    if (buffer.GetSize() > 0)
        std::fill_n(reinterpret_cast<volatile char*>(buffer.GetBytes()), buffer.GetSize(), 0);
    return text;
}

void EnvelopeCodes::Wipe()
{
    // Only the tags go: EnvelopeTags calls this first and still reads tokenId, editionId and
    // cardSerial afterwards.
    for (auto& [tag, value] : tags)
        WipeText(value);
    tags.clear();
}

void SetPinEnvelopePrinter(PinEnvelopePrinter printer)
{
    Printer() = std::move(printer);
}

bool PrintPinEnvelope(CRovDoc& doc, const QString& templateName, const EnvelopeCodes& codes)
{
    return Printer() && Printer()(doc, templateName, codes);
}

bool ReadEnvelopeCodes(CRovDoc& doc, int tokenId, QString& pinList, int& pinCount, EnvelopeCodes& codes,
                       QString& unlockPass)
{
    const BrixHandles h = doc.GetHandles();
    CDynBuff model, serial;
    int status = 0;
    codes.tokenId = tokenId;
    if (brix_TokenDesc(h.connection, h.userContext, h.sessionContext, tokenId,
                       reinterpret_cast<char16_t**>(model.GetDataRef()), reinterpret_cast<char16_t**>(serial.GetDataRef()),
                       &status, &codes.clientId) != 0)
        return false;
    codes.cardSerial = serial.GetString() ? QString::fromUtf16(serial.GetString()) : QString();
    CDynBuff list, unlock;
    const int rc = brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, tokenId,
                                                reinterpret_cast<char16_t**>(list.GetDataRef()), &pinCount,
                                                &codes.editionId, reinterpret_cast<char16_t**>(unlock.GetDataRef()));
    // Both buffers are emptied before rc is looked at, so a failed call leaves no codes in them;
    // the caller wipes pinList and unlockPass even when this returns false.
    pinList = TakeSecretText(list);
    unlockPass = TakeSecretText(unlock);
    if (rc == kNoCodesKept) {
        WipeText(pinList);
        pinCount = codes.editionId = 0;
        return true;
    }
    return rc == 0;
}

uint32_t EnvelopeTags(QString pinList, int pinCount, const QString& unlockPass, EnvelopeCodes& codes)
{
    codes.Wipe();
    // Padding comes before the splits, because SkipEmptyParts drops an empty field and would shift
    // those behind it.
    PadEmptyFields(pinList);
    if (pinList.isEmpty())
        return IDS_PIN_LIST_EMPTY;
    QStringList fields;
    for (const QString& record : pinList.split(QChar(0x1e), Qt::SkipEmptyParts))
        fields += record.split(QChar(0x1f), Qt::SkipEmptyParts);
    WipeText(pinList);
    const auto wipe = [&fields] {
        for (QString& f : fields)
            WipeText(f);
    };
    // Each record is key, SO-PIN, PIN: a pinCount of 2 needs six fields, and a first record of 0,
    // 1111, 2222 yields $(SOPIN[0]) = 1111 and $(PIN[0]) = 2222.
    if (fields.size() != 3 * pinCount) {
        wipe();
        return IDS_PIN_LIST_WRONG_COUNT;
    }
    for (int r = 0; r + 2 < fields.size(); r += 3) {
        codes.tags.emplace_back(QStringLiteral("$(SOPIN[%1])").arg(fields[r]), fields[r + 1]);
        codes.tags.emplace_back(QStringLiteral("$(PIN[%1])").arg(fields[r]), fields[r + 2]);
    }
    wipe();
    codes.tags.emplace_back(QStringLiteral("$(UNLOCKPASS[0])"), unlockPass);
    codes.tags.emplace_back(QStringLiteral("$(UNLOCKPASS)"), unlockPass);
    codes.tags.emplace_back(QStringLiteral("$(TokenID)"), QString::number(codes.tokenId));
    codes.tags.emplace_back(QStringLiteral("$(TokenEditionID)"), QString::number(codes.editionId));
    codes.tags.emplace_back(QStringLiteral("$(CardSn)"), codes.cardSerial);
    codes.tags.emplace_back(QStringLiteral("$(CURRENT_DATA)"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    return 0;
}

void ReprintPinEnvelope(CRovDoc& doc, int tokenId, QWidget* parent)
{
    EnvelopeCodes codes;
    QString pinList, unlockPass;
    int pinCount = 0;
    const auto wipe = [&] {
        WipeText(pinList);
        WipeText(unlockPass);
    };
    if (!ReadEnvelopeCodes(doc, tokenId, pinList, pinCount, codes, unlockPass))
        return wipe();
    issuance::CDlgPinTemplate choice(parent);
    if (choice.DoModal() != QDialog::Accepted)
        return wipe();
    const uint32_t refused = EnvelopeTags(pinList, pinCount, unlockPass, codes);
    wipe();
    if (refused != 0) {
        AfxMessageBox(refused, MB_OK);
        return;
    }
    // Tested here and not through PrintPinEnvelope, whose false would not tell a missing printer
    // from one that printed nothing.
    if (!Printer()) {
        AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A printer that prints nothing tells the operator why itself.
    Printer()(doc, choice.GetTemplateName(), codes);
}

} // namespace personalization
