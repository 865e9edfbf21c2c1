// The window seams: every modal interaction and every touch of the outside
// world that a window makes goes through one of these interfaces, so a test
// answers it in advance (gui_test::Script) and no test waits on a modal loop.
// The message box seam is core's (core/MessageBox.h); its Qt implementation
// is installed by InstallQtSeams().
#pragma once

#include "core/MessageBox.h"
#include "core/Seam.h"

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace gui {

// File and folder pickers; nothing when the user cancels. A save picker
// asks before replacing a file unless confirmOverwrite is off (its caller
// asks a question of its own).
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& dir,
                                            const QString& filter) = 0;
    virtual std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& dir,
                                            const QString& filter, bool confirmOverwrite) = 0;
    virtual std::optional<QString> Folder(QWidget* parent, const QString& title, const QString& dir) = 0;
};

enum class PromptKind { Pin, Password, Text };

// PIN, password and text prompts; nothing when the user cancels. The answer
// of a PIN or password prompt is never logged.
class IPrompts {
public:
    virtual ~IPrompts() = default;
    virtual std::optional<QString> Prompt(QWidget* parent, PromptKind kind, const QString& title,
                                          const QString& label) = 0;
};

// The keyboard's state at the moment of the call.
class IKeyState {
public:
    virtual ~IKeyState() = default;
    virtual bool IsShiftDown() = 0;
    // Left Shift and left Ctrl together (Qt tells no left from right: Shift and Ctrl).
    virtual bool IsLeftShiftCtrlDown() = 0;
};

// The clipboard, always as Unicode text.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() = 0;
};

// Outside programs, started with an argument list and never through a shell.
class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    // Starts the program and returns at once; false with a reason when it cannot start.
    virtual bool Start(const QString& program, const QStringList& args, QString* error) = 0;
    // Runs the program to its end or the time-out, keeping the window thread's
    // events running; its exit code, or nothing with a reason.
    virtual std::optional<int> Run(const QString& program, const QStringList& args, int timeoutMs, QString* error) = 0;
    // Starts the program and gives it timeoutMs to fail, keeping the window
    // thread's events running: its exit code when it ended within that time
    // (what it wrote to its error output in error); nothing when it still
    // runs and goes on (error empty) or did not start (the reason in error).
    virtual std::optional<int> Launch(const QString& program, const QStringList& args, int /*timeoutMs*/,
                                      QString* error)
    {
        Start(program, args, error);
        return std::nullopt;
    }
};

// Runs a modal dialog: the window implementation calls exec(); a test answers
// with a result of its own (and may look at or drive the dialog first).
class IDialogRunner {
public:
    virtual ~IDialogRunner() = default;
    virtual int Exec(QDialog& dialog) = 0;
};

// The implementation that starts real programs (a test that runs real
// programs under a script installs it again).
IProcessStarter& SystemProcessStarter();

// Installs the implementations that show real windows (the application does
// this once at start; tests install a script instead).
void InstallQtSeams();

// Where a picker opens: an absolute dir as it is; a bare name, a relative
// path or nothing in the folder last used, else in the user's home folder,
// never in the working folder. lastFolder is the folder last used (empty:
// none); one that is no folder any more does not count.
QString PickerStart(const QString& dir, const QString& lastFolder);

// The calls windows make. The pickers open where PickerStart says, with the
// folder of this process's last choice.
std::optional<QString> PickOpenFile(QWidget* parent, const QString& title, const QString& dir = {},
                                    const QString& filter = {});
std::optional<QString> PickSaveFile(QWidget* parent, const QString& title, const QString& dir = {},
                                    const QString& filter = {}, bool confirmOverwrite = true);
std::optional<QString> PickFolder(QWidget* parent, const QString& title, const QString& dir = {});
std::optional<QString> PromptText(QWidget* parent, PromptKind kind, const QString& title, const QString& label);
bool IsShiftDown();
bool IsLeftShiftCtrlDown();
void SetClipboardText(const QString& text);
QString ClipboardText();
int ExecDialog(QDialog& dialog);
// Start and Run show the reason in a message box when the program cannot
// start (or does not end in time), never fail silently.
bool StartProgram(const QString& program, const QStringList& args);
std::optional<int> RunProgram(const QString& program, const QStringList& args, int timeoutMs);
// A viewer started on its own: false, after a message with the reason (or
// the failure text when one is given), when it does not start or ends with a
// failure within timeoutMs; one still running then goes on.
bool LaunchProgram(const QString& program, const QStringList& args, int timeoutMs, const QString& failure = {});

}  // namespace gui

template <>
gui::IFileDialogs& Seam<gui::IFileDialogs>::Default();
template <>
gui::IPrompts& Seam<gui::IPrompts>::Default();
template <>
gui::IKeyState& Seam<gui::IKeyState>::Default();
template <>
gui::IClipboard& Seam<gui::IClipboard>::Default();
template <>
gui::IProcessStarter& Seam<gui::IProcessStarter>::Default();
template <>
gui::IDialogRunner& Seam<gui::IDialogRunner>::Default();
