#pragma once

#include <string>

namespace platform {
class HostProbe;
}

// What a driver command answers: whether it did what it was asked, and its output (one item a
// line) or the reason it did not.
struct DriverReply {
    bool ok = false;
    std::string text;
};

// Runs one command line of the driver ("wait 208 10", "click 208 2", "boxes", ...) against the
// windows the probe sees.
DriverReply RunDriverCommand(platform::HostProbe& probe, const std::string& line);
