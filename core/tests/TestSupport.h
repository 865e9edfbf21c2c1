// Shared pieces of the core tests.
#pragma once

#include "core/ExceptionHook.h"
#include "core/MessageBox.h"
#include "core/RovException.h"

#include <QString>

#include <cstdlib>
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

// Answers message boxes in advance and keeps what they showed.
class AnsweringMessageBox : public IMessageBox {
public:
    explicit AnsweringMessageBox(int answer) : answer_(answer) {}
    int Show(const QString& text, uint32_t type) override
    {
        shown.push_back(text);
        types.push_back(type);
        return answer_;
    }
    std::vector<QString> shown;
    std::vector<uint32_t> types;

private:
    int answer_;
};
