// The external subscriber list without its window: the criteria sent to the
// external system, the reading of its XML reply into subscriber records and
// the texts of their columns. The reply is read as Unicode, so no character
// is lost; every failure carries a message for the operator.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace lists {

// An attribute of the chosen subscriber profile.
struct ExtProfileAttribute {
    int id;
    QString name;
    int type; // 9 and 10 are binary
    bool IsBinary() const { return type == 9 || type == 10; }
};

struct ExtAttributeValue {
    int attribute; // index in the profile's attribute list
    QString text;
    QByteArray data; // binary attributes
};

struct ExtClient {
    int parentId = 0;
    int profileId = 0;
    int raId = 0;
    int id = 0; // 0: no local subscriber
    std::vector<ExtAttributeValue> values;
};

// "%d" U+001F value U+001E with the identifier of the attribute named by
// the key (letter case not counted), -1 when none has that name.
QString ExternalCriteriaText(const std::vector<ExtProfileAttribute>& attributes, const QString& key,
                             const QString& value);

enum ExtReplyResult {
    kExtReplyOk = 0,
    kExtReplyNotXml = -2,
    kExtReplyNoCode = -3,
    kExtReplyNegativeCode = -4,
    kExtReplyUnknownLabel = -7,
    kExtReplyOtherSpace = -8,
};

// Reads the reply into clients (those read before a failure stay). 0, the
// server's positive code, or an ExtReplyResult; message holds what the
// operator is shown for any result other than 0.
int ParseClientData(const QString& reply, const std::vector<ExtProfileAttribute>& attributes, int vspaceId,
                    std::vector<ExtClient>& clients, QString& message);

// The column texts of a client, one per profile attribute.
std::vector<QString> ExtClientRow(const ExtClient& client, const std::vector<ExtProfileAttribute>& attributes);

} // namespace lists
