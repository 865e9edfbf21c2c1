// The key pair and certificate of an operator account or of its CA virtual
// terminal: the subject from the profile of certificate policy 1, the key
// pair on the personalization token (kept there under the account's label)
// or in software, the PKCS#10 request inside a signed CA-management request,
// and the certificate from the server checked against the key and stored on
// the token beside its key or in a PKCS#12 file with the key.
#pragma once

#include "core/KypCert.h"
#include "core/KypKey.h"

#include "kyp/pkcs11.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CRovDoc;
class Cp10req;

namespace administration {

inline constexpr char kAccountLabel[] = "TARNEL_ACCOUNT";
inline constexpr char kTerminalLabel[] = "TARNEL_VTERM";
// The certificate policy whose profile gives the account subject.
inline constexpr int32_t kAccountCertPolicy = 1;
// The certificate from the server is not the one of the request's key.
inline constexpr int32_t kCertKeyMismatch = 9479;
// The personalization reader holds the operator's own login card.
inline constexpr int32_t kSharedWorkSlot = 9478;
// The operator did not confirm the card to personalize.
inline constexpr int32_t kCardPromptCancelled = 9535;

// The label of the key pair and certificate on the token, and the friendly
// name in a PKCS#12 file.
const char* AccountKeyLabel(bool terminal);
// Terminal accounts (on a card or in a PKCS#12 file).
bool IsTerminalAccountType(int32_t accountType);

// One RDN of the subject: the attribute (kyp number), its string tag and value.
struct SubjectItem {
    int attrId = 0;
    int tag = 0;
    QByteArray value;
};

// What an editable item of the profile takes from the account.
struct AccountSubjectValues {
    QString name, orgUnit, organization, country, identifier;
};

// The subject items and key length from an X.509 profile; false when the
// profile lacks the key length, an item's flags, or an item cannot be made.
bool SubjectFromProfile(const QString& profileXml, const AccountSubjectValues& values, std::vector<SubjectItem>& items,
                        int& keyLength);
// The same with the profile of certificate policy 1 from the server.
bool BuildSubjectFromCertPolicyProfile(CRovDoc& doc, const AccountSubjectValues& values,
                                       std::vector<SubjectItem>& items, int& keyLength);

// A new key pair. On a token the pair stays there, labelled, and key signs
// on the token; tokenId is its CKA_ID. In software key holds the whole pair.
struct AccountKeyPair {
    Cpkey key;
    QByteArray tokenId;
};

// token null: the pair in software (exponent 65537). 0 or the library's result.
int32_t GenerateAccountKeyPair(pkcs11_t* token, bool terminal, int keyLength, AccountKeyPair& out);
// Empties the token before a new personalization; 0 or the library's result.
int32_t ClearAccountToken(pkcs11_t* token);

// The PKCS#10 request of the subject signed (SHA-256) with the key and verified.
int32_t MakeAccountRequest(const std::vector<SubjectItem>& subject, Cpkey& key, Cp10req& request);

// The account certificate the server issued and its id.
struct AccountCert {
    Cx509cert cert;
    int32_t certId = 0;
};

// Signs request 1101 for the account with the operator's key, sends it, and
// takes the certificate out of the checked reply; a certificate whose public
// key is not the request's is refused (kCertKeyMismatch), and one that does
// not chain to the session's trusted CAs too (KYP_ERR_CERT_VERIFY). 0 or the
// result; a rejection by the server has been shown. The new-account run
// tells the reading of the reply with texts of its own.
enum class AccountCertCaller { Command, NewAccountRun };
int32_t RequestAccountCert(CRovDoc& doc, int32_t accountId, Cp10req& request, AccountCert& out,
                           AccountCertCaller caller = AccountCertCaller::Command);
// The same for a PKCS#10 request read from a file.
int32_t RequestAccountCertFromP10(CRovDoc& doc, int32_t accountId, const QString& path, AccountCert& out);

// Stores the certificate on the token beside the key of tokenId, under the
// label; 0 or the library's result.
int PutAccountCertOnToken(pkcs11_t* token, bool terminal, const QByteArray& tokenId, const Cx509cert& cert);

// Before a card is emptied or given a new pair: refuses the operator's own
// login card (32395), then asks for the card to personalize (32366).
// 0, kSharedWorkSlot or kCardPromptCancelled; the messages have been shown.
int32_t ConfirmCardToPersonalize(CRovDoc& doc, pkcs11_t* token, bool terminal);

// The whole personalization of an account's token: the card confirmed (the
// operator's own login card refused as an error, 32362; the terminal's login
// card to be taken out first, 32365),
// subject, key pair on the token (emptied first when asked; a failure to
// empty it stops), request, certificate on the token. 0 or the failing step's result; the messages
// have been shown.
int32_t PersonalizeAccountToken(CRovDoc& doc, pkcs11_t* token, int32_t accountId, int32_t accountType,
                                const AccountSubjectValues& values, bool clearToken, AccountCert& out);

// The server's answer to an export for an account that has no certificate.
inline constexpr int kNoAccountCertificate = 68;

// The account's certificate from the server into the file; the server's result.
int ExportAccountCert(CRovDoc& doc, int32_t id, const QString& path);

} // namespace administration
