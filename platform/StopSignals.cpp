#include "StopSignals.h"

#include <pthread.h>
#include <signal.h>

#include <csignal>

namespace platform {
namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void BlockStopSignals() {
    // A shell starts background commands with SIGINT ignored, which would discard it unseen.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WaitForStopSignal() {
    const sigset_t set = StopSet();
    int signal = 0;
    return sigwait(&set, &signal) == 0 ? signal : -1;
}

}  // namespace platform
