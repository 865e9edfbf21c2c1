// A print program stand-in for the run tests: each printed file's contents
// go to a log, one cut line after each, and come back one printout each.
#pragma once

#include "issuance/KeyFiles.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace issuance_test {

inline const QString kCut = QStringLiteral("--8<--\n");

// The text written to the path; the path, or empty when it was not written.
inline QString Write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() ? path : QString();
}

// Each printed file's contents go to the log, followed by kCut.
inline issuance::PrintCommand PrintStub(const QString& log)
{
    return {QStringLiteral("/bin/sh"),
            QStringLiteral("drukarka"),
            {QStringLiteral("-c"), QStringLiteral("cat \"$0\" >> \"$1\"; echo '--8<--' >> \"$1\""),
             QStringLiteral("%f"), log},
            {}};
}

inline QStringList Printouts(const QString& log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList parts = QString::fromUtf8(f.readAll()).split(kCut);
    parts.removeLast();
    return parts;
}

} // namespace issuance_test
