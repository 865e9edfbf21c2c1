// The result of a dialog's checks: the first failure, with the message to
// show and the control to put the focus on.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace editors {

// The shortest password that may protect a private key, and the shortest PIN.
inline constexpr int kMinKeyPassword = 8;
inline constexpr int kMinPin = 4;

struct InputFailure {
    QString message;
    int control = 0;
    friend bool operator==(const InputFailure&, const InputFailure&) = default;
};
using InputCheck = std::optional<InputFailure>;

// Shows the failure in an error box (only when show is set) and puts the
// focus on its control of form. True when there was no failure.
bool ReportCheck(QWidget* form, const InputCheck& failure, bool show = true);

// A failure with the string-table text of id.
InputFailure Failure(uint32_t id, int control);

} // namespace editors
