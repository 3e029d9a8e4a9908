/*
 * Gives out the time and pauses the thread through one process-wide clock pointer, where null
 * means the system clock. The global Sleep looks the pointer up on each call, so a ScopedClock
 * redirects pauses that start after it was installed; a VirtualClock then records them and moves
 * its time on without blocking.
 */
#include "Clock.h"

#include <atomic>
#include <thread>

namespace platform {
namespace {

SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*>& Installed() {
    static std::atomic<Clock*> clock{nullptr};
    return clock;
}

}  // namespace

Milliseconds SystemClock::Now() {
    return std::chrono::duration_cast<Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::int64_t SystemClock::WallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SystemClock::Sleep(Milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

std::int64_t VirtualClock::WallSeconds() {
    return wallStart_ + std::chrono::duration_cast<std::chrono::seconds>(now_).count();
}

void VirtualClock::Sleep(Milliseconds duration) {
    sleeps_.push_back(duration);
    now_ += duration;
}

Clock& CurrentClock() {
    Clock* clock = Installed().load();
    return clock != nullptr ? *clock : TheSystemClock();
}

// Remembers the clock it replaces. Nested ones must therefore end in reverse order, and the clock
// must outlive the scope.
ScopedClock::ScopedClock(Clock& clock) : previous_(Installed().exchange(&clock)) {}

ScopedClock::~ScopedClock() {
    Installed().store(previous_);
}

}  // namespace platform

void Sleep(std::uint32_t milliseconds) {
    platform::CurrentClock().Sleep(platform::Milliseconds(milliseconds));
}
