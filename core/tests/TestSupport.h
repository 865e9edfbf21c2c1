// Shared pieces of the core tests.
#pragma once

#include "core/ExceptionHook.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core_test/Script.h"
#include "core/RovException.h"
#include "core/StatusText.h"
#include "TempRegistry.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// A list text written with "|" for U+001F and "#" for U+001E, so cases stay readable.
inline QString ListTextOf(const char* s)
{
    QString t = QString::fromUtf8(s);
    t.replace(u'|', QChar(kFieldSeparator));
    t.replace(u'#', QChar(kRecordSeparator));
    return t;
}

// What the iconv program makes of the bytes.
inline QByteArray Iconv(const char* from, const char* to, const QByteArray& in)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"),
                                      QString::fromLatin1(to)});
    p.write(in);
    p.closeWriteChannel();
    p.waitForFinished();
    EXPECT_EQ(p.exitCode(), 0) << from << " -> " << to;
    return p.readAllStandardOutput();
}

// The process's time zone (TZ) for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

// Records what reaches the exception hook.
class RecordingHook : public IExceptionHook {
public:
    struct Entry {
        std::string kind;  // what()
        QString text;
        ExceptionSite::Message message;
    };
    long Handle(const CException& e, const ExceptionSite& site) override
    {
        std::lock_guard lock(mutex);
        entries.push_back({e.what(), e.GetErrorMessage(), site.message});
        return 1;
    }
    std::mutex mutex;
    std::vector<Entry> entries;
};

// Keeps the status-bar texts shown.
class RecordingStatus : public IStatusTextSink {
public:
    void SetStatusText(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};
