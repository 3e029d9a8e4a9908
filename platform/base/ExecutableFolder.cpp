/*
 * Finds the running program through Linux's /proc/self/exe link; a failed read gives an empty
 * path, whose parent is empty too.
 */
#include "base/ExecutableFolder.h"

#include <system_error>

namespace platform {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

}  // namespace platform
