// What the PIN unlock window does with a card and the server, without the
// window: the token found by the card's serial number, its last edition's
// codes, and either the user PIN restored with the last SO-PIN or the card
// returned to its model's transport codes. Codes are held only here and
// wiped when replaced and at the end; they are never logged or shown.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

typedef struct pkcs11_st pkcs11_t;
class Cpkcs11;
class CRovDoc;
class CTokenModel;

namespace personalization {

class CUnlockPin {
public:
    enum Form { kDefaultCodes = 0, kRestore = 1 };

    explicit CUnlockPin(Form form) : m_form(form) {}
    CUnlockPin(const CUnlockPin&) = delete;
    CUnlockPin& operator=(const CUnlockPin&) = delete;
    ~CUnlockPin() { Reset(); }

    Form GetForm() const { return m_form; }

    // Forgets the token's server data and wipes its codes.
    void Reset();
    // The token of the card and its last edition's codes, status and
    // distribution status. False on a refusal; true without asking when the
    // card gave no serial number or manufacturer.
    bool CheckTokenOnServer(CRovDoc& doc, const QString& manufacturer, const QString& serial);
    // Default codes: the model's transport PIN and SO-PIN for each of the
    // card's token slots. False (message 31236) for a model whose codes come
    // from the card stock.
    bool SetTransportCodes(const CTokenModel& model, int tokenSlots);
    // The same from given texts (the model's values).
    void SetTransportCodes(const QString& pin, const QString& soPin, int tokenSlots);
    // The server data as they were read (tests and the window).
    void SetTokenData(int tokenId, int clientId, int tokenStatus, const QString& pinList, int pinCount, int editionId);

    int GetTokenId() const { return m_tokenId; }
    int GetClientId() const { return m_clientId; }
    int GetPinCount() const { return m_pinCount; }
    int GetEditionId() const { return m_editionId; }
    int GetTokenStatus() const { return m_tokenStatus; }
    int GetDistStatus() const { return m_distStatus; }
    // The restore is offered for a token with codes that is not initialised.
    bool CanRestore() const { return m_pinCount != 0 && m_editionId != 0 && m_tokenStatus != 88; }

    // Applies the form's codes on the card's slots, first slot + the record's
    // slot number. The SO-PIN retry state is read before each SO-PIN use: a
    // card on its last try, or locked, is not tried; a failed SO-PIN is tried
    // again with the transport SO-PIN (default codes, used card) only while
    // the card shows no low count.
    // The message id of the outcome; Succeeded() tells which.
    uint32_t Apply(Cpkcs11& module, int firstSlot, int tokenSlots, bool clearObjects, bool ignoreUnlockPin,
                   const QString& cardSerial);
    bool Succeeded() const { return m_result; }
    // The token's status after a run: 80 restored, 88 transport codes. False
    // (with the message shown) when the server refuses.
    bool ChangeServerStatus(CRovDoc& doc);
    // The envelope's placeholders and values of the last run (secret).
    const std::vector<std::pair<QString, QString>>& GetTags() const { return m_tags; }
    void WipeTags();

private:
    // False when the card's SO-PIN may not be tried now (last try or locked).
    static bool SoPinMayBeTried(pkcs11_t* ctx, bool retry);

    Form m_form;
    int m_tokenId = 0, m_clientId = 0, m_pinCount = 0, m_editionId = 0, m_tokenStatus = 0, m_distStatus = 0;
    QString m_pinList, m_unlockPass;
    QStringList m_transportPins, m_transportSoPins;
    std::vector<std::pair<QString, QString>> m_tags;
    bool m_result = false;
};

} // namespace personalization
