#pragma once

namespace platform {

// The signals that stop the service, SIGINT and SIGTERM, as bytes on a pipe that an event loop
// watches. While the object lives, each of them writes its number to the pipe and does nothing
// else, from whichever thread the system picks. One object at a time in a process; the handlers
// it replaced (the default ones, or "ignore" as a shell sets it for background commands) come
// back when it ends.
class StopSignalPipe {
public:
    StopSignalPipe();
    ~StopSignalPipe();
    StopSignalPipe(const StopSignalPipe&) = delete;
    StopSignalPipe& operator=(const StopSignalPipe&) = delete;

    // The end to watch for reading; -1 when the pipe could not be made.
    int ReadFd() const { return read_; }

    // Takes what arrived: the number of the last signal, or 0 when none is pending. Never blocks.
    int Take();

private:
    int read_ = -1;
    int write_ = -1;
};

}  // namespace platform
