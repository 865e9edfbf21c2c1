// A certificate's status as the demo server's store keeps it.
#pragma once

#include <sqlite3.h>

#include <string>

// -1 when the store or the certificate cannot be read.
inline int StoredCertStatus(const std::string& database, int certId)
{
    sqlite3* db = nullptr;
    int status = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = "SELECT status FROM objects WHERE kind = 'Cert' AND id = " + std::to_string(certId);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            status = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return status;
}
