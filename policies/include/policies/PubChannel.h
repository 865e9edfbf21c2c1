// A publication channel as its dialogs edit it: the fields every kind shares,
// each kind's own, its TLS material, the form check, and the exchange with
// the server (create, load, modify, kind). No windows: tests drive it alone.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class CRovDoc;

namespace policies {

enum PubKind { kPubLocal = 1, kPubFtp, kPubSmtp, kPubHttp, kPubLdap, kPubApi };

inline constexpr int kPubCertType = 1, kPubCrlType = 2, kPubScheduledMode = 2;
inline constexpr int kPubRetryCountMax = 32767;

// One certificate or key of a channel: the file to read, or the value the
// server keeps (keep set). A key is never sent back by the server: a kept
// key travels empty and the server keeps its own.
struct PubTlsItem {
    QString path;
    bool keep = false;
    QByteArray stored;
};

struct PubChannel {
    int kind = kPubLocal;
    int type = -1, profile = -1, mode = 0;
    QString schedule, name, description, retryCount, retryInterval;

    // File, FTP, HTTP ("Nazwa:").
    QString fileName, path;
    bool overwrite = false, createFolder = false, deleteRevoked = false;

    // Server connection.
    QString server, port, user, password;
    bool passwordKept = false; // a loaded channel: the server's password stays unless one is typed
    bool tls = false;
    int tlsForm = 0;            // FTP explicit/implicit, SMTP STARTTLS/SSL
    bool bothTlsForms = false;  // loaded with both switches on: sent so until the TLS controls change
    bool verifyPeer = false;    // FTP, SMTP, HTTP
    PubTlsItem ca, serverCert, clientCert, clientKey; // LDAP: user certificate and key

    // SMTP.
    QString senderDomain, senderAddress, recipient, attachment, subject, message;
    // HTTP.
    QString appAddress, dataFieldName, dataName, response, extraDataName, extraData;
    bool addExtraData = false;
    // LDAP.
    bool verifyServer = false, certAuth = false, createNode = false;
    QString baseDn, attributeType, nameTemplate, ldif;
    // API.
    QString module, parameters;

    bool HasPort() const { return kind == kPubFtp || kind == kPubSmtp || kind == kPubHttp || kind == kPubLdap; }
    bool HasTls() const { return HasPort(); }
    int DefaultPort() const;
    // Whether the files of the items are used: the CA certificate with TLS,
    // the others as their boxes say.
    bool UsesCa() const { return tls; }
    bool UsesServerCert() const { return kind == kPubLdap && tls && verifyServer; }
    bool UsesClient() const { return tls && (kind == kPubLdap ? certAuth : verifyPeer); }
};

// The first failed check: its message and the control to focus.
struct PubRefusal {
    uint32_t message;
    int control;
};

// The checks of the form in their order (common fields, then the kind's);
// none when the channel may be sent.
std::optional<PubRefusal> CheckChannel(const PubChannel& c);

// A number of the range, or none (empty, not digits, too large).
std::optional<int> PubNumber(const QString& text, int low, int high);

// Whether an API module names a library the way the server accepts it: a
// full path of a ".so" file without "." or ".." parts.
bool PubModuleWellFormed(const QString& module);

// The certificates and key as sent.
struct PubTlsBytes {
    QByteArray ca, serverCert, clientCert, clientKey;
};
// Reads the files the channel's switches call for (certificates as DER, the
// key in the RSA private-key encoding); kept items give their stored value.
// The failing item's message otherwise.
std::optional<uint32_t> ReadTlsBytes(const PubChannel& c, PubTlsBytes& out);

// Messages of a kind's exchanges.
uint32_t PubNotCreatedMessage(int kind);
uint32_t PubNotFetchedMessage(int kind);
uint32_t PubNotModifiedMessage(int kind);

// The exchanges; each returns the server's result (0: done).
int PubChannelKind(CRovDoc& doc, int id, int& kind);
int CreatePubChannel(CRovDoc& doc, const PubChannel& c, const PubTlsBytes& tls, int& id);
int ModifyPubChannel(CRovDoc& doc, int id, const PubChannel& c, const PubTlsBytes& tls);
// Loads the channel of the kind into a record as a loaded dialog shows it:
// numbers as text, no profile for a type other than 1, the certificates kept
// with the placeholder text, the password and key kept by the server.
int LoadPubChannel(CRovDoc& doc, int id, int kind, PubChannel& c);

} // namespace policies
