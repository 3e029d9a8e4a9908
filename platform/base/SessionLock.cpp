/*
 * Takes an exclusive flock without waiting and keeps it for as long as the descriptor stays open.
 * After construction fd_ is non-negative exactly when state_ is Held, since the other outcomes
 * close the file at once. The lock file itself stays on disk.
 */
#include "base/SessionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

std::filesystem::path SessionLock::PathFor(std::string_view name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls through to /tmp, where the name "demo" for user 1000
    // gives /tmp/demo-1000.lock.
    if (runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime) / (std::string(name) + ".lock");
    }
    return std::filesystem::path("/tmp") /
           (std::string(name) + "-" + std::to_string(getuid()) + ".lock");
}

SessionLock::SessionLock(std::string_view name) : path_(PathFor(name)) {
    // Never through a link, and only a file of our own: in /tmp anyone may have put it there.
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat status {};
    if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != getuid()) {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
        return;
    }
    int result = 0;
    do {
        result = flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::Held;
        return;
    }
    // errno is read before close, which may change it.
    state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    close(fd_);
    fd_ = -1;
}

SessionLock::~SessionLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

}  // namespace platform
