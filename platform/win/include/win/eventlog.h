// The event log: a program registers itself as an event source and reports
// events, each one line in the system log (syslog, facility user) under the
// source's name. The message texts of a source's events ("%1".."%99" for
// the event's texts) are given by the program, as its message table would;
// an event without a text is logged with its texts joined by " | ".
// Control characters in the texts become blanks: one event, one line.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace win {

inline constexpr uint16_t EVENTLOG_SUCCESS = 0x0000;
inline constexpr uint16_t EVENTLOG_ERROR_TYPE = 0x0001;
inline constexpr uint16_t EVENTLOG_WARNING_TYPE = 0x0002;
inline constexpr uint16_t EVENTLOG_INFORMATION_TYPE = 0x0004;

struct EventSource;
using EventSourceHandle = EventSource*;

// Opens the source on the local machine (server must be null or empty);
// null for a remote server or an empty source name.
EventSourceHandle RegisterEventSourceW(const char16_t* server, const char16_t* source);
bool DeregisterEventSource(EventSourceHandle source);
// The message table of the source's events: id to text.
void SetEventMessages(EventSourceHandle source, std::map<uint32_t, std::u16string> messages);
// Reports one event; the user and the raw data are not logged. False for a
// null source or strings missing while count is not 0.
bool ReportEventW(EventSourceHandle source, uint16_t type, uint16_t category, uint32_t event_id, const void* user,
                  uint16_t count, uint32_t data_size, const char16_t** strings, const void* data);

// The event's text: the message with "%n" replaced by text n (1-based; a
// missing text leaves the placeholder), or the texts joined by " | ".
std::u16string FormatEventMessage(const std::u16string* message, const char16_t* const* strings, uint16_t count);

// Where the lines go: syslog, or a test's sink (priority, source, line).
using EventSink = std::function<void(int priority, std::string_view source, std::string_view line)>;
void SetEventSink(EventSink sink);

} // namespace win
