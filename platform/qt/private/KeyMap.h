#pragma once

#include <QKeyEvent>

#include "gdi/WinTypes.h"

namespace platform {

// The desktop platform's key code of a Qt key press (0 for a key it has none for).
UINT VirtualKeyOf(const QKeyEvent& event);

}  // namespace platform
