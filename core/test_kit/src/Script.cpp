/*
 * Answers modal UI for a test from a queue of expectations and logs what was shown. Construction
 * installs the object as the message-box seam; each box shown then goes through Take, which logs
 * it and uses up the front expectation, and Show checks the details and returns the scripted
 * answer. Destruction reports expectations that never came and puts the previous seam back. One
 * mutex guards queue and log, and gtest failures are raised after it is released.
 */
#include "core_test/Script.h"

#include <gtest/gtest.h>

namespace core_test {

const char* KindName(Kind kind)
{
    // Indexed by the enumerator's value, so the order must match Kind and a new kind needs its
    // entry here.
    static const char* const names[] = {"message box", "open-file picker", "save-file picker", "folder picker",
                                        "prompt",      "dialog",           "program start",    "program run"};
    return names[static_cast<int>(kind)];
}

Script::Script() : m_previous(Seam<IMessageBox>::Install(this))
{
}

Script::~Script()
{
    Verify();
    // Nested scripts must end in reverse order of creation, or this would reinstall one already
    // destroyed.
    Seam<IMessageBox>::Install(m_previous);
}

Script& Script::MessageBox(int answer, const QString& contains, std::optional<uint32_t> type)
{
    Expect({Kind::MessageBox, contains, answer, {}, type, {}});
    return *this;
}

void Script::Expect(Expected expected)
{
    std::lock_guard lock(m_mutex);
    m_expected.push_back(std::move(expected));
}

std::vector<Shown> Script::Seen() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

QStringList Script::TakeMessages()
{
    std::lock_guard lock(m_mutex);
    QStringList texts;
    for (auto i = static_cast<size_t>(m_messagesTaken); i < m_seen.size(); ++i)
        if (m_seen[i].kind == Kind::MessageBox)
            texts << m_seen[i].text;
    // The mark passes entries of other kinds too, so the next call looks only at what is shown
    // later.
    m_messagesTaken = static_cast<qsizetype>(m_seen.size());
    return texts;
}

void Script::CheckDone()
{
    std::deque<Expected> left;
    {
        std::lock_guard lock(m_mutex);
        // Swapping empties the queue, so a second check does not report the same expectations
        // again.
        left.swap(m_expected);
    }
    for (const Expected& e : left)
        ADD_FAILURE() << "expected " << KindName(e.kind) << " \"" << e.match.toStdString() << "\" never came";
}

void Script::Verify()
{
    if (m_verified)
        return;
    m_verified = true;
    CheckDone();
}

std::optional<Script::Expected> Script::Take(Shown shown)
{
    const Kind kind = shown.kind;
    const std::string what = shown.text.toStdString();
    std::unique_lock lock(m_mutex);
    // Logged before any check, so Seen() also holds what was unexpected.
    m_seen.push_back(std::move(shown));
    if (m_expected.empty()) {
        lock.unlock();
        ADD_FAILURE() << "unexpected " << KindName(kind) << ": " << what;
        return std::nullopt;
    }
    Expected e = std::move(m_expected.front());
    m_expected.pop_front();
    lock.unlock();
    // The expectation is already used up here; a wrong kind does not hold back the ones behind it.
    if (e.kind != kind) {
        ADD_FAILURE() << "expected " << KindName(e.kind) << ", got " << KindName(kind) << ": " << what;
        return std::nullopt;
    }
    return e;
}

int Script::Show(const QString& text, uint32_t type)
{
    auto e = Take({Kind::MessageBox, text, type, {}});
    // Without an expectation the test still needs an answer: OK for a box with only that button,
    // otherwise cancel.
    if (!e)
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    if (!e->match.isEmpty() && !text.contains(e->match))
        ADD_FAILURE() << "message box \"" << text.toStdString() << "\" lacks \"" << e->match.toStdString() << "\"";
    // A mismatch in text or type is only reported; the scripted answer still goes back.
    if (e->type && *e->type != type)
        ADD_FAILURE() << "message box \"" << text.toStdString() << "\" has type " << type << ", not " << *e->type;
    return e->answer;
}

}  // namespace core_test
