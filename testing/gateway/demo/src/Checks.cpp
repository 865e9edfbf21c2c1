// Checks of what a caller sends that several handlers share: the texts a
// list record carries, generation schedules and the libraries the server
// or a token loads.
#include "Handlers.h"

#include <algorithm>
#include <cctype>

namespace gateway_demo {

bool HasSeparator(std::string_view text)
{
    // These are the ASCII record and unit separators.
    return text.find_first_of("\x1E\x1F") != std::string_view::npos;
}

bool HasLineSeparator(std::string_view text)
{
    return HasSeparator(text) || text.find_first_of("\n\t") != std::string_view::npos;
}

// Accepts rules parted by semicolons, each with exactly five fields of digits and the signs * , -
// and /. For example "0 3 * * 1" passes, while "0 3 * *" has four fields and fails.
bool ScheduleValid(const std::string& schedule)
{
    for (const std::string& rule : Split(schedule, ';')) {
        int fields = 0;
        bool inField = false;
        for (const char c : rule) {
            if (c == ' ' || c == '\t') {
                inField = false;
                continue;
            }
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != '*' && c != ',' && c != '-' && c != '/')
                return false;
            // A field is counted at its first character after a blank, so several blanks in a row
            // part two fields just as one does.
            if (!inField)
                ++fields;
            inField = true;
        }
        if (fields != 5)
            return false;
    }
    return true;
}

// The folder is compared as a plain prefix, so callers must pass it with its closing slash. What
// follows must be a file directly in it: no further slash, no leading dot, and at least one
// character before ".so".
bool ModuleAllowed(std::string_view module, std::initializer_list<std::string_view> folders)
{
    return std::ranges::any_of(folders, [module](std::string_view folder) {
        if (!module.starts_with(folder) || module.size() <= folder.size() + 3 || !module.ends_with(".so"))
            return false;
        const std::string_view file = module.substr(folder.size());
        return file.find('/') == std::string_view::npos && file[0] != '.' &&
               std::ranges::all_of(file, [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
               });
    });
}

} // namespace gateway_demo
