// Log object: one text file, one line per call.
//
// A line is written when its level (0 most important .. 9 most detailed) is
// not above the log's level (9 after creation). The flags below choose the
// fields written in front of the message.
#pragma once

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_log_s ua_log_t;

enum {
    UA_LOG_LEVEL = 0x00004,   // "L6": the line's level ("T" for ua_log_trace)
    UA_LOG_TIME = 0x00100,    // "2024-05-31 13:45:07.123": local date and time
    UA_LOG_PID = 0x00400,     // "pid:1234": process id
    UA_LOG_TID = 0x00800,     // "tid:1240": thread id
    UA_LOG_APP = 0x02000,     // the application name, when one is set
    UA_LOG_APPEND = 0x10000,  // keep what the file holds; without it the first
                              // line after a new file name empties the file
};
// Fields appear in the order time, application, pid, tid, level. Other bits
// are ignored. A message gets a line feed unless it ends with one.

// A log for one thread at a time.
int ua_log_new_fl(ua_log_t** out, const char* file, int line);
// A log that several threads may share: each line is written whole, lines
// never interleave.
int ua_log_new_threadsafe_fl(ua_log_t** out, const char* file, int line);
// Closes the log's file and frees the log; sets the handle to null.
void ua_log_free(ua_log_t** log);

// The file the lines go to (opened at the next line).
int ua_log_set_filename(ua_log_t* log, const char* path);
int ua_log_set_app(ua_log_t* log, const char* app);
// 0..9, else UA_ERR_PARAM.
int ua_log_set_level(ua_log_t* log, int level);
int ua_log_set_flags(ua_log_t* log, unsigned flags);

// Writes one line of the printf-formatted text at a level 0..9
// (UA_ERR_PARAM otherwise). 0 also when the level filters the line out;
// UA_ERR_PARAM without a file name, UA_ERR_FILE_OPEN or UA_ERR_FILE_WRITE
// when the file cannot be opened or written.
int ua_log_print(ua_log_t* log, int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
int ua_log_vprint(ua_log_t* log, int level, const char* format, va_list args);
// Writes one line whatever the log's level (protocol traces).
int ua_log_trace(ua_log_t* log, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

#ifdef __cplusplus
}
#endif
