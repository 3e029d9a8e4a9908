#pragma once

#include <memory>

#include "driver/DriverSocket.h"
#include "qt/HostProbe.h"
#include "qt/QtWindowHost.h"

// The test hook of the service: with ATM_DRIVER_SOCKET naming a path, a driver (tools/drive)
// reads and works the windows through that socket; without it, nothing changes. Construct it on
// the GUI thread after the Qt host and install Host().
class DriverHook {
public:
    explicit DriverHook(platform::QtWindowHost& windows);
    ~DriverHook();

    platform::WindowHost& Host();

private:
    platform::QtWindowHost& windows_;
    std::unique_ptr<platform::HostProbe> probe_;
    std::unique_ptr<DriverSocket> socket_;
};
