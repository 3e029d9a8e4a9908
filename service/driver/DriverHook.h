#pragma once

#include <memory>

#include "driver/DriverSocket.h"
#include "qt/HostProbe.h"
#include "qt/QtWindowHost.h"

// The test hook of the service: with ATM_DRIVER_SOCKET naming a path, a driver (tools/drive)
// reads and works the windows of the Qt host through that socket; without it, nothing listens.
// Construct it on the GUI thread after the Qt host.
class DriverHook {
public:
    explicit DriverHook(platform::QtWindowHost& windows);
    ~DriverHook();
    DriverHook(const DriverHook&) = delete;
    DriverHook& operator=(const DriverHook&) = delete;

private:
    std::unique_ptr<platform::HostProbe> probe_;
    std::unique_ptr<DriverSocket> socket_;
};
