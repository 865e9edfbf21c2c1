/*
 * Produces the pieces of an RTF report on a log and splits a command line into arguments.
 * ReportValues maps "#...#" field names to values that are ready for RTF, with free text already
 * passed through RtfEscape; FillRtfTemplate copies a map's values into a template as they are.
 * Escaping therefore has to happen before the fill and only once: a second pass would turn the
 * markup itself into visible text.
 */
#include "log_viewer_core/rtf.h"

#include "log_viewer_core/check.h"
#include "log_viewer_core/messages.h"

#include <QProcess>

namespace sevrin {

using namespace Qt::StringLiterals;

QString RtfEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\n') {
            // The space ends the control word; without it a following letter would be read as part
            // of the word.
            out += u"\\line "_s;
        } else if (u == u'\r') {
            // Dropped so that a CR LF pair gives one line break, not two.
            continue;
        } else if (u < 0x20) {
            out += u' ';
        } else if (u < 0x80) {
            out += c;
        } else {
            // The fallback as a hex escape: some readers drop the word after a bare "?".
            out += u"\\u%1\\'3f"_s.arg(static_cast<int16_t>(u));
        }
    }
    return out;
}

// Keys in values include both "#" signs. Inserted values are not searched again, so a "#" inside
// one cannot start a field. An unknown name stays in the output as written.
QString FillRtfTemplate(const QString& rtf_template, const std::map<QString, QString>& values)
{
    QString out;
    out.reserve(rtf_template.size());
    qsizetype at = 0;
    while (at < rtf_template.size()) {
        const qsizetype open = rtf_template.indexOf(u'#', at);
        if (open < 0)
            break;
        const qsizetype close = rtf_template.indexOf(u'#', open + 1);
        if (close < 0)
            break;
        const auto it = values.find(rtf_template.mid(open, close - open + 1));
        if (it == values.end()) {
            // Not a field: the second "#" may start one.
            out += QStringView(rtf_template).mid(at, close - at);
            // Resuming on the closing "#" lets it open the next field: in "a#b#RegName#", "#b#" is
            // unknown, "a#b" is copied and the search goes on at "#RegName#".
            at = close;
            continue;
        }
        out += QStringView(rtf_template).mid(at, open - at);
        out += it->second;
        at = close + 1;
    }
    out += QStringView(rtf_template).mid(at);
    return out;
}

// The header may be null, which leaves its fields empty.
std::map<QString, QString> ReportValues(const TnLog& log, const TnReportInput& input)
{
    const TnLogHeader* header = log.header();
    const auto state = [](int s, uint32_t failed, uint32_t passed, uint32_t unchecked) {
        return s == kStateFailed ? Text(failed) : s == kStatePassed ? Text(passed) : s == kStateNotChecked ? Text(unchecked) : QString();
    };
    TnLog& list_owner = const_cast<TnLog&>(log);
    const TnLogRecordsArray& list = list_owner.GetCurrentRecords();
    // An empty list has no first or last event.
    const QString first = list.GetSize() > 0 ? FormatTime(list.GetAt(0)->event_time()) : QString();
    const QString last = list.GetSize() > 0 ? FormatTime(list.GetAt(list.GetSize() - 1)->event_time()) : QString();
    // The whole map is built first, whichever fields are asked for. "#Records#" is not escaped
    // because it is a finished RTF table.
    const std::map<QString, QString> all = {
        {u"#CreateDateTime#"_s, RtfEscape(input.created)},
        {u"#RegName#"_s, RtfEscape(header ? header->name : QString())},
        {u"#RegDescr#"_s, RtfEscape(header ? header->description : QString())},
        {u"#RegNum#"_s, header ? QString::number(header->register_number) : QString()},
        {u"#VSpace#"_s, header ? QString::number(header->vspace) : QString()},
        {u"#RegDateTime#"_s, RtfEscape(header ? header->created : QString())},
        {u"#RegHeadInt#"_s, RtfEscape(state(header ? header->state : -1, IDS_LV_HEADER_FAILED, IDS_LV_HEADER_PASSED,
                                            IDS_LV_HEADER_NOT_CHECKED))},
        {u"#FilterName#"_s, RtfEscape(log.filtered() ? list_owner.active_query().name : Text(IDS_LV_FILTER_NONE))},
        // The register passes only with a trusted signer: the verdict decides.
        {u"#RegInt#"_s, RtfEscape(state(ShownFileState(log, input.certificate), IDS_LV_REGISTER_FAILED, IDS_LV_REGISTER_PASSED,
                                         IDS_LV_REGISTER_NOT_CHECKED))},
        {u"#RegCount#"_s, QString::number(log.GetVisibleCount())},
        {u"#RecSort#"_s, RtfEscape(GetFieldName(input.sort_field) + u" ("_s +
                                   Text(input.ascending ? IDS_LV_SORT_ASCENDING : IDS_LV_SORT_DESCENDING) + u")"_s)},
        {u"#Records#"_s, log.BuildRtfTable(input.columns)},
        {u"#CardSerial#"_s, RtfEscape(input.card_serial)},
        {u"#CertSubject#"_s, RtfEscape(input.cert_subject)},
        {u"#CertSerial#"_s, RtfEscape(input.cert_serial)},
        {u"#ViewerName#"_s, RtfEscape(input.viewer_name)},
        {u"#ViewerVersion#"_s, RtfEscape(input.viewer_version)},
        {u"#FirstEvt#"_s, RtfEscape(first)},
        {u"#LastEvt#"_s, RtfEscape(last)},
    };
    // Names that are not in the map are skipped and repeated ones are inserted once.
    std::map<QString, QString> values;
    for (const QString& f : input.fields)
        if (const auto it = all.find(f); it != all.end())
            values.insert(*it);
    return values;
}

// The command is split before the path goes in, so a path with spaces stays one argument: "conv
// %f" with "/tmp/a b.rtf" gives two arguments.
QStringList ExportCommandLine(const QString& command, const QString& output_path)
{
    QStringList args = QProcess::splitCommand(command);
    for (QString& a : args)
        a.replace(u"%f"_s, output_path);
    return args;
}

} // namespace sevrin
