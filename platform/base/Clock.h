#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/ScopedInstall.h"

namespace platform {

using Milliseconds = std::chrono::milliseconds;

// Where the service takes its time from: every pause, timer and time stamp goes through the
// current clock, so tests can run minutes of waiting in no time.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic time since an arbitrary start.
    virtual Milliseconds Now() = 0;
    // Seconds since the epoch, as time() gives them.
    virtual std::int64_t WallSeconds() = 0;
    // Blocks the calling thread for the duration.
    virtual void Sleep(Milliseconds duration) = 0;

    // Blocks until ready() holds or Now() reaches the deadline (none: no time limit). The caller
    // holds `lock`, which guards what ready() reads; whoever changes that notifies `signal`.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                           std::optional<Milliseconds> deadline,
                           const std::function<bool()>& ready);
};

// The machine's clocks.
class SystemClock final : public Clock {
public:
    Milliseconds Now() override;
    std::int64_t WallSeconds() override;
    void Sleep(Milliseconds duration) override;
};

// A clock that only moves when asked to: Sleep returns at once and moves the time on by the
// duration, which it records. A wait with a deadline that finds nothing ready jumps to the
// deadline, so a message loop with nothing queued runs straight to its next timer; a wait without
// deadline waits in real time for another thread, and ends the process when none comes.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(std::int64_t wallSeconds = 1'700'000'000) : wallStart_(wallSeconds) {}

    Milliseconds Now() override { return now_; }
    std::int64_t WallSeconds() override;
    void Sleep(Milliseconds duration) override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                   std::optional<Milliseconds> deadline,
                   const std::function<bool()>& ready) override;

    void Advance(Milliseconds duration) { now_ += duration; }
    const std::vector<Milliseconds>& Sleeps() const { return sleeps_; }

private:
    Milliseconds now_{0};
    std::int64_t wallStart_;
    std::vector<Milliseconds> sleeps_;
};

// The current clock of the process (the system clock unless a test installed another).
Clock& CurrentClock();

// Installs a clock (null: the system's) and returns the one it replaces.
Clock* ExchangeClock(Clock* clock);

// Installs a clock for its lifetime; for tests.
using ScopedClock = ScopedInstall<Clock*, &ExchangeClock>;

}  // namespace platform

// The pause of the calling thread, in milliseconds, on the current clock.
void Sleep(std::uint32_t milliseconds);
