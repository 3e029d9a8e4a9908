#include "StopSignals.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <thread>

namespace {

// A stop signal sent to the process is taken by the waiting thread, even by one that started
// after the signals were blocked, and it ends nothing else.
TEST(StopSignals, SignalSentToTheProcessIsWaitedForAndKillsNothing) {
    platform::BlockStopSignals();
    for (const int signal : {SIGTERM, SIGINT}) {
        std::thread sender([signal] { kill(getpid(), signal); });
        EXPECT_EQ(platform::WaitForStopSignal(), signal);
        sender.join();
    }
}

// A shell starts background commands with SIGINT ignored; the service still sees it.
TEST(StopSignals, SigintIgnoredByTheParentStillArrives) {
    std::signal(SIGINT, SIG_IGN);
    platform::BlockStopSignals();
    raise(SIGINT);
    EXPECT_EQ(platform::WaitForStopSignal(), SIGINT);
}

}  // namespace
