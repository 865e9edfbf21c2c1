#pragma once

// Print programs: one way to fill their arguments and one bounded wait for
// their end, for every printout of the program.

#include <QString>
#include <QStringList>

#include <optional>

namespace gui {

// The reason the process starter's Run gives when its time-out ended the program.
inline constexpr char kRunTimedOut[] = "timed out";

// How long a print program may run before it is ended.
inline constexpr int kPrintTimeoutMs = 5 * 60 * 1000;

// "%p" replaced by the printer and "%f" by the file inside each argument, in
// one pass, so an inserted value is never substituted again and always stays
// one argument.
QStringList FillPrintArguments(const QStringList& args, const QString& printer, const QString& file);

// A print command of an option: the option split into a program and its
// arguments (never a shell line), the arguments filled as above. Nothing for
// an option without a program.
struct PrintCommand {
    QString program;
    QStringList args;
};
std::optional<PrintCommand> BuildPrintCommand(const QString& option, const QString& printer, const QString& file);

// Runs a print program to its end, at most timeoutMs, through the installed
// process starter (the window thread keeps handling its events). Empty when
// it printed; otherwise the message saying why not: it did not start, it
// ended with a code other than 0 (or crashed), or it was stopped at the limit.
QString RunPrint(const QString& program, const QStringList& args, int timeoutMs = kPrintTimeoutMs);
// The same on the calling thread without an event loop, with the real
// program whatever a test scripts for the windows: for a run's worker.
QString RunPrintHere(const QString& program, const QStringList& args, int timeoutMs = kPrintTimeoutMs);

} // namespace gui
