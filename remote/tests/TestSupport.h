// Helpers of the remote layer's tests: a message box that records, and calls
// of any typed function with default arguments.
#pragma once

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "remote/BrixStats.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <mutex>
#include <tuple>
#include <type_traits>

class BoxRecorder : public IMessageBox {
public:
    int Show(const QString& text, uint32_t type) override
    {
        std::lock_guard lock(m_mutex);
        m_texts << text;
        EXPECT_EQ(type, MB_OK | MB_ICONERROR) << text.toStdString();
        return IDOK;
    }
    QStringList Take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_texts, {});
    }

private:
    std::mutex m_mutex;
    QStringList m_texts;
};

// The arguments of a typed function, value-initialised: a null connection,
// zero contexts, zero numbers, null texts and output addresses.
template <class R, class... A>
auto ArgsOf(R (*)(A...))
{
    return std::tuple<std::remove_cvref_t<A>...>{};
}
template <class F>
auto DefaultArgs()
{
    return ArgsOf(F::Call);
}
template <class F, class Tuple>
int Invoke(Tuple& args)
{
    return std::apply(F::Call, args);
}

// Counter changes between two snapshots.
struct CounterDelta {
    int calls, successes, serverErrors, transportErrors;
    bool operator==(const CounterDelta&) const = default;
};
inline CounterDelta Delta(const BrixCallStats& before, const BrixCallStats& after)
{
    return {after.calls - before.calls, after.successes - before.successes, after.serverErrors - before.serverErrors,
            after.transportErrors - before.transportErrors};
}
