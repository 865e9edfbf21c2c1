/*
 * Turns an event into one line of UTF-8 text and sends it to syslog or to an installed sink.
 * ReportEventW looks the id up in the source's messages, has FormatEventMessage fill in the texts,
 * and passes the result through Utf8, which also blanks control characters. One mutex covers the
 * sink and the process-wide syslog connection; a source's own messages are read outside it.
 */
#include "win/eventlog.h"

#include "platform_base/utf8.h"

#include <syslog.h>

#include <mutex>

namespace win {

struct EventSource {
    std::string name; // UTF-8; syslog keeps the pointer, so it lives here
    std::map<uint32_t, std::u16string> messages;
};

namespace {

std::mutex g_mutex;
EventSink g_sink;

std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Joins a surrogate pair: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hex. A
        // surrogate without its partner becomes U+FFFD, as UTF-8 cannot encode it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x20 || c == 0x7F)
            c = ' ';
        platform_base::AppendUtf8(c, out);
    }
    return out;
}

int Priority(uint16_t type)
{
    switch (type) {
    case EVENTLOG_ERROR_TYPE: return LOG_ERR;
    case EVENTLOG_WARNING_TYPE: return LOG_WARNING;
    case EVENTLOG_INFORMATION_TYPE: return LOG_INFO;
    // EVENTLOG_SUCCESS and unlisted types end up here.
    default: return LOG_NOTICE;
    }
}

} // namespace

EventSourceHandle RegisterEventSourceW(const char16_t* server, const char16_t* source)
{
    if ((server && *server) || !source || !*source)
        return nullptr;
    auto* s = new EventSource;
    s->name = Utf8(source);
    return s;
}

bool DeregisterEventSource(EventSourceHandle source)
{
    if (!source)
        return false;
    // The handle is the object itself, so it must not be used after this.
    delete source;
    return true;
}

void SetEventMessages(EventSourceHandle source, std::map<uint32_t, std::u16string> messages)
{
    if (source)
        source->messages = std::move(messages);
}

std::u16string FormatEventMessage(const std::u16string* message, const char16_t* const* strings, uint16_t count)
{
    std::u16string out;
    if (!message) {
        for (uint16_t i = 0; i < count; ++i) {
            if (i)
                out += u" | ";
            out += strings[i] ? strings[i] : u"";
        }
        return out;
    }
    const std::u16string& m = *message;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i] == u'%' && i + 1 < m.size() && m[i + 1] >= u'1' && m[i + 1] <= u'9') {
            size_t j = i + 1;
            int n = 0;
            // Takes at most two digits, so "%123" is placeholder 12 followed by "3".
            while (j < m.size() && j < i + 3 && m[j] >= u'0' && m[j] <= u'9')
                n = n * 10 + (m[j++] - u'0');
            // With a count of 2, "%12" is out of range and is copied as it stands, not read as
            // "%1" and "2".
            if (n >= 1 && n <= count) {
                out += strings[n - 1] ? strings[n - 1] : u"";
                // Stops on the last digit because the loop's own increment steps past it.
                i = j - 1;
                continue;
            }
        }
        out += m[i];
    }
    return out;
}

bool ReportEventW(EventSourceHandle source, uint16_t type, uint16_t category, uint32_t event_id, const void*,
                  uint16_t count, uint32_t, const char16_t** strings, const void*)
{
    if (!source || (count && !strings))
        return false;
    const auto it = source->messages.find(event_id);
    const std::u16string text =
        FormatEventMessage(it == source->messages.end() ? nullptr : &it->second, strings, count);
    const std::string line =
        "event " + std::to_string(event_id) + " category " + std::to_string(category) + ": " + Utf8(text);
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        // The sink runs with the mutex held, so it must not call ReportEventW or SetEventSink
        // itself.
        g_sink(Priority(type), source->name, line);
        return true;
    }
    // syslog has one name per process, so it is set for each event and closed again before the
    // lock is released.
    openlog(source->name.c_str(), LOG_PID, LOG_USER);
    // The line goes in as an argument because its text may contain percent signs, which syslog
    // would take as a format.
    syslog(Priority(type), "%s", line.c_str());
    closelog();
    return true;
}

void SetEventSink(EventSink sink)
{
    std::lock_guard lock(g_mutex);
    // An empty sink sends later events back to syslog.
    g_sink = std::move(sink);
}

} // namespace win
