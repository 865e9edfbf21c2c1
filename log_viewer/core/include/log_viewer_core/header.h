// The header of a register: items 0x01 to 0x0B, the log server's
// certificate with its RSA key, and the state of the header signature.
#pragma once

#include "log_viewer_core/digest.h"
#include "log_viewer_core/file_ex.h"

#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace sevrin {

// Verification states of the header, the register file, the records and
// each record.
enum TnState : int { kStateFailed = 0, kStatePassed = 1, kStateNotChecked = 2 };

class TnLogHeader {
public:
    TnLogHeader() = default;
    ~TnLogHeader();
    TnLogHeader(const TnLogHeader&) = delete;
    TnLogHeader& operator=(const TnLogHeader&) = delete;

    // Reads items 0x01 to 0x0B from the start of the file and checks the
    // header signature; with a running digest, starts it with the header's
    // bytes. The header's length in bytes, or -1.
    int Read(CTnFileEx& file, TnDigest* running);

    int32_t number_one = 0;
    int32_t vspace = 0;
    int32_t number_three = 0;
    QString name;
    QString description;
    int32_t register_number = 0;
    std::vector<uint8_t> previous_signature; // empty for register number 1
    QString created;
    x509cert_t* certificate = nullptr;
    rsa_t* key = nullptr;
    int digest_alg = 0;
    int state = kStateFailed;
};

} // namespace sevrin
