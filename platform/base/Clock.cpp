/*
 * Supplies time stamps, pauses and waits with a deadline from whichever clock is installed, the
 * system's when the pointer is null. The pointer does not own its clock, so an installed one must
 * live until it is replaced. A system clock really blocks, while a virtual clock moves its own
 * time on instead.
 */
#include "base/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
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

// Tests ready() before each wait, so an earlier notification is not missed and a spurious wake-up
// does no harm. It can return with ready() still false once the deadline has passed; the caller
// has to check.
void Clock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                      std::optional<Milliseconds> deadline, const std::function<bool()>& ready) {
    while (!ready()) {
        if (!deadline) {
            signal.wait(lock);
            continue;
        }
        // Worked out anew after each wake-up, so early wake-ups do not stretch the wait: deadline
        // 500 at time 380 leaves 120 ms.
        const Milliseconds left = *deadline - Now();
        if (left <= Milliseconds(0)) {
            return;
        }
        signal.wait_for(lock, left);
    }
}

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
    // Whole seconds only: after 1999 ms the wall time is one second past its start.
    return wallStart_ + std::chrono::duration_cast<std::chrono::seconds>(now_).count();
}

void VirtualClock::Sleep(Milliseconds duration) {
    sleeps_.push_back(duration);
    now_ += duration;
}

void VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                             std::optional<Milliseconds> deadline,
                             const std::function<bool()>& ready) {
    if (ready()) {
        return;
    }
    if (deadline) {
        // Time never runs backwards here: at 500, a deadline of 300 leaves it at 500.
        now_ = std::max(now_, *deadline);
        return;
    }
    // Nothing will ever come due on this clock; only another thread can end the wait.
    if (!signal.wait_for(lock, std::chrono::seconds(20), ready)) {
        std::fputs("VirtualClock: a wait without deadline found nothing to wait for\n", stderr);
        std::abort();
    }
}

Clock& CurrentClock() {
    Clock* clock = Installed().load();
    return clock != nullptr ? *clock : TheSystemClock();
}

Clock* ExchangeClock(Clock* clock) {
    return Installed().exchange(clock);
}

}  // namespace platform

void Sleep(std::uint32_t milliseconds) {
    platform::CurrentClock().Sleep(platform::Milliseconds(milliseconds));
}
