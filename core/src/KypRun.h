// Wrapper operations that call the library function of their own name.
#pragma once

#include "core/KypDynCreate.h"

// A wrapper operation that calls the library function of the same name:
// KYP_RUN(status text, function, arguments...) inside a wrapper's member.
#define KYP_RUN(statusId, function, ...) Run(statusId, #function, [&] { return ::function(__VA_ARGS__); })
#define KYP_RUN_CREATING(statusId, function, ...) \
    Run(statusId, #function, [&] { return ::function(__VA_ARGS__); }, true)
