#include "base/StopSignals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <thread>

namespace {

bool Readable(int fd, int timeoutMs) {
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, timeoutMs) == 1;
}

// A stop signal, from any thread, becomes a readable byte and ends nothing; each is taken once.
TEST(StopSignals, SignalsBecomeBytesOnThePipe) {
    platform::StopSignalPipe stop;
    ASSERT_GE(stop.ReadFd(), 0);
    EXPECT_EQ(stop.Take(), 0) << "nothing pending";
    for (const int signal : {SIGTERM, SIGINT}) {
        std::thread([signal] { kill(getpid(), signal); }).join();
        ASSERT_TRUE(Readable(stop.ReadFd(), 5000));
        EXPECT_EQ(stop.Take(), signal);
        EXPECT_FALSE(Readable(stop.ReadFd(), 0));
    }
    raise(SIGTERM);
    raise(SIGINT);
    EXPECT_EQ(stop.Take(), SIGINT) << "the last of several";
}

// A shell starts background commands with SIGINT ignored; the service still sees it, and the
// disposition it found comes back afterwards.
TEST(StopSignals, SigintIgnoredByTheParentStillArrives) {
    std::signal(SIGINT, SIG_IGN);
    {
        platform::StopSignalPipe stop;
        raise(SIGINT);
        EXPECT_EQ(stop.Take(), SIGINT);
    }
    struct sigaction restored {};
    sigaction(SIGINT, nullptr, &restored);
    EXPECT_EQ(restored.sa_handler, SIG_IGN);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
