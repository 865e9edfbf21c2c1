// The program's central error policy: what an exception that escaped an
// event handler shows, whether the program goes on, and the handler's result.
// The decision is a table (class of the exception x what was being handled);
// CExceptionRouter carries it out as the application's exception hook.
#pragma once

#include "core/ExceptionHook.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CException;

namespace shell {

enum class ExceptionKind { Crypto, PKCS11, Security, GUI, API, Memory, User, Other };

ExceptionKind ClassifyException(const CException& e);

// Exit codes of a program that a fatal exception ends: never 0, so a failure
// does not look like success.
inline constexpr int kExitCryptoFailure = 3;
inline constexpr int kExitSecurityFailure = 4;
inline constexpr int kExitOutOfMemory = 5;

struct ShownMessage {
    // The exception's own text (textId when it has none), or string textId.
    bool own = false;
    uint32_t textId = 0;
    uint32_t type = 0;  // message box type and icon
    bool operator==(const ShownMessage&) const = default;
};

struct ExceptionDecision {
    std::vector<ShownMessage> messages;
    bool closeDialog = false;  // the dialog being initialised is destroyed
    bool quit = false;         // the program ends after the current event
    int exitCode = 0;
    long result = 0;
};

ExceptionDecision DecideException(ExceptionKind kind, ExceptionSite::Message message);

// Carries the decisions out: shows the messages through the message box
// seam, closes the dialog, ends the event loop with the exit code and logs
// a line for every fatal end.
class CExceptionRouter : public IExceptionHook {
public:
    using Quit = std::function<void(int exitCode)>;
    using Log = std::function<void(const QString& line)>;

    // quit: by default the application's event loop ends with the code.
    explicit CExceptionRouter(Quit quit = {}, Log log = {});
    long Handle(const CException& e, const ExceptionSite& site) override;

    // True once a fatal exception asked the program to end.
    bool QuitRequested() const { return m_quitRequested; }
    int ExitCode() const { return m_exitCode; }

private:
    Quit m_quit;
    Log m_log;
    bool m_quitRequested = false;
    int m_exitCode = 0;
};

}  // namespace shell
