// The faults tests inject: kept until the connection, login message or call
// they hit takes them.
#pragma once

#include "gateway/gateway.h"
#include "wire.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace gateway {

struct PendingFault {
    Fault fault;
    std::string function;
    int param;
};

// The faults taken for one connection, login message or call.
struct Faults {
    static constexpr int kDefaultDelayMs = 200;

    std::vector<PendingFault> list;

    const PendingFault* Find(Fault f) const
    {
        auto it = std::find_if(list.begin(), list.end(), [f](const PendingFault& p) { return p.fault == f; });
        return it == list.end() ? nullptr : &*it;
    }
    bool Has(Fault f) const { return Find(f) != nullptr; }
    int Param(Fault f, int fallback) const
    {
        const PendingFault* p = Find(f);
        return p && p->param ? p->param : fallback;
    }
    wire::ResponseFaults Response() const
    {
        return {Has(Fault::WrongPacketLength), Has(Fault::WrongOperation), Has(Fault::WrongOutputType),
                Has(Fault::WrongOutputWidth), Has(Fault::InvalidUtf8)};
    }
    std::chrono::milliseconds Delay() const
    {
        return std::chrono::milliseconds(Has(Fault::DelayedResult) ? Param(Fault::DelayedResult, kDefaultDelayMs) : 0);
    }
};

// The faults injected and not taken yet; thread-safe.
class FaultList {
public:
    void Add(PendingFault fault);
    void Clear();
    size_t Size() const;

    // Those that hit the next connection.
    Faults ForConnection();
    // Those of the kinds given, for the next login message.
    Faults ForLogin(std::initializer_list<Fault> kinds);
    // Those that hit the next call of the function: named for it, or for
    // any function but the login and sessions.
    Faults ForCall(const std::string& name);

private:
    template <class Pred>
    Faults Take(Pred pred);

    mutable std::mutex mutex_;
    std::vector<PendingFault> faults_;
};

} // namespace gateway
