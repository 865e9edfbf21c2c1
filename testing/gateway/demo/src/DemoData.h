// The demo data set: a readable text file (its format is described at the
// top of data/demo.txt) read into the store.
#pragma once

#include "Store.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gateway_demo {

struct LoginEntry {
    std::string credential;
    Account account;
};

struct DemoData {
    struct Kind {
        std::string name, columns;
        int32_t privilege = 0;
    };
    struct Dictionary {
        std::string key;
        std::vector<std::vector<std::string>> entries; // id, name [, second]
    };
    struct Privileges {
        int32_t account = 0;
        std::vector<int32_t> ids;
    };
    std::vector<Kind> kinds;
    struct Load {
        std::string function;
        int32_t id = 0;
        std::map<std::string, std::string> fields;
    };
    std::vector<Object> objects;
    std::vector<Load> loads;
    std::vector<Dictionary> dictionaries;
    std::vector<LoginEntry> logins;
    std::vector<Privileges> privileges;
    // A cell an earlier version of the data held otherwise (was lines).
    struct Earlier {
        std::string kind;
        int32_t id = 0;
        size_t column = 0;
        std::string value;
    };
    std::vector<Earlier> earlier;
    // What a store records it was seeded by: a digest of the data, never 0.
    int32_t version = 0;
};

// Raised when what the seed makes of the same data changes (the grants of
// the administration's tables among it): the data's version changes with it.
inline constexpr int kSeedMakes = 1;

// Reads the file; throws std::runtime_error naming the line of a fault.
DemoData ReadDemoData(const std::string& path);

// Writes the data into an empty store in one transaction; fingerprint_of
// gives the login fingerprint of a credential's certificate.
void Seed(Store& store, const DemoData& data, const std::function<std::string(const std::string&)>& fingerprint_of);

// Brings a store seeded by another version of the data up to date, in one
// transaction, and conservatively: it adds the kinds, objects, loads,
// dictionary entries and privileges the data hold and the store lacks, the
// logins of accounts it does not know, and gives a cell that still holds
// what an earlier version held there the data's present value. Nothing the
// user made or changed is replaced or removed.
void Upgrade(Store& store, const DemoData& data, const std::function<std::string(const std::string&)>& fingerprint_of);

// Seconds since 1970 of a date "YYYY-MM-DD" (UTC), -1 when it is not one.
int64_t ParseDate(const std::string& text);

} // namespace gateway_demo
