#pragma once

#include <type_traits>
#include <utility>

// Installs a value in a process-wide slot for its lifetime and puts back what the slot held; for
// tests (a virtual clock, a fake card stack, a window host, a script of random bytes). Exchange
// stores its argument in the slot and returns the value it replaced.
namespace platform {

template <typename Slot, Slot (*Exchange)(Slot)>
class ScopedInstall {
public:
    explicit ScopedInstall(Slot value) : previous_(Exchange(std::move(value))) {}
    // A slot that holds a pointer installs the object it is given.
    explicit ScopedInstall(std::remove_pointer_t<Slot>& object) requires std::is_pointer_v<Slot>
        : ScopedInstall(&object) {}
    ~ScopedInstall() { Exchange(std::move(previous_)); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    Slot previous_;
};

}  // namespace platform
