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
};

// Reads the file; throws std::runtime_error naming the line of a fault.
DemoData ReadDemoData(const std::string& path);

// Writes the data into an empty store in one transaction; fingerprint_of
// gives the login fingerprint of a credential's certificate.
void Seed(Store& store, const DemoData& data, const std::function<std::string(const std::string&)>& fingerprint_of);

// Seconds since 1970 of a date "YYYY-MM-DD" (UTC), -1 when it is not one.
int64_t ParseDate(const std::string& text);

} // namespace gateway_demo
