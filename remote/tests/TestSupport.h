// Helpers of the remote layer's tests: the error box type, and calls
// of any typed function with default arguments.
#pragma once

#include "core/MessageBox.h"
#include "core_test/Script.h"
#include "core/ResString.h"
#include "remote/BrixStats.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <mutex>
#include <tuple>
#include <type_traits>

// The message boxes of the typed functions: error boxes with OK.
inline constexpr uint32_t kErrorBox = MB_OK | MB_ICONERROR;

// The arguments of a typed function, value-initialised: a null connection,
// zero contexts, zero numbers, null texts and output addresses.
template <class R, class... A>
auto ArgsOf(R (*)(A...))
{
    return std::tuple<std::remove_cvref_t<A>...>{};
}
template <class F>
auto DefaultArgs()
{
    return ArgsOf(F::Call);
}
template <class F, class Tuple>
int Invoke(Tuple& args)
{
    return std::apply(F::Call, args);
}

// Counter changes between two snapshots.
struct CounterDelta {
    int calls, successes, serverErrors, transportErrors;
    bool operator==(const CounterDelta&) const = default;
};
inline CounterDelta Delta(const BrixCallStats& before, const BrixCallStats& after)
{
    return {after.calls - before.calls, after.successes - before.successes, after.serverErrors - before.serverErrors,
            after.transportErrors - before.transportErrors};
}
