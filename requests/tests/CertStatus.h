// What the demo server's store keeps: a certificate's status, the newest CRL.
#pragma once

#include <sqlite3.h>

#include <string>

// The first column of the query's first row; -1 when the store or the row
// cannot be read.
inline int StoredNumber(const std::string& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    int number = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
            sqlite3_column_type(s, 0) != SQLITE_NULL)
            number = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return number;
}

inline int StoredCertStatus(const std::string& database, int certId)
{
    return StoredNumber(database,
                        "SELECT status FROM objects WHERE kind = 'Cert' AND id = " + std::to_string(certId));
}

// The id of the newest CRL; -1 when there is none.
inline int NewestCrlId(const std::string& database)
{
    return StoredNumber(database, "SELECT MAX(crl_id) FROM crls");
}
