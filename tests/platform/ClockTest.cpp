/*
 * Checks that sleeping and timed waiting go through a replaceable clock, so that code with long
 * delays can be tested at once. The virtual clock moves its time forward and records each sleep,
 * while the system clock really waits.
 */
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

TEST(Clock, SleepGoesThroughTheInstalledClock) {
    platform::VirtualClock clock(1000);
    {
        const platform::ScopedClock installed(clock);
        Sleep(300);
        Sleep(540'000);
        EXPECT_EQ(platform::CurrentClock().Now(), 540'300ms);
        // The wall clock starts at 1000 and gains the whole seconds of 540.3, which makes 1540.
        EXPECT_EQ(platform::CurrentClock().WallSeconds(), 1540);
    }
    EXPECT_EQ(clock.Sleeps(), (std::vector<platform::Milliseconds>{300ms, 540'000ms}));
    // The end of the inner block has uninstalled the clock, though its record can still be read.
    EXPECT_NE(&platform::CurrentClock(), &clock);
}

TEST(Clock, SystemClockSleeps) {
    platform::SystemClock clock;
    const auto before = clock.Now();
    clock.Sleep(20ms);
    EXPECT_GE(clock.Now() - before, 20ms);
    EXPECT_GT(clock.WallSeconds(), 1'600'000'000);
}

TEST(Clock, WaitsUntilReadyOrTheDeadline) {
    std::mutex mutex;
    std::condition_variable signal;
    bool ready = false;
    const auto isReady = [&] { return ready; };

    // A virtual clock with nothing ready jumps to the deadline; one that is ready does not move.
    platform::VirtualClock virtualClock;
    std::unique_lock lock(mutex);
    // No other thread exists here to signal, so the return depends on the clock jumping to 5000 ms
    // by itself.
    virtualClock.WaitUntil(lock, signal, 5000ms, isReady);
    EXPECT_EQ(virtualClock.Now(), 5000ms);
    ready = true;
    virtualClock.WaitUntil(lock, signal, 9000ms, isReady);
    EXPECT_EQ(virtualClock.Now(), 5000ms);

    // The system clock waits the time out, or until another thread makes it ready.
    platform::SystemClock systemClock;
    ready = false;
    const auto before = systemClock.Now();
    systemClock.WaitUntil(lock, signal, before + 20ms, isReady);
    EXPECT_GE(systemClock.Now() - before, 20ms);
    // The other thread needs the mutex to set the flag. Whichever thread locks it first
    // afterwards, no signal is lost, because the flag is tested under the lock.
    lock.unlock();
    std::thread other([&] {
        const std::lock_guard guard(mutex);
        ready = true;
        signal.notify_all();
    });
    lock.lock();
    // Without a deadline, the flag turning true is what ends this wait.
    systemClock.WaitUntil(lock, signal, std::nullopt, isReady);
    EXPECT_TRUE(ready);
    lock.unlock();
    other.join();
}
