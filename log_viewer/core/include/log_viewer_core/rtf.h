// The RTF report of a register: a template whose fields ("#RegName#" ...)
// are filled with the register's values. Every inserted text is escaped for
// RTF, and the template is read once, left to right, so a value that holds
// a field's name stays as it is.
#pragma once

#include "log_viewer_core/check.h"

#include <QString>
#include <QStringList>

#include <map>

namespace sevrin {

// The text as RTF: "\", "{" and "}" escaped, line breaks as \line, and
// every character outside ASCII as \uN with the fallback "?" (N the signed
// 16-bit code).
QString RtfEscape(const QString& text);

// The template with every field of values (name between "#" signs, matched
// exactly) replaced by its value, in one pass; the values are inserted as
// they stand (escape them first). Fields not in values stay.
QString FillRtfTemplate(const QString& rtf_template, const std::map<QString, QString>& values);

// What the export fills from the register besides the register's own data.
struct TnReportInput {
    std::array<bool, kNamedFields> columns{};
    int sort_field = kFieldSaveTime;
    bool ascending = true;
    QString created;        // the report's date and time
    QString viewer_name, viewer_version;
    QString card_serial, cert_subject, cert_serial;
    QStringList fields;     // the template fields asked for, "#RegName#" ...
    CertCheck certificate = CertCheck::NotTrusted; // the signer's certificate check
};

// The values of the fields asked for, as RTF.
std::map<QString, QString> ReportValues(const TnLog& log, const TnReportInput& input);

// The post-export command: the command line split once into the program
// and its arguments, every "%f" replaced by the output path inside its own
// argument. Empty when the line names no program.
QStringList ExportCommandLine(const QString& command, const QString& output_path);

} // namespace sevrin
