// The server's information calls of the objects, by their remote names
// ("CAInfo", "TokenInfo"), each giving the information text and what the
// call returns beside it.
#pragma once

#include <cstdint>
#include <string_view>

#include "brixlink/brixapi.h"

namespace shell {

// The outputs beside the text, by the order the call returns them.
struct InfoOutputs {
    bool isProtected = false;
    int status = 0;
    int second = 0;
    int third = 0;
};

// Calls with connection, user and session context, the object's id; the
// text is the server's allocation.
using InfoCall = int (*)(brixapi_t* connection, uint32_t user, uint32_t session, int id, InfoOutputs& out,
                         char16_t** text);

// The call of the remote name; null for a name without one.
InfoCall FindInfoCall(std::string_view name);

}  // namespace shell
