#include "morva/morva.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using morva_test::ReadFile;
using morva_test::TempDir;

namespace {

struct LogPtr {
    ua_log_t* log = nullptr;
    explicit LogPtr(bool threadsafe)
    {
        int rc = threadsafe ? ua_log_new_threadsafe_fl(&log, __FILE__, __LINE__) : ua_log_new_fl(&log, __FILE__, __LINE__);
        EXPECT_EQ(rc, UA_OK);
    }
    ~LogPtr() { ua_log_free(&log); }
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(MorvaLog, ProgramFlagsGiveTimeAppPidThreadAndLevel)
{
    TempDir dir;
    LogPtr p(true);
    ASSERT_EQ(ua_log_set_filename(p.log, dir.File("tarnel.log").c_str()), UA_OK);
    ASSERT_EQ(ua_log_set_level(p.log, 9), UA_OK);
    ASSERT_EQ(ua_log_set_app(p.log, "Tarnel"), UA_OK);
    ASSERT_EQ(ua_log_set_flags(p.log, 0x12D04), UA_OK);
    EXPECT_EQ(ua_log_print(p.log, 6, "start"), UA_OK);
    EXPECT_EQ(ua_log_print(p.log, 2, "code %d (0x%x)\n", 28688, 28688), UA_OK);
    EXPECT_EQ(ua_log_trace(p.log, "  m_bCode = %d", 255), UA_OK);
    std::vector<std::string> lines = Lines(ReadFile(dir.File("tarnel.log")));
    ASSERT_EQ(lines.size(), 3u);
    const std::string prefix = R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Tarnel pid:\d+ tid:\d+ )";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(prefix + "L6 start$"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(prefix + R"(L2 code 28688 \(0x7010\)$)"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(prefix + "T   m_bCode = 255$"))) << lines[2];
}

TEST(MorvaLog, LevelsFlagsAndFile)
{
    TempDir dir;
    std::string file = dir.File("app.log");
    morva_test::WriteFile(file, "old\n");
    LogPtr p(false);
    EXPECT_EQ(ua_log_print(p.log, 1, "no file yet"), UA_ERR_PARAM);
    ASSERT_EQ(ua_log_set_filename(p.log, file.c_str()), UA_OK);
    ASSERT_EQ(ua_log_set_level(p.log, 5), UA_OK);
    // Without the append flag the first line empties the file.
    EXPECT_EQ(ua_log_print(p.log, 6, "too detailed"), UA_OK);
    EXPECT_EQ(ua_log_print(p.log, 5, "kept %s", "five"), UA_OK);
    ASSERT_EQ(ua_log_set_flags(p.log, UA_LOG_LEVEL), UA_OK);
    EXPECT_EQ(ua_log_print(p.log, 0, "first"), UA_OK);
    EXPECT_EQ(ua_log_trace(p.log, "traced"), UA_OK);
    EXPECT_EQ(ReadFile(file), "kept five\nL0 first\nT traced\n");

    // With it, a new file name keeps what the file holds.
    ASSERT_EQ(ua_log_set_flags(p.log, UA_LOG_APPEND), UA_OK);
    ASSERT_EQ(ua_log_set_filename(p.log, file.c_str()), UA_OK);
    EXPECT_EQ(ua_log_print(p.log, 3, "more"), UA_OK);
    EXPECT_EQ(ReadFile(file), "kept five\nL0 first\nT traced\nmore\n");

    EXPECT_EQ(ua_log_print(p.log, 10, "x"), UA_ERR_PARAM);
    EXPECT_EQ(ua_log_print(p.log, -1, "x"), UA_ERR_PARAM);
    EXPECT_EQ(ua_log_set_level(p.log, 10), UA_ERR_PARAM);
    EXPECT_EQ(ua_log_print(nullptr, 1, "x"), UA_ERR_PARAM);
    ASSERT_EQ(ua_log_set_filename(p.log, dir.File("missing/app.log").c_str()), UA_OK);
    EXPECT_EQ(ua_log_print(p.log, 1, "x"), UA_ERR_FILE_OPEN);
    ua_log_t* none = nullptr;
    EXPECT_EQ(ua_log_new_fl(&none, nullptr, 1), UA_ERR_PARAM);
    ua_log_free(&none);
}

TEST(MorvaLog, ThreadsWriteWholeLines)
{
    TempDir dir;
    LogPtr p(true);
    ASSERT_EQ(ua_log_set_filename(p.log, dir.File("threads.log").c_str()), UA_OK);
    ASSERT_EQ(ua_log_set_flags(p.log, UA_LOG_TIME | UA_LOG_TID | UA_LOG_LEVEL), UA_OK);
    constexpr int kThreads = 8;
    constexpr int kLines = 400;
    const std::string payload(300, '#');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                ua_log_print(p.log, 4, "thread %d line %d %s end", t, i, payload.c_str());
        });
    for (auto& th : threads)
        th.join();
    std::vector<std::string> lines = Lines(ReadFile(dir.File("threads.log")));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::regex whole(R"(^\S+ \S+ tid:\d+ L4 thread (\d) line (\d+) #{300} end$)");
    std::map<int, int> next;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[t]++);
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines);
}
