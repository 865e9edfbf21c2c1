/*
 * Limits the log lines for ended connections by counting them per interval. LogUnfinished first
 * has Summarise close an interval that is over, then grants lines up to the configured number and
 * counts the rest. No timer runs here: an interval ends only when a call finds it over.
 */
#include "caps_summary.h"

namespace gateway {

bool CapsSummary::LogUnfinished()
{
    if (EachLogged())
        return true;
    Summarise(false);
    if (unfinished_logged_ < config_.handshake_lines_per_interval) {
        ++unfinished_logged_;
        return true;
    }
    ++unfinished_counted_;
    return false;
}

void CapsSummary::Summarise(bool force)
{
    const auto now = Clock::now();
    if (!force && now - since_ < std::chrono::milliseconds(config_.caps_log_interval_ms))
        return;
    // The time really passed, which may be longer than the interval.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - since_).count();
    if (log_ && (gave_way_ || refused_))
        log_("connections at the caps in the last " + std::to_string(ms) + " ms: " + std::to_string(gave_way_) +
             " in their handshake or with no login gave way to new ones, " + std::to_string(refused_) +
             " new ones closed");
    if (log_ && unfinished_counted_)
        log_("connections ended before their handshake in the last " + std::to_string(ms) + " ms: " +
             std::to_string(unfinished_counted_) + " more than the " + std::to_string(unfinished_logged_) + " logged");
    // Reset even when nothing was logged.
    gave_way_ = refused_ = unfinished_logged_ = unfinished_counted_ = 0;
    since_ = now;
}

} // namespace gateway
