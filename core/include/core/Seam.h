// Process-wide seams: small interfaces that a higher layer (the windows, the
// application) or a test implements and installs. Until something is
// installed a default answers that shows nothing.
#pragma once

#include <atomic>

template <class Interface>
class Seam {
public:
    // The installed implementation, or the default.
    static Interface& Get()
    {
        Interface* impl = installed_.load(std::memory_order_acquire);
        return impl ? *impl : Default();
    }
    // Installs an implementation (null: the default again) and returns the
    // one it replaces. The implementation must outlive its installation.
    static Interface* Install(Interface* impl) { return installed_.exchange(impl, std::memory_order_acq_rel); }

private:
    // Specialised beside each interface.
    static Interface& Default();
    static inline std::atomic<Interface*> installed_{nullptr};
};

// Installs an implementation for the life of a scope.
template <class Interface>
class ScopedSeam {
public:
    explicit ScopedSeam(Interface& impl) : previous_(Seam<Interface>::Install(&impl)) {}
    ~ScopedSeam() { Seam<Interface>::Install(previous_); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Interface* previous_;
};
