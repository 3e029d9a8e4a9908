/*
 * Names the application after its executable's file, or by a fixed text when that name is empty.
 */
#include "base/ApplicationName.h"

#include <string>

#include "base/ExecutableFolder.h"

namespace platform {

CString ApplicationName() {
    const std::string name = ExecutablePath().filename().string();
    return CString::FromUtf8(name.empty() ? "atm-companion" : name);
}

}  // namespace platform
