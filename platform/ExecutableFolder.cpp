/*
 * Finds the running program's folder through the /proc/self/exe link; a link that cannot be read
 * gives an empty path.
 */
#include "ExecutableFolder.h"

#include <system_error>

namespace platform {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

}  // namespace platform
