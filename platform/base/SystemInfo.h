#pragma once

#include <optional>
#include <string>

namespace platform {

// The release text of the running kernel (for example "6.1.0-28-amd64"), when it can be read.
std::optional<std::string> KernelRelease();

}  // namespace platform
