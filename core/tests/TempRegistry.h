// Both registry roots of the process in a fresh folder, for a while.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Both registry roots in a fresh folder for the life of the object.
class TempRegistry {
public:
    TempRegistry()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "core_registry_XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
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
