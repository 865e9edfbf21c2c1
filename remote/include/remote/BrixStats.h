// Process-wide statistics of the typed remote functions and the switch that
// silences their message boxes. Every typed function counts itself; the
// counters are exact under concurrent calls.
#pragma once

#include <QString>

#include <cstdint>

// While set the typed functions show no message boxes.
bool IsBrixSilent();
void SetBrixSilent(bool silent);
// While one lives, the typed functions its thread calls show no message
// boxes; calls of other threads report as ever.
class ScopedBrixQuiet {
public:
    ScopedBrixQuiet();
    ~ScopedBrixQuiet();
    ScopedBrixQuiet(const ScopedBrixQuiet&) = delete;
    ScopedBrixQuiet& operator=(const ScopedBrixQuiet&) = delete;

private:
    bool m_previous;
};
bool IsBrixQuietHere();
// The return value of the most recent typed function.
int GetLastBrixResult();

struct BrixCallStats {
    int32_t calls = 0;           // started since the last connect
    int32_t successes = 0;       // answered with result 0
    int32_t serverErrors = 0;    // answered with another result
    int32_t transportErrors = 0; // the exchange itself failed
    int32_t lastResult = 0;
    int32_t totalCalls = 0;      // the four counters summed over earlier connections
    int32_t totalSuccesses = 0;
    int32_t totalServerErrors = 0;
    int32_t totalTransportErrors = 0;
    int32_t connections = 0;     // connection attempts since start
    int64_t connectTime = 0;     // of the last successful login, seconds since 1970; 0 before any
    QString serverHost;          // of the most recently opened profile
    int32_t serverPort = 0;
    QString profileName;
};

BrixCallStats GetBrixCallStats();
// At the start of every connect: the four counters go into their totals and
// start again from 0, and one more connection is counted.
void FoldBrixCallStats();
// After a successful login: the moment, in seconds since 1970.
void SetBrixConnectTime(int64_t seconds);
// The server of the most recently opened profile.
void SetBrixServer(const QString& host, int32_t port, const QString& profileName);
