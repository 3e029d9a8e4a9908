#include "driver/DriverHook.h"

#include <cstdlib>

DriverHook::DriverHook(platform::QtWindowHost& windows) {
    const char* path = std::getenv("ATM_DRIVER_SOCKET");
    if (path == nullptr || *path == '\0') {
        return;
    }
    probe_ = std::make_unique<platform::HostProbe>(windows);
    socket_ = DriverSocket::Open(path, [probe = probe_.get()](const std::string& line) {
        return RunDriverCommand(*probe, line);
    });
}

// The socket goes first: no command reaches the probe once it is gone.
DriverHook::~DriverHook() {
    socket_.reset();
}
