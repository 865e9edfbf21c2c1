// The wire forms of a token-request batch's selection: the chosen token
// policies, the filters and the sort criteria, and the value lists the
// server gives for a request field.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace requests {

// Each identifier as four bytes in network order.
QByteArray TokenPolicyIdsWire(const std::vector<int32_t>& ids);

struct RequestFilter {
    int field = 0;  // the server's field number
    QString value;
};
struct RequestSort {
    int field = 0;
    int order = 0;  // 0 descending, 1 ascending
};

// "field U+001F value U+001E" per filter; nothing when a value holds a separator.
std::optional<QString> FilterText(const std::vector<RequestFilter>& filters);
// "field U+001F order U+001E" per criterion.
QString SortText(const std::vector<RequestSort>& sorts);

// One value of a request field with the number of requests that have it.
struct RequestFieldValue {
    QString value;
    int count = 0;
    QString display;  // "(count) value", or the text of an empty value
};
// The records "count U+001F value" of the server's answer.
std::vector<RequestFieldValue> ParseRequestFieldValues(const QString& text);

} // namespace requests
