// The version mix-in that the program's classes carry: a version number
// (major in the high 16 bits, minor in the low) and a version text ("CRegistry
// v 1.1"), and a periodic worker thread that calls OnTick.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CVersionObj {
public:
    CVersionObj() = default;
    CVersionObj(const CVersionObj&) = delete;
    CVersionObj& operator=(const CVersionObj&) = delete;
    // A class that runs the worker stops it in its own destructor; this one
    // only stops a worker still running after the derived parts are gone.
    virtual ~CVersionObj();

    virtual uint32_t GetVersion() const = 0;
    virtual const char16_t* GetVersionText() const = 0;

    // Prepares the period, then starts the worker: it ticks at once and then
    // every period (a period of 0: only the first tick) until stopped. A
    // tick that outlasts periods is followed by one tick at once, not one
    // per period missed.
    virtual void StartWorker();
    // Stops the worker, waits for its thread and calls AfterStop.
    virtual void StopWorker();

protected:
    // Sets the period to 1000 ms.
    virtual void PrepareWorker();
    // Calls OnTick with three zeros.
    virtual void AfterStop();
    // Called on the worker thread with the flag 1 and the tick arguments.
    virtual void OnTick(int flag, uint32_t arg1, uint32_t arg2);

    uint32_t m_period = 0;  // milliseconds
    uint32_t m_tickArgs[2] = {0, 0};

private:
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};

// Declares the version of a class: TARNEL_VERSION(CRegistry, 1, 1).
#define TARNEL_VERSION(Class, major, minor)                                                                 \
    uint32_t GetVersion() const override { return (uint32_t{major} << 16) | uint32_t{minor}; }             \
    const char16_t* GetVersionText() const override { return u"" #Class " v " #major "." #minor; }
