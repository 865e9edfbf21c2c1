// What the register reader asks of the program's windows: message boxes, the
// progress dialog around long steps and handling waiting window messages.
// The program installs its own; without one, messages go nowhere and
// progress is not shown.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace sevrin {

enum class Icon { None, Error, Warning, Question, Information };

// A progress bar: the progress dialog's or the one in a window's status bar.
class TnProgress {
public:
    virtual ~TnProgress() = default;
    virtual void SetRange(int32_t low, int32_t high) = 0;
    virtual void SetPos(int32_t pos) = 0;
};

class TnUi {
public:
    virtual ~TnUi() = default;
    // A message box with the string-table entry's text, already formatted.
    virtual void ShowMessage(int id, const QString& text, Icon icon) = 0;
    // The modeless progress dialog, centred and shown; null when it cannot be made.
    virtual std::unique_ptr<TnProgress> OpenProgressDialog() = 0;
    // Lets the window messages that are waiting be handled.
    virtual void PumpMessages() = 0;
};

// Installs the program's windows (null: none). Not owned.
void InstallUi(TnUi* ui);
TnUi& Ui();

// Shows the string-table entry, formatted with args.
void ShowMessage(int id, Icon icon = Icon::Error, std::initializer_list<QString> args = {});
// Shows the string-table entry with the error icon; -1, the result of an
// operation that failed with it.
int Fail(int id);
// Shows a text that is no string-table entry (a library's error text).
void ShowText(const QString& text, Icon icon = Icon::Error);

} // namespace sevrin
