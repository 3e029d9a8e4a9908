/*
 * Asks uname for the kernel's release text; a failed call gives no value.
 */
#include "base/SystemInfo.h"

#include <sys/utsname.h>

namespace platform {

std::optional<std::string> KernelRelease() {
    utsname name{};
    if (uname(&name) != 0) {
        return std::nullopt;
    }
    return std::string(name.release);
}

}  // namespace platform
