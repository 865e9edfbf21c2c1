// How a command reads the reply to its CA-level request.
#pragma once

#include "core/MessageBox.h"

#include <QString>

#include <cstdint>

namespace requests {

// Reads the reply; shows the unverified text unless the check showed the
// server's refusal. True when the request was carried out.
template <class Read>
bool Verified(Read&& read, uint32_t unverified)
{
    bool seen = false;
    QString error;
    if (read(seen, error) == 0)
        return true;
    if (!seen)
        AfxMessageBox(unverified, MB_OK | MB_ICONERROR);
    return false;
}

// The reply counted (quiet) or checked as Verified does.
template <class Read>
bool Answered(bool quiet, Read&& read, uint32_t unverified)
{
    if (!quiet)
        return Verified(read, unverified);
    bool seen = false;
    QString error;
    return read(seen, error) == 0;
}

} // namespace requests
