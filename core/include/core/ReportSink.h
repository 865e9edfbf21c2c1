// The report of a run: the lines that key generation and key archiving write
// for the operator. The run dialogs implement it; a worker thread may call it.
#pragma once

#include <QString>

class IReportSink {
public:
    // Line states (colour classes).
    enum : int { kFailure = 1, kSuccess = 2, kProgress = 3 };

    virtual ~IReportSink() = default;
    // Appends the line; replaceLast first removes the last line, withTime
    // puts the local time "%H:%M:%S " in front.
    virtual void AddLine(int state, const QString& text, bool replaceLast, bool withTime) = 0;
};
