/*
 * Turns SIGINT and SIGTERM into bytes on a non-blocking pipe: the handler writes them and Take
 * drains them. A signal handler receives no object, so the write end and the replaced handlers
 * live in file-level variables, which a second live pipe would overwrite.
 */
#include "base/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

std::atomic<int> writeEnd{-1};
struct sigaction previous[2];

void OnStopSignal(int signal) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a stop; losing this byte loses nothing.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

StopSignalPipe::StopSignalPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    read_ = ends[0];
    write_ = ends[1];
    // Set before the handlers are installed, so that even the first signal finds the pipe.
    writeEnd = write_;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) {
        sigaction(kStopSignals[i], &action, &previous[i]);
    }
}

StopSignalPipe::~StopSignalPipe() {
    if (read_ < 0) {
        return;
    }
    // The old handlers return before the descriptors close, so later signals no longer use them.
    for (int i = 0; i < 2; ++i) {
        sigaction(kStopSignals[i], &previous[i], nullptr);
    }
    writeEnd = -1;
    close(write_);
    close(read_);
}

int StopSignalPipe::Take() {
    int last = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = read(read_, bytes, sizeof bytes);
        if (count > 0) {
            // With SIGINT and then SIGTERM pending the bytes are 2 and 15, and the result is 15.
            // An empty pipe makes read fail at once, which ends the loop.
            last = bytes[count - 1];
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return last;
    }
}

}  // namespace platform
