#include "core/ResString.h"

#include "resources/strings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<uint16_t> g_language{kLangPolish};

bool IsEnglish(uint16_t langId)
{
    return (langId & 0x3FF) == (kLangEnglish & 0x3FF);
}

class CompiledStrings : public IResourceStrings {
public:
    std::optional<QString> LoadString(uint32_t id) override
    {
        const resources::StringEntry* e = resources::FindString(id);
        if (!e)
            return std::nullopt;
        return QString::fromUtf16(IsEnglish(g_language.load()) ? e->english : e->polish);
    }
};

} // namespace

template <>
IResourceStrings& Seam<IResourceStrings>::Default()
{
    static CompiledStrings compiled;
    return compiled;
}

void SetResourceLanguage(uint16_t langId)
{
    g_language.store(langId);
}

uint16_t GetResourceLanguage()
{
    return g_language.load();
}

std::optional<QString> LoadResString(uint32_t id)
{
    return Seam<IResourceStrings>::Get().LoadString(id);
}

const QString& GetResString(uint32_t id)
{
    // Node-based: a reference to a stored text survives later insertions.
    // Keyed by the language too, so a text asked after a change of language
    // is the new language's.
    static std::mutex mutex;
    static auto* cache = new std::unordered_map<uint64_t, QString>;  // lives until the process ends
    const uint64_t key = uint64_t(g_language.load()) << 32 | id;
    std::lock_guard lock(mutex);
    auto it = cache->find(key);
    if (it == cache->end())
        it = cache->emplace(key, LoadResString(id).value_or(QString())).first;
    return it->second;
}
