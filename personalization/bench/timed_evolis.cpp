// An Evolis printer library that passes every call to the printer simulator
// and adds up the time spent in it, for the benchmark to take the printer's
// share out of a run's time.
#include "card_devices/EvolisApi.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

std::atomic<int64_t> g_all{0};

template <class Fn, class... A>
auto Timed(const char* name, A... a)
{
    static void* const library = dlopen(EVOLIS_SIM_PATH, RTLD_NOW | RTLD_LOCAL);
    static const Fn fn = library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
    using R = decltype(fn(a...));
    if (!fn)
        return R{};
    const auto start = std::chrono::steady_clock::now();
    const R result = fn(a...);
    g_all += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return result;
}

} // namespace

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED void* OpenPebble(const char* printerName)
{
    return Timed<EvolisOpenFn>(EVOLIS_OPEN, printerName);
}
EXPORTED int ClosePebble(void* connection)
{
    return Timed<EvolisCloseFn>(EVOLIS_CLOSE, connection);
}
EXPORTED int WritePebble(void* connection, const void* data, unsigned long size)
{
    return Timed<EvolisWriteFn>(EVOLIS_WRITE, connection, data, size);
}
EXPORTED int ReadPebble(void* connection, char* buffer, unsigned long size, unsigned long* read)
{
    return Timed<EvolisReadFn>(EVOLIS_READ, connection, buffer, size, read);
}
EXPORTED int GetStatusEvo(void* connection, char* status)
{
    return Timed<EvolisGetStatusFn>(EVOLIS_GET_STATUS, connection, status);
}
EXPORTED int SetTimeout(int milliseconds)
{
    return Timed<EvolisSetTimeoutFn>(EVOLIS_SET_TIMEOUT, milliseconds);
}
EXPORTED int GetTimeout()
{
    return Timed<EvolisGetTimeoutFn>(EVOLIS_GET_TIMEOUT);
}
// Nanoseconds spent in the simulator so far.
EXPORTED int64_t TimedEvolisNanoseconds()
{
    return g_all;
}
