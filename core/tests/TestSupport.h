// Shared pieces of the core tests.
#pragma once

#include "core/ExceptionHook.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core_test/Script.h"
#include "core/RovException.h"
#include "core/StatusText.h"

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

// Both registry roots in a fresh folder for the life of the object.
class TempRegistry {
public:
    TempRegistry()
    {
        char tmpl[] = "/tmp/core_registry_XXXXXX";
        dir_ = mkdtemp(tmpl);
        for (Var& v : vars_) {
            const char* old = std::getenv(v.name);
            v.old = old ? std::optional<std::string>(old) : std::nullopt;
            setenv(v.name, (dir_ / v.file).c_str(), 1);
        }
    }
    ~TempRegistry()
    {
        for (const Var& v : vars_) {
            if (v.old)
                setenv(v.name, v.old->c_str(), 1);
            else
                unsetenv(v.name);
        }
        std::filesystem::remove_all(dir_);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;
    const std::filesystem::path& Dir() const { return dir_; }

private:
    struct Var {
        const char* name;
        const char* file;
        std::optional<std::string> old;
    };
    Var vars_[2] = {{"TARNEL_REGISTRY_USER", "user.db", {}}, {"TARNEL_REGISTRY_MACHINE", "machine.db", {}}};
    std::filesystem::path dir_;
};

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
