// What the typed remote functions need of the client library's types: the
// connection object is handed through, never looked into.
#pragma once

#include <cstdint>

typedef struct brixapi_st brixapi_t;
