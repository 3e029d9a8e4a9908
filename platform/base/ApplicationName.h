#pragma once

#include "base/CString.h"

namespace platform {

// The application's name: the caption of the shell's boxes and of every box shown without one.
// It is the name of the running executable.
CString ApplicationName();

}  // namespace platform
