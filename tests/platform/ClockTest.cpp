#include "Clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Clock, SleepGoesThroughTheInstalledClock) {
    platform::VirtualClock clock(1000);
    {
        const platform::ScopedClock installed(clock);
        Sleep(300);
        Sleep(540'000);
        EXPECT_EQ(platform::CurrentClock().Now(), 540'300ms);
        EXPECT_EQ(platform::CurrentClock().WallSeconds(), 1540);
    }
    EXPECT_EQ(clock.Sleeps(), (std::vector<platform::Milliseconds>{300ms, 540'000ms}));
    EXPECT_NE(&platform::CurrentClock(), &clock);
}

TEST(Clock, SystemClockSleeps) {
    platform::SystemClock clock;
    const auto before = clock.Now();
    clock.Sleep(20ms);
    EXPECT_GE(clock.Now() - before, 20ms);
    EXPECT_GT(clock.WallSeconds(), 1'600'000'000);
}
