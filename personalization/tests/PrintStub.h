// A print program for tests: a script that records its arguments and the
// text of the file it is given, so a test sees what was printed after the
// file is gone.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace perstest {

struct Printed {
    QStringList args;
    QString text;
};

class PrintStub {
public:
    // The script in the folder; false when it cannot be written.
    bool Make(const QString& folder)
    {
        m_program = QDir(folder).filePath(QStringLiteral("print.sh"));
        m_log = QDir(folder).filePath(QStringLiteral("printed.log"));
        QFile f(m_program);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QByteArray script = "#!/bin/sh\n"
                                  "{ printf '%s\\037' \"$@\"; printf '\\036'; cat \"$1\"; printf '\\035'; } >> '" +
                                  m_log.toUtf8() + "'\n";
        return f.write(script) == script.size() &&
               f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString& Program() const { return m_program; }
    // The option's print command: the file first, then the printer.
    QString Command() const { return m_program + QStringLiteral(" %f %p"); }
    std::vector<Printed> Prints() const
    {
        std::vector<Printed> out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString& record : QString::fromUtf8(f.readAll()).split(QChar(0x1d), Qt::SkipEmptyParts)) {
            const QStringList parts = record.split(QChar(0x1e));
            Printed p;
            p.args = parts.value(0).split(QChar(0x1f), Qt::SkipEmptyParts);
            p.text = parts.value(1);
            out.push_back(p);
        }
        return out;
    }

private:
    QString m_program, m_log;
};

} // namespace perstest
