/*
 * Turns a client data reply in XML into client records, and those records into rows of display
 * text. The reply is first read whole into a tree, then checked in order: root name, result code,
 * and each client with its attributes. Stored values refer to their attribute by its index in the
 * caller's list, so ExtClientRow needs the same list in the same order as ParseClientData had. The
 * criteria text uses the attribute's id instead.
 */
#include "lists/ExternalClients.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "resources/string_ids.h"

#include <QXmlStreamReader>

#include <optional>

namespace lists {
namespace {

// The reply as a tree of elements by their names as written (prefix included).
struct Node {
    QString name;
    // Joins all character data directly inside the element, including white space between
    // children; the children's own text stays with them.
    QString text;
    std::vector<Node> children;

    // The n-th child (from 1) of that name; null when there is none.
    const Node* Child(QStringView childName, int n = 1) const
    {
        // n drops only on a name match, because && skips the decrement otherwise. With children
        // client, result, client and n = 2, the first match leaves 1 and the third child brings it
        // to 0.
        for (const Node& child : children)
            if (child.name == childName && --n == 0)
                return &child;
        return nullptr;
    }
    std::optional<QString> Text(QStringView childName) const
    {
        // An element that is present but empty gives an empty string; only a missing one gives
        // nullopt.
        const Node* child = Child(childName);
        return child ? std::optional(child->text) : std::nullopt;
    }
    std::optional<int> Int(QStringView childName) const
    {
        const std::optional<QString> text = Text(childName);
        bool ok = false;
        // Missing, non-numeric and out-of-range text all end as nullopt, while " 12 " gives 12.
        const int value = text ? text->trimmed().toInt(&ok) : 0;
        return ok ? std::optional(value) : std::nullopt;
    }
};

// The reader must stand on a start tag, and on success is left on the matching end tag. Each
// nested call consumes its child's end tag, so an end tag seen in this loop closes this node.
// Malformed or truncated input returns false through every level.
bool ReadElement(QXmlStreamReader& reader, Node& node)
{
    node.name = reader.qualifiedName().toString();
    while (reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isEndElement())
            return true;
        if (reader.isCharacters())
            node.text += reader.text();
        else if (reader.isStartElement()) {
            node.children.emplace_back();
            if (!ReadElement(reader, node.children.back()))
                return false;
        }
    }
    return false;
}

std::optional<Node> ReadDocument(const QString& reply)
{
    QXmlStreamReader reader(reply);
    // Keeps prefixes as plain parts of the names, which the comparison with
    // "ulv:getClientDataResponse" relies on.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    Node root;
    if (!reader.isStartElement() || !ReadElement(reader, root))
        return std::nullopt;
    return root;
}

// Case is ignored and the first match wins; -1 means no such attribute.
int FindAttribute(const std::vector<ExtProfileAttribute>& attributes, const QString& name)
{
    for (size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// For an attribute with id 7 and value "abc" the result is 7, U+001F, abc, U+001E. An unknown key
// is written with id -1.
QString ExternalCriteriaText(const std::vector<ExtProfileAttribute>& attributes, const QString& key,
                             const QString& value)
{
    const int index = FindAttribute(attributes, key);
    const int id = index < 0 ? -1 : attributes[index].id;
    return QString::number(id) + QChar(0x1F) + value + QChar(0x1E);
}

// New clients are appended to what the vector already holds, and those added before an error
// remain there. The message is empty on success.
int ParseClientData(const QString& reply, const std::vector<ExtProfileAttribute>& attributes, int vspaceId,
                    std::vector<ExtClient>& clients, QString& message)
{
    message.clear();
    const std::optional<Node> root = ReadDocument(reply);
    if (!root || root->name != u"ulv:getClientDataResponse") {
        message = GetResString(IDS_EXT_REPLY_NOT_XML);
        return kExtReplyNotXml;
    }
    const Node* result = root->Child(u"result");
    const std::optional<int> code = result ? result->Int(u"code") : std::nullopt;
    if (!code) {
        message = GetResString(IDS_EXT_REPLY_NO_CODE);
        return kExtReplyNoCode;
    }
    if (*code != 0) {
        message = FormatRes(IDS_EXT_REPLY_ERROR, *code, result->Text(u"description").value_or(QString()));
        // Positive codes pass through unchanged, while negative ones share one return value: -3
        // returns kExtReplyNegativeCode, and the message still receives -3.
        return *code > 0 ? *code : kExtReplyNegativeCode;
    }
    const Node* list = root->Child(u"clients");
    for (int i = 1; list; ++i) {
        const Node* node = list->Child(u"client", i);
        if (!node)
            break;
        const std::optional<int> parent = node->Int(u"parentClientId");
        const std::optional<int> profile = node->Int(u"clientProfileId");
        const std::optional<int> vspace = node->Int(u"vspaceId");
        // A client without one of these three numbers ends the list just as running out of clients
        // does, and the result is still kExtReplyOk.
        if (!parent || !profile || !vspace)
            break;
        if (*vspace != vspaceId) {
            message = GetResString(IDS_EXT_REPLY_OTHER_VSPACE);
            return kExtReplyOtherSpace;
        }
        ExtClient client{*parent, *profile, node->Int(u"raId").value_or(0), node->Int(u"id").value_or(0), {}};
        const Node* attrs = node->Child(u"attributes");
        for (int j = 1; attrs; ++j) {
            const Node* attr = attrs->Child(u"attribute", j);
            const std::optional<QString> label = attr ? attr->Text(u"label") : std::nullopt;
            // Covers both the end of the attributes and an entry without a label; values gathered
            // so far are kept.
            if (!label)
                break;
            const int index = FindAttribute(attributes, *label);
            if (index < 0) {
                message = *label;
                return kExtReplyUnknownLabel;
            }
            const bool binary = attributes[index].IsBinary();
            const std::optional<QString> value = attr->Text(binary ? u"data" : u"value");
            if (!value)
                break;
            ExtAttributeValue stored{index, {}, {}};
            if (binary)
                stored.data = QByteArray::fromBase64(value->trimmed().toLatin1());
            else
                stored.text = *value;
            client.values.push_back(std::move(stored));
        }
        if (client.values.empty())
            break;
        clients.push_back(std::move(client));
    }
    return kExtReplyOk;
}

std::vector<QString> ExtClientRow(const ExtClient& client, const std::vector<ExtProfileAttribute>& attributes)
{
    // One cell per attribute, in list order. Attributes the client has no value for stay empty,
    // and a repeated one shows its last value.
    std::vector<QString> row(attributes.size());
    for (const ExtAttributeValue& value : client.values) {
        if (value.attribute < 0 || value.attribute >= static_cast<int>(attributes.size()))
            continue;
        if (!attributes[value.attribute].IsBinary())
            row[value.attribute] = value.text;
        else if (value.data.isEmpty())
            row[value.attribute] = GetResString(IDS_NONE_CAPITAL);
        else
            row[value.attribute] = FormatRes(IDS_EXT_BINARY_SIZE, static_cast<int>(value.data.size()));
    }
    return row;
}

} // namespace lists
