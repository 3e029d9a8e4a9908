#pragma once

#include <filesystem>

namespace platform {

// The folder that holds the running executable; empty when it cannot be read.
std::filesystem::path ExecutableFolder();
// The running executable itself; empty when it cannot be read.
std::filesystem::path ExecutablePath();

}  // namespace platform
