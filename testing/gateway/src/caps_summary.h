// The log's summaries of connections at the caps: those that gave way or
// were closed there, and those that ended before their handshake beyond the
// lines an interval logs, as one count per interval.
#pragma once

#include "gateway/gateway.h"

#include <chrono>
#include <functional>
#include <string>

namespace gateway {

class CapsSummary {
public:
    CapsSummary(const Config& config, std::function<void(const std::string&)> log)
        : config_(config), log_(std::move(log))
    {
    }

    // Whether each connection at the caps gets a line of its own (no
    // interval), instead of a count.
    bool EachLogged() const { return config_.caps_log_interval_ms <= 0; }
    void GaveWay() { ++gave_way_; }
    void Refused() { ++refused_; }
    // Whether a connection that ended before its handshake gets its lines,
    // or only a count in the interval's summary.
    bool LogUnfinished();
    // Logs the counts since the last summary once its interval is over (at
    // once when forced), and starts counting anew.
    void Summarise(bool force);

private:
    using Clock = std::chrono::steady_clock;

    const Config& config_;
    std::function<void(const std::string&)> log_;
    int gave_way_ = 0, refused_ = 0;
    int unfinished_logged_ = 0, unfinished_counted_ = 0;
    Clock::time_point since_ = Clock::now();
};

} // namespace gateway
