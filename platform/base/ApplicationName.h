#pragma once

#include "base/CString.h"

namespace platform {

// The caption of the program's own message boxes: the name of its executable.
CString ApplicationName();

}  // namespace platform
