/*
 * Keeps injected faults in one mutex-guarded list and hands each out once: the taking methods pass
 * their own test to Take, which removes the matches and returns them in the order they were added.
 */
#include "faults.h"

#include "exchanges.h"

namespace gateway {

namespace {

bool IsConnectionFault(Fault f)
{
    // Compares positions in the enum, so a new connection fault has to be declared no later than
    // SplitWrites.
    return f <= Fault::SplitWrites;
}

bool IsLoginFault(Fault f)
{
    return f >= Fault::FingerprintMismatch && f <= Fault::WrongChallengeSize;
}

} // namespace

void FaultList::Add(PendingFault fault)
{
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultList::Clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

size_t FaultList::Size() const
{
    std::lock_guard lock(mutex_);
    return faults_.size();
}

template <class Pred>
Faults FaultList::Take(Pred pred)
{
    std::lock_guard lock(mutex_);
    Faults taken;
    for (auto it = faults_.begin(); it != faults_.end();) {
        if (pred(*it)) {
            taken.list.push_back(*it);
            it = faults_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

Faults FaultList::ForConnection()
{
    return Take([](const PendingFault& p) { return IsConnectionFault(p.fault); });
}

Faults FaultList::ForLogin(std::initializer_list<Fault> kinds)
{
    return Take([&](const PendingFault& p) { return std::find(kinds.begin(), kinds.end(), p.fault) != kinds.end(); });
}

Faults FaultList::ForCall(const std::string& name)
{
    return Take([&](const PendingFault& p) {
        // A fault injected with an empty function name passes over a call of OpenSession and waits
        // for one outside the built-in exchanges.
        return !IsConnectionFault(p.fault) && !IsLoginFault(p.fault) &&
               (p.function.empty() ? !IsBuiltin(name) : p.function == name);
    });
}

} // namespace gateway
