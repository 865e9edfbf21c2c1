/*
 * Checks that a reported event arrives as one line with its priority, source name and filled-in
 * message, and that bad sources and calls are refused. While a Sink lives, the lines come to it
 * and are kept in order.
 */
#include "win/eventlog.h"

#include <gtest/gtest.h>

#include <syslog.h>

#include <string>
#include <vector>

using namespace win;

namespace {

struct Line {
    int priority;
    std::string source, text;
};

// The callback holds this object's address, so the destructor has to take it out again before
// lines is gone.
struct Sink {
    Sink()
    {
        SetEventSink([this](int p, std::string_view s, std::string_view t) {
            lines.push_back({p, std::string(s), std::string(t)});
        });
    }
    ~Sink() { SetEventSink(nullptr); }
    std::vector<Line> lines;
};

} // namespace

TEST(EventLog, EventsAreOneLineEachWithTheirMessageFilled)
{
    Sink sink;
    EventSourceHandle h = RegisterEventSourceW(nullptr, u"Tarnel Log Viewer");
    ASSERT_NE(h, nullptr);
    SetEventMessages(h, {{301, u"[%1] Otwarcie pliku rejestru [%2] [%3]"}, {100, u"[%1] start %4 100%"}});
    // The line break in the second text has to come out as a space, or one event could pass for
    // two lines.
    const char16_t* texts[] = {u"4711", u"/tmp/a\nforged line.log", u"Integralność: Przeszedł test"};
    ASSERT_TRUE(ReportEventW(h, EVENTLOG_INFORMATION_TYPE, 3, 301, nullptr, 3, 0, texts, nullptr));
    // A placeholder with no text stays; an unknown event lists its texts.
    ASSERT_TRUE(ReportEventW(h, EVENTLOG_INFORMATION_TYPE, 1, 100, nullptr, 1, 0, texts, nullptr));
    // Event 999 has no message set. The count of 2 leaves the third text out of the list.
    ASSERT_TRUE(ReportEventW(h, EVENTLOG_ERROR_TYPE, 3, 999, nullptr, 2, 0, texts, nullptr));
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0].source, "Tarnel Log Viewer");
    EXPECT_EQ(sink.lines[0].priority, LOG_INFO);
    EXPECT_EQ(sink.lines[0].text,
              "event 301 category 3: [4711] Otwarcie pliku rejestru [/tmp/a forged line.log] [Integralność: Przeszedł test]");
    EXPECT_EQ(sink.lines[1].text, "event 100 category 1: [4711] start %4 100%");
    EXPECT_EQ(sink.lines[2].priority, LOG_ERR);
    EXPECT_EQ(sink.lines[2].text, "event 999 category 3: 4711 | /tmp/a forged line.log");
    EXPECT_TRUE(DeregisterEventSource(h));
}

TEST(EventLog, BadSourcesAndCallsAreRefused)
{
    // Another machine's name is refused, while null and, below, an empty name are taken.
    EXPECT_EQ(RegisterEventSourceW(u"\\\\other", u"x"), nullptr);
    EXPECT_EQ(RegisterEventSourceW(nullptr, u""), nullptr);
    EXPECT_FALSE(ReportEventW(nullptr, EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 0, 0, nullptr, nullptr));
    EventSourceHandle h = RegisterEventSourceW(u"", u"tarnel-test");
    ASSERT_NE(h, nullptr);
    // Claims two texts but passes no array.
    EXPECT_FALSE(ReportEventW(h, EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 2, 0, nullptr, nullptr));
    // Without a sink the line goes to syslog, which takes it whether or not a daemon listens.
    const char16_t* one[] = {u"syslog"};
    EXPECT_TRUE(ReportEventW(h, EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 1, 0, one, nullptr));
    EXPECT_TRUE(DeregisterEventSource(h));
    EXPECT_FALSE(DeregisterEventSource(nullptr));
}
