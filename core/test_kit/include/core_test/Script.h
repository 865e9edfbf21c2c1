// The strict script of a test: installs the message box seam for its life
// and answers each interaction from a queue of expected ones, in order. An
// interaction nobody expected, one of another kind than the next expected,
// or an expectation left unused when the script ends (or at CheckDone) fails
// the test. What was shown is kept for the test to read. Boxes may come from
// any thread.
#pragma once

#include "core/MessageBox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QObject;

namespace core_test {

// Every kind of interaction of the seam family; the window kinds are
// answered by the window tests' script.
enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Prompt, Dialog, Start, Run };

// Human name of an interaction kind, for failure messages.
const char* KindName(Kind kind);

// One interaction as it happened.
struct Shown {
    Kind kind;
    QString text;       // message text, title, dialog class or program
    uint32_t type = 0;  // message box type
    QStringList args;   // program arguments
};

class Script : public IMessageBox {
public:
    Script();
    ~Script() override;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // A message box answered with answer; with contains given its text must
    // hold it, with type given its type must be that.
    Script& MessageBox(int answer, const QString& contains = {}, std::optional<uint32_t> type = {});

    std::vector<Shown> Seen() const;
    // The texts of the message boxes shown since the last call.
    QStringList TakeMessages();
    // Fails for every expectation left unused and forgets them; the script
    // goes on (a table test calls it after each case).
    void CheckDone();
    // The final check (the destructor runs it otherwise).
    void Verify();

    int Show(const QString& text, uint32_t type) override;

protected:
    struct Expected {
        Kind kind;
        QString match;
        int answer = 0;
        std::optional<QString> text;
        std::optional<uint32_t> type;
        std::function<int(QObject&)> drive;
    };
    void Expect(Expected expected);
    // Records the interaction and takes the next expectation, which must be
    // of this kind; nothing (and a failure) when it was not expected.
    std::optional<Expected> Take(Shown shown);

private:
    mutable std::mutex m_mutex;
    std::deque<Expected> m_expected;
    std::vector<Shown> m_seen;
    qsizetype m_messagesTaken = 0;
    bool m_verified = false;
    IMessageBox* m_previous = nullptr;
};

}  // namespace core_test
