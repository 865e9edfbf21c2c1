/*
 * Writes formatted lines to a log file that is opened by the first line, not when its name is set.
 * A call to ua_log_print passes the level check in ua_log_vprint and then WriteLine, which formats
 * the message, adds the prefix fields and opens the file if needed; ua_log_trace goes straight to
 * WriteLine. A log made thread-safe guards its settings and output with a mutex through LogLock,
 * while the other kind runs without locking. A file name has to be set before the first line.
 */
#include "morva/ua_log.h"

#include "internal.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <unistd.h>

struct ua_log_s {
    bool threadsafe = false;
    std::mutex mutex;  // held around every change and every line of a thread-safe log
    std::string filename;
    std::string app;
    int level = 9;
    unsigned flags = 0;
    int fd = -1;
    bool opened = false;  // the current file name was opened before
};

namespace {

constexpr char kLogSource[] = "ua_log";

// Locks a thread-safe log for the length of one call.
class LogLock {
public:
    explicit LogLock(ua_log_s* log) : log_(log)
    {
        // threadsafe is set before the log is handed out and not changed later, so this test and
        // the one in the destructor agree.
        if (log_->threadsafe)
            log_->mutex.lock();
    }
    ~LogLock()
    {
        if (log_->threadsafe)
            log_->mutex.unlock();
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

private:
    ua_log_s* log_;
};

void CloseFile(ua_log_s* log)
{
    if (log->fd >= 0)
        ::close(log->fd);
    log->fd = -1;
}

int NewLog(ua_log_t** out, const char* file, int line, bool threadsafe, const char* function)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line))
        return morva::Report(function, kLogSource, __LINE__, UA_ERR_PARAM);
    // The nothrow form turns an allocation failure into a code instead of an exception crossing
    // the C interface.
    auto* log = new (std::nothrow) ua_log_s;
    if (!log)
        return morva::Report(function, kLogSource, __LINE__, UA_ERR_MEMORY);
    log->threadsafe = threadsafe;
    *out = log;
    return UA_OK;
}

void AppendPrefix(const ua_log_s* log, const char* level, std::string& line)
{
    char field[64];
    if (log->flags & UA_LOG_TIME) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        ::localtime_r(&now.tv_sec, &local);
        std::size_t n = std::strftime(field, sizeof field, "%Y-%m-%d %H:%M:%S", &local);
        // With a four-digit year strftime leaves 19 characters, so the milliseconds start at field
        // + 19: 7000000 nanoseconds become .007 and a space.
        std::snprintf(field + n, sizeof field - n, ".%03ld ", now.tv_nsec / 1000000);
        line += field;
    }
    if ((log->flags & UA_LOG_APP) && !log->app.empty()) {
        line += log->app;
        line += ' ';
    }
    if (log->flags & UA_LOG_PID) {
        std::snprintf(field, sizeof field, "pid:%d ", static_cast<int>(::getpid()));
        line += field;
    }
    if (log->flags & UA_LOG_TID) {
        std::snprintf(field, sizeof field, "tid:%d ", static_cast<int>(::gettid()));
        line += field;
    }
    if (log->flags & UA_LOG_LEVEL) {
        line += level;
        line += ' ';
    }
}

bool WriteAll(int fd, const std::string& line)
{
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write goes on with the rest: after 30 of 100 bytes, 70 are left.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Formats and writes one line; level is the text of the level field.
int WriteLine(ua_log_s* log, const char* level, const char* format, va_list args)
{
    if (!format)
        return UA_REPORT("ua_log_print", kLogSource, UA_ERR_PARAM);
    try {
        va_list again;
        // The measuring pass uses up args, so the writing pass needs its own copy.
        va_copy(again, args);
        int n = std::vsnprintf(nullptr, 0, format, args);
        std::string message;
        if (n > 0) {
            // vsnprintf also writes a NUL: for "abc" n is 3, the string gets 4 bytes and pop_back
            // brings it back to 3.
            message.resize(static_cast<std::size_t>(n) + 1);
            std::vsnprintf(message.data(), message.size(), format, again);
            message.pop_back();
        }
        va_end(again);
        if (n < 0)
            return UA_REPORT("ua_log_print", kLogSource, UA_ERR_PARAM);

        // Taken only after formatting, so threads wait for one another just for the prefix and the
        // write. Reports made while it is held run the error hook under this mutex, so a hook must
        // not use the same thread-safe log.
        LogLock lock(log);
        std::string line;
        AppendPrefix(log, level, line);
        line += message;
        if (line.empty() || line.back() != '\n')
            line += '\n';
        if (log->filename.empty())
            return UA_REPORT("ua_log_print", kLogSource, UA_ERR_PARAM);
        if (log->fd < 0) {
            // The first open after a name is set empties the file unless UA_LOG_APPEND is already
            // in the flags; setting the flag later has no effect on the open file.
            int mode = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
            if (!log->opened && !(log->flags & UA_LOG_APPEND))
                mode |= O_TRUNC;
            log->fd = ::open(log->filename.c_str(), mode, 0644);
            if (log->fd < 0)
                return UA_REPORT("ua_log_print", kLogSource, UA_ERR_FILE_OPEN);
            log->opened = true;
        }
        // One write a line: with O_APPEND, lines of other writers never split it.
        if (!WriteAll(log->fd, line))
            return UA_REPORT("ua_log_print", kLogSource, UA_ERR_FILE_WRITE);
        return UA_OK;
    } catch (const std::bad_alloc&) {
        return UA_REPORT("ua_log_print", kLogSource, UA_ERR_MEMORY);
    }
}

} // namespace

extern "C" int ua_log_new_fl(ua_log_t** out, const char* file, int line)
{
    return NewLog(out, file, line, false, "ua_log_new_fl");
}

extern "C" int ua_log_new_threadsafe_fl(ua_log_t** out, const char* file, int line)
{
    return NewLog(out, file, line, true, "ua_log_new_threadsafe_fl");
}

extern "C" void ua_log_free(ua_log_t** log)
{
    if (!log || !*log)
        return;
    // No lock is taken here, so no other thread may still be using the log.
    CloseFile(*log);
    delete *log;
    *log = nullptr;
}

extern "C" int ua_log_set_filename(ua_log_t* log, const char* path)
{
    if (!log || !path || !*path)
        return UA_REPORT("ua_log_set_filename", kLogSource, UA_ERR_PARAM);
    LogLock lock(log);
    try {
        // Assigned before the close: if memory runs out, the old name and open file stay in use.
        log->filename = path;
    } catch (const std::bad_alloc&) {
        return UA_REPORT("ua_log_set_filename", kLogSource, UA_ERR_MEMORY);
    }
    CloseFile(log);
    // Setting the same name again also counts as new, so without UA_LOG_APPEND the next line
    // empties the file.
    log->opened = false;
    return UA_OK;
}

extern "C" int ua_log_set_app(ua_log_t* log, const char* app)
{
    if (!log || !app)
        return UA_REPORT("ua_log_set_app", kLogSource, UA_ERR_PARAM);
    LogLock lock(log);
    try {
        log->app = app;
    } catch (const std::bad_alloc&) {
        return UA_REPORT("ua_log_set_app", kLogSource, UA_ERR_MEMORY);
    }
    return UA_OK;
}

extern "C" int ua_log_set_level(ua_log_t* log, int level)
{
    if (!log || level < 0 || level > 9)
        return UA_REPORT("ua_log_set_level", kLogSource, UA_ERR_PARAM);
    LogLock lock(log);
    log->level = level;
    return UA_OK;
}

extern "C" int ua_log_set_flags(ua_log_t* log, unsigned flags)
{
    if (!log)
        return UA_REPORT("ua_log_set_flags", kLogSource, UA_ERR_PARAM);
    LogLock lock(log);
    log->flags = flags;
    return UA_OK;
}

extern "C" int ua_log_vprint(ua_log_t* log, int level, const char* format, va_list args)
{
    if (!log || level < 0 || level > 9)
        return UA_REPORT("ua_log_print", kLogSource, UA_ERR_PARAM);
    int wanted;
    {
        // This lock ends before WriteLine, which locks the same non-recursive mutex again.
        LogLock lock(log);
        wanted = log->level;
    }
    // With the log's level at 3, levels 0 to 3 are written and 4 is skipped with UA_OK.
    if (level > wanted)
        return UA_OK;
    char field[4] = {'L', static_cast<char>('0' + level), '\0', '\0'};
    return WriteLine(log, field, format, args);
}

extern "C" int ua_log_print(ua_log_t* log, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int rc = ua_log_vprint(log, level, format, args);
    va_end(args);
    return rc;
}

extern "C" int ua_log_trace(ua_log_t* log, const char* format, ...)
{
    if (!log)
        return UA_REPORT("ua_log_trace", kLogSource, UA_ERR_PARAM);
    va_list args;
    va_start(args, format);
    // Trace lines skip the level check, so they are written even when the log's level is 0.
    int rc = WriteLine(log, "T", format, args);
    va_end(args);
    return rc;
}
