/*
 * Answers printer driver requests from a table of printers that the test fills and may change
 * between calls. Each request is recorded first; then a negative status, a queued reply or the
 * simulator's own answer is given, in that order. For its own answer it parses the XML, finds the
 * printer and builds the reply from that printer's fields. An accepted card move is kept in the
 * printer's position, which later status requests report.
 */
#include "matica_sim/MaticaSimulator.h"

#include <card_layout/LayoutXmlText.h>
#include <morva/morva.h>

#include <string>

namespace matica_sim {
namespace {

QString Attr(const QString& value)
{
    return QString::fromStdString(card_layout::EscapeXmlAttribute(value.toStdString()));
}

// Empty when the document is null, the path is missing or the read fails, so callers need no
// checks of their own.
QString Value(ua_xpath_t* doc, const char* path)
{
    std::string text;
    if (!doc || !ua_xpath_contains_value(doc, path) || card_layout::ReadXmlValue(doc, path, text) != 0)
        return {};
    return QString::fromStdString(text);
}

QString PrinterXml(const SimPrinter& p)
{
    // This form of arg() fills all places in one pass, so a "%1" inside a value stays as it is.
    return QStringLiteral("<printer port_number=\"%1\" port=\"%2\" hardware_type=\"%3\"><assignments><assignment "
                          "group=\"%4\"/></assignments><status value=\"%5\" paused=\"%6\"/></printer>")
        .arg(Attr(p.portNumber), Attr(p.port), Attr(p.hardwareType), Attr(p.group), Attr(p.status), Attr(p.paused));
}

} // namespace

long MaticaSimulator::Call(const QString& request, QString& reply, int& result)
{
    requests.push_back(request);
    result = resultValue;
    // Only a negative status ends the call here, with reply untouched; result is already set.
    if (status < 0)
        return status;
    // A queued reply is used up without parsing the request, so no card moves.
    if (!replies.empty()) {
        reply = replies.front();
        replies.pop_front();
        return 0;
    }
    const QByteArray bytes = request.toUtf8();
    ua_xpath_t* doc = nullptr;
    ua_xpath_new_mem_fl(&doc, bytes.constData(), long(bytes.size()), __FILE__, __LINE__);
    const QString command = Value(doc, "/command/@name");
    const QString port = Value(doc, "/command/printer/@port"), number = Value(doc, "/command/printer/@port_number"),
                  type = Value(doc, "/command/printer/@hardware_type");
    const QString destination = Value(doc, "/command/device_command/@destination");
    // -1 for a request that did not parse, which matches neither count below.
    const int elements = doc ? ua_tree_count_children(ua_xpath_get_root(doc)) : -1;
    ua_xpath_free(&doc);

    if (command == QLatin1String("query_all_printer_statuses") || command == QLatin1String("query_printers_with_status")) {
        reply = QStringLiteral("<result accepted=\"true\"><printers>");
        for (const SimPrinter& p : printers)
            reply += PrinterXml(p);
        reply += QStringLiteral("</printers></result>");
        return 0;
    }
    // All three attributes must match; of equal entries the last one wins.
    SimPrinter* target = nullptr;
    for (SimPrinter& p : printers)
        if (p.port == port && p.portNumber == number && p.hardwareType == type)
            target = &p;
    // A status request holds the printer element alone, a card move the printer and the
    // device_command.
    const bool wellFormed = (command == QLatin1String("get_printer_status") && elements == 1) ||
                            (command == QLatin1String("device_command") && elements == 2);
    if (!target || !wellFormed) {
        reply = QStringLiteral("<result accepted=\"false\" error=\"unknown printer\" />");
        return 0;
    }
    if (command == QLatin1String("device_command") && !refuse.isEmpty() && destination == refuse) {
        reply = QStringLiteral("<result accepted=\"false\" error=\"card not moved\" />");
        return 0;
    }
    // A misplaced card is still accepted; only the sub-status shows where it went.
    if (command == QLatin1String("device_command"))
        target->position = misplace ? QStringLiteral("PrintPosition") : destination;
    reply = QStringLiteral("<result accepted=\"true\"><status value=\"%1\" paused=\"%2\"><sub_status value=\"%3\"/>"
                           "</status></result>")
                .arg(Attr(target->status), Attr(target->paused), Attr(target->position));
    return 0;
}

} // namespace matica_sim
