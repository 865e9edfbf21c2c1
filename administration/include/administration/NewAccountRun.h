// The making of a new operator account in one run: the account, its token
// description, group rights, activation and descriptive attributes, its key
// pair and certificate (on the card in the personalization reader, or in a
// PKCS#12 file), optionally the account of the CA virtual terminal beside it,
// and the documentation and label printouts. The run owns no window: its
// messages, file and password questions go through the program's seams and
// its progress to a callback.
#pragma once

#include "core/SmartTag.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CRovDoc;
class Cpkey;
class Cx509cert;
class QWidget;
struct pkcs11_st;

namespace administration {

inline constexpr int kKeyOnToken = 0;
inline constexpr int kKeyInPkcs12 = 1;
inline constexpr int kAccountOnly = 2;
inline constexpr int kAccountActive = 12;
inline constexpr int kAccountAttrCount = 17;
// The longest account name and identifier: they go into the subject of the
// account's certificate (commonName, serialNumber).
inline constexpr qsizetype kMaxAccountName = 64;
// The attribute types of the seventeen descriptive texts, in their order.
inline constexpr std::array<int, kAccountAttrCount> kAccountAttrTypes{2, 3, 7, 4, 16, 14, 17, 15, 18,
                                                                      9, 19, 10, 8, 11, 12, 5, 6};

// What the run makes: the chosen identifiers (-1 or 0 when none) and texts.
struct NewAccountForm {
    int type = -1;
    QString typeText;
    int ra = -1;
    QString raText;
    int vspace = -1;
    QString vspaceText;
    QString name, ident, cardNumber;
    bool addToGroup = false;
    int group = -1;
    bool printDoc = false;
    QString docTemplate;
    bool printLabel = false;
    QString labelTemplate;
    bool terminal = true;
    bool activate = true;
    int keyMode = kKeyOnToken;
    bool clearToken = false;
    bool attributes = false;
    std::array<QString, kAccountAttrCount> attrs;
};

// The field a refused form puts the focus on.
enum class NewAccountField { Name, Ident, Type, Ra, Vspace, Group, DocTemplate, LabelTemplate };

struct NewAccountRefusal {
    uint32_t message;
    NewAccountField field;
};

// The account types an operator of the account type may make.
std::vector<int> OfferedAccountTypes(int operatorType);
// The type of the CA virtual terminal account made beside an account.
int TerminalAccountType(int accountType);
// Whether an account of the type gets group rights.
inline bool TakesGroupRights(int accountType)
{
    return accountType == 7 || accountType == 8;
}

// Checks the form in order and settles its identifiers (registration point
// only for type 8, space 1 for an operator of type 1, group only where it
// counts); the first fault found, or nothing.
std::optional<NewAccountRefusal> CheckNewAccount(NewAccountForm& form, int operatorType);

struct AccountKeyPair;
struct AccountCert;

// The key pair (on the token, or in software when token is null) and the
// certificate of an account whose name and identifier fill the subject with
// its space's values; false after the messages of the failing step (none for
// the key, request and certificate steps, which the caller reports); run:
// the new-account run asks, with its own texts of the reply's stages;
// result (optional): the failing step's result code.
bool MakeAccountKeyAndCert(CRovDoc& doc, pkcs11_st* token, int32_t accountId, const QString& name, const QString& ident,
                           bool terminal, AccountKeyPair& pair, AccountCert& cert, bool run = false,
                           int32_t* result = nullptr);

// A PKCS#12 file of account key pairs: chosen (an existing one appended to
// or overwritten), given its password, filled, and written last, in the
// format of the filter chosen, readable by its owner only.
class CAccountPkcs12File {
public:
    CAccountPkcs12File();
    ~CAccountPkcs12File();
    CAccountPkcs12File(const CAccountPkcs12File&) = delete;
    CAccountPkcs12File& operator=(const CAccountPkcs12File&) = delete;
    // The file dialog, the question about an existing file and the password;
    // false when one is cancelled, or (after IDS_P12_FAILED) when the file to
    // append to cannot be read with the password.
    bool Choose(QWidget* parent, const QString& defaultName);
    // The pair under the account's or the terminal's friendly name.
    bool Add(const Cpkey& key, const Cx509cert& cert, bool terminal);
    bool Write();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

class CNewAccountRun {
public:
    // parent: the window of the questions (may be null); status: the progress texts.
    CNewAccountRun(CRovDoc& doc, QWidget* parent, std::function<void(const QString&)> status);

    // One run over a checked form; true when everything was made. Nothing
    // made before a failure is undone; an account that was to get a key is
    // activated only once its key and certificate are made, so one left
    // without them stays inactive, and the run says which and why.
    bool Run(const NewAccountForm& form);

    int32_t AccountId() const { return m_accountId; }
    int32_t TerminalId() const { return m_terminalId; }
    CSmartTag& Tags() { return m_tags; }

private:
    struct Token;
    bool Steps(const NewAccountForm& form);
    bool PrepareToken(Token& token);
    bool Activate(int32_t id, bool terminal);
    // Why the run stopped and the accounts made so far: with their key and
    // certificate on the card or without a usable pair.
    void ReportUnfinished();
    bool MakeAccount(const NewAccountForm& form, bool terminal, const Token& token, CAccountPkcs12File& p12);
    bool AddAttributes(const NewAccountForm& form, int32_t accountId);
    void Print(const NewAccountForm& form, bool label);
    void Status(uint32_t id);

    CRovDoc& m_doc;
    QWidget* m_parent;
    std::function<void(const QString&)> m_status;
    CSmartTag m_tags;
    int32_t m_accountId = 0, m_terminalId = 0;
    QString m_accountName;
    std::vector<std::pair<int32_t, bool>> m_toActivate;  // made, activated once the keys are made
    QString m_failure;                                   // why the run stopped after making an account
    bool m_accountOnCard = false;                        // the account's key and certificate are on the card
};

} // namespace administration
