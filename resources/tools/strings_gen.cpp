// Turns the string table (number, Polish text, English text per line, tab
// separated) into a C++ source with the entries sorted by number, and the
// names file (number, IDS_ name) into a header of named constants.
//   tarnel_strings_gen <table.tsv> <out.cpp> [<names.tsv> <out.h>]
// Exit status 1 with a message naming the line for a malformed file; the
// output is then not written.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One table row with its escapes already resolved. The line is kept so that a later duplicate of
// the number can point back to it.
struct Entry {
    std::u32string polish, english;
    int line;
};

// The helpers throw just the reason; ForEachLine puts the line number before it and main the file
// name.
struct Error {
    std::string text;
};

// UTF-8 to code points; throws on malformed input.
std::u32string DecodeUtf8(const std::string& s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the count of continuation bytes. A stray
        // continuation byte, or 0xF8 and above, fits no pattern and gives -1.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + extra >= s.size()))
            throw Error{"invalid UTF-8"};
        // Keeps the payload of the lead byte: five, four or three bits for one, two or three
        // continuation bytes. For C5 BC that is 5, and the loop makes 5 << 6 | 0x3C = 0x17C.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80)
                throw Error{"invalid UTF-8"};
            c = c << 6 | (cb & 0x3F);
        }
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw Error{"invalid UTF-8"};
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

// Resolves the escapes \n, \t, \r and \\.
std::u32string Unescape(const std::u32string& s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != U'\\') {
            out.push_back(s[i]);
            continue;
        }
        // Steps over the escaped character, so a doubled backslash followed by n gives a backslash
        // and an n. A backslash at the end of the text gives 0 and lands in the default case.
        char32_t next = i + 1 < s.size() ? s[++i] : 0;
        switch (next) {
        case U'n': out.push_back(U'\n'); break;
        case U't': out.push_back(U'\t'); break;
        case U'r': out.push_back(U'\r'); break;
        case U'\\': out.push_back(U'\\'); break;
        default: throw Error{"unknown escape after a backslash"};
        }
    }
    return out;
}

// Writes the text as a char16_t string literal in plain ASCII, so the generated source does not
// depend on the encoding the compiler assumes.
std::string Literal(const std::u32string& s)
{
    std::string out = "u\"";
    char buf[16];
    for (char32_t c : s) {
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            // An octal escape ends after three digits, so a digit that follows in the text stays
            // apart: a newline and then 7 becomes \0127. A hex escape would swallow the 7.
            std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned>(c));
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "\"";
}

// Calls f(line, lineNo) for every line that is neither empty nor a comment;
// an error names its line.
template <class F>
void ForEachLine(std::istream& in, F f)
{
    std::string line;
    // Skipped lines are counted too, so the number in a message is the line's real place in the
    // file.
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        try {
            // main opens the files in binary mode, so lines ended by CR LF still carry the CR
            // here.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            f(line, lineNo);
        } catch (const Error& err) {
            throw Error{"line " + std::to_string(lineNo) + ": " + err.text};
        }
    }
}

// A decimal from 1 to 65535.
uint32_t ParseNumber(const std::string& num)
{
    // Checking digits and length first keeps stoul from throwing and refuses the signs and spaces
    // it would take. Leading zeros pass, so 007 and 7 are the same number.
    if (num.empty() || num.size() > 5 || num.find_first_not_of("0123456789") != std::string::npos)
        throw Error{"the number must be a decimal from 1 to 65535"};
    unsigned long id = std::stoul(num);
    if (id == 0 || id > 65535)
        throw Error{"the number must be a decimal from 1 to 65535"};
    return static_cast<uint32_t>(id);
}

// The map's key order is what sorts the generated entries. The first bad line ends the parse with
// an exception, so no partial table is returned.
std::map<uint32_t, Entry> Parse(std::istream& in)
{
    std::map<uint32_t, Entry> entries;
    ForEachLine(in, [&](const std::string& line, int lineNo) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');)
            fields.push_back(f);
        // getline yields no empty field after a closing tab, so a row with one tab too many at its
        // end would still count three fields; the second test catches it.
        if (fields.size() != 3 || line.back() == '\t')
            throw Error{"expected a number, a Polish and an English text separated by single tabs"};
        uint32_t id = ParseNumber(fields[0]);
        Entry e{Unescape(DecodeUtf8(fields[1])), Unescape(DecodeUtf8(fields[2])), lineNo};
        if (e.polish.empty() || e.english.empty())
            throw Error{"both texts must be given"};
        // emplace leaves an existing entry untouched, so on a clash the iterator leads to the
        // earlier row and its line.
        auto [it, fresh] = entries.emplace(id, e);
        if (!fresh)
            throw Error{"number " + fields[0] + " is already given on line " + std::to_string(it->second.line)};
    });
    if (entries.empty())
        throw Error{"the table has no entries"};
    return entries;
}

// Names by number; every number must be in the table, names and numbers unique.
std::map<uint32_t, std::string> ParseNames(std::istream& in, const std::map<uint32_t, Entry>& table)
{
    std::map<uint32_t, std::string> names;
    std::map<std::string, int> seen;
    ForEachLine(in, [&](const std::string& line, int lineNo) {
        auto tab = line.find('\t');
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos)
            throw Error{"expected a number and a name separated by one tab"};
        std::string num = line.substr(0, tab), name = line.substr(tab + 1);
        uint32_t id = ParseNumber(num);
        // rfind from position 0 can match only at the start, which makes it a prefix test; five
        // characters mean at least one after IDS_.
        if (name.rfind("IDS_", 0) != 0 || name.size() < 5 ||
            name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
            throw Error{"the name must be IDS_ followed by capitals, digits and underscores"};
        // Only this direction is checked: a table number without a name is accepted.
        if (!table.count(id))
            throw Error{"number " + num + " is not in the table"};
        if (!names.emplace(id, name).second)
            throw Error{"number " + num + " is already named"};
        auto [it, fresh] = seen.emplace(name, lineNo);
        if (!fresh)
            throw Error{name + " is already given on line " + std::to_string(it->second)};
    });
    return names;
}

// Writes text to path through a temporary file; false with a message on failure.
bool WriteFile(const std::string& path, const std::string& text)
{
    // Beside the target, so the rename stays within one file system.
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        // flush hands the buffered text to the system, so a full disk shows here; a failed open
        // has already set the state tested.
        if (!f.flush()) {
            std::cerr << tmp << ": cannot be written\n";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::cerr << path << ": cannot be written\n";
        return false;
    }
    return true;
}

} // namespace

// The source text is built in memory and written last, so a malformed names file or an unwritable
// header ends the run before the source is touched. Status 2 is for wrong usage only.
int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: tarnel_strings_gen <table.tsv> <out.cpp> [<names.tsv> <out.h>]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::map<uint32_t, Entry> entries;
    try {
        entries = Parse(in);
    } catch (const Error& err) {
        std::cerr << argv[1] << ": " << err.text << "\n";
        // A malformed table also removes an earlier output, so no source made from an older table
        // stays in its place.
        std::remove(argv[2]);
        return 1;
    }
    std::ostringstream out;
    out << "// Made from " << argv[1] << " by tarnel_strings_gen; edit the table, not this file.\n"
        << "#include \"resources/strings.h\"\n\nnamespace resources {\nnamespace {\n"
        << "const StringEntry kTable[] = {\n";
    for (const auto& [id, e] : entries)
        out << "    {" << id << ", " << Literal(e.polish) << ", " << Literal(e.english) << "},\n";
    // kTable has at least one row, as a C++ array must, because Parse refuses an empty table.
    out << "};\n} // namespace\n\nstd::span<const StringEntry> StringTable()\n{\n    return kTable;\n}\n\n"
        << "} // namespace resources\n";
    if (argc == 5) {
        std::ifstream namesIn(argv[3], std::ios::binary);
        if (!namesIn) {
            std::cerr << argv[3] << ": cannot be read\n";
            return 1;
        }
        std::map<uint32_t, std::string> names;
        try {
            names = ParseNames(namesIn, entries);
        } catch (const Error& err) {
            std::cerr << argv[3] << ": " << err.text << "\n";
            return 1;
        }
        std::ostringstream header;
        header << "// Made from " << argv[3] << " by tarnel_strings_gen; edit the names file, not this file.\n"
               << "#pragma once\n\n#include <cstdint>\n\n";
        for (const auto& [id, name] : names)
            header << "inline constexpr uint32_t " << name << " = " << id << ";\n";
        if (!WriteFile(argv[4], header.str()))
            return 1;
    }
    return WriteFile(argv[2], out.str()) ? 0 : 1;
}
