// Named EC curves of X.509 profiles, by the names that profile XML uses.
#pragma once

#include <QString>

#include <cstdint>

class CRovX509Ecdsa {
public:
    // The crypto library's curve number of the name (compared exactly), 0
    // when the name is none of the table's.
    static int32_t GetIdByName(const QString& name);
};
