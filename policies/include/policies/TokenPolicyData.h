// A token personalization policy as the sheet collects it, the value rules
// of the names a token stores, and the commit that sends a policy to the
// server: every file is read and every layout rendered before the first
// call, and a policy the server refuses half-way is withdrawn again.
#pragma once

#include "policies/CertPolicySheets.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CRovDoc;

namespace policies {

// The first broken rule of an identifier, label or container name (the
// string number of its message), 0 when the value passes. Without tags the
// "$(hash)" and "$(empty)" rules are not applied (object labels).
uint32_t CheckTokenValue(const QString& value, bool tags = true);

// A number generator tag: no "$", "(" or ")".
bool TagCharsAllowed(const QString& tag);

inline constexpr int kKeyUsageCount = 9;
inline constexpr int kKeyGenInCaHsm = 3;
inline constexpr char16_t kEmptyTag[] = u"$(empty)";

// One certificate a token gets.
struct TokenCertConf {
    int ca = -1;
    QString caName;
    int certPolicy = -1;
    QString certPolicyName;
    int handle = -1;
    QString handleName;
    Period keyValidity, certValidity;
    int keyGen = -1;
    QString keyGenName;
    int pop = 1;
    QString pkcs11Id, pkcs11Label;
    std::array<int, kKeyUsageCount> keyUsage{};
    QString cspContainer;
    int cspType = -1;
    QString cspTypeName;

    // Bit 0x1 for digitalSignature up to 0x100 for decipherOnly.
    int32_t KeyUsageMask() const;
    // Whether the PKCS#11 or the CSP part is set (not "$(empty)").
    bool HasPkcs11() const;
    bool HasCsp() const;
    bool operator==(const TokenCertConf&) const = default;
};

// An additional object written to the token from a file.
struct TokenObjectConf {
    int type = -1;
    QString typeName;
    int handle = -1;
    QString handleName;
    QString path;
    int acl = -1;
    QString aclName;
    QString label;
    bool operator==(const TokenObjectConf&) const = default;
};

struct TokenNumberConf {
    int number = -1;
    QString numberName;
    QString tag;
    bool operator==(const TokenNumberConf&) const = default;
};

// The card graphics of one printer type: front and back layout files.
struct TokenLayoutConf {
    int printerType = -1;
    QString printerName;
    QString front, back;
    bool operator==(const TokenLayoutConf&) const = default;
};

inline constexpr int kObjectCertificate = 1, kObjectBinary = 2;

struct TokenPolicyMain {
    int profile = -1;
    QString name, description;
    Period validity;
    QString pattern;
    int defaultCert = 0;
    int defaultCertHandle = 0;
    int bindToClient = 0;
};

struct TokenPolicyExt {
    int label = 0;
    QString labelTemplate;
    int labelCopies = 1;
    int doc = 0;
    QString docTemplate;
    int docCopies = 1;
    int pin = 0;
    QString pinTemplate;
    int multiPers = 1, stockOnly = 0, remoteUnblock = 1;
    int maxUnblocks = 10, maxErrors = 5;
    int remoteBlock = 1, remoteRenew = 1;
    int centralPortal = 1, selfPortal = 1, centralAccept = 1, selfAccept = 1;
};

struct TokenPolicyEmail {
    int send = 0;
    QString from, to, cc, bcc, subject, body;
};

struct TokenPolicyDefinition {
    TokenPolicyMain main;
    std::vector<TokenCertConf> certs;
    std::vector<TokenObjectConf> objects;
    std::vector<TokenNumberConf> numbers;
    TokenPolicyExt ext;
    std::vector<TokenLayoutConf> layouts;
    TokenPolicyEmail email;
};

// The bytes an object file gives: a certificate (PEM or DER) as DER, binary
// data as they are; nothing for another type or a file that is no such thing.
std::optional<QByteArray> LoadObjectData(int type, const QString& path);

// The printout template of the name in its folder (a plain file name, no
// path); nothing after the message of a name or file that is refused.
std::optional<QByteArray> ReadTemplateFile(const QString& folder, const QString& name);

// A layout file rendered: the filled-in layout, the JPEG preview and the
// card bitmap; nothing for a file that cannot be rendered. An empty path
// gives empty buffers.
struct RenderedLayout {
    QByteArray xml, jpeg, bitmap;
};
std::optional<RenderedLayout> RenderLayoutFile(const QString& path);

// Sends policies to the server. A commit that succeeded is kept: a further
// one does nothing and succeeds.
class TokenPolicyCommit {
public:
    // The template folders the printout names are read from.
    struct Folders {
        QString pin, label, doc;
    };
    TokenPolicyCommit(CRovDoc& doc, Folders folders);

    // Reads, renders and sends; each failure shows its message. True when
    // the policy is stored whole.
    bool Run(const TokenPolicyDefinition& policy);
    // The stored policy's id, -1 before a successful commit.
    int CreatedId() const { return m_created; }

private:
    struct Prepared;
    bool Prepare(const TokenPolicyDefinition& policy, Prepared& out);
    bool Send(const TokenPolicyDefinition& policy, const Prepared& prepared, const QString& guid, int& id);
    void Withdraw(int id);

    CRovDoc& m_doc;
    Folders m_folders;
    int m_created = -1;
};

} // namespace policies
