// The program's texts by string-table number.
//
// The texts come from the active resource module: by default the compiled-in
// string table (resources/strings/tarnel_strings.tsv) in the language chosen
// with SetResourceLanguage; the application or a test may install another.
#pragma once

#include "core/Seam.h"

#include <QString>

#include <cstdint>
#include <optional>

class IResourceStrings {
public:
    virtual ~IResourceStrings() = default;
    // The text of the number, or nothing when the module has none. Called on any thread.
    virtual std::optional<QString> LoadString(uint32_t id) = 0;
};

template <>
IResourceStrings& Seam<IResourceStrings>::Default();

inline constexpr uint16_t kLangPolish = 0x0415;
inline constexpr uint16_t kLangEnglish = 0x0409;

// The language of the compiled-in table, as a Windows language id: a language
// of the English family gives the English texts, any other the Polish ones.
void SetResourceLanguage(uint16_t langId);
uint16_t GetResourceLanguage();

// The text of the number from the active module.
std::optional<QString> LoadResString(uint32_t id);

// The text of the number, loaded on first use and then kept for the life of
// the process (the empty text when there is none); the reference stays
// valid until the process ends. Thread-safe.
const QString& GetResString(uint32_t id);
