// Reads the demo server's database (read-only) as the test's checks need.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

// The rows of the query as texts; none when the database cannot be read.
inline std::vector<std::vector<std::string>> QueryServerDb(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) {
                rows.emplace_back();
                for (int i = 0; i < sqlite3_column_count(s); ++i) {
                    const auto* t = sqlite3_column_text(s, i);
                    rows.back().push_back(t ? reinterpret_cast<const char*>(t) : "");
                }
            }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}
